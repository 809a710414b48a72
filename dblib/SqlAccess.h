#pragma once
// Which tables a statement reads, found the way the connected engine will read the statement.
//
// The statement is given as pieces: the texts a database class puts around its callers' texts
// ("SELECT ", " FROM ", ...) and the callers' texts themselves. The pieces are joined first and the
// whole is cut once with the engine's rules (CSqlEngine::LexRules); ODBC escapes are opened as the
// driver opens them ({oj ...} and {fn ...} are SQL the engine runs), so that nothing the engine
// reads hides from the reader, and nothing the reader takes for SQL is a text to the engine.
//
// A statement that the reader cannot account for is marked so (Problem), never passed as harmless:
//   - a caller's piece that does not stand on its own: a token (text, quoted name, comment, escape)
//     that runs across its edge, a parenthesis it closes without opening or leaves open, a ";";
//   - an unclosed text, name or comment, an escape the driver does not open as plain SQL;
//   - a call of a function that is not a known plain function (some run SQL given as a text, which
//     no reader of the statement can see).
//
// Table references are found in every clause: FROM lists with their joins (also after an ON or
// USING part and a comma), subqueries anywhere, "x IN t" (SQLite reads the table t), INSERT INTO,
// UPDATE, TABLE t, and a '...' text where SQLite takes it for a table name.

#include "dblib/SqlLexer.h"

#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CSqlEngine;

class SqlAccess {
public:
    struct Piece {
        std::string text;
        bool caller = false; // a caller's text, which must stand on its own
    };

    // One table reference: a dotted name ("t", "s.t", "\"t\"") where the statement reads a table.
    struct TableRef {
        std::ptrdiff_t first = 0, last = 0; // positions of its first and last part
        std::string name;                   // its last part, unquoted
        std::size_t piece = 0;              // the piece it stands in
        bool aliased = false;               // an alias follows it
        bool afterIn = false;               // "x IN t"
    };

    SqlAccess(const std::vector<Piece>& pieces, const CSqlEngine& engine);
    SqlAccess(const SqlAccess&) = delete;
    SqlAccess& operator=(const SqlAccess&) = delete;

    // Empty when the statement is accounted for; else what the reader could not account for.
    const std::string& Problem() const { return m_problem; }
    const std::vector<TableRef>& Tables() const { return m_tables; }
    // The names, upper-case, of the tables read (their last parts).
    std::set<std::string> TableNames() const;

    // Qualifiers: the positions of names followed by "." that are no table reference ("t" of t.col).
    const std::vector<std::ptrdiff_t>& Qualifiers() const { return m_qualifiers; }
    // The aliases given to tables and subqueries, as written (unquoted).
    bool IsAlias(const std::string& name) const;

    std::string Name(std::ptrdiff_t position) const;
    std::size_t PieceOf(std::ptrdiff_t position) const;
    // Replaces the tokens from position first to last (blanks between them included) by text.
    void Replace(std::ptrdiff_t first, std::ptrdiff_t last, const std::string& text);

    // The statement, and one piece, with the replacements made.
    std::string Text() const;
    std::string PieceText(std::size_t piece) const;

private:
    struct Token {
        SqlToken token;
        bool mark = false; // the head or tail of an ODBC escape: not read by the engine
    };

    void Lex(std::string_view text, std::size_t base, int depth);
    void CheckPieces();
    void Walk();
    void Fail(const std::string& problem);

    std::ptrdiff_t Count() const { return static_cast<std::ptrdiff_t>(m_sig.size()); }
    const SqlToken& Tok(std::ptrdiff_t i) const { return m_tokens[m_sig[i]].token; }
    SqlTokenKind Kind(std::ptrdiff_t i) const;
    bool IsPunct(std::ptrdiff_t i, std::string_view p) const { return i >= 0 && i < Count() && Tok(i).IsPunct(p); }
    bool IsWord(std::ptrdiff_t i, std::string_view w) const { return i >= 0 && i < Count() && Tok(i).IsWord(w); }
    bool IsName(std::ptrdiff_t i) const;
    bool IsTableName(std::ptrdiff_t i) const;

    const CSqlEngine& m_engine;
    SqlLexRules m_rules;
    std::string m_text;
    std::vector<std::size_t> m_pieceStart; // offsets of the pieces in m_text, and its end
    std::vector<bool> m_pieceCaller;
    std::vector<Token> m_tokens;
    std::vector<std::pair<std::size_t, std::size_t>> m_escapes; // the escapes' extents
    std::vector<std::size_t> m_sig; // the tokens the engine reads: no blanks, comments or escape marks
    std::vector<TableRef> m_tables;
    std::vector<std::ptrdiff_t> m_qualifiers;
    std::vector<std::string> m_aliases;
    std::deque<std::string> m_owned;
    std::string m_problem;
};

// The tables a whole statement reads, upper-case; false (problem set) when it cannot be accounted for.
bool SqlTablesRead(const std::string& statement, const CSqlEngine& engine, std::set<std::string>& tables,
                   std::string* problem = nullptr);
