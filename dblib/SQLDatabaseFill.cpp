// CSQLDatabase: the fill, which reads the rows of the statement just run into a result set: how each column
// is read, the buffers bound for blocks of rows and kept from statement to statement, and their trimming.

#include "dblib/SQLDatabaseDetail.h"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cstring>

using namespace SqlDetail;
using SqlFill::Binding;
using SqlFill::ColumnPlan;
using SqlFill::Read;

namespace {

// Rows per SQLFetch at most, when the driver can read long values from any row of a block.
constexpr SQLULEN kBlockRows = 256;
// A block's bound bytes at most (a wide row gets fewer rows a block, but always one).
constexpr std::size_t kBlockBytes = std::size_t(512) << 10;
// A statement whose row count is not known starts with a block of one row, and each full block makes
// the next this many times larger: a read by key fetches one row, a list soon fetches full blocks.
constexpr SQLULEN kBlockGrowth = 8;
// Bound buffers up to this size stay for the next statement; a larger one (a very wide row) goes.
constexpr std::size_t kKeptBoundBytes = std::size_t(1) << 20;
// After a select of this many rows the heap gives back what the driver freed. Not after smaller ones: the
// next read of as many rows would have to be handed its memory page by page again.
constexpr std::size_t kTrimRows = 250000;
// Texts up to this many characters are bound; longer ones (and long-text columns) are read piecewise.
constexpr SQLULEN kBoundTextChars = 1024;
// A text buffer for long values larger than this goes after the fill.
constexpr std::size_t kKeptTextBytes = std::size_t(1) << 20;

ColumnPlan PlanFor(SQLSMALLINT type)
{
    switch (type) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR:
        return {Read::Text, type};
    // The PostgreSQL Unicode driver may describe texts as wide; the result set knows the narrow codes.
    case SQL_WCHAR: return {Read::Text, SqlType::kChar};
    case SQL_WVARCHAR: return {Read::Text, SqlType::kVarChar};
    case SQL_WLONGVARCHAR: return {Read::Text, SqlType::kLongVarChar};
    case SQL_INTEGER: return {Read::Integer, SqlType::kInteger};
    case SQL_SMALLINT: return {Read::Short, SqlType::kSmallInt};
    case SQL_FLOAT: case SQL_DOUBLE: return {Read::Double, type};
    case SQL_REAL: return {Read::Float, SqlType::kReal};
    // Amounts in NUMERIC/DECIMAL columns read as doubles: the result set has no decimal cell.
    case SQL_NUMERIC: case SQL_DECIMAL: return {Read::Double, SqlType::kDouble};
    // Every date form becomes the one date-time type that write-back and synchronisation understand.
    case SQL_TYPE_TIMESTAMP: case SQL_TYPE_DATE: case SQL_TIMESTAMP: case SQL_DATE:
        return {Read::DateTime, SqlType::kTimestamp};
    case SQL_TYPE_TIME: case SQL_TIME: return {Read::Time, SqlType::kTimestamp};
    case SQL_BIT: return {Read::Bit, SqlType::kBit};
    case SQL_TINYINT: return {Read::TinyInt, SqlType::kTinyInt};
    case SQL_BIGINT: return {Read::WideInteger, SqlType::kBigInt};
    default: return {Read::Binary, type};
    }
}

template <class T> T Load(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// n rounded up to a multiple of 16, so that what follows is aligned for any value.
constexpr std::size_t Aligned(std::size_t n)
{
    return (n + 15) & ~std::size_t(15);
}

bool IsTextRead(Read read)
{
    return read == Read::Text || read == Read::NumberOrText;
}

// Stores the value read for column c of the current row: data and length are a text's or a binary's
// bytes, value the bound bytes of any other kind.
void StoreCell(CResultset& result, int c, Read read, const char* value, const char* data, std::size_t length)
{
    switch (read) {
    case Read::Text:
        result.SetCellString(c, data, length);
        break;
    case Read::NumberOrText: {
        long number = 0;
        if (ParseWholeNumber(data, length, number))
            result.SetCellLong(c, number);
        else
            result.SetCellString(c, data, length);
        break;
    }
    case Read::Binary:
        result.SetCellBinary(c, data, length);
        break;
    case Read::Integer:
        result.SetCellInt(c, Load<SQLINTEGER>(value));
        break;
    case Read::WideInteger:
        result.SetCellLong(c, static_cast<long>(Load<SQLBIGINT>(value)));
        break;
    case Read::Short:
        result.SetCellShort(c, Load<SQLSMALLINT>(value));
        break;
    case Read::Double:
        result.SetCellDouble(c, Load<SQLDOUBLE>(value));
        break;
    case Read::Float:
        result.SetCellFloat(c, Load<SQLREAL>(value));
        break;
    case Read::DateTime: {
        const auto v = Load<SQL_TIMESTAMP_STRUCT>(value);
        result.SetCellDateTime(c, COleDateTime(v.year, v.month, v.day, v.hour, v.minute, v.second));
        break;
    }
    case Read::Time: {
        // As a timestamp the driver would put today's date in front of the time.
        const auto v = Load<SQL_TIME_STRUCT>(value);
        result.SetCellDateTime(c, COleDateTime(1899, 12, 30, v.hour, v.minute, v.second));
        break;
    }
    case Read::Bit:
        result.SetCellBool(c, Load<unsigned char>(value));
        break;
    case Read::TinyInt:
        result.SetCellChar(c, static_cast<char>(Load<signed char>(value)));
        break;
    }
}

} // namespace

namespace SqlDetail {

bool ParseWholeNumber(const char* text, std::size_t length, long& value)
{
    if (length == 0 || length > 20)
        return false;
    const std::size_t digits = text[0] == '-' ? 1 : 0;
    if (digits == length || (text[digits] == '0' && (length - digits > 1 || digits == 1)))
        return false;
    for (std::size_t i = digits; i < length; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    const auto [end, error] = std::from_chars(text, text + length, value);
    return error == std::errc() && end == text + length;
}

bool ReadWhole(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, char* buffer, SQLLEN size, std::string& whole,
               const char*& data, std::size_t& length)
{
    const SQLLEN room = cType == SQL_C_CHAR ? size - 1 : size; // a text piece ends with a zero byte
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt, column, cType, buffer, size, &indicator);
    if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA)
        return false;
    auto truncated = [&](SQLRETURN r) {
        return r == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
    };
    auto pieceLength = [&](SQLRETURN r) -> std::size_t {
        if (truncated(r))
            return static_cast<std::size_t>(room);
        if (indicator == SQL_NO_TOTAL)
            return cType == SQL_C_CHAR ? std::strlen(buffer) : static_cast<std::size_t>(room);
        return static_cast<std::size_t>(indicator);
    };
    if (!truncated(rc)) {
        data = buffer;
        length = pieceLength(rc);
        return true;
    }
    whole.assign(buffer, static_cast<std::size_t>(room));
    if (indicator != SQL_NO_TOTAL)
        whole.reserve(static_cast<std::size_t>(indicator));
    for (;;) {
        rc = SQLGetData(stmt, column, cType, buffer, size, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA)
            return false;
        whole.append(buffer, pieceLength(rc));
        if (!truncated(rc))
            break;
    }
    data = whole.data();
    length = whole.size();
    return true;
}

} // namespace SqlDetail

bool SqlFill::Binding::Plan(Read read, SQLULEN size)
{
    bound = false;
    switch (read) {
    case Read::Text:
    case Read::NumberOrText:
        if (size == 0 || size > kBoundTextChars)
            return false;
        // Up to four bytes per character in UTF-8, and the closing zero byte.
        cType = SQL_C_CHAR;
        width = static_cast<SQLLEN>(size * 4 + 1);
        break;
    case Read::Binary: return false;
    case Read::Integer: cType = SQL_C_SLONG; width = sizeof(SQLINTEGER); break;
    case Read::WideInteger: cType = SQL_C_SBIGINT; width = sizeof(SQLBIGINT); break;
    case Read::Short: cType = SQL_C_SSHORT; width = sizeof(SQLSMALLINT); break;
    case Read::Double: cType = SQL_C_DOUBLE; width = sizeof(SQLDOUBLE); break;
    case Read::Float: cType = SQL_C_FLOAT; width = sizeof(SQLREAL); break;
    case Read::DateTime: cType = SQL_C_TYPE_TIMESTAMP; width = sizeof(SQL_TIMESTAMP_STRUCT); break;
    case Read::Time: cType = SQL_C_TYPE_TIME; width = sizeof(SQL_TIME_STRUCT); break;
    case Read::Bit: cType = SQL_C_BIT; width = 1; break;
    case Read::TinyInt: cType = SQL_C_STINYINT; width = 1; break;
    }
    bound = true;
    return true;
}

char* CSQLDatabase::FillBuffers::Room(std::size_t n)
{
    if (n > capacity) {
        bytes.reset();
        bytes.reset(new char[n]);
        capacity = n;
    }
    return bytes.get();
}

void CSQLDatabase::FillBuffers::Trim()
{
    if (capacity > kKeptBoundBytes) {
        bytes.reset();
        capacity = 0;
    }
}

// One fill of a result set, from the statement's columns to its last row.
struct CSQLDatabase::FillRun {
    FillRun(CSQLDatabase& database, SQLHSTMT statement, CResultset& into, SQLSMALLINT columns)
        : db(database), stmt(statement), result(into), count(columns), plan(database.m_fill->plan)
    {
    }

    CSQLDatabase& db;
    const SQLHSTMT stmt;
    CResultset& result;
    const SQLSMALLINT count;
    std::vector<ColumnPlan>& plan;
    // A prepared select's kept description (null for any other statement); the one this fill describes
    // for it; the one whose bindings of their own read its single row.
    std::unique_ptr<Description>* kept = nullptr;
    Description* described = nullptr;
    Description* keptRow = nullptr;
    std::vector<Binding>* bindings = nullptr;
    SQLLEN rows = 0;       // the rows the driver says the statement returns; 0 when it cannot say
    SQLULEN maxBlock = 1;  // the rows the bound buffer holds
    SQLULEN block = 1;     // the rows the next fetch asks for
    SQLULEN fetched = 0;   // where the driver tells the rows of the block just fetched
    std::size_t rowsRead = 0;
    char buffer[4096];     // a piece of a value read whole

    short Describe();
    short DescribeColumn(SQLUSMALLINT c, bool numbersAsText);
    void CountRows();
    void Bind();
    SQLRETURN Fetch();
    void ReadRows(SQLULEN inBlock);
    void End(SQLRETURN rc);
};

short CSQLDatabase::FillResultset(CResultset* result)
{
    if (!m_bConnected)
        return NotConnected("FILL RESULTSET");
    SQLHSTMT stmt = Statement();
    SQLSMALLINT count = 0;
    short code = ResultOf(SQLNumResultCols(stmt, &count));
    if (code != kResultOk)
        return code;
    if (!result || !result->SetTableName(""))
        return kResultOdbcError;
    if (!m_fill)
        m_fill = std::make_unique<FillBuffers>();
    FillRun run(*this, stmt, *result, count);
    if ((code = run.Describe()) != kResultOk)
        return code;
    run.CountRows();
    run.Bind();
    const SQLRETURN rc = run.Fetch();
    run.End(rc);
    return ResultOf(rc);
}

// The result set's columns, and how each is read.
short CSQLDatabase::FillRun::Describe()
{
    plan.resize(static_cast<std::size_t>(count));
    result.ReserveColumns(static_cast<std::size_t>(count));
    // A prepared select describes its columns once, when they cannot change from run to run: columns
    // of tables. The embedded engine types an expression by the value of its first row, which another
    // run may give another type; a select with one is described at every run.
    kept = db.m_currentPrepared ? &db.m_currentPrepared->columns : nullptr;
    if (kept && *kept && (*kept)->plan.size() != static_cast<std::size_t>(count)) {
        if ((*kept)->bound)
            SQLFreeStmt(stmt, SQL_UNBIND);
        kept->reset();
    }
    if (kept && !*kept) {
        *kept = std::make_unique<Description>();
        described = kept->get();
    }
    if (kept && *kept && !described) {
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c) {
            plan[c - 1] = (*kept)->plan[c - 1];
            result.AddColumn((*kept)->names[c - 1], plan[c - 1].headerType);
        }
        return kResultOk;
    }
    const bool numbersAsText = db.m_engine->NumbersMayComeAsText();
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c)
        if (const short code = DescribeColumn(c, numbersAsText); code != kResultOk)
            return code;
    return kResultOk;
}

short CSQLDatabase::FillRun::DescribeColumn(SQLUSMALLINT c, bool numbersAsText)
{
    SQLCHAR name[1024];
    name[0] = 0;
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    const short code =
        ResultOf(SQLDescribeCol(stmt, c, name, sizeof name, &nameLength, &type, &size, &digits, &nullable));
    if (code != kResultOk)
        return code;
    ColumnPlan& p = plan[c - 1];
    p = PlanFor(type);
    p.size = size;
    if (numbersAsText && (type == SQL_VARCHAR || type == SQL_INTEGER || described)) {
        // The embedded engine types an expression (MAX, COUNT) by its first value: a NULL there makes
        // it text, a number 32-bit INTEGER whatever its size. Columns of a table keep their type.
        SQLCHAR table[256];
        table[0] = 0;
        SQLSMALLINT tableLength = 0;
        SQLColAttribute(stmt, c, SQL_DESC_BASE_TABLE_NAME, table, sizeof table, &tableLength, nullptr);
        if (table[0] == 0) {
            if (type == SQL_VARCHAR || type == SQL_INTEGER)
                p.read = type == SQL_VARCHAR ? Read::NumberOrText : Read::WideInteger;
            if (described) {
                kept->reset();
                described = nullptr;
                kept = nullptr;
                db.m_currentPrepared->runsOnce = true;
            }
        }
    }
    result.AddColumn(reinterpret_cast<const char*>(name), p.headerType);
    if (described) {
        described->names.emplace_back(reinterpret_cast<const char*>(name));
        described->plan.push_back(p);
    }
    return kResultOk;
}

// The rows the select returns, where the driver knows them: PostgreSQL's answers SQLRowCount; the
// embedded engine's answers it with 0, but has read the whole select at execute and tells its count
// as the cursor's row count. 0 when not known. With the count the result set takes its room at once,
// instead of growing into twice its rows (and copying them) on the way.
void CSQLDatabase::FillRun::CountRows()
{
    if (!SQL_SUCCEEDED(SQLRowCount(stmt, &rows)) || rows < 0)
        rows = 0;
    if (rows == 0 && (!SQL_SUCCEEDED(SQLGetDiagField(SQL_HANDLE_STMT, stmt, 0, SQL_DIAG_CURSOR_ROW_COUNT, &rows, 0,
                                                      nullptr)) ||
                      rows < 0))
        rows = 0;
    if (rows > 0)
        result.ReserveRows(static_cast<std::size_t>(rows));
}

// Columns of a fixed size, and texts of a known modest size, are bound: the driver fills blocks of
// rows in one call. Long texts, binaries and texts longer than their bound room are read with
// SQLGetData. Blocks of more than one row need a driver that reads data from a row of the block.
// The first block holds the rows the statement returns when the driver knows their count (a read by
// key fetches one row), else one row; each full block makes the next larger. The buffer is laid out
// for the largest block, so that a growing block needs no new binding: only the rows fetched are
// ever written.
//
// A prepared select described before that returns at most one row reads it through bindings of its
// own, made at its first such run and kept with the statement for the next runs.
void CSQLDatabase::FillRun::Bind()
{
    keptRow = kept && *kept && !described && rows <= 1 ? kept->get() : nullptr;
    if (kept && *kept && !keptRow && (*kept)->bound)
        (*kept)->bound = false; // this fill binds the columns anew, and unbinds them at its end
    bindings = keptRow ? &keptRow->bindings : &db.m_fill->bindings;
    if (keptRow && keptRow->bound)
        return;
    std::vector<Binding>& bound = *bindings;
    bound.assign(static_cast<std::size_t>(count), Binding{});
    std::size_t rowBytes = 0;
    for (std::size_t c = 0; c < bound.size(); ++c)
        if (bound[c].Plan(plan[c].read, plan[c].size))
            rowBytes += static_cast<std::size_t>(bound[c].width) + sizeof(SQLLEN);
    if (db.m_blockFetch && rowBytes > 0 && !keptRow)
        maxBlock = std::clamp<SQLULEN>(kBlockBytes / rowBytes, 1, kBlockRows);
    std::size_t bytes = 0;
    for (const Binding& b : bound)
        if (b.bound)
            bytes += Aligned(static_cast<std::size_t>(b.width) * maxBlock) + Aligned(sizeof(SQLLEN) * maxBlock);
    char* room = nullptr;
    if (keptRow) {
        keptRow->bytes.reset(new char[std::max<std::size_t>(bytes, 1)]);
        room = keptRow->bytes.get();
    } else {
        room = db.m_fill->Room(bytes);
    }
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c) {
        Binding& b = bound[c - 1];
        if (!b.bound)
            continue;
        b.indicators = reinterpret_cast<SQLLEN*>(room);
        room += Aligned(sizeof(SQLLEN) * maxBlock);
        b.data = room;
        room += Aligned(static_cast<std::size_t>(b.width) * maxBlock);
        if (!SQL_SUCCEEDED(SQLBindCol(stmt, c, b.cType, b.data, b.width, b.indicators)))
            b.bound = false;
    }
    if (keptRow)
        keptRow->bound = true;
}

// Fetches block after block until the last row; the code of the fetch that ended it (SQL_NO_DATA after
// the last row).
SQLRETURN CSQLDatabase::FillRun::Fetch()
{
    block = rows > 0 ? std::min<SQLULEN>(maxBlock, static_cast<SQLULEN>(rows)) : 1;
    if (maxBlock > 1)
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    if (block > 1)
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0);
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt))) {
        const SQLULEN inBlock = maxBlock > 1 ? fetched : 1;
        ReadRows(inBlock);
        rowsRead += inBlock;
        // A kept select's rows all read as the driver counted them at execute: no fetch more to learn so.
        if (keptRow && rows > 0 && rowsRead == static_cast<std::size_t>(rows))
            return SQL_NO_DATA;
        // A full block where more rows may follow (a count told may have been too low): the next one
        // larger, up to what the buffer holds.
        if (inBlock == block && block < maxBlock && (rows == 0 || rowsRead > static_cast<std::size_t>(rows))) {
            block = std::min(maxBlock, block * kBlockGrowth);
            SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0);
        }
    }
    return rc;
}

// The rows of the block just fetched, each into a new row of the result set.
void CSQLDatabase::FillRun::ReadRows(SQLULEN inBlock)
{
    // Kept in locals: the result set's writes could otherwise be taken to change them.
    const Binding* const bound = bindings->data();
    const ColumnPlan* const plans = plan.data();
    const int columns = count;
    std::string& whole = db.m_text;
    for (SQLULEN r = 0; r < inBlock; ++r) {
        result.AddRowAndMove();
        bool positioned = block == 1;
        // The row r of the block becomes the one SQLGetData reads.
        auto position = [&] {
            if (!positioned)
                positioned = SQL_SUCCEEDED(
                    SQLSetPos(stmt, static_cast<SQLSETPOSIROW>(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE));
            return positioned;
        };
        for (int c = 1; c <= columns; ++c) {
            const Binding& b = bound[c - 1];
            const Read read = plans[c - 1].read;
            const char* data = nullptr;
            std::size_t length = 0;
            if (!b.bound || (IsTextRead(read) && b.Truncated(r))) {
                // Not bound, or longer than its room: read whole from the driver.
                if (!IsTextRead(read) && read != Read::Binary)
                    continue; // a fixed-size column that could not be bound: not expected
                if (!position() || !ReadWhole(stmt, static_cast<SQLUSMALLINT>(c),
                                              read == Read::Binary ? SQL_C_BINARY : SQL_C_CHAR, buffer, sizeof buffer,
                                              whole, data, length))
                    continue;
            } else if (b.IsNull(r)) {
                continue;
            } else if (IsTextRead(read)) {
                data = b.At(r);
                length = static_cast<std::size_t>(b.indicators[r]);
            }
            StoreCell(result, c, read, b.bound ? b.At(r) : nullptr, data, length);
        }
    }
}

// Leaves the statement ready to run again, and gives back what only this fill needed.
void CSQLDatabase::FillRun::End(SQLRETURN rc)
{
    if (!keptRow)
        SQLFreeStmt(stmt, SQL_UNBIND);
    // A prepared statement runs again: without this fill's block and its counter on this stack.
    if (block > 1)
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    if (maxBlock > 1)
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    // All rows are in: the driver's own copy of them can go now rather than with the next statement.
    if (rc == SQL_NO_DATA) {
        SQLFreeStmt(stmt, SQL_CLOSE);
        // A driver that held a large select as many small pieces leaves them freed inside the heap, where
        // the memory stays with the process (the embedded engine's driver reads a whole select at
        // execute): the program's next large arrays would come on top of it. It goes back now.
        if (rowsRead >= kTrimRows)
            malloc_trim(0);
    }
    if (db.m_text.capacity() > kKeptTextBytes)
        std::string().swap(db.m_text);
    db.m_fill->Trim();
    result.FitRows();
    result.ResetCursor();
}
