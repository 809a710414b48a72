#pragma once
// The LAN database server: another installation asks, with the database user and password of this
// installation's database login, where the database lies, and gets "host:port/database" of the
// PostgreSQL database this installation works on (the form of the Remote setting "RemoteDatabase").
// An installation on the embedded SQLite database has nothing to share and refuses every request; a
// request with an empty password is refused whatever the login says.
// One message class serves as request and answer.
//
// Plain C++: the program connects it to its event loop (SetWatcher), to the program log
// (SetLogHandler) and to the login it compares with (SetCredentialsProvider).

#include "dblib/MessageSocket.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The port other installations ask on.
inline constexpr int DbServerPort = 6335;

class CDbRequest : public CSocketMessage {
public:
    // Wire order: kind, text1, text2, text3, flag.
    std::int32_t flag = 0; // answer: 1 when granted
    CString text1;         // request kind 0: the user; answer: "host:port/database" when granted, else empty
    CString text2;         // request kind 0: the password, in plain text
    CString text3;         // unused
    std::int32_t kind = 0; // an answer repeats the request's kind

    void Serialize(CArchive& archive) override;
};

// What a request is compared with, read when a request is answered (so a changed setting counts at once).
struct DbServerCredentials {
    std::string user;
    std::string password;     // in plain text
    std::string databaseName; // as the database object reports it
    std::string engine;       // the database's DBMS name: "PostgreSQL", "SQLite", ...
    std::string server;       // the data source's Servername; empty or a loopback name: this computer
    std::string port;         // the data source's Port; empty: the standard port
};

// What a granted request gets: "host:port/database" for a PostgreSQL database (a loopback server
// replaced by this computer's host name, an IPv6 address in brackets), empty for any other engine,
// which cannot be shared over the network. The one place that decides the form of the answer.
std::string DbServerAnswerPath(const DbServerCredentials& credentials);

class CDbServerSocket : public CMessageServerSocket {
public:
    // Wrong answers from one address within the window that make its next answers wait.
    static constexpr int kWrongAnswersBeforeDelay = 3;
    static constexpr std::chrono::seconds kWrongAnswerWindow{60};
    // While an address is slowed down, its answers go out at most one per this interval.
    static constexpr std::chrono::seconds kAnswerDelay{2};

    using CredentialsProvider = std::function<DbServerCredentials()>;

    CDbServerSocket() = default;

    // Without a provider every request is refused.
    void SetCredentialsProvider(CredentialsProvider provider);

protected:
    void OnConnectionAccepted(const std::string& peerAddress) override;
    std::unique_ptr<CSocketMessage> CreateRequest() override;
    std::unique_ptr<CSocketMessage> AnswerRequest(std::unique_ptr<CSocketMessage> request,
                                                  CRequestContext& context) override;

private:
    struct AddressRecord {
        std::vector<Clock::time_point> wrongAnswers; // within the window, oldest first
        Clock::time_point nextAnswer{};              // the earliest time of its next delayed answer
    };
    void ForgetOldRecords(Clock::time_point now);

    CredentialsProvider m_credentials;
    std::map<std::string, AddressRecord> m_addresses;
};

// The program's server, listening from the start to the shut-down.
extern CDbServerSocket theServerSocket;
