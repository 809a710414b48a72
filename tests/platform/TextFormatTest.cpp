// Number and date texts, date texts of lists and their sort order, rounding.
#include "platform/TextFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(TextFormatTest, NumbersAndDatesFormat)
{
    EXPECT_EQ(IntToStr(-1), "-1");
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(2147483647), "2147483647");

    // 0.005 is stored slightly above the half and so becomes 0.01; 0.125 is stored exactly, a true
    // tie, and goes to the even digit, 0.12. Round2 below takes such halves up instead. A small
    // negative value keeps its sign even when only zeros remain.
    const std::pair<double, const char*> doubles[] = {
        {3, "3.00"}, {-1234.5, "-1234.50"}, {1234.5, "1234.50"}, {0.005, "0.01"}, {0.125, "0.12"},
        {1e9 + 0.25, "1000000000.25"}, {-0.001, "-0.00"},
    };
    for (const auto& [value, text] : doubles)
        EXPECT_EQ(DoubleToStr(value), text) << value;

    // The time of day is dropped from the text, and a null pointer gives an empty one.
    EXPECT_EQ(DateToStr(COleDateTime(2008, 3, 5, 14, 0, 0)), "05.03.2008");
    EXPECT_EQ(DatePtrToStr(nullptr), "");
    const COleDateTime date(1999, 12, 31, 0, 0, 0);
    EXPECT_EQ(DatePtrToStr(&date), "31.12.1999");
}

struct ParseCase {
    const char* text;
    // The defaults let an invalid case name only its text and the year 0.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0; // year 0: invalid
};

TEST(TextFormatTest, ParseDateTimeReadsByPosition)
{
    // Day and month may have one digit. Values outside the calendar or the clock are refused
    // rather than carried over: 29.02.2023 does not become 1 March, nor 24:00:00 the next day.
    const ParseCase cases[] = {
        {"05.03.2008 14:25:36", 2008, 3, 5, 14, 25, 36},
        {"05.03.2008", 2008, 3, 5, 0, 0, 0},
        {"05.03.2008 10:30", 2008, 3, 5, 10, 30, 30}, // no seconds: the minutes once more
        {"5.3.2008 09:07:08", 2008, 3, 5, 9, 7, 8},
        {"29.02.2024 23:59:59", 2024, 2, 29, 23, 59, 59},
        {"", 0},
        {"29.02.2023", 0},
        {"32.01.2020", 0},
        {"01.13.2020", 0},
        {"01.01.2020 24:00:00", 0},
        {"heute", 0},
        {"01.01", 0},
    };
    for (const ParseCase& c : cases) {
        const COleDateTime value = ParseDateTime(c.text);
        if (c.year == 0) {
            EXPECT_EQ(value.GetStatus(), COleDateTime::invalid) << c.text;
            continue;
        }
        ASSERT_EQ(value.GetStatus(), COleDateTime::valid) << c.text;
        EXPECT_EQ(value, COleDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second)) << c.text;
    }
}

// std::sort has undefined behaviour if its comparison is not a strict weak order, so every pair
// and triple of the texts is tried in both directions.
TEST(TextFormatTest, CompareDateStringsIsAStrictWeakOrder)
{
    // The list mixes equal moments written differently (01.01.2020 with and without 00:00:00),
    // texts that are no date, and a very early date that must still differ from them.
    const CString texts[] = {
        "01.01.2020",          "01.01.2020 00:00:00", "31.12.2019 23:59:59", "02.01.2020 08:00:00",
        "02.01.2020 08:00",    "15.06.2021",          "",                    "31.02.2020",
        "kein Datum",          "01.01.1900",
    };
    for (const bool ascending : {true, false}) {
        const auto less = [&](const CString& a, const CString& b) { return CompareDateStrings(a, b, ascending) < 0; };
        for (const CString& a : texts) {
            EXPECT_FALSE(less(a, a)) << a.Str();
            EXPECT_EQ(CompareDateStrings(a, a, ascending), 0) << a.Str();
            for (const CString& b : texts) {
                // Swapping the arguments must flip the sign, so two texts can never both come
                // before each other.
                EXPECT_EQ(CompareDateStrings(a, b, ascending), -CompareDateStrings(b, a, ascending))
                    << a.Str() << " / " << b.Str();
                for (const CString& c : texts) {
                    if (less(a, b) && less(b, c)) {
                        EXPECT_TRUE(less(a, c)) << a.Str() << " < " << b.Str() << " < " << c.Str();
                    }
                    // Equivalent means that neither text sorts before the other; the texts
                    // themselves may differ.
                    const bool abEqual = !less(a, b) && !less(b, a);
                    const bool bcEqual = !less(b, c) && !less(c, b);
                    // This would fail if a text without a date counted as equal to every date:
                    // 01.01.1900 and 15.06.2021 would both match the empty text, yet one sorts
                    // before the other.
                    if (abEqual && bcEqual) {
                        EXPECT_TRUE(!less(a, c) && !less(c, a)) << a.Str() << " ~ " << b.Str() << " ~ " << c.Str();
                    }
                }
            }
        }
    }

    EXPECT_EQ(CompareDateStrings("31.12.2019", "01.01.2020", true), -1);
    EXPECT_EQ(CompareDateStrings("31.12.2019", "01.01.2020", false), 1);
    EXPECT_EQ(CompareDateStrings("", "01.01.2020", true), -1) << "no date sorts first";
    // Descending order reverses the place of undated texts too, so they go last.
    EXPECT_EQ(CompareDateStrings("", "01.01.2020", false), 1);
    EXPECT_EQ(CompareDateStrings("", "Unsinn", true), 0);

    std::vector<CString> sorted(std::begin(texts), std::end(texts));
    std::sort(sorted.begin(), sorted.end(),
              [](const CString& a, const CString& b) { return CompareDateStrings(a, b, false) < 0; });
    // Only the front is checked: it has no equal in the list, whereas std::sort may leave
    // equivalent texts in any order.
    EXPECT_EQ(sorted.front(), "15.06.2021");
}

TEST(TextFormatTest, Round2RoundsHalvesUp)
{
    // 2.125 and -0.125 are exact in binary, so they are real halves. Up means towards positive
    // infinity: -12.5 hundredths become -12, not -13.
    const std::pair<double, double> cases[] = {{2.125, 2.13}, {-0.125, -0.12}, {1.0, 1.0}, {0.004, 0.0}, {-2.5, -2.5}};
    for (const auto& [value, expected] : cases)
        EXPECT_DOUBLE_EQ(Round2(value), expected) << value;
    // Outside the range of amounts a value is its own rounding: scaled, 1e308 would become infinity, and a
    // stored value rounded would no longer equal itself read again.
    for (const double huge : {1e308, -1e308, 1e13 + 0.125, 123456789012345.67, HUGE_VAL})
        EXPECT_EQ(Round2(huge), huge) << huge;
}

TEST(TextFormatTest, CentSumAddsEachTermAsShown)
{
    // Added as doubles, ten times 0.1 is 0.9999999999999999; in cents it is one exactly.
    CCentSum tenths;
    for (int i = 0; i < 10; ++i)
        tenths.Add(0.1);
    // The comparison is exact on purpose: EXPECT_DOUBLE_EQ tolerates a few units in the last place
    // and would also accept 0.9999999999999999.
    EXPECT_EQ(tenths.Value(), 1.0);
    // Each term counts as it is shown: 0.125 shows as 0.13, twice that is 0.26 (not 0.25).
    CCentSum shown;
    shown.Add(0.125);
    shown.Add(0.125);
    // In cents the sum is 13 + 13 + 1999999999 = 2000000025; with unrounded terms the text would
    // end in .24.
    shown.Add(19999999.99);
    EXPECT_EQ(DoubleToStr(shown.Value()), "20000000.25");
    // A NaN added to a plain double sum would turn it into NaN for good; here the total stays as
    // it was.
    shown.Add(std::nan(""));
    EXPECT_EQ(DoubleToStr(shown.Value()), "20000000.25");
}

} // namespace
