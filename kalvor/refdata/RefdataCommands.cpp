#include "kalvor/refdata/RefdataCommands.h"

#include "kalvor/refdata/FirmenDlg.h"
#include "kalvor/shell/CommandRegistry.h"
#include "kalvor/shell/WindowRegistry.h"

namespace {

// Extras - Versicherungsgesellschaften: the insurers.
constexpr unsigned int kCommandVersicherungsgesellschaften = 32776;

} // namespace

void RegisterRefdataParts()
{
    RegisterDialog<FirmenDlgRequest>([](const FirmenDlgRequest& request) {
        refdata::CFirmenDlg dlg;
        dlg.m_nMode = request.mode;
        dlg.FId = request.fid;
        return dlg.DoModal();
    });
    SetCommandHandler(kCommandVersicherungsgesellschaften, [] {
        refdata::CFirmenDlg dlg;
        dlg.m_nMode = 1;
        dlg.DoModal();
    });
}
