/*
 * Reads the rows of the resubmission list, stores the done date of one resubmission, and finds the
 * name and e-mail address of its recipient. Conditions are built as text and handed to m_db, and
 * the database's code goes back to the caller. LoadEmpfaenger reads twice in a row: first the
 * resubmission, then the person or company its keys point to. No row is kept between calls; the
 * object holds just the reference to the database.
 */
#include "kalvor/data/WiedervorlagenListeService.h"

#include "kalvor/data/ReportService.h"
#include "kalvor/data/SqlValues.h"

#include "platform/TextFormat.h"

CWiedervorlagenListeService::CWiedervorlagenListeService(CAppDatabase& db) : m_db(db) {}

short CWiedervorlagenListeService::ListResubmissions(const std::string* kundennr, bool doneOverdue,
                                                     const COleDateTime& today, std::vector<SWiedervorlageZeile>* list)
{
    list->clear();
    std::string where = kundennr ? "KdId=" + SqlText(*kundennr) : std::string();
    // The day is cut to midnight so that a resubmission due today stays in the list: with today at
    // 14:30 on 10 May, a done row due 10 May 00:00 passes, one due 9 May does not. A done row
    // without a due date drops out too, since a comparison with NULL is not true. The one-day
    // range also catches a "not done" date that carries a time, and the outer brackets keep the
    // ORs together behind the customer condition.
    if (!doneOverdue) {
        // Left out in the database: in a long list most rows are old and done.
        const COleDateTime day(today.GetYear(), today.GetMonth(), today.GetDay(), 0, 0, 0);
        where += std::string(where.empty() ? "" : " AND ") + "(ErledigenBis >= " + SqlDateLiteral(day) +
                 " OR ErledigtAm IS NULL OR (ErledigtAm >= #01/01/1999# AND ErledigtAm < #01/02/1999#))";
    }
    CResultset rows;
    const short code =
        m_db.Select("Wiedervorlagen", "KdId,WdId,StWort,ErledigenBis,ErledigtAm,pid,Vertragsnr", where, "", &rows);
    if (code != kResultOk)
        return code;
    const COleDateTime none = NullDate();
    list->reserve(static_cast<size_t>(m_db.GetRecordCount(&rows)));
    // The columns are found once, not on every row.
    const int wdId = rows.ColumnNumber("WdId"), pid = rows.ColumnNumber("pid"), kdId = rows.ColumnNumber("KdId"),
              stWort = rows.ColumnNumber("StWort"), vertragsnr = rows.ColumnNumber("Vertragsnr"),
              erledigenBis = rows.ColumnNumber("ErledigenBis"), erledigtAm = rows.ColumnNumber("ErledigtAm");
    while (m_db.MoveNext(&rows)) {
        SWiedervorlageZeile line;
        line.wdId = m_db.GetLong(&rows, wdId, 0);
        line.pid = m_db.GetLong(&rows, pid, 0);
        line.kdId = m_db.GetString(&rows, kdId, "");
        line.stWort = m_db.GetString(&rows, stWort, "");
        line.vertragsnr = m_db.GetString(&rows, vertragsnr, "");
        line.erledigenBis = m_db.GetDateTime(&rows, erledigenBis, none);
        // The "not done" date of 1999-01-01 is passed on as stored, so a caller has to test for it
        // as well as for a null date.
        line.erledigtAm = m_db.GetDateTime(&rows, erledigtAm, none);
        list->push_back(std::move(line));
    }
    m_db.CloseResult(&rows);
    return kResultOk;
}

short CWiedervorlagenListeService::MarkDone(long wdId, const COleDateTime& day)
{
    // ErledigtAm alone is in the SET list, so the other columns of the row keep their values.
    return m_db.Update("Wiedervorlagen", CSqlValues().Date("ErledigtAm", &day).SetList(),
                       "WdId=" + IntToStr(static_cast<int>(wdId)));
}

short CWiedervorlagenListeService::LoadEmpfaenger(long wdId, SWiedervorlageEmpfaenger* empfaenger, bool* loaded)
{
    *empfaenger = {};
    *loaded = false;
    CResultset rows;
    short code = m_db.Select("Wiedervorlagen", "pid, fid, notiz", "wdid = " + IntToStr(static_cast<int>(wdId)), "",
                             &rows);
    if (code != kResultOk)
        return code;
    // The read itself worked here, so this code is what tells a vanished resubmission from a
    // failed read; *loaded is false in both cases.
    if (!m_db.MoveNext(&rows))
        return kResultNoData;
    *loaded = true;
    empfaenger->pid = m_db.GetLong(&rows, "pid", 0);
    empfaenger->fid = m_db.GetLong(&rows, "fid", 0);
    empfaenger->notiz = m_db.GetString(&rows, "notiz", "");
    m_db.CloseResult(&rows);

    CResultset who;
    // The person goes before the company: with pid 5 and fid 9 the Firmen table is not read.
    if (empfaenger->pid >= 1) {
        code = m_db.Select("Persadr", "Vorname, Nachname, Namenszusatz, eMail",
                           "pid = " + IntToStr(static_cast<int>(empfaenger->pid)), "", &who);
        if (code == kResultOk && m_db.MoveNext(&who)) {
            const std::string zusatz = m_db.GetString(&who, "Namenszusatz", "");
            const std::string nachname = m_db.GetString(&who, "Nachname", "");
            const std::string vorname = m_db.GetString(&who, "Vorname", "");
            // The parts that are empty take their separators with them: "Dr.", "Muster" and "Eva"
            // give "Dr. Muster, Eva", while "Muster" alone stays "Muster".
            empfaenger->name = (zusatz.empty() ? std::string() : zusatz + " ") + nachname +
                               (vorname.empty() ? std::string() : ", " + vorname);
            empfaenger->address = m_db.GetString(&who, "eMail", "");
        }
    } else if (empfaenger->fid >= 1) {
        code = m_db.Select("Firmen", "Firma1, email", "FId = " + IntToStr(static_cast<int>(empfaenger->fid)), "",
                           &who);
        if (code == kResultOk && m_db.MoveNext(&who)) {
            empfaenger->name = m_db.GetString(&who, "Firma1", "");
            empfaenger->address = m_db.GetString(&who, "email", "");
        }
    }
    // Without a recipient this is still the kResultOk of the first read. A key whose person or
    // company no longer exists can also end in success, with name and address left empty.
    return code;
}
