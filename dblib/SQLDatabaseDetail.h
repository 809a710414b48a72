#pragma once
// Helpers and kinds shared by the source files of CSQLDatabase (the connection in SQLDatabase.cpp, the
// selects and their prepared statements in SQLDatabaseSelect.cpp, the fill in SQLDatabaseFill.cpp); not
// part of the library's interface.

#include "dblib/SQLDatabase.h"

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace SqlDetail {

inline constexpr const char* kNoResultsetText = "Es wurde kein Ergebnissatz übergeben.";

// The library's result code for an ODBC return. Notices (SQL_SUCCESS_WITH_INFO, e.g. PostgreSQL's "table
// does not exist, skipping") are success: the callers test for 0.
inline short ResultOf(SQLRETURN rc)
{
    return rc == SQL_SUCCESS_WITH_INFO ? kResultOk : static_cast<short>(rc);
}

inline SQLCHAR* Text(const std::string& s)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

// A whole number written the way the engine writes one (no sign but "-", no leading zero, no blanks):
// "0815" is a code, not a number, and stays text.
bool ParseWholeNumber(const char* text, std::size_t length, long& value);

// Reads a text (SQL_C_CHAR) or binary value whole, in pieces when it does not fit the buffer. data and
// length point into buffer or into whole. False for NULL and for a failed call.
bool ReadWhole(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, char* buffer, SQLLEN size, std::string& whole,
               const char*& data, std::size_t& length);

} // namespace SqlDetail

// The kinds a fill keeps between statements (CSQLDatabase::FillBuffers) and a prepared select keeps
// between its runs (CSQLDatabase::Description).
namespace SqlFill {

// How a column's values are read from the driver.
enum class Read : unsigned char {
    Text,         // SQL_C_CHAR, whole
    Integer,      // SQL_C_LONG
    WideInteger,  // SQL_C_SBIGINT into a 64-bit cell (BIGINT; integer expressions of the embedded engine)
    Short,
    Double,
    Float,
    DateTime,     // SQL_C_TYPE_TIMESTAMP
    Time,         // SQL_C_TYPE_TIME on 30.12.1899, the day a time alone lies on in a date-time value
    Bit,
    TinyInt,
    NumberOrText, // expression column reported as text: whole numbers become 64-bit numbers
    Binary,       // SQL_C_BINARY, whole
};

struct ColumnPlan {
    Read read;
    int headerType;
    SQLULEN size = 0; // the column size the driver describes (characters for texts)
};

// Where one column is bound: rows values of width bytes and their indicators, in the database's bound
// buffer (FillBuffers).
struct Binding {
    bool bound = false;
    SQLSMALLINT cType = 0;
    SQLLEN width = 0;
    char* data = nullptr;
    SQLLEN* indicators = nullptr;

    // The C type and width of a column of this kind; false for a column that is read whole (SQLGetData).
    bool Plan(Read read, SQLULEN size);
    const char* At(SQLULEN row) const { return data + row * static_cast<std::size_t>(width); }
    bool IsNull(SQLULEN row) const { return indicators[row] == SQL_NULL_DATA || indicators[row] == SQL_NO_TOTAL; }
    bool Truncated(SQLULEN row) const { return indicators[row] == SQL_NO_TOTAL || indicators[row] >= width; }
};

} // namespace SqlFill

// The column plans and the bound buffer of a fill, kept from statement to statement: once the connection
// has read a row as wide, a select allocates nothing for them. Nothing in the buffer is cleared, since
// the driver writes every value and indicator of the rows it reports fetched.
struct CSQLDatabase::FillBuffers {
    std::vector<SqlFill::ColumnPlan> plan;
    std::vector<SqlFill::Binding> bindings;
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;

    // Room for n bytes, aligned for any value.
    char* Room(std::size_t n);
    // Lets a very wide row's buffer go.
    void Trim();
};

// The columns of a prepared select: their names and how each is read; and, once bound (bound), where
// the driver writes one row of them, so that a run binds nothing anew.
struct CSQLDatabase::Description {
    std::vector<CSQLString> names;
    std::vector<SqlFill::ColumnPlan> plan;
    std::vector<SqlFill::Binding> bindings;
    std::unique_ptr<char[]> bytes;
    bool bound = false;
};
