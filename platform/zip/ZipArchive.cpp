/*
 * Turns zip archives into lists of in-memory entries and such lists back into new archives, by way
 * of libzip. Both read functions make a zip source, and ReadSource opens it and passes the archive
 * down until ReadEntry unpacks one entry at a time, after its declared sizes have been checked
 * against the archive's length and the limits. The inner readers return a German reason, empty for
 * success, which the outer functions turn into false and a full message in *error. Writing builds
 * the whole archive in memory first and then hands the finished bytes to the atomic file writer.
 */
#include "platform/zip/ZipArchive.h"

#include "platform/AtomicFile.h"
#include "platform/SystemMessage.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reason of a failed zip call in German: an error of the system by the system's German text, one of
// the zip library's own by ours (the library's texts are English).
std::string ZipErrorText(const zip_error_t* error)
{
    // When the system has no text for the code, the switch below still gives an answer: a read
    // failure then becomes "Lesefehler."
    if (zip_error_system_type(error) == ZIP_ET_SYS)
        if (std::string text = SystemMessageText(zip_error_code_system(error)); !text.empty())
            return text;
    switch (const int code = zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
        return "Die Datei ist kein Zip-Archiv.";
    // To the user these are one case: the structure, checksum, length or packed data do not fit
    // together.
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return "Das Zip-Archiv ist beschädigt.";
    case ZIP_ER_MULTIDISK:
        return "Zip-Archive aus mehreren Teilen werden nicht unterstützt.";
    case ZIP_ER_COMPNOTSUPP:
        return "Die Kompressionsart wird nicht unterstützt.";
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return "Verschlüsselte Zip-Archive werden nicht unterstützt.";
    case ZIP_ER_MEMORY:
        return SystemMessageText(ENOMEM);
    case ZIP_ER_NOENT:
        return SystemMessageText(ENOENT);
    case ZIP_ER_EXISTS:
        return SystemMessageText(EEXIST);
    case ZIP_ER_READ:
        return "Lesefehler.";
    case ZIP_ER_WRITE:
        return "Schreibfehler.";
    // The number stays in the text so that codes without a text of their own can still be told
    // apart.
    default:
        return "Fehler " + std::to_string(code) + " beim Lesen oder Schreiben des Zip-Archivs.";
    }
}

} // namespace

namespace {

// Deflate cannot unpack one byte into more than this many (its longest match per shortest code); a
// deflated entry that declares more than its packed bytes times this holds a false size.
constexpr std::uint64_t kDeflateMaxRatio = 1032;
constexpr std::size_t kReadPiece = 64 * 1024;

std::string Megabytes(std::uint64_t bytes)
{
    // The shift divides by 1 048 576 and rounds down: 104 857 600 bytes give "100 MB", a limit
    // below one such unit gives "0 MB".
    return std::to_string(bytes >> 20) + " MB";
}

// The size named in the text is the limit that was exceeded, not the size the entry declares.
std::string TooLarge(const std::string& entry, const std::string& name, std::uint64_t limit)
{
    return "Der Teil " + entry + " der Datei " + name + " wird nicht gelesen: er ist größer als " +
           Megabytes(limit) + ".";
}

// Unpacks entry index whose declared size is stat.size (already within the limits) into data, piece by
// piece, and stops as soon as more arrives than that size: an empty reason when it was read whole.
std::string ReadEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, const std::string& name,
                      std::string& data)
{
    const std::string unreadable = "Der Teil " + std::string(stat.name) + " der Datei " + name +
                                   " kann nicht gelesen werden";
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        return unreadable + ": " + ZipErrorText(zip_get_error(archive));
    // The caller has already held this size against the limits, so the reservation is bounded by
    // them.
    data.reserve(static_cast<std::size_t>(stat.size));
    char piece[kReadPiece];
    std::string reason;
    for (;;) {
        // Reading goes on until 0 is returned instead of stopping at stat.size, as data beyond the
        // declared size would otherwise go unnoticed.
        const zip_int64_t read = zip_fread(file, piece, sizeof piece);
        if (read < 0) {
            reason = unreadable + ": " + ZipErrorText(zip_file_get_error(file));
            break;
        }
        if (read == 0)
            break;
        // Tested before the append, so data does not outgrow the declared size. With 100 000
        // declared, a first piece of 65 536 leaves room for 34 464; a second piece of 40 000 would
        // make 105 536 and is refused.
        if (data.size() + static_cast<std::uint64_t>(read) > stat.size) {
            reason = unreadable + ": er ist größer, als er angibt.";
            break;
        }
        data.append(piece, static_cast<std::size_t>(read));
    }
    zip_fclose(file);
    // Asked only when no reason is set yet, since a read error also leaves data short and its own
    // text says more.
    if (reason.empty() && data.size() != stat.size)
        reason = unreadable + ": er ist kleiner, als er angibt.";
    return reason;
}

// Appends the entries of an opened archive of archiveBytes bytes: an empty reason when all were read.
std::string ReadAllEntries(zip_t* archive, std::uint64_t archiveBytes, const std::string& name,
                           std::vector<ZipEntry>& entries, const ZipReadLimits& limits)
{
    std::uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        // A field of the stat holds a value only if its bit in valid is set; the checks below need
        // both sizes and the method.
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !stat.name || !(stat.valid & ZIP_STAT_SIZE) ||
            !(stat.valid & ZIP_STAT_COMP_SIZE) || !(stat.valid & ZIP_STAT_COMP_METHOD))
            return "Die Datei " + name + " ist beschädigt: " + ZipErrorText(zip_get_error(archive));
        ZipEntry entry;
        entry.name = stat.name;
        // A name ending in a slash is a folder. It is left out of the result and does not count
        // towards the total.
        if (!entry.name.empty() && entry.name.back() == '/')
            continue;
        // Any method other than store gives false here, and ZipArchiveBytes would pack such an
        // entry with deflate.
        entry.stored = stat.comp_method == ZIP_CM_STORE;
        // Refused before anything is unpacked, so that no claimed size ever becomes an allocation.
        const bool falseSize =
            stat.comp_size > archiveBytes || (entry.stored && stat.size != stat.comp_size) ||
            (stat.comp_method == ZIP_CM_DEFLATE && stat.size / kDeflateMaxRatio > stat.comp_size);
        // The ratio test divides the declared size because multiplying the packed one could
        // overflow. Division rounds down, so the test is slightly generous: 10 packed bytes pass
        // with 11 351 declared (11 351 / 1032 = 10) and fail with 11 352 (11).
        if (falseSize)
            return "Der Teil " + entry.name + " der Datei " + name +
                   " ist beschädigt: er gibt eine Größe an, die seine Daten nicht haben können.";
        if (stat.size > limits.entryBytes)
            return TooLarge(entry.name, name, limits.entryBytes);
        // Written as a subtraction since total + stat.size could overflow. It cannot go below
        // zero, because an entry is added to total only after passing this test. With a limit of
        // 100 and 60 used, an entry of 40 passes and one of 41 is refused.
        if (stat.size > limits.totalBytes - total)
            return "Die Datei " + name + " wird nicht gelesen: ihre Teile sind zusammen größer als " +
                   Megabytes(limits.totalBytes) + ".";
        if (std::string reason = ReadEntry(archive, index, stat, name, entry.data); !reason.empty())
            return reason;
        total += entry.data.size();
        entries.push_back(std::move(entry));
    }
    return {};
}

// The entries of an opened archive; the archive is discarded.
bool ReadEntries(zip_t* archive, std::uint64_t archiveBytes, const std::string& name,
                 std::vector<ZipEntry>* entries, std::string* error, const ZipReadLimits& limits)
{
    // The caller's vector may already hold entries; after a failure it is cut back to this length,
    // so those stay.
    const std::size_t before = entries->size();
    std::string reason;
    // Nothing a damaged archive claims may end the program: running out of memory is a reason too.
    try {
        reason = ReadAllEntries(archive, archiveBytes, name, *entries, limits);
    } catch (const std::bad_alloc&) {
        reason = "Für die Datei " + name + " reicht der Arbeitsspeicher nicht.";
    }
    // Reached after success, failure and lack of memory alike. Discarding also frees the source
    // the archive was opened from, so ReadSource must not free it after a successful open.
    zip_discard(archive);
    if (reason.empty())
        return true;
    // Half an archive is none: a caller must not go on with the entries read before the failure.
    entries->resize(before);
    *error = reason;
    return false;
}

// Opens source as an archive and reads it; the source is freed in every case.
bool ReadSource(zip_source_t* source, std::uint64_t archiveBytes, const std::string& name,
                std::vector<ZipEntry>* entries, std::string* error, const ZipReadLimits& limits)
{
    zip_error_t failure;
    zip_error_init(&failure);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &failure);
    // A failed open leaves the source with the caller, hence the free here; a successful one hands
    // it to the archive.
    if (!archive) {
        *error = "Die Datei " + name + " kann nicht gelesen werden: " + ZipErrorText(&failure);
        zip_error_fini(&failure);
        zip_source_free(source);
        return false;
    }
    zip_error_fini(&failure);
    return ReadEntries(archive, archiveBytes, name, entries, error, limits);
}

} // namespace

bool ReadZipArchive(const std::string& path, std::vector<ZipEntry>* entries, std::string* error,
                    const ZipReadLimits& limits)
{
    std::error_code ignored;
    // With an error code given, a failure does not throw but returns the largest value, which
    // would make the packed-size check useless; the test of ignored below stops that.
    const std::uintmax_t bytes = std::filesystem::file_size(path, ignored);
    zip_error_t failure;
    zip_error_init(&failure);
    // Start 0 and length -1 stand for the whole file.
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &failure);
    if (!source || ignored) {
        *error = "Die Datei " + path + " kann nicht gelesen werden: " +
                 (source ? SystemMessageText(ignored.value()) : ZipErrorText(&failure));
        zip_error_fini(&failure);
        if (source)
            zip_source_free(source);
        return false;
    }
    zip_error_fini(&failure);
    return ReadSource(source, bytes, path, entries, error, limits);
}

// The source refers to the caller's bytes without copying or freeing them, which is enough because
// reading ends before the return. The name serves the messages only.
bool ReadZipArchiveData(const std::string& bytes, const std::string& name, std::vector<ZipEntry>* entries,
                        std::string* error, const ZipReadLimits& limits)
{
    zip_error_t failure;
    zip_error_init(&failure);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &failure);
    if (!source) {
        *error = "Die Datei " + name + " kann nicht gelesen werden: " + ZipErrorText(&failure);
        zip_error_fini(&failure);
        return false;
    }
    zip_error_fini(&failure);
    return ReadSource(source, bytes.size(), name, entries, error, limits);
}

// The contents of *bytes count only when true is returned: a failure while reading the archive
// back can leave them incomplete.
bool ZipArchiveBytes(const std::vector<ZipEntry>& entries, const std::string& name, std::string* bytes,
                     std::string* error)
{
    zip_error_t failure;
    zip_error_init(&failure);
    // Null data of length 0 makes an empty buffer in memory that grows as the archive is written
    // into it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &failure);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &failure) : nullptr;
    if (!archive) {
        *error = "Die Datei " + name + " kann nicht angelegt werden: " + ZipErrorText(&failure);
        zip_error_fini(&failure);
        if (buffer)
            zip_source_free(buffer);
        return false;
    }
    zip_error_fini(&failure);
    // From here there are two references: the archive gives up one when closed or discarded, and
    // the other is ours to free on every way out.
    zip_source_keep(buffer); // the archive's bytes are read from it after the close
    // The text is made before the free, since the error passed in may belong to the buffer itself.
    const auto fail = [&](const zip_error_t* reason) {
        *error = "Die Datei " + name + " kann nicht geschrieben werden: " + ZipErrorText(reason);
        zip_source_free(buffer);
        return false;
    };
    for (const ZipEntry& entry : entries) {
        // The data stay with the caller until zip_close has written them.
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        // A successful add hands the source to the archive; after a failure it is still ours.
        // Without the overwrite flag, a name that occurs twice in entries makes the second add
        // fail.
        const zip_int64_t index = source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            // The error belongs to the archive, so its text has to be made before the discard.
            const bool failed = fail(zip_get_error(archive));
            zip_discard(archive);
            return failed;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip_close(archive) != 0) {
        const bool failed = fail(zip_get_error(archive));
        zip_discard(archive);
        return failed;
    }
    bool read = zip_source_open(buffer) == 0;
    if (read) {
        // The length is found by seeking to the end; the position must then go back to the start
        // for the copy.
        const zip_int64_t size =
            zip_source_seek(buffer, 0, SEEK_END) == 0 ? zip_source_tell(buffer) : static_cast<zip_int64_t>(-1);
        read = size >= 0 && zip_source_seek(buffer, 0, SEEK_SET) == 0;
        bytes->resize(read ? static_cast<std::size_t>(size) : 0);
        for (std::size_t done = 0; read && done < bytes->size();) {
            const zip_int64_t n = zip_source_read(buffer, bytes->data() + done, bytes->size() - done);
            // A read may deliver less than asked, so the loop goes on from done. A 0 before the
            // end counts as failure too, otherwise the loop would not finish.
            read = n > 0;
            done += read ? static_cast<std::size_t>(n) : 0;
        }
        zip_source_close(buffer);
    }
    if (!read)
        return fail(zip_source_error(buffer));
    zip_source_free(buffer);
    return true;
}

bool WriteZipArchive(const std::string& path, const std::vector<ZipEntry>& entries, std::string* error,
                     bool* exists, std::optional<mode_t> mode)
{
    // Set at the start so that a failure for another reason does not leave an old true behind.
    if (exists)
        *exists = false;
    // The archive is completed in memory first, so a failure to build it happens before the path
    // is touched.
    std::string bytes;
    if (!ZipArchiveBytes(entries, path, &bytes, error))
        return false;
    AtomicFileOptions options;
    options.keepExisting = true;
    // Without a mode from the caller umaskMode is set and mode holds 0600; with 0640 given,
    // umaskMode is false and mode is 0640.
    options.umaskMode = !mode;
    options.mode = mode.value_or(0600);
    if (const AtomicFileResult written = ReplaceFileAtomically(path, bytes, options); !written.Ok()) {
        // An existing file is reported apart from other failures, so that the caller can react to
        // it without reading the text; exists may be null.
        if (written.error == EEXIST && exists)
            *exists = true;
        *error = written.error == EEXIST ? "Die Datei " + path + " ist bereits vorhanden."
                                         : "Die Datei " + path + " kann nicht angelegt werden: " +
                                               SystemMessageText(written.error);
        return false;
    }
    return true;
}
