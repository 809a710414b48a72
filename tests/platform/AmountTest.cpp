// Typed amounts and whole numbers with a decimal comma and grouping points, and amounts as they are shown.
#include "platform/Amount.h"

#include <gtest/gtest.h>

namespace {

constexpr EAmountRead kOk = EAmountRead::Ok;
constexpr EAmountRead kEmpty = EAmountRead::Empty;
constexpr EAmountRead kNoNumber = EAmountRead::NotANumber;
constexpr EAmountRead kMisplaced = EAmountRead::Misplaced;
constexpr EAmountRead kFraction = EAmountRead::Fraction;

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
        double amount = -99;
        EXPECT_EQ(ReadAmount(c.text, &amount), c.amount) << c.text;
        EXPECT_DOUBLE_EQ(amount, c.amount == kOk ? c.value : -99) << c.text;
        long long whole = -99;
        EXPECT_EQ(ReadWholeNumber(c.text, &whole), c.whole) << c.text;
        EXPECT_EQ(whole, c.whole == kOk ? static_cast<long long>(c.value) : -99) << c.text;
    }
    long long whole = 0;
    EXPECT_EQ(ReadWholeNumber("99.999.999.999.999.999.999", &whole), kNoNumber);
}

TEST(AmountTest, RefusalsSayWhatToType)
{
    EXPECT_EQ(AmountRefusal(kNoNumber), "Bitte geben Sie eine Zahl ein.");
    EXPECT_EQ(AmountRefusal(kNoNumber, true), "Bitte geben Sie eine ganze Zahl ein.");
    EXPECT_NE(AmountRefusal(kMisplaced).find("1.234,56"), std::string::npos);
    EXPECT_NE(AmountRefusal(kFraction).find("Bitte geben Sie eine ganze Zahl ein."), std::string::npos);
    EXPECT_EQ(AmountRefusal(kOk), "");
}

TEST(AmountTest, FormatsWithDecimalCommaAndGroupingPoints)
{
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

} // namespace
