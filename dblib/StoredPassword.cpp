/*
 * Turns a password into digits and back by XOR with random numbers that are stored along with the
 * result. Encoding writes the random numbers as the first half and the mixed ones as the second;
 * decoding pairs the halves again, five digits at a time.
 */
#include "dblib/StoredPassword.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Draws as the original generator did, from 0 to 32767: the range keeps every number at five digits.
int DrawFifteenBits()
{
    // Each thread seeds and keeps its own engine, so drawing needs no lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    thread_local std::uniform_int_distribution<int> draw(0, 32767);
    return draw(engine);
}

void AppendFiveDigits(std::string& text, int number)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%05d", number);
    text += buffer;
}

} // namespace

int RandomFiveDigits()
{
    for (;;) {
        const int value = DrawFifteenBits();
        if (value >= 10000 && value <= 99999)
            return value;
    }
}

CString EncodeStoredPassword(const CString& plain)
{
    std::string randoms;
    std::string mixed;
    for (const char ch : plain.Str()) {
        const int r = RandomFiveDigits();
        AppendFiveDigits(randoms, r);
        // The cast keeps bytes from 0x80 up from turning negative. Only the low eight bits change,
        // so the result fits five digits: 12345 with 'A' (65) gives 12408, and 12345 XOR 12408 is
        // 65 again.
        AppendFiveDigits(mixed, r ^ static_cast<unsigned char>(ch));
    }
    return CString(randoms + mixed);
}

CString DecodeStoredPassword(const CString& scrambled)
{
    const std::string& text = scrambled.Str();
    const std::size_t length = text.size();
    if (length % 10 != 0)
        return CString();
    std::string plain;
    for (std::size_t k = 0; k < length / 2; k += 5) {
        // Read as atoi reads: leading digits only, 0 when there are none.
        const int v = std::atoi(text.substr(k, 5).c_str());
        const int w = std::atoi(text.substr(length / 2 + k, 5).c_str());
        plain += static_cast<char>((v ^ w) & 0xFF);
    }
    return CString(std::move(plain));
}
