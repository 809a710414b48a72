#pragma once
// CSqlValues: the column values of one insert or update, made into SQL text in this one place. The
// library binds no parameters (its interface is text), so every service builds its statements here:
// a text is quoted with its apostrophes doubled, an empty text is NULL, numbers are written with a
// decimal point whatever the locale, and dates travel as "dd.mm.yyyy" texts that the engine step turns
// into the column's timestamp.
//
// The "changed" forms take what the window loaded: a column is written only when its value differs
// from that (or nothing was loaded), so two workstations that change different fields of one row
// both keep their change.
#include "platform/CString.h"
#include "platform/OleDateTime.h"

#include <string>
#include <utility>
#include <vector>

class CSqlValues {
public:
    // A text; the empty text is NULL.
    CSqlValues& Text(const char* column, const std::string& value);
    CSqlValues& Int(const char* column, long value);
    CSqlValues& Double(const char* column, double value);
    // A rate of six decimals, as its field takes it (Double would round it to cents).
    CSqlValues& Rate(const char* column, double value);
    // A date; no date (null pointer or an invalid date) is NULL.
    CSqlValues& Date(const char* column, const COleDateTime* value);
    CSqlValues& Null(const char* column);

    // The same, written only when value differs from *loaded or nothing was loaded (null pointer).
    CSqlValues& Text(const char* column, const std::string& value, const std::string* loaded);
    CSqlValues& Int(const char* column, long value, const long* loaded);
    CSqlValues& Double(const char* column, double value, const double* loaded);

    bool Empty() const { return m_items.empty(); }
    // "a, b" and "'x', 1" of an INSERT.
    CString ColumnList() const;
    CString ValueList() const;
    // "a='x', b=1" of an UPDATE.
    CString SetList() const;

private:
    CSqlValues& Add(const char* column, std::string literal);
    std::vector<std::pair<std::string, std::string>> m_items;
};

// The literal of a text as a condition or a value takes it ('...' with doubled apostrophes, NULL for
// the empty text).
std::string SqlText(const std::string& value);
