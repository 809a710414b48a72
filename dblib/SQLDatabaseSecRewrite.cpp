// CSQLDatabaseSec: reading through rights views. At login every watched table T gets the view
// Sec_<T>_<UID> of the records the user may read; selects, view definitions, set lists and value lists
// are then rewritten to name these views instead of the tables.
//
// The statement is read whole, as the inner database will build it from the caller's texts and as the
// connected engine will read it (SqlAccess.h): a text that does not stand on its own, a function that
// may run SQL out of sight, an escape the driver does not open as plain SQL are refused. A table is
// recognised wherever the statement reads it, with or without schema, quotes or brackets, in any
// letter case; a name followed by a dot is a table's qualifier and follows its table. Text inside
// quoted literals, #...# dates and comments is never changed.

#include "dblib/SQLDatabaseSec.h"

#include "dblib/SQLDatabase.h"
#include "dblib/SqlAccess.h"
#include "dblib/SqlEngine.h"
#include "dblib/SqlLexer.h"
#include "platform/TextCase.h"

#include <cstddef>
#include <memory>
#include <string_view>

bool CSQLDatabaseSec::RewriteParts(std::vector<StatementPart>& parts, std::string& table, std::string& problem) const
{
    std::vector<SqlAccess::Piece> pieces;
    for (const StatementPart& part : parts)
        pieces.push_back({part.text, part.caller});
    SqlAccess access(pieces, *m_engine);
    if (!access.Problem().empty()) {
        problem = access.Problem();
        return false;
    }
    const bool administrator = IsAdministrator();
    for (const SqlAccess::TableRef& ref : access.Tables()) {
        const StatementPart& part = parts[ref.piece];
        if (!part.caller || ref.name.empty())
            continue;
        const std::string& name = ref.name;
        if (part.views) {
            if (const UserView* view = FindView(name)) {
                access.Replace(ref.first, ref.last, view->view);
                continue;
            }
            if (FindTable(name)) {
                table = name;
                return false;
            }
        }
        if (IsRightsViewName(name)) {
            bool own = false;
            for (const UserView& view : m_UserViews)
                own = own || TextCase::EqualNoCase(view.view, name);
            if (!own) {
                table = name;
                return false;
            }
            continue;
        }
        if (administrator)
            continue;
        // The password hashes and the other users' rights rows are the administrators' business.
        const std::string alias = ref.aliased ? std::string() : " AS " + name;
        if (TextCase::EqualNoCase(name, "Sys_Users")) {
            access.Replace(ref.first, ref.last, "(SELECT UID, pid, GID, MustChangePassword FROM Sys_Users)" + alias);
        } else if (name.size() > 4 && TextCase::EqualNoCase(std::string_view(name).substr(0, 4), "Sec_") &&
                   IsIdentifier(name)) {
            access.Replace(ref.first, ref.last,
                           "(SELECT * FROM " + name + " WHERE UID = " + std::to_string(m_nUID) + ")" + alias);
        }
    }
    // Qualifiers follow their table onto its view; an alias stays as written.
    for (std::ptrdiff_t q : access.Qualifiers()) {
        const StatementPart& part = parts[access.PieceOf(q)];
        if (!part.caller || !part.views)
            continue;
        const std::string name = access.Name(q);
        if (access.IsAlias(name))
            continue;
        if (const UserView* view = FindView(name))
            access.Replace(q, q, view->view);
    }
    for (std::size_t p = 0; p < parts.size(); ++p)
        if (parts[p].caller)
            parts[p].text = access.PieceText(p);
    return true;
}

bool CSQLDatabaseSec::RewriteStatement(CSQLString& from, CSQLString& columns, CSQLString& where, CSQLString& order,
                                       std::string* refused) const
{
    std::vector<StatementPart> parts = {{"SELECT "}, {columns, true, true}, {" FROM "}, {from, true, true}};
    if (!where.empty())
        parts.insert(parts.end(), {{" WHERE "}, {where, true, true}});
    if (!order.empty())
        parts.insert(parts.end(), {{" ORDER BY "}, {order, true, true}});
    std::string table, problem;
    if (!RewriteParts(parts, table, problem)) {
        if (refused)
            *refused = table.empty() ? problem : table;
        return false;
    }
    columns = parts[1].text;
    from = parts[3].text;
    if (!where.empty())
        where = parts[5].text;
    if (!order.empty())
        order = parts.back().text;
    return true;
}

bool CSQLDatabaseSec::RewriteRecorded(std::vector<StatementPart>& parts, const char* operation)
{
    std::string table, problem;
    if (RewriteParts(parts, table, problem))
        return true;
    if (!table.empty())
        RefuseReading(operation, table);
    else
        Refuse(kResultRefused, operation, "Die Anweisung kann nicht auf Leserechte geprüft werden: " + problem);
    return false;
}

// ---- Names and texts of schema operations -------------------------------------------------------------

bool CSQLDatabaseSec::IsProtectedName(const std::string& name)
{
    return name.size() >= 4 && (TextCase::EqualNoCase(std::string_view(name).substr(0, 4), "Sys_") ||
                                TextCase::EqualNoCase(std::string_view(name).substr(0, 4), "Sec_"));
}

bool CSQLDatabaseSec::CheckSchemaName(const CSQLString& name, const char* operation)
{
    // Checked before any statement text is built from it: a "name" with blanks, quotes, dots or
    // comments would carry a statement of its own.
    if (!IsIdentifier(name)) {
        Refuse(kResultRefused, operation, "Ungültiger Name: " + name);
        return false;
    }
    if (IsProtectedName(name) && !IsAdministrator()) {
        Refuse(kResultRefused, operation, "Dieser Name ist den Benutzer- und Rechtetabellen vorbehalten.");
        return false;
    }
    return true;
}

bool CSQLDatabaseSec::CheckSchemaText(const std::string& before, const CSQLString& text, const std::string& after,
                                      const char* operation, bool singleDefinition)
{
    std::vector<StatementPart> parts = {{before}, {text, true}, {after}};
    std::string table, problem;
    if (RewriteParts(parts, table, problem) && singleDefinition) {
        int depth = 0;
        for (const SqlToken& token : LexSql(text, m_engine->LexRules())) {
            if (token.IsPunct("("))
                ++depth;
            else if (token.IsPunct(")"))
                --depth;
            else if (depth == 0 && token.IsPunct(","))
                problem = "mehr als eine Spalte";
        }
    }
    if (!problem.empty() || !table.empty()) {
        Refuse(kResultRefused, operation, "Die Anweisung kann nicht geprüft werden: " + (problem.empty() ? table : problem));
        return false;
    }
    return true;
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

bool CSQLDatabaseSec::AppliesRecordRights(const std::string& table) const
{
    const UserView* view = FindView(table);
    return view && view->records;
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
        m_UserViews.push_back({table.name, view, !filter.empty()});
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
