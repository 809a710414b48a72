#pragma once
// The one reader of SQL text in the library. The engine step, the rewriting onto rights views, the
// change log's reading of SET lists, the script runner and the NULL-comparison rewrite all cut a
// statement into these tokens, so they agree on where a literal, a quoted name or a comment begins
// and ends: a quote that one of them skipped and another took for an opening one would let a table
// name hide from the rights layer, or a ";" inside a text end a script statement.
//
// The tokens' texts, joined, give the text back byte for byte. Rules:
//   Space        blanks, tabs, line ends
//   Comment      "--" up to the line end (the line end not included), "/* ... */" (not nested: the
//                first "*/" closes, so a comment never reaches further than either engine reads it)
//   String       '...' with '' for a quote inside; PostgreSQL's E'...' (a backslash escapes the next
//                character) and $tag$...$tag$ texts, so that no SQL can hide from the rights layer
//                inside what the server reads as a text, or the other way round
//   QuotedName   "..." and `...` with a doubled quote inside, [...] up to the first "]"
//   DateLiteral  #...# holding only digits, / - : . blanks and the letters of AM/PM: nothing else,
//                so that no run of names can hide between two "#" (PostgreSQL's "#" operator is a
//                plain Punct wherever no such date follows)
//   Escape       {...}, an ODBC escape ({ts '...'}, {fn ...}, {oj ...}) up to the matching brace:
//                braces inside nest, and '...' and "..." inside are skipped whole, so a brace in a
//                quoted text inside does not count. The escape is one token; its inside is not cut.
//   Word         a letter, "_" or any byte of a multi-byte character, then those, digits and "$"
//   Number       digits and points ("12", "1.5", ".5"), with an exponent when digits follow it
//   Punct        one byte, or two for <> <= >= != || ::
// A String, QuotedName, Escape or "/*" Comment whose closing mark never comes runs to the end of the
// text and is marked unclosed. Nothing is allocated per token: a token is a view into the text.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

enum class SqlTokenKind : unsigned char {
    Space,
    Comment,
    String,
    QuotedName,
    DateLiteral,
    Escape,
    Word,
    Number,
    Punct,
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Space;
    std::string_view text;  // a view into the text that was cut
    std::size_t offset = 0; // where text starts in it
    bool unclosed = false;  // runs to the end of the text without its closing mark

    std::size_t End() const { return offset + text.size(); }
    // Blanks and comments: what the engines skip between the tokens that mean something.
    bool IsBlank() const { return kind == SqlTokenKind::Space || kind == SqlTokenKind::Comment; }
    // Data and names that no rule may look into: texts, quoted names, dates, escapes and comments.
    bool IsOpaque() const
    {
        return kind == SqlTokenKind::Comment || kind == SqlTokenKind::String || kind == SqlTokenKind::QuotedName ||
               kind == SqlTokenKind::DateLiteral || kind == SqlTokenKind::Escape;
    }
    bool IsPunct(std::string_view p) const { return kind == SqlTokenKind::Punct && text == p; }
    // A Word equal to word without regard to ASCII case.
    bool IsWord(std::string_view word) const;
};

// The text forms that differ between engines. The default knows every form either engine reads, for
// code that does not know the engine; a reader that must see a statement exactly as one engine will
// (the rights layer) takes that engine's rules (CSqlEngine::LexRules).
struct SqlLexRules {
    bool escapeStrings = true; // E'...' with backslash escapes (else E is a word and '...' a plain text)
    bool dollarQuotes = true;  // $tag$...$tag$ texts (else "$" is a plain character of a word or a Punct)
    bool bracketNames = true;  // [...] and `...` names (else "[", "]" and "`" are Punct: array subscripts)
};

// Cuts a text token by token. The text must outlive the lexer and its tokens.
class SqlLexer {
public:
    explicit SqlLexer(std::string_view text, SqlLexRules rules = {}) : m_text(text), m_rules(rules) {}

    // The next token; false at the end of the text.
    bool Next(SqlToken& token);

    // Goes on at offset, leaving the text before it uncut (a script's comment line). An offset behind
    // the present position or past the end is taken as the present position or the end.
    void SkipTo(std::size_t offset);

    std::size_t Position() const { return m_pos; }

private:
    std::string_view m_text;
    SqlLexRules m_rules;
    std::size_t m_pos = 0;
};

// Every token of the text.
std::vector<SqlToken> LexSql(std::string_view text, SqlLexRules rules = {});

// Whether the String token is a standard '...' text, the form both engines read (not E'...' nor $x$...$x$).
bool IsStandardString(const SqlToken& token);

// What a QuotedName or a standard String stands for: its quotes removed and a doubled quote made one
// (an unclosed one loses only its opening quote). Any other token: its text as it stands.
std::string SqlUnquoted(const SqlToken& token);

// The text between the opening and the closing mark of a DateLiteral, an Escape, a QuotedName or a
// standard String (when unclosed, up to the end), as written: doubled quotes stay doubled. Any other
// token: its text.
std::string_view SqlInner(const SqlToken& token);

// The standard '...' literal of a text: every quote inside doubled. Lexed, it is one closed String
// whose SqlUnquoted is the text again.
std::string SqlQuoted(std::string_view text);

// The character classes of SQL text: letters, "_" and every byte of a multi-byte character (names may
// hold umlauts) start a word; digits and "$" may follow.
bool IsSqlWordStart(unsigned char c);
bool IsSqlWordChar(unsigned char c);
bool IsSqlBlank(char c);

// Whether the word is one of the words, compared without regard to case.
bool IsOneOfNoCase(std::string_view word, std::initializer_list<std::string_view> words);
