/*
 * Applies the effect of one handler to a motor contract and tells the caller whether the total
 * premium has to be computed again. ApplyKfzHandler notes the four premiums, lets Apply change the
 * contract in place and compares afterwards. Much of Apply keeps full and partial comprehensive
 * cover apart, emptying one side through ClearVollkasko or ClearTeilkasko when the other is
 * chosen. KfzGesamtbeitrag computes the total but stores it nowhere, so that step is the caller's.
 */
#include "kalvor/domain/KfzVersicherungRules.h"

#include "kalvor/domain/LineTotals.h"

namespace {

// Full comprehensive's details and premium.
void ClearVollkasko(SKfzVertrag& v)
{
    // The Vollkasko box is not touched here. Zeroing Beitrag2 below is what makes ApplyKfzHandler
    // report a change when partial cover displaces a full cover with a premium.
    v.VollkaskoEur = 0.0;
    v.SowieEur = 0.0;
    v.Vollsowie = 0;
    v.VollAusschlussSB = 0;
    v.Wegfahrsperre.clear();
    v.Beitrag2 = 0.0;
}

// Partial comprehensive's details and premium (the box Teilkasko itself is the handler's business).
void ClearTeilkasko(SKfzVertrag& v)
{
    v.zuschlagTeile = 0.0;
    v.WertFz = 0.0;
    v.Beitrag3 = 0.0;
    v.Teilsb150 = 0;
    v.TeilohneSB = 0;
}

// Makes the boxes a choice of one. It ticks whatever the previous state was, so a second click
// cannot leave the group empty.
void Only(int& ticked, int& other1, int& other2)
{
    ticked = 1;
    other1 = 0;
    other2 = 0;
}

// Whether the handler decides a cover by a premium; these always recompute the total.
bool RecomputesAlways(EKfzHandler handler)
{
    switch (handler) {
    // If Beitrag1 was edited from 100 to 120 before the call, the comparison in ApplyKfzHandler
    // sees 120 on both sides, so these handlers must answer true without it.
    case EKfzHandler::Vollkasko:
    case EKfzHandler::Teilkasko:
    case EKfzHandler::Beitrag1:
    case EKfzHandler::Beitrag2:
    case EKfzHandler::Beitrag3:
    case EKfzHandler::Beitrag4:
        return true;
    default:
        return false;
    }
}

void Apply(SKfzVertrag& v, EKfzHandler handler)
{
    // Fills the third place of Only for groups of two boxes; its value is dropped.
    int unused = 0;
    switch (handler) {
    case EKfzHandler::Privat:
        v.Privat = 1;
        v.Gewerblich = 0;
        break;
    case EKfzHandler::Gewerblich:
        // The discounts of private use do not apply to a vehicle used in trade.
        v.Gewerblich = 1;
        v.Privat = v.Garage = v.VN_Partner = v.Wohneigentum = v.VN_Halter = v.BNachlass = 0;
        break;
    case EKfzHandler::KuendAntrag:
        Only(v.KuendAntrag, v.KuendVers, unused);
        break;
    case EKfzHandler::KuendVers:
        Only(v.KuendVers, v.KuendAntrag, unused);
        break;
    case EKfzHandler::KH_Plus:
        Only(v.KH_Plus, v.Pauschal, v.Mindestdeck);
        break;
    case EKfzHandler::Pauschal:
        Only(v.Pauschal, v.KH_Plus, v.Mindestdeck);
        break;
    case EKfzHandler::Mindestdeck:
        Only(v.Mindestdeck, v.KH_Plus, v.Pauschal);
        break;
    case EKfzHandler::Pauschsystem:
        Only(v.Pauschsystem, v.Platzsystem, unused);
        break;
    case EKfzHandler::Platzsystem:
        Only(v.Platzsystem, v.Pauschsystem, unused);
        break;
    case EKfzHandler::Vollkasko:
        if (v.Vollkasko)
            ClearTeilkasko(v);
        else
            ClearVollkasko(v);
        // Needed after both branches, because ClearTeilkasko leaves the Teilkasko box alone and
        // the other branch does not touch partial cover at all.
        v.Teilkasko = v.Teilsb150 = v.TeilohneSB = 0;
        break;
    case EKfzHandler::Vollsowie:
        if (v.Vollsowie) {
            ClearTeilkasko(v);
            v.Teilkasko = v.VollAusschlussSB = 0;
            v.Vollkasko = 1;
        } else {
            v.Vollkasko = 0;
        }
        break;
    case EKfzHandler::VollAusschlussSB:
        // This box is set without testing its state, so clicking it again leaves it ticked.
        // SowieEur goes together with Vollsowie, while VollkaskoEur and Beitrag2 stay.
        ClearTeilkasko(v);
        v.SowieEur = 0.0;
        v.Teilkasko = v.Vollsowie = 0;
        v.VollAusschlussSB = v.Vollkasko = 1;
        break;
    case EKfzHandler::Teilkasko:
        if (v.Teilkasko)
            ClearVollkasko(v);
        else
            ClearTeilkasko(v);
        v.Vollkasko = v.Vollsowie = v.VollAusschlussSB = 0;
        break;
    case EKfzHandler::Teilsb150:
        // Only ticking acts: it displaces full cover and the other deductible box, TeilohneSB.
        // Unticking leaves Teilkasko and its premium as they are.
        if (v.Teilsb150) {
            ClearVollkasko(v);
            v.Vollkasko = v.TeilohneSB = 0;
            v.Teilkasko = 1;
        }
        break;
    case EKfzHandler::TeilohneSB:
        if (v.TeilohneSB) {
            ClearVollkasko(v);
            v.Vollkasko = v.Teilsb150 = 0;
            v.Teilkasko = 1;
        }
        break;
    case EKfzHandler::Wegfahrsperre:
        ClearTeilkasko(v);
        v.Teilkasko = v.VollAusschlussSB = 0;
        v.Vollkasko = 1;
        break;
    case EKfzHandler::Beitrag1:
        if (v.Beitrag1 > 0.0) {
            v.KH_Plus = 1;
        } else {
            v.KH_Plus = v.Pauschal = v.Mindestdeck = 0;
            v.Typklasse.clear();
            v.SFS_Klasse.clear();
            v.Beitragssatz.clear();
            v.Typklasse1.clear();
            v.SFS_Klasse1.clear();
            v.Beitragssatz1.clear();
        }
        break;
    case EKfzHandler::Beitrag2:
        if (v.Beitrag2 > 0.0) {
            v.Vollkasko = 1;
        } else {
            ClearVollkasko(v);
            v.Vollkasko = 0;
        }
        // Also runs for a premium of 0, which therefore empties both covers, whereas Beitrag3 at 0
        // empties partial cover only.
        ClearTeilkasko(v);
        v.Teilkasko = v.VollAusschlussSB = 0;
        break;
    case EKfzHandler::Beitrag3:
        if (v.Beitrag3 > 0.0) {
            v.Teilkasko = 1;
            ClearVollkasko(v);
        } else {
            ClearTeilkasko(v);
            v.Teilkasko = 0;
        }
        break;
    case EKfzHandler::Beitrag4:
        // A premium other than 0 ticks neither Pauschsystem nor Platzsystem; that choice stays
        // with their own handlers.
        if (v.Beitrag4 == 0.0) {
            v.Tod = v.Invalide = v.Tagegeld = v.Krankengeld = 0.0;
            v.Pauschsystem = v.Platzsystem = 0;
        }
        break;
    case EKfzHandler::VollkaskoEur:
    case EKfzHandler::SowieEur:
        // Only the amount belonging to the handler decides: for SowieEur, 500 ticks Vollkasko and
        // 0 unticks it, whatever VollkaskoEur holds.
        v.Vollkasko = (handler == EKfzHandler::VollkaskoEur ? v.VollkaskoEur : v.SowieEur) > 0.0 ? 1 : 0;
        ClearTeilkasko(v);
        v.Teilkasko = v.VollAusschlussSB = 0;
        break;
    case EKfzHandler::zuschlagTeile:
        // ClearTeilkasko must not be called here or for WertFz, as it would wipe the amount that
        // was just entered.
        v.Teilkasko = v.zuschlagTeile > 0.0 ? 1 : 0;
        ClearVollkasko(v);
        v.Vollkasko = 0;
        break;
    case EKfzHandler::WertFz:
        ClearVollkasko(v);
        v.Vollkasko = 0;
        v.Teilkasko = v.WertFz > 0.0 ? 1 : 0;
        break;
    }
}

} // namespace

double KfzGesamtbeitrag(const SKfzVertrag& v)
{
    // Four arguments select the overload taking the premiums one by one, so this is no recursion.
    return KfzGesamtbeitrag(v.Beitrag1, v.Beitrag2, v.Beitrag3, v.Beitrag4);
}

bool ApplyKfzHandler(SKfzVertrag& v, EKfzHandler handler)
{
    // Must be copied before Apply runs. Ticking Teilsb150 with Beitrag2 at 300 sets it to 0 and
    // returns true; with Beitrag2 already 0 the result is false.
    const double before[] = {v.Beitrag1, v.Beitrag2, v.Beitrag3, v.Beitrag4};
    Apply(v, handler);
    // Exact comparison is enough, because Apply either leaves a premium as it is or sets it to 0.
    const bool premiumChanged =
        before[0] != v.Beitrag1 || before[1] != v.Beitrag2 || before[2] != v.Beitrag3 || before[3] != v.Beitrag4;
    return premiumChanged || RecomputesAlways(handler);
}
