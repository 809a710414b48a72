#pragma once
// Amounts as users type and read them: a decimal comma and points between the thousands ("1.234,56").
// Every field, list and dialog reads and writes them through these functions; the database keeps numbers.
//
// A point only ever groups thousands. Reading "1.5" as one and a half would make "25.000" mean 25 (or
// "1.000" mean 1) somewhere, and a misread amount is stored without anyone noticing; so a point that
// does not stand before exactly three digits is refused rather than guessed at.

#include <string>
#include <string_view>

// Every amount the program takes, keeps, adds up and shows lies below 10^13 in magnitude
// (9.999.999.999.999,99 at most). Within it an amount in cents is a whole number that a double holds
// exactly, so a shown amount reads back as the same amount and a sum of cents never overflows.
constexpr double kAmountLimit = 1e13;

enum class EAmountRead {
    Ok,
    Empty,      // blanks only: the field decides what that means (most take 0)
    NotANumber, // a character that belongs to no number ("12x", "1e3")
    Misplaced,  // a point that groups no thousands ("1.5", "1.23", "12.34.567", "1234.567", "1,234.5")
    Fraction,   // whole numbers only: digits other than 0 after the comma ("1,5")
    OutOfRange, // a number whose amount (rounded to cents) is not below kAmountLimit
};

// A typed amount: blanks around it, an optional sign, digits that may be grouped by points (the first
// group of one to three digits, each further group of exactly three: "25.000", "1.234.567"), then an
// optional decimal comma with any number of digits ("1.234,56", "10,125", ",5"). *value is set only
// when the result is Ok: the double nearest to the typed decimal, so that "x,37" is the same value as the
// cents 37 of FormatAmount.
EAmountRead ReadAmount(std::string_view text, double* value);

// A typed whole number, read as ReadAmount reads it ("120.000" is 120000); a fraction is refused, zeros
// after the comma are not ("19,00" is 19). A number not below kAmountLimit is OutOfRange.
EAmountRead ReadWholeNumber(std::string_view text, long long* value);

// The German message for a refused text (NotANumber, Misplaced, Fraction, OutOfRange); wholeNumber: the field takes
// whole numbers only, which the message for NotANumber says. Empty for Ok and Empty.
std::string AmountRefusal(EAmountRead result, bool wholeNumber = false);

// The amount in whole cents, halves up (as Round2 rounds): false, and *cents untouched, for a value that
// is no finite number or whose cents are not below kAmountLimit.
bool AmountToCents(double amount, long long* cents);

// The amount with the given number of decimals (halves rounded up, as Round2 rounds), a decimal comma
// and grouping points, the minus sign in front: 1234.5 gives "1.234,50", -1000000 with no decimals
// "-1.000.000". A value that rounds to zero has no sign. Empty for a value that is no finite number or
// that, rounded, is not below kAmountLimit. Screens, lists, sums and printed reports all show amounts
// through it (or FormatCents).
std::string FormatAmount(double value, int decimals = 2);

// Whole cents as FormatAmount shows their amount: 176292 gives "1.762,92", -5 "-0,05". Empty for cents
// whose amount is not below kAmountLimit.
std::string FormatCents(long long cents);
