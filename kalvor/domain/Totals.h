#pragma once
// Amounts as they are shown and stored: in whole cents. A total that the office shows must be what adding
// the shown figures by hand gives, so every total goes through CentTotal; parts of 84.915 and 10.125 show
// as 84,92 and 10,13, and their total as 95,05, not as the 95,04 of the unrounded sum.
#include "platform/TextFormat.h"

#include <initializer_list>
#include <span>
#include <string>

// The amount as it is stored and handed on: rounded to whole cents, halves up (Round2).
double CentAmount(double amount);

// The sum of the amounts as they are shown: each rounded to cents, the cents added (CCentSum). A term that
// is no finite number adds nothing.
double CentTotal(std::span<const double> amounts);
double CentTotal(std::initializer_list<double> amounts);

// The totals of the contracts marked in the contract list, each added in cents: the annual premiums as the
// list shows them, and the maturity and insured sums of the life contracts' tariff rows.
struct SVertragssummen {
    CCentSum beitraege;
    CCentSum ablaufsummen;
    CCentSum versicherungssummen;

    // Adds the annual premium of a contract with this gross premium and payment kind (Jahresbeitrag).
    void AddVertrag(double brutto, const std::string& zahlungsart);
};
