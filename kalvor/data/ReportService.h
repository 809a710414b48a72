#pragma once
// The reads of a report: one value of a per-user view for a keyword, and the rows of its tables (the
// contracts of the user's contract view, the commission records of his commission view), each under the
// report's filter. Amounts are whole cents from the moment they are read, so that every printed figure
// and every total come from the same cents.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"

#include "platform/OleDateTime.h"

#include <string>
#include <vector>

// One value as the keyword's type reads it; null for NULL.
struct SReportValue {
    bool null = true;
    std::string text;
    long long cents = 0;
    long integer = 0;
    COleDateTime date;
};

// A contract row of the contract view; a NULL date has status null, a NULL amount is 0.
struct SReportContract {
    std::string vorname, nachname, namenszusatz, anrede, kundennr, vertragsnummer, zahlungsart, produkt, firma1,
        firma2;
    COleDateTime beginn, ende;
    long long nettoCents = 0;
    long long bruttoCents = 0;
};

// A commission row of the commission view.
struct SReportCommission {
    std::string vertragsnummer, firma1, firma2, vorname, nachname, namenszusatz;
    COleDateTime abgerechnet;
    long long provBruttoCents = 0, stornoReserveCents = 0, provNettoCents = 0, auszahlungCents = 0,
              restbetragCents = 0;
};

// An amount as whole cents, rounded once (AmountToCents); 0 for a value outside the range of amounts.
long long AmountCents(double amount);

// The condition of the contract list, on screen and printed alike: the insurer (fid 1 or more), the
// product (iSpId 1 or more), contracts beginning on or after beginn unless it is 01.01.1910, and
// ending on or after ende unless it is 01.01.2100 (so a contract without end date is listed while no end
// is chosen). The empty text when nothing is chosen.
std::string VertragsListeCondition(int fid, int iSpId, const COleDateTime& beginn, const COleDateTime& ende);
// A date as the condition's literal: "#%m/%d/%Y#".
std::string SqlDateLiteral(const COleDateTime& date);

class CReportService : public CDataFailureRecord {
public:
    explicit CReportService(CAppDatabase& db = theDatabase) : m_db(db) {}

    // The first row's column of source under filter, read as type (EDocKeyType; another type reads
    // nothing). *found false when no row. Column and source must be plain names: anything else is
    // refused (kResultRefused) without a statement.
    short ReadValue(const std::string& source, const std::string& column, int type, const std::string& filter,
                    SReportValue* value, bool* found);
    // The contracts of the contract view under filter, by surname and first name.
    short ReadContracts(const std::string& view, const std::string& filter, std::vector<SReportContract>* rows);
    // The commission records of the commission view under filter.
    short ReadCommissions(const std::string& view, const std::string& filter, std::vector<SReportCommission>* rows);

private:
    CAppDatabase& m_db;
};
