/*
 * Reads report data through the rights layer and turns it into plain rows, with money as whole
 * cents and dates as COleDateTime. VertragsListeCondition builds a filter text of the kind the
 * read methods take and pass on to Select. ReadValue fetches one value from the first matching
 * row, while ReadContracts and ReadCommissions fetch whole lists. These reads record their result
 * code under the name of the source or view and return it, so a caller must check the code before
 * taking an empty result as "no data".
 */
#include "kalvor/data/ReportService.h"

#include "kalvor/data/DocKeysService.h"

#include "platform/Amount.h"
#include "platform/TextFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Compares the calendar day only and ignores the time of day. The status is tested first, so a
// null or invalid date matches no day.
bool IsDay(const COleDateTime& date, int year, int month, int day)
{
    return date.GetStatus() == COleDateTime::valid && date.GetYear() == year && date.GetMonth() == month &&
           date.GetDay() == day;
}

} // namespace

// An amount that AmountToCents cannot convert counts as 0, so in the result it looks the same as a
// true zero.
long long AmountCents(double amount)
{
    long long cents = 0;
    return AmountToCents(amount, &cents) ? cents : 0;
}

// Month comes first between the # signs, whatever the user's regional settings: 5 March 2024 gives
// #03/05/2024#.
std::string SqlDateLiteral(const COleDateTime& date)
{
    return date.Format("#%m/%d/%Y#").Str();
}

// Each part joins only when its argument restricts something, and the connecting word only when a
// part stands before it. With fid 3, iSpId 0, beginn 1 January 2020 and ende 1 January 2100 the
// result is "Fid=3 AND Beginn BETWEEN #01/01/2020# AND #01/01/2100#". When nothing restricts, the
// text is empty.
std::string VertragsListeCondition(int fid, int iSpId, const COleDateTime& beginn, const COleDateTime& ende)
{
    // The upper end of both date ranges, so "from this day on" can be written as a BETWEEN.
    const COleDateTime open(2100, 1, 1, 0, 0, 0);
    std::string condition;
    if (fid >= 1)
        condition = "Fid=" + std::to_string(fid);
    if (iSpId >= 1)
        condition += (condition.empty() ? "iSpId=" : " and iSpId=") + std::to_string(iSpId);
    // 1 January 1910 stands for "no limit" here and adds no condition, like a date that is not
    // valid.
    if (beginn.GetStatus() == COleDateTime::valid && !IsDay(beginn, 1910, 1, 1))
        condition += (condition.empty() ? "" : " AND ") + std::string("Beginn BETWEEN ") + SqlDateLiteral(beginn) +
                     " AND " + SqlDateLiteral(open);
    // For the end date the unlimited value is 1 January 2100. Any other valid date keeps contracts
    // ending on that day or later, not those ending before it.
    if (ende.GetStatus() == COleDateTime::valid && !IsDay(ende, 2100, 1, 1))
        condition += (condition.empty() ? "" : " AND ") + std::string("Ende BETWEEN ") + SqlDateLiteral(ende) +
                     " AND " + SqlDateLiteral(open);
    return condition;
}

// Only the first row counts. *found stays false after a refusal, a failed read or an empty result,
// and the code tells these apart: an empty result returns the successful code of the Select.
short CReportService::ReadValue(const std::string& source, const std::string& column, int type,
                                const std::string& filter, SReportValue* value, bool* found)
{
    *found = false;
    *value = {};
    // Both names become part of the query, so anything but a plain identifier is refused before
    // the database is asked.
    if (!CSQLDatabaseSec::IsIdentifier(source) || !CSQLDatabaseSec::IsIdentifier(column))
        return Note(kResultRefused, source);
    CResultset result;
    const short code = Note(m_db.Select(source, column, filter, "", &result), source);
    if (!Succeeded(code) || !m_db.MoveNext(&result))
        return code;
    *found = true;
    // NULL is tested before the typed reads, because their defaults would make it look like an
    // empty text or 0. The row still counts as found.
    value->null = m_db.GetValuePtr(&result, column) == nullptr;
    if (value->null)
        return code;
    // The type picks the one member that is filled; the others keep their initial values. With an
    // unknown type the value is found and not null, but carries no content.
    switch (type) {
    case kDocKeyText: value->text = m_db.GetString(&result, column, ""); break;
    case kDocKeyAmount: value->cents = AmountCents(m_db.GetDouble(&result, column, 0.0)); break;
    case kDocKeyDate: value->date = m_db.GetDateTime(&result, column, NullDate()); break;
    case kDocKeyInteger: value->integer = m_db.GetLong(&result, column, 0); break;
    default: break;
    }
    return code;
}

short CReportService::ReadContracts(const std::string& view, const std::string& filter,
                                    std::vector<SReportContract>* rows)
{
    // Cleared before the read, so a failed one leaves no rows of an earlier call behind.
    rows->clear();
    CResultset result;
    const short code = Note(m_db.Select(view,
                                        "Vorname,Nachname,Namenszusatz,Anrede,Kundennr,Vertragsnummer,Zahlungsart,"
                                        "Produkt,Firma1,Firma2,Beginn,Ende,Versicherungsbeitrag,Brutto",
                                        filter, "Nachname ASC, Vorname ASC", &result),
                            view);
    if (!Succeeded(code))
        return code;
    // The columns are found once, not on every row.
    const int vornameCol = result.ColumnNumber("Vorname");
    const int nachnameCol = result.ColumnNumber("Nachname");
    const int namenszusatzCol = result.ColumnNumber("Namenszusatz");
    const int anredeCol = result.ColumnNumber("Anrede");
    const int kundennrCol = result.ColumnNumber("Kundennr");
    const int vertragsnummerCol = result.ColumnNumber("Vertragsnummer");
    const int zahlungsartCol = result.ColumnNumber("Zahlungsart");
    const int produktCol = result.ColumnNumber("Produkt");
    const int firma1Col = result.ColumnNumber("Firma1");
    const int firma2Col = result.ColumnNumber("Firma2");
    const int beginnCol = result.ColumnNumber("Beginn");
    const int endeCol = result.ColumnNumber("Ende");
    const int versicherungsbeitragCol = result.ColumnNumber("Versicherungsbeitrag");
    const int bruttoCol = result.ColumnNumber("Brutto");
    while (m_db.MoveNext(&result)) {
        // The reference is good only for this pass, since the next emplace_back may move the rows.
        SReportContract& row = rows->emplace_back();
        row.vorname = m_db.GetString(&result, vornameCol, "");
        row.nachname = m_db.GetString(&result, nachnameCol, "");
        row.namenszusatz = m_db.GetString(&result, namenszusatzCol, "");
        row.anrede = m_db.GetString(&result, anredeCol, "");
        row.kundennr = m_db.GetString(&result, kundennrCol, "");
        row.vertragsnummer = m_db.GetString(&result, vertragsnummerCol, "");
        row.zahlungsart = m_db.GetString(&result, zahlungsartCol, "");
        row.produkt = m_db.GetString(&result, produktCol, "");
        row.firma1 = m_db.GetString(&result, firma1Col, "");
        row.firma2 = m_db.GetString(&result, firma2Col, "");
        row.beginn = m_db.GetDateTime(&result, beginnCol, NullDate());
        row.ende = m_db.GetDateTime(&result, endeCol, NullDate());
        // The net amount comes from the column Versicherungsbeitrag, the gross one from Brutto; a
        // NULL in either becomes 0 cents.
        row.nettoCents = AmountCents(m_db.GetDouble(&result, versicherungsbeitragCol, 0.0));
        row.bruttoCents = AmountCents(m_db.GetDouble(&result, bruttoCol, 0.0));
    }
    return code;
}

// Works like ReadContracts but asks for no sort order, so a caller must not rely on the sequence
// of the rows.
short CReportService::ReadCommissions(const std::string& view, const std::string& filter,
                                      std::vector<SReportCommission>* rows)
{
    rows->clear();
    CResultset result;
    const short code = Note(m_db.Select(view,
                                        "Vertragsnummer,abgerechnet,ProvBrutto,StornoReserve,ProvNetto,Auszahlung,"
                                        "Restbetrag,Firma1,Firma2,Vorname,Nachname,Namenszusatz",
                                        filter, "", &result),
                            view);
    if (!Succeeded(code))
        return code;
    // The columns are found once, not on every row.
    const int vertragsnummerCol = result.ColumnNumber("Vertragsnummer");
    const int abgerechnetCol = result.ColumnNumber("abgerechnet");
    const int provBruttoCol = result.ColumnNumber("ProvBrutto");
    const int stornoReserveCol = result.ColumnNumber("StornoReserve");
    const int provNettoCol = result.ColumnNumber("ProvNetto");
    const int auszahlungCol = result.ColumnNumber("Auszahlung");
    const int restbetragCol = result.ColumnNumber("Restbetrag");
    const int firma1Col = result.ColumnNumber("Firma1");
    const int firma2Col = result.ColumnNumber("Firma2");
    const int vornameCol = result.ColumnNumber("Vorname");
    const int nachnameCol = result.ColumnNumber("Nachname");
    const int namenszusatzCol = result.ColumnNumber("Namenszusatz");
    while (m_db.MoveNext(&result)) {
        SReportCommission& row = rows->emplace_back();
        row.vertragsnummer = m_db.GetString(&result, vertragsnummerCol, "");
        // A record without settlement date keeps a null date here, so test the status before
        // formatting it.
        row.abgerechnet = m_db.GetDateTime(&result, abgerechnetCol, NullDate());
        // Each amount is converted to cents on its own and taken as stored; net and open amounts
        // are not recomputed from the others.
        row.provBruttoCents = AmountCents(m_db.GetDouble(&result, provBruttoCol, 0.0));
        row.stornoReserveCents = AmountCents(m_db.GetDouble(&result, stornoReserveCol, 0.0));
        row.provNettoCents = AmountCents(m_db.GetDouble(&result, provNettoCol, 0.0));
        row.auszahlungCents = AmountCents(m_db.GetDouble(&result, auszahlungCol, 0.0));
        row.restbetragCents = AmountCents(m_db.GetDouble(&result, restbetragCol, 0.0));
        row.firma1 = m_db.GetString(&result, firma1Col, "");
        row.firma2 = m_db.GetString(&result, firma2Col, "");
        row.vorname = m_db.GetString(&result, vornameCol, "");
        row.nachname = m_db.GetString(&result, nachnameCol, "");
        row.namenszusatz = m_db.GetString(&result, namenszusatzCol, "");
    }
    return code;
}
