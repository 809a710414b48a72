// CSQLDatabaseSec: reading through rights views. At login every watched table T gets the view
// Sec_<T>_<UID> of the records the user may read; selects, view definitions and conditions are then
// rewritten to name these views instead of the tables.
//
// The rewriting works on the library's tokens (SqlLexer.h), so that text inside quoted literals, #...#
// dates, {...} escapes and comments is never changed (a LIKE 'Mü%' pattern or a 'Müller, Hans' value
// stays as written). A table is recognised wherever the statement reads it: in a FROM list (the FROM
// text itself, or after FROM or JOIN in a subquery), with or without schema, quotes or brackets, in any
// letter case; a name followed by a dot is a table's qualifier and follows its table. A bare name
// elsewhere is a column and stays, so a column that bears its table's name keeps working.

#include "dblib/SQLDatabaseSec.h"

#include "dblib/SQLDatabase.h"
#include "dblib/SqlLexer.h"
#include "platform/TextCase.h"

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace {

using Tok = SqlTokenKind;

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return IsOneOfNoCase(word, words);
}

// Words after which a table is read.
bool StartsTableList(std::string_view word)
{
    return IsOneOf(word, {"FROM", "JOIN", "UPDATE", "INTO", "TABLE"});
}

// Words that end a list of tables.
bool EndsTableList(std::string_view word)
{
    return IsOneOf(word, {"WHERE", "ON", "USING", "GROUP", "ORDER", "HAVING", "LIMIT", "OFFSET", "UNION", "EXCEPT",
                          "INTERSECT", "WINDOW", "SELECT", "SET", "VALUES", "RETURNING", "FETCH", "FOR"});
}

// Words that may follow a table in a FROM list and are no alias of it.
bool FollowsTable(std::string_view word)
{
    return EndsTableList(word) || StartsTableList(word) ||
           IsOneOf(word, {"AS", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL", "INDEXED", "NOT",
                          "TABLESAMPLE"});
}

// One of the four texts of a select, cut into tokens, with blanks and comments skipped for looking at
// neighbours. The text must outlive it: tokens are views into it until Replace gives one a new text.
class Text {
public:
    explicit Text(const std::string& sql) : m_tokens(LexSql(sql))
    {
        for (std::size_t i = 0; i < m_tokens.size(); ++i)
            if (!m_tokens[i].IsBlank())
                m_sig.push_back(i);
    }

    std::ptrdiff_t Count() const { return static_cast<std::ptrdiff_t>(m_sig.size()); }
    Tok Kind(std::ptrdiff_t i) const { return i >= 0 && i < Count() ? m_tokens[m_sig[i]].kind : Tok::Space; }
    std::string_view Raw(std::ptrdiff_t i) const { return m_tokens[m_sig[i]].text; }
    bool IsPunct(std::ptrdiff_t i, char p) const { return Kind(i) == Tok::Punct && Raw(i)[0] == p; }
    // A plain or quoted name; an unclosed quote names nothing (the engine refuses the statement).
    bool IsName(std::ptrdiff_t i) const
    {
        return Kind(i) == Tok::Word || (Kind(i) == Tok::QuotedName && !m_tokens[m_sig[i]].unclosed);
    }
    // SQLite takes a '...' text where a table name is expected as that name.
    bool IsTableName(std::ptrdiff_t i) const
    {
        return IsName(i) || (Kind(i) == Tok::String && IsStandardString(m_tokens[m_sig[i]]) &&
                             !m_tokens[m_sig[i]].unclosed);
    }
    bool IsWord(std::ptrdiff_t i) const { return Kind(i) == Tok::Word; }

    // The name without its quotes or brackets.
    std::string Name(std::ptrdiff_t i) const { return SqlUnquoted(m_tokens[m_sig[i]]); }

    // Replaces the tokens from position first to last (blanks between them included) by text.
    void Replace(std::ptrdiff_t first, std::ptrdiff_t last, const std::string& text)
    {
        for (std::size_t k = m_sig[first]; k <= m_sig[last]; ++k)
            m_tokens[k].text = {};
        m_tokens[m_sig[first]].text = m_owned.emplace_back(text);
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
    std::deque<std::string> m_owned;  // the replacing texts; a deque keeps them in place
};

// A dotted name starting at position i ("t", "s.t", "\"t\""): its last position.
std::ptrdiff_t ChainEnd(const Text& text, std::ptrdiff_t i, bool table)
{
    while (text.IsPunct(i + 1, '.') && (table ? text.IsTableName(i + 2) : text.IsName(i + 2)))
        i += 2;
    return i;
}

// Walks one text and calls visit(first, last, isTableReference) for every dotted name in it. A table
// reference is a name that a FROM list reads; everything else (columns, qualifiers, functions, aliases)
// is visited with false. inTableList says whether the text itself is a FROM text.
template <class Visit> void WalkNames(const Text& text, bool inTableList, Visit visit)
{
    // One entry per open parenthesis: whether a FROM list is being read at that depth.
    std::vector<bool> tableList{inTableList};
    // Whether the next name would stand where a table is read (after FROM, JOIN, a comma of the list).
    bool expectTable = inTableList;
    for (std::ptrdiff_t i = 0; i < text.Count(); ++i) {
        if (text.IsPunct(i, '(')) {
            tableList.push_back(tableList.back());
            expectTable = tableList.back();
            continue;
        }
        if (text.IsPunct(i, ')')) {
            if (tableList.size() > 1)
                tableList.pop_back();
            expectTable = false;
            continue;
        }
        if (text.IsPunct(i, ',')) {
            expectTable = tableList.back();
            continue;
        }
        if (text.IsWord(i)) {
            const std::string_view word = text.Raw(i);
            if (StartsTableList(word)) {
                tableList.back() = true;
                expectTable = true;
                continue;
            }
            if (EndsTableList(word)) {
                tableList.back() = false;
                expectTable = false;
                continue;
            }
            // PostgreSQL's ONLY and LATERAL stand between FROM and the table.
            if (expectTable && IsOneOf(word, {"ONLY", "LATERAL"}))
                continue;
        }
        const bool tablePosition = expectTable && tableList.back();
        if (!(tablePosition ? text.IsTableName(i) : text.IsName(i))) {
            expectTable = false;
            continue;
        }
        const std::ptrdiff_t last = ChainEnd(text, i, tablePosition);
        const bool isTable = tablePosition && !text.IsPunct(last + 1, '(');
        visit(i, last, isTable);
        expectTable = false;
        i = last;
    }
}

// The alias that follows a table reference ending at last ("t a", "t AS a"), or "".
std::string AliasAfter(const Text& text, std::ptrdiff_t last)
{
    std::ptrdiff_t j = last + 1;
    if (text.IsWord(j) && TextCase::EqualNoCase(text.Raw(j), "AS"))
        ++j;
    else if (text.IsWord(j) && FollowsTable(text.Raw(j)))
        return {};
    return text.IsName(j) ? text.Name(j) : std::string();
}

} // namespace

bool CSQLDatabaseSec::RewriteStatement(CSQLString& from, CSQLString& columns, CSQLString& where, CSQLString& order,
                                       std::string* refused) const
{
    Text texts[] = {Text(from), Text(columns), Text(where), Text(order)};
    const bool isFromText[] = {true, false, false, false};

    // The aliases the statement gives its tables: a qualifier that is an alias stays as written.
    std::vector<std::string> aliases;
    for (int t = 0; t < 4; ++t)
        WalkNames(texts[t], isFromText[t], [&](std::ptrdiff_t, std::ptrdiff_t last, bool isTable) {
            if (!isTable)
                return;
            const std::string alias = AliasAfter(texts[t], last);
            if (!alias.empty())
                aliases.push_back(alias);
        });
    auto isAlias = [&](const std::string& name) {
        for (const std::string& alias : aliases)
            if (TextCase::EqualNoCase(alias, name))
                return true;
        return false;
    };

    auto isOwnView = [&](const std::string& name) {
        for (const UserView& view : m_UserViews)
            if (TextCase::EqualNoCase(view.view, name))
                return true;
        return false;
    };

    bool allowed = true;
    for (int t = 0; t < 4; ++t) {
        Text& text = texts[t];
        WalkNames(text, isFromText[t], [&](std::ptrdiff_t first, std::ptrdiff_t last, bool isTable) {
            if (isTable) {
                // The whole reference, schema and quotes included, becomes the view.
                const std::string name = text.Name(last);
                if (const UserView* view = FindView(name)) {
                    text.Replace(first, last, view->view);
                } else if (FindTable(name) || (IsRightsViewName(name) && !isOwnView(name))) {
                    if (allowed && refused)
                        *refused = name;
                    allowed = false;
                }
                return;
            }
            // Qualifiers: every part but the last ("t.col", "s.t.col", "t.*").
            for (std::ptrdiff_t k = first; k <= last; k += 2) {
                const bool qualifier = k < last || text.IsPunct(k + 1, '.');
                if (!qualifier)
                    break;
                const std::string name = text.Name(k);
                if (k == first && isAlias(name))
                    continue;
                if (const UserView* view = FindView(name))
                    text.Replace(k, k, view->view);
            }
        });
    }
    from = texts[0].Join();
    columns = texts[1].Join();
    where = texts[2].Join();
    order = texts[3].Join();
    return allowed;
}

// ---- Rights conditions --------------------------------------------------------------------------------

std::string CSQLDatabaseSec::BuildRightsCondition(const WatchedTable& table, const std::string& qualifier,
                                                  char right) const
{
    return qualifier + "." + table.key + " IN (SELECT RefIndex FROM Sec_" + table.name +
           " WHERE UID = " + std::to_string(m_nUID) + " AND Rechte LIKE '%" + std::string(1, right) + "%')";
}

void CSQLDatabaseSec::BuildRightsFilter(const std::string& tables, std::string& condition, char right) const
{
    std::string filter;
    std::size_t start = 0;
    while (start <= tables.size()) {
        std::size_t comma = tables.find(',', start);
        if (comma == std::string::npos)
            comma = tables.size();
        std::string piece = tables.substr(start, comma - start);
        piece.erase(0, piece.find_first_not_of(' '));
        piece.erase(piece.find_last_not_of(' ') + 1);
        if (const WatchedTable* table = FindWatched(piece)) {
            if (!filter.empty())
                filter += " AND ";
            filter += BuildRightsCondition(*table, piece, right);
        }
        start = comma + 1;
    }
    if (filter.empty())
        return;
    condition = condition.empty() ? filter : "(" + condition + ") AND " + filter;
}

// ---- Lookups ------------------------------------------------------------------------------------------

const CSQLDatabaseSec::WatchedTable* CSQLDatabaseSec::FindTable(const std::string& name) const
{
    for (const WatchedTable& table : m_WatchedTables)
        if (TextCase::EqualNoCase(table.name, name))
            return &table;
    return nullptr;
}

const CSQLDatabaseSec::WatchedTable* CSQLDatabaseSec::FindWatched(const std::string& name) const
{
    const WatchedTable* table = FindTable(name);
    return table && !table->key.empty() ? table : nullptr;
}

const CSQLDatabaseSec::UserView* CSQLDatabaseSec::FindView(const std::string& table) const
{
    for (const UserView& view : m_UserViews)
        if (TextCase::EqualNoCase(view.table, table))
            return &view;
    return nullptr;
}

bool CSQLDatabaseSec::IsRightsViewName(const std::string& name) const
{
    if (name.size() < 7 || !TextCase::EqualNoCase(std::string_view(name).substr(0, 4), "Sec_"))
        return false;
    const std::size_t underscore = name.rfind('_');
    if (underscore <= 4 || underscore + 1 == name.size())
        return false;
    for (std::size_t i = underscore + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return FindTable(name.substr(4, underscore - 4)) != nullptr;
}

// ---- The user's rights views --------------------------------------------------------------------------

// A view left behind (a crashed session, a second instance of the same user) must not lock the user
// out: the old views are dropped first, and a view that still stands in the way is dropped once more
// and created again. When a view cannot be made, the login fails: reading the table unfiltered instead
// is no option.
short CSQLDatabaseSec::CreateUserViews()
{
    DeleteUserSecViews();
    m_UserViews.clear();
    for (const WatchedTable& table : m_WatchedTables) {
        const std::string view = "Sec_" + table.name + "_" + std::to_string(m_nUID);
        const std::string filter = table.key.empty() ? std::string() : BuildRightsCondition(table, table.name, 'r');
        short code = m_pInner->CreateView(view, table.name, "*", filter, "");
        if (code != kResultOk) {
            m_pInner->DeleteView(view);
            code = m_pInner->CreateView(view, table.name, "*", filter, "");
        }
        if (code != kResultOk) {
            m_pInner->SetLastResult(code);
            std::unique_ptr<CSQLErrorInfo> cause(m_pInner->GetErrorRecord());
            return Refuse(kResultRefused, "LOGON",
                          "Die Leserechte für die Tabelle " + table.name +
                              " konnten nicht eingerichtet werden; der Benutzer wurde nicht angemeldet. (" +
                              cause->text + ")");
        }
        m_UserViews.push_back({table.name, view});
    }
    return kResultOk;
}

void CSQLDatabaseSec::DeleteUserSecViews()
{
    if (m_nUID <= 0)
        return;
    std::string suffix(1, '_');
    suffix += std::to_string(m_nUID);
    OnMessage(nullptr, "Die alten Views löschen");
    CResultset views;
    if (m_pInner->ListTables(&views, 2) == kResultOk) {
        while (views.MoveNext()) {
            // PostgreSQL lists the names in lower case.
            const std::string name = views.GetString("TABLE_NAME", "");
            if (!IsIdentifier(name) || name.size() <= 4 + suffix.size() ||
                !TextCase::EqualNoCase(std::string_view(name).substr(0, 4), "Sec_") ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            OnMessage(new CSQLErrorInfo(kResultProgress, "DUSV", "Lösche " + name), "DeleteUserSecViews");
            const short code = m_pInner->DeleteView(name);
            m_pInner->SetLastResult(code);
            OnMessage(m_pInner->GetErrorRecord(), "DeleteUserSecViews");
        }
    }
    OnMessage(nullptr, "Fertig");
}
