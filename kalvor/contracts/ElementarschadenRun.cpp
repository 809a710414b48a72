#include "kalvor/contracts/ElementarschadenRun.h"

#include "kalvor/contracts/ElementarschadenDlg.h"
#include "platform/TextFormat.h"

EElementarschadenResult RunElementarschaden(SElementarschadenRequest& request)
{
    CElementarschadenDlg dialog;
    dialog.m_nVtId = request.vtId;
    dialog.m_strKundennr = QString::fromStdString(request.kundennr);
    dialog.m_strVersnummer = QString::fromStdString(request.versnummer);
    dialog.m_strVersnummer2 = dialog.m_strVersnummer;
    dialog.m_werte.grundStueck = QString::fromStdString(request.grundstueck);
    if (dialog.DoModal() != QDialog::Accepted)
        return EElementarschadenResult::Cancelled;
    if (dialog.Deleted()) {
        request.beitrag = 0.0;
        return EElementarschadenResult::Deleted;
    }
    request.beitrag = Round2(dialog.m_werte.beitrag);
    return EElementarschadenResult::Saved;
}
