// CSqlEngine: the engines (SQLite, PostgreSQL, and any other passed through as it is) and what each
// answers. The rewriting of statements (Adapt) is in SqlEngineAdapt.cpp.

#include "dblib/SqlEngine.h"

#include "dblib/SqlLexer.h"
#include "platform/TextCase.h"

#include <cstddef>
#include <string_view>

namespace {

class CSqliteEngine : public CSqlEngine {
public:
    std::string Name() const override { return "SQLite"; }
    std::string KeyQuery(const std::string&, const std::string&) const override
    {
        return "SELECT last_insert_rowid()";
    }
    // WAL and the busy timeout come with the data source. The driver waits out its Timeout twice (once in
    // the engine, once more itself), so the lock wait is the data source's: no LockWaitStatement.
    std::vector<std::string> ConnectStatements() const override { return {}; }
    // The driver types an expression column by the value in its first row, and NULL as text.
    bool NumbersMayComeAsText() const override { return true; }
    bool KeepsPreparedSelects() const override { return true; }
    std::string SchemaVersionQuery() const override { return "PRAGMA schema_version"; }
    bool IsEmbedded() const override { return true; }
    // SQLite knows neither E'...' nor dollar-quoted texts: E is a name there, "$x" a parameter.
    SqlLexRules LexRules() const override { return {false, false, true}; }
    // AUTOINCREMENT: a plain INTEGER PRIMARY KEY hands out a deleted row's key again, which the
    // field-copy synchronisation (it copies rows above the last key it saw) would miss.
    std::string KeyColumnType() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
    std::string NowSecondsExpression() const override { return "CAST(strftime('%s', 'now') AS INTEGER)"; }
    // Writers take turns on the database's write lock, and a write sees every commit before it: one more
    // than the highest mark commits after it, and before any higher one.
    std::string ChangeMarkExpression(const std::string& table, const std::string& column) const override
    {
        return "(SELECT COALESCE(MAX(" + column + "), 0) + 1 FROM " + table + ")";
    }
    std::string ChangeHorizonExpression(const std::string& table, const std::string& column) const override
    {
        return ChangeMarkExpression(table, column);
    }
    std::string TriggerStatement(const std::string& head, const std::string&,
                                 const std::vector<std::string>& body) const override
    {
        std::string sql = head + " BEGIN";
        for (const std::string& statement : body)
            sql += " " + statement + ";";
        return sql + " END";
    }
    // NOCASE folds ASCII letters only; accepted for the embedded database.
    std::string TextColumnType(const std::string& size) const override
    {
        return size.empty() ? "TEXT COLLATE NOCASE" : "VARCHAR(" + size + ") COLLATE NOCASE";
    }
    // The driver begins a deferred transaction; a write as its first statement takes the database's
    // write lock at once (waiting out the busy timeout), so the reads after it see the state the lock
    // holder committed. A read first would pin an older snapshot, and the later write would fail.
    std::string SchemaLockStatement(const std::string& versionTable) const override
    {
        return "DELETE FROM " + versionTable + " WHERE 1 = 0";
    }
    // The database's write lock, as the schema's lock takes it; the select then reads what the last
    // writer committed.
    std::vector<std::string> RowLockStatements(const std::string& table, const std::string& where) const override
    {
        return {"DELETE FROM " + table + " WHERE 1 = 0", "SELECT 1 FROM " + table + " WHERE " + where};
    }
};

class CPostgresEngine : public CSqlEngine {
public:
    std::string Name() const override { return "PostgreSQL"; }
    // The server plans a prepared select anew after a schema change, and refuses one whose columns changed.
    bool KeepsPreparedSelects() const override { return true; }
    // A literal whole number is an integer there; a parameter without a type would take the column's
    // and compare a text column with a number where the literal is refused.
    std::string WholeNumberParameter() const override { return "CAST(? AS integer)"; }
    // "[" and "]" are array subscripts there, around which any expression may stand.
    SqlLexRules LexRules() const override { return {true, true, false}; }
    // pg_get_serial_sequence folds the table name itself but takes the column name as written,
    // while the column was created folded to lower case.
    std::string KeyQuery(const std::string& table, const std::string& keyColumn) const override
    {
        std::string column = keyColumn;
        for (char& c : column)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return "SELECT currval(pg_get_serial_sequence('" + table + "', '" + column + "'))";
    }
    // With the default month-first style PostgreSQL swaps or refuses dotted dates that reach it
    // unconverted; the ISO output is what the driver parses when reading dates.
    std::vector<std::string> ConnectStatements() const override { return {"SET DateStyle = 'ISO, DMY'"}; }
    // The insert hands back its key itself: no second statement, no second trip to the server.
    std::string KeyReturningClause(const std::string& keyColumn) const override
    {
        return " RETURNING " + keyColumn;
    }
    std::string KeyColumnType() const override { return "integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"; }
    std::string NowSecondsExpression() const override { return "FLOOR(EXTRACT(EPOCH FROM CURRENT_TIMESTAMP))"; }
    // citext compares case-free, umlauts included; char(n) would pad with blanks.
    std::string TextColumnType(const std::string&) const override { return "citext"; }
    bool DropViewNeedsCascade() const override { return true; }
    // Writers commit in any order, so a counter would let a reader that saw a higher mark pass over a lower
    // one committed later. The writing transaction's number instead, and as the horizon the lowest one
    // still running: every transaction below it has ended.
    std::string ChangeMarkExpression(const std::string&, const std::string&) const override
    {
        return "txid_current()";
    }
    std::string ChangeHorizonExpression(const std::string&, const std::string&) const override
    {
        return "txid_snapshot_xmin(txid_current_snapshot())";
    }
    // A trigger runs a function: both are made by one statement, so that a script that fails between
    // them leaves neither.
    std::string TriggerStatement(const std::string& head, const std::string& name,
                                 const std::vector<std::string>& body) const override
    {
        const std::string function = name + "_zeile";
        std::string statements;
        for (const std::string& statement : body)
            statements += statement + "; ";
        return "DO $kv_do$ BEGIN CREATE FUNCTION " + function +
               "() RETURNS trigger LANGUAGE plpgsql AS $kv_fn$ BEGIN " + statements + "RETURN NULL; END $kv_fn$; " +
               head + " EXECUTE FUNCTION " + function + "(); END $kv_do$";
    }
    // A lock of its own, apart from any table's rows (the version table may still be empty); released
    // with the transaction.
    std::string SchemaLockStatement(const std::string&) const override
    {
        return "SELECT pg_advisory_xact_lock(" + std::to_string(kSchemaLockKey) + ")";
    }

    // The lock an UPDATE of the rows takes (one that changes no key): it waits for every other writer
    // and locker of the rows and holds them from each, while a row elsewhere that refers to them may
    // still be inserted.
    std::vector<std::string> RowLockStatements(const std::string& table, const std::string& where) const override
    {
        return {"SELECT 1 FROM " + table + " WHERE " + where + " FOR NO KEY UPDATE"};
    }
    // For the session: a row lock, a write and the schema's lock alike.
    std::string LockWaitStatement(std::chrono::milliseconds wait) const override
    {
        return "SET lock_timeout = " + std::to_string(wait.count());
    }

private:
    static constexpr long long kSchemaLockKey = 0x4B616C76; // "Kalv"
};

class CPassThroughEngine : public CSqlEngine {
public:
    explicit CPassThroughEngine(std::string name) : m_name(std::move(name)) {}
    std::string Name() const override { return m_name; }
    std::string KeyQuery(const std::string&, const std::string&) const override { return "SELECT @@IDENTITY"; }
    std::vector<std::string> ConnectStatements() const override { return {}; }
    bool AdaptsStatements() const override { return false; }
    std::string KeyColumnType() const override { return "counter"; }
    std::string TextColumnType(const std::string& size) const override
    {
        return size.empty() ? "text" : "text(" + size + ")";
    }

private:
    std::string m_name;
};

// The desktop engine the callers' dialect comes from: it drops views as tables.
class CAccessEngine : public CPassThroughEngine {
public:
    using CPassThroughEngine::CPassThroughEngine;
    std::string DropViewStatement(const std::string& view) const override { return "DROP TABLE " + view; }
};

}  // namespace

std::unique_ptr<CSqlEngine> CSqlEngine::Create(const std::string& dbmsName)
{
    if (TextCase::EqualNoCase(dbmsName, "SQLite"))
        return std::make_unique<CSqliteEngine>();
    if (TextCase::EqualNoCase(dbmsName, "PostgreSQL"))
        return std::make_unique<CPostgresEngine>();
    if (TextCase::EqualNoCase(dbmsName, "ACCESS"))
        return std::make_unique<CAccessEngine>(dbmsName);
    return std::make_unique<CPassThroughEngine>(dbmsName);
}

CSqlEngine::~CSqlEngine() = default;

bool CSqlEngine::KeepsPreparedSelects() const
{
    return false;
}

std::string CSqlEngine::SchemaVersionQuery() const
{
    return {};
}

std::string CSqlEngine::WholeNumberParameter() const
{
    return "?";
}

bool CSqlEngine::NumbersMayComeAsText() const
{
    return false;
}

bool CSqlEngine::AdaptsStatements() const
{
    return true;
}

bool CSqlEngine::DropViewNeedsCascade() const
{
    return false;
}

bool CSqlEngine::IsEmbedded() const
{
    return false;
}

std::string CSqlEngine::DropViewStatement(const std::string& view) const
{
    return "DROP VIEW " + view;
}

// The ODBC escapes that a driver of another engine reads: NOW() is the server's local time, which serves
// as long as every computer reads the same one.
std::string CSqlEngine::NowSecondsExpression() const
{
    return "{fn TIMESTAMPDIFF(SQL_TSI_SECOND, {ts '1970-01-01 00:00:00'}, {fn NOW()})}";
}

std::string CSqlEngine::ChangeMarkExpression(const std::string& table, const std::string& column) const
{
    return "(SELECT COALESCE(MAX(" + column + "), 0) + 1 FROM " + table + ")";
}

std::string CSqlEngine::ChangeHorizonExpression(const std::string& table, const std::string& column) const
{
    return ChangeMarkExpression(table, column);
}

std::string CSqlEngine::TriggerStatement(const std::string& head, const std::string&,
                                         const std::vector<std::string>& body) const
{
    std::string sql = head + " BEGIN";
    for (const std::string& statement : body)
        sql += " " + statement + ";";
    return sql + " END";
}

std::string CSqlEngine::SchemaLockStatement(const std::string&) const
{
    return {};
}

std::vector<std::string> CSqlEngine::RowLockStatements(const std::string& table, const std::string& where) const
{
    return {"SELECT 1 FROM " + table + " WHERE " + where};
}

std::string CSqlEngine::LockWaitStatement(std::chrono::milliseconds) const
{
    return {};
}

SqlLexRules CSqlEngine::LexRules() const
{
    return {};
}

bool CSqlEngine::SplitEscape(std::string_view escape, std::size_t& head, std::size_t& tail) const
{
    if (escape.size() < 2 || escape.front() != '{' || escape.back() != '}')
        return false;
    std::size_t i = 1;
    while (i < escape.size() && IsSqlBlank(escape[i]))
        ++i;
    const std::size_t word = i;
    while (i < escape.size() && IsSqlWordChar(static_cast<unsigned char>(escape[i])))
        ++i;
    if (!IsOneOfNoCase(escape.substr(word, i - word), {"fn", "oj", "d", "t", "ts", "escape"}))
        return false;
    // The keyword must end in a blank or a text ("{d'2026-12-14'}"): "{fn(x)}" is no function escape.
    if (i < escape.size() - 1 && !IsSqlBlank(escape[i])) {
        SqlLexer rest(escape.substr(i, escape.size() - 1 - i));
        SqlToken next;
        if (!rest.Next(next) || next.kind != SqlTokenKind::String)
            return false;
    }
    while (i < escape.size() - 1 && IsSqlBlank(escape[i]))
        ++i;
    head = i;
    tail = 1;
    return true;
}

bool CSqlEngine::IsDdl(const std::string& sql)
{
    // Only the first word counts: cutting the whole statement would cost more than running it.
    SqlLexer lexer(sql);
    SqlToken token;
    while (lexer.Next(token))
        if (!token.IsBlank())
            return token.IsWord("CREATE") || token.IsWord("ALTER") || token.IsWord("DROP");
    return false;
}

std::string CSqlEngine::KeyReturningClause(const std::string&) const
{
    return {};
}

