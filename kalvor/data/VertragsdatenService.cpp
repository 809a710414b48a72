#include "kalvor/data/VertragsdatenService.h"

#include "kalvor/data/LinePremium.h"

#include "kalvor/data/ContractLineTables.h"
#include "kalvor/data/ContractLock.h"
#include "kalvor/data/LineRowService.h"
#include "kalvor/data/MitversicherteService.h"
#include "kalvor/data/RowChange.h"
#include "kalvor/data/SqlValues.h"
#include "kalvor/domain/Premium.h"
#include "kalvor/domain/Totals.h"
#include "platform/TextFormat.h"

#include <algorithm>

double BruttoOf(const SVertrag& row)
{
    return Bruttobeitrag({Round2(row.versicherungsbeitrag), row.ratenzahlungszuschlag, Round2(row.nachlass1),
                          Round2(row.nachlass2), static_cast<double>(row.steuer)});
}

namespace {

// The premium of contract vtId's row of the line as stored; handedBack, what the dialog handed back, while
// the contract has no row of the line (a dialog closed without storing one hands back what it was given).
short StoredOrHandedBack(CAppDatabase& db, int vtId, const SLinienbeitragsspalte& line, double handedBack,
                         double* stored)
{
    bool found = false;
    const short code = StoredLinienbeitrag(db, vtId, line, stored, &found);
    if (code == kResultOk && !found)
        *stored = handedBack;
    return code;
}

} // namespace

CVertragsdatenService::CVertragsdatenService(CAppDatabase& db) : m_db(db) {}

short CVertragsdatenService::VertraegeOfKunde(int kdId, std::vector<long>* vtIds)
{
    vtIds->clear();
    CResultset rows;
    const short code = Note(m_db.Select("Vertragsdaten", "VtId", "Kdid=" + std::to_string(kdId), "", &rows), "Vertragsdaten");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&rows))
        vtIds->push_back(m_db.GetLong(&rows, 1, 0));
    return code;
}

short CVertragsdatenService::VertraegeFuerProvision(int beId, std::vector<SProvisionsVertrag>& rows)
{
    rows.clear();
    const std::string adviser = std::to_string(beId);
    // The records are found by their contract. The unary plus keeps SQLite from taking the adviser's index
    // instead, which holds all his records and made the join visit them once per contract.
    const std::string from = "Vertragsdaten LEFT JOIN Provisionen ON Provisionen.VtId = Vertragsdaten.VtId" +
                             (beId > 0 ? " AND +Provisionen.BtId = " + adviser : std::string());
    const std::string where = beId > 0 ? "Vertragsdaten.BeId = " + adviser + " AND Vertragsdaten.VtId > 0"
                                       : std::string("Vertragsdaten.VtId > 0");
    CResultset result;
    const short code = Note(m_db.Select(CString(from), "Vertragsdaten.VtId, Vertragsdaten.Vertragsnummer, Provisionen.PvId",
                                        CString(where), "Vertragsdaten.Vertragsnummer ASC, Vertragsdaten.VtId ASC", &result),
                            "Vertragsdaten");
    if (code != kResultOk)
        return code;
    // A contract with several records comes once per record; its rows follow each other.
    while (m_db.MoveNext(&result)) {
        const int vtId = m_db.GetInt(&result, 1, 0);
        const bool recorded = m_db.GetInt(&result, 3, 0) > 0;
        if (!rows.empty() && rows.back().vtId == vtId) {
            rows.back().hatProvision = rows.back().hatProvision || recorded;
            continue;
        }
        rows.push_back({vtId, m_db.GetString(&result, 2, ""), recorded});
    }
    MarkHiddenRecords(beId, rows);
    return code;
}

void CVertragsdatenService::MarkHiddenRecords(int beId, std::vector<SProvisionsVertrag>& rows)
{
    // The user's rights may hide a contract's record, and a contract offered again gets a second record
    // and is paid twice. The contracts without a record in sight are asked for against the whole table
    // (the rights layer's SelectTest) a share at a time, which is one question while no record is
    // hidden; a share that holds any is halved until its contracts are found. A question that cannot be
    // answered counts as a record.
    constexpr std::size_t kShare = 500;
    const std::string byAdviser = beId > 0 ? " AND BtId = " + std::to_string(beId) : std::string();
    std::vector<SProvisionsVertrag*> open;
    for (SProvisionsVertrag& row : rows)
        if (!row.hatProvision)
            open.push_back(&row);
    const auto mark = [&](auto& self, std::size_t from, std::size_t to) -> void {
        std::string keys;
        for (std::size_t i = from; i < to; ++i)
            keys += (i > from ? "," : "") + std::to_string(open[i]->vtId);
        if (!m_db.SelectTest("Provisionen", "PvId", CString("VtId IN (" + keys + ")" + byAdviser)))
            return;
        if (to - from == 1) {
            open[from]->hatProvision = true;
            return;
        }
        const std::size_t middle = from + (to - from) / 2;
        self(self, from, middle);
        self(self, middle, to);
    };
    for (std::size_t from = 0; from < open.size(); from += kShare)
        mark(mark, from, std::min(open.size(), from + kShare));
}

namespace {

std::string WhereVtId(int vtId)
{
    return "VtId=" + std::to_string(vtId);
}

// Product and insurer joined in, so that a list of thousands of contracts is one read.
constexpr const char* kListFrom =
    "Vertragsdaten LEFT JOIN Produkte ON Vertragsdaten.iSpId = Produkte.iSpId AND Vertragsdaten.iSpId > 0 "
    "LEFT JOIN Firmen ON Vertragsdaten.FiD = Firmen.FId AND Vertragsdaten.FiD > 0";
constexpr const char* kListColumns =
    "Vertragsdaten.VtId, Vertragsdaten.Vertragsnummer, Vertragsdaten.Beginn, Vertragsdaten.Ende, "
    "Vertragsdaten.Brutto, Vertragsdaten.Zahlungsart, Produkte.Produkt, Firmen.Firma1, Firmen.Firma2";

} // namespace

short CVertragsdatenService::ReadZeilen(const std::string& where, std::vector<SVertragslistenZeile>& list)
{
    list.clear();
    CResultset rows;
    const short code = m_db.Select(kListFrom, kListColumns, where, "Vertragsdaten.Vertragsnummer ASC", &rows);
    if (code != kResultOk)
        return code;
    const COleDateTime none = NullDate();
    // By position: the joined tables' columns need no names of their own.
    while (m_db.MoveNext(&rows)) {
        SVertragslistenZeile line;
        line.vtId = m_db.GetInt(&rows, 1, 0);
        line.vertragsnummer = m_db.GetString(&rows, 2, "");
        line.beginn = m_db.GetDateTime(&rows, 3, none);
        line.ende = m_db.GetDateTime(&rows, 4, none);
        line.brutto = m_db.GetDouble(&rows, 5, 0.0);
        line.zahlungsart = m_db.GetString(&rows, 6, "");
        line.produkt = m_db.GetString(&rows, 7, "");
        line.firma1 = m_db.GetString(&rows, 8, "");
        line.firma2 = m_db.GetString(&rows, 9, "");
        list.push_back(std::move(line));
    }
    return code;
}

short CVertragsdatenService::ListZeilen(int kdId, std::vector<SVertragslistenZeile>& rows)
{
    return ReadZeilen("Vertragsdaten.KdId=" + std::to_string(kdId), rows);
}

short CVertragsdatenService::LoadZeile(int vtId, SVertragslistenZeile& row, bool* found)
{
    *found = false;
    std::vector<SVertragslistenZeile> rows;
    const short code = ReadZeilen("Vertragsdaten.VtId=" + std::to_string(vtId), rows);
    if (code == kResultOk && !rows.empty()) {
        row = rows.back();
        *found = true;
    }
    return code;
}

short CVertragsdatenService::Load(int vtId, SVertrag& row, bool* found)
{
    *found = false;
    CResultset rows;
    const short code = Note(m_db.Select("Vertragsdaten",
                                        "KdId,VStId,Steuer,Ratenzahlungszuschlag,Zahlungsweise,Zahlungsart,Bemerkung,Beginn,"
                                        "Ende,Versicherungsbeitrag,iSpId,FiD,Vertragsnummer,Brutto,Nachlass1,Nachlass2,BeId,"
                                        "VersicherungsbeitragGetippt,BruttoGetippt",
                                        WhereVtId(vtId), "", &rows),
                            "Vertragsdaten");
    if (code != kResultOk)
        return code;
    const COleDateTime none = NullDate();
    while (m_db.MoveNext(&rows)) {
        row.kdId = m_db.GetInt(&rows, "KdId", 0);
        row.vStId = m_db.GetInt(&rows, "VStId", 0);
        row.steuer = m_db.GetInt(&rows, "Steuer", 0);
        row.ratenzahlungszuschlag = m_db.GetString(&rows, "Ratenzahlungszuschlag", "");
        row.zahlungsweise = m_db.GetString(&rows, "Zahlungsweise", "");
        row.zahlungsart = m_db.GetString(&rows, "Zahlungsart", "");
        row.bemerkung = m_db.GetString(&rows, "Bemerkung", "");
        row.beginn = m_db.GetDateTime(&rows, "Beginn", none);
        row.ende = m_db.GetDateTime(&rows, "Ende", none);
        row.versicherungsbeitrag = m_db.GetDouble(&rows, "Versicherungsbeitrag", 0.0);
        row.iSpId = m_db.GetInt(&rows, "iSpId", 0);
        row.fiD = m_db.GetInt(&rows, "FiD", 0);
        row.beId = m_db.GetInt(&rows, "BeId", 0);
        row.vertragsnummer = m_db.GetString(&rows, "Vertragsnummer", "");
        row.brutto = m_db.GetDouble(&rows, "Brutto", 0.0);
        row.nettoGetippt = m_db.GetInt(&rows, "VersicherungsbeitragGetippt", 0) != 0;
        row.bruttoGetippt = m_db.GetInt(&rows, "BruttoGetippt", 0) != 0;
        row.nachlass1 = m_db.GetDouble(&rows, "Nachlass1", 0.0);
        row.nachlass2 = m_db.GetDouble(&rows, "Nachlass2", 0.0);
        *found = true;
    }
    return code;
}

short CVertragsdatenService::Insert(const SVertrag& row, int* vtId, const StatementTrace& trace, const SBeitragsherkunft& herkunft)
{
    CSqlValues values;
    if (row.kdId > 0)
        values.Int("KdId", row.kdId);
    if (row.vStId > 0)
        values.Int("VStId", row.vStId);
    if (row.fiD > 0)
        values.Int("FiD", row.fiD);
    if (row.versicherungsbeitrag > 0)
        values.Double("Versicherungsbeitrag", row.versicherungsbeitrag);
    // The gross premium the user typed, else the parts' total (not what the editor showed of them).
    if (const double brutto = herkunft.bruttoGetippt ? Round2(row.brutto) : BruttoOf(row); brutto > 0)
        values.Double("Brutto", brutto);
    if (herkunft.bruttoGetippt)
        values.Int("BruttoGetippt", 1);
    if (herkunft.nettoGetippt)
        values.Int("VersicherungsbeitragGetippt", 1);
    if (row.iSpId > 0)
        values.Int("iSpId", row.iSpId);
    // The commission records of a contract are offered to its adviser.
    if (const int beId = row.beId > 0 ? row.beId : KundenBetreuer(row.kdId); beId > 0)
        values.Int("BeId", beId);
    for (const auto& [column, text] : {std::pair{"Zahlungsart", &row.zahlungsart},
                                       std::pair{"Zahlungsweise", &row.zahlungsweise},
                                       std::pair{"Ratenzahlungszuschlag", &row.ratenzahlungszuschlag}})
        if (!text->empty())
            values.Text(column, *text);
    if (row.steuer != 0)
        values.Int("Steuer", row.steuer);
    if (row.nachlass1 != 0)
        values.Double("Nachlass1", row.nachlass1);
    if (row.nachlass2 != 0)
        values.Double("Nachlass2", row.nachlass2);
    if (!row.bemerkung.empty())
        values.Text("Bemerkung", row.bemerkung);
    values.Text("Vertragsnummer", row.vertragsnummer);
    values.Date("Beginn", &row.beginn);
    values.Date("Ende", &row.ende);
    if (trace)
        trace(values.ColumnList(), values.ValueList());
    long newId = -1;
    const short code =
        Note(m_db.InsertGetId("Vertragsdaten", values.ColumnList(), values.ValueList(), &newId), "Vertragsdaten");
    if (code == kResultOk)
        *vtId = static_cast<int>(newId);
    return code;
}

namespace {

// What a save does when nothing of the contract is written any more: a joined action must be committed,
// else it undoes the caller's.
short EndWithCode(CDbAction& action, short code)
{
    action.Commit();
    return code;
}

} // namespace

short CVertragsdatenService::Update(int vtId, const SVertrag& now, const SVertrag& loaded, SEditConflicts* conflicts,
                                   SVertrag* storedRow, const StatementTrace& trace, const SBeitragsherkunft& herkunft)
{
    const std::string where = WhereVtId(vtId);
    CRowChange change("Vertragsdaten", where);
    change.Int("KdId", now.kdId, loaded.kdId, "Kundennummer")
        .Int("VStId", now.vStId, loaded.vStId, "Vertragsstatus")
        .Int("FiD", now.fiD, loaded.fiD, "Versicherungsgesellschaft");
    if (now.iSpId > 0)
        change.Int("iSpId", now.iSpId, loaded.iSpId, "Versicherungssparte");
    change.Text("Vertragsnummer", now.vertragsnummer, loaded.vertragsnummer, "Versicherungsnummer")
        .Date("Beginn", now.beginn, loaded.beginn, "Vertragsbeginn")
        .Date("Ende", now.ende, loaded.ende, "Vertragsende")
        .Text("Zahlungsart", now.zahlungsart, loaded.zahlungsart, "Zahlungsart")
        .Text("Ratenzahlungszuschlag", now.ratenzahlungszuschlag, loaded.ratenzahlungszuschlag, "Raten-Zuschlag")
        .Text("Zahlungsweise", now.zahlungsweise, loaded.zahlungsweise, "Zahlungsweise")
        .Double("Nachlass1", now.nachlass1, loaded.nachlass1, "1. Nachlass in %")
        .Double("Nachlass2", now.nachlass2, loaded.nachlass2, "2. Nachlass in %")
        .Int("Steuer", now.steuer, loaded.steuer, "Steuer in %")
        .Text("Bemerkung", now.bemerkung, loaded.bemerkung, "Bemerkung");
    // The net premium that the line's details handed back is the line's: it follows the line row's premium as
    // stored now (converted as the hand-over converts it), whoever stored that row last. Typed over after the
    // details, it is the user's, over the premium his details left: a premium another workstation changed
    // below it keeps it out, and a net another workstation worked out from the line gives way to it.
    const SLinienbeitragsspalte* line = LinienbeitragsspalteOf(herkunft.nettoAusLinie);
    if (line && LinienbeitragswegOf(line->lineCode).zurueck) {
        const int lineCode = line->lineCode;
        SOtherRowPart linienbeitrag;
        linienbeitrag.name = "Linienbeitrag";
        linienbeitrag.caption = line->caption;
        linienbeitrag.now = linienbeitrag.loaded = herkunft.linienbeitrag;
        linienbeitrag.changedHere = true;
        linienbeitrag.dialogWrote = herkunft.linieGeschrieben;
        linienbeitrag.storedBefore = herkunft.linienbeitragVorher;
        linienbeitrag.read = [vtId, line, handedBack = herkunft.linienbeitrag](CAppDatabase& db, double* stored) {
            return StoredOrHandedBack(db, vtId, *line, handedBack, stored);
        };
        change.WorkedOut("Versicherungsbeitrag", now.versicherungsbeitrag, loaded.versicherungsbeitrag, herkunft.nettoGetippt,
                         "Beitrag Netto", {{"Zahlungsart", ERowValue::Text}}, {linienbeitrag},
                         [lineCode](const CRowValues& row) {
                             // Without a premium in the line's row the contract keeps its own.
                             return NettobeitragNachDetails(lineCode, row.Double("Versicherungsbeitrag"),
                                                            row.Double("Linienbeitrag"), row.Text("Zahlungsart"));
                         })
            .TypedMark(herkunft.nettoGetippt, loaded.nettoGetippt);
    } else {
        // Not worked out at this save: the net as typed, marked when its user typed it; value and mark are
        // stored together or not at all.
        change.BeginGroup()
            .Double("Versicherungsbeitrag", now.versicherungsbeitrag, loaded.versicherungsbeitrag, "Beitrag Netto")
            .Int("VersicherungsbeitragGetippt", herkunft.nettoGetippt || loaded.nettoGetippt, loaded.nettoGetippt,
                 "Beitrag Netto")
            .Computed()
            .EndGroup();
    }
    // The gross premium: the user's when he typed it, else the parts' total, which follows the parts as
    // they are stored when this user changed one of them, and is left alone when he changed none.
    change.WorkedOut("Brutto", now.brutto, loaded.brutto, herkunft.bruttoGetippt, "Beitrag Brutto",
                     {{"Versicherungsbeitrag", ERowValue::Double},
                      {"Ratenzahlungszuschlag", ERowValue::Text},
                      {"Nachlass1", ERowValue::Double},
                      {"Nachlass2", ERowValue::Double},
                      {"Steuer", ERowValue::Int}},
                     {}, [](const CRowValues& row) {
                         return Bruttobeitrag({row.Double("Versicherungsbeitrag"), row.Text("Ratenzahlungszuschlag"),
                                               row.Double("Nachlass1"), row.Double("Nachlass2"),
                                               static_cast<double>(row.Int("Steuer"))});
                     })
        .TypedMark(herkunft.bruttoGetippt, loaded.bruttoGetippt);
    CDbAction action(m_db);
    short code = Note(change.Save(m_db, conflicts), "Vertragsdaten");
    // What was written, as the save decided it (merged, worked out or typed).
    if (code == kResultOk && trace && !change.Written().empty()) {
        CSqlValues written;
        for (const std::string& column : change.Written())
            if (const SRowValue* value = change.Stored().Find(column))
                value->Write(written, column);
        trace(written.SetList(), CString());
    }
    if (code == kResultNoData)
        return EndWithCode(action, code);
    if (code != kResultOk)
        return code;
    SVertrag stored;
    bool found = false;
    if ((code = Load(vtId, stored, &found)) != kResultOk)
        return code;
    if (!found)
        return EndWithCode(action, Note(kResultNoData, "Vertragsdaten"));
    // A contract stored before it carried an adviser gets one now.
    if (stored.beId <= 0)
        if (const int beId = now.beId > 0 ? now.beId : KundenBetreuer(now.kdId); beId > 0) {
            CSqlValues values;
            if ((code = Note(m_db.Update("Vertragsdaten", values.Int("BeId", beId).SetList(), CString(where)),
                             "Vertragsdaten")) != kResultOk)
                return code == kResultNoData ? EndWithCode(action, code) : code;
            stored.beId = beId;
        }
    if ((code = Note(action.Commit(), "Vertragsdaten")) == kResultOk && storedRow)
        *storedRow = stored;
    return code;
}

short CVertragsdatenService::FollowLinienbeitrag(int vtId, int lineCode)
{
    const SLinienbeitragsspalte* line = LinienbeitragsspalteOf(lineCode);
    if (!line || !LinienbeitragswegOf(lineCode).zurueck)
        return kResultOk;
    SVertrag stored;
    bool found = false;
    short code = Load(vtId, stored, &found);
    if (code != kResultOk || !found)
        return code;
    double premium = 0.0;
    if ((code = StoredLinienbeitrag(m_db, vtId, *line, &premium, &found)) != kResultOk || !found)
        return code;
    SVertrag after = stored;
    if (!stored.nettoGetippt)
        after.versicherungsbeitrag =
            Round2(NettobeitragNachDetails(lineCode, stored.versicherungsbeitrag, premium, stored.zahlungsart));
    if (!stored.bruttoGetippt)
        after.brutto = BruttoOf(after);
    CSqlValues values;
    if (Round2(after.versicherungsbeitrag) != Round2(stored.versicherungsbeitrag))
        values.Double("Versicherungsbeitrag", after.versicherungsbeitrag);
    if (Round2(after.brutto) != Round2(stored.brutto))
        values.Double("Brutto", after.brutto);
    if (values.Empty())
        return kResultOk;
    return Note(m_db.Update("Vertragsdaten", values.SetList(), CString(WhereVtId(vtId))), "Vertragsdaten");
}

int CVertragsdatenService::KundenBetreuer(int kdId)
{
    if (kdId <= 0)
        return 0;
    CResultset rows;
    if (m_db.Select("Kunden", "BeId", "KdId=" + std::to_string(kdId), "", &rows) != kResultOk || !m_db.MoveNext(&rows))
        return 0;
    return m_db.GetInt(&rows, 1, 0);
}

short CVertragsdatenService::Exists(int vtId, bool* found)
{
    *found = false;
    CResultset rows;
    const short code = Note(m_db.Select("Vertragsdaten", "VtId", WhereVtId(vtId), "", &rows), "Vertragsdaten");
    if (code == kResultOk)
        *found = m_db.MoveNext(&rows);
    return code;
}

short CVertragsdatenService::HasLineRows(int vtId, bool* found)
{
    *found = false;
    const std::string lineRows = "iVtId=" + std::to_string(vtId);
    for (const SContractLineTable& line : kContractLineTables) {
        CResultset rows;
        const short code = Note(m_db.Select(line.table, line.key, lineRows, "", &rows), line.table);
        if (code != kResultOk)
            return code;
        if (m_db.MoveNext(&rows)) {
            *found = true;
            return code;
        }
    }
    return kResultOk;
}

short CVertragsdatenService::SetVertragsnummer(int vtId, const std::string& number)
{
    CSqlValues values;
    values.Text("Vertragsnummer", number);
    return Note(m_db.Update("Vertragsdaten", values.SetList(), CString(WhereVtId(vtId))), "Vertragsdaten");
}

short CVertragsdatenService::Delete(int vtId, std::string* failedTable)
{
    CDbAction action(m_db);
    // The contract's lock before anything of it is read, as its line rows and co-insured persons take it
    // before they write: a save that holds it ends first and what it stored goes with the contract; one
    // that comes later finds the contract gone and writes nothing.
    if (const short code = Lock(vtId); code == kResultNoData) {
        return action.Commit(); // gone already, with its rows
    } else if (code != kResultOk) {
        if (failedTable)
            *failedTable = "Vertragsdaten";
        return code;
    }
    // The co-insured persons first: their persons and addresses go with them when nobody else has them.
    if (const short code = CMitversicherteService(m_db).DeleteOfContract(vtId, failedTable); code != kResultOk)
        return code;
    const std::string lineRows = "iVtId=" + std::to_string(vtId);
    for (const SContractLineTable& line : kContractLineTables) {
        const short code = m_db.Delete(line.table, CString(lineRows));
        if (!DoneOrNoRow(code)) {
            if (failedTable)
                *failedTable = line.table;
            return code;
        }
    }
    const short code = m_db.Delete("Vertragsdaten", CString(WhereVtId(vtId)));
    if (!DoneOrNoRow(code)) {
        if (failedTable)
            *failedTable = "Vertragsdaten";
        return code;
    }
    const short committed = action.Commit();
    if (committed != kResultOk && failedTable)
        *failedTable = "Vertragsdaten";
    return committed;
}

short CVertragsdatenService::Lock(int vtId)
{
    return LockContract(m_db, vtId);
}
