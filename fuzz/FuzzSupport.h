#pragma once
// What the fuzz targets share: a check that ends the run where it fails, a private folder for the files a
// target writes and reads back, and whole files in and out. Header only, so that scripts/fuzz builds each
// target from the sources it names.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fuzz {

// Ends the run with the line of the failed check; libFuzzer keeps the input that made it fail.
inline void Must(bool holds, int line)
{
    if (holds)
        return;
    std::fprintf(stderr, "check failed in line %d\n", line);
    std::abort();
}

// A fresh folder of this run below the temp folder, "kalvor-<name>-fuzz-XXXXXX".
inline std::filesystem::path NewTempFolder(const std::string& name)
{
    std::string folder = (std::filesystem::temp_directory_path() / ("kalvor-" + name + "-fuzz-XXXXXX")).string();
    Must(::mkdtemp(folder.data()) != nullptr, __LINE__);
    return folder;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace fuzz

#define Must(holds) ::fuzz::Must(holds, __LINE__)
