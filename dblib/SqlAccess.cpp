/*
 * Finds the tables, aliases and qualifiers of an SQL statement put together from pieces, and lets
 * names be replaced before the text is joined again. The constructor does the whole analysis in a
 * fixed order: Lex cuts the text into tokens, m_sig indexes those that are not blank, CheckPieces
 * tests the edges of the callers' pieces and Walk collects the names. A refusal does not stop the
 * analysis; it is kept as the problem, so a caller must look at that before using the tables.
 * Replace changes token texts only, and Text and PieceText join them.
 */
#include "dblib/SqlAccess.h"

#include "dblib/SqlEngine.h"
#include "platform/TextCase.h"

#include <initializer_list>

namespace {

using Kind = SqlTokenKind;

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return IsOneOfNoCase(word, words);
}

// Words after which a table is read.
bool StartsTableList(std::string_view word)
{
    // UPDATE, INTO and TABLE are here too, so tables that are written or defined are collected
    // like those that are read.
    return IsOneOf(word, {"FROM", "JOIN", "UPDATE", "INTO", "TABLE"});
}

// Words that end a list of tables. ON and USING do not: a comma after the join condition names the
// next table of the same list.
bool EndsTableList(std::string_view word)
{
    // SET must be here: in "UPDATE t SET a = 1, b = 2" it closes the list, so the comma does not
    // make b a table.
    return IsOneOf(word, {"WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "OFFSET", "UNION", "EXCEPT", "INTERSECT",
                          "WINDOW", "SELECT", "SET", "VALUES", "RETURNING", "FETCH", "FOR", "WITH"});
}

// Words that may follow a table and are no alias of it.
bool FollowsTable(std::string_view word)
{
    // Without this test "FROM a LEFT JOIN b" would take LEFT as the alias of a.
    return EndsTableList(word) || StartsTableList(word) ||
           IsOneOf(word, {"AS", "ON", "USING", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL",
                          "INDEXED", "NOT", "TABLESAMPLE", "AND", "OR", "IN", "IS", "LIKE", "BETWEEN", "ASC", "DESC"});
}

// Words of the grammar that stand before a parenthesis without being a function.
bool IsKeywordBeforeParenthesis(std::string_view word)
{
    return IsOneOf(word, {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "EXISTS", "VALUES", "ON", "USING",
                          "AS", "JOIN", "BY", "OVER", "FILTER", "WITHIN", "ANY", "ALL", "SOME", "CASE", "WHEN",
                          "THEN", "ELSE", "UNION", "EXCEPT", "INTERSECT", "IS", "LIKE", "ILIKE", "BETWEEN", "HAVING",
                          "SET", "INTO", "TABLE", "LATERAL", "ONLY", "ROW", "ARRAY", "DISTINCT", "WITH", "ESCAPE",
                          "LIMIT", "OFFSET", "GROUP", "ORDER", "PARTITION", "DEFAULT", "CHECK", "KEY", "UNIQUE",
                          "REFERENCES", "CONSTRAINT", "COLLATE", "RECURSIVE", "END", "GLOB", "TO", "ADD",
                          "COLUMN"});
}

// Plain functions: they compute from their arguments and read no table. Any other call is refused,
// because some functions run SQL handed to them as a text, out of sight of any reader of the
// statement. Type names stand here for casts and column definitions ("varchar(20)").
bool IsPlainFunction(std::string_view name)
{
    return IsOneOf(name,
                   {"COUNT", "SUM", "AVG", "MIN", "MAX", "TOTAL", "GROUP_CONCAT", "STRING_AGG", "UPPER", "LOWER",
                    "UCASE", "LCASE", "LENGTH", "LEN", "CHAR_LENGTH", "CHARACTER_LENGTH", "OCTET_LENGTH", "SUBSTR",
                    "SUBSTRING", "MID", "LEFT", "RIGHT", "TRIM", "LTRIM", "RTRIM", "REPLACE", "INSTR", "LOCATE",
                    "POSITION", "STRPOS", "CONCAT", "CONCAT_WS", "COALESCE", "IFNULL", "NULLIF", "IIF", "CAST",
                    "ROUND", "ABS", "SIGN", "FLOOR", "CEIL", "CEILING", "MOD", "POWER", "SQRT", "TRUNC", "DATE",
                    "TIME", "DATETIME", "JULIANDAY", "STRFTIME", "NOW", "CURDATE", "CURTIME", "YEAR", "MONTH",
                    "DAY", "HOUR", "MINUTE", "SECOND", "DAYOFMONTH", "DAYOFWEEK", "EXTRACT", "DATE_PART",
                    "DATE_TRUNC", "TO_CHAR", "TO_DATE", "TO_NUMBER", "TO_TIMESTAMP", "AGE", "GREATEST", "LEAST",
                    "TYPEOF", "PRINTF", "FORMAT", "CHAR", "CHR", "ASCII", "UNICODE", "LPAD", "RPAD", "REPEAT",
                    "REVERSE", "INITCAP", "ROW_NUMBER", "RANK", "DENSE_RANK", "LAG", "LEAD", "FIRST_VALUE",
                    "LAST_VALUE", "NTILE", "VARCHAR", "NVARCHAR", "NUMERIC", "DECIMAL", "CHARACTER", "TEXT",
                    "INTEGER", "INT", "SMALLINT", "BIGINT", "REAL", "DOUBLE", "FLOAT", "BOOLEAN", "TIMESTAMP",
                    "CITEXT", "NCHAR"});
}

} // namespace

SqlAccess::SqlAccess(const std::vector<Piece>& pieces, const CSqlEngine& engine)
    : m_engine(engine), m_rules(engine.LexRules())
{
    // The text must be complete before Lex runs, because the tokens refer into it. Pieces of 10
    // and 5 characters give the starts 0, 10 and 15; the last entry is the end of the text, so
    // there is one entry more than there are pieces.
    for (const Piece& piece : pieces) {
        m_pieceStart.push_back(m_text.size());
        m_pieceCaller.push_back(piece.caller);
        m_text += piece.text;
    }
    m_pieceStart.push_back(m_text.size());
    Lex(m_text, 0, 0);
    // Blanks that run across the edge of a piece are cut there, so that each piece keeps its own.
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        SqlToken& t = m_tokens[i].token;
        if (m_tokens[i].mark || t.kind != Kind::Space)
            continue;
        for (std::size_t edge : m_pieceStart)
            if (edge > t.offset && edge < t.End()) {
                // The insertion below can move the tokens in memory and leave t dangling, so the
                // rest is copied first and the loop over the edges ends right after it. The rest
                // becomes the next token visited, where a further edge inside it is cut in turn.
                SqlToken rest = t;
                rest.offset = edge;
                rest.text = t.text.substr(edge - t.offset);
                t.text = t.text.substr(0, edge - t.offset);
                m_tokens.insert(m_tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1, {rest, false});
                break;
            }
    }
    // Built only after the cutting, since an insertion would shift the indexes kept here.
    for (std::size_t i = 0; i < m_tokens.size(); ++i)
        if (!m_tokens[i].mark && !m_tokens[i].token.IsBlank())
            m_sig.push_back(i);
    CheckPieces();
    Walk();
}

// Keeps the first problem; later ones are often only consequences of it.
void SqlAccess::Fail(const std::string& problem)
{
    if (m_problem.empty())
        m_problem = problem;
}

// Splits text into tokens and calls itself for the inside of an escape. The escape's head and tail
// become blank tokens flagged as marks, so the analysis sees only the inside while Text still
// gives back every character. An escape of 20 characters at offset 10 with a head of 4 and a tail
// of 1 gives marks at 10 and 29 and an inner text starting at 14.
void SqlAccess::Lex(std::string_view text, std::size_t base, int depth)
{
    SqlLexer lexer(text, m_rules);
    SqlToken token;
    while (lexer.Next(token)) {
        // The lexer counts from the start of the text it was given; base turns that into an offset
        // in the whole statement, on which the piece checks rely.
        token.offset += base;
        if (token.unclosed)
            Fail("nicht geschlossen: " + std::string(token.text.substr(0, 40)));
        if (depth > 0 && token.kind == Kind::Comment)
            Fail("Kommentar in einer Escape-Sequenz");
        // Where the driver and this reader might end an escape differently, neither is trusted.
        if (depth > 0 && (token.kind == Kind::String || token.kind == Kind::QuotedName) &&
            token.text.find_first_of("{}") != std::string_view::npos)
            Fail("Klammer in einem Text einer Escape-Sequenz");
        if (token.kind != Kind::Escape) {
            m_tokens.push_back({token, false});
            continue;
        }
        std::size_t head = 0, tail = 0;
        // The depth bounds the recursion: nine nested escapes are opened, a tenth is refused. A
        // refused escape stays in the list as one token, so the text remains complete.
        if (depth > 8 || token.unclosed || !m_engine.SplitEscape(token.text, head, tail)) {
            Fail("unbekannte Escape-Sequenz: " + std::string(token.text.substr(0, 40)));
            m_tokens.push_back({token, false});
            continue;
        }
        // The whole span is noted because CheckPieces skips the marks and would otherwise miss an
        // escape that runs across an edge.
        m_escapes.push_back({token.offset, token.End()});
        SqlToken mark = token;
        mark.kind = Kind::Space;
        mark.text = token.text.substr(0, head);
        m_tokens.push_back({mark, true});
        Lex(token.text.substr(head, token.text.size() - head - tail), token.offset + head, depth + 1);
        mark.text = token.text.substr(token.text.size() - tail);
        mark.offset = token.End() - tail;
        m_tokens.push_back({mark, true});
    }
}

// Every caller's piece stands on its own, so that the statement the engine gets has the structure the
// database class gave it: no token across its edges, parentheses closed inside it, no second statement.
void SqlAccess::CheckPieces()
{
    for (std::size_t p = 0; p + 1 < m_pieceStart.size(); ++p) {
        // Pieces not marked as a caller's are not checked on their own.
        if (!m_pieceCaller[p])
            continue;
        const std::size_t begin = m_pieceStart[p], end = m_pieceStart[p + 1];
        // True when a span lies on both sides of either edge. For a piece from 10 to 20, a token
        // from 18 to 23 crosses, while one from 20 to 23 merely follows.
        auto crosses = [&](std::size_t from, std::size_t to) {
            return (from < begin && to > begin) || (from < end && to > end);
        };
        // Blanks may run across an edge; nothing else may.
        for (const Token& t : m_tokens)
            if (!t.mark && t.token.kind != Kind::Space && crosses(t.token.offset, t.token.End()))
                Fail("ein Teil der Anweisung endet in einem Text, Namen oder Kommentar");
        for (const auto& [from, to] : m_escapes)
            if (crosses(from, to))
                Fail("ein Teil der Anweisung endet in einer Escape-Sequenz");
        // Counted for each piece separately and in order: "a) OR (b" has as many opening as
        // closing parentheses, but it is refused at the first one, where the depth falls to -1.
        int depth = 0;
        for (std::size_t i : m_sig) {
            const SqlToken& k = m_tokens[i].token;
            if (k.offset < begin || k.offset >= end)
                continue;
            // Even a semicolon at the very end of a caller's piece is refused.
            if (k.IsPunct(";"))
                Fail("mehrere Anweisungen");
            else if (k.IsPunct("("))
                ++depth;
            else if (k.IsPunct(")") && --depth < 0)
                Fail("eine Klammer wird geschlossen, die der Teil nicht geöffnet hat");
        }
        if (depth > 0)
            Fail("eine Klammer bleibt offen");
    }
}

// A position outside the statement counts as a blank, so callers can ask about neighbours before
// the first and after the last token without checking the range.
SqlTokenKind SqlAccess::Kind(std::ptrdiff_t i) const
{
    return i >= 0 && i < Count() ? Tok(i).kind : Kind::Space;
}

bool SqlAccess::IsName(std::ptrdiff_t i) const
{
    return Kind(i) == Kind::Word || (Kind(i) == Kind::QuotedName && !Tok(i).unclosed);
}

// SQLite takes a '...' text where a table name is expected as that name.
bool SqlAccess::IsTableName(std::ptrdiff_t i) const
{
    return IsName(i) || (Kind(i) == Kind::String && IsStandardString(Tok(i)) && !Tok(i).unclosed);
}

std::string SqlAccess::Name(std::ptrdiff_t position) const
{
    return SqlUnquoted(Tok(position));
}

// Stops at the last piece, because the final entry of m_pieceStart is only the end of the text.
// With starts 0, 10 and 15, offset 12 gives piece 1. An empty piece shares its start with the next
// one and is passed over.
std::size_t SqlAccess::PieceOf(std::ptrdiff_t position) const
{
    const std::size_t offset = Tok(position).offset;
    std::size_t p = 0;
    while (p + 2 < m_pieceStart.size() && m_pieceStart[p + 1] <= offset)
        ++p;
    return p;
}

// Covers aliases of tables as well as names given to columns and subqueries, since Walk puts them
// all into one list. Upper and lower case do not matter.
bool SqlAccess::IsAlias(const std::string& name) const
{
    for (const std::string& alias : m_aliases)
        if (TextCase::EqualNoCase(alias, name))
            return true;
    return false;
}

// Goes through the significant tokens once, with one frame per open parenthesis. In "FROM a,
// (SELECT x FROM b) s, c" the inner SELECT closes the list only in its own frame; after the
// closing parenthesis the outer list goes on, so the last comma makes c a table, and s is noted as
// an alias.
void SqlAccess::Walk()
{
    struct Frame {
        bool fromList = false;
    };
    std::vector<Frame> frames{Frame{}};
    bool expectTable = false; // the next name stands where a table is read
    bool afterIn = false;     // ... after IN, where SQLite reads a table named without parentheses
    std::vector<std::string> cteNames;
    for (std::ptrdiff_t i = 0; i < Count(); ++i) {
        if (IsPunct(i, "(")) {
            // A parenthesis where a table is expected continues the list, so in "FROM (a, b)" both
            // names are tables. Any other, such as that of a function's arguments, starts without
            // a list, and its commas name no tables.
            frames.push_back({expectTable && frames.back().fromList});
            afterIn = false;
            continue;
        }
        if (IsPunct(i, ")")) {
            // The outermost frame stays even if too many parentheses are closed, as the code below
            // relies on frames.back().
            if (frames.size() > 1)
                frames.pop_back();
            expectTable = afterIn = false;
            continue;
        }
        if (IsPunct(i, ",")) {
            expectTable = frames.back().fromList;
            afterIn = false;
            continue;
        }
        if (Kind(i) == Kind::Word) {
            const std::string_view word = Tok(i).text;
            // Before a dot the word is a qualifier and not the keyword.
            if (StartsTableList(word) && !IsPunct(i + 1, ".")) {
                frames.back().fromList = true;
                expectTable = true;
                afterIn = false;
                continue;
            }
            if (EndsTableList(word)) {
                frames.back().fromList = false;
                expectTable = afterIn = false;
                continue;
            }
            if (IsOneOf(word, {"ON", "USING"})) {
                expectTable = afterIn = false;
                continue;
            }
            if (TextCase::EqualNoCase(word, "IN")) {
                expectTable = false;
                afterIn = true;
                continue;
            }
            // These stand between the keyword and the table, so the expectation is kept for the
            // next token.
            if (expectTable && IsOneOf(word, {"ONLY", "LATERAL"}))
                continue;
        }
        const bool tablePosition = (expectTable && frames.back().fromList) || afterIn;
        if (!(tablePosition ? IsTableName(i) : IsName(i))) {
            expectTable = afterIn = false;
            continue;
        }
        // Takes a dotted name as a whole, two positions per step: for "x.t" the loop ends with
        // last on t, which is the part used as the table's name.
        std::ptrdiff_t last = i;
        while (IsPunct(last + 1, ".") && (tablePosition ? IsTableName(last + 2) : IsName(last + 2)))
            last += 2;
        if (IsPunct(last + 1, "(")) {
            // A call, unless the name is a table with its column list (INSERT INTO t (...), CREATE TABLE t (...)).
            const bool definition = IsWord(i - 1, "INTO") || IsWord(i - 1, "TABLE") || IsWord(i - 1, "VIEW");
            // Only a bare, unquoted word can match the lists; a quoted or dotted name before a
            // parenthesis is refused even if its last part is a plain function.
            if (!definition && !(Kind(i) == Kind::Word && last == i &&
                                 (IsKeywordBeforeParenthesis(Tok(i).text) || IsPlainFunction(Tok(i).text))))
                Fail("unbekannte Funktion: " + Name(last));
            // A call is left here and its parenthesis handled in the next round. "INSERT INTO t
            // (a, b)" goes on instead, so that t is recorded; its column list then opens a frame
            // without a table list.
            if (!definition || !tablePosition) {
                expectTable = afterIn = false;
                i = last;
                continue;
            }
        }
        if (IsWord(last + 1, "AS") && IsPunct(last + 2, "(") && (IsWord(i - 1, "WITH") || IsWord(i - 1, "RECURSIVE") ||
                                                                IsPunct(i - 1, ",")))
            cteNames.push_back(Name(last));
        // Catches aliases that follow no table name, as in "COUNT(*) AS n" or "(SELECT ...) s".
        // Without AS only an unquoted word counts, and FollowsTable keeps the next keyword out.
        if (IsWord(i - 1, "AS") || (IsPunct(i - 1, ")") && Kind(i) == Kind::Word && !FollowsTable(Tok(i).text)))
            m_aliases.push_back(Name(i));
        if (tablePosition) {
            // The first and last positions are kept so that the whole dotted name can be handed to
            // Replace.
            TableRef ref;
            ref.first = i;
            ref.last = last;
            ref.name = Name(last);
            ref.piece = PieceOf(i);
            ref.afterIn = afterIn;
            // Only looks ahead: i moves to the end of the table name, and the alias is passed
            // afterwards as an ordinary name.
            std::ptrdiff_t j = last + 1;
            if (IsWord(j, "AS"))
                ++j;
            if (IsName(j) && !(Kind(j) == Kind::Word && FollowsTable(Tok(j).text))) {
                ref.aliased = true;
                m_aliases.push_back(Name(j));
            }
            m_tables.push_back(ref);
        } else {
            // Every part before a dot is a qualifier: "a.b.c" adds the positions of a and b. In
            // "t.*" no name follows the dot, so t itself is last and is added by the check after
            // the loop.
            for (std::ptrdiff_t k = i; k < last; k += 2)
                m_qualifiers.push_back(k);
            if (IsPunct(last + 1, "."))
                m_qualifiers.push_back(last);
        }
        expectTable = afterIn = false;
        i = last;
    }
    // A common table expression's name is no table of the database.
    for (const std::string& cte : cteNames)
        for (TableRef& ref : m_tables)
            if (TextCase::EqualNoCase(ref.name, cte))
                ref.name.clear();
}

// Names are upper-cased so that different spellings of one table give one entry, and a schema
// before the name is left out. Entries whose name Walk cleared are skipped.
std::set<std::string> SqlAccess::TableNames() const
{
    std::set<std::string> names;
    for (const TableRef& ref : m_tables)
        if (!ref.name.empty())
        {
            std::string upper = ref.name;
            TextCase::MakeUpper(upper);
            names.insert(upper);
        }
    return names;
}

// Empties every token from first to last, including blanks around the dots, and puts the new text
// into the first. No token is removed, so positions noted by Walk stay valid for further
// replacements. The token only refers to its text, which is why m_owned keeps the string.
void SqlAccess::Replace(std::ptrdiff_t first, std::ptrdiff_t last, const std::string& text)
{
    for (std::size_t k = m_sig[first]; k <= m_sig[last]; ++k)
        m_tokens[k].token.text = {};
    m_tokens[m_sig[first]].token.text = m_owned.emplace_back(text);
}

// Without a replacement this gives back the original statement exactly, since blanks, comments and
// marks are tokens as well.
std::string SqlAccess::Text() const
{
    std::string out;
    for (const Token& t : m_tokens)
        out += t.token.text;
    return out;
}

// Tokens are assigned by their original offset, which Replace leaves alone, so a longer or shorter
// name stays in its piece. This is also why blanks had to be cut at the edges.
std::string SqlAccess::PieceText(std::size_t piece) const
{
    std::string out;
    for (const Token& t : m_tokens)
        if (t.token.offset >= m_pieceStart[piece] && t.token.offset < m_pieceStart[piece + 1])
            out += t.token.text;
    return out;
}

bool SqlTablesRead(const std::string& statement, const CSqlEngine& engine, std::set<std::string>& tables,
                   std::string* problem)
{
    // The whole statement is passed as one caller's piece, so the checks for open parentheses and
    // for a second statement apply to all of it.
    const SqlAccess access({{statement, true}}, engine);
    if (problem)
        *problem = access.Problem();
    // On failure tables keeps its former content; on success it is overwritten, and problem, if
    // given, is empty.
    if (!access.Problem().empty())
        return false;
    tables = access.TableNames();
    return true;
}
