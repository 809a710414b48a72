/*
 * Runs the address dialog for a given pid and deletes a company through its service, showing a
 * failed read.
 */
#include "kalvor/customers/ListenDialoge.h"

#include "kalvor/customers/AdressdatenDlg.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/shell/TableErrorBox.h"

#include "gui/QtText.h"

namespace customers {

int RunAdressdatenDlg(int pid)
{
    CAdressdatenDlg dlg;
    dlg.m_nPid = pid;
    return dlg.DoModal();
}

short DeleteFirma(int fid, int id)
{
    std::string failedRead;
    const short code = CFirmenService().Delete(fid, id, &failedRead);
    // The message depends on this text, not on the code, which the caller must check.
    if (!failedRead.empty())
        ShowReadError(nullptr, ToQ(failedRead));
    return code;
}

} // namespace customers
