#pragma once
// The request and answer transport over TCP: a server that answers one message per request on every
// connection it accepts, and a client that performs one exchange at a time.
//
// The server never blocks and starts no thread: the program's event loop tells it when a descriptor is
// readable (ISocketWatcher) and calls OnTimer now and then. Every connection keeps the bytes of its
// unfinished request, so a slow or stalled client costs a buffer, never the loop. Whatever a peer sends,
// the worst outcome is that its own connection is closed and a line goes to the log.
//
// The client's Connect and Transact block, each for a bounded time.

#include "dblib/SocketMessage.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

// The owner's event loop as the server sees it. Unwatch may be called from inside the descriptor's own
// callback: the watcher must keep that running callback alive until it returns (copy it, or delete its
// notifier later) and must not call it again.
class ISocketWatcher {
public:
    virtual ~ISocketWatcher() = default;
    virtual void Watch(int fd, std::function<void()> onReadable) = 0;
    virtual void Unwatch(int fd) = 0;
};

class CMessageServerSocket;

// One TCP connection: a client's own socket, or a connection the server accepted (then it has an owner).
class CMessageClientSocket {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kConnectTimeout{5000};
    static constexpr std::chrono::milliseconds kTransactTimeout{10000};

    CMessageClientSocket();
    explicit CMessageClientSocket(CMessageServerSocket* owner);
    ~CMessageClientSocket();
    CMessageClientSocket(const CMessageClientSocket&) = delete;
    CMessageClientSocket& operator=(const CMessageClientSocket&) = delete;

    // Closes first when connected; connects to the host (name or address) and port within the timeout.
    bool Connect(const CString& host, int port, std::chrono::milliseconds timeout = kConnectTimeout);
    void CloseIfConnected();
    bool IsConnected() const { return m_connected; }

    // Sends the request and reads the answer into answer, within the timeout. False when not connected
    // (nothing is sent), and when sending or reading fails, the peer closes, the answer is malformed or
    // does not come in time: then the connection is closed, since a late answer would otherwise be read
    // as the answer to the next request.
    bool Transact(CSocketMessage& request, CSocketMessage& answer,
                  std::chrono::milliseconds timeout = kTransactTimeout);

    // For an accepted connection: data (or the peer's close) is waiting; the owner serves it.
    void OnReceive();

private:
    friend class CMessageServerSocket;

    bool m_connected = false;
    CMessageServerSocket* m_owner = nullptr;
    int m_fd = -1;

    // Kept by the owner for an accepted connection.
    std::string m_peer;              // the peer's address, without port
    std::string m_received;          // bytes of requests not yet answered
    Clock::time_point m_lastRequest; // the accept, or the last complete request
    std::string m_deferredAnswer;    // an answer held back until m_deferredUntil
    Clock::time_point m_deferredUntil;
    bool m_deferred = false;
    bool m_peerDone = false;         // the peer shut its sending side while an answer was held back
};

// What the server knows of a request while it answers it.
struct CRequestContext {
    std::string peerAddress; // the client's address without port, e.g. "127.0.0.1"
    // Set by AnswerRequest to hold the answer back: it is sent by the first OnTimer at or after the
    // answer time plus this delay, and the connection reads no further request before that.
    std::chrono::steady_clock::duration deferFor{};
};

class CMessageServerSocket {
public:
    using Clock = std::chrono::steady_clock;
    using LogHandler = std::function<void(const std::string& line)>;

    // Past this many open connections a new one is accepted and closed at once.
    static constexpr std::size_t kMaxConnections = 32;
    // Past this many open connections from one address a new one from there is refused the same way, so
    // that one computer cannot take every place and lock the others out. The messages carry nothing that
    // would tell the addresses of one computer apart from those of several, so the share is counted per
    // address; it is small enough that a computer needs eight addresses to fill the server, and what it
    // holds without asking anything is closed after kIdleTimeout. A client performs one exchange at a
    // time and needs one connection.
    static constexpr std::size_t kMaxConnectionsPerPeer = 4;
    // Refused connections are logged at most once per address within this interval; the line after it
    // counts the ones refused meanwhile.
    static constexpr std::chrono::seconds kRefusalLogInterval{60};
    // A connection without a complete request for this long is closed by OnTimer: a client sends its
    // request right after connecting, and a connection that only holds a place must not keep it long.
    static constexpr std::chrono::seconds kIdleTimeout{5};

    CMessageServerSocket();
    // CloseAll: the watcher must still be alive (or have been taken away with SetWatcher(nullptr)).
    virtual ~CMessageServerSocket();
    CMessageServerSocket(const CMessageServerSocket&) = delete;
    CMessageServerSocket& operator=(const CMessageServerSocket&) = delete;

    // The loop that reports readable descriptors; a change closes everything first (CloseAll).
    void SetWatcher(ISocketWatcher* watcher);
    // Where the transport reports what it did to a peer (closed, refused); never the message content.
    void SetLogHandler(LogHandler log);
    // The time of requests and of accepts; tests set their own. Default: the steady clock.
    void SetClock(std::function<Clock::time_point()> clock);
    // How long a connection may go without a complete request; tests shorten it. Default: kIdleTimeout.
    void SetIdleTimeout(Clock::duration timeout);

    // CloseAll, then listens on the port at bindAddress (a numeric IPv4 or IPv6 address; empty: every
    // IPv4 interface). False when there is no watcher, the address is not numeric or the port is taken.
    // Port 0 takes a free port (GetPort).
    bool Listen(int port, const std::string& bindAddress = std::string());
    bool IsListening() const { return m_listening; }
    int GetPort() const;
    // Stops listening and closes every connection. Not from inside AnswerRequest: the connection being
    // answered would be gone under it.
    void CloseAll();
    std::size_t GetConnectionCount() const { return m_connections.size(); }

    // The owner's periodic tick (about once a second), with the time of the server's clock: sends
    // held-back answers that are due (and then closes a connection whose peer has stopped sending),
    // closes idle connections, logs what was refused since the last line, and resumes accepting after
    // the process ran out of descriptors.
    void OnTimer(Clock::time_point now);

    // Reads what has arrived on the connection and answers every request that is complete.
    void ServeClient(CMessageClientSocket& client);

protected:
    // Told of every accepted connection, with the peer's address.
    virtual void OnConnectionAccepted(const std::string& peerAddress) = 0;
    // A new, empty message of the server's class; null means the server serves nothing.
    virtual std::unique_ptr<CSocketMessage> CreateRequest() = 0;
    // The answer to a request; null sends an empty message (CreateRequest).
    virtual std::unique_ptr<CSocketMessage> AnswerRequest(std::unique_ptr<CSocketMessage> request,
                                                          CRequestContext& context) = 0;

    Clock::time_point Now() const { return m_clock(); }
    void Log(const std::string& line) const;

private:
    void OnAcceptReady();
    void AnswerComplete(CMessageClientSocket& client);
    // Sends all of an answer at once; false (and closed) when the peer does not take it.
    bool SendAnswer(CMessageClientSocket& client, const std::string& bytes);
    void CloseConnection(CMessageClientSocket& client, const char* why);
    bool Owns(const CMessageClientSocket* client) const;
    std::size_t ConnectionsFrom(const std::string& peer) const;
    void NoteRefusal(const std::string& peer, const char* why);
    void LogRefusals(Clock::time_point now);

    // Per address: when its last refusal was logged, and how many came since without a line.
    struct RefusalRecord {
        Clock::time_point logged;
        std::size_t unlogged = 0;
        std::string why;
    };

    bool m_listening = false;
    bool m_acceptPaused = false;
    int m_listenFd = -1;
    ISocketWatcher* m_watcher = nullptr;
    LogHandler m_log;
    std::function<Clock::time_point()> m_clock;
    Clock::duration m_idleTimeout = kIdleTimeout;
    std::list<std::unique_ptr<CMessageClientSocket>> m_connections; // oldest first
    std::map<std::string, RefusalRecord> m_refusals;
};
