/*
 * Reads, writes, books and lists commission records. Plain writes end in Set, which overwrites
 * columns without comparing, while Update goes through CRowChange and compares with what the
 * window loaded. Insert, Update and the two payout methods run inside a CDbAction: they commit on
 * success or when the record or contract is gone, and any other failure leaves the action
 * uncommitted and so rolled back. The payout methods lock the record before reading it, and they
 * and Update derive the open amount from the gross and paid amounts.
 */
#include "kalvor/data/ProvisionenService.h"

#include "kalvor/data/KundenService.h"
#include "kalvor/data/SqlValues.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/domain/Provision.h"
#include "kalvor/domain/Totals.h"

#include <algorithm>

#include <climits>

namespace {
CString ByRecord(int pvId)
{
    return CString("PvId=" + std::to_string(pvId));
}

// Keeps "no value" apart from zero: an empty term is written as NULL, a term of 0 as 0.
void OptionalInt(CSqlValues& values, const char* column, const std::optional<long>& value)
{
    if (value)
        values.Int(column, *value);
    else
        values.Null(column);
}

// Every field but the keys of contract and adviser.
CSqlValues Fields(const SProvision& row)
{
    CSqlValues values;
    // A level of 0 or below is written as -1. RestBetrag further down is taken from the row as the
    // caller filled it; only Update and the payout methods derive it.
    values.Int("HrId", row.hrId > 0 ? row.hrId : -1).Double("BerGrundlage", row.berGrundlage);
    OptionalInt(values, "Laufzeit", row.laufzeit);
    values.Double("ProvNetto", row.provNetto)
        .Date("abgerechnet", &row.abgerechnet)
        .Date("Abschluss", &row.abschluss)
        .Double("RestBetrag", row.restBetrag);
    OptionalInt(values, "Punkte", row.punkte);
    values.Double("ProvBrutto", row.provBrutto)
        .Double("StornoReserve", row.stornoReserve)
        .Text("Art", row.art)
        .Double("Auszahlung", row.auszahlung);
    return values;
}
} // namespace

CProvisionenService::CProvisionenService(CAppDatabase& db) : m_db(db) {}

// A missing record is not an error code here: row stays untouched, *found stays false and the
// Select's code is returned. Callers therefore have to test both the code and *found.
short CProvisionenService::Load(int pvId, SProvision& row, bool* found)
{
    *found = false;
    CResultset result;
    const short code = Note(m_db.Select("Provisionen",
                                        "VtId,BtId,HrId,Abschluss,abgerechnet,BerGrundlage,Laufzeit,ProvBrutto,"
                                        "StornoReserve,ProvNetto,Punkte,Auszahlung,RestBetrag,Art",
                                        ByRecord(pvId), "", &result),
                            "Provisionen");
    if (code != kResultOk || !m_db.MoveNext(&result))
        return code;
    // LONG_MIN serves as the fallback for a column without a value, so that a stored 0 stays 0 and
    // NULL becomes an empty optional. A fallback of 0 would merge the two, and Update would then
    // compare against the wrong loaded value.
    const auto optional = [&](const char* column) {
        const long value = m_db.GetLong(&result, column, LONG_MIN);
        return value == LONG_MIN ? std::nullopt : std::optional<long>(value);
    };
    row.vtId = m_db.GetInt(&result, "VtId", 0);
    row.btId = m_db.GetInt(&result, "BtId", 0);
    row.hrId = m_db.GetInt(&result, "HrId", 0);
    row.abschluss = m_db.GetDateTime(&result, "Abschluss", NullDate());
    row.abgerechnet = m_db.GetDateTime(&result, "abgerechnet", NullDate());
    row.berGrundlage = m_db.GetDouble(&result, "BerGrundlage", 0.0);
    row.laufzeit = optional("Laufzeit");
    row.provBrutto = m_db.GetDouble(&result, "ProvBrutto", 0.0);
    row.stornoReserve = m_db.GetDouble(&result, "StornoReserve", 0.0);
    row.provNetto = m_db.GetDouble(&result, "ProvNetto", 0.0);
    row.punkte = optional("Punkte");
    row.auszahlung = m_db.GetDouble(&result, "Auszahlung", 0.0);
    row.restBetrag = m_db.GetDouble(&result, "RestBetrag", 0.0);
    row.art = m_db.GetString(&result, "Art", "");
    *found = true;
    return code;
}

short CProvisionenService::Insert(const SProvision& row, int* pvId, int* goneKdId)
{
    // A record needs at least one of contract, adviser or level. Without any it is refused with
    // kResultNoData before a transaction is opened.
    if (row.vtId <= 0 && row.btId <= 0 && row.hrId <= 0)
        return Note(kResultNoData, "Provisionen");
    CDbAction action(m_db);
    // Contract and customer are locked in the same action as the insert, so neither can be deleted
    // between the check and the new row. A record without a contract skips this.
    if (row.vtId > 0) {
        int kdId = 0;
        if (const short code = LockVertragMitKunde(row.vtId, &kdId); code != kResultOk) {
            if (code == kResultNoData) {
                // Tells the caller what was missing: 0 when the contract itself was not found,
                // since its customer is then unknown, otherwise the key of the customer read from
                // the contract before a lock found its row gone.
                if (goneKdId)
                    *goneKdId = kdId;
                action.Commit(); // nothing written, and nothing failed
            }
            return code;
        }
    }
    CSqlValues values = Fields(row);
    // A missing contract or adviser is stored as 0, unlike a missing level, which Fields stores as
    // -1.
    values.Int("VtId", row.vtId > 0 ? row.vtId : 0).Int("BtId", row.btId > 0 ? row.btId : 0);
    long newId = -1;
    short code =
        Note(m_db.InsertGetId("Provisionen", values.ColumnList(), values.ValueList(), &newId), "Provisionen");
    // The key is handed out only after the commit, so a caller never holds the key of a row that
    // was rolled back.
    if (code == kResultOk && (code = Note(action.Commit(), "Provisionen")) == kResultOk)
        *pvId = static_cast<int>(newId);
    return code;
}

// Has to run inside the caller's action, which holds the locks until it ends. The contract is
// first read without a lock, only to learn its customer; then customer and contract are locked in
// that order. Taking them the other way round could leave this and a customer's delete waiting for
// each other. The final lock on the contract also notices when it was deleted after the read, and
// returns kResultNoData.
short CProvisionenService::LockVertragMitKunde(int vtId, int* kdId)
{
    SVertrag vertrag;
    bool found = false;
    CVertragsdatenService vertraege(m_db);
    if (const short code = vertraege.Load(vtId, vertrag, &found); code != kResultOk)
        return Note(code, "Vertragsdaten");
    *kdId = found ? std::max(vertrag.kdId, 0) : 0;
    if (!found)
        return Note(kResultNoData, "Vertragsdaten");
    // The customer first, as his delete takes him before his contracts.
    if (*kdId > 0) {
        SKundeLinks links;
        CKundenService kunden(m_db);
        if (const short code = kunden.LockLinks(*kdId, &links); code != kResultOk)
            return Note(code, "Kunden");
    }
    return Note(vertraege.Lock(vtId), "Vertragsdaten");
}

// Overwrites all columns of Fields, whatever another workstation stored meanwhile. The keys of
// contract and adviser are not among them and stay as they are.
short CProvisionenService::Save(int pvId, const SProvision& row)
{
    return Set(pvId, Fields(row));
}

short CProvisionenService::SetVertrag(int pvId, int vtId)
{
    CSqlValues values;
    return Set(pvId, values.Int("VtId", vtId));
}

short CProvisionenService::SetAbschluss(int pvId, const COleDateTime& date)
{
    CSqlValues values;
    return Set(pvId, values.Date("Abschluss", &date));
}

short CProvisionenService::SetAbgerechnet(int pvId, const COleDateTime& date)
{
    CSqlValues values;
    return Set(pvId, values.Date("abgerechnet", &date));
}

namespace {
int Level(int hrId)
{
    return hrId > 0 ? hrId : -1;
}

// The points are computed with the amounts and shown nowhere: a conflict names the gross commission they
// go with instead, once.
void NamePointsByTheirAmount(std::vector<std::string>& columns, std::vector<std::string>& captions)
{
    // Columns and captions are parallel lists, so an entry has to leave both at the same index.
    // {ProvBrutto, Punkte} shrinks to {ProvBrutto}; {Laufzeit, Punkte} keeps both columns, but the
    // second caption becomes "Provisionsbetrag".
    const auto points = std::find(columns.begin(), columns.end(), "Punkte");
    if (points == columns.end())
        return;
    // The index is taken before the erase, which invalidates the iterator.
    const auto at = points - columns.begin();
    if (std::find(columns.begin(), columns.end(), "ProvBrutto") != columns.end()) {
        columns.erase(points);
        captions.erase(captions.begin() + at);
    } else {
        captions[static_cast<std::size_t>(at)] = "Provisionsbetrag";
    }
}
} // namespace

short CProvisionenService::Update(int pvId, const SProvision& now, const SProvision& loaded, SEditConflicts* conflicts,
                                  SProvision* stored)
{
    // One action spans the save, the reading back and the commit, so the row returned in *stored
    // is the one this save left behind.
    CDbAction action(m_db);
    CRowChange change("Provisionen", ByRecord(pvId).Str());
    // The calculation is one: basis, term and level, and the amounts the window computed from them. This
    // user's basis beside another workstation's term (or its amounts beside this user's term) would be a
    // record that belongs to neither.
    // No level is stored as -1, or was stored as NULL or 0 before: a record that had none and still has
    // none keeps what it holds, and is compared as it was read.
    const long level = now.hrId > 0 || loaded.hrId > 0 ? Level(now.hrId) : loaded.hrId;
    // Examples for the level: now 0 and loaded 0 compares 0 with 0 and writes nothing; now 0 and
    // loaded 3 writes -1; now 4 and loaded 0 writes 4; now 0 and loaded -1 also writes nothing.
    change.BeginGroup()
        .Int("HrId", level, loaded.hrId, "Hierarchie Stufe")
        .Double("BerGrundlage", now.berGrundlage, loaded.berGrundlage, "Berechnungsgrundlage")
        .OptionalInt("Laufzeit", now.laufzeit, loaded.laufzeit, "Laufzeit")
        .Double("ProvBrutto", now.provBrutto, loaded.provBrutto, "Provisionsbetrag")
        .Computed()
        .Double("StornoReserve", now.stornoReserve, loaded.stornoReserve, "Stornoreserve")
        .Computed()
        .Double("ProvNetto", now.provNetto, loaded.provNetto, "Auszahlungsbetrag")
        .Computed()
        .OptionalInt("Punkte", now.punkte, loaded.punkte, "Punkte")
        .Computed()
        .EndGroup();
    // These fields stand outside the group because they are not part of the calculation: a date or
    // text of this user can stand beside another workstation's amounts without mixing two
    // calculations.
    change.Date("Abschluss", now.abschluss, loaded.abschluss, "Vertragsabschluss")
        .Date("abgerechnet", now.abgerechnet, loaded.abgerechnet, "Abgerechnet am")
        .Text("Art", now.art, loaded.art, "Vers. Art")
        .Double("Auszahlung", now.auszahlung, loaded.auszahlung, "Auszahlung");
    // The open amount is not the window's to write: it follows the stored gross and paid amounts.
    change.Derive({{"RestBetrag", ERowValue::Double}},
                  {{"ProvBrutto", ERowValue::Double}, {"Auszahlung", ERowValue::Double}},
                  [](CAppDatabase&, CRowValues& row) {
                      // Works on the row's gross and paid amounts, not on now.restBetrag, which
                      // this method never reads. After a conflict in the amounts, the window's
                      // figure would not match what is stored.
                      row.SetDouble("RestBetrag", OffenerBetrag(row.Double("ProvBrutto"), row.Double("Auszahlung")));
                      return kResultOk;
                  });
    short code = Note(change.Save(m_db, conflicts), "Provisionen");
    // Done whatever the code is, so the caller's lists are already in their readable form when a
    // failure is returned. The two pairs of lists are treated separately, each by its own
    // ProvBrutto entry.
    if (conflicts) {
        NamePointsByTheirAmount(conflicts->columns, conflicts->captions);
        NamePointsByTheirAmount(conflicts->elsewhereColumns, conflicts->elsewhereCaptions);
    }
    SProvision row;
    bool found = false;
    // Read back rather than copied from now: after a conflict the stored record differs from the
    // window's, and RestBetrag was derived during the save.
    if (code == kResultOk)
        code = Load(pvId, row, &found);
    if (code == kResultOk && !found)
        code = Note(kResultNoData, "Provisionen");
    // A record that is gone ends the action with a commit, as there is nothing to undo. Every
    // other failure reaches the return without one.
    if (code == kResultOk)
        code = Note(action.Commit(), "Provisionen");
    else if (code == kResultNoData)
        action.Commit();
    // Filled only after a successful commit; on a failure the caller's copy stays as it was.
    if (code == kResultOk && stored)
        *stored = row;
    return code;
}

// The common start of both payout methods. The caller must have opened the action, since the lock
// has to last until its write. On any code but kResultOk the caller has to return at once: after
// kResultNoData the action is already finished.
short CProvisionenService::LockedRow(int pvId, CDbAction& action, SProvision& row)
{
    short code = Lock(pvId);
    bool found = false;
    if (code == kResultOk)
        code = Load(pvId, row, &found);
    if (code == kResultOk && !found)
        code = Note(kResultNoData, "Provisionen");
    // A record deleted meanwhile ends the action without a change; any other failure rolls it back.
    if (code == kResultNoData)
        action.Commit();
    return code;
}

short CProvisionenService::ResetAuszahlung(int pvId, double shown, SEditConflicts* conflicts, SProvision* stored)
{
    CDbAction action(m_db);
    SProvision row;
    short code = LockedRow(pvId, action, row);
    if (code != kResultOk)
        return code;
    // Decides by the payout the user saw. With 100 shown and 150 stored, nothing is written and
    // the conflict is added; with 100 on both sides the payout goes to 0 and the whole gross
    // amount is taken as unpaid.
    if (CentAmount(row.auszahlung) != CentAmount(shown)) {
        // Another workstation booked meanwhile: its payout is not taken back unseen.
        if (conflicts)
            conflicts->Add("Auszahlung", "Auszahlung");
    } else {
        row.auszahlung = 0.0;
        row.restBetrag = OffenerBetrag(row.provBrutto, 0.0);
        CSqlValues values;
        code = Set(pvId, values.Double("Auszahlung", row.auszahlung).Double("RestBetrag", row.restBetrag));
    }
    // A conflict also arrives here with kResultOk: the commit then only ends the action, and
    // *stored receives the current row, so the window can show the 150 it did not know about.
    if (code == kResultOk)
        code = Note(action.Commit(), "Provisionen");
    if (code == kResultOk && stored)
        *stored = row;
    return code;
}

short CProvisionenService::BookAuszahlung(int pvId, double amount, SProvision* stored)
{
    // An amount of zero or below is refused before anything is locked. The code is the same as for
    // a deleted record, so a caller that must tell them apart has to check the amount itself.
    if (CentAmount(amount) <= 0.0)
        return Note(kResultNoData, "Provisionen");
    CDbAction action(m_db);
    // The lock first: a payout booked by another workstation meanwhile is in what is read next, and none
    // can come between the read and the write.
    SProvision row;
    short code = LockedRow(pvId, action, row);
    if (code != kResultOk)
        return code;
    // Adds to the payout just read under the lock, not to one the window remembers. With 100
    // stored and 50 booked the result is 150; if another workstation booked 30 first, 130 is read
    // and 180 written.
    row.auszahlung = CentTotal({row.auszahlung, amount});
    row.restBetrag = OffenerBetrag(row.provBrutto, row.auszahlung);
    CSqlValues values;
    // Paid and open amount go out in one statement, so the two cannot drift apart.
    code = Set(pvId, values.Double("Auszahlung", row.auszahlung).Double("RestBetrag", row.restBetrag));
    if (code == kResultOk)
        code = Note(action.Commit(), "Provisionen");
    if (code == kResultOk && stored)
        *stored = row;
    return code;
}

short CProvisionenService::Lock(int pvId)
{
    return Note(LockRow(m_db, "Provisionen", ByRecord(pvId).Str()), "Provisionen");
}

// Passes kResultNoData on, unlike Delete, so that a caller learns that the record it wanted to
// change is gone.
short CProvisionenService::Set(int pvId, const CSqlValues& values)
{
    return Note(m_db.Update("Provisionen", values.SetList(), ByRecord(pvId)), "Provisionen");
}

short CProvisionenService::Delete(int pvId)
{
    const short code = m_db.Delete("Provisionen", ByRecord(pvId));
    // A record that is already gone is what the caller wanted, so it counts as success.
    return Note(code == kResultNoData ? kResultOk : code, "Provisionen");
}

short CProvisionenService::ListUebersicht(const CString& view, int btId, std::vector<SProvisionUebersicht>& rows)
{
    // Emptied before the read, so a failed read and an adviser without records both give an empty
    // list; only the code tells them apart.
    rows.clear();
    CResultset result;
    const short code = Note(m_db.Select(view,
                                        "ProvNetto,RestBetrag,StornoReserve,abgerechnet,Art,Vorname,Nachname,"
                                        "Namenszusatz,Vertragsnummer,Firma1,Firma2,PvId,BtId,VtId",
                                        CString("BtId = " + std::to_string(btId)), "", &result),
                            view.Str());
    if (!Succeeded(code))
        return code;
    // The columns are found once, not on every row.
    const auto column = [&result](const char* name) { return result.ColumnNumber(name); };
    const int provNetto = column("ProvNetto"), restBetrag = column("RestBetrag"), stornoReserve = column("StornoReserve"),
              abgerechnet = column("abgerechnet"), art = column("Art"), vorname = column("Vorname"),
              nachname = column("Nachname"), namenszusatz = column("Namenszusatz"),
              vertragsnummer = column("Vertragsnummer"), firma1 = column("Firma1"), firma2 = column("Firma2"),
              pvId = column("PvId"), btIdColumn = column("BtId"), vtId = column("VtId");
    // The count may be negative. Cast directly, -1 would become a huge unsigned number and reserve
    // would throw, so it is raised to 0; the list then simply grows row by row.
    rows.reserve(static_cast<size_t>(std::max(m_db.GetRecordCount(&result), 0)));
    while (m_db.MoveNext(&result)) {
        SProvisionUebersicht& row = rows.emplace_back();
        row.provNetto = m_db.GetDouble(&result, provNetto, 0.0);
        row.restBetrag = m_db.GetDouble(&result, restBetrag, 0.0);
        row.stornoReserve = m_db.GetDouble(&result, stornoReserve, 0.0);
        row.abgerechnet = m_db.GetDateTime(&result, abgerechnet, NullDate());
        row.art = m_db.GetString(&result, art, "");
        row.vorname = m_db.GetString(&result, vorname, "");
        row.nachname = m_db.GetString(&result, nachname, "");
        row.namenszusatz = m_db.GetString(&result, namenszusatz, "");
        row.vertragsnummer = m_db.GetString(&result, vertragsnummer, "");
        row.firma1 = m_db.GetString(&result, firma1, "");
        row.firma2 = m_db.GetString(&result, firma2, "");
        row.pvId = m_db.GetInt(&result, pvId, 0);
        row.btId = m_db.GetInt(&result, btIdColumn, 0);
        row.vtId = m_db.GetInt(&result, vtId, 0);
    }
    return code;
}

namespace {
// The condition's date literal, which the engine layer converts for its engine.
std::string ListDate(const COleDateTime& date)
{
    return date.Format("#%m/%d/%Y#").Str();
}
} // namespace

short CProvisionenService::ListAbgerechnet(const std::string& view, long btId, long fId, const COleDateTime& von,
                                           const COleDateTime& bis, std::vector<SProvisionsListenZeile>* rows)
{
    rows->clear();
    // BETWEEN includes both end values, and a record without a settlement date never matches. The
    // brackets keep the range together when further conditions are joined to it.
    std::string where = "( abgerechnet BETWEEN " + ListDate(von) + " AND " + ListDate(bis) + ")";
    // Keys below 1 mean no restriction. With btId 3 and fId 7 the condition reads "BtId=3 and (
    // abgerechnet BETWEEN ... ) AND Fid = 7"; with both 0 only the date range is left.
    if (btId >= 1)
        where = "BtId=" + std::to_string(btId) + " and " + where;
    if (fId > 0)
        where += " AND Fid = " + std::to_string(fId);
    CResultset result;
    const short code = Note(m_db.Select(view,
                                        "Abschluss,BerGrundlage,ProvBrutto,ProvNetto,abgerechnet, Vorname, Nachname, "
                                        "NamensZusatz,StornoReserve,Auszahlung, RestBetrag, Art,Vertragsnummer,Firma1, "
                                        "Firma2",
                                        where, "abgerechnet ASC", &result),
                            view);
    // The column numbers below come from the result, so they are looked up only after a successful
    // read.
    if (!Succeeded(code))
        return code;
    // The columns are found once, not on every row.
    const int vertragsnummerCol = result.ColumnNumber("Vertragsnummer");
    const int firma1Col = result.ColumnNumber("Firma1");
    const int firma2Col = result.ColumnNumber("Firma2");
    const int vornameCol = result.ColumnNumber("Vorname");
    const int nachnameCol = result.ColumnNumber("Nachname");
    const int namensZusatzCol = result.ColumnNumber("NamensZusatz");
    const int abgerechnetCol = result.ColumnNumber("abgerechnet");
    const int provBruttoCol = result.ColumnNumber("ProvBrutto");
    const int stornoReserveCol = result.ColumnNumber("StornoReserve");
    const int provNettoCol = result.ColumnNumber("ProvNetto");
    const int auszahlungCol = result.ColumnNumber("Auszahlung");
    const int restBetragCol = result.ColumnNumber("RestBetrag");
    // Rows arrive in order of settlement date and are appended in that order. NULL columns turn
    // into 0.0, an empty text or NullDate.
    while (m_db.MoveNext(&result)) {
        SProvisionsListenZeile& row = rows->emplace_back();
        row.vertragsnummer = m_db.GetString(&result, vertragsnummerCol, "");
        row.firma1 = m_db.GetString(&result, firma1Col, "");
        row.firma2 = m_db.GetString(&result, firma2Col, "");
        row.vorname = m_db.GetString(&result, vornameCol, "");
        row.nachname = m_db.GetString(&result, nachnameCol, "");
        row.namenszusatz = m_db.GetString(&result, namensZusatzCol, "");
        row.abgerechnet = m_db.GetDateTime(&result, abgerechnetCol, NullDate());
        row.provBrutto = m_db.GetDouble(&result, provBruttoCol, 0.0);
        row.stornoReserve = m_db.GetDouble(&result, stornoReserveCol, 0.0);
        row.provNetto = m_db.GetDouble(&result, provNettoCol, 0.0);
        row.auszahlung = m_db.GetDouble(&result, auszahlungCol, 0.0);
        row.restBetrag = m_db.GetDouble(&result, restBetragCol, 0.0);
    }
    return code;
}
