// The LAN database server over loopback: its message byte for byte, its answers, what bad input does to
// it, and the slow-down of repeated wrong answers.
#include "kalvor/shell/DbServerSocket.h"

#include "fixtures/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace {

using SocketTest::Hex;
using SocketTest::PollLoop;
using SocketTest::RawClient;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The tests here work on the bytes of the protocol: Encode turns a CDbRequest into them, and the
// constants below hold the expected ones written out by hand. The server tests send such bytes
// through a RawClient to a server in the same thread. Nothing moves unless the fixture's PollLoop
// runs, and time passes for the server only as a test lets it, except in the one test that uses
// the real clock. A default-constructed CArchive stores, one made from a buffer loads, and
// Serialize serves both.
std::string Encode(CDbRequest message)
{
    CArchive ar;
    message.Serialize(ar);
    return ar.GetStored();
}

// Leaves the third text and the flag at their defaults, which a request sends as an empty text and
// 0.
CDbRequest Request(std::int32_t kind, const char* user, const char* password)
{
    CDbRequest r;
    r.kind = kind;
    r.text1 = user;
    r.text2 = password;
    return r;
}

// The umlaut and the euro sign are there for the encoding: in the source text they take several
// bytes, on the wire one each, FC and 80. "Müller" therefore travels with the length 6.
const DbServerCredentials kLogin{"Müller", "geheim€", "kalvor", "PostgreSQL", "server.buero", "5432"};

// kind 0, "Müller", "geheim€", "", flag 0
const std::string kGoodRequest("\x00\x00\x00\x00"
                               "\x06M\xFCller"
                               "\x07geheim\x80"
                               "\x00"
                               "\x00\x00\x00\x00",
                               24);
// kind 0, "server.buero:5432/kalvor", "", "", flag 1
const std::string kGrant("\x00\x00\x00\x00"
                         "\x18server.buero:5432/kalvor"
                         "\x00\x00"
                         "\x01\x00\x00\x00",
                         35);
// The shortest message there is: 4 bytes of kind, three texts of length 0 with one length byte
// each, and 4 bytes of flag, 4 + 3 + 4 = 11.
const std::string kRefusal(11, '\0');

TEST(DbRequest, EncodesAndDecodesByteForByte)
{
    EXPECT_EQ(Hex(Encode(Request(0, "Müller", "geheim€"))), Hex(kGoodRequest));
    CDbRequest grant;
    grant.text1 = "server.buero:5432/kalvor";
    grant.flag = 1;
    EXPECT_EQ(Hex(Encode(grant)), Hex(kGrant));

    CDbRequest back;
    CArchive in(kGoodRequest.data(), kGoodRequest.size());
    back.Serialize(in);
    ASSERT_EQ(in.GetState(), CArchive::State::Ok);
    // Every byte has to be used up and none beyond the message, since several requests may follow
    // one another on a connection.
    EXPECT_EQ(in.GetConsumed(), kGoodRequest.size());
    EXPECT_EQ(back.text1, "Müller");
    EXPECT_EQ(back.text2, "geheim€");
}

std::string ThisHost()
{
    // One byte more than gethostname is told about, and zeroed: a name that is cut off need not be
    // terminated by the call, but the last byte here remains 0.
    char name[HOST_NAME_MAX + 1] = {0};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// User, password and database stay those of kLogin, so a request with the right login still fits
// and only the answer's path changes.
DbServerCredentials Login(const char* engine, const char* server, const char* port)
{
    DbServerCredentials login = kLogin;
    login.engine = engine;
    login.server = server;
    login.port = port;
    return login;
}

// The path is meant for another computer, so a server given as loopback or not at all is answered
// with this host's name; "localhost" would lead the asker to itself. An IPv6 address gets brackets
// to keep its colons apart from the one before the port, and a blank port becomes 5432. Engine and
// host names are recognised in any case, and another engine gets no path.
TEST(DbRequest, AnswerIsHostPortAndDatabaseOfAPostgresDatabaseOnly)
{
    const std::string host = ThisHost();
    // With an empty name the expected answers below would begin with the colon and prove nothing.
    ASSERT_FALSE(host.empty());
    const struct Case {
        const char* engine;
        const char* server;
        const char* port;
        std::string answer;
    } cases[] = {
        {"PostgreSQL", "server.buero", "5432", "server.buero:5432/kalvor"},
        {"postgresql", "192.168.1.10", "5433", "192.168.1.10:5433/kalvor"},
        {"PostgreSQL", "server.buero", "", "server.buero:5432/kalvor"},
        {"PostgreSQL", "fd00::5", "5432", "[fd00::5]:5432/kalvor"},
        {"PostgreSQL", "localhost", "5432", host + ":5432/kalvor"},
        {"PostgreSQL", "LocalHost", "5432", host + ":5432/kalvor"},
        {"PostgreSQL", "127.0.1.1", "5432", host + ":5432/kalvor"},
        {"PostgreSQL", "::1", "5432", host + ":5432/kalvor"},
        {"PostgreSQL", "", "", host + ":5432/kalvor"},
        {"SQLite", "server.buero", "5432", ""},
        {"", "server.buero", "5432", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DbServerAnswerPath(Login(c.engine, c.server, c.port)), c.answer)
            << c.engine << " " << c.server << " " << c.port;
}

// Lets a test wait until a request has been dealt with, even while its answer is held back and the
// client sees nothing yet.
class CountingServer : public CDbServerSocket {
public:
    // Counts requests handled, not answers sent; with the slow-down the two differ.
    int answered = 0;

protected:
    std::unique_ptr<CSocketMessage> AnswerRequest(std::unique_ptr<CSocketMessage> request,
                                                  CRequestContext& context) override
    {
        ++answered;
        return CDbServerSocket::AnswerRequest(std::move(request), context);
    }
};

// The members are public because the case tables hold plain lambdas that reach them through a
// DbServer&, which protected members would not allow.
class DbServer : public ::testing::Test {
public:
    void SetUp() override
    {
        server.SetWatcher(&loop);
        server.SetLogHandler([this](const std::string& line) { log.push_back(line); });
        // The server's time is the member `now`, so a test moves time on by adding to it and does
        // not have to wait.
        server.SetClock([this] { return now; });
        server.SetCredentialsProvider([] { return kLogin; });
        // Port 0 lets the system choose a free one, which is asked for right after.
        ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
        port = server.GetPort();
    }
    void TearDown() override
    {
        // Closing comes first, so that lines logged while closing are searched as well. "ller" and
        // "geheim" are the parts of user and password that look the same in either encoding.
        server.CloseAll();
        for (const auto& line : log) {
            EXPECT_EQ(line.find("geheim"), std::string::npos) << line;
            EXPECT_EQ(line.find("ller"), std::string::npos) << line;
        }
    }

    // Also true once the peer has closed, so a test that expects to be cut off asks for 1 byte and
    // then looks at `closed`. False means that the loop gave up waiting.
    bool Receive(RawClient& client, std::size_t n)
    {
        return loop.RunUntil([&] {
            client.Drain();
            return client.received.size() >= n || client.closed;
        });
    }
    // A new connection, one request, its answer.
    std::string Exchange(const std::string& request)
    {
        RawClient client(port);
        client.Send(request);
        // 11 bytes are a full refusal. Byte 4 is the length of the first text: for kGrant it is
        // 0x18 = 24, so the wait below goes on to 11 + 24 = 35 bytes, the length of a grant.
        EXPECT_TRUE(Receive(client, 11));
        // A grant is longer than a refusal: give its rest a chance when the first part looks like one.
        if (client.received.size() >= 5 && static_cast<unsigned char>(client.received[4]) > 0)
            Receive(client, 11 + static_cast<unsigned char>(client.received[4]));
        return client.received;
    }
    // Gives the server five rounds without waiting to send something. Whatever the client received
    // earlier counts too, so `received` has to be cleared before if there was an answer.
    bool Quiet(RawClient& client)
    {
        for (int i = 0; i < 5; ++i)
            loop.RunOnce(0);
        client.Drain();
        return client.received.empty();
    }

    // Declared before the server, which holds a pointer to it, and therefore destroyed after it.
    PollLoop loop;
    CountingServer server;
    std::vector<std::string> log;
    // An hour past the clock's zero, so a time point left at its default value lies well in the
    // past.
    Clock::time_point now = Clock::time_point{} + 1h;
    int port = 0;
};

TEST_F(DbServer, AnswersByTheLoginItIsGiven)
{
    CDbRequest localGrant;
    localGrant.text1 = CString(ThisHost() + ":5432/kalvor");
    localGrant.flag = 1;
    struct Case {
        const char* name;
        // Empty stands for a server without a provider, which is different from a provider whose
        // login is empty; both must refuse.
        std::optional<DbServerCredentials> login; // none: no provider
        CDbRequest request;
        std::string answer;
    } cases[] = {
        {"right user and password", kLogin, Request(0, "Müller", "geheim€"), kGrant},
        {"PostgreSQL on localhost answers this host", Login("PostgreSQL", "localhost", "5432"),
         Request(0, "Müller", "geheim€"), Encode(localGrant)},
        {"SQLite is refused to the right login", Login("SQLite", "", ""), Request(0, "Müller", "geheim€"),
         kRefusal},
        {"password differs in case", kLogin, Request(0, "Müller", "GEHEIM€"), kRefusal},
        {"user differs in case", kLogin, Request(0, "müller", "geheim€"), kRefusal},
        {"password with a trailing blank", kLogin, Request(0, "Müller", "geheim€ "), kRefusal},
        {"kind 5 repeats its kind", kLogin, Request(5, "Müller", "geheim€"),
         std::string("\x05\x00\x00\x00", 4) + std::string(7, '\0')},
        {"no provider", std::nullopt, Request(0, "", ""), kRefusal},
        {"no user configured", DbServerCredentials{"", "", "kalvor", "PostgreSQL", "server.buero", "5432"}, Request(0, "", ""), kRefusal},
        {"empty password, even where the login has none",
         DbServerCredentials{"Müller", "", "kalvor", "PostgreSQL", "server.buero", "5432"}, Request(0, "Müller", ""),
         kRefusal},
    };
    for (const auto& c : cases) {
        now += CDbServerSocket::kWrongAnswerWindow; // no slow-down from the cases before
        // The provider keeps a copy of the login, because the server outlives this table.
        if (c.login)
            server.SetCredentialsProvider([login = *c.login] { return login; });
        else
            server.SetCredentialsProvider({});
        // A fresh connection for each case. The answer repeats the request's kind, so kind 5 comes
        // back as 05 00 00 00 followed by the 7 zero bytes of a refusal.
        EXPECT_EQ(Hex(Exchange(Encode(c.request))), Hex(c.answer)) << c.name;
    }
}

TEST_F(DbServer, BadInputClosesOnlyItsConnectionAndTheNextRequestIsAnswered)
{
    struct Case {
        const char* name;
        std::function<void(DbServer&)> provoke;
    } cases[] = {
        {"peer closes mid-message",
         [](DbServer& t) {
             RawClient c(t.port);
             // 9 bytes end inside the user's name: 4 of kind, the length byte 6 and 4 of the 6
             // letters.
             c.Send(kGoodRequest.substr(0, 9));
             // The server must have taken the connection before it is closed, or the count of 0
             // below would hold from the start.
             ASSERT_TRUE(t.loop.RunUntil([&] { return t.server.GetConnectionCount() == 1; }));
             c.Close();
             ASSERT_TRUE(t.loop.RunUntil([&] { return t.server.GetConnectionCount() == 0; }));
             EXPECT_EQ(t.log.size(), 1u);
         }},
        {"oversized length prefix",
         [](DbServer& t) {
             RawClient c(t.port);
             // After the kind, the length is raised step by step: FF points to two bytes, FF FF to
             // four, and these say 0x7FFFFFFF, about 2 GB. The server has to hang up on the number
             // alone and not wait for the text.
             c.Send(std::string("\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 11));
             // Ends with the close, as no byte is to arrive; the two checks below tell the cases
             // apart.
             ASSERT_TRUE(t.Receive(c, 1));
             EXPECT_TRUE(c.closed);
             EXPECT_EQ(c.received, "");
             EXPECT_EQ(t.log.size(), 1u);
         }},
        {"binary garbage",
         [](DbServer& t) {
             RawClient c(t.port);
             c.Send(std::string(64, '\xFF'));
             ASSERT_TRUE(t.Receive(c, 1));
             EXPECT_TRUE(c.closed);
         }},
        {"another protocol waits for the idle timeout",
         [](DbServer& t) {
             RawClient c(t.port);
             // "GET " fills the kind and "/" is 0x2F = 47; just 13 bytes follow, so the message
             // stays unfinished without being invalid.
             c.Send("GET / HTTP/1.0\r\n\r\n"); // reads as a kind and a text of 47 bytes still to come
             EXPECT_TRUE(t.Quiet(c));
             t.now += CMessageServerSocket::kIdleTimeout;
             // Moving `now` alone closes nothing: idle connections are looked for when the timer
             // is called.
             t.server.OnTimer(t.now);
             ASSERT_TRUE(t.Receive(c, 1));
             EXPECT_TRUE(c.closed);
         }},
        {"slow client, byte by byte",
         [](DbServer& t) {
             RawClient c(t.port);
             for (const char byte : kGoodRequest) {
                 c.Send(std::string(1, byte));
                 // The loop runs after each byte, so the server gets to read the request in pieces
                 // and has to keep what it has so far.
                 t.loop.RunOnce(10);
             }
             ASSERT_TRUE(t.Receive(c, kGrant.size()));
             EXPECT_EQ(Hex(c.received), Hex(kGrant));
         }},
        {"100 connections at once",
         [](DbServer& t) {
             // From several computers, none of which passes its own share.
             std::vector<std::string> from;
             // The division gives each address at most kMaxConnectionsPerPeer connections, so the
             // refusals below come from the limit for the whole server.
             for (int i = 0; i < 100; ++i)
                 from.push_back("127.0.1." + std::to_string(1 + i / CMessageServerSocket::kMaxConnectionsPerPeer));
             std::vector<std::unique_ptr<RawClient>> clients;
             for (int i = 0; i < 100; ++i)
                 clients.push_back(std::make_unique<RawClient>(t.port, from[i].c_str()));
             // Each client has to be drained to notice that it was closed, so the count is made
             // anew in every round of the loop.
             const auto closedCount = [&] {
                 int n = 0;
                 for (auto& c : clients) {
                     c->Drain();
                     n += c->closed;
                 }
                 return n;
             };
             const int refused = 100 - static_cast<int>(CMessageServerSocket::kMaxConnections);
             ASSERT_TRUE(t.loop.RunUntil([&] { return closedCount() == refused; }));
             EXPECT_EQ(t.server.GetConnectionCount(), CMessageServerSocket::kMaxConnections);
             EXPECT_FALSE(t.log.empty());
             // Closes them all. The server must have seen that before the loop's closing request,
             // which would otherwise find no place free.
             clients.clear();
             ASSERT_TRUE(t.loop.RunUntil([&] { return t.server.GetConnectionCount() == 0; }));
         }},
        {"one computer cannot lock the others out",
         [](DbServer& t) {
             std::vector<std::unique_ptr<RawClient>> clients;
             for (int i = 0; i < 20; ++i)
                 clients.push_back(std::make_unique<RawClient>(t.port, "127.0.0.3"));
             const int refused = 20 - static_cast<int>(CMessageServerSocket::kMaxConnectionsPerPeer);
             ASSERT_TRUE(t.loop.RunUntil([&] {
                 int closed = 0;
                 for (auto& c : clients) {
                     c->Drain();
                     closed += c->closed;
                 }
                 return closed == refused;
             }));
             EXPECT_EQ(t.server.GetConnectionCount(), CMessageServerSocket::kMaxConnectionsPerPeer);
             ASSERT_EQ(t.log.size(), 1u) << "refusals of one address are logged once a minute";
             EXPECT_NE(t.log[0].find("127.0.0.3"), std::string::npos) << t.log[0];
             EXPECT_EQ(Hex(t.Exchange(kGoodRequest)), Hex(kGrant)) << "while it holds its share";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases count log lines from zero, so those of the case before must go.
        log.clear();
        now += CMessageServerSocket::kRefusalLogInterval; // each case's refusals get their own line
        c.provoke(*this);
        // The same server goes through all the cases, so this request shows after each one that it
        // still answers.
        EXPECT_EQ(Hex(Exchange(kGoodRequest)), Hex(kGrant));
    }
}

// Computers that open connections and ask nothing (or never finish asking) hold their places only
// for the idle timeout, counted on the real clock as the program's timer does.
TEST_F(DbServer, IdleConnectionsAreClosedWithinTheTimeout)
{
    const auto timeout = 300ms;
    // Without a clock of the test's own the server goes by the real one; the fixture's would stand
    // still and the timeout would not come.
    server.SetClock({});
    server.SetIdleTimeout(timeout);
    const auto start = Clock::now();
    // Three stages of a connection: nothing sent, a request cut short, a request answered. Having
    // been served does not spare the third from the timeout.
    RawClient silent(port, "127.0.3.1"), partial(port, "127.0.3.2"), answered(port, "127.0.3.3");
    partial.Send(kGoodRequest.substr(0, 9));
    answered.Send(kGoodRequest);
    ASSERT_TRUE(Receive(answered, kGrant.size()));
    EXPECT_EQ(Hex(answered.received), Hex(kGrant));

    std::vector<RawClient*> clients = {&silent, &partial, &answered};
    ASSERT_TRUE(loop.RunUntil([&] {
        // Called in every round, in place of the timer that a running program would have.
        server.OnTimer(Clock::now());
        for (RawClient* c : clients)
            c->Drain();
        return std::all_of(clients.begin(), clients.end(), [](RawClient* c) { return c->closed; });
    }));
    EXPECT_GE(Clock::now() - start, timeout) << "none goes before its time";
    EXPECT_EQ(server.GetConnectionCount(), 0u);
}

// Five computers that each take every place they are given and then ask nothing leave room for a sixth.
TEST_F(DbServer, ASixthPeerIsServedWhileFiveHoldIdleConnections)
{
    // Three more than a peer may hold, so every address reaches its limit and 5 × 3 = 15
    // connections are turned away.
    const std::size_t tries = CMessageServerSocket::kMaxConnectionsPerPeer + 3;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int peer = 1; peer <= 5; ++peer)
        for (std::size_t i = 0; i < tries; ++i)
            clients.push_back(std::make_unique<RawClient>(port, ("127.0.4." + std::to_string(peer)).c_str()));
    const std::size_t held = 5 * CMessageServerSocket::kMaxConnectionsPerPeer;
    ASSERT_TRUE(loop.RunUntil([&] {
        std::size_t closed = 0;
        for (auto& c : clients) {
            c->Drain();
            closed += c->closed;
        }
        // Waits for all the surplus ones to be closed, so the server has settled before its
        // connections are counted.
        return closed == clients.size() - held;
    }));
    EXPECT_EQ(server.GetConnectionCount(), held);

    RawClient sixth(port, "127.0.4.6");
    sixth.Send(kGoodRequest);
    // Works as long as five full shares stay below the server's total; raising the share per peer
    // without the total would make this fail.
    ASSERT_TRUE(Receive(sixth, kGrant.size()));
    EXPECT_EQ(Hex(sixth.received), Hex(kGrant));
}

// From the fourth on, answers to an address leave one every two seconds in the order of the
// requests, across its connections. With `now` standing still, the three held ones are due at 2, 4
// and 6 seconds.
TEST_F(DbServer, RepeatedWrongAnswersSlowDownEveryAnswerToThatAddress)
{
    const std::string wrong = Encode(Request(0, "Müller", "falsch"));
    RawClient first(port);
    // Sent in one go, so the server also has to take three messages apart that arrive together.
    first.Send(wrong + wrong + wrong);
    ASSERT_TRUE(Receive(first, 3 * kRefusal.size()));
    EXPECT_EQ(first.received, kRefusal + kRefusal + kRefusal) << "three wrong answers go out at once";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("127.0.0.1"), std::string::npos);

    // The fourth waits, even with the right password; a second connection waits behind it.
    first.received.clear();
    first.Send(kGoodRequest);
    // The count shows that the request has been handled, so silence afterwards means a held answer
    // and not an unread request.
    ASSERT_TRUE(loop.RunUntil([&] { return server.answered == 4; }));
    RawClient second(port);
    second.Send(wrong);
    ASSERT_TRUE(loop.RunUntil([&] { return server.answered == 5; }));
    EXPECT_TRUE(Quiet(first));
    // The time is handed to the timer while `now` stays, so the steps below all count from the
    // same moment.
    server.OnTimer(now + 1s);
    EXPECT_TRUE(Quiet(first));

    server.OnTimer(now + 2s);
    ASSERT_TRUE(Receive(first, kGrant.size()));
    EXPECT_EQ(Hex(first.received), Hex(kGrant));
    // The second connection's turn comes two seconds after the first one's, so the timer call that
    // released the grant must not release this answer too.
    EXPECT_TRUE(Quiet(second));
    server.OnTimer(now + 4s);
    ASSERT_TRUE(Receive(second, kRefusal.size()));
    EXPECT_EQ(second.received, kRefusal);

    // A throttled peer may shut its sending side after the request and still wait for the answer.
    RawClient halfClosed(port);
    halfClosed.Send(kGoodRequest);
    // The server sees the end of the input while the answer is still held, and must not treat that
    // as a closed connection.
    halfClosed.ShutdownWrite();
    ASSERT_TRUE(loop.RunUntil([&] { return server.answered == 6; }));
    EXPECT_TRUE(Quiet(halfClosed));
    server.OnTimer(now + 6s);
    ASSERT_TRUE(Receive(halfClosed, kGrant.size()));
    EXPECT_EQ(Hex(halfClosed.received), Hex(kGrant));

    // A minute later the address is answered at once again.
    now += CDbServerSocket::kWrongAnswerWindow + 4s;
    // The timer is not called here, so the answer can only arrive if it is sent at once.
    EXPECT_EQ(Exchange(wrong), kRefusal);
}

} // namespace
