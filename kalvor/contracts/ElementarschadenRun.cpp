/*
 * Runs the add-on dialog for a contract and reads its stored premium without opening it. The
 * request supplies the keys and texts and receives the premium back.
 */
#include "kalvor/contracts/ElementarschadenRun.h"

#include "kalvor/contracts/ElementarschadenDlg.h"
#include "kalvor/data/LineRowService.h"
#include "kalvor/domain/Totals.h"

EElementarschadenResult RunElementarschaden(SElementarschadenRequest& request)
{
    CElementarschadenDlg dialog;
    dialog.m_nVtId = request.vtId;
    dialog.m_nKdId = request.kdId;
    dialog.m_strKundennr = QString::fromStdString(request.kundennr);
    dialog.m_strVersnummer = QString::fromStdString(request.versnummer);
    dialog.m_strVersnummer2 = dialog.m_strVersnummer;
    // Must be set before DoModal, so that a new row can start with the opener's property.
    dialog.m_werte.grundStueck = request.grundstueck;
    if (dialog.DoModal() != QDialog::Accepted)
        return EElementarschadenResult::Cancelled;
    // A deletion also closes the dialog as accepted, so it has to be tested before the premium is
    // taken over.
    if (dialog.Deleted()) {
        request.beitrag = 0.0;
        return EElementarschadenResult::Deleted;
    }
    request.beitrag = CentAmount(dialog.m_werte.beitrag);
    return EElementarschadenResult::Saved;
}

bool ReadElementarschadenBeitrag(int vtId, double* beitrag, SDataFailure* failure)
{
    CLineRowService addOn("Elementar");
    bool found = false;
    int key = -1;
    LineCells cells{{"Beitrag", SRowValue::Null(ERowValue::Double)}};
    // Load runs only for a row that Find has found; without one the cell is never used and the
    // premium becomes 0.
    if (addOn.Find(vtId, &found, &key) != kResultOk || (found && addOn.Load(key, cells, &found) != kResultOk)) {
        *failure = addOn.LastFailure();
        return false;
    }
    *beitrag = found && !cells[0].value.null ? cells[0].value.amount : 0.0;
    return true;
}
