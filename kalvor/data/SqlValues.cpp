/*
 * Collects column and literal pairs in call order and joins them into the lists of an INSERT or
 * UPDATE. The typed methods turn a value into its literal and end in Add, which returns the object
 * so that calls can be chained. The forms with a loaded value add nothing when it is unchanged, so
 * a caller may end with no pairs and Empty tells it.
 */
#include "kalvor/data/SqlValues.h"

#include "dblib/SqlText.h"
#include "platform/TextFormat.h"

std::string SqlText(const std::string& value)
{
    return SqlLiteral(CSQLString(value));
}

CSqlValues& CSqlValues::Add(const char* column, std::string literal)
{
    m_items.emplace_back(column, std::move(literal));
    return *this;
}

CSqlValues& CSqlValues::Text(const char* column, const std::string& value)
{
    return Add(column, SqlText(value));
}

CSqlValues& CSqlValues::Int(const char* column, long value)
{
    return Add(column, std::to_string(value));
}

CSqlValues& CSqlValues::Double(const char* column, double value)
{
    // Stored amounts are whole cents, rounded once by the one rule: "%.2f" alone writes the binary 10.125
    // as 10.12, Round2 makes it 10.13.
    return Add(column, DoubleToStr(Round2(value)).Str());
}

CSqlValues& CSqlValues::Rate(const char* column, double value)
{
    // Six decimals and no Round2: a rate of 0.012345 keeps its digits, where Double would store
    // 0.01.
    return Add(column, DoubleToStr(value, 6).Str());
}

CSqlValues& CSqlValues::Date(const char* column, const COleDateTime* value)
{
    if (!value || value->GetStatus() != COleDateTime::valid)
        return Null(column);
    return Add(column, SqlText(DateToStr(*value).Str()));
}

CSqlValues& CSqlValues::Null(const char* column)
{
    return Add(column, "NULL");
}

CSqlValues& CSqlValues::Text(const char* column, const std::string& value, const std::string* loaded)
{
    // A text emptied since loading differs from *loaded and is written as NULL, so clearing a
    // field does reach the row.
    return loaded && *loaded == value ? *this : Text(column, value);
}

CSqlValues& CSqlValues::Int(const char* column, long value, const long* loaded)
{
    return loaded && *loaded == value ? *this : Int(column, value);
}

CSqlValues& CSqlValues::Double(const char* column, double value, const double* loaded)
{
    // The comparison uses the unrounded value: 10.001 against a loaded 10.0 is written, although
    // its literal is again 10.00.
    return loaded && *loaded == value ? *this : Double(column, value);
}

CString CSqlValues::ColumnList() const
{
    std::string text;
    for (const auto& [column, literal] : m_items)
        text += (text.empty() ? "" : ", ") + column;
    return CString(text);
}

CString CSqlValues::ValueList() const
{
    std::string text;
    // Both lists walk m_items in the same order, which keeps the nth literal under the nth column
    // of ColumnList.
    for (const auto& [column, literal] : m_items)
        text += (text.empty() ? "" : ", ") + literal;
    return CString(text);
}

CString CSqlValues::SetList() const
{
    std::string text;
    for (const auto& [column, literal] : m_items)
        text += (text.empty() ? "" : ", ") + column + "=" + literal;
    return CString(text);
}
