#include "kalvor/shell/DbServerSocket.h"

#include "kalvor/shell/RemoteDatabase.h"

#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>

CDbServerSocket theServerSocket;

namespace {

// Compares a text of the request with the secret it must match without letting the time taken depend on
// where they differ or on their lengths: both become digests of one fixed length, and the digests are
// compared in constant time. A digest of a secret says nothing here that the secret does not.
bool SameSecret(const std::string& offered, const std::string& expected)
{
    if (sodium_init() < 0)
        return false;
    unsigned char a[crypto_generichash_BYTES];
    unsigned char b[crypto_generichash_BYTES];
    crypto_generichash(a, sizeof a, reinterpret_cast<const unsigned char*>(offered.data()), offered.size(),
                       nullptr, 0);
    crypto_generichash(b, sizeof b, reinterpret_cast<const unsigned char*>(expected.data()), expected.size(),
                       nullptr, 0);
    const bool same = sodium_memcmp(a, b, sizeof a) == 0;
    sodium_memzero(a, sizeof a);
    sodium_memzero(b, sizeof b);
    return same;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether the server name means this computer itself, which the peer cannot reach by that name.
bool IsLoopback(const std::string& server)
{
    const std::string name = Lower(server);
    return name.empty() || name == "localhost" || name == "localhost." || name.rfind("127.", 0) == 0
        || name == "::1" || name == "[::1]";
}

std::string ThisHostName()
{
    char name[HOST_NAME_MAX + 1] = {0};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace

void CDbRequest::Serialize(CArchive& archive)
{
    if (archive.IsLoading())
        archive >> kind >> text1 >> text2 >> text3 >> flag;
    else
        archive << kind << text1 << text2 << text3 << flag;
}

std::string DbServerAnswerPath(const DbServerCredentials& credentials)
{
    if (Lower(credentials.engine) != "postgresql" || credentials.databaseName.empty())
        return {};
    std::string host = IsLoopback(credentials.server) ? ThisHostName() : credentials.server;
    if (host.empty())
        return {};
    if (host.find(':') != std::string::npos && host.front() != '[')
        host = "[" + host + "]";
    const std::string port =
        credentials.port.empty() ? std::to_string(kDefaultPostgresPort) : credentials.port;
    return host + ":" + port + "/" + credentials.databaseName;
}

void CDbServerSocket::SetCredentialsProvider(CredentialsProvider provider)
{
    m_credentials = std::move(provider);
}

void CDbServerSocket::OnConnectionAccepted(const std::string&) {}

std::unique_ptr<CSocketMessage> CDbServerSocket::CreateRequest()
{
    return std::make_unique<CDbRequest>();
}

void CDbServerSocket::ForgetOldRecords(Clock::time_point now)
{
    for (auto it = m_addresses.begin(); it != m_addresses.end();) {
        auto& wrong = it->second.wrongAnswers;
        wrong.erase(wrong.begin(), std::find_if(wrong.begin(), wrong.end(), [&](Clock::time_point t) {
                        return now - t < kWrongAnswerWindow;
                    }));
        if (wrong.empty() && it->second.nextAnswer <= now)
            it = m_addresses.erase(it);
        else
            ++it;
    }
}

std::unique_ptr<CSocketMessage> CDbServerSocket::AnswerRequest(std::unique_ptr<CSocketMessage> request,
                                                               CRequestContext& context)
{
    const auto& asked = static_cast<const CDbRequest&>(*request);
    auto answer = std::make_unique<CDbRequest>();
    answer->kind = asked.kind;

    const auto now = Now();
    ForgetOldRecords(now);
    auto found = m_addresses.find(context.peerAddress);
    const bool slowed =
        found != m_addresses.end() && found->second.wrongAnswers.size() >= kWrongAnswersBeforeDelay;

    if (asked.kind == 0) {
        const DbServerCredentials expected = m_credentials ? m_credentials() : DbServerCredentials{};
        // Both comparisons always run, so the time does not tell which of the two failed. An installation
        // without a database user has no login to match, and an empty password proves nothing: a database
        // login without one (a server that trusts its network) must not hand its address to anybody who
        // knows the user's name.
        const bool userOk = SameSecret(asked.text1.Str(), expected.user);
        const bool passwordOk = SameSecret(asked.text2.Str(), expected.password);
        if (userOk && passwordOk && !expected.user.empty() && !asked.text2.IsEmpty()) {
            // A database that cannot be shared is refused even to the right login.
            const std::string path = DbServerAnswerPath(expected);
            answer->flag = path.empty() ? 0 : 1;
            answer->text1 = CString(path);
        } else {
            if (found == m_addresses.end())
                found = m_addresses.emplace(context.peerAddress, AddressRecord{}).first;
            found->second.wrongAnswers.push_back(now);
            if (found->second.wrongAnswers.size() == kWrongAnswersBeforeDelay)
                Log("LAN-Server: wiederholt falsche Anmeldung von " + context.peerAddress
                    + ", Antworten dorthin werden verzögert");
        }
    }

    // Every answer to a slowed-down address waits, granted or not, until its wrong answers have aged out
    // of the window: were only refusals late, a client could take a missing quick answer for a refusal
    // and go on guessing at full speed. The answers are spaced per address, so more connections from it
    // do not buy more guesses.
    if (slowed) {
        AddressRecord& record = found->second;
        record.nextAnswer = std::max(now, record.nextAnswer) + kAnswerDelay;
        context.deferFor = record.nextAnswer - now;
    }
    return answer;
}
