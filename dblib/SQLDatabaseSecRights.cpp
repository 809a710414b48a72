// CSQLDatabaseSec: rights checks on inserts, updates and deletes, and putting a table under watch.

#include "dblib/SQLDatabaseSec.h"

#include "dblib/RightsCatalogue.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SqlEngine.h"
#include "dblib/SqlLexer.h"
#include "dblib/SqlText.h"
#include "platform/TextCase.h"

#include <map>
#include <set>
#include <string_view>

namespace {

// The table a write names: "T", " T ", "\"T\"", "[T]", "s.T". Its last part, without quotes, or ""
// when the text is no such name (then it cannot be told whether it names a watched table).
std::string PlainTableName(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const std::string_view name = std::string_view(text).substr(first, text.find_last_not_of(' ') + 1 - first);
    std::string last;
    bool expectPart = true;
    SqlLexer lexer(name);
    SqlToken token;
    while (lexer.Next(token)) {
        if (expectPart) {
            if (token.unclosed || (token.kind != SqlTokenKind::Word && token.kind != SqlTokenKind::QuotedName))
                return {};
            last = SqlUnquoted(token);
            if (!CSQLDatabaseSec::IsIdentifier(last))
                return {};
        } else if (!token.IsPunct(".")) {
            return {};
        }
        expectPart = !expectPart;
    }
    return expectPart ? std::string() : last;
}

} // namespace

bool CSQLDatabaseSec::IsRightsTable(const std::string& name)
{
    if (name.size() > 4 && TextCase::EqualNoCase(std::string_view(name).substr(0, 4), "Sec_"))
        return true;
    for (const char* table : {"Sys_Users", "Sys_Groups", "Sys_Tables", "Sys_TableSec", "Sys_SecInfo"})
        if (TextCase::EqualNoCase(name, table))
            return true;
    return false;
}

bool CSQLDatabaseSec::CheckWriteTarget(const CSQLString& table, const char* operation, std::string& name)
{
    name = PlainTableName(table);
    if (name.empty()) {
        Refuse(kResultRefused, operation, "Ungültiger Tabellenname: " + table);
        return false;
    }
    // Whoever may write the rights tables may give himself any right.
    if (IsRightsTable(name) && !IsAdministrator()) {
        Refuse(kResultRefused, operation, "Die Benutzer- und Rechtetabellen darf nur ein Administrator ändern.");
        return false;
    }
    return true;
}

// ---- Insert -------------------------------------------------------------------------------------------

short CSQLDatabaseSec::InsertGetId(CSQLString table, CSQLString columns, CSQLString values, long* newId)
{
    if (!LoggedIn())
        return NotLoggedIn("INSERT");
    std::string name;
    if (!CheckWriteTarget(table, "INSERT", name))
        return m_nLastResult;
    const WatchedTable* watched = FindWatched(name);

    // The column list names columns and nothing else; the values are read like a select, and neither
    // may close the parenthesis the statement puts around it (which is also where an upsert clause
    // would have to start).
    for (const SqlToken& token : LexSql(columns, m_engine->LexRules()))
        if (!token.IsBlank() && !token.IsPunct(",") && !token.IsPunct(".") && token.kind != SqlTokenKind::Word &&
            token.kind != SqlTokenKind::QuotedName)
            return Refuse(kResultRefused, "INSERT", "Ungültige Spaltenliste: " + columns);
    std::vector<StatementPart> parts = {{"INSERT INTO " + name + " ("}, {columns, true}, {") VALUES ("},
                                        {values, true, true}, {")"}};
    if (!RewriteRecorded(parts, "INSERT"))
        return m_nLastResult;
    values = parts[3].text;

    if (watched) {
        CResultset rows;
        const short code = m_pInner->Select("Sec_" + watched->name, "Rechte",
                                            "UID = " + std::to_string(m_nUID) + " AND RefIndex = -1", "", &rows);
        if (code != kResultOk)
            return Record(code);
        bool mayInsert = false;
        while (rows.MoveNext()) {
            mayInsert = ContainsAllRights(RightsLetters(rows.GetString("Rechte", "")), "n");
            if (!mayInsert)
                break;
        }
        if (!mayInsert)
            return Refuse(kResultRefused, "INSERT", "Der Benutzer ist nicht berechtigt, einen Datensatz einzufügen.");
    }

    // The record and its rights rows are stored together or not at all.
    const int mode = m_pInner->GetTransactionMode();
    m_pInner->SetTransactionMode(1);
    long key = -1;
    short code = m_pInner->InsertGetId(watched ? CSQLString(watched->name) : table, columns, values, &key);
    bool own = false;
    if (code != kResultOk) {
        KeepInnerError(code);
        own = true;
    } else if (watched && key < 0) {
        // Rights rows for key -1 would be read as further table-level rows.
        code = Refuse(kResultOdbcError, "INSERT",
                      "Der Schlüssel des neuen Datensatzes konnte nicht gelesen werden; er wurde nicht gespeichert.");
        own = true;
    } else if (watched) {
        code = WriteRecordRights(*watched, key);
        own = code != kResultOk;
    }
    if (mode == 0) {
        if (code == kResultOk) {
            code = m_pInner->Commit();
            if (code != kResultOk) {
                KeepInnerError(code);
                own = true;
            }
        }
        if (code != kResultOk)
            m_pInner->Rollback();
    }
    m_pInner->SetTransactionMode(mode);
    if (newId)
        *newId = code == kResultOk ? key : -1;
    if (own) {
        m_nLastResult = code;
        m_bOwnError = true;
        return code;
    }
    return Record(code);
}

short CSQLDatabaseSec::Insert(CSQLString table, CSQLString columns, CSQLString values)
{
    return InsertGetId(table, columns, values, nullptr);
}

// The creator gets every right on the new record; every other user gets the letters of his
// table-level row without "n". On failure the inner error is kept as the layer's own.
short CSQLDatabaseSec::WriteRecordRights(const WatchedTable& table, long key)
{
    const std::string rightsTable = "Sec_" + table.name;
    const std::string keyText = std::to_string(key);
    short code = m_pInner->Insert(rightsTable, "UID, RefIndex, Rechte", std::to_string(m_nUID) + ", " + keyText + ", 'brwd'");
    if (code != kResultOk)
        return KeepInnerError(code);

    CResultset rows;
    code = m_pInner->Select("Sys_Users, " + rightsTable, "Sys_Users.UID AS UID, " + rightsTable + ".Rechte AS Rechte",
                            rightsTable + ".RefIndex = -1 AND Sys_Users.UID <> " + std::to_string(m_nUID) +
                                " AND Sys_Users.UID = " + rightsTable + ".UID",
                            "", &rows);
    if (code != kResultOk)
        return KeepInnerError(code);
    std::map<long, std::string> others;
    while (rows.MoveNext()) {
        const long uid = rows.GetLong("UID", -1);
        // With more than one table-level row only what all of them grant counts, whatever the order the
        // database returns them in.
        const std::string letters = RemoveRights(RightsLetters(rows.GetString("Rechte", "")), "n");
        const auto known = others.find(uid);
        if (known == others.end())
            others.emplace(uid, letters);
        else
            known->second = CommonRights(known->second, letters);
    }
    for (const auto& [uid, letters] : others) {
        if (uid < 1 || letters.empty())
            continue;
        code = m_pInner->Insert(rightsTable, "UID, RefIndex, Rechte",
                                std::to_string(uid) + ", " + keyText + ", " + SqlLiteral(letters));
        if (code != kResultOk)
            return KeepInnerError(code);
    }
    return kResultOk;
}

// ---- Update and delete --------------------------------------------------------------------------------

short CSQLDatabaseSec::Update(CSQLString table, CSQLString setList, CSQLString where)
{
    return ChangeRows(false, table, setList, where);
}

short CSQLDatabaseSec::Delete(CSQLString table, CSQLString where)
{
    return ChangeRows(true, table, "", where);
}

// The condition reads all rows, as that of an update does, and the statement must keep its shape; what
// it holds is narrowed to the records the user may read, so that no right beyond reading is needed.
short CSQLDatabaseSec::LockRows(CSQLString table, CSQLString where)
{
    if (!LoggedIn())
        return NotLoggedIn("LOCK");
    const std::string name = PlainTableName(table);
    if (name.empty())
        return Refuse(kResultRefused, "LOCK", "Ungültiger Tabellenname: " + table);
    // Holding another user's row of these tables would keep him from logging in or from his rights.
    if (IsRightsTable(name) && !IsAdministrator())
        return Refuse(kResultRefused, "LOCK", "Die Benutzer- und Rechtetabellen darf nur ein Administrator sperren.");
    std::vector<StatementPart> parts = {{"SELECT 1 FROM " + name}};
    if (!where.empty())
        parts.insert(parts.end(), {{" WHERE "}, {where, true}});
    if (!RewriteRecorded(parts, "LOCK"))
        return m_nLastResult;
    std::string condition = where.empty() ? std::string() : parts.back().text;
    BuildRightsFilter(name, condition, 'r');
    return Record(m_pInner->LockRows(name, condition));
}

// A change that the user may make on only some of the selected records is refused as a whole: a
// caller that is told -2 must be able to rely on nothing having changed.
short CSQLDatabaseSec::ChangeRows(bool isDelete, const CSQLString& table, const CSQLString& setList,
                                  const CSQLString& where)
{
    const char* operation = isDelete ? "DELETE" : "UPDATE";
    if (!LoggedIn())
        return NotLoggedIn(operation);
    std::string name;
    if (!CheckWriteTarget(table, operation, name))
        return m_nLastResult;
    // A set list is read like a select (its subqueries copy data into rows the user may read); the
    // condition reads all rows, as reference checks need, but the statement must keep its shape.
    std::vector<StatementPart> parts;
    if (isDelete)
        parts.push_back({"DELETE FROM " + name});
    else
        parts.insert(parts.end(), {{"UPDATE " + name + " SET "}, {setList, true, true}});
    if (!where.empty())
        parts.insert(parts.end(), {{" WHERE "}, {where, true}});
    if (!RewriteRecorded(parts, operation))
        return m_nLastResult;
    const std::string set = isDelete ? std::string() : parts[1].text;
    const std::string condition = where.empty() ? std::string() : parts.back().text;

    const WatchedTable* watched = FindWatched(name);
    if (!watched)
        return Record(isDelete ? m_pInner->Delete(table, condition) : m_pInner->Update(table, set, condition));
    return ChangeWatchedRows(isDelete, *watched, set, condition);
}

// The records are fixed once, by their keys, inside one transaction: the rights check and the change
// act on exactly those records, whatever the condition would select a second time.
short CSQLDatabaseSec::ChangeWatchedRows(bool isDelete, const WatchedTable& table, const std::string& setList,
                                         const std::string& where)
{
    const char* operation = isDelete ? "DELETE" : "UPDATE";
    const char right = isDelete ? 'd' : 'w';
    const int mode = m_pInner->GetTransactionMode();
    m_pInner->SetTransactionMode(1);
    // Ends the action: in mode 0 the transaction is the layer's to end; in mode 1 the caller's.
    auto finish = [&](short code, bool commit) {
        if (mode == 0) {
            if (commit) {
                const short committed = m_pInner->Commit();
                if (committed != kResultOk) {
                    KeepInnerError(committed);
                    m_pInner->Rollback();
                    code = committed;
                }
            } else {
                m_pInner->Rollback();
            }
        }
        m_pInner->SetTransactionMode(mode);
        return code;
    };

    CResultset rows;
    short code = m_pInner->Select(table.name, table.key, where, "", &rows);
    if (code != kResultOk) {
        KeepInnerError(code);
        return finish(code, false);
    }
    std::vector<long> keys;
    bool keyless = false;
    while (rows.MoveNext()) {
        const long key = rows.GetLong(table.key, -1);
        if (key < 0)
            keyless = true;
        else
            keys.push_back(key);
    }
    if (keys.empty() && !keyless)
        return finish(Record(kResultNoData), false);

    constexpr std::size_t kKeysPerStatement = 500;
    const std::vector<std::string> blocks = KeyInConditions(table.key, keys, kKeysPerStatement);
    std::set<long> permitted;
    for (const std::string& block : KeyInConditions("RefIndex", keys, kKeysPerStatement)) {
        CResultset rights;
        code = m_pInner->Select("Sec_" + table.name, "RefIndex",
                                "UID = " + std::to_string(m_nUID) + " AND Rechte LIKE '%" + std::string(1, right) +
                                    "%' AND " + block,
                                "", &rights);
        if (code != kResultOk) {
            KeepInnerError(code);
            return finish(code, false);
        }
        while (rights.MoveNext())
            permitted.insert(rights.GetLong("RefIndex", -1));
    }
    long refused = keyless ? 1 : 0;
    for (long key : keys)
        refused += permitted.count(key) ? 0 : 1;
    auto refuse = [&](long count) {
        const std::string verb = isDelete ? "gelöscht" : "geändert";
        Refuse(kResultRefused, operation,
               count == 1 ? "1 Datensatz konnte nicht " + verb + " werden. Der Benutzer hat keine Berechtigung!"
                          : "Es konnten " + std::to_string(count) + " Datensätze nicht " + verb +
                                " werden. Der Benutzer hat keine Berechtigung!");
        return finish(kResultRefused, false);
    };
    if (refused > 0)
        return refuse(refused);

    // The rights filter stays on the change itself, so that rights withdrawn meanwhile are honoured:
    // then fewer records change than were fixed, and the whole action is undone.
    long changed = 0;
    for (const std::string& block : blocks) {
        std::string filtered = block;
        BuildRightsFilter(table.name, filtered, right);
        code = isDelete ? m_pInner->Delete(table.name, filtered) : m_pInner->Update(table.name, setList, filtered);
        if (code != kResultOk && code != kResultNoData) {
            KeepInnerError(code);
            return finish(code, false);
        }
        if (code == kResultOk)
            changed += m_pInner->GetRowCount();
    }
    if (changed < static_cast<long>(keys.size()))
        return refuse(static_cast<long>(keys.size()) - changed);
    return Record(finish(kResultOk, true));
}

// ---- Putting a table under watch ----------------------------------------------------------------------

namespace {

// The rights table's rows in the synchronisation catalogue: its key counter after every other table,
// and its RefIndex as a reference to the watched table's key.
short WriteSyncRows(CSQLDatabase& db, const std::string& table, const std::string& keyColumn)
{
    CResultset max;
    short code = db.Select("Sys_PrimKeyValues", "MAX(SortKey) AS MaxWert", "", "", &max);
    if (code != kResultOk)
        return code;
    const long sortKey = (max.MoveNext() ? max.GetLong("MaxWert", 0) : 0) + 1;
    code = db.Insert("Sys_PrimKeyValues", "SortKey, TableCol, LastKey",
                     std::to_string(sortKey) + ", " + SqlLiteral("Sec_" + table + ".Index_Sec" + table) + ", -1");
    if (code != kResultOk)
        return code;
    return db.Insert("Sys_References", "MainTab, MainKey, RefTab, RefKey",
                     SqlLiteral(table) + ", " + SqlLiteral(keyColumn) + ", " + SqlLiteral("Sec_" + table) +
                         ", 'RefIndex'");
}

// Whether name is the rights view of table for some user: Sec_<table>_<digits>, case-free (PostgreSQL
// lists names in lower case).
bool IsUserViewOf(const std::string& name, const std::string& table)
{
    const std::string prefix = "Sec_" + table + "_";
    if (name.size() <= prefix.size() || !TextCase::EqualNoCase(std::string_view(name).substr(0, prefix.size()), prefix))
        return false;
    return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// Runs change in a transaction of its own, committed when it succeeds and rolled back otherwise; the
// connection's transaction mode is restored and its last result is the failure's.
template <class Change>
short InOwnTransaction(CSQLDatabase& db, Change change)
{
    const int mode = db.GetTransactionMode();
    db.SetTransactionMode(1);
    short code = change();
    if (code == kResultOk)
        code = db.Commit();
    if (code != kResultOk)
        db.Rollback();
    db.SetTransactionMode(mode);
    // The rollback recorded its own success; the caller asks about the failure.
    if (code != kResultOk)
        db.SetLastResult(code);
    return code;
}

} // namespace

short WatchTable(CSQLDatabase& db, const std::string& table, const std::string& keyColumn, bool synchronised)
{
    if (!CSQLDatabaseSec::IsIdentifier(table) || !CSQLDatabaseSec::IsIdentifier(keyColumn))
        return kResultRefused;
    const std::string rightsTable = "Sec_" + table;
    return InOwnTransaction(db, [&] {
        short code =
            db.CreateTable(rightsTable, "Index_Sec" + table + " counter, RefIndex int, UID int, Rechte char(4)");
        // The rights views look up the rows of one user by record key.
        if (code == kResultOk)
            code = db.ExecuteSQL("CREATE INDEX IX_" + rightsTable + "_UID ON " + rightsTable + " (UID, RefIndex)");
        if (code == kResultOk)
            code = db.Insert("Sys_Tables", "Name, PrimKey", SqlLiteral(table) + ", " + SqlLiteral(keyColumn));
        if (code == kResultOk && synchronised)
            code = WriteSyncRows(db, table, keyColumn);
        return code;
    });
}

short UnwatchTable(CSQLDatabase& db, const std::string& table, bool synchronised)
{
    if (!CSQLDatabaseSec::IsIdentifier(table))
        return kResultRefused;
    CResultset tids;
    short code = db.Select("Sys_Tables", "TID", "Name = " + SqlLiteral(table), "", &tids);
    if (code != kResultOk)
        return code;
    const long tid = tids.MoveNext() ? tids.GetLong("TID", -1) : -1;
    if (tid <= 0)
        return kResultNoData;
    // The users' rights views read the rights table: PostgreSQL drops no table that a view depends on.
    std::vector<std::string> views;
    CResultset catalogue;
    code = db.ListTables(&catalogue, 2);
    if (code != kResultOk)
        return code;
    while (catalogue.MoveNext()) {
        const std::string name = catalogue.GetString("TABLE_NAME", "");
        if (CSQLDatabaseSec::IsIdentifier(name) && IsUserViewOf(name, table))
            views.push_back(name);
    }
    const std::string rightsTable = "Sec_" + table;
    std::vector<std::string> syncRows;
    CResultset sync;
    if (synchronised && (code = db.Select("Sys_PrimKeyValues", "TableCol", "", "", &sync)) != kResultOk)
        return code;
    const std::string prefix = rightsTable + ".";
    while (synchronised && sync.MoveNext()) {
        const std::string tableCol = sync.GetString("TableCol", "");
        if (tableCol.size() > prefix.size() &&
            TextCase::EqualNoCase(std::string_view(tableCol).substr(0, prefix.size()), prefix))
            syncRows.push_back(tableCol);
    }
    const std::string byTid = "TID = " + std::to_string(tid);
    auto accepted = [](short result) { return result == kResultOk || result == kResultNoData; };
    return InOwnTransaction(db, [&] {
        for (const std::string& view : views)
            if (short dropped = db.DeleteView(view); dropped != kResultOk)
                return dropped;
        short result = db.Delete("Sys_TableSec", byTid);
        if (accepted(result))
            result = db.Delete("Sys_Tables", byTid);
        if (accepted(result))
            result = db.DeleteTable(rightsTable);
        // The synchronisation rows of exactly this rights table, found by their prefix in the program
        // rather than by LIKE, where "_" would also match other tables' names.
        for (const std::string& tableCol : syncRows) {
            if (!accepted(result))
                break;
            result = db.Delete("Sys_PrimKeyValues", "TableCol = " + SqlLiteral(tableCol));
        }
        if (accepted(result) && synchronised)
            result = db.Delete("Sys_References", "RefTab = " + SqlLiteral(rightsTable));
        return accepted(result) ? kResultOk : result;
    });
}
