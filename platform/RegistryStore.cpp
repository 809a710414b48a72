#include "platform/RegistryStore.h"

#include "platform/AtomicFile.h"
#include "platform/HexDigits.h"
#include "platform/LockFile.h"
#include "platform/RegularFile.h"
#include "platform/SystemMessage.h"
#include "platform/TextCase.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";
constexpr const char* kJournalSuffix = ".journal";

mode_t FileMode(RegistryScope scope)
{
    return scope == RegistryScope::Machine ? 0660 : 0600;
}

mode_t FolderMode(RegistryScope scope)
{
    return scope == RegistryScope::Machine ? 0770 : 0700;
}

std::string SystemError(const char* what, const fs::path& path, int error)
{
    return std::string(what) + " '" + path.string() + "': " + SystemMessageText(error);
}

// Key paths are compared and stored without the separators at their ends, so that "a\b\" and "\a\b"
// name the key "a\b", as the registry treats them.
std::string_view TrimSeparators(std::string_view path)
{
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    return path;
}

// Percent-encodes what would break a line or is no UTF-8. Spaces at either end are encoded too, so that
// an editor that trims lines cannot change a value. Names also encode the characters that end a name or
// start a key or comment line.
std::string Encode(std::string_view text, bool name)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = Utf8SequenceLength(text, i);
            if (n > 0) {
                out.append(text.substr(i, n));
                i += n - 1;
                continue;
            }
        }
        const bool edgeSpace = c == ' ' && (i == 0 || i + 1 == text.size());
        const bool special = name && (c == '=' || c == '[' || c == '#');
        if (c >= 0x80 || c < 0x20 || c == 0x7F || c == '%' || edgeSpace || special) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool Decode(std::string_view text, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool ParseNumber(std::string_view text, std::uint32_t& number)
{
    long long value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || text.empty() || text.front() == '+')
        return false;
    if (value < -2147483648LL || value > 4294967295LL)
        return false;
    number = static_cast<std::uint32_t>(value);
    return true;
}

std::string FormatNumber(std::uint32_t number)
{
    // Written as the signed value the programs read, so -1 reads as -1 rather than 4294967295.
    return std::to_string(static_cast<std::int32_t>(number));
}

bool ProcessInGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    return false;
}

// Whether the group list names the account as a member (the list a fresh login would give him).
bool ListedInGroup(const std::string& user, gid_t primary, gid_t gid)
{
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(user.c_str(), primary, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(user.c_str(), primary, groups.data(), &count) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    return false;
}

// The machine store belongs to the office's group; an account outside it meets only the system's bare
// "access denied", which tells nobody what to do. The sentence names the account, the group and the
// administrator's step, or the new login when the account was added after this one. Empty when the
// refusal has another cause: a store of root's own group, or a process that is in the group already.
std::string RefusalText(const fs::path& file)
{
    struct stat st {};
    // A non-member may not look into the group's folder: the folder's group then stands for the file's.
    if (::stat(file.c_str(), &st) != 0 && ::stat(file.parent_path().c_str(), &st) != 0)
        return {};
    if (st.st_gid == 0 || ProcessInGroup(st.st_gid))
        return {};
    char buffer[4096];
    struct group gr {};
    struct group* foundGroup = nullptr;
    if (::getgrgid_r(st.st_gid, &gr, buffer, sizeof buffer, &foundGroup) != 0 || !foundGroup || !gr.gr_name)
        return {};
    const std::string group = gr.gr_name;
    struct passwd pw {};
    struct passwd* foundUser = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &foundUser) != 0 || !foundUser || !pw.pw_name)
        return {};
    const std::string user = pw.pw_name;
    const std::string where = "der die Einstellungen dieses Computers ('" + file.string() + "') gehören.";
    if (ListedInGroup(user, pw.pw_gid, st.st_gid))
        return "Ihr Benutzerkonto „" + user + "“ wurde nach Ihrer Anmeldung in die Gruppe „" + group + "“ aufgenommen, " +
               where + " Die Mitgliedschaft gilt erst ab der nächsten Anmeldung: Bitte melden Sie sich ab und wieder an.";
    return "Ihr Benutzerkonto „" + user + "“ ist nicht Mitglied der Gruppe „" + group + "“, " + where +
           " Der Systemverwalter muss das Konto in diese Gruppe aufnehmen (adduser " + user + " " + group +
           "); danach melden Sie sich neu an.";
}

// The store's own owner or mode keeps out an account of the office (a "chmod 600" by someone, a store that
// a clerk's program of an earlier version left as his own). The sentence says so and gives the command
// that hands the store back to the office. Empty where the store is no office's (its folder and the file
// root's group): there is no group to name.
std::string DeniedText(const fs::path& file, bool writing, int error)
{
    struct stat st {};
    gid_t gid = 0;
    if (::stat(file.parent_path().c_str(), &st) == 0 && st.st_gid != 0)
        gid = st.st_gid;
    else if (::stat(file.c_str(), &st) == 0)
        gid = st.st_gid;
    if (gid == 0)
        return {};
    char buffer[4096];
    struct group gr {};
    struct group* foundGroup = nullptr;
    if (::getgrgid_r(gid, &gr, buffer, sizeof buffer, &foundGroup) != 0 || !foundGroup || !gr.gr_name)
        return {};
    const std::string group = gr.gr_name;
    struct passwd pw {};
    struct passwd* foundUser = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &foundUser) != 0 || !foundUser || !pw.pw_name)
        return {};
    const std::string path = file.string();
    return "Ihr Benutzerkonto „" + std::string(pw.pw_name) + "“ darf die Einstellungen dieses Computers ('" + path +
           "') nicht " + (writing ? "ändern" : "lesen") + ": " + SystemMessageText(error) +
           " Der Systemverwalter gibt sie der Gruppe „" + group + "“ zurück mit dem Befehl: chown root:" + group + " " +
           path + " && chmod 660 " + path;
}

fs::path WithSuffix(const fs::path& file, const char* suffix)
{
    fs::path result = file;
    result += suffix;
    return result;
}

// Creates the folder and its missing parents with the scope's folder mode.
bool EnsureFolder(const fs::path& folder, mode_t mode, std::string& error)
{
    if (folder.empty())
        return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return true;
    if (errno != ENOENT) {
        error = SystemError("Der Ordner ist nicht erreichbar", folder, errno);
        return false;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder && !EnsureFolder(folder.parent_path(), mode, error))
        return false;
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) {
        error = SystemError("Der Ordner kann nicht angelegt werden", folder, errno);
        return false;
    }
    ::chmod(folder.c_str(), mode);
    return true;
}

} // namespace

RegistryValue RegistryValue::String(std::string text)
{
    RegistryValue value;
    value.type = Type::String;
    value.text = std::move(text);
    return value;
}

RegistryValue RegistryValue::Number(std::uint32_t number)
{
    RegistryValue value;
    value.type = Type::Number;
    value.number = number;
    return value;
}

std::string RegistryValue::Data() const
{
    if (type == Type::Number) {
        std::string data(4, '\0');
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
        return data;
    }
    std::string data = text;
    data += '\0';
    return data;
}

// ---- RegistryContent ----

RegistryContent::Key* RegistryContent::FindKey(std::string_view keyPath)
{
    keyPath = TrimSeparators(keyPath);
    for (Key& key : m_keys)
        if (TextCase::EqualNoCase(key.path, keyPath))
            return &key;
    return nullptr;
}

const RegistryContent::Key* RegistryContent::FindKey(std::string_view keyPath) const
{
    return const_cast<RegistryContent*>(this)->FindKey(keyPath);
}

const RegistryValue* RegistryContent::Find(std::string_view keyPath, std::string_view name) const
{
    const Key* key = FindKey(keyPath);
    if (!key)
        return nullptr;
    for (const auto& [valueName, value] : key->values)
        if (TextCase::EqualNoCase(valueName, name))
            return &value;
    return nullptr;
}

bool RegistryContent::HasKey(std::string_view keyPath) const
{
    return FindKey(keyPath) != nullptr;
}

bool RegistryContent::HasSubkeys(std::string_view keyPath) const
{
    const std::string prefix = std::string(TrimSeparators(keyPath)) + "\\";
    for (const Key& key : m_keys)
        if (key.path.size() > prefix.size() && TextCase::EqualNoCase(std::string_view(key.path).substr(0, prefix.size()), prefix))
            return true;
    return false;
}

bool RegistryContent::RemoveKey(std::string_view keyPath)
{
    const Key* key = FindKey(keyPath);
    if (!key)
        return false;
    m_keys.erase(m_keys.begin() + (key - m_keys.data()));
    return true;
}

void RegistryContent::Set(std::string_view keyPath, std::string_view name, RegistryValue value)
{
    Key* key = FindKey(keyPath);
    if (!key) {
        m_keys.push_back(Key{std::string(TrimSeparators(keyPath)), {}});
        key = &m_keys.back();
    }
    for (auto& [valueName, existing] : key->values) {
        if (TextCase::EqualNoCase(valueName, name)) {
            existing = std::move(value);
            return;
        }
    }
    key->values.emplace_back(std::string(name), std::move(value));
}

bool RegistryContent::Parse(std::string_view text, std::string& error)
{
    m_keys.clear();
    Key* current = nullptr;
    int lineNumber = 0;
    std::string_view line;
    const auto fail = [&](const std::string& what) {
        // The line as it stands, so that an administrator finds it: bytes that cannot be shown (the zero
        // byte among them) in the file's own %HH form, a long line cut.
        constexpr std::size_t kShownBytes = 80;
        std::string shown = Encode(line.substr(0, kShownBytes), false);
        if (line.size() > kShownBytes)
            shown += "...";
        error = "Zeile " + std::to_string(lineNumber) + " („" + shown + "“): " + what;
        m_keys.clear();
        return false;
    };

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos)
            return fail("Nullbyte im Text");

        const std::string_view trimmed = TrimBlanks(line);
        if (trimmed.empty() || trimmed.front() == '#')
            continue;

        if (trimmed.front() == '[') {
            if (trimmed.size() < 2 || trimmed.back() != ']')
                return fail("Schlüsselzeile ohne ']'");
            std::string path;
            if (!Decode(trimmed.substr(1, trimmed.size() - 2), path))
                return fail("ungültige %-Folge im Schlüssel");
            current = FindKey(path);
            if (!current) {
                m_keys.push_back(Key{std::string(TrimSeparators(path)), {}});
                current = &m_keys.back();
            }
            continue;
        }

        const std::size_t equals = trimmed.find('=');
        if (equals == std::string_view::npos)
            return fail("Zeile ohne '='");
        if (!current)
            return fail("Wert vor dem ersten Schlüssel");
        std::string name;
        if (!Decode(TrimBlanks(trimmed.substr(0, equals)), name))
            return fail("ungültige %-Folge im Namen");
        // Blanks around a text are an editor's: the store writes a text's own edge blanks as %20.
        const std::string_view rest = TrimBlanks(trimmed.substr(equals + 1));
        RegistryValue value;
        if (rest.substr(0, 2) == "s:") {
            value.type = RegistryValue::Type::String;
            if (!Decode(TrimBlanks(rest.substr(2)), value.text))
                return fail("ungültige %-Folge im Wert");
        } else if (rest.substr(0, 2) == "d:") {
            value.type = RegistryValue::Type::Number;
            if (!ParseNumber(TrimBlanks(rest.substr(2)), value.number))
                return fail("ungültige Zahl");
        } else {
            return fail("Wert ohne 's:' oder 'd:'");
        }
        for (const auto& [existingName, existing] : current->values)
            if (TextCase::EqualNoCase(existingName, name))
                return fail("der Wert '" + name + "' steht zweimal im Schlüssel");
        current->values.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

std::string RegistryContent::Serialize() const
{
    std::string text =
        "# Kalvor registry store. [key] starts a key; name=s:text or name=d:number.\n"
        "# %HH stands for a byte that cannot be written as it is (and for % itself).\n";
    for (const Key& key : m_keys) {
        text += "\n[";
        text += Encode(key.path, true);
        text += "]\n";
        for (const auto& [name, value] : key.values) {
            text += Encode(name, true);
            if (value.type == RegistryValue::Type::Number) {
                text += "=d:";
                text += FormatNumber(value.number);
            } else {
                text += "=s:";
                text += Encode(value.text, false);
            }
            text += '\n';
        }
    }
    return text;
}

// ---- RegistryStore ----

RegistryStore::RegistryStore(fs::path file, RegistryScope scope) : m_file(std::move(file)), m_scope(scope) {}

fs::path RegistryStore::DefaultFile(RegistryScope scope)
{
    if (scope == RegistryScope::Machine) {
        const char* file = std::getenv("KALVOR_REGISTRY");
        return file && *file ? fs::path(file) : fs::path("/etc/kalvor/registry");
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return fs::path(config) / "kalvor" / "registry";
    const char* home = std::getenv("HOME");
    std::string homeDir = home && *home ? home : "";
    if (homeDir.empty()) {
        struct passwd pw {};
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            homeDir = found->pw_dir;
    }
    return fs::path(homeDir) / ".config" / "kalvor" / "registry";
}

// An account the machine store keeps out is told why and what to do, not only that access is denied; the
// file named is the one that failed (the store or its journal), so the administrator's command mends it.
StoreResult RegistryStore::AccessFailure(const char* what, const fs::path& path, int error, bool writing) const
{
    if ((error == EACCES || error == EPERM) && m_scope == RegistryScope::Machine) {
        if (std::string refusal = RefusalText(m_file); !refusal.empty())
            return {StoreStatus::Refused, std::move(refusal)};
        if (std::string denied = DeniedText(path, writing, error); !denied.empty())
            return {StoreStatus::Refused, std::move(denied)};
    }
    return {StoreStatus::Failed, SystemError(what, path, error)};
}

// Something else than a regular file of its own where the store, its journal or its lock belongs (a link, a
// pipe, a folder, a second name of another file: OpenRegularFile): never read, never written, never waited
// for; the administrator removes it with the command that fits what is there.
StoreResult RegistryStore::NotAFile(const fs::path& path, int error) const
{
    return {StoreStatus::Refused,
            ForeignFileText(path, error, "die Einstellungen dieses Computers werden darüber nicht gelesen")};
}

// A lock that cannot be had; what is at its name and is no file of its own is refused as the journal is.
StoreResult RegistryStore::LockFailure(int error, const std::string& text) const
{
    if (IsForeignFileError(error))
        return NotAFile(WithSuffix(m_file, ".lock"), error);
    return {StoreStatus::Failed, text};
}

StoreResult RegistryStore::LoadLocked(RegistryContent& content, bool* journalPending) const
{
    content = RegistryContent();
    // A finished journal is the store as its writer left it: the rewrite of the store itself was cut off.
    // Anyone of the office may put something at the journal's name: only a regular file of its own is taken
    // (a pipe would hold every program at its start, a link lead root's program to any file).
    const fs::path journal = WithSuffix(m_file, kJournalSuffix);
    fs::path source = journal;
    int fd = OpenRegularFile(journal, O_RDONLY);
    if (fd < 0 && errno == ENOENT) {
        source = m_file;
        fd = OpenRegularFile(m_file, O_RDONLY);
    }
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return {};
        if (IsForeignFileError(error))
            return NotAFile(source, error);
        return AccessFailure(source == journal ? "Das Journal der Registrierungsdatei kann nicht gelesen werden"
                                               : "Die Registrierungsdatei kann nicht gelesen werden",
                             source, error, false);
    }
    if (journalPending)
        *journalPending = source == journal;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return {StoreStatus::Failed, SystemError("Die Registrierungsdatei kann nicht gelesen werden", source, error)};
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::string error;
    if (!content.Parse(text, error)) {
        // The line is mended by hand: a program that rewrote the file would lose what stands below it.
        const char* who = m_scope == RegistryScope::Machine ? "Der Systemverwalter berichtigt sie als root"
                                                              : "Sie berichtigen sie";
        return {StoreStatus::Damaged, "Die Registrierungsdatei '" + source.string() + "' ist beschädigt: " + error +
                                          ". " + who + " mit dem Befehl: editor " + source.string()};
    }
    return {};
}

StoreResult RegistryStore::Load(RegistryContent& content) const
{
    CLockFile lock;
    std::string error;
    if (!lock.Acquire(WithSuffix(m_file, ".lock"), CLockFile::Kind::Shared, FileMode(m_scope), error))
        return LockFailure(lock.Error(), error);
    return LoadLocked(content);
}

StoreResult RegistryStore::Read(std::string_view keyPath, std::string_view name, RegistryValue& value) const
{
    RegistryContent content;
    StoreResult result = Load(content);
    if (!result.Ok())
        return result;
    const RegistryValue* found = content.Find(keyPath, name);
    if (!found)
        return {StoreStatus::Missing, {}};
    value = *found;
    return {};
}

StoreResult RegistryStore::Write(std::string_view keyPath, std::string_view name, const RegistryValue& value) const
{
    return Modify([&](RegistryContent& content, bool& write) -> StoreResult {
        // Only this one value changes, in the store as it is now: another process may have written other
        // values since this one last read.
        if (const RegistryValue* existing = content.Find(keyPath, name); existing && *existing == value)
            return {};
        content.Set(keyPath, name, value);
        write = true;
        return {};
    });
}

StoreResult RegistryStore::DeleteKey(std::string_view keyPath) const
{
    return Modify([&](RegistryContent& content, bool& write) -> StoreResult {
        if (content.HasSubkeys(keyPath))
            return {StoreStatus::Failed, "Der Schlüssel '" + std::string(keyPath) + "' hat noch Unterschlüssel."};
        if (!content.RemoveKey(keyPath))
            return {StoreStatus::Missing, {}};
        write = true;
        return {};
    });
}

StoreResult RegistryStore::Modify(const std::function<StoreResult(RegistryContent&, bool&)>& change) const
{
    std::string error;
    if (!EnsureFolder(m_file.parent_path(), FolderMode(m_scope), error))
        return {StoreStatus::Failed, error};
    CLockFile lock;
    if (!lock.Acquire(WithSuffix(m_file, ".lock"), CLockFile::Kind::Exclusive, FileMode(m_scope), error)) {
        if (IsForeignFileError(lock.Error()))
            return LockFailure(lock.Error(), error);
        if (m_scope == RegistryScope::Machine)
            if (std::string refusal = RefusalText(m_file); !refusal.empty())
                return {StoreStatus::Refused, std::move(refusal)};
        return {StoreStatus::Failed, error};
    }

    RegistryContent content;
    bool journalPending = false;
    StoreResult result = LoadLocked(content, &journalPending);
    if (!result.Ok())
        return result; // a damaged store is left for someone to repair, never replaced
    bool write = false;
    if (result = change(content, write); !result.Ok())
        return result;
    if (!write && !journalPending)
        return {};
    return Rewrite(content.Serialize());
}

StoreResult RegistryStore::Rewrite(const std::string& text) const
{
    const fs::path journal = WithSuffix(m_file, kJournalSuffix);
    AtomicFileOptions options;
    options.mode = FileMode(m_scope);
    options.keepGroup = true; // the office's group
    options.lockedSuffix = ".new"; // one writer at a time holds the lock, so one fixed temporary name suffices

    // Never through a link planted at the store's name: the administrator's program would write where it
    // points.
    const int fd = OpenRegularFile(m_file, O_WRONLY);
    if (fd < 0) {
        const int error = errno;
        if (IsForeignFileError(error))
            return NotAFile(m_file, error);
        if (error != ENOENT)
            return AccessFailure("Die Registrierungsdatei kann nicht geschrieben werden", m_file, error, true);
        // A new store is made whole at once; it is its writer's until Setup gives it to the office.
        if (const AtomicFileResult written = ReplaceFileAtomically(m_file, text, options); !written.Ok())
            return {StoreStatus::Failed, written.message};
        ::unlink(journal.c_str());
        return {};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return {StoreStatus::Failed, SystemError("Die Registrierungsdatei kann nicht geschrieben werden", m_file, error)};
    }
    // A journal a crash leaves is read by every clerk of the office: it has the store's mode from the start.
    options.mode = st.st_mode & 07777;

    // The whole new content first goes to the journal, synced and renamed into place: from then on readers
    // take it for the store, so a crash while the store itself is rewritten loses nothing.
    int journalFd = -1;
    if (const AtomicFileResult written = ReplaceFileAtomically(journal, text, options, &journalFd); !written.Ok()) {
        ::close(fd);
        return {StoreStatus::Failed, written.message};
    }
    // Readable by every clerk of the office, should he be the one who finds it: the store's group.
    (void)!::fchown(journalFd, static_cast<uid_t>(-1), st.st_gid);
    ::close(journalFd);

    // The store's own file keeps its owner, group and mode whoever writes it.
    bool ok = OverwriteFileInPlace(fd, text);
    ok = ::close(fd) == 0 && ok;
    // The value is saved either way: a journal that stays stands for the store until a writer succeeds.
    if (ok)
        ::unlink(journal.c_str());
    return {};
}
