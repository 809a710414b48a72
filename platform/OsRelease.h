#pragma once
// The operating system's own description of itself (/etc/os-release, else /usr/lib/os-release): which
// system runs, so that an installer can say so and tell a system of the Debian family from another.

#include <map>
#include <string>

struct OsRelease {
    std::map<std::string, std::string> values; // every NAME=value line, unquoted

    // The value of a field; empty when missing.
    std::string Get(const std::string& name) const;
    // True for Debian and for systems that name Debian among the ones they are like (ID_LIKE).
    bool IsDebianFamily() const;
};

// Reads the lines NAME=value of the text: values may stand in double quotes (with \", \\, \$ and \`
// escaped) or in single quotes; comments and lines without a name are skipped.
OsRelease ParseOsRelease(const std::string& text);

// Reads the file at path, or when path is empty the system's file; false when none can be read.
bool ReadOsRelease(OsRelease& release, const std::string& path = {});
