// Which files go to the desktop's opener: documents by their first bytes, never programs, scripts or
// desktop entries, whatever their name or mode.
#include "platform/OpenableDocument.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(OpenableDocumentTest, ProgramsScriptsAndDesktopEntriesAreRefused)
{
    // The process number keeps test programs that run at the same time out of each other's folder.
    const fs::path folder = fs::path(testing::TempDir()) / ("openable-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Builds the least that counts as a Windows program: "MZ" at the start, and at 0x3C the offset
    // 0x40, where the "PE" signature stands. The length 4 is given because a plain literal would
    // end at its first zero byte.
    std::string windows(0x80, '\0');
    windows.replace(0, 2, "MZ");
    windows[0x3C] = 0x40;
    windows.replace(0x40, 4, std::string("PE\0\0", 4));

    // The rows work in pairs. An executable PDF still opens, while executable plain text does not.
    // Text that merely begins with "MZ" opens, as no "PE" signature follows. The .odt and the .jar
    // hold the same bytes, so there the name decides, and the empty .DESKTOP file is refused by
    // its ending in whatever case.
    const struct {
        const char* name;
        std::string content;
        bool executable;
        bool opens;
    } cases[] = {
        {"vertrag.pdf", "%PDF-1.7\n", false, true},
        {"scan.pdf", "%PDF-1.7\n", true, true},
        {"brief.odt", std::string("PK\x03\x04", 4), true, true},
        {"notiz.txt", "Rückruf am Montag\n", false, true},
        {"MZ-Versicherung.txt", "MZ-Versicherung, Vertrag 4711\n", false, true},
        {"rechnung.pdf", std::string("\x7F" "ELF\x02\x01", 6), false, false},
        {"setup", windows, false, false},
        {"liesmich.txt", "#!/bin/sh\nrm -rf ~\n", false, false},
        {"notiz", "echo hallo\n", true, false},
        {"angebot", "# Verknüpfung\n\n[Desktop Entry]\nExec=sh\n", false, false},
        {"Angebot.DESKTOP", "", false, false},
        {"tarif.jar", std::string("PK\x03\x04", 4), false, false},
    };
    for (const auto& c : cases) {
        const fs::path path = folder / c.name;
        std::ofstream(path, std::ios::binary) << c.content;
        if (c.executable)
            fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add);
        // An empty reason means that the file may be opened.
        EXPECT_EQ(ReasonNotToOpen(path.string()).empty(), c.opens) << c.name << ": " << ReasonNotToOpen(path.string());
    }

    // Has a document's name but is a pipe, and reading its first bytes in the ordinary way would
    // wait for a writer.
    const fs::path pipe = folder / "rohr.pdf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(ReasonNotToOpen(pipe.string()), "Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet.");
    fs::remove_all(folder);
}

} // namespace
