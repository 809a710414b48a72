#include "kalvor/customers/ListenDialoge.h"

#include "kalvor/addresses/CompanyService.h"
#include "kalvor/customers/AdressdatenDlg.h"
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
    const short code = CCompanyService().Delete(fid, id, &failedRead);
    if (!failedRead.empty())
        ShowReadError(nullptr, ToQ(failedRead));
    return code;
}

} // namespace customers
