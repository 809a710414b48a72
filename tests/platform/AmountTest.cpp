// Typed amounts and whole numbers with a decimal comma and grouping points, and amounts as they are shown.
#include "platform/Amount.h"

#include "platform/TextFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

constexpr EAmountRead kOk = EAmountRead::Ok;
constexpr EAmountRead kEmpty = EAmountRead::Empty;
constexpr EAmountRead kNoNumber = EAmountRead::NotANumber;
constexpr EAmountRead kMisplaced = EAmountRead::Misplaced;
constexpr EAmountRead kFraction = EAmountRead::Fraction;

// Each text goes through both readers, so a row states what a decimal field and a whole-number
// field make of the same typing. "10.125" is ten thousand one hundred twenty-five in both, while
// "10,125" is an amount but a Fraction for the whole-number reader. "19,00" stays acceptable as a
// whole number because its decimals are all zero.
TEST(AmountTest, ReadsGermanAmountsAndRefusesWhatItWouldHaveToGuess)
{
    const struct {
        const char* text;
        EAmountRead amount;
        double value;      // of the amount, when Ok
        EAmountRead whole; // the same text in a whole-number field
    } cases[] = {
        {"25.000", kOk, 25000, kOk},
        {"1.000", kOk, 1000, kOk},
        {"1.234,56", kOk, 1234.56, kFraction},
        {"1.234.567", kOk, 1234567, kOk},
        {"10,125", kOk, 10.125, kFraction},
        {"10.125", kOk, 10125, kOk},
        {" -3 ", kOk, -3, kOk},
        {"+7", kOk, 7, kOk},
        {",5", kOk, 0.5, kFraction},
        {"19,00", kOk, 19, kOk},
        {"0", kOk, 0, kOk},
        {"", kEmpty, 0, kEmpty},
        {"   ", kEmpty, 0, kEmpty},
        // A point before other than three digits: no decimal point, no silent scale.
        {"1.5", kMisplaced, 0, kMisplaced},
        {"1.23", kMisplaced, 0, kMisplaced},
        {"1.2345", kMisplaced, 0, kMisplaced},
        {"1234.567", kMisplaced, 0, kMisplaced},
        {"12.34.567", kMisplaced, 0, kMisplaced},
        {".500", kMisplaced, 0, kMisplaced},
        {"1,234.5", kMisplaced, 0, kMisplaced},
        {"1,2,3", kMisplaced, 0, kMisplaced},
        {"12x", kNoNumber, 0, kNoNumber},
        {"1e3", kNoNumber, 0, kNoNumber},
        {"1 000", kNoNumber, 0, kNoNumber},
        {"-", kNoNumber, 0, kNoNumber},
        {",", kNoNumber, 0, kNoNumber},
        {"--3", kNoNumber, 0, kNoNumber},
    };
    for (const auto& c : cases) {
        // -99 is the value of no row, so finding it afterwards proves that a refused text leaves
        // the caller's variable untouched.
        double amount = -99;
        EXPECT_EQ(ReadAmount(c.text, &amount), c.amount) << c.text;
        EXPECT_DOUBLE_EQ(amount, c.amount == kOk ? c.value : -99) << c.text;
        long long whole = -99;
        EXPECT_EQ(ReadWholeNumber(c.text, &whole), c.whole) << c.text;
        EXPECT_EQ(whole, c.whole == kOk ? static_cast<long long>(c.value) : -99) << c.text;
    }
    long long whole = 0;
    // Twenty digits, correctly grouped, are more than a long long holds (about 9.2 * 10^18), so
    // size is the only ground for refusal and the result must not wrap around.
    EXPECT_EQ(ReadWholeNumber("99.999.999.999.999.999.999", &whole), EAmountRead::OutOfRange);
}

TEST(AmountTest, RefusalsSayWhatToType)
{
    EXPECT_EQ(AmountRefusal(kNoNumber), "Bitte geben Sie eine Zahl ein.");
    // The second argument asks for the wording of a whole-number field. A Fraction needs no such
    // flag, since only whole-number reading yields it.
    EXPECT_EQ(AmountRefusal(kNoNumber, true), "Bitte geben Sie eine ganze Zahl ein.");
    EXPECT_NE(AmountRefusal(kMisplaced).find("1.234,56"), std::string::npos);
    EXPECT_NE(AmountRefusal(kFraction).find("Bitte geben Sie eine ganze Zahl ein."), std::string::npos);
    EXPECT_NE(AmountRefusal(EAmountRead::OutOfRange).find("10.000.000.000.000"), std::string::npos);
    EXPECT_EQ(AmountRefusal(kOk), "");
}

TEST(AmountTest, FormatsWithDecimalCommaAndGroupingPoints)
{
    // Rounding comes before grouping and before the sign: 999.999 becomes 1000.00 and so gains a
    // point, and -0.001 becomes zero and loses its minus. 10.125 has an exact binary form, so it
    // is a true half and really tests the direction of rounding.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 2, "0,00"},
        {1234.56, 2, "1.234,56"},
        {-1234.5, 2, "-1.234,50"},
        {1000000, 2, "1.000.000,00"},
        {999.999, 2, "1.000,00"},
        {10.125, 2, "10,13"}, // halves up, as stored amounts are rounded
        {-0.001, 2, "0,00"},
        {120000, 0, "120.000"},
        {-1000000, 0, "-1.000.000"},
        {19, 0, "19"},
        {12345.5, 1, "12.345,5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAmount(c.value, c.decimals), c.text) << c.value;

    // What is shown reads back as the same amount.
    for (const double value : {0.0, 0.01, 1234.56, -98765.43, 9999999.99}) {
        double read = 0;
        ASSERT_EQ(ReadAmount(FormatAmount(value), &read), kOk) << value;
        EXPECT_DOUBLE_EQ(read, value);
    }
}

// Every amount stays below 10^13: typed, shown, in cents and summed, and what is shown reads back unchanged.
TEST(AmountTest, AmountsKeepOneRangeAndReadBackAsShown)
{
    // A one followed by 307 zeros is 1e307, still a finite double. Its refusal therefore has to
    // come from the range limit, not from an overflow to infinity.
    const std::string thousandZeros(307, '0');
    // Size is judged by value, not by the length of the text: leading zeros do not count, and 400
    // zeros after the comma merely leave an amount too small to show. The limit applies after
    // rounding to cents, which is why 9999999999999,996 is refused though it is below 10^13.
    const struct {
        std::string typed;
        EAmountRead read;
        const char* shown; // FormatAmount of what was read
    } cases[] = {
        {"1762,92", kOk, "1.762,92"},
        {"1.762,92", kOk, "1.762,92"},
        {"-1.762,92", kOk, "-1.762,92"},
        {"0", kOk, "0,00"},
        {"-0,001", kOk, "0,00"},
        {",37", kOk, "0,37"},
        {"9.999.999.999.999,37", kOk, "9.999.999.999.999,37"},
        {"-9999999999999,99", kOk, "-9.999.999.999.999,99"},
        {"0000000000000000000012,5", kOk, "12,50"},
        {"0," + std::string(400, '0') + "1", kOk, "0,00"},
        {"10.000.000.000.000", EAmountRead::OutOfRange, ""},
        {"9999999999999,996", EAmountRead::OutOfRange, ""}, // its cents round to 10^15
        {"100000000000000000", EAmountRead::OutOfRange, ""},
        {"1" + thousandZeros, EAmountRead::OutOfRange, ""},
        {"-1" + thousandZeros + ",5", EAmountRead::OutOfRange, ""},
        {"8567123412348567", EAmountRead::OutOfRange, ""},
    };
    for (const auto& c : cases) {
        double value = -99;
        ASSERT_EQ(ReadAmount(c.typed, &value), c.read) << c.typed;
        if (c.read != kOk) {
            EXPECT_EQ(value, -99) << c.typed;
            continue;
        }
        const std::string shown = FormatAmount(value);
        EXPECT_EQ(shown, c.shown) << c.typed;
        double again = 0;
        ASSERT_EQ(ReadAmount(shown, &again), kOk) << shown;
        EXPECT_EQ(FormatAmount(again), shown) << c.typed;
        // Compared with the rounded value because the shown text carries cents only: -0,001 is
        // read as -0.001, shown as "0,00" and read again as 0. The comparison is exact, so reading
        // and Round2 must arrive at the same double.
        EXPECT_EQ(again, Round2(value)) << c.typed;
        // The way through whole cents must give the same text as formatting the double: 12.5
        // becomes 1250 cents and "12,50" either way.
        long long cents = 0;
        ASSERT_TRUE(AmountToCents(value, &cents));
        EXPECT_EQ(FormatCents(cents), shown);
    }

    // Values that come from elsewhere (the database, a computation) and lie outside are shown as nothing,
    // never as "inf" or a wrapped-around number, and count nowhere in cents.
    long long cents = 7;
    for (const double outside : {1e13, -1e13, 1e17, 1e307, HUGE_VAL, -HUGE_VAL, std::nan(""), 9999999999999.996}) {
        EXPECT_EQ(FormatAmount(outside), "") << outside;
        EXPECT_EQ(FormatAmount(outside, 0), "") << outside;
        EXPECT_FALSE(AmountToCents(outside, &cents)) << outside;
    }
    EXPECT_EQ(cents, 7);
    // 10^15 cents are 10^13 in amount, the first value outside on either side. LLONG_MIN has no
    // positive counterpart in a long long, so its sign cannot simply be dropped before the range
    // is checked.
    for (const long long outside : {LLONG_MIN, LLONG_MAX, 1000000000000000LL, -1000000000000000LL})
        EXPECT_EQ(FormatCents(outside), "") << outside;
    EXPECT_EQ(FormatCents(999999999999999LL), "9.999.999.999.999,99");
    // -5 / 100 is 0 in integer division, so the minus has to come from the cents and not from the
    // whole part.
    EXPECT_EQ(FormatCents(-5), "-0,05");
    EXPECT_EQ(FormatCents(0), "0,00");

    // Whole numbers: thirteen digits at most.
    long long whole = 0;
    EXPECT_EQ(ReadWholeNumber("9.999.999.999.999", &whole), kOk);
    EXPECT_EQ(whole, 9999999999999LL);
    EXPECT_EQ(ReadWholeNumber("-0009999999999999", &whole), kOk);
    EXPECT_EQ(whole, -9999999999999LL);
    EXPECT_EQ(ReadWholeNumber("10.000.000.000.000", &whole), EAmountRead::OutOfRange);
    EXPECT_EQ(ReadWholeNumber("8567123412348567", &whole), EAmountRead::OutOfRange);

    // A sum adds in-range terms in cents only.
    CCentSum sum;
    // The two terms out of range are skipped and do not spoil the sum: 176292 + 37 - 29 = 176300
    // cents.
    for (const double term : {1762.92, 0.37, 1e17, std::nan(""), -0.29})
        sum.Add(term);
    EXPECT_EQ(FormatAmount(sum.Value()), "1.763,00");
}

// Every cent of a wide spread of amounts survives being shown and read back.
TEST(AmountTest, EveryShownCentReadsBackUnchanged)
{
    // The values run from zero to the last whole amount in range, each with all hundred cents. The
    // largest, 999999999999999 cents, is below 2^53, so the conversion to double is exact and only
    // the division by 100 rounds.
    for (long long whole : {0LL, 1LL, 1762LL, 999999LL, 123456789012LL, 9999999999999LL})
        for (long long cent = 0; cent < 100; ++cent) {
            const long long cents = whole * 100 + cent;
            const double value = static_cast<double>(cents) / 100.0;
            const std::string shown = FormatAmount(value);
            EXPECT_EQ(shown, FormatCents(cents));
            double read = 0;
            ASSERT_EQ(ReadAmount(shown, &read), kOk) << shown;
            // Exact equality on purpose: the reader must give the very double that cents / 100.0
            // gives, or amounts would drift with each showing and reading.
            EXPECT_EQ(read, value) << shown;
            long long back = 0;
            ASSERT_TRUE(AmountToCents(read, &back));
            EXPECT_EQ(back, cents) << shown;
        }
}

} // namespace
