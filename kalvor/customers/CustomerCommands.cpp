#include "kalvor/customers/CustomerCommands.h"

#include "kalvor/customers/AdresslisteDlg.h"
#include "kalvor/customers/KalvorDoc.h"
#include "kalvor/customers/KalvorView.h"
#include "kalvor/customers/KundenlisteBar.h"
#include "kalvor/customers/KundennummerDlg.h"
#include "kalvor/customers/TelefonbuchDlg.h"
#include "kalvor/shell/CommandIds.h"
#include "kalvor/shell/CommandRegistry.h"
#include "kalvor/shell/WindowRegistry.h"

void RegisterCustomerParts()
{
    // Extras - Kundennummer: the counter of the customer numbers.
    SetCommandHandler(ID_EXTRAS_KUNDENNUMMER, [] {
        CKundennummerDlg dlg;
        dlg.exec();
    });
    SetCommandHandler(ID_DIALOGLEISTE_ADRESSEN, [] {
        CAdresslisteDlg dlg;
        dlg.exec();
    });
    SetCommandHandler(ID_DIALOGLEISTE_TELEFONBUCH, [] {
        CTelefonbuchDlg dlg;
        dlg.exec();
    });
    AddFrameRegistrar([](IDocumentFrame& frame) { RegisterCustomerDocuments(frame); });
    // The customer list on the left of the main window; the user is logged in by then.
    AddFrameRegistrar([](IDocumentFrame& frame) { InstallKundenlisteBar(frame); });
}
