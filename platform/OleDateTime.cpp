/*
 * Converts between calendar fields and the double m_dt, with whole days from integer arithmetic
 * and the time of day as a fraction of 86400 seconds. The constructors that take fields or a
 * time_t go through SetDateTime, while FromOleDate accepts a raw number. The getters and Format
 * read through Decode, which tests status and range again because both data members are public.
 * Comparisons use Linear instead, since the raw doubles run backwards within a day before the
 * epoch.
 */
#include "platform/OleDateTime.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Day numbers relative to the OLE epoch 30 December 1899 (proleptic Gregorian calendar).
constexpr long long kEpochFrom1970 = 25569; // days from 1899-12-30 to 1970-01-01
constexpr double kMinDate = -657434.0;      // 0100-01-01
constexpr double kMaxDate = 2958466.0;      // 10000-01-01, exclusive

// Counts years from March, so that the leap day is the last day of a year, in eras of 400 years
// with 146097 days each. For 1 January 1900, y becomes 1899, era 4, yoe 299, doy 306 and doe
// 109513, which gives 584388 + 109513 - 719468 + 25569 = 2.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468 + kEpochFrom1970;
}

// The inverse of DaysFromCivil. Day 2 gives z 693901, era 4, doe 109513, yoe 299, doy 306 and mp
// 10, hence 1 January; the year is 299 + 1600, plus 1 because January and February belong to the
// March year before.
void CivilFromDays(long long oleDays, int& year, int& month, int& day)
{
    const long long z = oleDays - kEpochFrom1970 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The three corrections take the leap days out of doe, so that dividing by 365 does not run
    // into the next year too early.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
}

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Indexes the table with m - 1, so the month must already be known to lie in 1 to 12.
int DaysInMonth(int y, int m)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The moment as a monotonic day count: day plus the absolute time-of-day fraction.
double Linear(double dt)
{
    // 18:00 on day -1 is stored as -1.75 and becomes -0.25, 06:00 is stored as -1.25 and becomes
    // -0.75: the later time is the larger number again. Values from 0 up stay as they are.
    const double day = std::trunc(dt);
    return day + std::fabs(dt - day);
}

} // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(std::time_t time)
{
    std::tm tm{};
    // localtime_r fails when the year does not fit into tm; m_dt then keeps its default 0.0.
    if (!localtime_r(&time, &tm)) {
        m_status = invalid;
        return;
    }
    SetDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

COleDateTime COleDateTime::FromOleDate(double date)
{
    COleDateTime result;
    result.m_dt = date;
    // A refused number stays in m_dt, unlike in SetDateTime, which resets it to 0.0.
    result.m_status = (std::isfinite(date) && date >= kMinDate && date < kMaxDate) ? valid : invalid;
    return result;
}

COleDateTime COleDateTime::GetCurrentTime()
{
    return COleDateTime(std::time(nullptr));
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // The month is tested before the day because DaysInMonth relies on it; the || chain stops
    // before that call when the month is wrong.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)
        || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the epoch the time moves the value away from zero: 28 December 1899 18:00 is day -2
    // and is stored as -2.75.
    m_dt = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
    m_status = valid;
    return 0;
}

bool COleDateTime::Decode(Parts& parts) const
{
    if (m_status != valid || !std::isfinite(m_dt) || m_dt < kMinDate || m_dt >= kMaxDate)
        return false;
    const double dayPart = std::trunc(m_dt);
    long long day = static_cast<long long>(dayPart);
    // Most seconds have no exact binary fraction, so cutting off instead of rounding could show a
    // time one second too early.
    long long seconds = std::llround(std::fabs(m_dt - dayPart) * 86400.0);
    // Stepping up is right for negative days too: -1.999999 lies just before the end of day -1 and
    // becomes day 0 at 00:00.
    if (seconds >= 86400) { // rounded up to midnight: the next calendar day
        seconds -= 86400;
        ++day;
    }
    CivilFromDays(day, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    // 30 December 1899 (day 0) was a Saturday (7).
    parts.dayOfWeek = static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;
    parts.dayOfYear = static_cast<int>(day - DaysFromCivil(parts.year, 1, 1)) + 1;
    return true;
}

// The getters can use -1 for "no value" because Decode yields no negative part.
int COleDateTime::GetYear() const
{
    Parts p;
    return Decode(p) ? p.year : -1;
}

int COleDateTime::GetMonth() const
{
    Parts p;
    return Decode(p) ? p.month : -1;
}

int COleDateTime::GetDay() const
{
    Parts p;
    return Decode(p) ? p.day : -1;
}

int COleDateTime::GetHour() const
{
    Parts p;
    return Decode(p) ? p.hour : -1;
}

int COleDateTime::GetMinute() const
{
    Parts p;
    return Decode(p) ? p.minute : -1;
}

int COleDateTime::GetSecond() const
{
    Parts p;
    return Decode(p) ? p.second : -1;
}

int COleDateTime::GetDayOfWeek() const
{
    Parts p;
    return Decode(p) ? p.dayOfWeek : -1;
}

int COleDateTime::GetDayOfYear() const
{
    Parts p;
    return Decode(p) ? p.dayOfYear : -1;
}

CString COleDateTime::Format(const char* format) const
{
    Parts p;
    if (!format || !*format || !Decode(p))
        return CString();
    // Lists format a date in every row: the numeric fields are written here, and only a format that
    // names anything else (a month's name, a weekday) goes to strftime, which asks the locale each time.
    std::string text;
    text.reserve(std::char_traits<char>::length(format) + 16);
    // The first unknown field clears this and ends the loop; the text built so far is dropped and
    // strftime formats the whole value anew.
    bool numeric = true;
    for (const char* f = format; numeric && *f; ++f) {
        if (*f != '%') {
            text += *f;
            continue;
        }
        const auto twoDigits = [&text](int v) {
            text += static_cast<char>('0' + v / 10 % 10);
            text += static_cast<char>('0' + v % 10);
        };
        // A format ending in a lone "%" meets the terminator here and takes the default branch.
        // The loop head tests numeric before *f, so nothing behind the terminator is read.
        switch (*++f) {
        case 'd': twoDigits(p.day); break;
        case 'm': twoDigits(p.month); break;
        case 'H': twoDigits(p.hour); break;
        case 'M': twoDigits(p.minute); break;
        case 'S': twoDigits(p.second); break;
        case 'Y': text += std::to_string(p.year); break;
        case '%': text += '%'; break;
        default: numeric = false; break;
        }
    }
    if (numeric)
        return CString(std::move(text));
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // strftime does not derive the weekday or the day of the year from the date, so both are
    // filled in, counted from 0 as tm wants them.
    tm.tm_wday = p.dayOfWeek - 1;
    tm.tm_yday = p.dayOfYear - 1;
    tm.tm_isdst = -1;
    // strftime gives 0 both for "too small" and for an empty result: grow a few times, then accept empty.
    std::vector<char> buffer(64 + 4 * std::char_traits<char>::length(format));
    // A format of 10 characters starts with 104 bytes and has 106496 at the sixth and last try.
    for (int attempt = 0; attempt < 6; ++attempt) {
        const std::size_t n = std::strftime(buffer.data(), buffer.size(), format, &tm);
        if (n > 0)
            return CString(std::string(buffer.data(), n));
        buffer.resize(buffer.size() * 4);
    }
    return CString();
}

bool COleDateTime::operator==(const COleDateTime& other) const
{
    if (m_status != other.m_status)
        return false;
    // Values that are not valid are equal by status alone, whatever m_dt holds. Valid ones are
    // compared exactly, so two that show the same second may still differ.
    return m_status != valid || Linear(m_dt) == Linear(other.m_dt);
}

// The status is not looked at, so callers sort out null and invalid values first. A NaN in m_dt
// compares as unordered.
std::partial_ordering COleDateTime::operator<=>(const COleDateTime& other) const
{
    return Linear(m_dt) <=> Linear(other.m_dt);
}
