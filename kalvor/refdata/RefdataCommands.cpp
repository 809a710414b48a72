#include "kalvor/refdata/RefdataCommands.h"

#include "kalvor/refdata/BetreuerDlg.h"
#include "kalvor/refdata/FirmenDlg.h"
#include "kalvor/refdata/HierarchieStufenDlg.h"
#include "kalvor/refdata/ProdukteDlg.h"
#include "kalvor/shell/CommandIds.h"
#include "kalvor/shell/CommandRegistry.h"
#include "kalvor/shell/WindowRegistry.h"

void RegisterRefdataParts()
{
    RegisterDialog<FirmenDlgRequest>([](const FirmenDlgRequest& request) {
        CFirmenDlg dlg;
        dlg.m_nMode = request.mode;
        dlg.FId = request.fid;
        return dlg.DoModal();
    });
    // Extras - Versicherungsgesellschaften: the insurers.
    SetCommandHandler(ID_EXTRAS_VERSICHERUNGSGESELLSCHAFTEN, [] {
        CFirmenDlg dlg;
        dlg.m_nMode = 1;
        dlg.DoModal();
    });
    // Extras - Hierarchie-Stufen: the levels, without a product.
    SetCommandHandler(ID_EXTRAS_HIERARCHIE_STUFEN, [] {
        CHierarchieStufenDlg dlg;
        dlg.DoModal();
    });
    // Extras - Produkte: the products with their commission parameters.
    SetCommandHandler(ID_EXTRAS_PRODUKTE, [] {
        CProdukteDlg dlg;
        dlg.DoModal();
    });
    // Extras - Betreuer: the advisers.
    SetCommandHandler(ID_EXTRAS_BETREUER, [] {
        CBetreuerDlg dlg;
        dlg.DoModal();
    });
}
