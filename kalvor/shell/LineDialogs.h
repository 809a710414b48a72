#pragma once
// The detail dialogs of the lines of insurance, by line code (Produkte.iDtId: 1 motor, 2 household
// contents, 3 liability, 4 legal expenses, 5 residential building, 6 breakdown cover, 7 life,
// 8 accident, 9 health). The contract editor opens the dialog of its product's line without knowing
// it: the subsystem that owns a line registers its dialog at start (RegisterContractParts(),
// RegisterPersonalParts()), and the editor fills one request and reads it back.
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/domain/LebenVariante.h"

#include <functional>
#include <optional>
#include <string>

// What the contract editor hands to a line dialog and reads back after it, whichever button closed it.
struct SLineDetailsRequest {
    int lineCode = 0;
    int vtId = -1;              // the stored contract (Vertragsdaten.VtId)
    int kdId = -1;              // its customer (Kunden.KdId)
    std::string kundennr{};     // the customer number and the policy number as the editor shows them
    std::string versnummer{};
    // In: the contract's net premium as the line takes it (LinienbeitragFuerDetails: per payment, for a
    // year for household contents, 0 for the lines that take none). Out: the line's premium for the lines
    // that compute one; the lines that compute none leave it as it came.
    double premium = 0.0;
    // In: whether that net is marked typed (TypedMarks.h): a line window that shows it as its total holds the
    // total typed only then.
    bool premiumTyped = false;
    // The life line's kind, from the product's name (LebenVarianteOf).
    int lebenVariante = 1;
    // In: the contract as the editor read it (or last stored it), for a line that hands its premium back: a
    // save of the line that changes its premium is refused while the contract's net or gross, changed at
    // another workstation since, is typed there. None: no such check (a dialog opened by another dialog).
    std::optional<SVertrag> contractRead{};
    // Out, for the lines that compute a premium: once the dialog stored its row, premium is the line's
    // premium as stored after that save (merged with or refused against another workstation's change), and
    // premiumBefore the premium as stored just before the dialog's first write (none: no row then).
    std::optional<double> premiumBefore{};
    // Out, with contractRead: whether the dialog wrote its row (none: not told, taken as written).
    std::optional<bool> rowWritten{};
};

namespace linedialogs {

using Runner = std::function<void(SLineDetailsRequest&)>;

// Registers the dialog of a line code (a later registration replaces an earlier).
void Register(int lineCode, Runner run);
// Whether a dialog is registered for the line code.
bool Has(int lineCode);
// Runs the line's dialog modally on the request; false when none is registered (nothing ran).
bool Run(SLineDetailsRequest& request);

} // namespace linedialogs
