/*
 * Carries request and answer messages over non-blocking TCP, with a client that waits for its
 * answer and a server driven by an event loop. The client bounds its waits on the socket with a
 * deadline. The server registers its descriptors with an ISocketWatcher, accepts clients under
 * connection caps, collects bytes per client until a message parses, and sends the answer at once
 * or holds it back. OnTimer has to be called regularly: it sends the held-back answers, closes
 * idle clients, resumes paused accepting and writes the summaries of refusals. Closing a
 * connection destroys its client object, so callers check Owns before touching a client again.
 */
#include "dblib/MessageSocket.h"

#include "platform/SystemMessage.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <exception>
#include <vector>

namespace {

// The kernel's queue holds a burst of clients until the loop comes round to accept them (or refuse them,
// past the connection cap); a short queue would make clients of a burst wait for their connect retries.
constexpr int kListenBacklog = SOMAXCONN;
// Accepts per notification: enough to drain a burst, few enough to let the loop serve others meanwhile.
constexpr int kAcceptsPerNotification = 16;
constexpr std::size_t kReadChunk = 4096;
// Addresses whose refusals are counted for the log; refusals from further addresses share one record,
// so that a flood from many addresses cannot grow the bookkeeping without bound.
constexpr std::size_t kMaxRefusalRecords = 1024;
// Doubles as the key of the shared record in m_refusals; it cannot collide with a peer, whose text
// is a numeric address or "?".
constexpr const char* kOtherAddresses = "weiteren Adressen";

using Clock = std::chrono::steady_clock;

// Rounds up, so that 0.4 ms left polls for 1 ms instead of giving up early. A passed deadline
// gives 0, never a negative value, which poll would take as "wait forever". The cap of 1 << 30 ms
// (about 12 days) keeps the cast to int from overflowing.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Waits until fd is ready for events or the deadline passes; false on timeout or error.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    // The time left is worked out anew in each round, so signals that interrupt poll do not
    // lengthen the wait.
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, MillisecondsLeft(deadline));
        // An error or hang-up on the descriptor also counts as ready; the caller learns of it from
        // its next call on the socket.
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

// The port is left out on purpose of the comparison by peer: all connections from one host give
// the same text and count together against the cap per address. Any other address family gives
// "?".
std::string AddressText(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text[0] ? text : "?";
}

} // namespace

// ---- client ----

CMessageClientSocket::CMessageClientSocket() = default;

// Used by the server for accepted connections. The owner is only pointed to, and OnReceive hands
// each notification back to it.
CMessageClientSocket::CMessageClientSocket(CMessageServerSocket* owner) : m_owner(owner) {}

CMessageClientSocket::~CMessageClientSocket()
{
    CloseIfConnected();
}

// May be called repeatedly: with m_fd back at -1 a second call closes nothing. Otherwise it could
// close an unrelated descriptor that has since been given the same number.
void CMessageClientSocket::CloseIfConnected()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_connected = false;
}

// Gives up an existing connection first, even when the new attempt then fails. Port 0 is rejected
// here, while Listen accepts it.
bool CMessageClientSocket::Connect(const CString& host, int port, std::chrono::milliseconds timeout)
{
    CloseIfConnected();
    if (port <= 0 || port > 65535)
        return false;
    // One deadline for all addresses of the host, not one for each; the time the name lookup takes
    // counts towards it.
    const auto deadline = Clock::now() + timeout;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.GetString(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    for (const addrinfo* ai = found; ai && !m_connected; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        bool ok = ::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0;
        // A non-blocking connect normally reports EINPROGRESS. The socket turns writable when the
        // attempt has ended, whether it succeeded or not, so only SO_ERROR tells the outcome.
        if (!ok && errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
            int error = 0;
            socklen_t length = sizeof error;
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        if (ok) {
            m_fd = fd;
            m_connected = true;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return m_connected;
}

// Sends one request and blocks until its answer is complete or the timeout has passed; sending and
// receiving share the one deadline. On success the connection stays open for the next call. Any
// failure after the start closes it, because a late answer left in the stream would be taken for
// the answer to the next request.
bool CMessageClientSocket::Transact(CSocketMessage& request, CSocketMessage& answer,
                                    std::chrono::milliseconds timeout)
{
    if (!m_connected)
        return false;
    const auto deadline = Clock::now() + timeout;

    CArchive out;
    request.Serialize(out);
    const std::string& bytes = out.GetStored();
    for (std::size_t sent = 0; sent < bytes.size();) {
        // May take only part of the bytes, hence the loop over sent. MSG_NOSIGNAL turns a
        // connection closed by the peer into an error instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(m_fd, POLLOUT, deadline)) {
            continue;
        } else {
            CloseIfConnected();
            return false;
        }
    }

    std::string received;
    for (;;) {
        // Parses everything received so far from the beginning each time, since a message may
        // arrive in pieces. Until the archive reports Ok, answer may be partly filled, so its
        // content counts only when the function returns true.
        CArchive in(received.data(), received.size());
        answer.Serialize(in);
        if (in.GetState() == CArchive::State::Ok)
            return true;
        if (in.GetState() == CArchive::State::Bad || !WaitFor(m_fd, POLLIN, deadline))
            break;
        char chunk[kReadChunk];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n > 0)
            received.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            break;
    }
    CloseIfConnected();
    return false;
}

// ServeClient may destroy this object, so nothing may use a member after the call. A socket
// without an owner, the connecting side, ignores the notification.
void CMessageClientSocket::OnReceive()
{
    if (m_owner)
        m_owner->ServeClient(*this);
}

// ---- server ----

CMessageServerSocket::CMessageServerSocket() : m_clock([] { return Clock::now(); }) {}

CMessageServerSocket::~CMessageServerSocket()
{
    CloseAll();
}

void CMessageServerSocket::SetWatcher(ISocketWatcher* watcher)
{
    if (watcher == m_watcher)
        return;
    // Must come before the assignment: the open descriptors are registered with the old watcher
    // and have to be removed there. Listening ends with this, so Listen has to be called again.
    CloseAll();
    m_watcher = watcher;
}

void CMessageServerSocket::SetLogHandler(LogHandler log)
{
    m_log = std::move(log);
}

void CMessageServerSocket::SetClock(std::function<Clock::time_point()> clock)
{
    // An empty function brings the steady clock back, so m_clock can always be called.
    m_clock = clock ? std::move(clock) : [] { return Clock::now(); };
}

void CMessageServerSocket::SetIdleTimeout(Clock::duration timeout)
{
    m_idleTimeout = timeout;
}

void CMessageServerSocket::Log(const std::string& line) const
{
    if (!m_log)
        return;
    // A failing log must not take the loop down with it.
    try {
        m_log(line);
    } catch (...) {
    }
}

// Ends earlier listening and all its connections first, so a failed call leaves the server closed,
// not on its old port. Port 0 lets the system choose a free port, which GetPort then reports.
bool CMessageServerSocket::Listen(int port, const std::string& bindAddress)
{
    CloseAll();
    if (!m_watcher || port < 0 || port > 65535)
        return false;

    sockaddr_storage address{};
    socklen_t addressLength = 0;
    // Without an address the server listens on all IPv4 interfaces, but not on IPv6.
    if (bindAddress.empty()) {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_ANY);
        v4.sin_port = htons(static_cast<std::uint16_t>(port));
        addressLength = sizeof v4;
    } else {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // Numeric only: a name would make the start wait on the resolver.
        hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        if (::getaddrinfo(bindAddress.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
            Log("LAN-Server: Adresse \"" + bindAddress + "\" ist keine numerische Adresse");
            return false;
        }
        std::memcpy(&address, found->ai_addr, found->ai_addrlen);
        addressLength = found->ai_addrlen;
        ::freeaddrinfo(found);
    }

    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Lets a restarted program take its port back while old connections linger in TIME_WAIT; a port
    // that another program listens on still fails to bind.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), addressLength) != 0
        || ::listen(fd, kListenBacklog) != 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_listening = true;
    // The callback holds this, so the server must stay at its place in memory until CloseAll has
    // removed the watch.
    m_watcher->Watch(fd, [this] { OnAcceptReady(); });
    return true;
}

// Asks the socket itself, since after Listen(0) only the system knows the port. Returns 0 when not
// listening.
int CMessageServerSocket::GetPort() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (!m_listening || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

void CMessageServerSocket::CloseAll()
{
    if (m_listening) {
        // While accepting is paused the descriptor is already unwatched. Elsewhere the watch goes
        // before the close, because the system may hand the same number to a new descriptor at
        // once.
        if (m_watcher && !m_acceptPaused)
            m_watcher->Unwatch(m_listenFd);
        ::close(m_listenFd);
        m_listenFd = -1;
        m_listening = false;
    }
    m_acceptPaused = false;
    while (!m_connections.empty()) {
        // Taken out of the list before it is closed, so Owns already denies it during the calls
        // below. A half-closed client was unwatched earlier in ServeClient, so the watcher must
        // accept a second Unwatch for its descriptor.
        std::unique_ptr<CMessageClientSocket> client = std::move(m_connections.front());
        m_connections.pop_front();
        if (m_watcher)
            m_watcher->Unwatch(client->m_fd);
        client->CloseIfConnected();
    }
}

void CMessageServerSocket::OnAcceptReady()
{
    // m_listening is tested in every round because OnConnectionAccepted runs inside the loop and
    // might close the server.
    for (int k = 0; k < kAcceptsPerNotification && m_listening; ++k) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The pending connection stays readable: without a pause the loop would spin on it.
                Log(std::string("LAN-Server: keine Verbindung angenommen: ") + SystemMessageText(errno));
                m_watcher->Unwatch(m_listenFd);
                // Lasts until the next OnTimer, which watches the descriptor again.
                m_acceptPaused = true;
                break;
            }
            // These concern a single connection attempt or an interrupted call, so the next one is
            // tried; the round still counts towards the limit.
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
                continue;
            break; // EAGAIN: nothing more is waiting
        }
        std::string peer = AddressText(address);
        // A surplus client is accepted and closed straight away. Left in the queue, it would keep
        // the listening socket readable and its own side waiting.
        if (m_connections.size() >= kMaxConnections) {
            ::close(fd);
            NoteRefusal(peer, ("bereits " + std::to_string(kMaxConnections) + " Verbindungen offen").c_str());
            continue;
        }
        if (ConnectionsFrom(peer) >= kMaxConnectionsPerPeer) {
            ::close(fd);
            NoteRefusal(peer, ("bereits " + std::to_string(kMaxConnectionsPerPeer)
                                    + " Verbindungen von dieser Adresse offen").c_str());
            continue;
        }
        auto client = std::make_unique<CMessageClientSocket>(this);
        CMessageClientSocket* raw = client.get();
        raw->m_fd = fd;
        raw->m_connected = true;
        raw->m_peer = std::move(peer);
        // The idle time starts with the accept, so a client that never sends anything is closed as
        // well.
        raw->m_lastRequest = Now();
        // Into the list before the watch starts, because ServeClient ignores a client that Owns
        // does not find. The raw pointer in the callback stays valid while the list holds the
        // object; CloseConnection removes the watch before destroying it.
        m_connections.push_back(std::move(client));
        m_watcher->Watch(fd, [raw] { raw->OnReceive(); });
        OnConnectionAccepted(raw->m_peer);
    }
}

std::size_t CMessageServerSocket::ConnectionsFrom(const std::string& peer) const
{
    return static_cast<std::size_t>(std::count_if(m_connections.begin(), m_connections.end(),
                                                  [&peer](const auto& c) { return c->m_peer == peer; }));
}

// Logs the first refusal of an address at once and only counts further ones within
// kRefusalLogInterval. With five refusals in one interval, one line appears now and four are
// counted; they are reported by LogRefusals or added to the line of the next refusal after the
// interval, whichever comes first.
void CMessageServerSocket::NoteRefusal(const std::string& peer, const char* why)
{
    // A host that keeps knocking would otherwise write a line per attempt and fill the log.
    const std::string& key =
        m_refusals.size() >= kMaxRefusalRecords && !m_refusals.count(peer) ? std::string(kOtherAddresses) : peer;
    const auto now = Now();
    // With 1024 records present, a new address falls under the shared key, so the map never
    // exceeds 1025 records.
    const auto [found, fresh] = m_refusals.try_emplace(key);
    RefusalRecord& record = found->second;
    if (!fresh && now - record.logged < kRefusalLogInterval) {
        ++record.unlogged;
        record.why = why;
        return;
    }
    std::string line = "LAN-Server: Verbindung von " + key + " abgewiesen: " + why;
    if (record.unlogged > 0)
        line += " (seit der letzten Meldung " + std::to_string(record.unlogged) + " weitere)";
    Log(line);
    record.logged = now;
    record.unlogged = 0;
    record.why.clear();
}

// Closes the intervals that have run out. Counted refusals give one summary line and start a new
// interval; a record with nothing left to report is erased, which frees its place for another
// address.
void CMessageServerSocket::LogRefusals(Clock::time_point now)
{
    for (auto it = m_refusals.begin(); it != m_refusals.end();) {
        RefusalRecord& record = it->second;
        if (now - record.logged < kRefusalLogInterval) {
            ++it;
        } else if (record.unlogged > 0) {
            Log("LAN-Server: " + std::to_string(record.unlogged) + " weitere Verbindung(en) von " + it->first
                + " abgewiesen: " + record.why);
            record.logged = now;
            record.unlogged = 0;
            record.why.clear();
            ++it;
        } else {
            it = m_refusals.erase(it);
        }
    }
}

// Compares addresses only and never follows the pointer, so it may be asked about a client that
// has already been destroyed.
bool CMessageServerSocket::Owns(const CMessageClientSocket* client) const
{
    return std::any_of(m_connections.begin(), m_connections.end(),
                       [client](const auto& c) { return c.get() == client; });
}

// Destroys the client: the reference is dangling afterwards, and callers must return or ask Owns
// first. A null reason closes without a log line, as for a peer that left in an orderly way.
void CMessageServerSocket::CloseConnection(CMessageClientSocket& client, const char* why)
{
    if (why)
        Log("LAN-Server: Verbindung von " + client.m_peer + " geschlossen: " + why);
    if (m_watcher)
        m_watcher->Unwatch(client.m_fd);
    client.CloseIfConnected();
    m_connections.remove_if([&client](const auto& c) { return c.get() == &client; });
}

// Reads at most one chunk per notification, so a busy client cannot hold up the others; what is
// left keeps the descriptor readable. Runs inside the watcher's callback, so the watcher must cope
// with an Unwatch of the very descriptor it is reporting.
void CMessageServerSocket::ServeClient(CMessageClientSocket& client)
{
    if (client.m_owner != this || !Owns(&client))
        return;
    char chunk[kReadChunk];
    const ssize_t n = ::recv(client.m_fd, chunk, sizeof chunk, 0);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            CloseConnection(client, "Lesefehler");
        return;
    }
    if (n == 0) {
        if (client.m_deferred) {
            // A peer may shut its sending side after its request and still read (a half-close): it gets
            // the held-back answer when that is due, and then the connection closes. Its descriptor stays
            // readable from now on, so it is watched no longer.
            client.m_peerDone = true;
            if (m_watcher)
                m_watcher->Unwatch(client.m_fd);
            return;
        }
        // Removed at once: a closed peer has nothing more to say.
        CloseConnection(client,
                        client.m_received.empty() ? nullptr : "Gegenstelle schloss mitten in einer Anfrage");
        return;
    }
    client.m_received.append(chunk, static_cast<std::size_t>(n));
    // While an answer is held back, further requests are only collected; OnTimer has them answered
    // after it.
    if (client.m_deferred) {
        // A client waiting for its answer has no business sending a whole message's worth more.
        if (client.m_received.size() > CArchive::kMaxMessageBytes)
            CloseConnection(client, "zu viele Daten vor der Antwort");
        return;
    }
    try {
        AnswerComplete(client);
    } catch (const std::exception& e) {
        // The client may already have been closed and destroyed before the exception reached this
        // point.
        if (Owns(&client))
            CloseConnection(client, (std::string("Anfrage nicht beantwortet: ") + e.what()).c_str());
    }
}

// Answers every complete request in the buffer, in order. With two and a half requests received,
// two are answered and the half stays in m_received for the next notification. May destroy the
// client.
void CMessageServerSocket::AnswerComplete(CMessageClientSocket& client)
{
    while (!client.m_deferred && !client.m_received.empty()) {
        std::unique_ptr<CSocketMessage> request = CreateRequest();
        if (!request) {
            client.m_received.clear();
            return;
        }
        CArchive in(client.m_received.data(), client.m_received.size());
        request->Serialize(in);
        if (in.GetState() == CArchive::State::NeedMore)
            return; // the rest comes with a later notification
        // A message that consumed no bytes would be parsed again from the same place forever, so
        // it counts as malformed.
        if (in.GetState() == CArchive::State::Bad || in.GetConsumed() == 0) {
            CloseConnection(client, "fehlerhafte oder zu große Anfrage");
            return;
        }
        client.m_received.erase(0, in.GetConsumed());
        // Only a complete request renews the idle time. A client that sends single bytes without
        // ever finishing a request is therefore still closed by OnTimer.
        client.m_lastRequest = Now();

        CRequestContext context{client.m_peer};
        // Without an answer from the handler, a freshly created message goes out in its place, so
        // the client does not wait in vain.
        std::unique_ptr<CSocketMessage> answer = AnswerRequest(std::move(request), context);
        if (!answer)
            answer = CreateRequest();
        if (!answer)
            continue;
        CArchive out;
        answer->Serialize(out);
        // The answer is serialized now and only its sending waits. Leaving the loop keeps the
        // order: no later request is answered before this one. A request at 10.0 s with a deferFor
        // of 2 s is due at 12.0 s and goes out with the first OnTimer from then on.
        if (context.deferFor > Clock::duration::zero()) {
            client.m_deferred = true;
            client.m_deferredAnswer = out.GetStored();
            client.m_deferredUntil = client.m_lastRequest + context.deferFor;
            return;
        }
        if (!SendAnswer(client, out.GetStored()))
            return;
    }
}

// Sends the answer in a single call or gives the client up; nothing is kept for a later attempt.
// False means that the client object no longer exists.
bool CMessageServerSocket::SendAnswer(CMessageClientSocket& client, const std::string& bytes)
{
    for (;;) {
        const ssize_t n = ::send(client.m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(bytes.size()))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        // An answer is far smaller than the socket's buffer: when it does not fit, the client has
        // stopped reading its answers, and waiting for it would mean buffering without bound.
        CloseConnection(client, n < 0 ? "Schreibfehler" : "Gegenstelle nimmt keine Antworten an");
        return false;
    }
}

// The time passed in must run on the same clock as Now(), because it is compared with due times
// and request times taken from there. How often this is called decides how late a held-back answer
// may go out.
void CMessageServerSocket::OnTimer(Clock::time_point now)
{
    if (m_acceptPaused && m_listening && m_watcher) {
        m_acceptPaused = false;
        m_watcher->Watch(m_listenFd, [this] { OnAcceptReady(); });
    }
    LogRefusals(now);
    // Iterates over a copy of the pointers, because closing a client removes it from
    // m_connections. Owns then filters out those that disappeared during an earlier round.
    std::vector<CMessageClientSocket*> snapshot;
    for (const auto& c : m_connections)
        snapshot.push_back(c.get());
    for (CMessageClientSocket* client : snapshot) {
        if (!Owns(client))
            continue;
        if (client->m_deferred) {
            if (now < client->m_deferredUntil)
                continue;
            // Cleared before AnswerComplete runs, whose loop does nothing while it is set.
            client->m_deferred = false;
            const std::string answer = std::move(client->m_deferredAnswer);
            client->m_deferredAnswer.clear();
            // The idle time starts again with the answer; otherwise a long delay could get the
            // client closed right after it.
            client->m_lastRequest = now;
            if (!SendAnswer(*client, answer))
                continue;
            try {
                // Serves the requests that arrived during the wait; one of them may be deferred
                // again.
                AnswerComplete(*client);
            } catch (const std::exception& e) {
                if (Owns(client))
                    CloseConnection(*client, (std::string("Anfrage nicht beantwortet: ") + e.what()).c_str());
            }
            // A peer that has shut its sending side can send no more requests, so the connection
            // ends here unless another answer is still held back.
            if (Owns(client) && client->m_peerDone && !client->m_deferred)
                CloseConnection(*client, client->m_received.empty() ? nullptr
                                                                    : "Gegenstelle schloss mitten in einer Anfrage");
        } else if (now - client->m_lastRequest >= m_idleTimeout) {
            CloseConnection(*client, client->m_received.empty() ? nullptr
                                                                : "Anfrage unvollständig (Zeitüberschreitung)");
        }
    }
}
