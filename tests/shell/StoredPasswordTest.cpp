// The stored password form that the programs share: digits only, 10 per byte, random half first,
// every encoding different, every one decoding back; wrong lengths decode to the empty text.
#include "dblib/StoredPassword.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Reads the five digits that start at the given offset. They are taken as decimal, so "09984"
// gives 9984.
int Number(const std::string& text, std::size_t at)
{
    return std::atoi(text.substr(at, 5).c_str());
}

// For n bytes the form holds n random numbers of five digits, then n numbers made by XOR of each
// random number with its byte. Sizes count bytes, so an umlaut in UTF-8 takes 20 digits.
TEST(StoredPasswordTest, EncodingHasTheSharedFormatAndDecodesBack)
{
    const std::string cases[] = {"", "a", "Geheim123", "Grüße ß", std::string("\x01\xFF", 2), "sehr langes Kennwort mit Leerzeichen"};
    for (const std::string& plain : cases) {
        const std::string stored = EncodeStoredPassword(CString(plain)).Str();
        ASSERT_EQ(stored.size(), 10 * plain.size()) << plain;
        EXPECT_EQ(stored.find_first_not_of("0123456789"), std::string::npos) << stored;
        const std::size_t half = stored.size() / 2;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const int r = Number(stored, 5 * i);
            EXPECT_GE(r, 10000);
            EXPECT_LE(r, 32767);
            // For the 9 bytes of "Geheim123" the half is 45, so byte 2 has its random number at 10
            // and its partner at 55. The cast keeps byte 255 from turning into -1 where char is
            // signed.
            EXPECT_EQ(Number(stored, half + 5 * i), r ^ static_cast<unsigned char>(plain[i])) << plain << " byte " << i;
        }
        EXPECT_EQ(DecodeStoredPassword(CString(stored)).Str(), plain);
    }
}

TEST(StoredPasswordTest, TwoEncodingsDifferAndBothDecode)
{
    const CString first = EncodeStoredPassword("Kennwort");
    const CString second = EncodeStoredPassword("Kennwort");
    EXPECT_NE(first, second);
    EXPECT_EQ(DecodeStoredPassword(first), "Kennwort");
    EXPECT_EQ(DecodeStoredPassword(second), "Kennwort");
}

TEST(StoredPasswordTest, KnownFormsDecodeIncludingLeadingZeros)
{
    // r = 10000 with 'A' (65) gives x = 10065; r = 10239 with byte 255 gives x = 9984, written "09984".
    EXPECT_EQ(DecodeStoredPassword("1000010065"), "A");
    EXPECT_EQ(DecodeStoredPassword("1023909984"), "\xFF");
    // With two bytes both random numbers come first: 10000 and 10239, then 10065 and 09984.
    EXPECT_EQ(DecodeStoredPassword("10000102391006509984"), "A\xFF");
}

TEST(StoredPasswordTest, WrongLengthsDecodeToTheEmptyText)
{
    // Lengths 0, 9, 11 and 1: none is a positive multiple of ten.
    const char* cases[] = {"", "123456789", "12345678901", "\xFF"};
    for (const char* stored : cases)
        EXPECT_EQ(DecodeStoredPassword(stored), "") << stored;
}

TEST(StoredPasswordTest, RandomFiveDigitsStaysInItsRange)
{
    // Both start beyond the opposite end of the range, so the first draw replaces them.
    int lowest = 99999, highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const int r = RandomFiveDigits();
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_GE(lowest, 10000);
    EXPECT_LE(highest, 32767);
    EXPECT_GT(highest, 32000) << "the whole range is drawn";
}

} // namespace
