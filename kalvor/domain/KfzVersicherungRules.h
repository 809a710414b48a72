#pragma once
// What the motor dialog's clicks, list choice and left fields do to its values, without a window: the
// covers exclude each other (full comprehensive includes partial comprehensive, so a contract has one of
// the two), each pair or triple of alternatives keeps one box ticked, and a premium left at 0 clears its
// cover's details.
//
// The total follows the premiums: a handler that changes one of the four premiums, or that decides a
// cover by its premium, recomputes it; a total the user typed stands until then.
#include "kalvor/domain/KfzVertrag.h"

enum class EKfzHandler {
    // Clicks; a box's value is the one the click left it with.
    Privat,
    Gewerblich,
    KuendAntrag,
    KuendVers,
    KH_Plus,
    Pauschal,
    Mindestdeck,
    Pauschsystem,
    Platzsystem,
    Vollkasko,
    Vollsowie,
    VollAusschlussSB,
    Teilkasko,
    Teilsb150,
    TeilohneSB,
    // A choice in the list "Wegfahrsperre".
    Wegfahrsperre,
    // Leaving an amount field.
    Beitrag1,
    Beitrag2,
    Beitrag3,
    Beitrag4,
    VollkaskoEur,
    SowieEur,
    zuschlagTeile,
    WertFz,
};

// The four premiums added in cents, each as it is shown.
double KfzGesamtbeitrag(const SKfzVertrag& v);

// Applies the handler to the values. True when the total must follow (the window's total may have
// been typed over, so it is not among the values).
bool ApplyKfzHandler(SKfzVertrag& v, EKfzHandler handler);
