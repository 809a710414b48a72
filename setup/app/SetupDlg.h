#pragma once
// Setup's wizard: a frame with a top picture, a side picture, the page area and the buttons "Weiter >>"
// and "Setup abbrechen". One page at a time lives in the page area; it is made when shown and deleted when
// left. One step variable and the handler of "Weiter >>" drive the whole sequence:
//
//   installation: mode choice -> complete installation -> installed -> (account entry ->) account done -> final
//   uninstall:    mode choice -> uninstall ready -> uninstalled -> final
//
// The pages do their work inside "Weiter >>" and press it themselves (PressNext) when their work lets the
// sequence go on. Everything runs on the one GUI thread.

#include "setup/app/SetupWizard.h"

#include <QDialog>
#include <QPointer>

class CAbschlussDlg;
class CDeinstallationDlg;
class CInstallationsmodiDlg;
class CKomplettinstallationDlg;
class CKontoerstellungDlg;
class QContextMenuEvent;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

enum SetupStep {
    StepStart,           // wizard made, no page yet
    StepModeChoice,      // the mode page is shown
    StepCompleteOptions, // the complete installation's page is shown
    StepAccountEntry,    // the administrator account's page is shown
    StepUninstallReady,  // the uninstall page is shown
    StepInstalled,       // the complete installation runs or has finished
    StepAccountDone,     // an administrator was found or created
    StepUninstalled,     // the uninstall has started
    StepToFinal,         // no run mode chosen, or the clean-up declined: the final page follows
    StepFinal            // the final page is shown
};

class CSetupDlg : public QDialog, public CSetupWizard {
    Q_OBJECT
public:
    explicit CSetupDlg(QWidget* parent = nullptr);
    ~CSetupDlg() override;

    // Opens the log, checks the system and shows the mode page. False when the wizard cannot run (the error
    // box has been shown): the program ends.
    bool OnInitDialog();
    // OnInitDialog, then the wizard runs modally; Rejected at once when it cannot run.
    int DoModal();

    // The handler of "Weiter >>": acts by the step.
    void OnNext();
    // "Setup abbrechen": asks, and after an installation step offers the clean-up before the wizard closes.
    void OnCancel();

    void PressNext() override;
    void EnableNext(bool enable) override;
    void SetNextText(const CString& text) override;
    void EnableCancel(bool enable) override;
    void OfferCleanup() override;

    void ShowModePage();
    void ShowCompletePage();
    void ShowAccountPage();
    void ShowFinalPage();
    void ShowUninstallPage();

    SetupStep GetStep() const { return m_nStep; }
    // The page on show; null when none.
    QWidget* GetCurrentPage() const { return m_pCurrentPage; }

    // The wizard's menu (in place of a window menu, which a wizard without title bar lacks): "Inf&o über
    // Setup..." opens the About box. The caller owns the menu.
    QMenu* CreateContextMenu();

    // Escape and closing the window cancel as "Setup abbrechen" does, while that button is enabled.
    void reject() override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowPage(QWidget* page, int sideBitmap, SetupStep step);
    void DestroyCurrentPage();
    void PlaceOnScreen();
    void OnAbout();

    QLabel* m_pTopPicture;
    QLabel* m_pSidePicture;
    QWidget* m_pPageArea;
    QVBoxLayout* m_pPageLayout;
    QPushButton* m_pNext;
    QPushButton* m_pCancel;

    QPointer<CInstallationsmodiDlg> m_pModePage;
    QPointer<CKomplettinstallationDlg> m_pCompletePage;
    QPointer<CKontoerstellungDlg> m_pAccountPage;
    QPointer<CAbschlussDlg> m_pFinalPage;
    QPointer<CDeinstallationDlg> m_pUninstallPage;

    SetupStep m_nStep = StepStart;
    QPointer<QWidget> m_pCurrentPage;
};
