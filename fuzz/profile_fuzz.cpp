// Arbitrary bytes as a private profile (.ini) file and one value to write into it: section, key and text
// first, the file's content after them. Built by scripts/fuzz with clang's libFuzzer; also linked as a plain
// program.
//
// A write that is refused leaves the file as it was. A write that is taken must read back as written, and
// every other key of the file (every section and key name that a line of the file spells) must read as
// it did before.
#include "fuzz/FuzzSupport.h"
#include "platform/PrivateProfile.h"
#include "platform/TextCase.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string& File()
{
    static const std::string file = (fuzz::NewTempFolder("profile") / "profile.ini").string();
    return file;
}

std::string Read()
{
    return fuzz::ReadFile(File());
}

std::string Trim(std::string text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.erase(0, 1);
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    return text;
}

void AddOnce(std::vector<std::string>& names, const std::string& name)
{
    if (names.size() < 24 && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

constexpr const char* kUnset = "\x01(nicht gesetzt)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(64);
    const std::string key = input.ConsumeRandomLengthString(64);
    const std::string value = input.ConsumeRandomLengthString(1100);
    const std::string text = input.ConsumeRemainingBytesAsString();
    fuzz::WriteFile(File(), text);

    // The names a reader may ask for: what each line spells as a section or a key, and the written ones.
    std::vector<std::string> sections{"", Trim(section)};
    std::vector<std::string> keys{Trim(key)};
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = Trim(line);
        if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string::npos)
            AddOnce(sections, Trim(line.substr(1, line.find(']') - 1)));
        else if (line.find('=') != std::string::npos)
            AddOnce(keys, Trim(line.substr(0, line.find('='))));
    }
    std::vector<CString> before;
    for (const std::string& s : sections)
        for (const std::string& k : keys)
            before.push_back(GetPrivateProfileString(CString(s), CString(k), kUnset, File()));

    if (!WritePrivateProfileString(CString(section), CString(key), CString(value), File())) {
        Must(Read() == text);
        return 0;
    }
    const std::string written = Trim(value);
    if (written.size() < 1024)
        Must(GetPrivateProfileString(CString(Trim(section)), CString(Trim(key)), kUnset, File()).Str() == written);
    std::size_t i = 0;
    for (const std::string& s : sections) {
        for (const std::string& k : keys) {
            const CString after = GetPrivateProfileString(CString(s), CString(k), kUnset, File());
            if (!TextCase::EqualNoCase(s, Trim(section)) || !TextCase::EqualNoCase(k, Trim(key)))
                Must(after == before[i]);
            ++i;
        }
    }
    return 0;
}
