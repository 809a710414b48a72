#include "platform/Amount.h"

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

} // namespace

EAmountRead ReadAmount(std::string_view text, double* value)
{
    SNumberParts parts;
    const EAmountRead result = Split(text, &parts);
    if (result != EAmountRead::Ok)
        return result;
    // from_chars reads a decimal point whatever the locale says.
    std::string plain = (parts.negative ? "-" : "") + (parts.whole.empty() ? std::string("0") : parts.whole);
    if (!parts.fraction.empty())
        plain += "." + parts.fraction;
    double number = 0.0;
    const std::from_chars_result read = std::from_chars(plain.data(), plain.data() + plain.size(), number);
    if (read.ec != std::errc() || !std::isfinite(number))
        return EAmountRead::NotANumber;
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
    const std::string plain = (parts.negative ? "-" : "") + (parts.whole.empty() ? std::string("0") : parts.whole);
    long long number = 0;
    const std::from_chars_result read = std::from_chars(plain.data(), plain.data() + plain.size(), number);
    if (read.ec != std::errc())
        return EAmountRead::NotANumber;
    *value = number;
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
    case EAmountRead::Ok:
    case EAmountRead::Empty:
        break;
    }
    return std::string();
}

std::string FormatAmount(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::string();
    if (decimals < 0)
        decimals = 0;
    // Halves up, as the stored amounts are rounded: the field shows what a save keeps.
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::floor(value * scale + 0.5) / scale;
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return std::string();
    std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);

    std::string text;
    if (negative && digits.find_first_not_of("0.") != std::string_view::npos)
        text += '-';
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += '.';
        text += whole[i];
    }
    if (!fraction.empty())
        text.append(",").append(fraction);
    return text;
}
