#pragma once
// A private world for Zelvar's tests: the machine registry, config and temp folder point into a fresh
// folder (PrivateWorldTest), the program-wide settings start as at a fresh start, and profiles are written
// from their text.
#include "fixtures/PrivateWorld.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <string>

namespace zvtest {

// A profile with all keys; parts are replaced by the caller's texts.
inline std::string ProfileText(const std::string& name = "Büro", const std::string& programs = "Programs=1\n"
                                                                                            "Program0=Kalvor\n"
                                                                                            "Version0=1.00\n"
                                                                                            "RegPath0=software\\Quorvex\\Kalvor\\Database\n")
{
    return "[Profile]\nName=" + name + "\nVersion=1.50\nIcon=buero.ico\n"
           "[ODBC]\nServer=kalvor_db\nUser=admin\nPassword=\nSavePassword=0\nSynchronisation=1\n"
           "[Programs]\n" + programs;
}

class ZelvarWorldTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        g_strProfilePath.Empty();
        g_strDefaultProfile.Empty();
        g_nDefaultGroup = 2;
        theProfile.Reset();
        theGroups = CGroups();
        profiles = folder / "profiles";
        std::filesystem::create_directories(profiles);
        // The program works in the profile folder once it has one; each test starts elsewhere.
        started = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }

    void TearDown() override
    {
        std::filesystem::current_path(started);
        PrivateWorldTest::TearDown();
    }

    std::string WriteProfile(const std::string& file, const std::string& text)
    {
        platformtest::WriteText(profiles / file, text);
        return (profiles / file).string();
    }

    std::filesystem::path profiles;
    std::filesystem::path started;
};

} // namespace zvtest
