// Arbitrary bytes into the SQL lexer and into the rewrites built on it. Built by scripts/fuzz with
// clang's libFuzzer; also linked as a plain program.
//
// The lexer must cut every text into tokens that cover it exactly, in order, none empty, and only the
// last one may be unclosed (an unclosed token runs to the end). A text quoted by SqlQuoted must come
// back as one closed text. The NULL-comparison rewrite must leave every text, name, escape and comment
// as it was, and the engine step must survive any statement. The statement analysis of the rights
// layer must survive any statement cut into any two parts under either engine's rules, and a
// statement it accepts must, once its references to a watched table Kl are swapped for a view, be
// accepted again without any reference to Kl left.
#include "dblib/SqlAccess.h"
#include "dblib/SqlEngine.h"
#include "dblib/SqlLexer.h"
#include "dblib/SqlText.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A catalogue that says yes to everything, so that every rule of the engine step gets to rewrite.
class EverythingCatalogue : public ISqlCatalogue {
public:
    bool IsDateColumn(const std::string&, const std::string&) override { return true; }
    bool IsView(const std::string&) override { return true; }
};

void CheckTokens(std::string_view text)
{
    const std::vector<SqlToken> tokens = LexSql(text);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        Must(!t.text.empty());
        Must(t.offset == pos && t.text.data() == text.data() + pos);
        Must(!t.unclosed || i + 1 == tokens.size());
        Must(!t.unclosed || t.End() == text.size());
        switch (t.kind) {
        case SqlTokenKind::Space:
            for (char c : t.text)
                Must(IsSqlBlank(c));
            break;
        case SqlTokenKind::Word:
            Must(IsSqlWordStart(static_cast<unsigned char>(t.text.front())));
            for (char c : t.text)
                Must(IsSqlWordChar(static_cast<unsigned char>(c)));
            break;
        case SqlTokenKind::Comment:
            Must(t.text.substr(0, 2) == "--" || t.text.substr(0, 2) == "/*");
            Must(t.text.substr(0, 2) != "--" || t.text.find('\n') == std::string_view::npos);
            break;
        default:
            break;
        }
        pos = t.End();
    }
    Must(pos == text.size());
}

// The opaque tokens' texts in order.
std::vector<std::string_view> Opaque(std::string_view text)
{
    std::vector<std::string_view> out;
    for (const SqlToken& t : LexSql(text))
        if (t.IsOpaque())
            out.push_back(t.text);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckTokens(text);

    const std::string quoted = SqlQuoted(text);
    const std::vector<SqlToken> one = LexSql(quoted);
    Must(one.size() == 1 && IsStandardString(one[0]) && !one[0].unclosed && SqlUnquoted(one[0]) == text);

    const CSQLString rewritten = RewriteNullComparisons(CSQLString(text));
    CheckTokens(rewritten);
    Must(Opaque(rewritten) == Opaque(text));

    static const auto sqlite = CSqlEngine::Create("SQLite");
    static const auto postgres = CSqlEngine::Create("PostgreSQL");
    EverythingCatalogue catalogue;
    CheckTokens(sqlite->Adapt(text, catalogue));
    CheckTokens(postgres->Adapt(text, catalogue));

    const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    for (const CSqlEngine* engine : {sqlite.get(), postgres.get()}) {
        SqlAccess access({{"SELECT "}, {text.substr(0, cut), true}, {" FROM "}, {text.substr(cut), true}}, *engine);
        if (!access.Problem().empty())
            continue;
        for (const SqlAccess::TableRef& ref : access.Tables())
            if (ref.name.size() == 2 && (ref.name[0] == 'K' || ref.name[0] == 'k') &&
                (ref.name[1] == 'L' || ref.name[1] == 'l'))
                access.Replace(ref.first, ref.last, "V_Kl");
        std::set<std::string> tables;
        Must(SqlTablesRead(access.Text(), *engine, tables));
        Must(tables.count("KL") == 0);
    }
    return 0;
}
