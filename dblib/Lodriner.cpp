#include "dblib/Lodriner.h"

#include "dblib/SocketMessage.h"
#include "dblib/StoredPassword.h"
#include "platform/RegistryStore.h"
#include "platform/SystemMessage.h"
#include "platform/TextCase.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kDamaged = "Das Sicherheitszertifikat ist beschädigt.";
// How the registry keeps an empty text; every reader of the settings turns it back into the empty text.
constexpr const char* kNotSet = "(not set)";
// A text value is read into a buffer of this size with its terminating zero.
constexpr std::size_t kTextBuffer = 1024;

// The program keys whose login sections a certificate may fill. Everything else in the machine store
// (other programs' keys, our other sections such as Common with its InstallDir) stays out of reach of a
// file that anybody can send.
constexpr std::string_view kProgramKeys[] = {"software\\Quorvex\\Kalvor", "software\\Quorvex\\Zelvar"};
constexpr std::string_view kLoginSections[] = {"Database", "Remote"};

struct Certificate {
    CString profileName;
    double version = 0;
    CString user;
    CString password; // stored form
    std::vector<CertificateEntry> entries;
};

// Where one entry's values go.
struct Target {
    std::string key;     // the program key, as this system spells it
    std::string section; // the login section, as this system spells it
};

CString Quoted(const std::string& text)
{
    return CString("„" + text + "“");
}

// Reads the fields one by one and turns the archive's first failure into a sentence naming the field.
class FieldReader {
public:
    explicit FieldReader(const std::string& bytes)
        : m_archive(bytes.data(), bytes.size(),
                    CArchive::Limits{static_cast<std::size_t>(CLodriner::kMaxTextBytes), CLodriner::kMaxFileBytes}),
          m_size(bytes.size())
    {
    }

    bool Int(std::int32_t& value, const std::string& field)
    {
        m_archive >> value;
        return Check(field);
    }

    bool Text(CString& text, const std::string& field)
    {
        m_archive >> text;
        return Check(field);
    }

    bool Number(double& value, const std::string& field)
    {
        m_archive >> value;
        if (!Check(field))
            return false;
        if (!std::isfinite(value))
            return Problem("Das Feld " + Quoted(field) + " enthält keine Zahl.");
        return true;
    }

    bool Count(std::int32_t& count, int max, const std::string& field)
    {
        if (!Int(count, field))
            return false;
        if (count < 0 || count > max)
            return Problem("Das Feld " + Quoted(field) + " gibt die Anzahl " + std::to_string(count)
                           + " an; erlaubt sind 0 bis " + std::to_string(max) + ".");
        return true;
    }

    bool AtEnd()
    {
        const std::size_t rest = m_size - m_archive.GetConsumed();
        if (rest != 0)
            return Problem("Nach dem letzten Feld folgen noch " + std::to_string(rest) + " Bytes.");
        return true;
    }

    bool Problem(const CString& problem)
    {
        m_problem = problem;
        return false;
    }

    const CString& GetProblem() const { return m_problem; }

private:
    bool Check(const std::string& field)
    {
        switch (m_archive.GetState()) {
        case CArchive::State::Ok:
            return true;
        case CArchive::State::NeedMore:
            return Problem("Die Datei endet vorzeitig im Feld " + Quoted(field) + ".");
        case CArchive::State::Bad:
            break;
        }
        return Problem("Das Feld " + Quoted(field) + " hat eine ungültige Länge (erlaubt sind höchstens "
                       + std::to_string(CLodriner::kMaxTextBytes) + " Zeichen).");
    }

    CArchive m_archive;
    std::size_t m_size;
    CString m_problem;
};

// Reads and checks the whole certificate; nothing of it is used before every field has passed.
bool Parse(const std::string& bytes, Certificate& certificate, CString& problem)
{
    FieldReader in(bytes);
    const auto fail = [&] {
        problem = in.GetProblem();
        return false;
    };

    if (!in.Text(certificate.profileName, "Profilname") || !in.Number(certificate.version, "Profilversion"))
        return fail();

    std::int32_t count = 0;
    if (!in.Count(count, CLodriner::kMaxTextBytes, "Länge des Benutzernamens"))
        return fail();
    std::string user;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t code = 0;
        if (!in.Int(code, "Benutzername"))
            return fail();
        // The writer widens each byte with its sign; a zero or anything wider is no character.
        if (code == 0 || code < -128 || code > 255) {
            in.Problem("Das Feld " + Quoted("Benutzername") + " enthält den ungültigen Zeichencode "
                       + std::to_string(code) + ".");
            return fail();
        }
        user += static_cast<char>(code & 0xFF);
    }
    certificate.user = CString(Cp1252::ToUtf8(user));
    if (certificate.user.GetLength() > CLodriner::kMaxTextBytes) {
        in.Problem("Das Feld " + Quoted("Benutzername") + " ist länger als "
                   + std::to_string(CLodriner::kMaxTextBytes) + " Bytes.");
        return fail();
    }

    if (!in.Count(count, CLodriner::kMaxPasswordDigits, "Länge des Kennworts"))
        return fail();
    if (count % 10 != 0) {
        in.Problem("Das Feld " + Quoted("Kennwort") + " hat " + std::to_string(count)
                   + " Ziffern; die verschlüsselte Form hat zehn je Zeichen.");
        return fail();
    }
    std::string password;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t digit = 0;
        if (!in.Int(digit, "Kennwort"))
            return fail();
        if (digit < 0 || digit > 9) {
            in.Problem("Das Feld " + Quoted("Kennwort") + " enthält statt einer Ziffer den Wert "
                       + std::to_string(digit) + ".");
            return fail();
        }
        password += static_cast<char>('0' + digit);
    }
    certificate.password = CString(std::move(password));

    if (!in.Count(count, CLodriner::kMaxEntries, "Anzahl der Programme"))
        return fail();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string program = "Programm " + std::to_string(i + 1) + ", ";
        CertificateEntry entry;
        if (!in.Text(entry.programName, program + "Name") || !in.Number(entry.version, program + "Version")
            || !in.Text(entry.registryPath, program + "Registrierungspfad"))
            return fail();
        certificate.entries.push_back(std::move(entry));
    }
    if (!in.AtEnd())
        return fail();
    return true;
}

// The login section that a registry path names, when it is one of our programs' ones.
bool LoginSectionOf(const std::string& path, Target& target)
{
    const std::size_t split = path.rfind('\\');
    if (split == std::string::npos)
        return false;
    std::string_view key(path.data(), split);
    const std::string_view section = std::string_view(path).substr(split + 1);
    // The registry class drops one trailing backslash of a key, so "Kalvor\\Database" names the same key.
    if (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    for (const std::string_view programKey : kProgramKeys) {
        if (!TextCase::EqualNoCase(key, programKey))
            continue;
        for (const std::string_view loginSection : kLoginSections) {
            if (TextCase::EqualNoCase(section, loginSection)) {
                target.key = programKey;
                target.section = loginSection;
                return true;
            }
        }
    }
    return false;
}

// Common\Version of a program key as the settings read it: the text up to its first zero byte, empty
// for "(not set)"; a value too long for the read buffer counts as missing.
StoreResult ReadInstalledVersion(const RegistryStore& store, const std::string& key, std::string& version)
{
    RegistryValue value;
    StoreResult result = store.Read(key + "\\Common", "Version", value);
    if (!result.Ok())
        return result;
    const std::string data = value.Data();
    if (data.size() > kTextBuffer)
        return {StoreStatus::Missing, {}};
    version = data.c_str();
    if (version == kNotSet)
        version.clear();
    return result;
}

// "%.2f" with a decimal point whatever the process's locale says (a German locale would write a comma).
std::string TwoDecimals(double value)
{
    char buffer[400]; // the longest finite double in fixed notation is 309 digits
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
    return std::string(buffer, end);
}

CString NoFile(const std::string& path)
{
    return Quoted(path) + " ist keine Datei.";
}

// Reads the whole file, at most kMaxFileBytes; false with the reason otherwise.
bool ReadCertificateFile(const std::string& path, std::string& bytes, CString& problem)
{
    // Only a regular file is opened: opening a named pipe waits for a writer that never comes, and a
    // device may never end. The check before the open keeps the program from blocking there; the
    // non-blocking open and the check of what was opened catch a file swapped in between.
    struct stat info {};
    int error = ::stat(path.c_str(), &info) == 0 ? 0 : errno;
    if (error == 0 && !S_ISREG(info.st_mode)) {
        problem = NoFile(path);
        return false;
    }
    const int fd = error == 0 ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    if (fd < 0) {
        if (error == 0)
            error = errno;
        if (error == ENOENT)
            problem = "Die Datei " + Quoted(path) + " wurde nicht gefunden.";
        else if (error == EACCES || error == EPERM)
            problem = "Sie haben keine Berechtigung, die Datei " + Quoted(path) + " zu lesen.";
        else
            problem = "Die Datei " + Quoted(path) + " konnte nicht geöffnet werden. " + SystemMessageText(error);
        return false;
    }
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) {
        problem = NoFile(path);
    } else if (static_cast<std::uintmax_t>(info.st_size) > CLodriner::kMaxFileBytes) {
        ok = false;
    } else {
        // Read one byte past the bound: a file that grows after fstat is caught too.
        bytes.resize(CLodriner::kMaxFileBytes + 1);
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                problem = "Die Datei " + Quoted(path) + " konnte nicht gelesen werden. " + SystemMessageText(errno);
                ok = false;
                break;
            }
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        bytes.resize(filled);
        if (ok && filled > CLodriner::kMaxFileBytes)
            ok = false;
    }
    ::close(fd);
    if (!ok && problem.IsEmpty())
        problem = CString(kDamaged) + " Die Datei ist größer als "
            + std::to_string(CLodriner::kMaxFileBytes / 1024) + " KiB.";
    return ok;
}

CString JoinPaths(const std::vector<CString>& paths)
{
    CString joined;
    for (const CString& path : paths) {
        if (!joined.IsEmpty())
            joined += ", ";
        joined += Quoted(path.Str());
    }
    return joined;
}

} // namespace

std::string WriteCertificate(const CString& profileName, double version, const CString& user,
                             const CString& scrambledPassword, const std::vector<CertificateEntry>& entries)
{
    CArchive out;
    out << profileName << version;
    const std::string userBytes = Cp1252::FromUtf8(user.Str());
    out << static_cast<std::int32_t>(userBytes.size());
    for (const char c : userBytes)
        out << static_cast<std::int32_t>(static_cast<signed char>(c));
    out << static_cast<std::int32_t>(scrambledPassword.GetLength());
    for (const char c : scrambledPassword.Str())
        out << static_cast<std::int32_t>(c - '0');
    out << static_cast<std::int32_t>(entries.size());
    for (const CertificateEntry& entry : entries)
        out << entry.programName << entry.version << entry.registryPath;
    return out.GetStored();
}

CLodriner::CLodriner() = default;

CLodriner::~CLodriner() = default;

void CLodriner::Reset()
{
    m_dVersion = 0;
    m_strProfileName.Empty();
    m_strUser.Empty();
    m_strPassword.Empty();
}

CString CLodriner::GetPassword() const
{
    return DecodeStoredPassword(m_strPassword);
}

bool CLodriner::Fail(const CString& error)
{
    Reset();
    m_strError = error;
    return false;
}

bool CLodriner::Import(const CString& path)
{
    Reset();
    m_strError.Empty();
    m_skippedPaths.clear();

    CString file = path;
    file.TrimLeft("\"");
    file.TrimRight("\"");

    std::string bytes;
    CString problem;
    if (!ReadCertificateFile(file.Str(), bytes, problem))
        return Fail(problem);
    Certificate certificate;
    if (!Parse(bytes, certificate, problem))
        return Fail(CString(kDamaged) + " " + problem);

    // Decide every entry before the first write, so that a store that cannot be read stops the import
    // with nothing written.
    const RegistryStore store = RegistryStore::ForScope(RegistryScope::Machine);
    std::vector<Target> targets;
    for (const CertificateEntry& entry : certificate.entries) {
        Target target;
        if (!LoginSectionOf(entry.registryPath.Str(), target)) {
            m_skippedPaths.push_back(entry.registryPath);
            continue;
        }
        std::string installed;
        const StoreResult result = ReadInstalledVersion(store, target.key, installed);
        if (result.status == StoreStatus::Missing)
            continue;
        if (!result.Ok())
            return Fail("Die Einstellungen konnten nicht gelesen werden: " + result.message);
        if (installed == TwoDecimals(entry.version))
            targets.push_back(std::move(target));
    }
    if (targets.empty()) {
        CString error = "Keines der im Sicherheitszertifikat genannten Programme ist auf diesem Computer in "
                        "der passenden Version installiert.";
        if (!m_skippedPaths.empty())
            error += " Übersprungen wurden Einträge, die keine Anmeldedaten der Programme betreffen: "
                + JoinPaths(m_skippedPaths) + ".";
        return Fail(error);
    }

    // The store writes one value at a time. Password goes first, so that a write failing between the two
    // never leaves the new user stored beside another user's password.
    const auto stored = [](const CString& text) {
        return RegistryValue::String(text.IsEmpty() ? kNotSet : text.Str());
    };
    for (const Target& target : targets) {
        const std::string section = target.key + "\\" + target.section;
        StoreResult result = store.Write(section, "Password", stored(certificate.password));
        if (result.Ok())
            result = store.Write(section, "User", stored(certificate.user));
        if (!result.Ok())
            return Fail("Die Anmeldedaten konnten nicht gespeichert werden: " + result.message);
    }

    m_dVersion = certificate.version;
    m_strProfileName = certificate.profileName;
    m_strUser = certificate.user;
    m_strPassword = certificate.password;
    return true;
}
