#include "kalvor/data/AppDatabase.h"

#include "kalvor/data/ProgramLog.h"

#include <algorithm>
#include <cctype>

// The connection lives in the synchronising database; theDatabase, defined after it in this file, is
// constructed after it and destroyed before it, so that its destructor can still close it.
CSQLDatabaseSync theSyncDatabase;
CAppDatabase theDatabase(&theSyncDatabase);

namespace {

constexpr const char* kWithheldText =
    "Der Text der Datenbank wird nicht wiedergegeben: er betrifft die Benutzertabelle und kann Kennwortdaten enthalten.";

bool ContainsNoCase(const std::string& text, const std::string& lowerWhat)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(lowerWhat) != std::string::npos;
}

// Whether a text may quote a statement on the users' table. Such a statement carries a password hash,
// which must reach neither the log nor the box; the log's masking knows passwords, not hashes.
bool ConcernsUsers(const std::string& text)
{
    return ContainsNoCase(text, "sys_users") || text.find("$argon2") != std::string::npos;
}

// The text of a record as the box and the log may show it. The rights layer's refusals (-2) are its own
// fixed texts and quote no statement.
CString ShowableText(const CSQLErrorInfo& record, const CString& tables)
{
    if (record.code != kResultRefused && (ConcernsUsers(tables.Str()) || ConcernsUsers(record.text)))
        return CString(kWithheldText);
    return CString(record.text);
}

void Report(short result, const CSQLErrorInfo& record, const CString& tables)
{
    // Whether to report is decided by the result: a driver may give native code 0 for a real failure,
    // and a failure left unshown looks like success to a caller that ignores the code. The native code
    // is the better number when there is one.
    const int number = record.code != 0 ? record.code : result;
    ReportDbError(number, ShowableText(record, tables), tables, number == kResultRefused);
}

} // namespace

CAppDatabase::CAppDatabase(CSQLDatabase* inner) : CSQLDatabaseSec(inner), m_inner(inner)
{
    m_inner->SetLinkLostHandler([this] { OnLinkLost(); });
}

CAppDatabase::~CAppDatabase()
{
    m_inner->SetLinkLostHandler(nullptr);
}

short CAppDatabase::Connect(CSQLString dsn, CSQLString user, CSQLString password)
{
    const short code = CSQLDatabaseSec::Connect(dsn, user, password);
    if (code == kResultOk)
        m_linkLost = false;
    return code;
}

short CAppDatabase::Reconnect()
{
    const short code = CSQLDatabaseSec::Reconnect();
    if (code == kResultOk)
        m_linkLost = false;
    return code;
}

short CAppDatabase::Close()
{
    const short code = CSQLDatabaseSec::Close();
    m_linkLost = false;
    return code;
}

short CAppDatabase::Select(CSQLString from, CSQLString columns, CSQLString where, CSQLString order, CResultset* result)
{
    if (m_beforeRead && !m_inBeforeRead && !m_linkLost) {
        m_inBeforeRead = true;
        m_beforeRead();
        m_inBeforeRead = false;
    }
    return CSQLDatabaseSec::Select(from, columns, where, order, result);
}

void CAppDatabase::OnLinkLost()
{
    if (m_linkLost)
        return;
    m_linkLost = true;
    m_linkLostRecord = m_inner->LinkLostRecord();
    WriteLogLine("Die Verbindung zur Datenbank ist verloren: %s (%s)", m_linkLostRecord.text.c_str(),
                 m_linkLostRecord.command.c_str());
    if (m_linkLostHandler)
        m_linkLostHandler();
}

// ---- Write wrappers -----------------------------------------------------------------------------------

short CAppDatabase::Delete(CString table, CString where)
{
    if (const short failure = ActionFailure())
        return failure;
    NoteActionTable(table);
    const short result = CSQLDatabaseSec::Delete(table, where);
    if (result != kResultOk && result != kResultNoData)
        ReportFailure(result, table);
    return result;
}

short CAppDatabase::Update(CString table, CString setList, CString where)
{
    if (const short failure = ActionFailure())
        return failure;
    NoteActionTable(table);
    const short result = CSQLDatabaseSec::Update(table, setList, where);
    if (result != kResultOk && result != kResultNoData)
        ReportFailure(result, table);
    return result;
}

short CAppDatabase::LockRows(CString table, CString where)
{
    if (const short failure = ActionFailure())
        return failure;
    const short result = CSQLDatabaseSec::LockRows(table, where);
    if (result != kResultOk && result != kResultNoData)
        ReportFailure(result, table);
    return result;
}

short CAppDatabase::ReportReadFailure(short result, const CString& table)
{
    if (ActionFailure() == kResultOk)
        ReportFailure(result, table);
    return result;
}

short CAppDatabase::InsertNoId(CString table, CString columns, CString values)
{
    long key = -1;
    return InsertCore(table, columns, values, &key);
}

short CAppDatabase::InsertCore(CString table, CString columns, CString values, long* newId)
{
    if (const short failure = ActionFailure())
        return failure;
    NoteActionTable(table);
    const short result = CSQLDatabaseSec::InsertGetId(table, columns, values, newId);
    if (result != kResultOk)
        ReportFailure(result, table);
    return result;
}

short CAppDatabase::InsertGetId(CString table, CString columns, CString values, long* newId)
{
    // The layer writes -1 into the key after a failure; callers keep their own value then.
    long key = -1;
    const short result = InsertCore(table, columns, values, &key);
    if (result == kResultOk && newId)
        *newId = key;
    return result;
}

void CAppDatabase::ReportFailure(short result, const CString& table)
{
    CSQLErrorInfo record;
    CSQLDatabaseSec::LoadDiagnostics(&record);
    if (m_actionDepth > 0) {
        if (m_actionFailure == kResultOk)
            m_actionFailure = result;
        // Undone before the box opens: the transaction's locks would otherwise block every other
        // workstation for as long as the user reads it.
        CSQLDatabaseSec::Rollback();
    }
    // The lost link has had its one report; a box per table would only repeat it.
    if (!LinkLost())
        Report(result, record, table);
}

// ---- Messages -----------------------------------------------------------------------------------------

void CAppDatabase::OnMessage(CSQLErrorInfo* record, CSQLString text)
{
    // Without an open log the write would only replace the error record of the last report.
    if (record && IsLogFileOpen()) {
        const std::string recordText = ConcernsUsers(record->text) ? kWithheldText : record->text;
        const std::string operation = ConcernsUsers(text) ? kWithheldText : text;
        WriteLogLine("Fehler in Datenbankfunktion %s: %s (%d)", operation.c_str(), recordText.c_str(), record->code);
    }
    CSQLDatabaseSec::OnMessage(record, text);
}

// ---- Actions ------------------------------------------------------------------------------------------

void CAppDatabase::BeginAction()
{
    if (m_actionDepth++ > 0)
        return;
    m_actionFailure = kResultOk;
    m_actionTables.clear();
    m_actionSavedMode = CSQLDatabaseSec::GetTransactionMode();
    CSQLDatabaseSec::SetTransactionMode(1);
}

short CAppDatabase::EndAction(bool commit)
{
    if (m_actionDepth == 0)
        return kResultOk;
    if (--m_actionDepth > 0) {
        // An inner action left without Commit: its caller gave up on the user action, so none of the
        // action may be stored, and the rest of the action must not write on.
        if (!commit && m_actionFailure == kResultOk) {
            m_actionFailure = kResultOdbcError;
            CSQLDatabaseSec::Rollback();
        }
        return m_actionFailure;
    }

    short result = m_actionFailure;
    if (commit && result == kResultOk) {
        result = CSQLDatabaseSec::Commit();
        if (result != kResultOk) {
            CSQLErrorInfo record;
            CSQLDatabaseSec::LoadDiagnostics(&record);
            CSQLDatabaseSec::Rollback();
            std::string tables;
            for (const std::string& table : m_actionTables)
                tables += (tables.empty() ? "" : ", ") + table;
            if (!LinkLost())
                Report(result, record, CString(tables));
        }
    } else {
        CSQLDatabaseSec::Rollback();
    }
    // Back to mode 0 only after the transaction has ended: the switch itself would commit it.
    CSQLDatabaseSec::SetTransactionMode(m_actionSavedMode);
    m_actionFailure = kResultOk;
    m_actionTables.clear();
    return result;
}

void CAppDatabase::NoteActionTable(const CString& table)
{
    if (m_actionDepth > 0 &&
        std::find(m_actionTables.begin(), m_actionTables.end(), table.Str()) == m_actionTables.end())
        m_actionTables.push_back(table.Str());
}

CDbAction::CDbAction(CAppDatabase& db) : m_db(db)
{
    m_db.BeginAction();
}

CDbAction::~CDbAction()
{
    if (!m_ended)
        m_db.EndAction(false);
}

short CDbAction::Commit()
{
    if (!m_ended) {
        m_ended = true;
        m_result = m_db.EndAction(true);
    }
    return m_result;
}
