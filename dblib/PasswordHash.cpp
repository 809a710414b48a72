#include "dblib/PasswordHash.h"

#include <sodium.h>

namespace {

constexpr const char* kUnambiguous = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
constexpr int kPasswordLength = 12;

bool SodiumReady()
{
    // sodium_init is safe to call more than once and from several threads; -1 means no usable
    // random source, in which case no salt can be drawn.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

std::string HashUserPassword(const std::string& password)
{
    if (!SodiumReady())
        return {};
    char hash[crypto_pwhash_STRBYTES];
    // The interactive limits: a login costs a fraction of a second and 64 MiB, a guessing attack
    // the same per guess.
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return hash;
}

bool VerifyUserPassword(const std::string& hash, const std::string& password)
{
    if (!SodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    // The stored text may come without its terminating zero from a result set: copy it into a
    // buffer of the size the library reads.
    char stored[crypto_pwhash_STRBYTES] = {0};
    hash.copy(stored, hash.size());
    return crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

std::string GenerateOneTimePassword()
{
    if (!SodiumReady())
        return {};
    const std::string alphabet = kUnambiguous;
    std::string password;
    for (int i = 0; i < kPasswordLength; ++i)
        password += alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))];
    return password;
}
