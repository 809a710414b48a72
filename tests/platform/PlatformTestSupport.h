/*
 * Gives a test its own folder tree, named after the suite and the test, and points the program's
 * environment variables into it before the test body runs. Two small helpers read and write whole
 * files byte for byte. A fixture that adds its own SetUp has to call this one first, since the
 * folder path is empty until then.
 */
#pragma once
// A private world per test: the machine store (KALVOR_REGISTRY), the user's config folder
// (XDG_CONFIG_HOME) and the temp folder (TMPDIR) all point into a fresh folder.
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace platformtest {

// A file that cannot be opened gives an empty text, so a caller cannot tell it from an empty file.
inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole content. The stream is a temporary that closes at the end of the statement,
// so the text is in the file when the call returns.
inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class PrivateWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Names of parameterized tests contain slashes, which would otherwise become nested
        // folders.
        for (char& c : name)
            if (c == '/')
                c = '_';
        folder = std::filesystem::path(kvtest::TestFolder()) / "platform" / name;
        // Removes what an earlier run left, so that each run starts from the same state.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "etc");
        std::filesystem::create_directories(folder / "config");
        std::filesystem::create_directories(folder / "tmp");
        // Only the path is set; the store itself does not exist until something writes it.
        machineStore = folder / "etc" / "registry";
        // setenv copies its text, so the temporary paths may go. The values stay set after the
        // test until the next SetUp replaces them.
        setenv("KALVOR_REGISTRY", machineStore.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    }

    std::filesystem::path folder;
    std::filesystem::path machineStore;
};

} // namespace platformtest
