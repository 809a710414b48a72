#include "platform/zip/ZipArchive.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

std::string OpenErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string TemporaryNameBeside(const std::string& path)
{
    std::random_device random;
    return path + ".tmp" + std::to_string(random()) + std::to_string(::getpid());
}

} // namespace

bool ReadZipArchive(const std::string& path, std::vector<ZipEntry>* entries, std::string* error)
{
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        *error = "Die Datei " + path + " kann nicht gelesen werden: " + OpenErrorText(code);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !stat.name) {
            *error = "Die Datei " + path + " ist beschädigt: " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
        ZipEntry entry;
        entry.name = stat.name;
        if (!entry.name.empty() && entry.name.back() == '/')
            continue;
        entry.stored = stat.comp_method == ZIP_CM_STORE;
        entry.data.resize(static_cast<std::size_t>(stat.size));
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        const zip_int64_t read = file ? zip_fread(file, entry.data.data(), stat.size) : -1;
        if (file)
            zip_fclose(file);
        if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
            *error = "Der Teil " + entry.name + " der Datei " + path + " kann nicht gelesen werden.";
            zip_discard(archive);
            return false;
        }
        entries->push_back(std::move(entry));
    }
    zip_discard(archive);
    return true;
}

bool WriteZipArchive(const std::string& path, const std::vector<ZipEntry>& entries, std::string* error,
                     bool* exists)
{
    if (exists)
        *exists = false;
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored)) {
        if (exists)
            *exists = true;
        *error = "Die Datei " + path + " ist bereits vorhanden.";
        return false;
    }
    const std::string temporary = TemporaryNameBeside(path);
    int code = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        *error = "Die Datei " + path + " kann nicht angelegt werden: " + OpenErrorText(code);
        return false;
    }
    for (const ZipEntry& entry : entries) {
        // The data stay with the caller until zip_close has written them.
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            *error = "Die Datei " + path + " kann nicht geschrieben werden: " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) != 0) {
        *error = "Die Datei " + path + " kann nicht geschrieben werden: " + zip_strerror(archive);
        zip_discard(archive);
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    // A hard link takes the name only while it is free: a file made meanwhile stays untouched.
    const int reason = ::link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    if (reason != 0) {
        std::filesystem::remove(temporary, ignored);
        if (reason == EEXIST && exists)
            *exists = true;
        *error = "Die Datei " + path + " kann nicht angelegt werden: " + std::strerror(reason);
        return false;
    }
    std::filesystem::remove(temporary, ignored);
    return true;
}
