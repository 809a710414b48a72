/*
 * Turns lines of the form NAME=value into a map and answers questions from it. ReadOsRelease loads
 * the first file that opens and hands its text to ParseOsRelease, which trims each line and passes
 * the value through Unquote. Get returns the empty text both for a missing name and for an empty
 * value.
 */
#include "platform/OsRelease.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Single quotes keep their content as it is, double quotes resolve escapes; text without a
// matching pair comes back unchanged.
std::string Unquote(const std::string& raw)
{
    if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'')
        return raw.substr(1, raw.size() - 2);
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"')
        return raw;
    std::string text;
    const std::string inner = raw.substr(1, raw.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        // The backslash goes only before a quote, backslash, dollar or backtick: \$ becomes $,
        // while \n keeps both characters.
        if (inner[i] == '\\' && i + 1 < inner.size() && std::string("\"\\$`").find(inner[i + 1]) != std::string::npos)
            ++i;
        text += inner[i];
    }
    return text;
}

}  // namespace

std::string OsRelease::Get(const std::string& name) const
{
    const auto found = values.find(name);
    return found == values.end() ? std::string() : found->second;
}

bool OsRelease::IsDebianFamily() const
{
    if (Get("ID") == "debian")
        return true;
    // ID_LIKE is a list split at blanks and compared by whole words, so "ubuntu debian" matches.
    std::istringstream like(Get("ID_LIKE"));
    for (std::string word; like >> word;)
        if (word == "debian")
            return true;
    return false;
}

OsRelease ParseOsRelease(const std::string& text)
{
    OsRelease release;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // Only the first "=" separates, so a value may contain more of them.
        const std::size_t equals = line.find('=', start);
        if (equals == std::string::npos || equals == start)
            continue;
        std::string value = line.substr(equals + 1);
        // Trimming comes before Unquote, which expects the closing quote as the last character;
        // blanks inside the quotes stay.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        // A name that occurs twice keeps its last value.
        release.values[line.substr(start, equals - start)] = Unquote(value);
    }
    return release;
}

bool ReadOsRelease(OsRelease& release, const std::string& path)
{
    const std::vector<std::string> candidates =
        path.empty() ? std::vector<std::string>{"/etc/os-release", "/usr/lib/os-release"} : std::vector<std::string>{path};
    // The second path is tried only when the first does not open. If none opens, release stays
    // untouched.
    for (const std::string& candidate : candidates) {
        std::ifstream in(candidate);
        if (!in)
            continue;
        std::stringstream text;
        text << in.rdbuf();
        release = ParseOsRelease(text.str());
        return true;
    }
    return false;
}
