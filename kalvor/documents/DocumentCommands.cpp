#include "kalvor/documents/DocumentCommands.h"

#include "kalvor/documents/AuswertungslistenDlg.h"
#include "kalvor/documents/PostausgangDlg.h"
#include "kalvor/documents/PostausgangsbuchDlg.h"
#include "kalvor/documents/ReportView.h"
#include "kalvor/documents/LetterPreparation.h"
#include "kalvor/shell/CommandIds.h"
#include "kalvor/documents/VertragsverwaltungDlg.h"
#include "kalvor/documents/WiedervorlageDlg.h"
#include "kalvor/documents/WiedervorlagenListeDlg.h"
#include "kalvor/shell/CommandRegistry.h"
#include "kalvor/shell/WindowRegistry.h"

namespace {

// The marked addressees become the merge records of the letter-template database, then the template is
// chosen.
int RunBriefauswahl(const BriefauswahlRequest& request)
{
    std::vector<SBriefAdressat> adressaten;
    for (const SBriefEmpfaenger& empfaenger : request.empfaenger)
        adressaten.push_back({.pid = empfaenger.pid, .id = empfaenger.id, .fid = empfaenger.fid});
    return PrepareLetter(request.parent, adressaten);
}

} // namespace

void RegisterDocumentParts()
{
    RegisterDialog<PostausgangDlgRequest>([](const PostausgangDlgRequest& request) {
        CPostausgangDlg dlg(request.parent);
        dlg.m_nKdIn = request.kdIn;
        dlg.m_nKdId = request.kdId;
        return dlg.DoModal();
    });
    RegisterDialog<BriefauswahlRequest>(RunBriefauswahl);
    RegisterDialog<WiedervorlageDlgRequest>([](const WiedervorlageDlgRequest& request) {
        CWiedervorlageDlg dlg(request.parent);
        dlg.m_nWdId = request.wdId;
        dlg.m_nKdId = request.kdId;
        dlg.m_nMode = request.mode;
        return dlg.DoModal();
    });
    // The dialog bar's "Postausgang": the outgoing-mail book.
    SetCommandHandler(ID_DIALOGLEISTE_POSTAUSGANG, [] {
        CPostausgangsbuchDlg dlg;
        dlg.DoModal();
    });
    // The dialog bar's "Auswertungen": the contract evaluation.
    SetCommandHandler(ID_DIALOGLEISTE_AUSWERTUNGEN, [] {
        CAuswertungslistenDlg dlg;
        dlg.DoModal();
    });
    RegisterDialog<VertragsverwaltungRequest>([](const VertragsverwaltungRequest& request) {
        CVertragsverwaltungDlg dlg(request.parent);
        dlg.m_strStartordner = CString(request.folder.c_str());
        return dlg.DoModal();
    });
    // The resubmission list of the customer tab and of the resubmission window.
    RegisterPage(kWiedervorlagePage, [] { return std::make_unique<CWiedervorlagenListeDlg>(); });
    // After the customer kind's registrar: the report kind comes second.
    AddFrameRegistrar([](IDocumentFrame& frame) { RegisterReportDocuments(frame); });
}
