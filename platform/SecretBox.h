#pragma once
// Short secrets (a mail password) sealed with the installation's key file, so that a settings file that
// others may read holds no password in the clear. The sealed form is a text of hexadecimal digits: the
// nonce, then the authenticated ciphertext; every sealing takes a new nonce.
//
// The key file holds the raw key and nothing else. Sealing makes it when it is missing, with mode 0640
// and the group of its folder where allowed (the office's group reads it, as it reads the machine store
// beside it); two processes that make it at once end up using the same one. A key file of the wrong
// size is never replaced: it may hold the key of secrets already stored.

#include <string>

namespace SecretBox {

// The sealed form of the text; empty for an empty text, and empty when no key can be read or made.
std::string Seal(const std::string& keyFile, const std::string& plain);

// The text inside a sealed form; false when the form is no sealed text, was changed, or the key file is
// missing or another one (opening never makes a key).
bool Open(const std::string& keyFile, const std::string& sealed, std::string& plain);

} // namespace SecretBox
