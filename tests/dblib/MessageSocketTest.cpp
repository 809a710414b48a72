// The archive's wire format and the message transport over loopback, driven by a small poll() loop.
#include "dblib/MessageSocket.h"

#include "fixtures/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace {

using SocketTest::Hex;
using SocketTest::PollLoop;
using SocketTest::RawClient;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A message with a number and a text, enough to show every path of the transport.
struct Pair : CSocketMessage {
    // The number takes four bytes on the wire and an empty text one, so Pair(n, "") is exactly 5
    // bytes; many tests below wait for that count.
    std::int32_t number = 0;
    CString text;
    Pair() = default;
    Pair(std::int32_t n, const char* t) : number(n), text(t) {}
    void Serialize(CArchive& ar) override
    {
        // One method serves both directions, so both branches must name the same fields in the
        // same order.
        if (ar.IsLoading())
            ar >> number >> text;
        else
            ar << number << text;
    }
};

// A message of one text only, to put any text on the wire.
struct Text : CSocketMessage {
    CString text;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading())
            ar >> text;
        else
            ar << text;
    }
};

// Gives the exact bytes a message has on the wire, for sending through a raw client and for
// comparing with what one received.
std::string Encode(CSocketMessage& message)
{
    CArchive ar;
    message.Serialize(ar);
    return ar.GetStored();
}

// ---- the archive ----

TEST(Archive, TextLengthPrefixTakesItsThreeForms)
{
    // Up to 254 the length is a single byte. From 255 it is FF and two bytes, low byte first: 300
    // is 0x012C, hence FF 2C 01. From 65534 it is FF FF FF and four bytes: 70000 is 0x00011170,
    // hence 70 11 01 00. Prefixes holding a zero byte need the explicit size, or the literal would
    // end there.
    struct Case {
        std::size_t length;
        std::string prefix;
    } cases[] = {
        {0, std::string("\x00", 1)},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {300, std::string("\xFF\x2C\x01", 3)},
        {65533, "\xFF\xFD\xFF"},
        {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
    };
    for (const auto& c : cases) {
        Text message;
        message.text = CString(std::string(c.length, 'x'));
        const std::string bytes = Encode(message);
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(Hex(bytes.substr(0, c.prefix.size())), Hex(c.prefix)) << c.length;

        Text back;
        // The default limits refuse a text above 4096 bytes, so the longer cases can only be read
        // back with wider ones.
        CArchive in(bytes.data(), bytes.size(), CArchive::Limits{1 << 20, 1 << 20});
        back.Serialize(in);
        EXPECT_EQ(in.GetState(), CArchive::State::Ok) << c.length;
        EXPECT_EQ(in.GetConsumed(), bytes.size()) << c.length;
        EXPECT_EQ(back.text, message.text) << c.length;
    }
}

TEST(Archive, IntegersAreLittleEndian)
{
    Pair message(0x12345678, "");
    // The last byte is the length of the empty text.
    EXPECT_EQ(Hex(Encode(message)), "78 56 34 12 00 ");
    message.number = -2;
    const std::string bytes = Encode(message);
    // -2 is 0xFFFFFFFE in two's complement, so the low byte FE leads.
    EXPECT_EQ(Hex(bytes), "FE FF FF FF 00 ");
    Pair back;
    CArchive in(bytes.data(), bytes.size());
    back.Serialize(in);
    EXPECT_EQ(back.number, -2);
}

TEST(Archive, TextsTravelAsCodePage1252)
{
    Text message;
    message.text = "äöüß€";
    const std::string bytes = Encode(message);
    // The length counts the encoded bytes: these five characters are eleven bytes in UTF-8 but
    // five on the wire.
    EXPECT_EQ(Hex(bytes), "05 E4 F6 FC DF 80 ");
    Text back;
    CArchive in(bytes.data(), bytes.size());
    back.Serialize(in);
    EXPECT_EQ(back.text, "äöüß€");

    // Characters without a 1252 form and bytes that are no UTF-8 each become one '?'.
    const std::pair<const char*, const char*> outgoing[] = {
        {"Łódź", "?\xF3" "d?"},
        {"漢😀", "??"},
        {"a\xC3(b", "a?(b"},         // cut sequence
        {"\xC0\xAF", "??"},         // overlong '/'
        {"\xED\xA0\x80", "???"},    // surrogate
        {"\xC2\x81", "?"},          // a control character, not the code page's letter
        {"„Zitat“ – …", "\x84Zitat\x93 \x96 \x85"},
    };
    // A valid character without a 1252 form gives one '?' however many bytes it has, so the seven
    // bytes of the second case give two. Invalid UTF-8 gives one per byte, so the three bytes of
    // the surrogate give three.
    for (const auto& [utf8, cp1252] : outgoing)
        EXPECT_EQ(Hex(Cp1252::FromUtf8(utf8)), Hex(cp1252)) << utf8;

    // Every defined byte comes back unchanged; the five undefined ones read as '?'.
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        // The trip starts from the code page: ToUtf8 must turn an undefined byte into something
        // that FromUtf8 writes as '?', and every other byte into the character that leads back to
        // it.
        EXPECT_EQ(Cp1252::FromUtf8(Cp1252::ToUtf8(byte)), undefined ? "?" : byte) << b;
    }
}

TEST(Archive, EveryProperPrefixNeedsMoreAndTheWholeIsComplete)
{
    Pair message(7, "");
    message.text = CString(std::string(300, 'a'));
    const std::string bytes = Encode(message) + "trailing";
    // Takes off the eight bytes of "trailing". The message itself is 4 bytes of number, 3 of
    // length prefix and 300 of text, 307 in all.
    const std::size_t length = bytes.size() - 8;
    for (std::size_t n = 0; n < length; ++n) {
        Pair back;
        CArchive in(bytes.data(), n);
        back.Serialize(in);
        // The cut falls once at every place: inside the number, inside the length prefix and
        // inside the text. None may pass as complete or as Bad, since a receiver then has to wait
        // for more bytes.
        ASSERT_EQ(in.GetState(), CArchive::State::NeedMore) << n;
    }
    Pair back;
    CArchive in(bytes.data(), bytes.size());
    back.Serialize(in);
    EXPECT_EQ(in.GetState(), CArchive::State::Ok);
    // Only the message's own 307 bytes count as consumed, which tells a receiver where the next
    // message in the same buffer begins.
    EXPECT_EQ(in.GetConsumed(), length);
    EXPECT_EQ(back.text, message.text);
}

TEST(Archive, OversizedOrReservedLengthsAreBadBeforeTheirBytesArrive)
{
    // Every case starts with a complete number, so its state is decided by the text alone.
    const std::string number("\x01\x00\x00\x00", 4);
    struct Case {
        const char* name;
        std::string bytes;
        CArchive::State state;
    } cases[] = {
        {"text of 4096 bytes", number + std::string("\xFF\x00\x10", 3) + std::string(4096, 'x'),
         CArchive::State::Ok},
        {"text of 4097 bytes announced", number + "\xFF\x01\x10", CArchive::State::Bad},
        {"4-byte length 0xFFFFFFFF", number + "\xFF\xFF\xFF\xFF\xFF\xFF\xFF", CArchive::State::Bad},
        {"reserved 0xFFFE", number + "\xFF\xFE\xFF", CArchive::State::Bad},
        {"4-byte length cut", number + "\xFF\xFF\xFF\x05", CArchive::State::NeedMore},
        {"text of 200 cut", number + "\xC8" + std::string(100, 'x'), CArchive::State::NeedMore},
    };
    // 4097 is 0x1001, sent as FF 01 10 with no text behind it. The expected Bad shows that the
    // length is judged as soon as it is known; a late check would give NeedMore and let a peer
    // make the receiver wait for bytes it will refuse anyway.
    for (const auto& c : cases) {
        Pair back;
        CArchive in(c.bytes.data(), c.bytes.size());
        back.Serialize(in);
        EXPECT_EQ(in.GetState(), c.state) << c.name;
        if (c.state != CArchive::State::Ok) {
            EXPECT_TRUE(back.text.IsEmpty()) << c.name;
        }
    }

    // The bound of the whole message counts the bytes before the text too.
    Pair big(1, "");
    big.text = CString(std::string(100, 'y'));
    const std::string bytes = Encode(big);
    Pair back;
    // The whole message is 4 + 1 + 100 = 105 bytes against a bound of 100, although the text alone
    // would just fit. Only 10 bytes are handed over, so the result must come from the announced
    // length.
    CArchive in(bytes.data(), 10, CArchive::Limits{4096, 100});
    back.Serialize(in);
    EXPECT_EQ(in.GetState(), CArchive::State::Bad);
}

// ---- the transport ----

class TestServer : public CMessageServerSocket {
public:
    std::vector<std::string> accepted;
    // Counts the calls of AnswerRequest, not the answers sent. A held-back answer is counted at
    // once, and tests wait on that.
    int answered = 0;
    // The answer; by default the number plus one and the same text.
    std::function<std::unique_ptr<CSocketMessage>(const Pair&, CRequestContext&)> answer;

protected:
    void OnConnectionAccepted(const std::string& peer) override { accepted.push_back(peer); }
    std::unique_ptr<CSocketMessage> CreateRequest() override { return std::make_unique<Pair>(); }
    std::unique_ptr<CSocketMessage> AnswerRequest(std::unique_ptr<CSocketMessage> request,
                                                  CRequestContext& context) override
    {
        ++answered;
        // The cast holds because CreateRequest makes nothing but Pair.
        const auto& p = static_cast<const Pair&>(*request);
        if (answer)
            return answer(p, context);
        auto a = std::make_unique<Pair>(p.number + 1, "");
        a->text = p.text;
        return a;
    }
};

class Transport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The watcher has to be set before Listen, which fails without one.
        server.SetWatcher(&loop);
        server.SetLogHandler([this](const std::string& line) { log.push_back(line); });
        // The server reads its time from the member now, which stands still until a test moves it,
        // so timeouts of any length are tested without waiting.
        server.SetClock([this] { return now; });
        // Port 0 lets the system pick a free port; GetPort then tells which one the clients must
        // use.
        ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
        port = server.GetPort();
    }
    // The log handler writes to a member that is destroyed before the server, so the connections
    // are closed here, while it still exists.
    void TearDown() override { server.CloseAll(); }

    // Pumps the loop until the client holds an answer of n bytes or is closed.
    bool Receive(RawClient& client, std::size_t n)
    {
        // Also ends when the connection closes with fewer bytes, so true alone does not prove that
        // n bytes came. Tests that expect a close rely on this: they ask for a byte that never
        // arrives and then check closed.
        return loop.RunUntil([&] {
            client.Drain();
            return client.received.size() >= n || client.closed;
        });
    }
    std::string Answer(std::int32_t number, const char* text)
    {
        Pair p(number, text);
        return Encode(p);
    }

    // Declared before the server, so it is destroyed after it and the server's pointer to it stays
    // valid.
    PollLoop loop;
    TestServer server;
    std::vector<std::string> log;
    Clock::time_point now = Clock::time_point{} + 1h;
    int port = 0;
};

TEST_F(Transport, ListenFailsOnATakenPortOrANameAndAgainClosesEveryConnection)
{
    PollLoop otherLoop;
    TestServer other;
    EXPECT_FALSE(other.Listen(0)) << "no watcher";
    other.SetWatcher(&otherLoop);
    // The fixture's server already holds this port. The next call shows that leaving out the
    // address does not get round the conflict.
    EXPECT_FALSE(other.Listen(port, "127.0.0.1"));
    EXPECT_FALSE(other.Listen(port));
    EXPECT_FALSE(other.Listen(0, "localhost")) << "names are not resolved";
    EXPECT_TRUE(other.Listen(0));

    RawClient client(port);
    ASSERT_TRUE(loop.RunUntil([&] { return server.GetConnectionCount() == 1; }));
    EXPECT_EQ(server.accepted, std::vector<std::string>{"127.0.0.1"});
    // Listening again, even on a new port, drops the connections accepted so far.
    ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
    EXPECT_EQ(server.GetConnectionCount(), 0u);
    EXPECT_TRUE(Receive(client, 1));
    EXPECT_TRUE(client.closed);
}

TEST_F(Transport, AnswersEveryRequestOfAConnectionInOrder)
{
    RawClient client(port);
    Pair first(1, "eins"), second(2, "zwei");
    // Both requests go out in one piece, so the server must find the border between them itself
    // and keep the rest for the second answer.
    client.Send(Encode(first) + Encode(second));
    const std::string expected = Answer(2, "eins") + Answer(3, "zwei");
    ASSERT_TRUE(Receive(client, expected.size()));
    EXPECT_EQ(client.received, expected);

    Pair third(3, "");
    client.Send(Encode(third));
    ASSERT_TRUE(Receive(client, expected.size() + 5));
    EXPECT_EQ(client.received, expected + Answer(4, ""));
    EXPECT_FALSE(client.closed);
}

TEST_F(Transport, ASlowClientDoesNotHoldUpOthers)
{
    Pair request(10, "langsam");
    const std::string bytes = Encode(request);
    RawClient slow(port), quick(port);
    // Three of the number's four bytes, so this request stays incomplete while the other client is
    // served.
    slow.Send(bytes.substr(0, 3));
    ASSERT_TRUE(loop.RunUntil([&] { return server.GetConnectionCount() == 2; }));
    quick.Send(bytes);
    // The answer repeats the text and differs only in the number, so it is as long as the request.
    ASSERT_TRUE(Receive(quick, bytes.size()));
    EXPECT_EQ(quick.received, Answer(11, "langsam"));
    EXPECT_EQ(server.answered, 1);

    // The rest arrives byte by byte with a turn of the loop after each, so the server has to
    // collect the request over many reads.
    for (std::size_t i = 3; i < bytes.size(); ++i) {
        slow.Send(bytes.substr(i, 1));
        loop.RunOnce(10);
    }
    ASSERT_TRUE(Receive(slow, bytes.size()));
    EXPECT_EQ(slow.received, Answer(11, "langsam"));
}

TEST_F(Transport, AClosedPeerIsRemovedAtOnceAndLoggedOnlyWhenItLeftAPart)
{
    RawClient clean(port), cut(port), stays(port);
    ASSERT_TRUE(loop.RunUntil([&] { return server.GetConnectionCount() == 3; }));
    clean.Close();
    ASSERT_TRUE(loop.RunUntil([&] { return server.GetConnectionCount() == 2; }));
    EXPECT_TRUE(log.empty());
    // Two of the number's four bytes: the close then cuts a request, which earns the log line that
    // the close with nothing pending did not.
    cut.Send(std::string("\x01\x00", 2));
    cut.Close();
    ASSERT_TRUE(loop.RunUntil([&] { return server.GetConnectionCount() == 1; }));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("127.0.0.1"), std::string::npos);
}

TEST_F(Transport, AnIdleConnectionClosesAtTheTimeoutCountedFromItsLastRequest)
{
    RawClient partial(port), served(port);
    ASSERT_TRUE(loop.RunUntil([&] { return server.GetConnectionCount() == 2; }));
    partial.Send(std::string("\x01\x00\x00", 3));
    const auto timeout = CMessageServerSocket::kIdleTimeout;
    // With the accept at time 0 and a timeout of T, the served client asks at T-2s. Both
    // connections are still open at T-1s, the partial one closes at T, and the served one at
    // 2T-2s, which is T after its request.
    now += timeout - 2s;
    Pair request(1, "");
    served.Send(Encode(request));
    // Waiting for the answer makes sure the request was handled at this time; if the clock moved
    // first, the later checks would be off.
    ASSERT_TRUE(Receive(served, 5));

    now += 1s;
    server.OnTimer(now);
    EXPECT_EQ(server.GetConnectionCount(), 2u);
    now += 1s;
    server.OnTimer(now);
    EXPECT_EQ(server.GetConnectionCount(), 1u) << "the timeout after the accept";
    ASSERT_TRUE(Receive(partial, 1));
    EXPECT_TRUE(partial.closed);
    ASSERT_EQ(log.size(), 1u) << "a cut request is worth a line";
    now += timeout - 2s;
    server.OnTimer(now);
    EXPECT_EQ(server.GetConnectionCount(), 0u) << "the timeout after its request";
}

TEST_F(Transport, AHeldBackAnswerGoesOutWithTheFirstDueTickAndThenTheNext)
{
    server.answer = [](const Pair& p, CRequestContext& context) -> std::unique_ptr<CSocketMessage> {
        if (p.number == 1)
            context.deferFor = 2s;
        return std::make_unique<Pair>(p.number * 10, "");
    };
    RawClient client(port);
    Pair first(1, ""), second(2, "");
    client.Send(Encode(first) + Encode(second));
    ASSERT_TRUE(loop.RunUntil([&] { return server.answered == 1; }));
    // Only the time passed to OnTimer moves on, one second short of the two the answer is held
    // back. The turns of the loop after it give a premature answer the chance to show.
    server.OnTimer(now + 1s);
    for (int i = 0; i < 5; ++i)
        loop.RunOnce(0);
    client.Drain();
    EXPECT_EQ(client.received, "");
    EXPECT_EQ(server.answered, 1) << "no further request is read while an answer waits";

    server.OnTimer(now + 2s);
    // Ten bytes are two answers of five: sending the first frees the connection, and the second
    // request, which was sent along with it, is answered without a tick of its own.
    ASSERT_TRUE(Receive(client, 10));
    EXPECT_EQ(client.received, Answer(10, "") + Answer(20, ""));
}

TEST_F(Transport, OneAddressHoldsAtMostItsShareOfConnectionsAndItsRefusalsAreLoggedOncePerMinute)
{
    std::vector<std::unique_ptr<RawClient>> held;
    for (std::size_t i = 0; i < CMessageServerSocket::kMaxConnectionsPerPeer; ++i)
        held.push_back(std::make_unique<RawClient>(port, "127.0.0.1"));
    // All places must be taken before the next clients try, or one of those could be accepted in
    // place of a held one.
    ASSERT_TRUE(loop.RunUntil([&] { return server.GetConnectionCount() == held.size(); }));

    for (int i = 0; i < 4; ++i) {
        RawClient refused(port, "127.0.0.1");
        // A refused client does get connected but is closed without a byte, so the wait ends
        // through closed.
        ASSERT_TRUE(Receive(refused, 1));
        EXPECT_TRUE(refused.closed) << i;
        EXPECT_EQ(refused.received, "") << i;
    }
    EXPECT_EQ(server.GetConnectionCount(), held.size());
    ASSERT_EQ(log.size(), 1u) << "one line for four refusals";
    EXPECT_NE(log[0].find("127.0.0.1"), std::string::npos) << log[0];

    // Another computer is still served.
    RawClient other(port, "127.0.0.2");
    Pair request(1, "");
    other.Send(Encode(request));
    ASSERT_TRUE(Receive(other, 5));
    EXPECT_EQ(other.received, Answer(2, ""));

    // A minute on, the refusals since the line are counted in the next one.
    now += CMessageServerSocket::kRefusalLogInterval;
    server.OnTimer(now);
    ASSERT_EQ(log.size(), 2u);
    // The first of the four refusals was logged at once, which leaves three for this line.
    EXPECT_NE(log[1].find("3 weitere"), std::string::npos) << log[1];
    EXPECT_NE(log[1].find("127.0.0.1"), std::string::npos) << log[1];
    now += CMessageServerSocket::kRefusalLogInterval;
    server.OnTimer(now);
    EXPECT_EQ(log.size(), 2u) << "nothing refused since";
}

TEST_F(Transport, APeerThatHalfClosesStillGetsItsHeldBackAnswer)
{
    server.answer = [](const Pair& p, CRequestContext& context) -> std::unique_ptr<CSocketMessage> {
        context.deferFor = 2s;
        return std::make_unique<Pair>(p.number * 10, "");
    };
    RawClient client(port);
    Pair request(1, "");
    client.Send(Encode(request));
    // The server now reads the end of the stream while the answer still waits for its time.
    client.ShutdownWrite();
    ASSERT_TRUE(loop.RunUntil([&] { return server.answered == 1; }));
    for (int i = 0; i < 5; ++i)
        loop.RunOnce(10);
    EXPECT_EQ(server.GetConnectionCount(), 1u) << "the end of the request is no reason to drop its answer";

    server.OnTimer(now + 2s);
    ASSERT_TRUE(Receive(client, 5));
    EXPECT_EQ(client.received, Answer(10, ""));
    // A sixth byte never comes, so this waits for the server's close after the five of the answer.
    ASSERT_TRUE(Receive(client, 6)) << "then the server closes";
    EXPECT_TRUE(client.closed);
    EXPECT_EQ(server.GetConnectionCount(), 0u);
    EXPECT_TRUE(log.empty());
}

TEST_F(Transport, ANullAnswerSendsAnEmptyMessage)
{
    server.answer = [](const Pair&, CRequestContext&) { return std::unique_ptr<CSocketMessage>(); };
    RawClient client(port);
    Pair request(5, "x");
    client.Send(Encode(request));
    ASSERT_TRUE(Receive(client, 5));
    // Five zero bytes read as number 0 and an empty text, so the client still gets a complete
    // message and need not wait for its timeout.
    EXPECT_EQ(Hex(client.received), "00 00 00 00 00 ");
}

// The client blocks in Transact, so its server runs a loop of its own in a second thread.
class ServerThread {
public:
    using AnswerFn = std::function<std::unique_ptr<CSocketMessage>(const Pair&, CRequestContext&)>;
    // Everything is set up before the thread starts; from then on the loop and the server belong
    // to that thread, and the answer function runs there too. If Listen fails, port stays 0.
    explicit ServerThread(AnswerFn answer = {})
    {
        m_server.answer = std::move(answer);
        m_server.SetWatcher(&m_loop);
        if (m_server.Listen(0, "127.0.0.1"))
            port = m_server.GetPort();
        m_thread = std::thread([this] {
            while (!m_stop)
                m_loop.RunOnce(10);
            // The connections are closed by the thread that served them, so the server is not used
            // by two threads at once.
            m_server.CloseAll();
        });
    }
    ~ServerThread()
    {
        // The loop looks at the flag between turns, and the join must come before the members are
        // destroyed because the thread uses them.
        m_stop = true;
        m_thread.join();
    }
    int port = 0;

private:
    PollLoop m_loop;
    TestServer m_server;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST(Transact, ExchangesRequestsOnOneConnection)
{
    ServerThread server;
    CMessageClientSocket client;
    Pair request(41, "Grüße"), answer;
    EXPECT_FALSE(client.Transact(request, answer)) << "not connected";
    ASSERT_TRUE(client.Connect("127.0.0.1", server.port));
    // The second round shows that the connection survives an exchange and that the same answer
    // object can be filled again.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(client.Transact(request, answer));
        EXPECT_EQ(answer.number, 42);
        EXPECT_EQ(answer.text, "Grüße");
    }
    EXPECT_TRUE(client.IsConnected());
}

TEST(Transact, FailsAndDisconnectsOnABadOrMissingAnswer)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CSocketMessage>(const Pair&, CRequestContext&)> answer;
    } cases[] = {
        {"oversized answer",
         [](const Pair&, CRequestContext&) {
             auto a = std::make_unique<Pair>(1, "");
             // One byte above the limit for a text, so the client's archive refuses the answer by
             // its length.
             a->text = CString(std::string(CArchive::kMaxTextBytes + 1, 'z'));
             return a;
         }},
        {"no answer in time",
         [](const Pair&, CRequestContext& context) {
             context.deferFor = 1h; // never sent: the server's timer does not run
             return std::make_unique<Pair>();
         }},
    };
    for (auto& c : cases) {
        ServerThread server(c.answer);
        CMessageClientSocket client;
        ASSERT_TRUE(client.Connect("127.0.0.1", server.port)) << c.name;
        Pair request(1, ""), answer;
        EXPECT_FALSE(client.Transact(request, answer, 300ms)) << c.name;
        // The connection must not be used further: an answer arriving late could be taken for that
        // of the next request.
        EXPECT_FALSE(client.IsConnected()) << c.name;
    }

    CMessageClientSocket client;
    int closedPort = 0;
    {
        ServerThread gone;
        // The port was in use a moment ago and is free once the server's destructor has run, so
        // nothing listens on it any more.
        closedPort = gone.port;
    }
    EXPECT_FALSE(client.Connect("127.0.0.1", closedPort));
}

} // namespace
