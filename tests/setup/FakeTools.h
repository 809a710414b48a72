#pragma once
// A private world whose PATH begins with a folder of stand-in system tools, so that no test ever reaches
// the real package manager, group tools or file server. Each stand-in is a small shell script that the
// test writes; what it records lands beside it. KALVOR_SETUP_ROOT and HOME point into the world too.
#include "fixtures/PrivateWorld.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace setuptest {

class FakeToolsTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        tools = folder / "tools";
        std::filesystem::create_directories(tools);
        std::filesystem::create_directories(folder / "home");
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (tools.string() + ":" + savedPath).c_str(), 1);
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        setenv("HOME", (folder / "home").c_str(), 1);
        setenv("KALVOR_SETUP_ROOT", (folder / "root").c_str(), 1);
    }

    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        setenv("HOME", savedHome.c_str(), 1);
        unsetenv("KALVOR_SETUP_ROOT");
        PrivateWorldTest::TearDown();
    }

    // Writes an executable stand-in for the tool; its script may use $TOOLS, the tools folder.
    void Fake(const std::string& name, const std::string& body)
    {
        const std::filesystem::path file = tools / name;
        platformtest::WriteText(file, "#!/bin/sh\nTOOLS='" + tools.string() + "'\n" + body);
        ::chmod(file.c_str(), 0755);
    }

    // A stand-in that appends its arguments to <name>.calls, one a line, each call closed by "--", and
    // exits with code.
    void FakeRecorder(const std::string& name, int code = 0)
    {
        Fake(name, "printf '%s\\n' \"$@\" -- >> \"$TOOLS/" + name + ".calls\"\nexit " + std::to_string(code) + "\n");
    }

    // The argument vectors of the recorded calls; none when the tool was never called.
    std::vector<std::vector<std::string>> Calls(const std::string& name) const
    {
        std::vector<std::vector<std::string>> calls(1);
        std::istringstream text(platformtest::ReadText(tools / (name + ".calls")));
        for (std::string line; std::getline(text, line);)
            if (line == "--")
                calls.emplace_back();
            else
                calls.back().push_back(line);
        calls.pop_back();
        return calls;
    }

    std::filesystem::path tools;
    std::string savedPath;
    std::string savedHome;
};

}  // namespace setuptest
