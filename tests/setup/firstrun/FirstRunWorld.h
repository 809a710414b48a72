#pragma once
// The first run's tests share one data home per test program: the driver manager keeps the first ini
// paths a process reads, and the first run points the process at the files of its data home. Each test
// starts on an empty one, with installation sources of its own: the prepared databases as the build made
// them, and Zelvar's files with the shipped profile and a stand-in for the certificate importer.
#include "fixtures/PrivateWorld.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace firstruntest {

// Every file below the folder with its content.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = platformtest::ReadText(entry.path());
    return files;
}

class FirstRunWorld : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        for (const char* name : {"ODBCINI", "ODBCSYSINI", "KALVOR_REGISTRY", "XDG_DATA_HOME"})
            if (const char* value = std::getenv(name))
                saved[name] = value;
        dataHome = std::filesystem::path(kvtest::TestFolder()) / "firstrun-data";
        std::filesystem::remove_all(dataHome);
        std::filesystem::create_directories(dataHome);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        if (const char* root = std::getenv("KALVOR_SETUP_ROOT"))
            saved["KALVOR_SETUP_ROOT"] = root;

        sources = folder / "SourceFiles";
        std::filesystem::create_directories(sources / "Zelvar" / "Profiles");
        std::filesystem::copy(KALVOR_SOURCEFILES_DATABASE, sources / "Database",
                              std::filesystem::copy_options::recursive);
        for (const char* file : {"KALV_Profile.ini", "KALV_Profile.xpm"})
            std::filesystem::copy_file(std::filesystem::path(KALVOR_ZELVAR_RES) / file,
                                       sources / "Zelvar" / "Profiles" / file);
        // The importer registers the certificate file type for the desktop; its own tests cover that.
        platformtest::WriteText(sources / "Zelvar" / "lodrin", "#!/bin/sh\nexit 0\n");
        ::chmod((sources / "Zelvar" / "lodrin").c_str(), 0755);
    }
    void TearDown() override
    {
        for (const char* name : {"ODBCINI", "ODBCSYSINI", "KALVOR_REGISTRY", "XDG_DATA_HOME", "KALVOR_SETUP_ROOT"}) {
            if (saved.count(name))
                setenv(name, saved[name].c_str(), 1);
            else
                unsetenv(name);
        }
        PrivateWorldTest::TearDown();
    }

    std::map<std::string, std::string> saved;
    std::filesystem::path dataHome;
    std::filesystem::path sources;
};

}  // namespace firstruntest
