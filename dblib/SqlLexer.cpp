/*
 * Cuts SQL text from left to right into tokens and offers helpers that remove, look inside and add
 * quotes. SqlLexer::Next picks a kind from the first one or two characters, and the run functions
 * find where a literal, a quoted name or an escape ends. They report that as a Run, which Next
 * turns into the token's text and its unclosed flag. The branches of Next are tried in order and
 * the first that fits wins, so their order is part of the rules. The helpers after the lexer hold
 * no state of their own.
 */
#include "dblib/SqlLexer.h"

#include "platform/TextCase.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What may stand between the # of a date literal: digits, separators, blanks and the letters of AM
// and PM.
bool IsDateChar(char c)
{
    return IsDigit(c) || c == '/' || c == '-' || c == ':' || c == '.' || c == ' ' || c == 'A' || c == 'a' ||
           c == 'P' || c == 'p' || c == 'M' || c == 'm';
}

// end is one past the last byte, so it is also where the next token starts. When closed is false,
// end is the size of the text.
struct Run {
    std::size_t end;
    bool closed;
};

// The run enclosed by the character at i and close; a doubled close stays inside when doubled is set.
Run EnclosedRun(std::string_view s, std::size_t i, char close, bool doubled)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] != close)
            continue;
        // Looks one ahead to tell a doubled mark from the closing one. In 'it''s' the quote at 3
        // is followed by another at 4, so both are passed and the quote at 6 closes, giving end 7.
        if (doubled && i + 1 < s.size() && s[i + 1] == close) {
            ++i;
            continue;
        }
        return {i + 1, true};
    }
    return {s.size(), false};
}

// PostgreSQL's E'...' from its quote at i: a backslash escapes the next character, '' is a quote.
Run EscapedStringRun(std::string_view s, std::size_t i)
{
    for (++i; i < s.size(); ++i) {
        // The escaped character is passed unread, so \' does not close the text. A backslash as
        // the last byte moves i past the end, which ends the loop and gives an unclosed run.
        if (s[i] == '\\') {
            ++i;
            continue;
        }
        if (s[i] != '\'')
            continue;
        if (i + 1 < s.size() && s[i + 1] == '\'') {
            ++i;
            continue;
        }
        return {i + 1, true};
    }
    return {s.size(), false};
}

// The length of a dollar-quote tag ("$$", "$x$") at i, or 0.
std::size_t DollarTag(std::string_view s, std::size_t i)
{
    std::size_t e = i + 1;
    // "$" has to be excluded by hand, because IsSqlWordChar accepts it and the loop would run over
    // the end of the tag.
    while (e < s.size() && s[e] != '$' && IsSqlWordChar(static_cast<unsigned char>(s[e])))
        ++e;
    // A tag may be empty but may not begin with a digit: "$$" gives 2 and "$x$" gives 3, while
    // "$1$" gives 0, so that a parameter such as $1 opens no text.
    if (e >= s.size() || s[e] != '$' || (e > i + 1 && IsDigit(s[i + 1])))
        return 0;
    return e - i + 1;
}

// An escape from its "{" at i to the matching "}".
Run EscapeRun(std::string_view s, std::size_t i)
{
    int depth = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            // Quoted parts are jumped over whole, so the brace in {fn f('}')} leaves depth at 1
            // and the last one closes. A quote left open swallows the rest, and the escape is then
            // unclosed too.
            const Run quoted = EnclosedRun(s, i, c, true);
            if (!quoted.closed)
                return quoted;
            i = quoted.end;
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return {i + 1, true};
        ++i;
    }
    return {s.size(), false};
}

// Takes digits and points without counting the points, so "1.2.3" is one number. The exponent is
// tried on a separate index and kept only if a digit follows: "1.5e-3" is taken whole, but "2e+"
// ends after the 2 and the "e" starts a Word.
std::size_t NumberEnd(std::string_view s, std::size_t i)
{
    while (i < s.size() && (IsDigit(s[i]) || s[i] == '.'))
        ++i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-'))
            ++e;
        if (e < s.size() && IsDigit(s[e])) {
            while (e < s.size() && IsDigit(s[e]))
                ++e;
            i = e;
        }
    }
    return i;
}

} // namespace

bool SqlToken::IsWord(std::string_view word) const
{
    // The kind is tested too, so a quoted name or a text that happens to spell a keyword does not
    // match.
    return kind == SqlTokenKind::Word && TextCase::EqualNoCase(text, word);
}

bool SqlLexer::Next(SqlToken& token)
{
    const std::string_view s = m_text;
    const std::size_t n = s.size();
    std::size_t i = m_pos;
    if (i >= n)
        return false;
    const char c = s[i];
    // At the last byte next is '\0', which matches none of the two-character openings below.
    const char next = i + 1 < n ? s[i + 1] : '\0';
    SqlTokenKind kind = SqlTokenKind::Punct;
    bool closed = true;
    auto take = [&](SqlTokenKind k, Run run) {
        kind = k;
        i = run.end;
        closed = run.closed;
    };
    if (IsSqlBlank(c)) {
        while (i < n && IsSqlBlank(s[i]))
            ++i;
        kind = SqlTokenKind::Space;
    } else if (c == '-' && next == '-') {
        const std::size_t end = s.find('\n', i);
        // A line comment needs no closing mark, so it counts as closed even when the text ends
        // first.
        take(SqlTokenKind::Comment, {end == std::string_view::npos ? n : end, true});
    } else if (c == '/' && next == '*') {
        const std::size_t end = s.find("*/", i + 2);
        take(SqlTokenKind::Comment, {end == std::string_view::npos ? n : end + 2, end != std::string_view::npos});
    } else if (c == '\'') {
        take(SqlTokenKind::String, EnclosedRun(s, i, '\'', true));
    } else if (m_rules.escapeStrings && (c == 'E' || c == 'e') && next == '\'') {
        // Must come before the word branch, which would take the E by itself. The run starts at
        // the quote, but the token still includes the E because its text is cut from m_pos.
        take(SqlTokenKind::String, EscapedStringRun(s, i + 1));
    } else if (c == '"' || (c == '`' && m_rules.bracketNames)) {
        take(SqlTokenKind::QuotedName, EnclosedRun(s, i, c, true));
    } else if (c == '[' && m_rules.bracketNames) {
        take(SqlTokenKind::QuotedName, EnclosedRun(s, i, ']', false));
    } else if (c == '#') {
        std::size_t e = i + 1;
        while (e < n && IsDateChar(s[e]))
            ++e;
        // At least one character must stand between the signs: "#10:30#" is a date, while "##"
        // gives two Puncts of one byte each.
        if (e < n && s[e] == '#' && e > i + 1)
            take(SqlTokenKind::DateLiteral, {e + 1, true});
        else
            ++i;
    } else if (c == '{') {
        take(SqlTokenKind::Escape, EscapeRun(s, i));
    } else if (const std::size_t tag = c == '$' && m_rules.dollarQuotes ? DollarTag(s, i) : 0; tag > 0) {
        // Only the same tag, byte for byte, closes the text, so a $b$ inside $a$...$a$ is part of
        // it.
        const std::size_t close = s.find(s.substr(i, tag), i + tag);
        take(SqlTokenKind::String, {close == std::string_view::npos ? n : close + tag, close != std::string_view::npos});
    } else if (IsSqlWordStart(static_cast<unsigned char>(c))) {
        while (i < n && IsSqlWordChar(static_cast<unsigned char>(s[i])))
            ++i;
        kind = SqlTokenKind::Word;
    } else if (IsDigit(c) || (c == '.' && IsDigit(next))) {
        i = NumberEnd(s, i);
        kind = SqlTokenKind::Number;
    } else {
        // m_pos still marks the start of the token here, so a listed pair widens it from one byte
        // to two. "<=>" therefore gives "<=" and then ">".
        static constexpr std::string_view kPairs[] = {"<>", "<=", ">=", "!=", "||", "::"};
        ++i;
        for (std::string_view pair : kPairs)
            if (s.substr(m_pos, 2) == pair)
                i = m_pos + 2;
    }
    token.kind = kind;
    token.offset = m_pos;
    token.text = s.substr(m_pos, i - m_pos);
    token.unclosed = !closed;
    // Each branch moves i at least one byte on, so a loop over Next ends and the tokens follow
    // each other without gaps.
    m_pos = i;
    return true;
}

// Moves forward only. The skipped bytes appear in no token, so the joined texts no longer give the
// whole text back.
void SqlLexer::SkipTo(std::size_t offset)
{
    if (offset > m_pos)
        m_pos = offset < m_text.size() ? offset : m_text.size();
}

std::vector<SqlToken> LexSql(std::string_view text, SqlLexRules rules)
{
    std::vector<SqlToken> tokens;
    SqlLexer lexer(text, rules);
    SqlToken token;
    while (lexer.Next(token))
        tokens.push_back(token);
    return tokens;
}

bool IsStandardString(const SqlToken& token)
{
    // The first byte is enough to decide: the other String forms start with E, e or "$".
    return token.kind == SqlTokenKind::String && !token.text.empty() && token.text.front() == '\'';
}

std::string SqlUnquoted(const SqlToken& token)
{
    const std::string_view t = token.text;
    if ((token.kind != SqlTokenKind::QuotedName && !IsStandardString(token)) || t.empty())
        return std::string(t);
    const char open = t.front();
    // Two marks are cut from a closed token and one from an unclosed one. A closed token of a
    // single byte loses just that byte, which keeps the unsigned length from wrapping.
    const std::string_view inner = t.substr(1, t.size() - (token.unclosed || t.size() < 2 ? 1 : 2));
    if (open == '[')
        return std::string(inner);
    std::string out;
    out.reserve(inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        // Skips the second quote of a pair, so 'it''s' comes out as it's.
        if (inner[i] == open && i + 1 < inner.size() && inner[i + 1] == open)
            ++i;
    }
    return out;
}

std::string_view SqlInner(const SqlToken& token)
{
    if (token.kind != SqlTokenKind::DateLiteral && token.kind != SqlTokenKind::Escape &&
        token.kind != SqlTokenKind::QuotedName && !IsStandardString(token))
        return token.text;
    // A token shorter than its signs (a rewrite may leave one empty) has nothing inside.
    const std::size_t signs = token.unclosed ? 1 : 2;
    // Without this test the unsigned subtraction below could wrap, and substr(1) would throw on an
    // empty text.
    if (token.text.size() <= signs)
        return {};
    return token.text.substr(1, token.text.size() - signs);
}

std::string SqlQuoted(std::string_view text)
{
    std::string out(1, '\'');
    out.reserve(text.size() + 2);
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    out += '\'';
    return out;
}

bool IsSqlWordStart(unsigned char c)
{
    // The argument is unsigned so that bytes of multi-byte characters compare as 0x80 and above,
    // not as negative values.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsSqlWordChar(unsigned char c)
{
    return IsSqlWordStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool IsSqlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsOneOfNoCase(std::string_view word, std::initializer_list<std::string_view> words)
{
    for (std::string_view w : words)
        if (TextCase::EqualNoCase(word, w))
            return true;
    return false;
}
