/*
 * Turns the typed count into a number and writes the result only when the whole text is valid.
 */
#include "kalvor/shell/NumberReservation.h"

#include <string>

bool ParseReservationCount(const CString& text, long* count)
{
    CString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    const std::string& digits = trimmed.Str();
    // Checked before the loop: seven digits reach 9999999 at most, so value cannot overflow.
    if (digits.empty() || digits.size() > 7)
        return false;
    long value = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9')
            return false;
        value = value * 10 + (ch - '0');
    }
    if (value > kMaxReservedNumbers)
        return false;
    *count = value;
    return true;
}
