#pragma once
// Whether bytes are UTF-8, as the program's files are: the check that tells a character from bytes of another
// encoding, so that writers neither cut a character apart nor pass foreign bytes on as text.

#include <cstddef>
#include <string_view>

// The length of the valid UTF-8 character that starts at text[i]: 1 for an ASCII byte, 2 to 4 for a
// sequence, 0 when none starts there (a continuation byte, an overlong form, a UTF-16 surrogate, a code
// point past U+10FFFF, or a sequence cut off by the end of the text).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// Whether the whole text is valid UTF-8.
bool IsUtf8(std::string_view text);
