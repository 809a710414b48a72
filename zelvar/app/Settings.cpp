/*
 * Moves the program's three settings between their global variables and the registry store, and
 * offers the folder helpers used when a path is checked or put together. The registry's error is
 * taken after each access: on reading it selects the default for that one value, on writing it
 * ends the save. The reason for a refused store is kept in a variable of this unit, so
 * GetSettingsRefusal can still give it after LoadSettings has returned.
 */
#include "zelvar/app/Settings.h"

#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr const char* kKey = "software\\Quorvex\\Zelvar";

CString g_strSettingsRefusal;

// A HOME that is set and not empty wins, then the account's entry in the password database, and
// "/" is the last resort.
CString HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return CString(home);
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return CString(entry->pw_dir);
    return CString("/");
}

} // namespace

bool LoadSettings()
{
    CRegistry registry(CRegistry::Texts::Unchanged);
    registry.SetKey(HKEY_LOCAL_MACHINE, kKey);

    CString text = registry.ReadString("", "ProfilePath");
    // Each TakeError judges the read just before it, so the pairs must stay together. Only an
    // error brings the default; a text stored as empty is taken as empty.
    g_strProfilePath = registry.TakeError() ? HomeFolder() : text;
    text = registry.ReadString("", "DefaultProfile");
    g_strDefaultProfile = registry.TakeError() ? CString() : text;
    const int number = registry.ReadNumber("", "DefaultGroup");
    g_nDefaultGroup = registry.TakeError() ? 2 : number;
    g_strSettingsRefusal = registry.IsStoreRefused() ? registry.GetStoreProblem() : CString();
    return g_strSettingsRefusal.IsEmpty();
}

CString GetSettingsRefusal()
{
    return g_strSettingsRefusal;
}

bool SaveSettings(CString* problem)
{
    CRegistry registry(CRegistry::Texts::Unchanged);
    registry.SetKey(HKEY_LOCAL_MACHINE, kKey);
    registry.WriteString("", "ProfilePath", g_strProfilePath);
    bool failed = registry.TakeError() != 0;
    if (!failed) {
        registry.WriteString("", "DefaultProfile", g_strDefaultProfile);
        failed = registry.TakeError() != 0;
    }
    if (!failed) {
        registry.WriteNumber("", "DefaultGroup", g_nDefaultGroup);
        failed = registry.TakeError() != 0;
    }
    // problem is written only on failure, so a caller's text stays untouched after a successful
    // save.
    if (failed && problem) {
        std::string text = "Die Einstellungen konnten nicht in der Datei „" +
                           RegistryStore::DefaultFile(RegistryScope::Machine).string() + "“ gespeichert werden.";
        if (!registry.GetStoreProblem().IsEmpty())
            text += "\n\n" + registry.GetStoreProblem().Str();
        *problem = CString(std::move(text));
    }
    return !failed;
}

bool CanEnterFolder(const CString& path)
{
    std::error_code error;
    // The overload with an error code returns false for a missing path instead of throwing. On a
    // folder, X_OK asks for the right to enter it, not to list it.
    return !path.IsEmpty() && std::filesystem::is_directory(path.Str(), error) && ::access(path, X_OK) == 0;
}

bool EnterFolder(const CString& path)
{
    return CanEnterFolder(path) && ::chdir(path) == 0;
}

CString JoinPath(const CString& folder, const CString& name)
{
    std::string text = folder.Str();
    // Slashes at the end are dropped, but the root keeps its own: "/data//" and "a.ini" give
    // "/data/a.ini", "/" and "a.ini" give "/a.ini". An empty folder gives "/a.ini" as well.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (text != "/")
        text += '/';
    return CString(text + name.Str());
}
