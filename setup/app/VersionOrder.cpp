/*
 * Orders two version texts, giving a negative, zero or positive result whose size means nothing.
 * Each text is split into epoch, upstream and revision, and the first piece that differs decides.
 * Within a piece, runs of non-digits and runs of digits are compared in turn.
 */
#include "setup/app/VersionOrder.h"

#include <string>
#include <string_view>

namespace {

bool IsVersionDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsVersionLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The weight of a character outside a digit run; 0 stands for the end of the text.
int VersionCharWeight(char c)
{
    if (c == '\0' || IsVersionDigit(c))
        return 0;
    if (IsVersionLetter(c))
        return static_cast<unsigned char>(c);
    // Below the end of the text, so "1.0~rc1" comes before "1.0".
    if (c == '~')
        return -1;
    return static_cast<unsigned char>(c) + 256;
}

int CompareVersionPart(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    const auto at = [](std::string_view text, std::size_t index) { return index < text.size() ? text[index] : '\0'; };
    while (i < a.size() || j < b.size()) {
        // A side that has ended or stands at a digit weighs 0 here, so both indexes advance only
        // over equal weights.
        while ((i < a.size() && !IsVersionDigit(a[i])) || (j < b.size() && !IsVersionDigit(b[j]))) {
            const int left = VersionCharWeight(at(a, i));
            const int right = VersionCharWeight(at(b, j));
            if (left != right)
                return left - right;
            ++i;
            ++j;
        }
        while (at(a, i) == '0')
            ++i;
        while (at(b, j) == '0')
            ++j;
        // The longer run wins whatever its digits, so no number is built that could overflow: 10
        // against 9 notes -8, then returns 1 for the digit left over.
        int firstDifference = 0;
        while (IsVersionDigit(at(a, i)) && IsVersionDigit(at(b, j))) {
            if (firstDifference == 0)
                firstDifference = at(a, i) - at(b, j);
            ++i;
            ++j;
        }
        if (IsVersionDigit(at(a, i)))
            return 1;
        if (IsVersionDigit(at(b, j)))
            return -1;
        if (firstDifference != 0)
            return firstDifference;
    }
    return 0;
}

// Views into the text that was split, valid only while it lives.
struct VersionPieces {
    std::string_view epoch;
    std::string_view upstream;
    std::string_view revision;
};

// "1:2.3-4-5" gives "1", "2.3-4" and "5". A missing epoch or revision stays empty and compares
// equal to "0".
VersionPieces SplitVersion(std::string_view text)
{
    VersionPieces parts;
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        parts.epoch = text.substr(0, colon);
        text.remove_prefix(colon + 1);
    }
    const std::size_t dash = text.rfind('-');
    if (dash != std::string_view::npos) {
        parts.revision = text.substr(dash + 1);
        text = text.substr(0, dash);
    }
    parts.upstream = text;
    return parts;
}

}  // namespace

int CompareVersions(const CString& a, const CString& b)
{
    const VersionPieces left = SplitVersion(a.Str());
    const VersionPieces right = SplitVersion(b.Str());
    // Epochs are plain numbers; the digit-run rule orders them so, leading zeros included.
    if (const int order = CompareVersionPart(left.epoch, right.epoch); order != 0)
        return order;
    if (const int order = CompareVersionPart(left.upstream, right.upstream); order != 0)
        return order;
    return CompareVersionPart(left.revision, right.revision);
}
