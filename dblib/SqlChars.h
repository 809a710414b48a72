#pragma once
// The character classes of SQL text that the library's two readers of statements share: the engine
// step and the rewriting onto rights views must agree on where a word or a blank run begins and ends.
#include "platform/TextCase.h"

#include <initializer_list>
#include <string_view>

namespace SqlChars {

// Letters, "_" and every byte of a multi-byte character (names may hold umlauts).
inline bool IsWordStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

inline bool IsWordChar(unsigned char c)
{
    return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$';
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether the word is one of the words, compared case-free.
inline bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    for (std::string_view w : words)
        if (TextCase::EqualNoCase(word, w))
            return true;
    return false;
}

}  // namespace SqlChars
