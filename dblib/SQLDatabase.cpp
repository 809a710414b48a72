#include "dblib/SQLDatabase.h"
#include "dblib/EmbeddedDatabaseFiles.h"

#include "dblib/DriverFailureText.h"
#include "dblib/SqlText.h"
#include "platform/TextCase.h"
#include "platform/WipeSecret.h"

#include <malloc.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kNotConnectedText = "Die Verbindung zur Datenbank wurde getrennt.";
constexpr const char* kKeyNotReadText = "Der Schlüssel des neuen Datensatzes konnte nicht gelesen werden.";
constexpr const char* kNoResultsetText = "Es wurde kein Ergebnissatz übergeben.";

// The library's result code for an ODBC return. Notices (SQL_SUCCESS_WITH_INFO, e.g. PostgreSQL's "table
// does not exist, skipping") are success: the callers test for 0.
short ResultOf(SQLRETURN rc)
{
    return rc == SQL_SUCCESS_WITH_INFO ? kResultOk : static_cast<short>(rc);
}

SQLCHAR* Text(const std::string& s)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

std::string UpperName(std::string_view s)
{
    std::string out(s);
    TextCase::MakeUpper(out);
    return out;
}

// PostgreSQL keeps unquoted names in lower case, and its catalogue calls match names exactly.
std::string LowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The embedded engine's own tables (sqlite_sequence, sqlite_stat1): the driver lists them as tables,
// but they hold no user data and must never be synchronised or dropped.
bool IsEngineTable(std::string_view name)
{
    return name.size() > 7 && TextCase::EqualNoCase(name.substr(0, 7), "sqlite_");
}

bool IsDateType(SQLSMALLINT type)
{
    switch (type) {
    case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME: case SQL_TIME: case SQL_TIMESTAMP:
        return true;
    default:
        return false;
    }
}

// A whole number written the way the engine writes one (no sign but "-", no leading zero, no blanks):
// "0815" is a code, not a number, and stays text.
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

bool IsNameByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A condition of the plain keyed shape "<column> = <whole number>", ANDed any number of times, as the
// services build their reads by key: keyed becomes the condition with parameter (the engine's
// WholeNumberParameter) for each number, keys their values. Only whole numbers written as the engine
// writes one and within 32 bits, which the engines read as a 32-bit integer literal, so that the bound
// value compares exactly as the literal did; any other condition (a text, a sign of its own,
// parentheses, OR, ...) is not keyed.
bool KeyedCondition(std::string_view where, const std::string& parameter, std::string& keyed, std::vector<int>& keys)
{
    constexpr std::size_t kMostKeys = 8;
    keyed.clear();
    keys.clear();
    std::size_t i = 0;
    const std::size_t n = where.size();
    auto skipBlanks = [&] {
        const std::size_t from = i;
        while (i < n && (where[i] == ' ' || where[i] == '\t' || where[i] == '\n' || where[i] == '\r'))
            ++i;
        return i > from;
    };
    skipBlanks();
    for (;;) {
        // The column, perhaps named with its table.
        const std::size_t column = i;
        for (bool part = true; part; part = i < n && where[i] == '.' && ++i) {
            if (i >= n || !IsNameByte(where[i]) || (where[i] >= '0' && where[i] <= '9'))
                return false;
            while (i < n && IsNameByte(where[i]))
                ++i;
        }
        keyed.append(where.substr(column, i - column));
        skipBlanks();
        if (i >= n || where[i] != '=')
            return false;
        ++i;
        skipBlanks();
        const std::size_t number = i;
        if (i < n && where[i] == '-')
            ++i;
        while (i < n && where[i] >= '0' && where[i] <= '9')
            ++i;
        long value = 0;
        if (!ParseWholeNumber(where.data() + number, i - number, value) || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max() || keys.size() == kMostKeys)
            return false;
        keys.push_back(static_cast<int>(value));
        keyed += " = " + parameter;
        const bool blank = skipBlanks();
        if (i == n)
            return true;
        if (!blank || n - i < 4 || !TextCase::EqualNoCase(where.substr(i, 3), "AND"))
            return false;
        i += 3;
        if (!skipBlanks())
            return false;
        keyed += " AND ";
    }
}

} // namespace

// The kinds a fill keeps between statements (CSQLDatabase::FillBuffers).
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

} // namespace SqlFill

namespace {

using SqlFill::ColumnPlan;
using SqlFill::Read;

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

// Reads a text (SQL_C_CHAR) or binary value whole, in pieces when it does not fit the buffer. data and
// length point into buffer or into whole. False for NULL and for a failed call.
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

template <class T> T Load(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

namespace SqlFill {

// Where one column is bound: rows values of width bytes and their indicators, in the database's bound
// buffer (FillBuffers).
struct Binding {
    bool bound = false;
    SQLSMALLINT cType = 0;
    SQLLEN width = 0;
    char* data = nullptr;
    SQLLEN* indicators = nullptr;

    // The C type and width of a column of this kind; false for a column that is read whole (SQLGetData).
    bool Plan(Read read, SQLULEN size)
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
    const char* At(SQLULEN row) const { return data + row * static_cast<std::size_t>(width); }
    bool IsNull(SQLULEN row) const { return indicators[row] == SQL_NULL_DATA || indicators[row] == SQL_NO_TOTAL; }
    bool Truncated(SQLULEN row) const { return indicators[row] == SQL_NO_TOTAL || indicators[row] >= width; }
};

} // namespace SqlFill

namespace {

using SqlFill::Binding;

// n rounded up to a multiple of 16, so that what follows is aligned for any value.
constexpr std::size_t Aligned(std::size_t n)
{
    return (n + 15) & ~std::size_t(15);
}

// A text column of a catalogue result; empty for NULL.
std::string CatalogueText(SQLHSTMT stmt, SQLUSMALLINT column)
{
    char buffer[1024];
    std::string whole;
    const char* data = nullptr;
    std::size_t length = 0;
    if (!ReadWhole(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, whole, data, length))
        return {};
    return std::string(data, length);
}

// Copies the rows of from that keep says to keep into to (catalogue results: a handful of rows).
template <class Keep>
void CopyRows(CResultset& from, CResultset& to, Keep keep)
{
    to.SetTableName("");
    const int columns = from.GetColumnCount();
    for (int c = 1; c <= columns; ++c)
        to.AddColumn(from.GetColumnName(c), from.GetColumnType(c));
    from.ResetCursor();
    while (from.MoveNext()) {
        if (!keep(from))
            continue;
        to.AddRowAndMove();
        for (int c = 1; c <= columns; ++c) {
            if (!from.GetValuePtr(c))
                continue;
            switch (from.GetColumnType(c)) {
            case SqlType::kChar: case SqlType::kVarChar: case SqlType::kLongVarChar: {
                const CSQLString text = from.GetString(c, "");
                to.SetCellString(c, text.data(), text.size());
                break;
            }
            case SqlType::kSmallInt: to.SetCellShort(c, from.GetShort(c, 0)); break;
            case SqlType::kInteger: to.SetCellInt(c, from.GetInt(c, 0)); break;
            case SqlType::kBigInt: to.SetCellLong(c, from.GetLong(c, 0)); break;
            case SqlType::kReal: to.SetCellFloat(c, from.GetFloat(c, 0)); break;
            case SqlType::kFloat: case SqlType::kDouble: to.SetCellDouble(c, from.GetDouble(c, 0)); break;
            case SqlType::kTimestamp: to.SetCellDateTime(c, from.GetDateTime(c, COleDateTime())); break;
            case SqlType::kBit: to.SetCellBool(c, from.GetBool(c, 0)); break;
            case SqlType::kTinyInt: to.SetCellChar(c, from.GetChar(c, 0)); break;
            default: to.SetCellBinary(c, from.GetValuePtr(c), static_cast<std::size_t>(from.GetValueSize(c))); break;
            }
        }
    }
    to.ResetCursor();
}

} // namespace

// The column plans and the bound buffer of a fill, kept from statement to statement: once the connection
// has read a row as wide, a select allocates nothing for them. Nothing in the buffer is cleared, since
// the driver writes every value and indicator of the rows it reports fetched.
struct CSQLDatabase::FillBuffers {
    std::vector<ColumnPlan> plan;
    std::vector<Binding> bindings;
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;

    // Room for n bytes, aligned for any value.
    char* Room(std::size_t n)
    {
        if (n > capacity) {
            bytes.reset();
            bytes.reset(new char[n]);
            capacity = n;
        }
        return bytes.get();
    }
    void Trim()
    {
        if (capacity > kKeptBoundBytes) {
            bytes.reset();
            capacity = 0;
        }
    }
};

// The columns of a prepared select: their names and how each is read; and, once bound (bound), where
// the driver writes one row of them, so that a run binds nothing anew.
struct CSQLDatabase::Description {
    std::vector<CSQLString> names;
    std::vector<ColumnPlan> plan;
    std::vector<Binding> bindings;
    std::unique_ptr<char[]> bytes;
    bool bound = false;
};

CSQLDatabase::PreparedSelect::PreparedSelect() = default;
CSQLDatabase::PreparedSelect::~PreparedSelect() = default;

// ---- Handles -------------------------------------------------------------------------------------

short CSQLDatabase::Handle::Allocate(short type, void* parent)
{
    Reset();
    SQLHANDLE handle = SQL_NULL_HANDLE;
    const SQLRETURN rc = SQLAllocHandle(type, parent, &handle);
    if (SQL_SUCCEEDED(rc)) {
        m_handle = handle;
        m_type = type;
    }
    return rc;
}

void CSQLDatabase::Handle::Take(Handle& other)
{
    Reset();
    m_handle = other.m_handle;
    m_type = other.m_type;
    m_connected = other.m_connected;
    m_closeFirst = other.m_closeFirst;
    other.m_handle = nullptr;
    other.m_connected = false;
    other.m_closeFirst = false;
}

void CSQLDatabase::Handle::Reset()
{
    if (!m_handle)
        return;
    if (m_type == SQL_HANDLE_DBC && m_connected)
        SQLDisconnect(m_handle);
    // The PostgreSQL driver keeps part of a prepared statement's failure unless its cursor is closed.
    if (m_type == SQL_HANDLE_STMT && m_closeFirst)
        SQLFreeStmt(m_handle, SQL_CLOSE);
    SQLFreeHandle(m_type, m_handle);
    m_handle = nullptr;
    m_connected = false;
    m_closeFirst = false;
}

// ---- Catalogue cache for the engine step ------------------------------------------------------------

// Catalogue calls run on a statement handle of their own: the engine asks while the statement it
// adapts already has its handle. In mode 0 the statement's own commit or rollback ends what they read.
bool CSQLDatabase::Catalogue::IsDateColumn(const std::string& table, const std::string& column)
{
    if (!m_db.m_bConnected || table.empty())
        return false;
    const std::string key = UpperName(table);
    auto it = m_dateColumns.find(key);
    if (it == m_dateColumns.end()) {
        std::set<std::string> dates;
        bool tableSeen = false;
        for (const std::string& name : {table, LowerAscii(table)}) {
            Handle stmt;
            if (!SQL_SUCCEEDED(stmt.Allocate(SQL_HANDLE_STMT, m_db.m_hDbc.Get())))
                break;
            // The table argument is a search pattern ("_" matches any character): keep exact names only.
            if (!SQL_SUCCEEDED(SQLColumns(stmt.Get(), nullptr, 0, nullptr, 0, Text(name), SQL_NTS, nullptr, 0)))
                break;
            while (SQL_SUCCEEDED(SQLFetch(stmt.Get()))) {
                if (!TextCase::EqualNoCase(CatalogueText(stmt.Get(), 3), table))
                    continue;
                tableSeen = true;
                const std::string columnName = CatalogueText(stmt.Get(), 4);
                SQLSMALLINT type = 0;
                SQLLEN indicator = 0;
                if (SQL_SUCCEEDED(SQLGetData(stmt.Get(), 5, SQL_C_SSHORT, &type, 0, &indicator)) &&
                    indicator != SQL_NULL_DATA && IsDateType(type))
                    dates.insert(UpperName(columnName));
            }
            if (tableSeen || name == LowerAscii(table))
                break;
        }
        it = m_dateColumns.emplace(key, std::move(dates)).first;
    }
    return it->second.count(UpperName(column)) > 0;
}

bool CSQLDatabase::Catalogue::IsView(const std::string& name)
{
    if (!m_db.m_bConnected)
        return false;
    if (!m_viewsLoaded) {
        m_viewsLoaded = true;
        Handle stmt;
        static const std::string kView = "VIEW";
        if (SQL_SUCCEEDED(stmt.Allocate(SQL_HANDLE_STMT, m_db.m_hDbc.Get())) &&
            SQL_SUCCEEDED(SQLTables(stmt.Get(), nullptr, 0, nullptr, 0, nullptr, 0, Text(kView), SQL_NTS)))
            while (SQL_SUCCEEDED(SQLFetch(stmt.Get())))
                m_views.insert(UpperName(CatalogueText(stmt.Get(), 3)));
    }
    return m_views.count(UpperName(name)) > 0;
}

bool CSQLDatabase::Catalogue::KeyColumn(const std::string& table, std::string& column) const
{
    const auto it = m_keyColumns.find(UpperName(table));
    if (it == m_keyColumns.end())
        return false;
    column = it->second;
    return true;
}

void CSQLDatabase::Catalogue::SetKeyColumn(const std::string& table, const std::string& column)
{
    m_keyColumns[UpperName(table)] = column;
}

void CSQLDatabase::Catalogue::Drop()
{
    m_keyColumns.clear();
    m_dateColumns.clear();
    m_views.clear();
    m_viewsLoaded = false;
}

// ---- Construction, results, errors ------------------------------------------------------------------

CSQLDatabase::CSQLDatabase() = default;

CSQLDatabase::~CSQLDatabase()
{
    Close();
    ReleaseHandles();
    WipeSecret(m_strPassword);
}

short CSQLDatabase::Finish(short code)
{
    m_nLastResult = code;
    m_bOwnError = false;
    if (code == kResultOdbcError && m_bConnected && !m_bLinkLost)
        CheckLink();
    return code;
}

void CSQLDatabase::CheckLink()
{
    CSQLErrorInfo record;
    if (!ReadDiagnostics(SQL_HANDLE_STMT, Statement(), record))
        ReadDiagnostics(SQL_HANDLE_DBC, m_hDbc.Get(), record);
    // Class 08 is the standard's "connection exception". The PostgreSQL driver reports the first call
    // after the server went away with the server's own state (57P01 and its kin) and knows the
    // connection dead from then on; the embedded engine's driver never says dead.
    SQLUINTEGER dead = SQL_CD_FALSE;
    const bool stateSaysLost = record.command.rfind("08", 0) == 0;
    if (!stateSaysLost &&
        (!SQL_SUCCEEDED(SQLGetConnectAttr(m_hDbc.Get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) ||
         dead != SQL_CD_TRUE))
        return;
    m_bLinkLost = true;
    m_linkLost = record;
    if (m_onLinkLost)
        m_onLinkLost();
}

short CSQLDatabase::RecordError(short code, const CSQLString& command, const CSQLString& text)
{
    m_LastError = CSQLErrorInfo(code, command, text);
    m_nLastResult = code;
    m_bOwnError = true;
    return code;
}

short CSQLDatabase::NotConnected(const char* operation)
{
    return RecordError(kResultNotConnected, operation, kNotConnectedText);
}

short CSQLDatabase::EndTransaction(bool commit)
{
    const short code = ResultOf(SQLEndTran(SQL_HANDLE_DBC, m_hDbc.Get(), commit ? SQL_COMMIT : SQL_ROLLBACK));
    // A rollback takes back a schema change of this connection's that the data version never counted,
    // and that the selects prepared since were prepared on.
    m_schemaFoundAt.reset();
    if (!commit && m_schemaChangedInTransaction)
        DropPrepared();
    m_schemaChangedInTransaction = false;
    // Back in mode 0 once the transaction that a layer opened by hand is over.
    ApplyMode();
    return code;
}

short CSQLDatabase::ApplyMode()
{
    const bool autocommit = m_nTransactionMode == 0;
    if (autocommit == m_autocommit || !m_hDbc)
        return kResultOk;
    // Switching autocommit on commits what is open; every caller has ended its transaction before.
    const SQLRETURN rc = SQLSetConnectAttr(m_hDbc.Get(), SQL_ATTR_AUTOCOMMIT,
                                           reinterpret_cast<SQLPOINTER>(autocommit ? SQL_AUTOCOMMIT_ON
                                                                                   : SQL_AUTOCOMMIT_OFF),
                                           0);
    if (SQL_SUCCEEDED(rc))
        m_autocommit = autocommit;
    return ResultOf(rc);
}

short CSQLDatabase::NewStatement()
{
    m_currentPrepared = nullptr;
    const short code = ResultOf(m_hStmt.Allocate(SQL_HANDLE_STMT, m_hDbc.Get()));
    m_stmtColumns.reset();
    return code;
}

void CSQLDatabase::DropPrepared()
{
    m_currentPrepared = nullptr;
    m_prepared.clear();
    m_schemaVersionStmt.Reset();
    m_schemaVersion = -1;
    m_schemaFoundAt.reset();
}

bool CSQLDatabase::SchemaUnchanged()
{
    static_assert(sizeof(SQLINTEGER) == sizeof(m_versionRead) && sizeof(SQLLEN) == sizeof(m_versionIndicator));
    // Nothing was written to the database file, by any connection, since the schema was last found the
    // one the kept selects were prepared on: it still is, without a statement (half of a read by key).
    unsigned dataVersion = 0;
    if (m_schemaVersion != -1 && m_schemaFoundAt && m_engineLink && m_engineLink->DataVersion(dataVersion) &&
        dataVersion == *m_schemaFoundAt)
        return true;
    bool read = true;
    if (!m_schemaVersionStmt) {
        const std::string query = m_engine->SchemaVersionQuery();
        if (query.empty())
            return true;
        // Prepared and bound once; each check only runs it.
        read = SQL_SUCCEEDED(m_schemaVersionStmt.Allocate(SQL_HANDLE_STMT, m_hDbc.Get())) &&
               SQL_SUCCEEDED(SQLPrepare(m_schemaVersionStmt.Get(), Text(query), SQL_NTS)) &&
               SQL_SUCCEEDED(SQLBindCol(m_schemaVersionStmt.Get(), 1, SQL_C_SLONG, &m_versionRead, 0,
                                        reinterpret_cast<SQLLEN*>(&m_versionIndicator)));
    }
    SQLHSTMT stmt = m_schemaVersionStmt.Get();
    m_versionIndicator = SQL_NULL_DATA;
    read = read && SQL_SUCCEEDED(SQLExecute(stmt)) && SQL_SUCCEEDED(SQLFetch(stmt)) &&
           m_versionIndicator != SQL_NULL_DATA;
    if (stmt)
        SQLFreeStmt(stmt, SQL_CLOSE);
    if (read && (m_schemaVersion == -1 || m_schemaVersion == m_versionRead)) {
        m_schemaVersion = m_versionRead;
        // As of the read of the version just run.
        m_schemaFoundAt.reset();
        if (m_engineLink && m_engineLink->DataVersion(dataVersion))
            m_schemaFoundAt = dataVersion;
        return true;
    }
    DropPrepared();
    return false;
}

void CSQLDatabase::ReleaseHandles()
{
    // Statement handles go before their connection.
    DropPrepared();
    m_hStmt.Reset();
    m_stmtColumns.reset();
    m_hDbc.Reset();
    m_engineLink.reset();
    m_hEnv.Reset();
}

// ---- Connection -------------------------------------------------------------------------------------

short CSQLDatabase::Connect(CSQLString dsn, CSQLString user, CSQLString password)
{
    m_strDataSource = dsn;
    m_strUser = user;
    m_strPassword = password;
    if (m_bConnected)
        Close();
    m_bLinkLost = false;
    // A failed attempt kept its handles for LoadDiagnostics; a new attempt replaces them.
    ReleaseHandles();
    m_engine.reset();
    m_catalogue.Drop();
    // Never through a link, pipe or second name a clerk put at the embedded engine's files: the engine would
    // write where it leads and report nothing but a missing table.
    if (const std::string refused = ForeignDatabaseFileText(EmbeddedDatabaseFile(m_strDataSource));
        !refused.empty())
        return RecordError(kResultRefused, "CONNECT", refused);

    SQLRETURN rc = m_hEnv.Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    if (SQL_SUCCEEDED(rc))
        rc = SQLSetEnvAttr(m_hEnv.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (SQL_SUCCEEDED(rc))
        rc = m_hDbc.Allocate(SQL_HANDLE_DBC, m_hEnv.Get());
    if (SQL_SUCCEEDED(rc)) {
        m_autocommit = m_nTransactionMode == 0;
        SQLSetConnectAttr(m_hDbc.Get(), SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(m_autocommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
        CEmbeddedEngineLink::Catch engineConnection;
        rc = SQLConnect(m_hDbc.Get(), Text(m_strDataSource), SQL_NTS, Text(m_strUser), SQL_NTS, Text(m_strPassword),
                        SQL_NTS);
        m_hDbc.SetConnected(SQL_SUCCEEDED(rc));
        if (SQL_SUCCEEDED(rc))
            m_engineLink = engineConnection.Take();
    }
    if (SQL_SUCCEEDED(rc))
        rc = m_hStmt.Allocate(SQL_HANDLE_STMT, m_hDbc.Get());
    if (!SQL_SUCCEEDED(rc))
        return Finish(ResultOf(rc));

    SQLCHAR dbms[256] = {0};
    SQLSMALLINT length = 0;
    SQLGetInfo(m_hDbc.Get(), SQL_DBMS_NAME, dbms, sizeof dbms, &length);
    m_engine = CSqlEngine::Create(reinterpret_cast<const char*>(dbms));
    if (!m_engine->IsEmbedded())
        m_engineLink.reset();
    SQLUINTEGER getData = 0;
    m_blockFetch = SQL_SUCCEEDED(SQLGetInfo(m_hDbc.Get(), SQL_GETDATA_EXTENSIONS, &getData, sizeof getData, nullptr)) &&
                   (getData & SQL_GD_BLOCK) != 0;
    m_bConnected = true;

    // The engine's session settings, committed at once so that no transaction stays open.
    short code = kResultOk;
    std::vector<std::string> settings = m_engine->ConnectStatements();
    if (const std::string wait = m_engine->LockWaitStatement(m_lockWait); !wait.empty())
        settings.push_back(wait);
    for (const std::string& statement : settings)
        if ((code = ExecCommand(statement)) != kResultOk)
            break;
    if (code == kResultOk)
        code = EndTransaction(true);
    if (code != kResultOk) {
        // Not usable without its settings; the handles stay for LoadDiagnostics until the next Connect.
        EndTransaction(false);
        m_bConnected = false;
        m_engine.reset();
    }
    return Finish(code);
}

short CSQLDatabase::Reconnect()
{
    return Connect(m_strDataSource, m_strUser, m_strPassword);
}

short CSQLDatabase::Close()
{
    if (m_bConnected) {
        // SQLDisconnect refuses while a transaction is open ("incomplete transaction" on SQLite), and
        // also while any statement handle lives ("unfinished statements"); what the caller did not
        // commit is dropped.
        EndTransaction(false);
        ReleaseHandles();
        m_bConnected = false;
        m_engine.reset();
        m_catalogue.Drop();
    }
    m_bLinkLost = false;
    return Finish(kResultOk);
}

bool CSQLDatabase::IsConnected()
{
    return m_bConnected;
}

// ---- Statements -------------------------------------------------------------------------------------

short CSQLDatabase::ExecCommand(const CSQLString& statement, const std::string& suffix)
{
    if (!m_bConnected)
        return NotConnected("EXEC COMMAND");
    short code = ApplyMode();
    if (code != kResultOk)
        return Finish(code);
    NewStatement();
    // What this connection writes moves the data version only at its commit; what it changes of the
    // schema before is found by the schema's version.
    m_schemaFoundAt.reset();
    const bool ddl = CSqlEngine::IsDdl(statement);
    // A prepared select may read a table that changes now; nor may one keep the embedded engine's
    // schema from changing.
    if (ddl) {
        DropPrepared();
        m_schemaChangedInTransaction = m_schemaChangedInTransaction || !m_autocommit;
    }
    std::string sql = m_engine->Adapt(statement, m_catalogue);
    sql += suffix;
    SQLHSTMT stmt = m_hStmt.Get();
    // In mode 0 the statement is its own transaction: the server commits it, or undoes all of it.
    const SQLRETURN rc = SQLExecDirect(stmt, Text(sql), static_cast<SQLINTEGER>(sql.size()));
    if (ddl)
        m_catalogue.Drop();

    if (rc == SQL_NO_DATA) {
        // An UPDATE or DELETE that matched no row: no failure.
        m_nRowCount = 0;
        code = kResultNoData;
    } else if (!SQL_SUCCEEDED(rc)) {
        code = ResultOf(rc);
    } else {
        SQLLEN count = -1;
        m_nRowCount = -1;
        code = ResultOf(SQLRowCount(stmt, &count));
        if (code == kResultOk)
            m_nRowCount = static_cast<int>(count);
    }
    return Finish(code);
}

short CSQLDatabase::CreateTable(CSQLString table, CSQLString columnDefinitions)
{
    if (!m_bConnected)
        return NotConnected("CREATE TABLE");
    return ExecCommand("CREATE TABLE " + table + " (" + columnDefinitions + ")");
}

short CSQLDatabase::DeleteTable(CSQLString table)
{
    if (!m_bConnected)
        return NotConnected("DELETE TABLE");
    return ExecCommand("DROP TABLE " + table);
}

short CSQLDatabase::AddColumn(CSQLString table, CSQLString columnDefinition)
{
    if (!m_bConnected)
        return NotConnected("ADD COLUMN");
    return ExecCommand("ALTER TABLE " + table + " ADD " + columnDefinition);
}

short CSQLDatabase::DeleteColumn(CSQLString table, CSQLString column)
{
    if (!m_bConnected)
        return NotConnected("DELETE COLUMN");
    return ExecCommand("ALTER TABLE " + table + " DROP " + column);
}

short CSQLDatabase::CreateView(CSQLString view, CSQLString from, CSQLString columns, CSQLString where,
                               CSQLString order)
{
    if (!m_bConnected)
        return NotConnected("CREATE VIEW");
    CSQLString sql = "CREATE VIEW " + view + " AS SELECT " + columns + " FROM " + from;
    if (!where.empty())
        sql += " WHERE " + where;
    if (!order.empty())
        sql += " ORDER BY " + order;
    return ExecCommand(sql);
}

short CSQLDatabase::DeleteView(CSQLString view)
{
    if (!m_bConnected)
        return NotConnected("DELETE VIEW");
    return ExecCommand(m_engine->DropViewStatement(view));
}

short CSQLDatabase::InsertStatement(const CSQLString& table, const CSQLString& columns, const CSQLString& values)
{
    return ExecCommand("INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")");
}

short CSQLDatabase::Insert(CSQLString table, CSQLString columns, CSQLString values)
{
    if (!m_bConnected)
        return NotConnected("INSERT INTO");
    return InsertStatement(table, columns, values);
}

short CSQLDatabase::Update(CSQLString table, CSQLString setList, CSQLString where)
{
    if (!m_bConnected)
        return NotConnected("UPDATE");
    CSQLString sql = "UPDATE " + table + " SET " + setList;
    if (!where.empty())
        sql += " WHERE " + RewriteNullComparisons(where);
    return ExecCommand(sql);
}

short CSQLDatabase::Delete(CSQLString table, CSQLString where)
{
    if (!m_bConnected)
        return NotConnected("DELETE");
    CSQLString sql = "DELETE FROM " + table;
    if (!where.empty())
        sql += " WHERE " + RewriteNullComparisons(where);
    return ExecCommand(sql);
}

short CSQLDatabase::ExecuteSQL(CSQLString statement)
{
    if (!m_bConnected)
        return NotConnected("EXECUTESQL");
    return ExecCommand(statement);
}

short CSQLDatabase::LockSchema(const CSQLString& versionTable)
{
    if (!m_bConnected)
        return NotConnected("LOCK");
    const std::string statement = m_engine->SchemaLockStatement(versionTable);
    if (statement.empty())
        return kResultOk;
    // The SQLite lock is a write that matches no row.
    const short code = ExecCommand(statement);
    return Succeeded(code) || code == kResultNoData ? kResultOk : code;
}

short CSQLDatabase::LockRows(const CSQLString& table, const CSQLString& where)
{
    if (!m_bConnected)
        return NotConnected("LOCK");
    const std::vector<std::string> statements =
        m_engine->RowLockStatements(table, where.empty() ? std::string("1 = 1") : RewriteNullComparisons(where));
    for (std::size_t i = 0; i + 1 < statements.size(); ++i)
        if (const short code = ExecCommand(statements[i]); !Succeeded(code) && code != kResultNoData)
            return code;
    short code = ExecCommand(statements.back());
    if (code != kResultOk)
        return code;
    CResultset rows;
    code = FillResultset(&rows);
    if (code != kResultOk && code != kResultNoData)
        return Finish(code);
    return Finish(rows.MoveNext() ? kResultOk : kResultNoData);
}

short CSQLDatabase::SetLockWait(std::chrono::milliseconds wait)
{
    m_lockWait = wait;
    if (!m_bConnected)
        return kResultOk;
    const std::string statement = m_engine->LockWaitStatement(wait);
    return statement.empty() ? Finish(kResultOk) : ExecCommand(statement);
}

// The key of this insert comes from the connection (last_insert_rowid, RETURNING), never from MAX(key),
// which is another workstation's key as soon as someone inserts in between. In mode 0 the insert and
// the key read are one transaction, so a row whose key cannot be reported is not left behind.
short CSQLDatabase::InsertGetId(CSQLString table, CSQLString columns, CSQLString values, long* newId)
{
    if (!m_bConnected)
        return NotConnected("INSERT INTO");
    // The key column is looked up once per table and connection; a schema change forgets it.
    std::string keyColumn;
    if (!m_catalogue.KeyColumn(table, keyColumn)) {
        CSQLString found;
        const short looked = GetPrimaryKeyColumn(table, &found);
        keyColumn = found;
        if (looked == kResultOk)
            m_catalogue.SetKeyColumn(table, keyColumn);
    }
    const std::string returning = keyColumn.empty() ? std::string() : m_engine->KeyReturningClause(keyColumn);

    const int mode = m_nTransactionMode;
    if (mode == 0)
        m_nTransactionMode = 1;
    auto restore = [&](bool commit) -> short {
        if (mode != 0)
            return kResultOk;
        m_nTransactionMode = 0;
        return EndTransaction(commit);
    };

    short code = ExecCommand("INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")", returning);
    if (code != kResultOk) {
        restore(false);
        return code;
    }
    if (newId)
        *newId = -1;
    long key = -1;
    const short read = returning.empty() ? ReadKey(m_engine->KeyQuery(table, keyColumn), key) : ReadKey({}, key);
    if (read != kResultOk) {
        restore(false);
        return RecordError(kResultOdbcError, "INSERT INTO", kKeyNotReadText);
    }
    if ((code = restore(true)) != kResultOk)
        return Finish(code);
    if (newId)
        *newId = key;
    return Finish(kResultOk);
}

// Runs the key query (in the caller's transaction; none: the rows of the statement just run) and reads
// its single value, which must be a number.
short CSQLDatabase::ReadKey(const std::string& query, long& key)
{
    short code = query.empty() ? kResultOk : ExecCommand(query);
    if (code != kResultOk)
        return code;
    CResultset value;
    code = FillResultset(&value);
    if (code != kResultNoData)
        return code;
    if (!value.MoveNext() || !value.GetValuePtr(1))
        return kResultOdbcError;
    constexpr long kNoNumber = std::numeric_limits<long>::min();
    key = value.GetLong(1, kNoNumber);
    return key == kNoNumber ? kResultOdbcError : kResultOk;
}

// ---- Queries ----------------------------------------------------------------------------------------

short CSQLDatabase::Select(CSQLString from, CSQLString columns, CSQLString where, CSQLString order,
                           CResultset* result)
{
    if (!m_bConnected)
        return NotConnected("SELECT");
    if (!result)
        return RecordError(kResultOdbcError, "SELECT", kNoResultsetText);
    const CSQLString condition = where.empty() ? where : RewriteNullComparisons(where);
    std::string keyed;
    std::vector<int> keys;
    if (!condition.empty() && KeyedCondition(condition, m_engine->WholeNumberParameter(), keyed, keys)) {
        std::string text = "SELECT " + columns + " FROM " + from + " WHERE " + keyed;
        if (!order.empty())
            text += " ORDER BY " + order;
        short code = kResultOk;
        if (RunPrepared(text, keys, result, code))
            return Finish(code == kResultNoData ? kResultOk : code);
    }
    CSQLString sql = "SELECT " + columns + " FROM " + from;
    if (!condition.empty())
        sql += " WHERE " + condition;
    if (!order.empty())
        sql += " ORDER BY " + order;
    short code = ExecCommand(sql);
    if (code != kResultOk)
        return code;
    code = FillResultset(result);
    return Finish(code == kResultNoData ? kResultOk : code);
}

bool CSQLDatabase::RunPrepared(const std::string& text, const std::vector<int>& keys, CResultset* result, short& code)
{
    if (!m_engine->KeepsPreparedSelects() || ApplyMode() != kResultOk)
        return false;
    // The version that a select prepared now is checked against, read before it is prepared.
    if (m_prepared.empty() && !SchemaUnchanged())
        return false;
    auto it = std::find_if(m_prepared.begin(), m_prepared.end(), [&](const auto& p) { return p->text == text; });
    if (it != m_prepared.end()) {
        std::rotate(it, it + 1, m_prepared.end());
        if (m_prepared.back()->runsOnce)
            return false;
    } else {
        auto prepared = std::make_unique<PreparedSelect>();
        prepared->text = text;
        prepared->keys.assign(keys.size(), 0);
        if (!SQL_SUCCEEDED(prepared->stmt.Allocate(SQL_HANDLE_STMT, m_hDbc.Get())))
            return false;
        prepared->stmt.CloseFirst();
        SQLHSTMT stmt = prepared->stmt.Get();
        const std::string sql = m_engine->Adapt(text, m_catalogue);
        const SQLRETURN rc = SQLPrepare(stmt, Text(sql), static_cast<SQLINTEGER>(sql.size()));
        if (!SQL_SUCCEEDED(rc)) {
            if (m_nTransactionMode == 0)
                return false;
            // In a transaction the server may have refused the statement already, which ends the
            // transaction there: that is the answer.
            m_hStmt.Take(prepared->stmt);
            m_currentPrepared = nullptr;
            code = ResultOf(rc);
            return true;
        }
        SQLSMALLINT parameters = 0;
        bool ready = SQL_SUCCEEDED(SQLNumParams(stmt, &parameters)) &&
                     parameters == static_cast<SQLSMALLINT>(keys.size());
        for (std::size_t k = 0; ready && k < keys.size(); ++k)
            ready = SQL_SUCCEEDED(SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT, SQL_C_SLONG,
                                                   SQL_INTEGER, 0, 0, &prepared->keys[k], 0, nullptr));
        if (!ready)
            return false;
        if (m_prepared.size() == kPreparedSelects)
            m_prepared.erase(m_prepared.begin());
        m_prepared.push_back(std::move(prepared));
    }
    PreparedSelect& prepared = *m_prepared.back();
    std::copy(keys.begin(), keys.end(), prepared.keys.begin());
    m_currentPrepared = &prepared;
    SQLHSTMT stmt = prepared.stmt.Get();
    // Kept for the diagnostics when it fails, until the next statement as any statement's handle.
    auto fail = [&](short failure) {
        // Its bound buffers stay with its handle (unbinding would clear the diagnostics).
        m_hStmt.Take(prepared.stmt);
        m_stmtColumns = std::move(prepared.columns);
        m_prepared.pop_back();
        m_currentPrepared = nullptr;
        code = failure;
        return true;
    };
    SQLRETURN rc = SQLExecute(stmt);
    SQLLEN count = -1;
    if (SQL_SUCCEEDED(rc))
        rc = SQLRowCount(stmt, &count);
    if (!SQL_SUCCEEDED(rc)) {
        // A plan the server cannot use any longer, say: once more as any other statement. Not in a
        // transaction, which the failure may have ended on the server.
        if (m_nTransactionMode == 0) {
            m_currentPrepared = nullptr;
            m_prepared.pop_back();
            return false;
        }
        return fail(rc == SQL_NO_DATA ? kResultOdbcError : ResultOf(rc));
    }
    m_nRowCount = static_cast<int>(count);
    code = FillResultset(result);
    if (code != kResultNoData) {
        // The statement may still stand on a row: it goes.
        return fail(code);
    }
    // Read after the select: when the schema is still the one it was prepared on, it was so while the
    // select ran. Otherwise the driver may have read the changed tables by their former columns; the
    // select runs once more as any other statement.
    if (!SchemaUnchanged()) {
        result->SetTableName("");
        return false;
    }
    if (prepared.runsOnce) {
        m_currentPrepared = nullptr;
        prepared.stmt.Reset();
    }
    return true;
}

short CSQLDatabase::SelectAppend(CSQLString from, CSQLString columns, CSQLString targetColumns, CSQLString where,
                                 CSQLString order, CResultset* target)
{
    if (!m_bConnected)
        return NotConnected("SELECT (APPEND)");
    if (!target)
        return RecordError(kResultOdbcError, "SELECT (APPEND)", kNoResultsetText);
    CResultset rows;
    const short code = Select(from, columns, where, order, &rows);
    if (code != kResultOk)
        return code;
    target->AppendFrom(&rows, targetColumns);
    return Finish(kResultOk);
}

bool CSQLDatabase::SelectTest(CSQLString from, CSQLString columns, CSQLString where)
{
    if (!m_bConnected) {
        NotConnected("SELECT (TEST)");
        return false;
    }
    CResultset rows;
    if (Select(from, columns, where, "", &rows) != kResultOk)
        return false;
    const bool found = rows.MoveNext();
    CloseResult(&rows);
    return found;
}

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
    FillBuffers& fill = *m_fill;
    const bool numbersAsText = m_engine->NumbersMayComeAsText();
    std::vector<ColumnPlan>& plan = fill.plan;
    plan.resize(static_cast<std::size_t>(count));
    result->ReserveColumns(static_cast<std::size_t>(count));
    // A prepared select describes its columns once, when they cannot change from run to run: columns
    // of tables. The embedded engine types an expression by the value of its first row, which another
    // run may give another type; a select with one is described at every run.
    std::unique_ptr<Description>* kept = m_currentPrepared ? &m_currentPrepared->columns : nullptr;
    if (kept && *kept && (*kept)->plan.size() != static_cast<std::size_t>(count)) {
        if ((*kept)->bound)
            SQLFreeStmt(stmt, SQL_UNBIND);
        kept->reset();
    }
    Description* described = nullptr;
    if (kept && !*kept) {
        *kept = std::make_unique<Description>();
        described = kept->get();
    }
    for (SQLUSMALLINT c = 1; kept && *kept && !described && c <= static_cast<SQLUSMALLINT>(count); ++c) {
        plan[c - 1] = (*kept)->plan[c - 1];
        result->AddColumn((*kept)->names[c - 1], plan[c - 1].headerType);
    }
    for (SQLUSMALLINT c = 1; (!kept || !*kept || described) && c <= static_cast<SQLUSMALLINT>(count); ++c) {
        SQLCHAR name[1024];
        name[0] = 0;
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        code = ResultOf(SQLDescribeCol(stmt, c, name, sizeof name, &nameLength, &type, &size, &digits, &nullable));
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
                    m_currentPrepared->runsOnce = true;
                }
            }
        }
        result->AddColumn(reinterpret_cast<const char*>(name), p.headerType);
        if (described) {
            described->names.emplace_back(reinterpret_cast<const char*>(name));
            described->plan.push_back(p);
        }
    }

    // The rows the select returns, where the driver knows them: PostgreSQL's answers SQLRowCount; the
    // embedded engine's answers it with 0, but has read the whole select at execute and tells its count
    // as the cursor's row count. 0 when not known. With the count the result set takes its room at once,
    // instead of growing into twice its rows (and copying them) on the way.
    SQLLEN rows = 0;
    if (!SQL_SUCCEEDED(SQLRowCount(stmt, &rows)) || rows < 0)
        rows = 0;
    if (rows == 0 && (!SQL_SUCCEEDED(SQLGetDiagField(SQL_HANDLE_STMT, stmt, 0, SQL_DIAG_CURSOR_ROW_COUNT, &rows, 0,
                                                      nullptr)) ||
                      rows < 0))
        rows = 0;
    if (rows > 0)
        result->ReserveRows(static_cast<std::size_t>(rows));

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
    Description* keptRow = kept && *kept && !described && rows <= 1 ? kept->get() : nullptr;
    if (kept && *kept && !keptRow && (*kept)->bound)
        (*kept)->bound = false; // this fill binds the columns anew, and unbinds them at its end
    std::vector<Binding>& bindings = keptRow ? keptRow->bindings : fill.bindings;
    SQLULEN maxBlock = 1;
    if (!keptRow || !keptRow->bound) {
        bindings.assign(static_cast<std::size_t>(count), Binding{});
        std::size_t rowBytes = 0;
        for (std::size_t c = 0; c < bindings.size(); ++c)
            if (bindings[c].Plan(plan[c].read, plan[c].size))
                rowBytes += static_cast<std::size_t>(bindings[c].width) + sizeof(SQLLEN);
        if (m_blockFetch && rowBytes > 0 && !keptRow)
            maxBlock = std::clamp<SQLULEN>(kBlockBytes / rowBytes, 1, kBlockRows);
        std::size_t bytes = 0;
        for (const Binding& b : bindings)
            if (b.bound)
                bytes += Aligned(static_cast<std::size_t>(b.width) * maxBlock) + Aligned(sizeof(SQLLEN) * maxBlock);
        char* room = nullptr;
        if (keptRow) {
            keptRow->bytes.reset(new char[std::max<std::size_t>(bytes, 1)]);
            room = keptRow->bytes.get();
        } else {
            room = fill.Room(bytes);
        }
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c) {
            Binding& b = bindings[c - 1];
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
    SQLULEN block = rows > 0 ? std::min<SQLULEN>(maxBlock, static_cast<SQLULEN>(rows)) : 1;
    SQLULEN fetched = 0;
    if (maxBlock > 1)
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    if (block > 1)
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0);

    char buffer[4096];
    const char* data = nullptr;
    std::size_t length = 0;
    std::size_t rowsRead = 0;
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt))) {
        const SQLULEN inBlock = maxBlock > 1 ? fetched : 1;
        for (SQLULEN r = 0; r < inBlock; ++r) {
            result->AddRowAndMove();
            bool positioned = block == 1;
            // The row r of the block becomes the one SQLGetData reads.
            auto position = [&] {
                if (!positioned)
                    positioned = SQL_SUCCEEDED(SQLSetPos(stmt, static_cast<SQLSETPOSIROW>(r + 1), SQL_POSITION,
                                                         SQL_LOCK_NO_CHANGE));
                return positioned;
            };
            for (int c = 1; c <= count; ++c) {
                const SQLUSMALLINT column = static_cast<SQLUSMALLINT>(c);
                const Binding& b = bindings[c - 1];
                const Read read = plan[c - 1].read;
                if (!b.bound || ((read == Read::Text || read == Read::NumberOrText) && b.Truncated(r))) {
                    // Not bound, or longer than its room: read whole from the driver.
                    if (read != Read::Text && read != Read::NumberOrText && read != Read::Binary)
                        continue; // a fixed-size column that could not be bound: not expected
                    if (!position() || !ReadWhole(stmt, column, read == Read::Binary ? SQL_C_BINARY : SQL_C_CHAR,
                                                  buffer, sizeof buffer, m_text, data, length))
                        continue;
                } else if (b.IsNull(r)) {
                    continue;
                } else if (read == Read::Text || read == Read::NumberOrText) {
                    data = b.At(r);
                    length = static_cast<std::size_t>(b.indicators[r]);
                }
                const char* value = b.bound ? b.At(r) : nullptr;
                switch (read) {
                case Read::Text:
                    result->SetCellString(c, data, length);
                    break;
                case Read::NumberOrText: {
                    long number = 0;
                    if (ParseWholeNumber(data, length, number))
                        result->SetCellLong(c, number);
                    else
                        result->SetCellString(c, data, length);
                    break;
                }
                case Read::Binary:
                    result->SetCellBinary(c, data, length);
                    break;
                case Read::Integer:
                    result->SetCellInt(c, Load<SQLINTEGER>(value));
                    break;
                case Read::WideInteger:
                    result->SetCellLong(c, static_cast<long>(Load<SQLBIGINT>(value)));
                    break;
                case Read::Short:
                    result->SetCellShort(c, Load<SQLSMALLINT>(value));
                    break;
                case Read::Double:
                    result->SetCellDouble(c, Load<SQLDOUBLE>(value));
                    break;
                case Read::Float:
                    result->SetCellFloat(c, Load<SQLREAL>(value));
                    break;
                case Read::DateTime: {
                    const auto v = Load<SQL_TIMESTAMP_STRUCT>(value);
                    result->SetCellDateTime(c, COleDateTime(v.year, v.month, v.day, v.hour, v.minute, v.second));
                    break;
                }
                case Read::Time: {
                    // As a timestamp the driver would put today's date in front of the time.
                    const auto v = Load<SQL_TIME_STRUCT>(value);
                    result->SetCellDateTime(c, COleDateTime(1899, 12, 30, v.hour, v.minute, v.second));
                    break;
                }
                case Read::Bit:
                    result->SetCellBool(c, Load<unsigned char>(value));
                    break;
                case Read::TinyInt:
                    result->SetCellChar(c, static_cast<char>(Load<signed char>(value)));
                    break;
                }
            }
        }
        rowsRead += inBlock;
        // A kept select's rows all read as the driver counted them at execute: no fetch more to learn so.
        if (keptRow && rows > 0 && rowsRead == static_cast<std::size_t>(rows)) {
            rc = SQL_NO_DATA;
            break;
        }
        // A full block where more rows may follow (a count told may have been too low): the next one
        // larger, up to what the buffer holds.
        if (inBlock == block && block < maxBlock && (rows == 0 || rowsRead > static_cast<std::size_t>(rows))) {
            block = std::min(maxBlock, block * kBlockGrowth);
            SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0);
        }
    }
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
    if (m_text.capacity() > (1u << 20))
        std::string().swap(m_text);
    fill.Trim();
    result->FitRows();
    result->ResetCursor();
    return ResultOf(rc);
}

// ---- Transactions -----------------------------------------------------------------------------------

void CSQLDatabase::SetTransactionMode(int mode)
{
    if (m_nTransactionMode == 1 && mode == 0 && m_bConnected)
        EndTransaction(true);
    m_nTransactionMode = mode;
    if (m_bConnected)
        ApplyMode();
}

int CSQLDatabase::GetTransactionMode()
{
    return m_nTransactionMode;
}

short CSQLDatabase::Commit()
{
    if (!m_bConnected)
        return NotConnected("COMMIT");
    return Finish(m_nTransactionMode == 1 ? EndTransaction(true) : kResultOk);
}

short CSQLDatabase::Rollback()
{
    if (!m_bConnected)
        return NotConnected("ROLLBACK");
    return Finish(m_nTransactionMode == 1 ? EndTransaction(false) : kResultOk);
}

int CSQLDatabase::GetRowCount()
{
    return m_nRowCount;
}

// ---- Catalogue --------------------------------------------------------------------------------------

// One catalogue call (SQLTables or SQLPrimaryKeys) filled into result. A name that finds nothing is
// tried once more in lower case, PostgreSQL's form of an unquoted name. Returns the fill's code.
short CSQLDatabase::RunCatalogue(CResultset* result, bool primaryKeys, const std::string& name, const char* tableType)
{
    const std::string lower = LowerAscii(name);
    short code = ApplyMode();
    if (code != kResultOk)
        return code;
    for (const std::string* candidate : {&name, &lower}) {
        NewStatement();
        SQLHSTMT stmt = m_hStmt.Get();
        SQLCHAR* table = name.empty() ? nullptr : Text(*candidate);
        const SQLSMALLINT tableLength = name.empty() ? 0 : SQL_NTS;
        const std::string type = tableType ? tableType : "";
        SQLRETURN rc = primaryKeys ? SQLPrimaryKeys(stmt, nullptr, 0, nullptr, 0, table, tableLength)
                                   : SQLTables(stmt, nullptr, 0, nullptr, 0, table, tableLength,
                                               tableType ? Text(type) : nullptr, tableType ? SQL_NTS : 0);
        if (!SQL_SUCCEEDED(rc))
            return ResultOf(rc);
        code = FillResultset(result);
        if (code != kResultNoData || name.empty() || lower == name)
            return code;
        // Both calls answer with TABLE_NAME in column 3; SQLTables takes the name as a pattern.
        result->ResetCursor();
        while (result->MoveNext())
            if (TextCase::EqualNoCase(result->GetString(3, ""), name)) {
                result->ResetCursor();
                return code;
            }
    }
    return code;
}

short CSQLDatabase::ListTables(CResultset* result, int kind)
{
    if (!m_bConnected)
        return NotConnected("SQLTables");
    if (!result)
        return RecordError(kResultOdbcError, "SQLTables", kNoResultsetText);
    const char* type = kind == 1 ? "TABLE" : kind == 2 ? "VIEW" : kind == 3 ? "SYSTEM TABLE" : nullptr;
    CResultset all;
    short code = RunCatalogue(&all, false, "", type);
    if (code != kResultOk && code != kResultNoData)
        return Finish(code);
    const bool userTablesOnly = kind != 2 && kind != 3;
    CopyRows(all, *result, [&](CResultset& row) { return !userTablesOnly || !IsEngineTable(row.GetString(3, "")); });
    return Finish(code == kResultNoData ? kResultOk : code);
}

short CSQLDatabase::GetPrimaryKeyColumn(CSQLString table, CSQLString* column)
{
    if (!m_bConnected)
        return NotConnected("SqlSpecialColumns");
    CResultset keys;
    short code = RunCatalogue(&keys, true, table, nullptr);
    if (code != kResultOk && code != kResultNoData)
        return Finish(code);
    // The first column of the key (KEY_SEQ 1); rows come ordered by table and KEY_SEQ.
    keys.ResetCursor();
    while (keys.MoveNext())
        if (TextCase::EqualNoCase(keys.GetString("TABLE_NAME", ""), table) && keys.GetInt("KEY_SEQ", 1) == 1) {
            if (column)
                *column = keys.GetString("COLUMN_NAME", "");
            break;
        }
    return Finish(kResultOk);
}

int CSQLDatabase::GetTableType(CSQLString table)
{
    if (!m_bConnected) {
        NotConnected("SQLTables");
        return 0;
    }
    CResultset found;
    const short code = RunCatalogue(&found, false, table, nullptr);
    Finish(code);
    if (code != kResultOk && code != kResultNoData)
        return 0;
    found.ResetCursor();
    while (found.MoveNext()) {
        const CSQLString name = found.GetString("TABLE_NAME", "");
        if (!TextCase::EqualNoCase(name, table))
            continue;
        const CSQLString type = found.GetString("TABLE_TYPE", "");
        if (type.CompareNoCase("SYSTEM TABLE") == 0 || (type.CompareNoCase("TABLE") == 0 && IsEngineTable(name)))
            return 3;
        if (type.CompareNoCase("TABLE") == 0)
            return 1;
        if (type.CompareNoCase("VIEW") == 0)
            return 2;
        return 0;
    }
    return 0;
}

CSQLString CSQLDatabase::GetInfoText(unsigned short info, const char* operation)
{
    if (!m_bConnected) {
        NotConnected(operation);
        return CSQLString("\xFD"); // the low byte of -3: the one-byte answer callers test for
    }
    SQLCHAR buffer[1024] = {0};
    SQLSMALLINT length = 0;
    const short code = Finish(ResultOf(SQLGetInfo(m_hDbc.Get(), info, buffer, sizeof buffer, &length)));
    return code == kResultOk ? CSQLString(reinterpret_cast<const char*>(buffer)) : CSQLString();
}

CSQLString CSQLDatabase::GetDatabaseName()
{
    return GetInfoText(SQL_DATABASE_NAME, "DATABASE NAME");
}

CSQLString CSQLDatabase::GetDatabaseEngine()
{
    return GetInfoText(SQL_DBMS_NAME, "DATABASE ENGINE");
}

CSQLString CSQLDatabase::GetDatabaseVersion()
{
    return GetInfoText(SQL_DBMS_VER, "DATABASE VERSION");
}

CSQLString CSQLDatabase::GetServerName()
{
    return GetInfoText(SQL_SERVER_NAME, "SERVER NAME");
}

// ---- Diagnostics ------------------------------------------------------------------------------------

bool CSQLDatabase::ReadDiagnostics(short type, void* handle, CSQLErrorInfo& record)
{
    if (!handle)
        return false;
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::vector<SQLCHAR> text(1024);
    SQLRETURN rc = SQLGetDiagRec(type, handle, 1, state, &native, text.data(), static_cast<SQLSMALLINT>(text.size()),
                                 &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
        // A long message (PostgreSQL quotes whole statements): read it again with room for all of it.
        text.assign(static_cast<std::size_t>(length) + 1, 0);
        rc = SQLGetDiagRec(type, handle, 1, state, &native, text.data(), static_cast<SQLSMALLINT>(text.size()),
                           &length);
    }
    if (!SQL_SUCCEEDED(rc))
        return false;
    record.code = native;
    record.command = reinterpret_cast<const char*>(state);
    // The German sentence for a known failure first, the driver's own text beneath it.
    record.text = DriverFailureText(record.command, reinterpret_cast<const char*>(text.data()));
    return true;
}

bool CSQLDatabase::LoadDiagnostics(CSQLErrorInfo* record)
{
    if (!record)
        return false;
    if (m_nLastResult != kResultOk && (m_bOwnError || m_nLastResult < kResultOdbcError)) {
        *record = m_LastError;
        return true;
    }
    // The statement first; a failed commit, rollback or connect leaves its record on the connection.
    if (ReadDiagnostics(SQL_HANDLE_STMT, Statement(), *record) ||
        ReadDiagnostics(SQL_HANDLE_DBC, m_hDbc.Get(), *record) ||
        ReadDiagnostics(SQL_HANDLE_ENV, m_hEnv.Get(), *record))
        return true;
    record->SetNoDetails();
    return false;
}

CSQLErrorInfo* CSQLDatabase::GetErrorRecord()
{
    auto* record = new CSQLErrorInfo();
    if (m_nLastResult != kResultOk)
        LoadDiagnostics(record);
    return record;
}
