/*
 * Carries a plain request into one of two modal dialogs and brings the outcome back. Ids and
 * contract numbers are copied in before the dialog runs; only the riders' premium comes back,
 * through the same request.
 */
#include "kalvor/personal/LifeSubDialogs.h"

#include "kalvor/domain/Totals.h"
#include "kalvor/personal/PortfolioDlg.h"
#include "kalvor/personal/ZusatzVersicherungenDlg.h"

#include <QDialog>

ELifeSubDialogResult RunZusatzVersicherungen(SLifeSubDialogRequest& request)
{
    SLineDetailsRequest line;
    // The code under which RegisterPersonalParts registers the life line.
    line.lineCode = 7;
    line.vtId = request.vtId;
    line.kdId = request.kdId;
    line.kundennr = request.kundennr;
    line.versnummer = request.versnummer;
    CZusatzVersicherungenDlg dialog;
    dialog.FromRequest(line);
    if (dialog.DoModal() != QDialog::Accepted)
        return ELifeSubDialogResult::Cancelled;
    // A delete also closes the dialog as accepted, so it is told apart before the premium is read.
    if (dialog.Deleted()) {
        request.beitrag = 0.0;
        return ELifeSubDialogResult::Deleted;
    }
    request.beitrag = CentAmount(dialog.m_dBeitrag);
    return ELifeSubDialogResult::Saved;
}

void RunPortfolio(const SLifeSubDialogRequest& request)
{
    CPortfolioDlg dialog;
    dialog.m_nVtId = request.vtId;
    dialog.m_nKdId = request.kdId;
    dialog.m_strKundennr = QString::fromStdString(request.kundennr);
    dialog.m_strVersnummer = QString::fromStdString(request.versnummer);
    dialog.DoModal();
}
