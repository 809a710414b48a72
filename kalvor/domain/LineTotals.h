#pragma once
// The totals of the lines' detail dialogs: each is the sum of the premiums the dialog shows, added in cents
// (CentTotal), so that the total shown below them is what adding them by hand gives.
#include <span>

// Accident: a person's total, the premiums of the person's rows; the overall net premium, the persons'
// totals.
double UnfallPersonSumme(std::span<const double> praemien);
double UnfallGesamtPraemie(std::span<const double> personenSummen);

// Health: the contributions of insured person A and those of insured person B.
double KrankenGesamtbeitrag(std::span<const double> beitraegeA, std::span<const double> beitraegeB);

// Life: the riders' total (accident rider, term rider, disability rider), and the contract's total, the
// riders' total and the premium of the tariff's panel.
double ZusatzGesamtbeitrag(double uzvBeitrag, double risikoBeitrag, double buzBeitrag);
double LebenGesamtbeitrag(double zusatzBeitrag, double tarifBeitrag);

// Liability: the premiums of the variants, the supplements, the animal owner, the house and land owner and
// the water damage (claim totals, rent value and area are no premiums).
double HaftpflichtGesamtbeitrag(std::span<const double> praemien);

// Motor: the premiums of the four covers.
double KfzGesamtbeitrag(double beitrag1, double beitrag2, double beitrag3, double beitrag4);
