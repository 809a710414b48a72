// CSQLDatabase: the selects, and the reads by key among them: a select whose condition is nothing but
// "<column> = <whole number>", ANDed, runs on a statement prepared once and kept, while the schema it was
// prepared on stands.

#include "dblib/SQLDatabaseDetail.h"

#include "dblib/SqlText.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <limits>
#include <string_view>

using namespace SqlDetail;

namespace {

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

CSQLDatabase::PreparedSelect::PreparedSelect() = default;
CSQLDatabase::PreparedSelect::~PreparedSelect() = default;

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
    } else if (const Prepared prepared = PrepareSelect(text, keys.size(), code); prepared != Prepared::Kept) {
        return prepared == Prepared::Answered;
    }
    return RunKept(*m_prepared.back(), keys, result, code);
}

CSQLDatabase::Prepared CSQLDatabase::PrepareSelect(const std::string& text, std::size_t keyCount, short& code)
{
    auto prepared = std::make_unique<PreparedSelect>();
    prepared->text = text;
    prepared->keys.assign(keyCount, 0);
    if (!SQL_SUCCEEDED(prepared->stmt.Allocate(SQL_HANDLE_STMT, m_hDbc.Get())))
        return Prepared::AsAnyOther;
    prepared->stmt.CloseFirst();
    SQLHSTMT stmt = prepared->stmt.Get();
    const std::string sql = m_engine->Adapt(text, m_catalogue);
    const SQLRETURN rc = SQLPrepare(stmt, Text(sql), static_cast<SQLINTEGER>(sql.size()));
    if (!SQL_SUCCEEDED(rc)) {
        if (m_nTransactionMode == 0)
            return Prepared::AsAnyOther;
        // In a transaction the server may have refused the statement already, which ends the
        // transaction there: that is the answer.
        m_hStmt.Take(prepared->stmt);
        m_currentPrepared = nullptr;
        code = ResultOf(rc);
        return Prepared::Answered;
    }
    SQLSMALLINT parameters = 0;
    bool ready = SQL_SUCCEEDED(SQLNumParams(stmt, &parameters)) && parameters == static_cast<SQLSMALLINT>(keyCount);
    for (std::size_t k = 0; ready && k < keyCount; ++k)
        ready = SQL_SUCCEEDED(SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT, SQL_C_SLONG,
                                               SQL_INTEGER, 0, 0, &prepared->keys[k], 0, nullptr));
    if (!ready)
        return Prepared::AsAnyOther;
    if (m_prepared.size() == kPreparedSelects)
        m_prepared.erase(m_prepared.begin());
    m_prepared.push_back(std::move(prepared));
    return Prepared::Kept;
}

bool CSQLDatabase::RunKept(PreparedSelect& prepared, const std::vector<int>& keys, CResultset* result, short& code)
{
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
