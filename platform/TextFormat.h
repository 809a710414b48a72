#pragma once
// Numbers and dates as the texts that dialogs show and statements carry, the date texts of lists and their
// order, and the rounding of amounts: the same rules in every program of the system.

#include "platform/CString.h"
#include "platform/OleDateTime.h"

#include <string>

// "%d".
CString IntToStr(int value);
// "%.2f" with a decimal point whatever the locale, no thousands separator: 1234.5 gives "1234.50". With
// decimals, that many places instead ("%.6f" for 6).
CString DoubleToStr(double value, int decimals = 2);
// The same text appended to out, for texts made in bulk; false, and nothing appended, where it does not fit
// the room DoubleToStr gives it (DoubleToStr then gives the empty text).
bool AppendFixedPoint(std::string& out, double value, int decimals);
// "%d.%m.%Y": 05.03.2008. The empty text for a date that is not valid.
CString DateToStr(const COleDateTime& date);
// The empty text for a null pointer, else DateToStr of the value.
CString DatePtrToStr(const COleDateTime* date);

// A date text of a list, "dd.mm.yyyy hh:mm:ss", read by position: the day from the first two characters,
// the month between the first two ".", the year from the four characters after the second ".", then after
// one separator the hour (two characters), the minute (the two after the first ":") and the second (the
// last two characters after that ":", so "10:30" gives 10:30:30). Each part reads as atoi does; a text with
// only a date gives midnight; an impossible date gives a value whose status is invalid.
COleDateTime ParseDateTime(const CString& text);

// Three-way comparison of two date texts of a list (ParseDateTime) for its header sort: -1, 0 or 1, the
// order reversed when not ascending. Equal dates give 0 and texts that are no valid date sort together
// before every date (after them when descending), so that "less" = result < 0 is a strict weak order
// that a sort may rely on.
short CompareDateStrings(const CString& a, const CString& b, bool ascending);

// floor(x * 100 + 0.5) / 100: halves round up (2.125 gives 2.13, -0.125 gives -0.12). A value not below
// kAmountLimit in magnitude, or no finite number, is returned as it is.
double Round2(double value);

// A sum of amounts as they are shown: each term counts rounded to cents (Round2) and the terms are added
// in whole cents, so that binary remainders (0.1 + 0.2) never make the total differ from what adding the
// shown figures by hand gives. A term outside the range of amounts (AmountToCents) adds nothing.
class CCentSum {
public:
    void Add(double amount);
    double Value() const { return static_cast<double>(m_cents) / 100.0; }

private:
    long long m_cents = 0;
};
