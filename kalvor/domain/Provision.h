#pragma once
// The commission of one record: what the adviser earns on a contract from its basis, its term, the
// product's commission parameters and the values of the hierarchy levels, and what stays open after the
// payouts. Amounts come out in whole cents, so that the stored gross is always reserve plus net.
#include <string>

// What the commission of a record is computed from: the record's entries and the contract's product.
struct SProvisionsangaben {
    bool produktGefunden = false; // the contract has a product and its row could be read
    double basis = 0.0;           // calculation basis: the premium per payment
    double multiplikator = 0.0;   // the product's payment kind code: 0 none, 1, 6, 12, 999 "einmalig"
    std::string einheit{};        // the product's unit: "", "absolut Betrag", "Prozent", "Promille"
    double dividend = 0.0;        // the product's commission value (rate or divisor, by the unit)
    double stornoReserve = 0.0;   // the product's cancellation reserve in percent
    std::string laufzeit{};       // the term as typed
    bool eigeneStufe = false;     // the adviser has a hierarchy level
    double eigenerWert = 0.0;     // the product's value of that level; 0 when the level has none
    bool differenz = false;       // subtract the share of the level chosen for the difference
    double zweiterWert = 0.0;     // the product's value of that level; 0 for none or the empty entry
    double auszahlung = 0.0;      // paid out so far
};

enum class EProvisionsstatus {
    Berechnet,
    KeinProdukt,   // nothing computed: the amounts stay as they are
    PunkteZuGross, // nothing computed: the points do not fit the record's whole-number column
};

struct SProvisionsbetraege {
    EProvisionsstatus status = EProvisionsstatus::KeinProdukt;
    int punkte = 0;
    double brutto = 0.0;
    double reserve = 0.0;
    double netto = 0.0;
    double offen = 0.0;
};

// The term as a whole number, the way the record stores it: leading blanks and a sign, then the digits from
// the start ("3 Jahre" is 3, "abc" and "" are 0). A number too large for the column ends at its limit.
int LaufzeitZahl(const std::string& laufzeit);

// The commission of a record. The basis becomes yearly by the payments a year of the payment kind
// ("halbjährlich" keeps its code 6 but pays twice; no kind and "einmalig" count once), then is divided by
// the value ("absolut Betrag" or no unit) or taken by percent or per mille of it. A term of n ≥ 1 counts n
// times; the points are that amount cut to a whole number. The own level's value weighs it (a level without
// a value above 0 weighs 1, an adviser without a level weighs everything 1), less the second level's share
// for the difference. Gross, reserve and net are whole cents; the open amount is the gross less what has
// been paid (OffenerBetrag).
SProvisionsbetraege BerechneProvision(const SProvisionsangaben& angaben);

// What is still open of a gross commission of which bezahlt has been paid out, in whole cents. Whatever
// changes, the gross or the payouts, the open amount is this.
double OffenerBetrag(double brutto, double bezahlt);

struct SAuszahlungsstand {
    bool abgelehnt = false;      // an entry below 0: nothing booked, paid and open stay as they were
    bool zurueckgesetzt = false; // an entry of 0: nothing paid any more, the whole gross open again
    double auszahlung = 0.0;
    double offen = 0.0;
};

// A payout typed into a record whose gross commission is brutto and of which bisher has been paid out: an
// entry above 0 is a payment added to the earlier ones, the first one included. An entry of 0 starts the
// payouts anew, so that a mistyped one can be corrected: nothing is paid, and the next entry is the whole
// payout. An entry below 0 is refused: taken as it is, it would replace what has been paid. The same entry
// as before changes nothing. In whole cents; the open amount is OffenerBetrag of the paid total.
SAuszahlungsstand BucheAuszahlung(double brutto, double bisher, double eingabe);
