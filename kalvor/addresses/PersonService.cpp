/*
 * Reads, finds, writes and deletes the rows of table Persadr through the database handed to the
 * constructor, with pid as a person's key and id as the link to an address. The SQL texts are put
 * together here: a person's texts go in through L, numbers through std::to_string. kColumns pairs
 * column names with SPerson members, so loading, inserting and updating a whole person walk the
 * same list. Methods report a result code and hand rows and keys back through output arguments.
 */
#include "kalvor/addresses/PersonService.h"

#include "dblib/SqlText.h"

namespace {
CSQLString L(const std::string& text)
{
    return SqlLiteral(CSQLString(text));
}

// The edited columns in the order of the insert, with the texts that fill them.
struct SColumn {
    const char* name;
    // A pointer to member, so one loop can read or assign the matching text of whichever SPerson
    // it is given.
    std::string SPerson::*text;
};

// A column added here is written by Insert and Update at once, but the select list in Load is
// spelled out separately and must name it too.
constexpr SColumn kColumns[] = {
    {"Anrede", &SPerson::anrede},           {"Vorname", &SPerson::vorname},
    {"Nachname", &SPerson::nachname},       {"Namenszusatz", &SPerson::namenszusatz},
    {"TelefonPriv", &SPerson::telefonPriv}, {"TelefonGesch", &SPerson::telefonGesch},
    {"Fax", &SPerson::fax},                 {"eMail", &SPerson::eMail},
    {"Handy", &SPerson::handy},
};

} // namespace

CPersonService::CPersonService(CAppDatabase& db) : m_db(db) {}

// Appends to rows without clearing them first. An entry gets only its four name fields; its other
// members keep their defaults.
short CPersonService::LoadNames(std::vector<SPerson>& rows)
{
    CResultset result;
    const short code = m_db.Select("Persadr", "Anrede,Vorname,Nachname,Namenszusatz", "", "", &result);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result)) {
        SPerson names;
        names.anrede = m_db.GetString(&result, "Anrede", "");
        names.vorname = m_db.GetString(&result, "Vorname", "");
        names.nachname = m_db.GetString(&result, "Nachname", "");
        names.namenszusatz = m_db.GetString(&result, "Namenszusatz", "");
        rows.push_back(std::move(names));
    }
    return code;
}

// Without a matching row, person keeps what the caller put in and found stays false, so found must
// be tested as well as the code.
short CPersonService::Load(int pid, SPerson& person, bool* found)
{
    *found = false;
    CResultset result;
    const short code = m_db.Select(
        "Persadr", "Anrede,Vorname,Nachname,Namenszusatz,TelefonPriv,TelefonGesch,Fax,eMail,Handy", "pid=" + std::to_string(pid),
        "", &result);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result)) {
        for (const SColumn& column : kColumns)
            person.*column.text = m_db.GetString(&result, column.name, "");
        *found = true;
    }
    return code;
}

// Tells two cases apart: -1 means that no row was read, while 0 is the fallback passed for the id
// of a row that exists.
short CPersonService::LoadAdresseId(int pid, int* addressId)
{
    *addressId = -1;
    CResultset result;
    const short code = m_db.Select("Persadr", "id", "pid=" + std::to_string(pid), "", &result);
    if (code != kResultOk)
        return code;
    if (m_db.MoveNext(&result))
        *addressId = m_db.GetInt(&result, "id", 0);
    return code;
}

// Builds the condition from the names that are filled. The form of address counts only when the
// first name is empty: with Vorname Anna, Anrede Frau and Nachname Berg the condition tests
// Vorname and Nachname, not Anrede. An empty last name ends the search before the database is
// asked, with both outputs at -1.
short CPersonService::Find(const SPerson& names, int* pid, int* addressId)
{
    *pid = -1;
    *addressId = -1;
    if (names.nachname.empty())
        return kResultNoData;
    std::string where;
    if (!names.vorname.empty())
        where = "Vorname = " + L(names.vorname) + " and ";
    else if (!names.anrede.empty())
        where = "Anrede = " + L(names.anrede) + " and ";
    where += "Nachname = " + L(names.nachname);
    if (!names.namenszusatz.empty())
        where += " and Namenszusatz = " + L(names.namenszusatz);

    CResultset result;
    const short code = m_db.Select("Persadr", "pid, id", where, "", &result);
    if (code != kResultOk)
        return code;
    // When several rows match, the last one read stays in the outputs.
    while (m_db.MoveNext(&result)) {
        *pid = m_db.GetInt(&result, "pid", -1);
        *addressId = m_db.GetInt(&result, "id", 0);
    }
    return code;
}

// Refuses a person without a last name. pid is written only after a successful insert, so on
// failure the caller's value survives.
short CPersonService::Insert(const SPerson& person, int addressId, int* pid)
{
    if (person.nachname.empty())
        return kResultNoData;
    std::string columns;
    std::string values;
    // Names and values grow in the same pass, which keeps the n-th value under the n-th column.
    for (const SColumn& column : kColumns) {
        if (!columns.empty()) {
            columns += ", ";
            values += ",";
        }
        columns += column.name;
        values += L(person.*column.text);
    }
    // Without a positive address id the column is left out of the insert altogether.
    if (addressId > 0) {
        columns += ",id";
        values += "," + std::to_string(addressId);
    }
    long newId = -1;
    const short code = m_db.InsertGetId("Persadr", CString(columns), CString(values), &newId);
    if (code == kResultOk)
        *pid = static_cast<int>(newId);
    return code;
}

// Writes the whole kColumns list, so an empty text overwrites a stored one. An addressId of 0 or
// less leaves the stored link as it is; with 7 the list ends in ",id=7".
short CPersonService::Update(int pid, const SPerson& person, int addressId)
{
    std::string set;
    for (const SColumn& column : kColumns) {
        if (!set.empty())
            set += ",";
        set += std::string(column.name) + "=" + L(person.*column.text);
    }
    if (addressId > 0)
        set += ",id=" + std::to_string(addressId);
    return m_db.Update("Persadr", CString(set), CString("pid=" + std::to_string(pid)));
}

short CPersonService::LinkAdresse(int pid, int addressId)
{
    return m_db.Update("Persadr", CString("id=" + std::to_string(addressId)), CString("pid=" + std::to_string(pid)));
}

// Works through the tables that refer to the person first and removes the Persadr row last, all
// under one CDbAction. The same condition on pid serves the six statements.
short CPersonService::Delete(int pid)
{
    const CString where("pid=" + std::to_string(pid));
    CDbAction action(m_db);
    m_db.Update("Kunden", "pid=0", where);
    // An adviser is nothing without his person: his rows go, they are not detached.
    m_db.Delete("Betreuer", where);
    m_db.Update("Kundeninfo", "pid=0", where);
    m_db.Update("Wiedervorlagen", "pid=0", where);
    m_db.Update("Mitversicherte", "pid=0", where);
    const short deleted = m_db.Delete("Persadr", where);
    // A failed commit outranks the result of the delete, since the caller must learn of it first.
    const short committed = action.Commit();
    if (committed != kResultOk)
        return committed;
    return deleted;
}
