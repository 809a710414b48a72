// CSqlEngine::Adapt: the rules that turn a statement of the callers' dialect into what the connected
// engine reads the same way. The engines themselves are in SqlEngine.cpp.

#include "dblib/SqlEngine.h"

#include "dblib/SqlLexer.h"

#include <cstddef>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace {

bool WordIsOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return IsOneOfNoCase(word, words);
}

// ---------------------------------------------------------------------------------------------
// Names and keywords. Identifiers and keywords are ASCII in practice; both engines (and the
// callers' dialect) compare them without regard to case.

char LowerAsciiText(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAsciiText(a[i]) != LowerAsciiText(b[i]))
            return false;
    return true;
}

// Words that end a table reference or cannot be a column: a word after a table name that is one
// of these is not its alias.
bool IsReserved(std::string_view word)
{
    return WordIsOneOf(word, {"select", "from", "where", "group", "order", "having", "by", "union", "except",
                          "intersect", "limit", "offset", "join", "inner", "left", "right", "full", "outer",
                          "cross", "natural", "on", "using", "as", "set", "values", "into", "insert", "update",
                          "delete", "and", "or", "not", "in", "is", "null", "between", "like", "exists",
                          "case", "when", "then", "else", "end", "distinct", "all", "asc", "desc", "default",
                          "with", "top", "escape"});
}

// ---------------------------------------------------------------------------------------------
// Tokens. The statement is cut by the library's lexer; joined, the tokens' texts give the statement
// back byte for byte. The rules rewrite token texts and never look inside a literal, a quoted name,
// an escape or a comment.

using Tok = SqlTokenKind;

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The tokens of one statement, with blanks and comments skipped for looking at neighbours:
// "position" below always means the index among the other tokens. The statement text must outlive
// it: tokens are views into it until a rule gives one a text of its own.
class Statement {
public:
    explicit Statement(const std::string& sql) : m_tokens(LexSql(sql))
    {
        for (std::size_t i = 0; i < m_tokens.size(); ++i) {
            if (m_tokens[i].IsBlank())
                continue;
            m_sig.push_back(i);
            const std::size_t length = m_tokens[i].text.size();
            m_changeWords = m_changeWords || (m_tokens[i].kind == Tok::Word && (length == 10 || length == 13));
        }
    }
    // Whether a word may be CHANGEMARK or CHANGEHORIZON (every statement is adapted; few have them).
    bool MayHaveChangeWords() const { return m_changeWords; }

    std::ptrdiff_t Count() const { return static_cast<std::ptrdiff_t>(m_sig.size()); }
    bool Has(std::ptrdiff_t i) const { return i >= 0 && i < Count(); }
    Tok Kind(std::ptrdiff_t i) const { return Has(i) ? m_tokens[m_sig[i]].kind : Tok::Space; }
    const SqlToken& Token(std::ptrdiff_t i) const { return m_tokens[m_sig[i]]; }
    std::string_view Text(std::ptrdiff_t i) const { return m_tokens[m_sig[i]].text; }
    void SetText(std::ptrdiff_t i, std::string text)
    {
        m_tokens[m_sig[i]].text = m_owned.emplace_back(std::move(text));
    }

    bool IsWord(std::ptrdiff_t i, std::string_view word) const
    {
        return Kind(i) == Tok::Word && EqualNoCase(Text(i), word);
    }
    bool IsPunct(std::ptrdiff_t i, std::string_view p) const { return Kind(i) == Tok::Punct && Text(i) == p; }

    // A name: a word that is no keyword, or a quoted name (an unclosed one names nothing).
    bool IsName(std::ptrdiff_t i) const
    {
        return (Kind(i) == Tok::Word && !IsReserved(Text(i))) ||
               (Kind(i) == Tok::QuotedName && !m_tokens[m_sig[i]].unclosed);
    }
    std::string Name(std::ptrdiff_t i) const { return SqlUnquoted(m_tokens[m_sig[i]]); }

    // The position of the parenthesis that closes the one at open, or Count().
    std::ptrdiff_t Closing(std::ptrdiff_t open) const
    {
        int depth = 0;
        for (std::ptrdiff_t i = open; i < Count(); ++i) {
            if (IsPunct(i, "("))
                ++depth;
            else if (IsPunct(i, ")") && --depth == 0)
                return i;
        }
        return Count();
    }

    // Empties the tokens from the blank before position first up to position last.
    void Remove(std::ptrdiff_t first, std::ptrdiff_t last)
    {
        const std::size_t from = first > 0 ? m_sig[first - 1] + 1 : m_sig[first];
        for (std::size_t i = from; i <= m_sig[last]; ++i)
            m_tokens[i].text = {};
    }

    std::string Join() const
    {
        std::string out;
        for (const SqlToken& t : m_tokens)
            out += t.text;
        return out;
    }

private:
    std::vector<SqlToken> m_tokens;
    std::vector<std::size_t> m_sig;
    bool m_changeWords = false;
    std::deque<std::string> m_owned;  // the texts the rules gave; a deque keeps them in place
};

// ---------------------------------------------------------------------------------------------
// Dates. Every date column is a TIMESTAMP on both engines, and every date goes out in one form:
// SQLite keeps whatever text it is given and compares texts, so equality and order hold only when
// every value is written the same way; PostgreSQL reads this form under any DateStyle.

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool IsValid(const DateTime& d)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1)
        return false;
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    const int last = days[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
    return d.day <= last && d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 && d.second >= 0 &&
           d.second <= 59;
}

std::string Canonical(const DateTime& d)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "'%04d-%02d-%02d %02d:%02d:%02d'", d.year, d.month, d.day, d.hour,
                  d.minute, d.second);
    return buffer;
}

class Scanner {
public:
    explicit Scanner(std::string_view s) : m_s(s) {}
    bool Number(int& value, std::size_t minDigits, std::size_t maxDigits)
    {
        std::size_t n = 0;
        value = 0;
        while (m_pos + n < m_s.size() && n < maxDigits && IsAsciiDigit(m_s[m_pos + n]))
            value = value * 10 + (m_s[m_pos + n++] - '0');
        if (n < minDigits || (m_pos + n < m_s.size() && IsAsciiDigit(m_s[m_pos + n])))
            return false;
        m_pos += n;
        return true;
    }
    bool Char(char c)
    {
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool Blanks()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_s.size() && m_s[m_pos] == ' ')
            ++m_pos;
        return m_pos > start;
    }
    bool AtEnd() const { return m_pos == m_s.size(); }

private:
    std::string_view m_s;
    std::size_t m_pos = 0;
};

// " H:M[:S]" after a date, or nothing.
bool ReadTime(Scanner& in, DateTime& d, bool blanksAroundSeparators)
{
    if (!in.Blanks() || in.AtEnd())
        return true;
    auto sep = [&](char c) {
        if (blanksAroundSeparators)
            in.Blanks();
        const bool ok = in.Char(c);
        if (blanksAroundSeparators)
            in.Blanks();
        return ok;
    };
    if (!in.Number(d.hour, 1, 2) || !sep(':') || !in.Number(d.minute, 1, 2))
        return false;
    if (sep(':') && !in.Number(d.second, 1, 2))
        return false;
    return true;
}

// The inside of a #...# literal: "m/d/Y" or "Y-M-D", each with an optional time. Blanks around
// the separators are accepted: the rights layer's rewriting spaces out "/" in conditions.
std::optional<DateTime> ParseDateLiteral(std::string_view inner)
{
    for (bool iso : {false, true}) {
        Scanner in(inner);
        DateTime d;
        in.Blanks();
        const char sep = iso ? '-' : '/';
        auto part = [&](int& v, std::size_t minDigits, std::size_t maxDigits, bool separatorFollows) {
            if (!in.Number(v, minDigits, maxDigits))
                return false;
            if (!separatorFollows)
                return true;
            in.Blanks();
            const bool ok = in.Char(sep);
            in.Blanks();
            return ok;
        };
        const bool ok = iso ? part(d.year, 4, 4, true) && part(d.month, 1, 2, true) && part(d.day, 1, 2, false)
                            : part(d.month, 1, 2, true) && part(d.day, 1, 2, true) && part(d.year, 4, 4, false);
        if (ok && ReadTime(in, d, true)) {
            in.Blanks();
            if (in.AtEnd() && IsValid(d))
                return d;
        }
    }
    return std::nullopt;
}

// The text of a quoted literal, "d.m.Y" with an optional " H:M[:S]", as the callers write dates; or a
// time of day alone, "H:M[:S]", as the callers write the times kept in date-time columns: that is the
// time on 30.12.1899 (day 0 of the date values), so that it reads back as the same time on every engine.
std::optional<DateTime> ParseDateText(const SqlToken& literal)
{
    if (!IsStandardString(literal) || literal.unclosed)
        return std::nullopt;
    const std::string_view inner = SqlInner(literal);
    Scanner in(inner);
    DateTime d;
    if (in.Number(d.day, 1, 2) && in.Char('.') && in.Number(d.month, 1, 2) && in.Char('.') &&
        in.Number(d.year, 4, 4) && ReadTime(in, d, false) && in.AtEnd() && IsValid(d))
        return d;
    Scanner time(inner);
    DateTime t{1899, 12, 30, 0, 0, 0};
    if (time.Number(t.hour, 1, 2) && time.Char(':') && time.Number(t.minute, 2, 2) &&
        (time.AtEnd() || (time.Char(':') && time.Number(t.second, 2, 2))) && time.AtEnd() && IsValid(t))
        return t;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Which column a literal is bound for.

struct TableRef {
    std::string name, alias;
};

struct ColumnRef {
    std::string qualifier, column;
};

// Every table the statement names after FROM (with its comma list), JOIN, UPDATE and INTO, with
// its alias. Subqueries are not kept apart: a column is looked for in all of them.
std::vector<TableRef> StatementTables(const Statement& st)
{
    std::vector<TableRef> tables;
    for (std::ptrdiff_t i = 0; i < st.Count(); ++i) {
        const bool list = st.IsWord(i, "FROM");
        if (!list && !st.IsWord(i, "JOIN") && !st.IsWord(i, "UPDATE") && !st.IsWord(i, "INTO"))
            continue;
        std::ptrdiff_t j = i + 1;
        for (;;) {
            while (st.IsPunct(j, "("))
                ++j;
            if (!st.IsName(j))
                break;
            TableRef ref{st.Name(j), ""};
            ++j;
            while (st.IsPunct(j, ".") && st.IsName(j + 1)) {
                ref.name = st.Name(j + 1);
                j += 2;
            }
            if (st.IsWord(j, "AS") && st.IsName(j + 1)) {
                ref.alias = st.Name(j + 1);
                j += 2;
            } else if (st.IsName(j)) {
                ref.alias = st.Name(j);
                ++j;
            }
            tables.push_back(ref);
            if (!list || !st.IsPunct(j, ","))
                break;
            ++j;
        }
    }
    return tables;
}

// The column reference that ends at position last ("col" or "q.col").
std::optional<ColumnRef> ColumnEndingAt(const Statement& st, std::ptrdiff_t last)
{
    if (!st.IsName(last) || st.IsPunct(last + 1, "("))
        return std::nullopt;
    if (st.IsPunct(last - 1, ".")) {
        if (!st.IsName(last - 2))
            return std::nullopt;
        return ColumnRef{st.Name(last - 2), st.Name(last)};
    }
    return ColumnRef{"", st.Name(last)};
}

// The column reference that starts at position first, unless it is a function call.
std::optional<ColumnRef> ColumnStartingAt(const Statement& st, std::ptrdiff_t first)
{
    if (!st.IsName(first))
        return std::nullopt;
    if (st.IsPunct(first + 1, ".")) {
        if (!st.IsName(first + 2) || st.IsPunct(first + 3, "("))
            return std::nullopt;
        return ColumnRef{st.Name(first), st.Name(first + 2)};
    }
    if (st.IsPunct(first + 1, "("))
        return std::nullopt;
    return ColumnRef{"", st.Name(first)};
}

bool IsComparison(const Statement& st, std::ptrdiff_t i)
{
    if (st.Kind(i) != Tok::Punct)
        return false;
    const std::string_view t = st.Text(i);
    return t == "=" || t == "<>" || t == "<" || t == ">" || t == "<=" || t == ">=" || t == "!=";
}

// The column that the literal at position i is compared with: "col OP lit", "lit OP col",
// "col [NOT] BETWEEN lit AND lit". An UPDATE's "SET col = lit" has the same shape.
std::optional<ColumnRef> ComparedColumn(const Statement& st, std::ptrdiff_t i)
{
    if (IsComparison(st, i - 1))
        return ColumnEndingAt(st, i - 2);
    if (IsComparison(st, i + 1))
        return ColumnStartingAt(st, i + 2);
    std::ptrdiff_t between = -1;
    if (st.IsWord(i - 1, "BETWEEN"))
        between = i - 1;
    else if (st.IsWord(i - 1, "AND") && st.IsWord(i - 3, "BETWEEN"))
        between = i - 3;
    if (between < 0)
        return std::nullopt;
    return ColumnEndingAt(st, st.IsWord(between - 1, "NOT") ? between - 2 : between - 1);
}

bool IsDateColumn(const ColumnRef& ref, const std::vector<TableRef>& tables, ISqlCatalogue& catalogue)
{
    if (!ref.qualifier.empty()) {
        for (const TableRef& t : tables)
            if (EqualNoCase(t.alias, ref.qualifier))
                return catalogue.IsDateColumn(t.name, ref.column);
        for (const TableRef& t : tables)
            if (EqualNoCase(t.name, ref.qualifier))
                return catalogue.IsDateColumn(t.name, ref.column);
        return catalogue.IsDateColumn(ref.qualifier, ref.column);
    }
    for (const TableRef& t : tables)
        if (catalogue.IsDateColumn(t.name, ref.column))
            return true;
    return false;
}

// For "INSERT INTO t (c1, c2, ...) VALUES (v1, v2, ...)[, (...)]": the positions of the values
// that are a single literal, each with its column. Commas inside literals are inside their token,
// and commas inside parentheses of an expression do not separate values.
struct InsertTarget {
    std::ptrdiff_t position;
    std::string column;
};

std::vector<InsertTarget> InsertTargets(const Statement& st, std::string& table)
{
    std::vector<InsertTarget> targets;
    if (!st.IsWord(0, "INSERT") || !st.IsWord(1, "INTO") || !st.IsName(2))
        return targets;
    table = st.Name(2);
    std::ptrdiff_t j = 3;
    while (st.IsPunct(j, ".") && st.IsName(j + 1)) {
        table = st.Name(j + 1);
        j += 2;
    }
    if (!st.IsPunct(j, "("))
        return targets;
    std::vector<std::string> columns;
    const std::ptrdiff_t close = st.Closing(j);
    for (std::ptrdiff_t k = j + 1; k < close; ++k)
        if (!st.IsPunct(k, ","))
            columns.push_back(st.Name(k));
    j = close + 1;
    if (!st.IsWord(j, "VALUES"))
        return targets;
    for (++j; st.IsPunct(j, "("); j += 2) {
        const std::ptrdiff_t end = st.Closing(j);
        std::size_t index = 0;
        std::ptrdiff_t first = j + 1;
        int depth = 0;
        for (std::ptrdiff_t k = j + 1; k <= end && k < st.Count(); ++k) {
            if (st.IsPunct(k, "("))
                ++depth;
            else if (st.IsPunct(k, ")") && k != end)
                --depth;
            else if ((depth == 0 && st.IsPunct(k, ",")) || k == end) {
                if (k == first + 1 && st.Kind(first) == Tok::String && index < columns.size())
                    targets.push_back({first, columns[index]});
                ++index;
                first = k + 1;
            }
        }
        j = end;
        if (!st.IsPunct(j + 1, ","))
            break;
    }
    return targets;
}

// Date texts ("31.12.2026") bound for a date column become the one date form. The same text bound
// for a text column stays: dates are kept as such texts in text columns too.
void AdaptDateTexts(Statement& st, ISqlCatalogue& catalogue)
{
    std::optional<std::vector<TableRef>> tables;  // looked up only when a date text shows up
    std::string insertTable;
    std::optional<std::vector<InsertTarget>> inserts;
    for (std::ptrdiff_t i = 0; i < st.Count(); ++i) {
        if (st.Kind(i) != Tok::String)
            continue;
        const std::optional<DateTime> date = ParseDateText(st.Token(i));
        if (!date)
            continue;
        if (!inserts)
            inserts = InsertTargets(st, insertTable);
        bool isDate = false;
        bool found = false;
        for (const InsertTarget& target : *inserts)
            if (target.position == i) {
                found = true;
                isDate = catalogue.IsDateColumn(insertTable, target.column);
            }
        if (!found) {
            if (const std::optional<ColumnRef> ref = ComparedColumn(st, i)) {
                if (!tables)
                    tables = StatementTables(st);
                isDate = IsDateColumn(*ref, *tables, catalogue);
            }
        }
        if (isDate)
            st.SetText(i, Canonical(*date));
    }
}

void AdaptDateLiterals(Statement& st)
{
    for (std::ptrdiff_t i = 0; i < st.Count(); ++i) {
        if (st.Kind(i) != Tok::DateLiteral)
            continue;
        if (const std::optional<DateTime> date = ParseDateLiteral(SqlInner(st.Token(i))))
            st.SetText(i, Canonical(*date));
    }
}

// "+" next to a text literal joins texts; both engines join with "||" (SQLite's "+" turns the
// texts into the number 0, PostgreSQL's refuses them). "+" between two columns may be a sum and
// stays.
void AdaptTextJoins(Statement& st)
{
    for (std::ptrdiff_t i = 0; i < st.Count(); ++i)
        if (st.IsPunct(i, "+") && (st.Kind(i - 1) == Tok::String || st.Kind(i + 1) == Tok::String))
            st.SetText(i, "||");
}

// ---------------------------------------------------------------------------------------------
// Column types of CREATE TABLE and ALTER TABLE ... ADD.

enum class TypeClass { None, Key, Small, Integer, Single, Double, Memo, Text, Date };

TypeClass ClassOf(std::string_view type)
{
    if (WordIsOneOf(type, {"counter", "autoincrement"}))
        return TypeClass::Key;
    if (WordIsOneOf(type, {"yesno", "bit", "byte", "boolean", "logical", "short", "smallint", "tinyint"}))
        return TypeClass::Small;
    if (WordIsOneOf(type, {"long", "int", "integer"}))
        return TypeClass::Integer;
    if (WordIsOneOf(type, {"single", "real"}))
        return TypeClass::Single;
    if (WordIsOneOf(type, {"double", "float", "currency", "money"}))
        return TypeClass::Double;
    if (WordIsOneOf(type, {"memo", "longtext", "longchar", "note"}))
        return TypeClass::Memo;
    if (WordIsOneOf(type, {"char", "varchar", "text", "character", "string", "nchar", "nvarchar"}))
        return TypeClass::Text;
    if (WordIsOneOf(type, {"datetime", "date", "time", "timestamp"}))
        return TypeClass::Date;
    return TypeClass::None;
}

// A definition that is a table constraint, not a column.
bool IsConstraint(const Statement& st, std::ptrdiff_t i)
{
    return st.Kind(i) == Tok::Word &&
           WordIsOneOf(st.Text(i), {"constraint", "primary", "unique", "foreign", "check", "index", "key"});
}

// Skips a table name ("t" or "s.t") at position i; the position after it, or -1.
std::ptrdiff_t SkipTableName(const Statement& st, std::ptrdiff_t i)
{
    if (!st.IsName(i))
        return -1;
    ++i;
    while (st.IsPunct(i, ".") && st.IsName(i + 1))
        i += 2;
    return i;
}

void AdaptColumnDefinition(Statement& st, std::ptrdiff_t first, std::ptrdiff_t end, const CSqlEngine& engine)
{
    if (first + 1 >= end || IsConstraint(st, first) || st.Kind(first + 1) != Tok::Word)
        return;
    const std::ptrdiff_t type = first + 1;
    const TypeClass kind = ClassOf(st.Text(type));
    if (kind == TypeClass::None)
        return;
    std::string size;
    std::ptrdiff_t last = type;  // the last token of the type, its size included
    if (st.IsPunct(type + 1, "(")) {
        last = st.Closing(type + 1);
        if (last >= end)
            return;
        for (std::ptrdiff_t k = type + 2; k < last; ++k)
            size += st.Text(k);
    }
    if (kind == TypeClass::Double && st.IsWord(last + 1, "precision"))
        ++last;
    std::string mapped;
    switch (kind) {
    case TypeClass::Key: mapped = engine.KeyColumnType(); break;
    case TypeClass::Small: mapped = "smallint"; break;
    case TypeClass::Integer: mapped = "integer"; break;
    case TypeClass::Single: mapped = "real"; break;
    case TypeClass::Double: mapped = "double precision"; break;
    case TypeClass::Memo: mapped = engine.TextColumnType(""); break;
    case TypeClass::Text: mapped = engine.TextColumnType(size); break;
    case TypeClass::Date: mapped = "TIMESTAMP"; break;
    case TypeClass::None: return;
    }
    if (last > type)
        st.Remove(type + 1, last);
    st.SetText(type, mapped);
    if (kind != TypeClass::Key)
        return;
    // The key type already carries PRIMARY KEY; a second one (with its constraint name) would
    // be an error.
    for (std::ptrdiff_t k = last + 1; k + 1 < end; ++k) {
        if (!st.IsWord(k, "PRIMARY") || !st.IsWord(k + 1, "KEY"))
            continue;
        const std::ptrdiff_t from = (k - 2 > last && st.IsWord(k - 2, "CONSTRAINT")) ? k - 2 : k;
        st.Remove(from, k + 1);
        break;
    }
}

void AdaptColumnTypes(Statement& st, const CSqlEngine& engine)
{
    if (st.IsWord(0, "CREATE") && st.IsWord(1, "TABLE")) {
        std::ptrdiff_t j = 2;
        if (st.IsWord(j, "IF") && st.IsWord(j + 1, "NOT") && st.IsWord(j + 2, "EXISTS"))
            j += 3;
        j = SkipTableName(st, j);
        if (j < 0 || !st.IsPunct(j, "("))
            return;
        const std::ptrdiff_t close = st.Closing(j);
        std::ptrdiff_t first = j + 1;
        int depth = 0;
        for (std::ptrdiff_t k = first; k <= close && k < st.Count(); ++k) {
            if (st.IsPunct(k, "("))
                ++depth;
            else if (st.IsPunct(k, ")") && k != close)
                --depth;
            else if ((depth == 0 && st.IsPunct(k, ",")) || k == close) {
                AdaptColumnDefinition(st, first, k, engine);
                first = k + 1;
            }
        }
    } else if (st.IsWord(0, "ALTER") && st.IsWord(1, "TABLE")) {
        std::ptrdiff_t j = SkipTableName(st, 2);
        if (j < 0 || !st.IsWord(j, "ADD"))
            return;
        ++j;
        if (st.IsWord(j, "COLUMN"))
            ++j;
        std::ptrdiff_t end = j;
        while (end < st.Count() && !st.IsPunct(end, ";"))
            ++end;
        AdaptColumnDefinition(st, j, end, engine);
    }
}

// "DROP TABLE v" for a view becomes "DROP VIEW v"; where the engine refuses to drop a view that
// others are built on (the per-user views are), CASCADE takes those along.
void AdaptDrop(Statement& st, ISqlCatalogue& catalogue, const CSqlEngine& engine)
{
    if (!st.IsWord(0, "DROP") || !(st.IsWord(1, "TABLE") || st.IsWord(1, "VIEW")))
        return;
    std::ptrdiff_t j = 2;
    if (st.IsWord(j, "IF") && st.IsWord(j + 1, "EXISTS"))
        j += 2;
    std::ptrdiff_t last = -1;  // the last token of the names
    std::string firstName;
    for (std::ptrdiff_t k = j; st.IsName(k);) {
        const std::ptrdiff_t after = SkipTableName(st, k);
        if (firstName.empty())
            firstName = st.Name(after - 1);
        last = after - 1;
        if (!st.IsPunct(after, ","))
            break;
        k = after + 1;
    }
    if (last < 0)
        return;
    if (st.IsWord(1, "TABLE")) {
        if (!catalogue.IsView(firstName))
            return;
        st.SetText(1, "VIEW");
    }
    if (engine.DropViewNeedsCascade() && !st.IsWord(last + 1, "CASCADE") && !st.IsWord(last + 1, "RESTRICT"))
        st.SetText(last, std::string(st.Text(last)) + " CASCADE");
}

// ---------------------------------------------------------------------------------------------
// Change marks and row triggers.

// CHANGEMARK(t.c) and CHANGEHORIZON(t.c) become the engine's expressions.
void AdaptChangeMarks(Statement& st, const CSqlEngine& engine)
{
    for (std::ptrdiff_t i = 0; st.MayHaveChangeWords() && i + 5 < st.Count(); ++i) {
        const bool mark = st.IsWord(i, "CHANGEMARK");
        if (!(mark || st.IsWord(i, "CHANGEHORIZON")) || !st.IsPunct(i + 1, "(") || !st.IsName(i + 2) ||
            !st.IsPunct(i + 3, ".") || !st.IsName(i + 4) || !st.IsPunct(i + 5, ")"))
            continue;
        const std::string table = st.Name(i + 2), column = st.Name(i + 4);
        st.SetText(i, mark ? engine.ChangeMarkExpression(table, column)
                           : engine.ChangeHorizonExpression(table, column));
        st.Remove(i + 1, i + 5);
    }
}

std::string TrimmedSql(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

}  // namespace

std::string CSqlEngine::Adapt(const std::string& sql, ISqlCatalogue& catalogue) const
{
    if (!AdaptsStatements())
        return sql;
    Statement st(sql);
    // A row trigger: its statements are adapted one by one, then put into the engine's form.
    if (st.IsWord(0, "CREATE") && st.IsWord(1, "TRIGGER") && st.IsName(2) && st.Kind(st.Count() - 1) == Tok::String) {
        const SqlToken& quoted = st.Token(st.Count() - 1);
        if (quoted.text.size() >= 4 && quoted.text.substr(0, 2) == "$$" && !quoted.unclosed) {
            const std::string_view inside = quoted.text.substr(2, quoted.text.size() - 4);
            std::vector<std::string> body;
            std::size_t from = 0;
            for (const SqlToken& token : LexSql(inside)) {
                if (!token.IsPunct(";"))
                    continue;
                if (std::string one = TrimmedSql(inside.substr(from, token.offset - from)); !one.empty())
                    body.push_back(Adapt(one, catalogue));
                from = token.End();
            }
            if (std::string one = TrimmedSql(inside.substr(from)); !one.empty())
                body.push_back(Adapt(one, catalogue));
            return TriggerStatement(TrimmedSql(std::string_view(sql).substr(0, quoted.offset)), st.Name(2), body);
        }
    }
    AdaptChangeMarks(st, *this);
    AdaptColumnTypes(st, *this);
    AdaptDrop(st, catalogue, *this);
    AdaptTextJoins(st);
    AdaptDateTexts(st, catalogue);
    AdaptDateLiterals(st);
    return st.Join();
}
