#include "platform/TextFormat.h"

#include "platform/Amount.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

int ReadPart(const std::string& text)
{
    return std::atoi(text.c_str());
}

std::string Take(const std::string& text, std::size_t start, std::size_t count = std::string::npos)
{
    return start < text.size() ? text.substr(start, count) : std::string();
}

} // namespace

CString IntToStr(int value)
{
    return CString(std::to_string(value));
}

bool AppendFixedPoint(std::string& out, double value, int decimals)
{
    // to_chars never consults the locale, so the decimal separator is always a point.
    char buffer[512];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return false;
    out.append(buffer, end);
    return true;
}

CString DoubleToStr(double value, int decimals)
{
    std::string text;
    return AppendFixedPoint(text, value, decimals) ? CString(std::move(text)) : CString();
}

CString DateToStr(const COleDateTime& date)
{
    return date.Format("%d.%m.%Y");
}

CString DatePtrToStr(const COleDateTime* date)
{
    return date ? DateToStr(*date) : CString();
}

COleDateTime ParseDateTime(const CString& text)
{
    const std::string& t = text.Str();
    std::string month, year, timePart;
    const std::size_t firstDot = t.find('.');
    if (firstDot != std::string::npos) {
        const std::size_t secondDot = t.find('.', firstDot + 1);
        month = secondDot == std::string::npos ? Take(t, firstDot + 1) : Take(t, firstDot + 1, secondDot - firstDot - 1);
        if (secondDot != std::string::npos) {
            year = Take(t, secondDot + 1, 4);
            timePart = Take(t, secondDot + 1 + 4 + 1);
        }
    }
    std::string rest;
    if (const std::size_t colon = timePart.find(':'); colon != std::string::npos)
        rest = timePart.substr(colon + 1);
    const int day = ReadPart(Take(t, 0, 2));
    const int hour = ReadPart(Take(timePart, 0, 2));
    const int minute = ReadPart(Take(rest, 0, 2));
    const int second = ReadPart(rest.size() > 2 ? rest.substr(rest.size() - 2) : rest);

    COleDateTime result;
    result.SetDateTime(ReadPart(year), ReadPart(month), day, hour, minute, second);
    return result;
}

short CompareDateStrings(const CString& a, const CString& b, bool ascending)
{
    const COleDateTime first = ParseDateTime(a);
    const COleDateTime second = ParseDateTime(b);
    const bool firstValid = first.GetStatus() == COleDateTime::valid;
    const bool secondValid = second.GetStatus() == COleDateTime::valid;
    int order = 0;
    if (!firstValid || !secondValid)
        order = firstValid == secondValid ? 0 : (firstValid ? 1 : -1);
    else if (first < second)
        order = -1;
    else if (second < first)
        order = 1;
    return static_cast<short>(ascending ? order : -order);
}

double Round2(double value)
{
    // A value outside the range of amounts (one another program stored, or no finite number) is no amount to
    // round: scaled by 100 it would overflow to infinity or come back as a neighbouring double, and a value
    // read and rounded would differ from the same value read again and compared.
    if (!(std::fabs(value) < kAmountLimit))
        return value;
    // Divided, not multiplied by 0.01: the result is the double nearest to the cents, the one that reading
    // the shown amount gives.
    return std::floor(value * 100.0 + 0.5) / 100.0;
}

void CCentSum::Add(double amount)
{
    long long cents = 0;
    if (AmountToCents(amount, &cents))
        m_cents += cents;
}
