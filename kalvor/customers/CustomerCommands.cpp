#include "kalvor/customers/CustomerCommands.h"

#include "gui/QtText.h"
#include "kalvor/customers/AdressdatenDlg.h"
#include "kalvor/customers/AdresslisteDlg.h"
#include "kalvor/customers/KalvorDoc.h"
#include "kalvor/customers/KalvorView.h"
#include "kalvor/customers/KundeninfoPage.h"
#include "kalvor/customers/KundenlisteBar.h"
#include "kalvor/customers/KundennummerDlg.h"
#include "kalvor/customers/MitversichertePersonDlg.h"
#include "kalvor/customers/TelefonbuchDlg.h"
#include "kalvor/shell/CommandIds.h"
#include "kalvor/shell/CommandRegistry.h"
#include "kalvor/shell/WindowRegistry.h"

#include <QDialog>

#include <memory>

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
    // The phone book at one person, opened by the correspondence lists.
    RegisterDialog<TelefonbuchRequest>([](const TelefonbuchRequest& request) {
        CTelefonbuchDlg dlg(request.parent);
        dlg.pid = request.pid;
        return dlg.exec();
    });
    // The co-insured person of a life or health contract, opened by the personal lines.
    RegisterDialog<MitversichertePersonRequest>([](const MitversichertePersonRequest& request) {
        CMitversichertePersonDlg dlg;
        dlg.iVtId = request.vtId;
        dlg.m_nKdId = request.kdId;
        dlg.iLbId = request.lbId;
        dlg.iMtId = request.mtId;
        dlg.m_strKundennr = ToQ(request.kundennr);
        dlg.m_strVersnummer = ToQ(request.versnummer);
        dlg.m_strVorname = ToQ(request.vorname);
        dlg.m_strNamenszusatz = ToQ(request.namenszusatz);
        dlg.m_strNachname = ToQ(request.nachname);
        const int answer = dlg.DoModal() == QDialog::Accepted ? 1 : 0;
        if (answer && request.result)
            *request.result = {dlg.iMtId, dlg.m_strVorname.toStdString(), dlg.m_strNamenszusatz.toStdString(),
                               dlg.m_strNachname.toStdString()};
        return answer;
    });
    // A person with his address, opened by the advisers' dialog.
    RegisterDialog<AdressdatenDlgRequest>([](const AdressdatenDlgRequest& request) {
        CAdressdatenDlg dlg(request.parent);
        dlg.m_nPid = request.pid;
        const int answer = dlg.DoModal() == QDialog::Accepted ? 1 : 0;
        if (answer && request.result)
            *request.result = {dlg.m_nPid, dlg.m_strVorname.toStdString(), dlg.m_strNachname.toStdString(),
                               dlg.m_strNamenszusatz.toStdString()};
        return answer;
    });
    // The outgoing-mail list, which the outgoing-mail book shows for all customers.
    RegisterPage(kKundeninfoPage, [] { return std::make_unique<CKundeninfoPage>(); });
    AddFrameRegistrar([](IDocumentFrame& frame) { RegisterCustomerDocuments(frame); });
    // The customer list on the left of the main window; the user is logged in by then.
    AddFrameRegistrar([](IDocumentFrame& frame) { InstallKundenlisteBar(frame); });
}
