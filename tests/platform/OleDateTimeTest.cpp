/*
 * Checks COleDateTime as a day count from 30 December 1899, in both directions between calendar
 * parts and the stored number. One table of dates drives an encoding and a decoding test, and a
 * second table feeds parts that must be refused. Single tests cover rounding, status, conversion
 * from time_t, comparison and formatting. The expected values for local time and for most
 * formatted text come from the C library, so those tests hold in whatever time zone they run.
 * Dates before the epoch get special attention, because there the number does not grow with time
 * within a day.
 */
#include "platform/OleDateTime.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// One moment written both as calendar parts and as its number, so the same row serves encoding and
// decoding.
struct DateCase {
    int year, month, day, hour, minute, second;
    // The whole part counts days from the epoch and the fraction is the time of day: 45292.75 is 1
    // January 2024 at 18:00.
    double oleDate;
    int dayOfWeek; // 1 = Sunday
};

// Carries no state; it only ties the two tests below to the table, so each row runs through both.
class OleDateTimeDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(OleDateTimeDates, EncodesTheDayCountSinceDecember30Of1899)
{
    const DateCase& c = GetParam();
    COleDateTime value(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(COleDateTime::valid, value.GetStatus());
    // One second is about 1.16e-5 of a day, so this tolerance forgives floating-point error but
    // not a wrong second.
    EXPECT_NEAR(c.oleDate, value.m_dt, 1e-9);
}

TEST_P(OleDateTimeDates, DecodesEveryPartOfTheDayCount)
{
    const DateCase& c = GetParam();
    COleDateTime value = COleDateTime::FromOleDate(c.oleDate);
    EXPECT_EQ(c.year, value.GetYear());
    EXPECT_EQ(c.month, value.GetMonth());
    EXPECT_EQ(c.day, value.GetDay());
    EXPECT_EQ(c.hour, value.GetHour());
    EXPECT_EQ(c.minute, value.GetMinute());
    EXPECT_EQ(c.second, value.GetSecond());
    EXPECT_EQ(c.dayOfWeek, value.GetDayOfWeek());
}

// The rows for years 100 and 9999 are the two ends of the accepted range. For -1.25 the whole part
// goes back one day to 29 December and 0.25 is still 06:00 counted forward, not 18:00. The row for
// 1 March 1900 guards the leap rule: 1 January is 2, January adds 31 and February 28, which gives
// 61.
INSTANTIATE_TEST_SUITE_P(
    Dates, OleDateTimeDates,
    ::testing::Values(DateCase{1899, 12, 30, 0, 0, 0, 0.0, 7},        // the epoch, a Saturday
                      DateCase{1899, 12, 30, 6, 0, 0, 0.25, 7},
                      DateCase{1899, 12, 31, 0, 0, 0, 1.0, 1},
                      DateCase{1900, 1, 1, 0, 0, 0, 2.0, 2},
                      DateCase{1900, 3, 1, 0, 0, 0, 61.0, 5},         // 1900 was no leap year
                      DateCase{2000, 1, 1, 0, 0, 0, 36526.0, 7},
                      DateCase{2000, 2, 29, 12, 0, 0, 36585.5, 3},
                      DateCase{2024, 1, 1, 18, 0, 0, 45292.75, 2},
                      DateCase{2026, 12, 31, 23, 59, 59, 46387.0 + 86399.0 / 86400.0, 5},
                      // Before the epoch the time of day is the fraction taken absolutely.
                      DateCase{1899, 12, 29, 6, 0, 0, -1.25, 6},
                      DateCase{1899, 12, 29, 18, 0, 0, -1.75, 6},
                      DateCase{1800, 1, 1, 0, 0, 0, -36522.0, 4},
                      DateCase{100, 1, 1, 0, 0, 0, -657434.0, 6},
                      DateCase{9999, 12, 31, 0, 0, 0, 2958465.0, 6}));

// With a whole part of zero the sign moves no day, so -0.25 and 0.25 are the same moment, 06:00 on
// the epoch day. They must also compare equal although the numbers differ.
TEST(OleDateTime, NegativeFractionBelowOneDayMeansTheEpochDay)
{
    COleDateTime value = COleDateTime::FromOleDate(-0.25);
    EXPECT_EQ(1899, value.GetYear());
    EXPECT_EQ(12, value.GetMonth());
    EXPECT_EQ(30, value.GetDay());
    EXPECT_EQ(6, value.GetHour());
    EXPECT_TRUE(value == COleDateTime::FromOleDate(0.25));
}

TEST(OleDateTime, RoundsToTheNearestSecondAcrossMidnight)
{
    // 0.9999999 of a day is 86399.991 seconds, which rounds to 86400, so the carry has to reach
    // the date and not stop at an hour of 24.
    COleDateTime late = COleDateTime::FromOleDate(0.9999999);
    EXPECT_EQ(31, late.GetDay());
    EXPECT_EQ(0, late.GetHour());
    // The carry goes forward in time here too, to 30 December, although the number itself would
    // have to rise from below -1 to 0.
    COleDateTime lateBefore = COleDateTime::FromOleDate(-1.9999999); // 29 Dec 1899 23:59:59.99
    EXPECT_EQ(30, lateBefore.GetDay());
    EXPECT_EQ(0, lateBefore.GetHour());
}

// Parts that form no date; no number goes with them because none may result.
struct InvalidCase {
    int year, month, day, hour, minute, second;
};

class OleDateTimeInvalid : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(OleDateTimeInvalid, OutOfRangePartsGiveAnInvalidValue)
{
    const InvalidCase& c = GetParam();
    COleDateTime value;
    // A refusal shows in several ways at once: SetDateTime returns 1, the status turns invalid,
    // the getters give -1 and Format gives an empty text.
    EXPECT_EQ(1, value.SetDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second));
    EXPECT_EQ(COleDateTime::invalid, value.GetStatus());
    EXPECT_EQ(-1, value.GetYear());
    EXPECT_EQ(-1, value.GetDayOfWeek());
    EXPECT_TRUE(value.Format("%d.%m.%Y").IsEmpty());
}

// Each row breaks one rule and keeps the other parts valid, so a missing check shows up by itself.
// 29 February 2023 and 31 April need the length of the month, not just a limit of 31. Hour 24 and
// second 60 lie just past their ranges, and years 99 and 10000 just outside 100 to 9999.
INSTANTIATE_TEST_SUITE_P(Parts, OleDateTimeInvalid,
                         ::testing::Values(InvalidCase{2023, 2, 29, 0, 0, 0}, InvalidCase{2024, 13, 1, 0, 0, 0},
                                           InvalidCase{2024, 0, 1, 0, 0, 0}, InvalidCase{2024, 4, 31, 0, 0, 0},
                                           InvalidCase{2024, 1, 1, 24, 0, 0}, InvalidCase{2024, 1, 1, 0, 60, 0},
                                           InvalidCase{2024, 1, 1, 0, 0, 60}, InvalidCase{99, 1, 1, 0, 0, 0},
                                           InvalidCase{10000, 1, 1, 0, 0, 0}));

TEST(OleDateTime, DefaultIsTheValidEpoch)
{
    COleDateTime value;
    EXPECT_EQ(COleDateTime::valid, value.GetStatus());
    // An exact comparison is right here, as zero is the epoch itself and no arithmetic is
    // involved.
    EXPECT_EQ(0.0, value.m_dt);
    EXPECT_EQ(1899, value.GetYear());
}

TEST(OleDateTime, SetDateTimeReturnsZeroAndReplacesTheValue)
{
    COleDateTime value;
    // Zero means success, the opposite of the 1 that refused parts give.
    EXPECT_EQ(0, value.SetDateTime(2026, 12, 31, 8, 30, 15));
    EXPECT_EQ(2026, value.GetYear());
    EXPECT_EQ(30, value.GetMinute());
    EXPECT_EQ(15, value.GetSecond());
}

TEST(OleDateTime, NullStatusReadsAsNoDate)
{
    COleDateTime value(2024, 5, 6, 0, 0, 0);
    // The date set above is a good one, so only the status can make the getters and Format report
    // nothing.
    value.SetStatus(COleDateTime::null);
    EXPECT_EQ(-1, value.GetYear());
    EXPECT_TRUE(value.Format("%Y").IsEmpty());
}

TEST(OleDateTime, CTimeValueIsTakenAsLocalTime)
{
    // In UTC these are the start of 1970, 1 January 1971 at 01:02:03 and the last second of 2025.
    // Two of them lie at a year's edge, so a zone away from UTC can move the local year as well.
    for (std::time_t t : {std::time_t(0), std::time_t(86400 * 365 + 3723), std::time_t(1767225599)}) {
        std::tm local{};
        ASSERT_NE(nullptr, localtime_r(&t, &local));
        COleDateTime value(t);
        // The C structure counts years from 1900 and months and weekdays from zero, while the
        // class uses the full year and counts from one.
        EXPECT_EQ(local.tm_year + 1900, value.GetYear());
        EXPECT_EQ(local.tm_mon + 1, value.GetMonth());
        EXPECT_EQ(local.tm_mday, value.GetDay());
        EXPECT_EQ(local.tm_hour, value.GetHour());
        EXPECT_EQ(local.tm_min, value.GetMinute());
        EXPECT_EQ(local.tm_sec, value.GetSecond());
        EXPECT_EQ(local.tm_wday + 1, value.GetDayOfWeek());
    }
}

TEST(OleDateTime, CurrentTimeIsTodayInLocalTime)
{
    // The clock may move on between the calls, so the value is held between two readings instead
    // of being compared with one.
    const std::time_t before = std::time(nullptr);
    COleDateTime now = COleDateTime::GetCurrentTime();
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(now, COleDateTime(before));
    EXPECT_LE(now, COleDateTime(after));
}

TEST(OleDateTime, FormatUsesStrftimeConversions)
{
    COleDateTime value(2026, 3, 7, 9, 5, 4);
    EXPECT_EQ(CString("07.03.2026"), value.Format("%d.%m.%Y"));
    EXPECT_EQ(CString("2026-03-07 09:05:04"), value.Format("%Y-%m-%d %H:%M:%S"));
    // The day of the year in three digits: 31 + 28 + 7 = 66.
    EXPECT_EQ(CString("066"), value.Format("%j"));
    EXPECT_EQ(CString("6"), value.Format("%w")); // Saturday
    EXPECT_EQ(CString("29.12.1899 06:00"), COleDateTime::FromOleDate(-1.25).Format("%d.%m.%Y %H:%M"));
}

// The numeric formats are written without strftime; every format gives what strftime gives, across the
// whole range of dates and formats that mix numeric fields with text, %% and other conversions.
TEST(OleDateTime, FormatGivesStrftimesTextForEveryDateAndFormat)
{
    // Purely numeric formats stand beside ones with names of days and months, literal text and a
    // doubled percent sign, so both ways of formatting are compared.
    const char* const formats[] = {"%d.%m.%Y",       "%d.%m.%Y %H:%M:%S", "%Y-%m-%d %H:%M:%S", "%H:%M",
                                   "am %d. um %H Uhr", "100%% %Y",          "%d.%m.%y",          "%A, %d. %B %Y",
                                   "%Y%m%d%H%M%S",   "%j/%w"};
    std::vector<COleDateTime> dates = {COleDateTime(100, 1, 1, 0, 0, 0),      COleDateTime(999, 12, 31, 23, 59, 59),
                                       COleDateTime(1899, 12, 30, 0, 0, 0),   COleDateTime(2026, 3, 7, 9, 5, 4),
                                       COleDateTime(9999, 12, 31, 23, 59, 59), COleDateTime::FromOleDate(-1.25)};
    // Steps of about 1807.7 days from 1 January 100 reach roughly 2956220 at the last index, still
    // below 2958465, the last valid day. The second term shifts the time of day in a cycle of
    // seven.
    for (int i = 0; i < 2000; ++i)
        dates.push_back(COleDateTime::FromOleDate(-657434.0 + i * 1807.731 + i % 7 * 0.1234567));
    for (const COleDateTime& date : dates) {
        // The structure is filled from the value's own getters, so this compares formatting alone;
        // wrong getters would mislead both sides alike. Weekday and day of the year have to be set
        // by hand, since strftime does not work them out from the date.
        std::tm tm{};
        tm.tm_year = date.GetYear() - 1900;
        tm.tm_mon = date.GetMonth() - 1;
        tm.tm_mday = date.GetDay();
        tm.tm_hour = date.GetHour();
        tm.tm_min = date.GetMinute();
        tm.tm_sec = date.GetSecond();
        tm.tm_wday = date.GetDayOfWeek() - 1;
        tm.tm_yday = date.GetDayOfYear() - 1;
        // Negative means that daylight saving is unknown; none of the formats prints a zone.
        tm.tm_isdst = -1;
        for (const char* format : formats) {
            char expected[256];
            const size_t n = std::strftime(expected, sizeof expected, format, &tm);
            ASSERT_EQ(std::string(expected, n), date.Format(format).Str()) << format << " " << date.GetYear();
        }
    }
}

TEST(OleDateTime, ComparesMomentsAlsoBeforeTheEpoch)
{
    const COleDateTime morning = COleDateTime::FromOleDate(-1.25); // 29 Dec 1899 06:00
    const COleDateTime evening = COleDateTime::FromOleDate(-1.75); // 29 Dec 1899 18:00
    EXPECT_LT(morning, evening); // although -1.25 > -1.75 as numbers
    // The day after comes later than the evening before it, so the order also holds across the
    // epoch.
    EXPECT_GT(COleDateTime(1899, 12, 30, 0, 0, 0), evening);
    EXPECT_TRUE(COleDateTime(2024, 1, 1, 0, 0, 0) == COleDateTime(2024, 1, 1, 0, 0, 0));
    EXPECT_TRUE(COleDateTime(2024, 1, 1, 0, 0, 0) != COleDateTime(2024, 1, 2, 0, 0, 0));
    EXPECT_LE(COleDateTime(2024, 1, 1, 0, 0, 0), COleDateTime(2024, 1, 1, 0, 0, 0));
}

TEST(OleDateTime, EqualityNeedsTheSameStatus)
{
    COleDateTime a(2024, 1, 1, 0, 0, 0);
    // The copy has the same date, so the changed status alone must make the two unequal.
    COleDateTime b(a);
    b.SetStatus(COleDateTime::null);
    EXPECT_FALSE(a == b);
}

} // namespace
