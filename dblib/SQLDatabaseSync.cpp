// CSQLDatabaseSync: the change log of a field copy and the preparation of a copy. The synchronisation
// run is in SQLDatabaseSyncRun.cpp, the making and replacing of copy files in SQLDatabaseSyncCopy.cpp.

#include "dblib/SQLDatabaseSync.h"

#include "dblib/SQLDatabaseSyncDetail.h"
#include "dblib/SqlLexer.h"
#include "dblib/SqlText.h"
#include "platform/TextCase.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <set>

using namespace SyncDetail;

// ---- Shared helpers ---------------------------------------------------------------------------------

namespace SyncDetail {

// Logs the changes made to a field copy and checks that a copy is ready to be synchronised. For a
// table listed in Sys_PrimKeyValues, Update and Delete read the affected keys, make the change
// through the base class and write log rows, all inside one LogTransaction. The SET list is split
// and classified first, so that columns keeping their values are neither written nor logged.
// PrepareSync matches the tables with their entries and stores each highest key. It pastes names
// into SQL unquoted, hence the check here for ASCII letters, digits and underscores without a
// leading digit.
bool IsPlainName(std::string_view name)
{
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

// Splits at the first dot and lets IsPlainName judge both halves: "Orders.ID" gives "Orders" and
// "ID", while "a.b.c" fails because "b.c" is no plain name. On false, table and key may already
// have been overwritten.
bool SplitTableCol(const std::string& tableCol, std::string& table, std::string& key)
{
    const std::size_t dot = tableCol.find('.');
    if (dot == std::string::npos)
        return false;
    table = tableCol.substr(0, dot);
    key = tableCol.substr(dot + 1);
    return IsPlainName(table) && IsPlainName(key);
}

// PrepareSync uses the result as a set key, so that table names match whatever their case.
std::string Upper(std::string_view text)
{
    std::string out(text);
    TextCase::MakeUpper(out);
    return out;
}

// The underscore belongs to the prefix: "sys_log" is a system table, "System" is not.
bool IsSystemTable(std::string_view name)
{
    return name.size() >= 4 && TextCase::EqualNoCase(name.substr(0, 4), "SYS_");
}

namespace {

// Every significant digit, so that the master stores the same number; to_chars ignores the locale,
// which may well use a decimal comma.
CSQLString FloatingLiteral(double value, int digits)
{
    // Infinity and NaN have no SQL number literal, so they are written as NULL.
    if (!std::isfinite(value))
        return "NULL";
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits).ptr;
    return CSQLString(std::string(buffer, end));
}

} // namespace

// Writes one cell as an SQL literal that can be pasted into a statement. False means the column's
// type has no literal form here; literal is then left as it was.
bool CellLiteral(CResultset& rows, int column, CSQLString& literal)
{
    if (!rows.GetValuePtr(column)) {
        literal = "NULL";
        return true;
    }
    switch (rows.GetColumnType(column)) {
    case SqlType::kChar:
    case SqlType::kVarChar:
    case SqlType::kLongVarChar: {
        // SqlLiteral makes NULL of an empty text; a stored empty text is not NULL.
        literal = CSQLString(SqlQuoted(rows.GetString(column, "")));
        return true;
    }
    case SqlType::kBit:
        literal = std::to_string(static_cast<unsigned>(rows.GetBool(column, 0)));
        return true;
    case SqlType::kTinyInt:
        // Going through signed char fixes the sign whatever the platform's plain char is: the byte
        // 0xFF is written as -1, not 255.
        literal = std::to_string(static_cast<int>(static_cast<signed char>(rows.GetChar(column, 0))));
        return true;
    case SqlType::kSmallInt:
        literal = std::to_string(rows.GetShort(column, 0));
        return true;
    case SqlType::kInteger:
        literal = std::to_string(rows.GetInt(column, 0));
        return true;
    case SqlType::kBigInt:
        literal = std::to_string(rows.GetLong(column, 0));
        return true;
    case SqlType::kReal:
        // Nine significant digits bring any float back unchanged, and 17 do the same for a double
        // below. The float nearest 0.1 is written as 0.100000001.
        literal = FloatingLiteral(rows.GetFloat(column, 0.0f), 9);
        return true;
    case SqlType::kFloat:
    case SqlType::kDouble:
        literal = FloatingLiteral(rows.GetDouble(column, 0.0), 17);
        return true;
    case SqlType::kTimestamp: {
        const COleDateTime value = rows.GetDateTime(column, COleDateTime());
        // Month comes first: 3 January 2024, 14:05 becomes #01/03/2024 14:05:00#. ParseDate reads
        // the slash form in the same order.
        literal = value.GetStatus() == COleDateTime::valid ? CSQLString(value.Format("#%m/%d/%Y %H:%M:%S#"))
                                                           : CSQLString("NULL");
        return true;
    }
    default:
        return false;
    }
}

CSQLString Join(const std::vector<CSQLString>& items, const char* separator)
{
    CSQLString out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        out += items[i];
    }
    return out;
}

} // namespace SyncDetail

namespace {

// ---- Values of a SET list -----------------------------------------------------------------------------

std::string TrimmedView(std::string_view text)
{
    // The result is a copy of its own and does not depend on the text passed in. A text of nothing
    // but blanks gives an empty string.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// The time fields stay 0 when a text names only a day, which makes it midnight.
struct DateValue {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Reads at most maxDigits digits and leaves pos on the first character not taken. Callers notice a
// number that is too long by what follows: "123" read with two digits leaves "3" where a separator
// is expected. The limits used here, 2 and 4, also keep value from overflowing.
bool ReadNumber(std::string_view s, std::size_t& pos, int& value, std::size_t maxDigits)
{
    std::size_t n = 0;
    value = 0;
    while (pos < s.size() && n < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + (s[pos++] - '0');
        ++n;
    }
    return n > 0;
}

// "d.m.Y", "Y-m-d" or "m/d/Y", each with an optional time "H:M[:S]" after a blank (or "T").
std::optional<DateValue> ParseDate(std::string_view s)
{
    DateValue d;
    std::size_t pos = 0;
    int a = 0, b = 0, c = 0;
    if (!ReadNumber(s, pos, a, 4) || pos >= s.size())
        return std::nullopt;
    const char separator = s[pos];
    if (separator != '.' && separator != '-' && separator != '/')
        return std::nullopt;
    ++pos;
    if (!ReadNumber(s, pos, b, 2) || pos >= s.size() || s[pos] != separator)
        return std::nullopt;
    ++pos;
    if (!ReadNumber(s, pos, c, 4))
        return std::nullopt;
    // The separator decides the order of the three numbers: "03.01.2024", "2024-01-03" and
    // "01/03/2024" all become 3 January 2024.
    if (separator == '.')
        d = {c, b, a};
    else if (separator == '-')
        d = {a, b, c};
    else
        d = {c, a, b};
    if (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T'))
            ++pos;
        if (!ReadNumber(s, pos, d.hour, 2) || pos >= s.size() || s[pos] != ':')
            return std::nullopt;
        ++pos;
        if (!ReadNumber(s, pos, d.minute, 2))
            return std::nullopt;
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!ReadNumber(s, pos, d.second, 2))
                return std::nullopt;
        }
    }
    // The whole text must be used up, so "2024-01-03 14:05:00.5" is no date here, and neither is
    // one with a two-digit year. The day is not checked against its month: 31.02.2024 passes,
    // equals no stored date, and so counts as a change in Differs.
    if (pos != s.size() || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.year < 100)
        return std::nullopt;
    return d;
}

bool ParseNumber(std::string_view s, double& value)
{
    s = std::string_view(s).substr(0, s.size());
    // from_chars accepts a minus sign but no plus sign.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // A number followed by anything else is refused: "12 + 1" and "12,5" both stop after 12,
    // before the end of the text.
    return error == std::errc() && end == s.data() + s.size();
}

// A value text of a SET list, as far as it can be known without the database.
struct NewValue {
    // The kind starts as Expression, so whatever Classify does not recognise, a function call or
    // "a + 1" for example, stays one, and Differs treats it as a change.
    enum Kind { Null, Number, Text, Date, Expression } kind = Expression;
    // Only meaningful when kind is Number: a failed ParseNumber may leave the leading part of an
    // expression in it.
    double number = 0;
    std::string text; // Text: the unquoted text; Number: the token as written
    std::optional<DateValue> date;
};

// The value's one token, closed, when the value is nothing else.
std::optional<SqlToken> OnlyToken(std::string_view value)
{
    SqlLexer lexer(value);
    SqlToken token;
    if (!lexer.Next(token) || token.unclosed || token.End() != value.size())
        return std::nullopt;
    return token;
}

// Sorts a value by its form alone, without knowing the column's type. That is why a quoted text
// keeps its possible date as well: '03.01.2024' may be meant for a text column or for a timestamp,
// and Differs picks the reading that suits the column.
NewValue Classify(const std::string& value)
{
    NewValue v;
    const std::string_view s = value;
    const std::optional<SqlToken> token = OnlyToken(s);
    if (TextCase::EqualNoCase(s, "NULL")) {
        v.kind = NewValue::Null;
    } else if (token && IsStandardString(*token)) {
        v.kind = NewValue::Text;
        v.text = SqlUnquoted(*token);
        v.date = ParseDate(v.text);
    } else if (token && token->kind == SqlTokenKind::DateLiteral) {
        v.date = ParseDate(TrimmedView(SqlInner(*token)));
        v.kind = v.date ? NewValue::Date : NewValue::Expression;
    } else if (token && token->kind == SqlTokenKind::Escape) {
        // {d '...'} and {ts '...'}: the escapes both drivers translate.
        for (const SqlToken& inner : LexSql(SqlInner(*token)))
            if (IsStandardString(inner) && !inner.unclosed) {
                v.date = ParseDate(SqlUnquoted(inner));
                v.kind = v.date ? NewValue::Date : NewValue::Expression;
                break;
            }
    } else if (ParseNumber(s, v.number)) {
        v.kind = NewValue::Number;
        v.text = value;
    }
    return v;
}

// Whether writing value into the cell would change what is stored. Unknown means changed: a
// superfluous log row costs one UPDATE on the master, a missing one loses the edit.
bool Differs(CResultset& rows, int column, const NewValue& value)
{
    const bool stored = rows.GetValuePtr(column) != nullptr;
    // With a NULL on either side, the two are equal only when both are NULL.
    if (value.kind == NewValue::Null || !stored)
        return value.kind != NewValue::Null || stored;
    double number = 0;
    // A quoted number counts as a number too, so '12' written to an integer column holding 12 is
    // no change.
    const bool numeric = value.kind == NewValue::Number ||
                         (value.kind == NewValue::Text && ParseNumber(TrimmedView(value.text), number));
    if (value.kind == NewValue::Number)
        number = value.number;
    switch (rows.GetColumnType(column)) {
    case SqlType::kChar:
    case SqlType::kVarChar:
    case SqlType::kLongVarChar:
        if (value.kind != NewValue::Text && value.kind != NewValue::Number)
            return true;
        // Numbers are compared with a text column as they were written: 12.0 differs from a stored
        // "12".
        return rows.GetString(column, "") != CSQLString(value.text);
    case SqlType::kBit:
    case SqlType::kTinyInt:
    case SqlType::kSmallInt:
    case SqlType::kInteger:
    case SqlType::kBigInt:
        return !numeric || static_cast<double>(rows.GetLong(column, 0)) != number;
    case SqlType::kReal:
        // The new value is rounded to float first. As a double, 0.1 would never equal the stored
        // float, and every write of it would be logged.
        return !numeric || rows.GetFloat(column, 0.0f) != static_cast<float>(number);
    case SqlType::kFloat:
    case SqlType::kDouble:
        return !numeric || rows.GetDouble(column, 0.0) != number;
    case SqlType::kTimestamp: {
        if (!value.date)
            return true;
        const COleDateTime t = rows.GetDateTime(column, COleDateTime());
        const DateValue& d = *value.date;
        // Compared to the second, the finest unit a DateValue holds.
        return t.GetStatus() != COleDateTime::valid || t.GetYear() != d.year || t.GetMonth() != d.month ||
               t.GetDay() != d.day || t.GetHour() != d.hour || t.GetMinute() != d.minute ||
               t.GetSecond() != d.second;
    }
    default:
        return true;
    }
}

// PrepareSync's answer for a Sys_PrimKeyValues row naming a table that is missing or named twice.
constexpr short kUnknownTable = -3;

constexpr const char* kSeveralTablesText = "Eine Änderung über mehrere Tabellen kann nicht protokolliert werden.";
constexpr std::size_t kLogRowsPerInsert = 200;

} // namespace

// ---- The change log's transaction -----------------------------------------------------------------------

// An UPDATE or DELETE and its log rows commit together or not at all. In mode 0 this object owns the
// transaction; in mode 1 the caller does, and a savepoint undoes only this change.
class CSQLDatabaseSync::LogTransaction {
public:
    explicit LogTransaction(CSQLDatabaseSync& db) : m_db(db), m_ownTransaction(db.m_nTransactionMode == 0)
    {
        // With the mode at 1, the statements that follow share one transaction, which End finishes
        // before it puts the mode back to 0. No statement runs here, so StartCode can only report
        // a failed savepoint.
        if (m_ownTransaction)
            m_db.m_nTransactionMode = 1;
        else
            m_code = m_db.ExecCommand("SAVEPOINT kalvor_change_log");
    }
    // Leaving a method without Commit or Fail undoes the change. m_done keeps a transaction that
    // was already ended from being ended a second time.
    ~LogTransaction()
    {
        if (!m_done)
            End(false);
    }
    LogTransaction(const LogTransaction&) = delete;
    LogTransaction& operator=(const LogTransaction&) = delete;

    // The code of starting it (the savepoint); 0 when it is open.
    short StartCode() const { return m_code; }

    short Commit() { return End(true); }

    // Undoes the change and returns code, keeping the failed statement's error as the last error.
    short Fail(short code)
    {
        // Fetched before End, because the statements that undo the change would replace the
        // diagnostics of the one that failed.
        CSQLErrorInfo record;
        m_db.LoadDiagnostics(&record);
        End(false);
        m_db.RecordError(code, record.command, record.text);
        // RecordError is given only the short result, so the error's own code is put back after
        // it.
        m_db.m_LastError.code = record.code;
        return code;
    }

private:
    short End(bool commit)
    {
        m_done = true;
        short code = kResultOk;
        if (m_ownTransaction) {
            // The qualified calls reach the base class directly, past any override in this class.
            // The mode returns to 0 even when the commit fails; otherwise later statements would
            // go on as if inside a transaction.
            code = commit ? m_db.CSQLDatabase::Commit() : m_db.CSQLDatabase::Rollback();
            m_db.m_nTransactionMode = 0;
        } else if (m_code == kResultOk) {
            if (!commit)
                m_db.ExecCommand("ROLLBACK TO SAVEPOINT kalvor_change_log");
            // Rolling back to a savepoint leaves the savepoint itself in place, so it is released
            // in both cases. Its result matters only for a commit, as an undo already has an error
            // to report. If the savepoint was never set, neither statement runs.
            const short released = m_db.ExecCommand("RELEASE SAVEPOINT kalvor_change_log");
            if (commit)
                code = released;
        }
        return code;
    }

    CSQLDatabaseSync& m_db;
    bool m_ownTransaction;
    bool m_done = false;
    short m_code = kResultOk;
};

// ---- Construction -----------------------------------------------------------------------------------

CSQLDatabaseSync::CSQLDatabaseSync() = default;

CSQLDatabaseSync::~CSQLDatabaseSync()
{
    if (m_waitWindow)
        m_waitWindow->Retire();
}

// ---- Change log ---------------------------------------------------------------------------------------

std::vector<std::pair<CSQLString, CSQLString>> CSQLDatabaseSync::ParseSetList(const CSQLString& setList)
{
    // Splits "a = 1, b = f(2, 3)" into (a, 1) and (b, f(2, 3)): only commas outside parentheses
    // separate assignments. Names and values are trimmed but otherwise stay as written, since
    // LoggedUpdate builds its own SET list from them.
    std::vector<std::pair<CSQLString, CSQLString>> pairs;
    const std::string_view s = setList;
    std::size_t start = 0;
    std::size_t equals = std::string_view::npos; // the first "=" of the current assignment
    int depth = 0;
    auto finish = [&](std::size_t end) {
        // A piece without "=" or without a name before it is dropped.
        if (equals != std::string_view::npos) {
            std::string name = TrimmedView(s.substr(start, equals - start));
            std::string value = TrimmedView(s.substr(equals + 1, end - equals - 1));
            if (!name.empty())
                pairs.emplace_back(CSQLString(std::move(name)), CSQLString(std::move(value)));
        }
        start = end + 1;
        equals = std::string_view::npos;
    };
    // Texts, quoted names and {...} escapes are single tokens: a "," or "=" inside them splits nothing.
    SqlLexer lexer(s);
    SqlToken token;
    // Only the first "=" outside parentheses ends the name, so "x = a = b" gives the name x and
    // the value "a = b".
    while (lexer.Next(token)) {
        if (token.IsPunct("("))
            ++depth;
        else if (token.IsPunct(")") && depth > 0)
            --depth;
        else if (token.IsPunct("=") && depth == 0 && equals == std::string_view::npos)
            equals = token.offset;
        else if (token.IsPunct(",") && depth == 0)
            finish(token.offset);
    }
    // No comma follows the last assignment, so it is closed here.
    finish(s.size());
    return pairs;
}

short CSQLDatabaseSync::Update(CSQLString table, CSQLString setList, CSQLString where)
{
    // Without logging, or without a connection, the base class does the work and reports the
    // errors.
    if (!m_logChanges || !IsConnected())
        return CSQLDatabase::Update(table, setList, where);
    if (table.find(',') != std::string::npos)
        return RecordError(kResultOdbcError, "UPDATE", kSeveralTablesText);
    const CSQLString key = GetKeyColumn(TrimmedView(table));
    // A table the synchronisation does not know (the Sys_ tables among them) is never replayed.
    if (key.empty())
        return CSQLDatabase::Update(table, setList, where);
    // The name is trimmed because it is also stored in the log rows, not just used in the
    // statement.
    return LoggedUpdate(TrimmedView(table), setList, where, key);
}

short CSQLDatabaseSync::Delete(CSQLString table, CSQLString where)
{
    if (!m_logChanges || !IsConnected())
        return CSQLDatabase::Delete(table, where);
    m_nRowCount = -3;
    if (table.find(',') != std::string::npos)
        return RecordError(kResultOdbcError, "DELETE", kSeveralTablesText);
    const CSQLString key = GetKeyColumn(TrimmedView(table));
    if (key.empty())
        return CSQLDatabase::Delete(table, where);
    // The key column found here is what LoggedDelete reads, as the log identifies a deleted row by
    // its table and key value.
    return LoggedDelete(TrimmedView(table), where, key);
}

short CSQLDatabaseSync::LoggedUpdate(const CSQLString& table, const CSQLString& setList, const CSQLString& where,
                                     const CSQLString& keyColumn)
{
    // A list that yields no assignment goes to the base class as it is, for the engine to judge.
    const auto pairs = ParseSetList(setList);
    if (pairs.empty())
        return CSQLDatabase::Update(table, setList, where);

    LogTransaction transaction(*this);
    if (transaction.StartCode() != kResultOk)
        return transaction.StartCode();

    // The keys of the rows to change and their present values, read before the change. Without the
    // keys the change could not be logged, so it is not made.
    std::vector<CSQLString> names;
    for (const auto& [name, value] : pairs)
        names.push_back(name);
    CResultset rows;
    // The key is column 1 and the value of pair i is column i + 2. It has to be read first, as the
    // change can move rows out of the condition: after SET a = 2 WHERE a = 1, the same WHERE finds
    // none of them. If the columns cannot be read together with the key, the key alone will do,
    // and every column then counts as changed.
    bool compared = Select(table, keyColumn + ", " + Join(names), where, "", &rows) == kResultOk;
    if (!compared) {
        const short code = Select(table, keyColumn, where, "", &rows);
        if (code != kResultOk)
            return transaction.Fail(code);
    }
    if (rows.GetRecordCount() <= 0) {
        // Nothing to log. The transaction is ended before the plain UPDATE, which then runs in the
        // caller's mode and gives the answer for a condition that matches no row.
        transaction.Commit();
        return CSQLDatabase::Update(table, setList, where);
    }

    std::vector<bool> changed(pairs.size(), !compared);
    std::vector<NewValue> values;
    for (const auto& [name, value] : pairs)
        values.push_back(Classify(value));
    std::vector<long> keys;
    rows.ResetCursor();
    while (rows.MoveNext()) {
        const long key = rows.GetLong(1, 0);
        if (key > 0)
            keys.push_back(key);
        // A column counts as changed as soon as one row differs, and it is not compared again
        // after that.
        for (std::size_t i = 0; compared && i < pairs.size(); ++i)
            if (!changed[i] && Differs(rows, static_cast<int>(i) + 2, values[i]))
                changed[i] = true;
    }

    std::vector<CSQLString> assignments, editColumns;
    // With "a = 1, b = 2" and a already 1 in every row, only "b = 2" is executed and only b is
    // logged. A column that differs in some rows is written to all of them, which leaves the
    // others as they were.
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (changed[i]) {
            assignments.push_back(pairs[i].first + " = " + pairs[i].second);
            editColumns.push_back(pairs[i].first);
        }
    // Every row already holds the new values: no UPDATE and no log row, but a success for the
    // caller.
    if (assignments.empty()) {
        transaction.Commit();
        m_nRowCount = -3;
        SetLastResult(kResultOk);
        return kResultOk;
    }

    short code = CSQLDatabase::Update(table, Join(assignments), where);
    // The UPDATE met no row after all, so there is nothing to undo and nothing to log.
    if (code == kResultNoData) {
        transaction.Commit();
        return kResultNoData;
    }
    if (code != kResultOk)
        return transaction.Fail(code);
    // Logging and committing run statements of their own, so the row count of the UPDATE is saved
    // here and put back at the end for the caller.
    const int rowCount = m_nRowCount;
    const CSQLString columns = Join(editColumns);
    // A change that cannot be logged is undone, or the master would never hear of it.
    if ((code = WriteLogRows(kEditLog, table, keys, &columns)) != kResultOk)
        return transaction.Fail(code);
    if ((code = transaction.Commit()) != kResultOk)
        return code;
    m_nRowCount = rowCount;
    SetLastResult(kResultOk);
    return kResultOk;
}

short CSQLDatabaseSync::LoggedDelete(const CSQLString& table, const CSQLString& where, const CSQLString& keyColumn)
{
    LogTransaction transaction(*this);
    if (transaction.StartCode() != kResultOk)
        return transaction.StartCode();
    // The keys are read while the rows still exist; after the DELETE nothing could tell which ones
    // they were. If this read fails, nothing is deleted.
    CResultset rows;
    short code = Select(table, keyColumn, where, "", &rows);
    if (code != kResultOk)
        return transaction.Fail(code);
    std::vector<long> keys;
    rows.ResetCursor();
    while (rows.MoveNext())
        if (const long key = rows.GetLong(1, 0); key > 0)
            keys.push_back(key);

    code = CSQLDatabase::Delete(table, where);
    if (code == kResultNoData) {
        transaction.Commit();
        return kResultNoData;
    }
    if (code != kResultOk)
        return transaction.Fail(code);
    // Saved for the same reason as in LoggedUpdate: the caller asks for the number of deleted
    // rows, not of log rows.
    const int rowCount = m_nRowCount;
    if ((code = WriteLogRows(kDeleteLog, table, keys, nullptr)) != kResultOk)
        return transaction.Fail(code);
    if ((code = transaction.Commit()) != kResultOk)
        return code;
    m_nRowCount = rowCount;
    SetLastResult(kResultOk);
    return kResultOk;
}

// Several log rows per statement: an UPDATE of many rows logs them without a round trip each.
short CSQLDatabaseSync::WriteLogRows(const char* logTable, const CSQLString& table, const std::vector<long>& keys,
                                     const CSQLString* editColumns)
{
    // With editColumns the rows name the columns changed; a null pointer, as LoggedDelete passes,
    // leaves that column out of the statement.
    const CSQLString head = CSQLString("INSERT INTO ") + logTable +
                            (editColumns ? " (TableName, PrimValue, EditColumns) VALUES " : " (TableName, PrimValue) VALUES ");
    const CSQLString tableLiteral = SqlLiteral(table);
    const CSQLString columnsLiteral = editColumns ? SqlLiteral(*editColumns) : CSQLString();
    // 450 keys take three statements, of 200, 200 and 50 rows. Without keys none is run and the
    // result is kResultOk. If a later statement fails, the rows of the earlier ones go when the
    // caller fails its transaction.
    for (std::size_t first = 0; first < keys.size(); first += kLogRowsPerInsert) {
        CSQLString sql = head;
        const std::size_t last = std::min(keys.size(), first + kLogRowsPerInsert);
        for (std::size_t i = first; i < last; ++i) {
            if (i > first)
                sql += ", ";
            sql += "(" + tableLiteral + ", " + std::to_string(keys[i]);
            if (editColumns)
                sql += ", " + columnsLiteral;
            sql += ")";
        }
        const short code = ExecCommand(sql);
        if (code != kResultOk)
            return code;
    }
    return kResultOk;
}

// ---- Preparation ----------------------------------------------------------------------------------------

CSQLString CSQLDatabaseSync::GetKeyColumn(CSQLString table)
{
    CResultset rows;
    if (Select(kPrimKeyValues, "TableCol", "", "", &rows) != kResultOk)
        return "";
    rows.ResetCursor();
    while (rows.MoveNext()) {
        const std::string tableCol = rows.GetString(1, "");
        const std::size_t dot = tableCol.find('.');
        if (dot != std::string::npos && TextCase::EqualNoCase(std::string_view(tableCol).substr(0, dot), table))
            return tableCol.substr(dot + 1);
    }
    return "";
}

// Returns the highest key the table had when PrepareSync last stored it, not the present one. 0
// also stands for a table without an entry.
long CSQLDatabaseSync::GetLastKey(CSQLString table)
{
    CResultset rows;
    if (Select(kPrimKeyValues, "TableCol, LastKey", "", "", &rows) != kResultOk)
        return 0;
    rows.ResetCursor();
    while (rows.MoveNext()) {
        const std::string tableCol = rows.GetString(1, "");
        const std::size_t dot = tableCol.find('.');
        if (dot != std::string::npos && TextCase::EqualNoCase(std::string_view(tableCol).substr(0, dot), table))
            return rows.GetLong(2, 0);
    }
    return 0;
}

bool CSQLDatabaseSync::TableExists(CSQLString owner, CSQLString table)
{
    // The name goes into the statement unquoted, so anything but a plain name is refused first.
    if (!IsPlainName(table))
        return false;
    CResultset rows;
    // The condition is never true, so no row is fetched. The test relies on Select reporting an
    // empty result as kResultOk and on the statement failing when the table is missing.
    return Select(table, "*", "1 = 0", "", &rows) == kResultOk;
}

short CSQLDatabaseSync::PrepareSync()
{
    for (const char* table : {kPrimKeyValues, kReferences, kEditLog, kDeleteLog, kSynchronization})
        if (!TableExists("", table))
            return RecordError(kResultOdbcError, "PREPARESYNC", CSQLString("Tabelle ") + table + " nicht vorhanden.");

    CResultset catalogue;
    if (ListTables(&catalogue, 1) != kResultOk)
        return kResultRefused;
    // The engine's own tables (sqlite_sequence) are not listed as tables.
    std::set<std::string> unprepared;
    catalogue.ResetCursor();
    while (catalogue.MoveNext()) {
        const std::string name = catalogue.GetString("TABLE_NAME", "");
        // Starts with every table that is not a system table; each valid entry strikes its own
        // off. What is left at the end has no entry.
        if (!name.empty() && !IsSystemTable(name))
            unprepared.insert(Upper(name));
    }

    CResultset rows;
    short code = Select(kPrimKeyValues, "TableCol", "", "", &rows);
    if (code != kResultOk)
        return code;
    rows.ResetCursor();
    while (rows.MoveNext()) {
        const std::string tableCol = rows.GetString(1, "");
        if (tableCol.empty())
            continue;
        std::string table, key;
        if (!SplitTableCol(tableCol, table, key))
            return RecordError(kResultOdbcError, "PREPARESYNC", "Ungültiger Eintrag in Sys_PrimKeyValues: " + tableCol);
        // Erasing finds both faults at once: a table that does not exist was never in the set, and
        // one named twice is gone by its second entry. "Orders.ID" followed by "ORDERS.ID"
        // therefore ends in kUnknownTable.
        if (unprepared.erase(Upper(table)) == 0)
            return RecordError(kUnknownTable, "PREPARESYNC",
                               "Sys_PrimKeyValues nennt eine unbekannte oder doppelte Tabelle: " + table);
        CResultset max;
        if ((code = Select(table, "MAX(" + key + ") AS MaxPrimKey", "", "", &max)) != kResultOk)
            return code;
        // Stored as LastKey and later read by GetLastKey.
        const long last = max.MoveNext() ? max.GetLong(1, 0) : 0;
        // Goes to the base class directly, since this bookkeeping is no edit to replay and needs
        // no key lookup.
        code = CSQLDatabase::Update(kPrimKeyValues, "LastKey = " + std::to_string(last),
                                    "TableCol = " + SqlLiteral(tableCol));
        if (code != kResultOk)
            return code;
    }
    // Reports the alphabetically first of the tables left over, in the upper case it was stored
    // in.
    if (!unprepared.empty())
        return RecordError(kResultOdbcError, "PREPARESYNC",
                           "Tabelle ohne Eintrag in Sys_PrimKeyValues: " + *unprepared.begin());
    return kResultOk;
}
