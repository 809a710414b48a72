/*
 * Reads a connection profile from its ini file into memory, writes it back key by key and opens
 * database connections with it. Load takes the [Profile] keys first and goes on to LoadConnection
 * only when asked; a missing or unusable entry in either part empties the object through Reset, so
 * a failed Load leaves no half-read profile. The password moves between file and member in its
 * stored form and is decoded only in GetPassword, which ConnectProfile calls for each connection.
 * Save writes to the path that a successful Load or SetPath left in m_strPath.
 */
#include "zelvar/app/ProgrammProfil.h"

#include "dblib/SQLDatabase.h"
#include "dblib/StoredPassword.h"
#include "platform/PrivateProfile.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace {

// Serves as the default of the text reads. An empty text differs from it and so counts as present,
// which matters because Save writes an empty password when none is to be kept.
constexpr const char* kNotFound = "NotFound";

// Reads a text key; false when it is missing.
bool ReadText(const char* section, const CString& key, const std::string& file, CString& value)
{
    value = GetPrivateProfileString(section, key, kNotFound, file);
    return value != kNotFound;
}

// Reads a number key; false when it is missing.
bool ReadNumber(const char* section, const CString& key, const std::string& file, int& value)
{
    // After a miss value holds -1, not its former content; LoadConnection allows for that when it
    // sets its flags.
    value = GetPrivateProfileInt(section, key, -1, file);
    return value != -1;
}

// The leading decimal number of a text, with a decimal point whatever the locale says.
double ParseVersion(const CString& text)
{
    std::istringstream in(text.Str());
    // The global locale may expect a decimal comma; the classic one reads "1.50" as 1.5
    // everywhere.
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // Text behind the number is ignored, so "2.10 beta" gives 2.1; a text that does not start with
    // a number gives 0.0.
    return in.fail() ? 0.0 : value;
}

// The counterpart of ParseVersion: 1.5 becomes "1.50", and decimals beyond the second are rounded
// away on saving.
CString FormatVersion(double version)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(2);
    out << version;
    return CString(out.str());
}

CString Numbered(const char* key, int index)
{
    return CString(std::string(key) + std::to_string(index));
}

} // namespace

bool CProgrammProfil::Load(const CString& path, bool withConnection)
{
    const std::string file = path.Str();
    CString name, version, icon;
    const bool hasName = ReadText("Profile", "Name", file, name);
    const bool hasVersion = ReadText("Profile", "Version", file, version);
    const bool hasIcon = ReadText("Profile", "Icon", file, icon);
    if (hasName)
        m_strName = name;
    if (hasVersion)
        m_dVersion = ParseVersion(version);
    if (hasIcon)
        m_strIcon = icon;
    if (!hasName || !hasVersion || !hasIcon) {
        // This also clears what an earlier Load had put into the object, so a failed reload does
        // not leave the old profile in place.
        Reset();
        return false;
    }
    // Without the connection part, the [ODBC] and [Programs] members keep what they held before.
    if (!withConnection) {
        m_strPath = path;
        return true;
    }
    const bool ok = LoadConnection(file);
    m_bConnectionLoaded = true;
    if (!ok) {
        Reset();
        return false;
    }
    m_strPath = path;
    return true;
}

bool CProgrammProfil::LoadConnection(const std::string& file)
{
    bool ok = ReadText("ODBC", "Server", file, m_strServer);
    // The read stands before "&& ok" so that it runs even after an earlier key was missing; the
    // other way round the short circuit would skip it.
    ok = ReadText("ODBC", "User", file, m_strUser) && ok;
    ok = ReadText("ODBC", "Password", file, m_strPassword) && ok;
    int number = 0;
    ok = ReadNumber("ODBC", "SavePassword", file, number) && ok;
    // A missing key leaves -1 in number, so -1 has to count as off like 0; other numbers count as
    // on.
    m_bSavePassword = number != 0 && number != -1;
    ok = ReadNumber("ODBC", "Synchronisation", file, number) && ok;
    m_bSynchronisation = number != 0 && number != -1;

    // The entries are appended below, so a second Load would otherwise add to the first list.
    m_programs.clear();
    int count = 0;
    if (!ReadNumber("Programs", "Programs", file, count) || count < 1)
        return false;
    // A count of 2 asks for the entries 0 and 1; a gap in the numbering makes the whole load fail.
    for (int i = 0; i < count; ++i) {
        ProgrammEintrag entry;
        CString version;
        if (!ReadText("Programs", Numbered("Program", i), file, entry.Name)
            || !ReadText("Programs", Numbered("Version", i), file, version)
            || !ReadText("Programs", Numbered("RegPath", i), file, entry.RegPath))
            return false;
        if (entry.Name.IsEmpty() || entry.RegPath.IsEmpty())
            return false;
        entry.Version = ParseVersion(version);
        m_programs.push_back(entry);
    }
    return ok;
}

bool CProgrammProfil::Save()
{
    const std::string file = m_strPath.Str();
    const auto write = [&file](const char* section, const CString& key, const CString& value) {
        return WritePrivateProfileString(section, key, value, file);
    };
    // The chain stops at the first value that fails. Leaving the password out of the file does not
    // touch m_strPassword, so the running program can still connect with it.
    if (!write("Profile", "Name", m_strName) || !write("Profile", "Version", FormatVersion(m_dVersion))
        || !write("Profile", "Icon", m_strIcon) || !write("ODBC", "Server", m_strServer)
        || !write("ODBC", "User", m_strUser)
        || !write("ODBC", "Password", m_bSavePassword ? m_strPassword : CString())
        || !write("ODBC", "SavePassword", m_bSavePassword ? "1" : "0")
        || !write("ODBC", "Synchronisation", m_bSynchronisation ? "1" : "0")
        || !write("Programs", "Programs", CString(std::to_string(m_programs.size()))))
        return false;
    // Entries of an earlier, longer list are not removed from the file; LoadConnection passes over
    // them because it reads only as many as the count says.
    for (std::size_t i = 0; i < m_programs.size(); ++i) {
        const int index = static_cast<int>(i);
        if (!write("Programs", Numbered("Version", index), FormatVersion(m_programs[i].Version))
            || !write("Programs", Numbered("Program", index), m_programs[i].Name)
            || !write("Programs", Numbered("RegPath", index), m_programs[i].RegPath))
            return false;
    }
    return true;
}

// Covers every data member. A new one has to be added here too, because Load relies on this method
// to take back a partial read.
void CProgrammProfil::Reset()
{
    m_strName.Empty();
    m_strIcon.Empty();
    m_strServer.Empty();
    m_strUser.Empty();
    m_strPassword.Empty();
    m_strPath.Empty();
    m_dVersion = 0.0;
    m_bSavePassword = false;
    m_bSynchronisation = false;
    m_bConnectionLoaded = false;
    m_programs.clear();
}

bool CProgrammProfil::GetProgram(int index, ProgrammEintrag& entry) const
{
    // An index out of range leaves entry as the caller passed it.
    if (index < 0 || index >= GetProgramCount())
        return false;
    entry = m_programs[static_cast<std::size_t>(index)];
    return true;
}

CString CProgrammProfil::GetPassword() const
{
    return DecodeStoredPassword(m_strPassword);
}

void CProgrammProfil::SetPassword(const CString& plain)
{
    m_strPassword = EncodeStoredPassword(plain);
}

short ConnectProfile(CSQLDatabase& db, const CProgrammProfil& profile)
{
    return db.Connect(profile.GetServer().Str(), profile.GetUser().Str(), profile.GetPassword().Str());
}
