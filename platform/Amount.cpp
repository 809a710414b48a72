#include "platform/Amount.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The parts of a typed number: its sign, its digits before the comma (without grouping points) and after.
struct SNumberParts {
    bool negative = false;
    std::string whole;
    std::string fraction;
};

EAmountRead Split(std::string_view text, SNumberParts* parts)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return EAmountRead::Empty;
    if (text.front() == '+' || text.front() == '-') {
        parts->negative = text.front() == '-';
        text.remove_prefix(1);
    }
    for (const char c : text)
        if (!IsDigit(c) && c != '.' && c != ',')
            return EAmountRead::NotANumber;

    std::size_t pos = 0;
    std::size_t group = 0; // digits since the last point (or the start)
    bool grouped = false;
    bool misplaced = false;
    for (; pos < text.size() && text[pos] != ','; ++pos) {
        if (IsDigit(text[pos])) {
            parts->whole += text[pos];
            ++group;
            continue;
        }
        // A point closes a group: the first of one to three digits, every later one of exactly three.
        if (group == 0 || group > 3 || (grouped && group != 3))
            misplaced = true;
        grouped = true;
        group = 0;
    }
    if (grouped && group != 3)
        misplaced = true;
    if (pos < text.size()) {
        for (++pos; pos < text.size() && IsDigit(text[pos]); ++pos)
            parts->fraction += text[pos];
        // A second comma, or a point after the comma.
        if (pos < text.size())
            misplaced = true;
    }
    if (misplaced)
        return EAmountRead::Misplaced;
    if (parts->whole.empty() && parts->fraction.empty())
        return EAmountRead::NotANumber;
    return EAmountRead::Ok;
}

// The text of a number of units of the last decimal (its digits without sign): the whole part grouped by
// points, a decimal comma before the last decimals digits, the minus sign in front unless it is zero.
std::string GroupedText(bool negative, std::string digits, int decimals)
{
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    const std::size_t wholeSize = digits.size() - static_cast<std::size_t>(decimals);
    std::string text;
    if (negative && digits.find_first_not_of('0') != std::string::npos)
        text += '-';
    for (std::size_t i = 0; i < wholeSize; ++i) {
        if (i > 0 && (wholeSize - i) % 3 == 0)
            text += '.';
        text += digits[i];
    }
    if (decimals > 0)
        text.append(",").append(digits, wholeSize, std::string::npos);
    return text;
}

} // namespace

EAmountRead ReadAmount(std::string_view text, double* value)
{
    SNumberParts parts;
    const EAmountRead result = Split(text, &parts);
    if (result != EAmountRead::Ok)
        return result;
    // Leading zeros say nothing, and a whole part this long is far beyond the range.
    const std::size_t significant = parts.whole.find_first_not_of('0');
    const bool wholeZero = significant == std::string::npos;
    if (!wholeZero && parts.whole.size() - significant > 15)
        return EAmountRead::OutOfRange;
    // from_chars reads a decimal point whatever the locale says, and gives the double nearest to the text.
    std::string plain = (parts.negative ? "-" : "") + (wholeZero ? std::string("0") : parts.whole.substr(significant));
    if (!parts.fraction.empty())
        plain += "." + parts.fraction;
    double number = 0.0;
    const std::from_chars_result read = std::from_chars(plain.data(), plain.data() + plain.size(), number);
    if (read.ec == std::errc::result_out_of_range && wholeZero)
        number = 0.0; // a fraction too small for a double is nothing
    else if (read.ec != std::errc() || read.ptr != plain.data() + plain.size())
        return EAmountRead::NotANumber;
    long long cents = 0;
    if (!AmountToCents(number, &cents))
        return EAmountRead::OutOfRange;
    *value = number;
    return EAmountRead::Ok;
}

EAmountRead ReadWholeNumber(std::string_view text, long long* value)
{
    SNumberParts parts;
    const EAmountRead result = Split(text, &parts);
    if (result != EAmountRead::Ok)
        return result;
    if (parts.fraction.find_first_not_of('0') != std::string::npos)
        return EAmountRead::Fraction;
    const std::size_t significant = parts.whole.find_first_not_of('0');
    if (significant == std::string::npos) {
        *value = 0;
        return EAmountRead::Ok;
    }
    const std::string digits = parts.whole.substr(significant);
    // Thirteen digits at most: the range of amounts, far inside that of long long.
    if (digits.size() > 13)
        return EAmountRead::OutOfRange;
    long long number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    *value = parts.negative ? -number : number;
    return EAmountRead::Ok;
}

std::string AmountRefusal(EAmountRead result, bool wholeNumber)
{
    switch (result) {
    case EAmountRead::NotANumber:
        return wholeNumber ? "Bitte geben Sie eine ganze Zahl ein." : "Bitte geben Sie eine Zahl ein.";
    case EAmountRead::Misplaced:
        return "Der Punkt trennt nur Tausender, die Nachkommastellen folgen einem Komma (z. B. 1.234,56). Bitte "
               "geben Sie die Zahl so ein.";
    case EAmountRead::Fraction:
        return "Der Wert wird in ganzen Zahlen angegeben. Bitte geben Sie eine ganze Zahl ein.";
    case EAmountRead::OutOfRange:
        return "Die Zahl ist zu groß. Bitte geben Sie eine Zahl unter 10.000.000.000.000 ein.";
    case EAmountRead::Ok:
    case EAmountRead::Empty:
        break;
    }
    return std::string();
}

bool AmountToCents(double amount, long long* cents)
{
    if (!std::isfinite(amount))
        return false;
    const double rounded = std::floor(amount * 100.0 + 0.5);
    if (std::fabs(rounded) >= kAmountLimit * 100.0)
        return false;
    *cents = static_cast<long long>(rounded);
    return true;
}

std::string FormatAmount(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::string();
    decimals = std::clamp(decimals, 0, 9);
    // Halves up, as the stored amounts are rounded: the field shows what a save keeps. The rounded value
    // counts units of the last decimal; below the range's limit it is a whole number a double holds
    // exactly, and its digits are written as they are, never through a second binary rounding.
    const double scale = std::pow(10.0, decimals);
    const double units = std::floor(value * scale + 0.5);
    if (!(std::fabs(units) < kAmountLimit * scale))
        return std::string();
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(units), std::chars_format::fixed, 0);
    if (error != std::errc())
        return std::string();
    return GroupedText(units < 0, std::string(buffer, end), decimals);
}

std::string FormatCents(long long cents)
{
    const long long limit = static_cast<long long>(kAmountLimit) * 100;
    if (cents <= -limit || cents >= limit)
        return std::string();
    return GroupedText(cents < 0, std::to_string(cents < 0 ? -cents : cents), 2);
}
