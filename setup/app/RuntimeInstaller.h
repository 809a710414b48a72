#pragma once
// The runtime parts Kalvor and Zelvar run on: the Debian packages of their libraries. The installation
// sources carry one file per package in "Runtime/<part>/", named as the package and holding the version
// the programs were built against; a package that is missing on the computer or older than that is
// installed through the package manager.
//
// Part 1: the window library, the ODBC driver manager and both drivers; part 2: printing, sealing, mail,
// calendar and zip archives.
//
// The package manager replaces libraries that running programs have loaded without harm and keeps no copy
// of what it replaced: there is nothing to back up, to register or to clean up at the next start.

#include "platform/CString.h"

#include <vector>

class CInstallStatus;

struct RuntimeInstallRequest {
    int nParts = 3;             // bit set: 1 and 2, the parts above
    CString strSourceFolder;    // the installation sources (g_strSourceFolder)
    std::vector<CString> files; // the package names of the part being installed
};

class CRuntimeInstaller {
public:
    // Every step reports through status.
    explicit CRuntimeInstaller(CInstallStatus* status);
    virtual ~CRuntimeInstaller() = default;

    // Installs part 1, then part 2, as far as their bits are set; the request's parts are restored after.
    // False at once without a status sink or request; else false when a part failed (LastError tells why).
    bool Install(RuntimeInstallRequest* request);
    // Installs the one part the request's parts name: lists its folder, keeps the packages that are
    // missing or older, and installs those in one run of the package manager.
    bool InstallPart(RuntimeInstallRequest* request);
    // Reduces the request's list to the packages that are missing or older than the version their source
    // file names; false with the source file's path in failingPath when a file holds no version, names no
    // package or its version cannot be compared (the rest of the list is dropped).
    bool SelectNewerFiles(RuntimeInstallRequest* request, CString& failingPath);

    // 0 after success; else an errno value.
    int LastError() const { return m_nLastError; }

    // The part's folder below the sources: source folder + "/Runtime/1" or "/Runtime/2"; empty for any
    // other part.
    static CString PartFolder(const CString& sourceFolder, int part);
    // Whether installed is older than wanted by Debian's rules (dpkg --compare-versions). False with ok
    // false when either cannot be compared.
    static bool IsOlderVersion(const CString& installed, const CString& wanted, bool& ok);

private:
    int m_nLastError = 0;
    CInstallStatus* m_pStatus = nullptr;
};
