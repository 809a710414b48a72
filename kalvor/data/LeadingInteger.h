#pragma once
// Terms are typed as free text ("3 Jahre") and stored as the whole number they begin with.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

// The integer that text begins with (after blanks, with an optional sign): "3 Jahre" 3, "abc" 0. No
// value for a text of blanks only, which is stored as NULL. Clamped to the range of int.
inline std::optional<long> LeadingInteger(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    if (start == text.size())
        return std::nullopt;
    long value = std::strtol(text.c_str() + start, nullptr, 10);
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    return value;
}
