// The system's description: quoted and unquoted values, escapes, and the Debian family told apart.
#include "platform/OsRelease.h"

#include <gtest/gtest.h>

namespace {

TEST(OsRelease, ValuesAreUnquotedAndTheFamilyIsRecognised)
{
    // Four lines count here. The comment, the blank line, the one without a name and the one
    // without an equals sign are dropped, and the carriage return must not stay in the first
    // value.
    const OsRelease debian = ParseOsRelease("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\r\n"
                                            "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n"
                                            "# ein Kommentar\n  \n=ohne Namen\nohne Gleichheitszeichen\n");
    EXPECT_EQ(debian.Get("PRETTY_NAME"), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(debian.Get("VERSION_ID"), "12");
    EXPECT_EQ(debian.Get("FEHLT"), "");
    EXPECT_EQ(debian.values.size(), 4u);
    EXPECT_TRUE(debian.IsDebianFamily());

    // Here the family comes from ID_LIKE, as the ID is another one. Single quotes are removed like
    // double ones, and a backslash before a quote, dollar sign, backslash or backtick disappears.
    const OsRelease derived = ParseOsRelease("ID=ubuntu\nID_LIKE=debian\nPRETTY_NAME='Ubuntu 24.04 LTS'\n"
                                             "VARIANT=\"Sagt \\\"Hallo\\\" f\\$r \\\\ und \\`\"\n");
    EXPECT_TRUE(derived.IsDebianFamily());
    EXPECT_EQ(derived.Get("PRETTY_NAME"), "Ubuntu 24.04 LTS");
    EXPECT_EQ(derived.Get("VARIANT"), "Sagt \"Hallo\" f$r \\ und `");

    // ID_LIKE is compared by whole words, so "debianish" does not match, and an empty description
    // belongs to no family.
    for (const char* other : {"ID=fedora\nID_LIKE=\"rhel centos\"\n", "ID_LIKE=\"debianish\"\n", ""})
        EXPECT_FALSE(ParseOsRelease(other).IsDebianFamily()) << other;

    OsRelease release;
    EXPECT_FALSE(ReadOsRelease(release, "/nonexistent/os-release"));
    // Reads the description of the machine running the test, which therefore has to have one with
    // a PRETTY_NAME.
    EXPECT_TRUE(ReadOsRelease(release));
    EXPECT_FALSE(release.Get("PRETTY_NAME").empty());
}

}  // namespace
