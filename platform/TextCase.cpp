#include "platform/TextCase.h"

namespace TextCase {

void MakeUpper(std::string& text)
{
    auto* bytes = reinterpret_cast<unsigned char*>(text.data());
    // Going forward is safe: an upper-cased continuation byte is never looked at as a lead byte,
    // and a lead byte (0xC3) is never changed.
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[i] = UpperByteAt(bytes, i);
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = UpperByteAt(pa, i);
        const unsigned char cb = UpperByteAt(pb, i);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (pa[i] != pb[i] && UpperByteAt(pa, i) != UpperByteAt(pb, i))
            return false;
    }
    return true;
}

} // namespace TextCase
