#pragma once
// The premium of a contract as the office reckons it, and the policy number a contract has until its
// insurer's is typed in.
#include <string>

// The gross premium times the payments a year of the payment kind ("1/1", "1/2", "1/4", "1/12"), rounded to
// cents; 0 for a kind the list does not know.
double Jahresbeitrag(double brutto, const std::string& zahlungsart);

// The payments a year of the payment kind: 1, 2, 4 or 12; 0 for a kind the list does not know.
int ZahlungenImJahr(const std::string& zahlungsart);

// How "Details zeigen" carries the contract's net premium to the detail dialog of its line (line code 1 to 9)
// and back. Each line does it its own way:
//   - motor, liability, residential building, accident, health: the premium per payment goes in and the
//     line's premium comes back as it is;
//   - household contents: the line reckons the annual premiums of its covers (and of its natural-hazard
//     add-on), so the premium goes in for the whole year and comes back divided among the payments;
//   - legal expenses, breakdown cover: the line holds no premium; nothing goes in or comes back;
//   - life: nothing goes in; its total premium comes back as it is.
struct SLinienbeitragsweg {
    bool hin = false;       // the line dialog gets the contract's net premium
    bool zurueck = false;   // the line dialog's premium becomes the contract's net premium
    bool jaehrlich = false; // the line reckons a year: the premium is converted both ways
};
SLinienbeitragsweg LinienbeitragswegOf(int lineCode);

// The premium the line dialog of lineCode gets: 0 for a line that takes none; for a line that reckons a
// year, the premium per payment times the payments a year of the payment kind, in whole cents (a contract
// without a known kind, none chosen yet, hands its premium over as it is); else the premium as it is.
double LinienbeitragFuerDetails(int lineCode, double nettoJeZahlung, const std::string& zahlungsart);
// The contract's net premium after the line dialog of lineCode closed holding linienbeitrag: bisher for a
// line that gives none back, and for no amount at all; else whatever the line holds, 0 included (its
// premiums add up to nothing): for a line that reckons a year its premium divided among the payments,
// halves of a cent up; else its premium as it is.
double NettobeitragNachDetails(int lineCode, double bisher, double linienbeitrag, const std::string& zahlungsart);

// What the gross premium of a contract is worked out from; the percentages are numbers of percent.
struct SBeitragsangaben {
    double netto = 0.0;
    std::string zuschlag{}; // the chosen instalment surcharge's entry ("0%", "3 %", "5 %"); "" without one
    double nachlass1 = 0.0;
    double nachlass2 = 0.0;
    double steuer = 0.0;
};

// The gross premium per payment, rounded to cents: the net premium plus the surcharge on it (the digit its
// entry begins with: "3 %" is 3 percent, no digit none), less discount 1 and then discount 2 of the running
// amount (10 and 10 percent remove 19, not 20), plus the tax on the discounted amount. Negative
// percentages apply as entered.
double Bruttobeitrag(const SBeitragsangaben& angaben);

// The policy number the contract editor makes up for a contract that has none yet: "#", the customer
// number, "#" and the editor's running count ("#4711#3").
std::string VorlaeufigeVertragsnummer(const std::string& kundennr, int zaehler);

// A new contract stored under key vtId: the running count grows by the key, so that the next made-up
// number differs from every one made before, and a number the editor made up (vorlaeufig) follows the new
// count. A number the user typed stays as it is (neu false).
struct SUmnummerierung {
    int zaehler = 0;
    std::string nummer{};
    bool neu = false;
};
SUmnummerierung UmnummerierungNachEinfuegen(const std::string& nummer, const std::string& vorlaeufig,
                                            const std::string& kundennr, int zaehler, int vtId);
