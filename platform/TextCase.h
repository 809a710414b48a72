#pragma once
// Upper-casing and case-free comparison of UTF-8 texts, shared by CString, CSQLString and CResultset
// so that every case-free match in the program (column names, SQL keywords, type names) agrees.
//
// The mapping keeps every text's byte length: ASCII a-z become A-Z, and the German letters
// ä ö ü (UTF-8 C3 A4 / C3 B6 / C3 BC) become Ä Ö Ü (C3 84 / C3 96 / C3 9C). ß and every other byte stay.
// Because lengths never change, positions computed on an upper-cased copy hold for the original.

#include <cstddef>
#include <string>
#include <string_view>

namespace TextCase {

// The upper-case form of byte i of text (length n), given the byte before it.
// 0xC3 is always a UTF-8 lead byte, so the byte after it is its continuation byte.
inline unsigned char UpperByteAt(const unsigned char* text, std::size_t i)
{
    const unsigned char c = text[i];
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - ('a' - 'A'));
    if (i > 0 && text[i - 1] == 0xC3 && (c == 0xA4 || c == 0xB6 || c == 0xBC))
        return static_cast<unsigned char>(c - 0x20);
    return c;
}

// Upper-cases the text in place.
void MakeUpper(std::string& text);

// Compares the upper-cased forms byte by byte as unsigned values over the shorter length;
// with no difference the shorter text sorts first. Returns -1, 0 or 1. Allocates nothing.
int CompareNoCase(std::string_view a, std::string_view b);

// CompareNoCase(a, b) == 0, with an early exit on different lengths. Allocates nothing.
bool EqualNoCase(std::string_view a, std::string_view b);

} // namespace TextCase
