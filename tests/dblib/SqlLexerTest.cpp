// The one SQL lexer: where literals, names, escapes and comments begin and end.
#include "dblib/SqlLexer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* KindName(SqlTokenKind kind)
{
    switch (kind) {
    case SqlTokenKind::Space: return "Space";
    case SqlTokenKind::Comment: return "Comment";
    case SqlTokenKind::String: return "String";
    case SqlTokenKind::QuotedName: return "QuotedName";
    case SqlTokenKind::DateLiteral: return "DateLiteral";
    case SqlTokenKind::Escape: return "Escape";
    case SqlTokenKind::Word: return "Word";
    case SqlTokenKind::Number: return "Number";
    case SqlTokenKind::Punct: return "Punct";
    }
    return "?";
}

// "Kind[text]" per token, blank-separated; "Kind![text]" for an unclosed one.
std::string Describe(const std::string& sql)
{
    std::string out;
    for (const SqlToken& t : LexSql(sql)) {
        if (!out.empty())
            out += ' ';
        out += std::string(KindName(t.kind)) + (t.unclosed ? "!" : "") + "[" + std::string(t.text) + "]";
    }
    return out;
}

struct LexCase {
    const char* sql;
    const char* tokens;
};

TEST(SqlLexer, CutsTextIntoTokens)
{
    const LexCase cases[] = {
        // A doubled quote stays inside the text; umlauts are word bytes.
        {"Name='O''Neil'", "Word[Name] Punct[=] String['O''Neil']"},
        {"Müller <> 'Käse'", "Word[Müller] Space[ ] Punct[<>] Space[ ] String['Käse']"},
        {"''''", "String['''']"},
        // A quote inside a comment opens nothing; "--" ends at the line end or at the end of the text.
        {"a -- it's\nb", "Word[a] Space[ ] Comment[-- it's] Space[\n] Word[b]"},
        {"/* it's */'x'", "Comment[/* it's */] String['x']"},
        {"x--", "Word[x] Comment[--]"},
        {"a-b", "Word[a] Punct[-] Word[b]"},
        // Dates between "#", and "#" as an operator where no date follows.
        {"d>=#1/2/2026 10:00 AM#", "Word[d] Punct[>=] DateLiteral[#1/2/2026 10:00 AM#]"},
        {"a # b", "Word[a] Space[ ] Punct[#] Space[ ] Word[b]"},
        {"#Kunden#", "Punct[#] Word[Kunden] Punct[#]"},
        {"##", "Punct[#] Punct[#]"},
        // Escapes up to the matching brace; quotes inside are skipped whole.
        {"{ts '2026-01-02 10:00:00'}", "Escape[{ts '2026-01-02 10:00:00'}]"},
        {"{fn UCASE({fn LTRIM(x)})}+1", "Escape[{fn UCASE({fn LTRIM(x)})}] Punct[+] Number[1]"},
        {"{fn CONCAT('}', \"a}\")} x", "Escape[{fn CONCAT('}', \"a}\")}] Space[ ] Word[x]"},
        // Quoted names.
        {"[Kunden Liste].x", "QuotedName[[Kunden Liste]] Punct[.] Word[x]"},
        {"`a``b` \"c\"\"d\"", "QuotedName[`a``b`] Space[ ] QuotedName[\"c\"\"d\"]"},
        // PostgreSQL's texts: a backslash escapes in E'...', nothing does between dollar tags.
        {"E'\\'' x", "String[E'\\''] Space[ ] Word[x]"},
        {"$t$a'b$t$ $1", "String[$t$a'b$t$] Space[ ] Punct[$] Number[1]"},
        // Unclosed: one token to the end.
        {"x = 'abc", "Word[x] Space[ ] Punct[=] Space[ ] String!['abc]"},
        {"'it''", "String!['it'']"},
        {"a /* b", "Word[a] Space[ ] Comment![/* b]"},
        {"\"abc", "QuotedName![\"abc]"},
        {"[abc", "QuotedName![[abc]"},
        {"{fn f('}'", "Escape![{fn f('}']"},
        {"$$abc", "String![$$abc]"},
        // Numbers stop where letters start, so a word right behind digits is still seen.
        {"1FROM x", "Number[1] Word[FROM] Space[ ] Word[x]"},
        {".5e-3 1.e 12$", "Number[.5e-3] Space[ ] Number[1.] Word[e] Space[ ] Number[12] Punct[$]"},
        {"a::b||c!=d", "Word[a] Punct[::] Word[b] Punct[||] Word[c] Punct[!=] Word[d]"},
        {"t.$x", "Word[t] Punct[.] Punct[$] Word[x]"},
        {"", ""},
    };
    for (const LexCase& c : cases)
        EXPECT_EQ(Describe(c.sql), c.tokens) << c.sql;
}

TEST(SqlLexer, UnquotesWhatItQuotes)
{
    struct UnquoteCase {
        const char* token;
        const char* value;
    };
    const UnquoteCase cases[] = {
        {"'O''Neil'", "O'Neil"}, {"\"a\"\"b\"", "a\"b"}, {"`a``b`", "a`b"}, {"[a]", "a"},
        {"'open", "open"},       {"Word", "Word"},        {"E'x'", "E'x'"},   {"''", ""},
    };
    for (const UnquoteCase& c : cases) {
        const auto tokens = LexSql(c.token);
        ASSERT_EQ(tokens.size(), 1u) << c.token;
        EXPECT_EQ(SqlUnquoted(tokens[0]), c.value) << c.token;
    }
    for (const std::string text : {"", "it's", "''", "Müller, 'Hans'"}) {
        const std::string quoted = SqlQuoted(text);
        const auto tokens = LexSql(quoted);
        ASSERT_EQ(tokens.size(), 1u) << quoted;
        EXPECT_TRUE(IsStandardString(tokens[0]) && !tokens[0].unclosed) << quoted;
        EXPECT_EQ(SqlUnquoted(tokens[0]), text);
    }
}

} // namespace
