// CSQLDatabaseSec: connection, login and logout, forwarding and the error record. The rights checks on
// changes are in SQLDatabaseSecRights.cpp, the rewriting onto rights views in SQLDatabaseSecRewrite.cpp,
// users and passwords in SQLDatabaseSecUsers.cpp.

#include "dblib/SQLDatabaseSec.h"

#include "dblib/PasswordHash.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SqlEngine.h"
#include "platform/TextCase.h"
#include "platform/WipeSecret.h"

#include <memory>
#include <string.h>

namespace {

constexpr const char* kNotLoggedInText = "Es ist kein Benuzter angemeldet.";
// Login gives this one text for an empty password, an unknown pid and a wrong password, so the
// reply does not tell which of them it was.
constexpr const char* kLoginRefusedText = "Der Benutzer konnte nicht angemeldet werden.";

// Cuts blanks only; tabs and line ends stay. For "  ab " first is 2 and the last non-blank is 3,
// so substr takes 3 - 2 + 1 = 2 characters.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    // A text of blanks alone becomes empty. Without this exit substr would be called with npos and
    // throw std::out_of_range.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

// The engine made here serves only until ConnectedLoadWatchedTables replaces it with the one for
// the connected database.
CSQLDatabaseSec::CSQLDatabaseSec(CSQLDatabase* inner) : m_pInner(inner), m_engine(CSqlEngine::Create("")) {}

// Closes the inner connection directly and not through Close(), so no Logout runs here and the
// user's views are not dropped. An owner who wants them gone calls Logout or Close first.
CSQLDatabaseSec::~CSQLDatabaseSec()
{
    if (m_pInner)
        m_pInner->Close();
}

// The ranges are written out instead of using isalpha, so the answer does not depend on the
// locale, and bytes outside ASCII, such as umlauts, are refused. "T_1" passes; "1T" fails because
// a digit may not stand at index 0; "a.b" and "a b" fail on the separator. LoadWatchedTables
// relies on this strictness, since the names it accepts go into statements unquoted.
bool CSQLDatabaseSec::IsIdentifier(const std::string& text)
{
    if (text.empty())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

// ---- Results and error records ----------------------------------------------------------------------

short CSQLDatabaseSec::Record(short code)
{
    m_nLastResult = code;
    // From here on GetErrorRecord and LoadDiagnostics ask the inner database again. m_LastError
    // keeps its old content, but those two no longer look at it.
    m_bOwnError = false;
    return code;
}

// Stores a refusal decided in this class, of which the inner database knows nothing. The code is
// handed back so that a caller can refuse and return in one statement. A later Record drops the
// refusal again, so nothing that ends in Record may run between this call and the return to the
// user.
short CSQLDatabaseSec::Refuse(short code, const char* command, const std::string& text)
{
    m_LastError = CSQLErrorInfo(code, command, text);
    m_nLastResult = code;
    m_bOwnError = true;
    return code;
}

// Copies the inner database's description of a failure into this object, so that it outlives
// further statements on the same connection. The inner database is told the code first, as in
// GetErrorRecord, and the record it returns belongs to the caller, hence the unique_ptr.
short CSQLDatabaseSec::KeepInnerError(short code)
{
    m_pInner->SetLastResult(code);
    std::unique_ptr<CSQLErrorInfo> record(m_pInner->GetErrorRecord());
    m_LastError = *record;
    m_nLastResult = code;
    m_bOwnError = true;
    return code;
}

short CSQLDatabaseSec::NotLoggedIn(const char* operation)
{
    return Refuse(kResultRefused, operation, kNotLoggedInText);
}

short CSQLDatabaseSec::NeedsAdministrator(const char* operation)
{
    return Refuse(kResultRefused, operation, "Diese Operation ist nur einem Administrator erlaubt.");
}

// The caller owns the returned record and must delete it. Whether it comes from this class or from
// the inner database is decided by m_bOwnError, which Refuse and KeepInnerError set and Record
// clears.
CSQLErrorInfo* CSQLDatabaseSec::GetErrorRecord()
{
    if (m_bOwnError && m_nLastResult != kResultOk)
        return new CSQLErrorInfo(m_LastError);
    // The inner database has to describe the result this object last returned, which need not be
    // the last one it holds itself.
    m_pInner->SetLastResult(m_nLastResult);
    return m_pInner->GetErrorRecord();
}

// Makes the same choice as GetErrorRecord but fills a record of the caller's, so nothing has to be
// freed. False means that nothing was stored here or that the inner database reported no details.
bool CSQLDatabaseSec::LoadDiagnostics(CSQLErrorInfo* record)
{
    if (!record)
        return false;
    if (m_bOwnError && m_nLastResult != kResultOk) {
        *record = m_LastError;
        return true;
    }
    m_pInner->SetLastResult(m_nLastResult);
    return m_pInner->LoadDiagnostics(record);
}

// ---- Connection ---------------------------------------------------------------------------------------

// Every row of Sys_Tables with a name is a watched table. Names go into statements unquoted (view
// names, Sec_ tables, rights conditions), so a row whose names are not plain identifiers makes the
// list unusable: better no access than a table read or written unchecked.
short CSQLDatabaseSec::LoadWatchedTables(const char* operation)
{
    // Emptied before the query, so that a failure below leaves no list from an earlier connection
    // or login behind.
    m_WatchedTables.clear();
    CResultset rows;
    const short code = m_pInner->Select("Sys_Tables", "Name, PrimKey", "", "TID", &rows);
    // Any code but kResultOk ends the loading, kResultNoData included. No error of this class is
    // stored for it; the description stays with the inner database.
    if (code != kResultOk)
        return code;
    // Collected in a local list and handed over only after the last row, so that one invalid row
    // never leaves m_WatchedTables half filled.
    std::vector<WatchedTable> tables;
    while (rows.MoveNext()) {
        WatchedTable table{Trimmed(rows.GetString("Name", "")), Trimmed(rows.GetString("PrimKey", ""))};
        if (table.name.empty())
            continue;
        // The key may be missing, the name may not: a row with a valid name and an empty PrimKey
        // is kept with an empty key, while a PrimKey such as "A,B" refuses the whole list.
        if (!IsIdentifier(table.name) || (!table.key.empty() && !IsIdentifier(table.key)))
            return Refuse(kResultRefused, operation, "Ungültiger Eintrag in Sys_Tables: " + table.name);
        tables.push_back(std::move(table));
    }
    m_WatchedTables = std::move(tables);
    return kResultOk;
}

// After the inner database connected: without the watched tables nothing could be checked, so the
// connection is closed again (and whoever was logged in logged out).
short CSQLDatabaseSec::ConnectedLoadWatchedTables()
{
    // Statements are read under the rules of the engine they go to.
    m_engine = CSqlEngine::Create(m_pInner->GetDatabaseEngine());
    const short loaded = LoadWatchedTables("CONNECT");
    if (loaded == kResultOk)
        return Record(kResultOk);
    // Copied before Close, because Close may log out, which runs statements and can overwrite
    // m_LastError.
    const CSQLErrorInfo invalid = m_LastError;
    Close();
    // Only a refusal by LoadWatchedTables carries a text worth passing on; every other code means
    // the query itself failed. Both refusals come after Close, since Close ends in Record and
    // would discard them.
    if (loaded == kResultRefused)
        return Refuse(kResultRefused, "CONNECT", invalid.text);
    return Refuse(kResultRefused, "CONNECT", "Tabelle Sys_Tables nicht vorhanden.");
}

// A login belongs to the connection it was made on, so it is forgotten even if the new connect
// fails. ForgetLogin runs no statement, so views of the former login are not dropped here.
short CSQLDatabaseSec::Connect(CSQLString dsn, CSQLString user, CSQLString password)
{
    ForgetLogin();
    m_WatchedTables.clear();
    const short code = m_pInner->Connect(dsn, user, password);
    if (code != kResultOk)
        return Record(code);
    return ConnectedLoadWatchedTables();
}

// Unlike Connect this keeps the login: the same user goes on working after a successful reconnect.
// If the inner reconnect fails, login and watched tables stay as they were; if the watched tables
// cannot be loaded afterwards, Close ends the login.
short CSQLDatabaseSec::Reconnect()
{
    const short code = m_pInner->Reconnect();
    if (code != kResultOk)
        return Record(code);
    return ConnectedLoadWatchedTables();
}

short CSQLDatabaseSec::Close()
{
    // Logging out must come before the inner Close, because dropping the user's views needs the
    // open connection. An id of -1 means nobody is logged in.
    if (m_nUID != -1)
        Logout();
    m_WatchedTables.clear();
    return Record(m_pInner->Close());
}

bool CSQLDatabaseSec::IsConnected()
{
    return m_pInner->IsConnected();
}

// ---- Login and logout ---------------------------------------------------------------------------------

void CSQLDatabaseSec::ForgetLogin()
{
    // Login accepts ids from 1 upwards, so -1 can never be a real user. The views are only struck
    // from the list here; dropping them in the database is the work of DeleteUserSecViews, which
    // Logout therefore calls first.
    m_nUID = -1;
    m_nGID = -1;
    m_nPid = -1;
    m_bMustChangePassword = false;
    m_UserViews.clear();
}

// Replaces any earlier login, then works in three steps: find the user's row and check the
// password, reload the watched tables, and create the rights views if createViews is set. A
// failure in any step leaves nobody logged in. mustChange may be null; it becomes true only after
// a complete login.
short CSQLDatabaseSec::Login(int pid, CSQLString password, bool* mustChange, bool createViews)
{
    ForgetLogin();
    if (mustChange)
        *mustChange = false;
    if (password.empty())
        return Refuse(kResultRefused, "LOGON", kLoginRefusedText);

    // The row is read by the person alone; the password is checked here against its stored hash and
    // never leaves the program.
    CResultset users;
    // pid is an int, so its decimal form can stand in the condition without quoting.
    short code = m_pInner->Select("Sys_Users", "UID, GID, Password, MustChangePassword", "pid = " + std::to_string(pid),
                                  "", &users);
    if (code != kResultOk) {
        WipeSecret(password);
        return Record(code);
    }
    bool verified = false;
    // Several rows may carry the same pid. The loop takes the first one with a valid id and a
    // matching hash and then stops.
    while (!verified && users.MoveNext()) {
        // A missing UID reads as -1 and is skipped by the test below like any id under 1, before
        // its hash is even looked at. Otherwise a row without an id could log in as "nobody".
        const long uid = users.GetLong("UID", -1);
        if (uid < 1 || !VerifyUserPassword(users.GetString("Password", ""), password))
            continue;
        verified = true;
        m_nUID = static_cast<int>(uid);
        m_nGID = users.GetInt("GID", -1);
        m_nPid = pid;
        m_bMustChangePassword = users.GetInt("MustChangePassword", 0) != 0;
    }
    // The password is not needed after the loop, so it is wiped before the outcome is looked at
    // and before further statements run.
    WipeSecret(password);
    if (!verified) {
        ForgetLogin();
        return Refuse(kResultRefused, "LOGON", kLoginRefusedText);
    }

    // Tables put under watch since the connect are enforced from this login on.
    code = LoadWatchedTables("LOGON");
    if (code == kResultOk && createViews)
        code = CreateUserViews();
    if (code != kResultOk) {
        // Dropping the views runs further statements: keep the description of the failure first.
        if (!m_bOwnError)
            KeepInnerError(code);
        const CSQLErrorInfo error = m_LastError;
        // The failure may have come after some views were created, so they are dropped. This has
        // to precede ForgetLogin, which clears the user's id and the list of views.
        if (createViews)
            DeleteUserSecViews();
        ForgetLogin();
        m_LastError = error;
        m_nLastResult = code;
        m_bOwnError = true;
        return code;
    }
    if (mustChange)
        *mustChange = m_bMustChangePassword;
    return Record(kResultOk);
}

// Reports kResultOk whatever the dropping of the views returned; the login ends in any case.
short CSQLDatabaseSec::Logout()
{
    DeleteUserSecViews();
    ForgetLogin();
    return Record(kResultOk);
}

// The views stay in the database, but this object forgets which they were, so a later Logout
// cannot go by m_UserViews to find them.
short CSQLDatabaseSec::LogoutKeepingViews()
{
    ForgetLogin();
    return Record(kResultOk);
}

short CSQLDatabaseSec::RestoreUserViews()
{
    if (m_nUID == -1)
        return NotLoggedIn("LOGON");
    const short code = CreateUserViews();
    // A failure is returned without Record, which would clear m_bOwnError and so lose a refusal
    // stored while the views were created.
    return code == kResultOk ? Record(code) : code;
}

// ---- Forwarded operations -----------------------------------------------------------------------------

short CSQLDatabaseSec::CreateTable(CSQLString table, CSQLString columnDefinitions)
{
    if (!LoggedIn())
        return NotLoggedIn("CREATE TABLE");
    // A table under the name of a rights table or view would lock its owner out at the next login.
    if (!CheckSchemaName(table, "CREATE TABLE") ||
        !CheckSchemaText("CREATE TABLE " + table + " (", columnDefinitions, ")", "CREATE TABLE", false))
        return m_nLastResult;
    // The checks above answer only yes or no. Their callers return m_nLastResult, so a check that
    // fails must have stored its refusal first.
    return Record(m_pInner->CreateTable(table, columnDefinitions));
}

// Refused for everybody, administrators included, and before any look at the login or the table.
short CSQLDatabaseSec::DeleteTable(CSQLString)
{
    return Refuse(kResultRefused, "DELETE TABLE",
                  "Dieser Befehl darf auf einer überwachten Datenbank nicht ausgeführt werden.");
}

short CSQLDatabaseSec::AddColumn(CSQLString table, CSQLString columnDefinition)
{
    if (!LoggedIn())
        return NotLoggedIn("ALTER TABLE");
    // One column: PostgreSQL would take further actions after a comma (DROP, OWNER TO, ...).
    if (!CheckSchemaName(table, "ALTER TABLE") ||
        !CheckSchemaText("ALTER TABLE " + table + " ADD ", columnDefinition, "", "ALTER TABLE", true))
        return m_nLastResult;
    return Record(m_pInner->AddColumn(table, columnDefinition));
}

short CSQLDatabaseSec::DeleteColumn(CSQLString, CSQLString)
{
    return Refuse(kResultRefused, "DELETE COLUMN",
                  "Dieser Befehl darf auf einer überwachten Datenbank nicht ausgeführt werden.");
}

short CSQLDatabaseSec::RefuseReading(const char* operation, const std::string& table)
{
    return Refuse(kResultRefused, operation, "Der Benutzer hat keine Leserechte für die Tabelle " + table + ".");
}

// The fragments are put together as one statement, so that the rewriting sees each in its context,
// and are then taken apart again for the inner call. SelectAppend, Select and SelectTest use the
// same layout.
short CSQLDatabaseSec::CreateView(CSQLString view, CSQLString from, CSQLString columns, CSQLString where,
                                  CSQLString order)
{
    if (!LoggedIn())
        return NotLoggedIn("CREATE VIEW");
    // A rights view replaced by one of the user's own making would read the table unfiltered, and a
    // view under the name of another user's rights view would lock him out.
    if (!CheckSchemaName(view, "CREATE VIEW"))
        return m_nLastResult;
    // Fixed positions: columns at 1, from at 3, where at 5 if there is one, and order last. The
    // code below depends on RewriteRecorded changing the texts in place and keeping the number and
    // order of the parts.
    std::vector<StatementPart> parts = {{"CREATE VIEW " + view + " AS SELECT "}, {columns, true, true}, {" FROM "},
                                        {from, true, true}};
    if (!where.empty())
        parts.insert(parts.end(), {{" WHERE "}, {where, true, true}});
    if (!order.empty())
        parts.insert(parts.end(), {{" ORDER BY "}, {order, true, true}});
    if (!RewriteRecorded(parts, "CREATE VIEW"))
        return m_nLastResult;
    // The tests for empty are needed, not just tidy. With an order but no where there are six
    // parts and parts[5] is the order; with both there are eight and the order is parts[7]. With
    // neither, parts.back() is the from text.
    return Record(m_pInner->CreateView(view, parts[3].text, parts[1].text, where.empty() ? "" : parts[5].text,
                                       order.empty() ? "" : parts.back().text));
}

short CSQLDatabaseSec::DeleteView(CSQLString view)
{
    if (!LoggedIn())
        return NotLoggedIn("DROP VIEW");
    if (!CheckSchemaName(view, "DROP VIEW"))
        return m_nLastResult;
    return Record(m_pInner->DeleteView(view));
}

short CSQLDatabaseSec::SelectAppend(CSQLString from, CSQLString columns, CSQLString targetColumns, CSQLString where,
                                    CSQLString order, CResultset* target)
{
    if (!LoggedIn())
        return NotLoggedIn("SELECT (APPEND)");
    std::vector<StatementPart> parts = {{"SELECT "}, {columns, true, true}, {" FROM "}, {from, true, true}};
    if (!where.empty())
        parts.insert(parts.end(), {{" WHERE "}, {where, true, true}});
    if (!order.empty())
        parts.insert(parts.end(), {{" ORDER BY "}, {order, true, true}});
    if (!RewriteRecorded(parts, "SELECT (APPEND)"))
        return m_nLastResult;
    // targetColumns goes through as given; it is not part of the statement that was rewritten.
    return Record(m_pInner->SelectAppend(parts[3].text, parts[1].text, targetColumns, where.empty() ? "" : parts[5].text,
                                         order.empty() ? "" : parts.back().text, target));
}

short CSQLDatabaseSec::Select(CSQLString from, CSQLString columns, CSQLString where, CSQLString order,
                              CResultset* result)
{
    if (!LoggedIn())
        return NotLoggedIn("SELECT");
    std::vector<StatementPart> parts = {{"SELECT "}, {columns, true, true}, {" FROM "}, {from, true, true}};
    if (!where.empty())
        parts.insert(parts.end(), {{" WHERE "}, {where, true, true}});
    if (!order.empty())
        parts.insert(parts.end(), {{" ORDER BY "}, {order, true, true}});
    if (!RewriteRecorded(parts, "SELECT"))
        return m_nLastResult;
    // Only the rewritten texts are passed on. Handing over the original parameters here would read
    // the tables past the rights views.
    return Record(m_pInner->Select(parts[3].text, parts[1].text, where.empty() ? "" : parts[5].text,
                                   order.empty() ? "" : parts.back().text, result));
}

bool CSQLDatabaseSec::SelectTest(CSQLString from, CSQLString columns, CSQLString where)
{
    if (!LoggedIn()) {
        NotLoggedIn("SELECT (TEST)");
        return false;
    }
    // Not onto the rights views, but Sys_Users' passwords and other users' rights rows stay hidden.
    std::vector<StatementPart> parts = {{"SELECT "}, {columns, true}, {" FROM "}, {from, true}};
    if (!where.empty())
        parts.insert(parts.end(), {{" WHERE "}, {where, true}});
    // A refused rewriting answers true for the reason given at the end: the check was not made.
    if (!RewriteRecorded(parts, "SELECT (TEST)"))
        return true;
    const bool found = m_pInner->SelectTest(parts[3].text, parts[1].text, where.empty() ? "" : parts[5].text);
    // SelectTest returns only a bool, so the code has to be fetched separately to tell "no row"
    // from "failed". With found false, kResultNoData gives false, while an error code gives true.
    const short code = m_pInner->GetLastResult();
    Record(code);
    // A check that could not be made must not read as "no such row": the callers delete or insert
    // on that answer.
    return found || (code != kResultOk && code != kResultNoData);
}

short CSQLDatabaseSec::ListTables(CResultset* result, int kind)
{
    return Record(m_pInner->ListTables(result, kind));
}

// The statement is passed on neither checked nor rewritten, which is why a login alone is not
// enough here.
short CSQLDatabaseSec::ExecuteSQL(CSQLString statement)
{
    if (!LoggedIn())
        return NotLoggedIn("EXECUTESQL");
    if (!IsAdministrator())
        return NeedsAdministrator("EXECUTESQL");
    return Record(m_pInner->ExecuteSQL(statement));
}

// Needs no login, as does Rollback: both only end a transaction and name no table.
short CSQLDatabaseSec::Commit()
{
    return Record(m_pInner->Commit());
}

short CSQLDatabaseSec::Rollback()
{
    return Record(m_pInner->Rollback());
}

short CSQLDatabaseSec::GetPrimaryKeyColumn(CSQLString table, CSQLString* column)
{
    return Record(m_pInner->GetPrimaryKeyColumn(table, column));
}

// The inner database runs the script's statements on itself, so the checks of this class do not
// see them one by one. The single test for an administrator covers the whole script and every
// script it sources.
short CSQLDatabaseSec::ExecuteScript(CSQLString path, bool stopOnError, CResultset* errors)
{
    if (!LoggedIn())
        return NotLoggedIn("EXECUTE SCRIPT");
    if (!IsAdministrator())
        return NeedsAdministrator("EXECUTE SCRIPT");
    return Record(m_pInner->ExecuteScript(path, stopOnError, errors));
}

// Does not touch the last result, so the error record of the call before stays available. The same
// holds for the plain queries below.
void CSQLDatabaseSec::SetTransactionMode(int mode)
{
    m_pInner->SetTransactionMode(mode);
}

// The count is the inner database's. After a call refused in this class it still belongs to the
// last statement that got through; after ExecuteScript it is the number of statements that
// succeeded.
int CSQLDatabaseSec::GetRowCount()
{
    return m_pInner->GetRowCount();
}

CSQLString CSQLDatabaseSec::GetDatabaseName()
{
    return m_pInner->GetDatabaseName();
}

CSQLString CSQLDatabaseSec::GetDatabaseEngine()
{
    return m_pInner->GetDatabaseEngine();
}

CSQLString CSQLDatabaseSec::GetServerName()
{
    return m_pInner->GetServerName();
}

CSQLString CSQLDatabaseSec::GetDatabaseVersion()
{
    return m_pInner->GetDatabaseVersion();
}

int CSQLDatabaseSec::GetTransactionMode()
{
    return m_pInner->GetTransactionMode();
}

int CSQLDatabaseSec::GetTableType(CSQLString table)
{
    return m_pInner->GetTableType(table);
}

// ---- Result-set readers: the inner database's, which read the result set only ------------------------

void CSQLDatabaseSec::CloseResult(CResultset* result)
{
    m_pInner->CloseResult(result);
}

// None of the readers calls Record, so going through a result set does not change m_nLastResult or
// m_bOwnError.
int CSQLDatabaseSec::GetRecordCount(CResultset* result)
{
    return m_pInner->GetRecordCount(result);
}

int CSQLDatabaseSec::GetColumnType(CResultset* result, CSQLString name)
{
    return m_pInner->GetColumnType(result, name);
}

int CSQLDatabaseSec::GetColumnType(CResultset* result, int column)
{
    return m_pInner->GetColumnType(result, column);
}

CSQLString CSQLDatabaseSec::GetColumnName(CResultset* result, int column)
{
    return m_pInner->GetColumnName(result, column);
}

bool CSQLDatabaseSec::MoveNext(CResultset* result)
{
    return m_pInner->MoveNext(result);
}

bool CSQLDatabaseSec::MovePrev(CResultset* result)
{
    return m_pInner->MovePrev(result);
}

bool CSQLDatabaseSec::MoveTo(CResultset* result, int row)
{
    return m_pInner->MoveTo(result, row);
}

bool CSQLDatabaseSec::NextColumn(CResultset* result)
{
    return m_pInner->NextColumn(result);
}

bool CSQLDatabaseSec::PrevColumn(CResultset* result)
{
    return m_pInner->PrevColumn(result);
}

bool CSQLDatabaseSec::FindColumn(CResultset* result, CSQLString name)
{
    return m_pInner->FindColumn(result, name);
}

bool CSQLDatabaseSec::SetColumn(CResultset* result, int column)
{
    return m_pInner->SetColumn(result, column);
}

COleDateTime CSQLDatabaseSec::GetDateTime(CResultset* result, CSQLString name, COleDateTime defaultValue)
{
    return m_pInner->GetDateTime(result, name, defaultValue);
}

COleDateTime CSQLDatabaseSec::GetDateTime(CResultset* result, int column, COleDateTime defaultValue)
{
    return m_pInner->GetDateTime(result, column, defaultValue);
}

CSQLString CSQLDatabaseSec::GetString(CResultset* result, CSQLString name, CSQLString defaultValue)
{
    return m_pInner->GetString(result, name, defaultValue);
}

CSQLString CSQLDatabaseSec::GetString(CResultset* result, int column, CSQLString defaultValue)
{
    return m_pInner->GetString(result, column, defaultValue);
}

double CSQLDatabaseSec::GetDouble(CResultset* result, CSQLString name, double defaultValue)
{
    return m_pInner->GetDouble(result, name, defaultValue);
}

double CSQLDatabaseSec::GetDouble(CResultset* result, int column, double defaultValue)
{
    return m_pInner->GetDouble(result, column, defaultValue);
}

long CSQLDatabaseSec::GetLong(CResultset* result, CSQLString name, long defaultValue)
{
    return m_pInner->GetLong(result, name, defaultValue);
}

long CSQLDatabaseSec::GetLong(CResultset* result, int column, long defaultValue)
{
    return m_pInner->GetLong(result, column, defaultValue);
}

int CSQLDatabaseSec::GetInt(CResultset* result, CSQLString name, int defaultValue)
{
    return m_pInner->GetInt(result, name, defaultValue);
}

int CSQLDatabaseSec::GetInt(CResultset* result, int column, int defaultValue)
{
    return m_pInner->GetInt(result, column, defaultValue);
}

short CSQLDatabaseSec::GetShort(CResultset* result, CSQLString name, short defaultValue)
{
    return m_pInner->GetShort(result, name, defaultValue);
}

short CSQLDatabaseSec::GetShort(CResultset* result, int column, short defaultValue)
{
    return m_pInner->GetShort(result, column, defaultValue);
}

// Whether a plain char is signed depends on the platform. A caller who reads a small number this
// way should cast it to signed char first, as ScriptCellLiteral does with its TinyInt values.
char CSQLDatabaseSec::GetChar(CResultset* result, CSQLString name, char defaultValue)
{
    return m_pInner->GetChar(result, name, defaultValue);
}

char CSQLDatabaseSec::GetChar(CResultset* result, int column, char defaultValue)
{
    return m_pInner->GetChar(result, column, defaultValue);
}

unsigned char CSQLDatabaseSec::GetBool(CResultset* result, CSQLString name, unsigned char defaultValue)
{
    return m_pInner->GetBool(result, name, defaultValue);
}

unsigned char CSQLDatabaseSec::GetBool(CResultset* result, int column, unsigned char defaultValue)
{
    return m_pInner->GetBool(result, column, defaultValue);
}

const void* CSQLDatabaseSec::GetValuePtr(CResultset* result, CSQLString name)
{
    return m_pInner->GetValuePtr(result, name);
}

const void* CSQLDatabaseSec::GetValuePtr(CResultset* result, int column)
{
    return m_pInner->GetValuePtr(result, column);
}

const void* CSQLDatabaseSec::GetCurrentValuePtr(CResultset* result)
{
    return m_pInner->GetCurrentValuePtr(result);
}
