/*
 * Encrypts short texts with a key kept in a file and returns them as hexadecimal digits, and turns
 * such digits back into the text. Seal and Open both get the key through GetKey, which reads the
 * file and, for Seal alone, makes it when it is missing. Nothing is kept between calls, so the key
 * is read from the file each time.
 */
#include "platform/SecretBox.h"

#include "platform/RegularFile.h"

#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kKeyFileMode = 0640; // the office's group reads it, as it reads the machine store

// Missing is kept apart from Unusable because it alone lets GetKey make a new key.
enum class KeyFile { Read, Missing, Unusable };

KeyFile ReadKeyFile(const std::string& path, unsigned char* key)
{
    // The key lies beside the office's settings, where every clerk may put a pipe or a link (OpenRegularFile).
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return errno == ENOENT ? KeyFile::Missing : KeyFile::Unusable;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && st.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES);
    std::size_t done = 0;
    // A read may deliver fewer bytes than asked, so the loop goes on from done. An interrupted
    // read is repeated; an end of file before the full length makes the key Unusable.
    while (ok && done < crypto_secretbox_KEYBYTES) {
        const ssize_t n = ::read(fd, key + done, crypto_secretbox_KEYBYTES - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ok ? KeyFile::Read : KeyFile::Unusable;
}

// Writes a new key under a temporary name and links it into place: link fails when another process
// made the key first, and then both use that one.
bool CreateKeyFile(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // The temporary file lies in the key's own folder because a hard link cannot cross file
    // systems.
    std::string pattern = (folder / ".secretkey-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(key);
    struct stat folderStat {};
    // mkstemp creates the file with mode 0600, so the group changes while only the owner has
    // access; fchmod admits the group afterwards.
    if (::stat(folder.c_str(), &folderStat) == 0)
        (void)!::fchown(fd, static_cast<uid_t>(-1), folderStat.st_gid); // the office's group, where allowed
    // The link below needs a complete write and fsync first, so the final name does not lead to a
    // half-written key.
    const bool written = ::fchmod(fd, kKeyFileMode) == 0
        && ::write(fd, key, sizeof key) == static_cast<ssize_t>(sizeof key) && ::fsync(fd) == 0;
    sodium_memzero(key, sizeof key);
    ::close(fd);
    const bool linked = written && (::link(pattern.c_str(), path.c_str()) == 0 || errno == EEXIST);
    ::unlink(pattern.c_str());
    return linked;
}

bool GetKey(const std::string& path, unsigned char* key, bool create)
{
    if (sodium_init() < 0)
        return false;
    const KeyFile found = ReadKeyFile(path, key);
    if (found == KeyFile::Read)
        return true;
    if (found == KeyFile::Unusable || !create || !CreateKeyFile(path))
        return false;
    // Reading the file back gives a process that lost the race the winner's key instead of its
    // own.
    return ReadKeyFile(path, key) == KeyFile::Read;
}

} // namespace

namespace SecretBox {

std::string Seal(const std::string& keyFile, const std::string& plain)
{
    if (plain.empty())
        return {};
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!GetKey(keyFile, key, true))
        return {};
    const auto* message = reinterpret_cast<const unsigned char*>(plain.data());
    const std::size_t length = plain.size();
    // A text of 8 bytes takes 24 + 16 + 8 = 48 bytes, which become 96 digits.
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + length);
    randombytes_buf(sealed.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES, message, length, sealed.data(), key);
    sodium_memzero(key, sizeof key);
    // sodium_bin2hex also writes a terminating NUL; the extra byte holds it and pop_back drops it.
    std::string hex(sealed.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), sealed.data(), sealed.size());
    hex.pop_back();
    return hex;
}

bool Open(const std::string& keyFile, const std::string& sealed, std::string& plain)
{
    const std::string& hex = sealed;
    std::vector<unsigned char> bytes(hex.size() / 2);
    std::size_t length = 0;
    // The length must cover nonce and tag, 40 bytes, or the subtractions below would wrap around.
    if (hex.empty() || hex.size() % 2 != 0 || sodium_init() < 0
        || sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0
        || length != bytes.size() || length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!GetKey(keyFile, key, false))
        return false;
    const std::size_t cipherLength = length - crypto_secretbox_NONCEBYTES;
    std::string text(cipherLength - crypto_secretbox_MACBYTES, '\0');
    const bool opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(text.data()),
                                                   bytes.data() + crypto_secretbox_NONCEBYTES, cipherLength,
                                                   bytes.data(), key) == 0;
    sodium_memzero(key, sizeof key);
    // The caller's text changes only after the tag has matched.
    if (opened)
        plain = std::move(text);
    return opened;
}

} // namespace SecretBox
