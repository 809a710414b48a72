#pragma once
// COleDateTime: a date and time as the OLE DATE value (days since 30 December 1899 00:00 as a double)
// plus a status, as result sets and dialogs hold it.
//
// OLE encoding: the integer part is the day (negative before 30 Dec 1899), the fraction the time of day.
// Before the epoch the fraction is the time of day taken absolutely: -1.25 is 29 Dec 1899 06:00,
// and -0.25 means the same moment as 0.25. Comparisons use the moment, not the raw double.
// Values are decoded to the nearest second. Supported years: 100 to 9999.

#include "platform/CString.h"

#include <compare>
#include <ctime>

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    // 30 December 1899 00:00, valid (as MFC).
    COleDateTime() = default;
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    // A C time value (seconds since 1 January 1970 UTC) as local date and time.
    explicit COleDateTime(std::time_t time);

    // A raw OLE DATE value, status valid (invalid when outside the supported years).
    static COleDateTime FromOleDate(double date);
    // The local date and time now.
    static COleDateTime GetCurrentTime();

    // Sets the value; returns 0 on success, 1 (status invalid, value 0) when a part is out of range.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    // Parts of the value; -1 when the status is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday ... 7 = Saturday
    int GetDayOfYear() const; // 1 = 1 January

    // strftime-style text of the value; the empty text when the status is not valid.
    CString Format(const char* format) const;

    // Equal: same status and, when valid, the same moment. Ordering: by moment (meaningful for valid values).
    bool operator==(const COleDateTime& other) const;
    std::partial_ordering operator<=>(const COleDateTime& other) const;

    double m_dt = 0.0;
    DateTimeStatus m_status = valid;

private:
    struct Parts {
        int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
    };
    bool Decode(Parts& parts) const;
};

// A date that holds none (status null): stored as NULL, shown empty.
inline COleDateTime NullDate()
{
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    return none;
}
