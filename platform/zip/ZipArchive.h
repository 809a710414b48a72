#pragma once
// Zip archives read and written whole: the container of office documents (a text document is a zip of
// XML parts). Plain C++; every failure comes back as a German reason the caller can show as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

struct ZipEntry {
    std::string name; // the path inside the archive ("content.xml", "META-INF/manifest.xml")
    std::string data;
    // Kept uncompressed: an office document's "mimetype" must be, and must come first, so that the
    // kind of the file can be read at a fixed offset.
    bool stored = false;
};

// What reading an archive may unpack. An archive is small to store and may claim or unpack to any size:
// a damaged or crafted document must end with a reason, never with the program's memory.
struct ZipReadLimits {
    std::uint64_t entryBytes = 32u << 20;  // one entry, unpacked
    std::uint64_t totalBytes = 128u << 20; // all entries together
};

// Every file entry of the archive in the archive's order (folder entries left out). False with the
// reason when the file cannot be opened or an entry cannot be read: also when an entry declares more
// than the limits allow or than its stored data can hold, or unpacks to more than it declared or the
// limits allow. An entry is read in pieces, so memory follows what was really unpacked, not what an
// entry claims.
bool ReadZipArchive(const std::string& path, std::vector<ZipEntry>* entries, std::string* error,
                    const ZipReadLimits& limits = {});
// The same from an archive held in memory; name stands for the file in the reasons.
bool ReadZipArchiveData(const std::string& bytes, const std::string& name, std::vector<ZipEntry>* entries,
                        std::string* error, const ZipReadLimits& limits = {});

// The bytes of an archive of the entries in their order, made in memory; name stands for the file in the
// reasons.
bool ZipArchiveBytes(const std::vector<ZipEntry>& entries, const std::string& name, std::string* bytes,
                     std::string* error);
// Writes a new archive with the entries in their order. An existing file is never replaced: then the
// result is false and *exists true (when given). The archive is made beside the target under a
// temporary name and only then given its name, so no half-written file carries it. With mode the file
// gets that mode whatever the umask, else the mode the umask leaves.
bool WriteZipArchive(const std::string& path, const std::vector<ZipEntry>& entries, std::string* error,
                     bool* exists = nullptr, std::optional<mode_t> mode = std::nullopt);
