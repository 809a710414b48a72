#pragma once
// Setup's process-wide state and what a page of the wizard may ask of the wizard that shows it.
//
// The pages do their work when "Weiter >>" is pressed and press it themselves when their work lets the
// sequence go on; they reach the wizard only through g_pSetupDlg, so that a page can be shown and tested
// without the wizard around it.

#include "platform/CString.h"

class QKeyEvent;

// The run mode the mode page chose; the uninstall sets RunModeRemoved when it has finished, and Setup
// then starts the installation remover at its end.
enum SetupRunMode { RunModeNone = 0, RunModeComplete, RunModeUpdate, RunModeRemove, RunModeRemoved };

extern int g_nRunMode;        // a SetupRunMode, RunModeNone at start
extern int g_nWordVersion;    // 0-based index of the word processor version chosen on the mode page
extern int g_bRestartNeeded;  // never set here: installed packages need no restart
extern int g_bUninstallSwitch; // the command line holds "-UNINSTALL" (any case)

class CSetupWizard {
public:
    virtual ~CSetupWizard() = default;

    // Runs the wizard's "Weiter >>" handler, only while that button is enabled.
    virtual void PressNext() = 0;
    virtual void EnableNext(bool enable) = 0;
    virtual void SetNextText(const CString& text) = 0;
    virtual void EnableCancel(bool enable) = 0;
    // The clean-up question after a failed or cancelled installation.
    virtual void OfferCleanup() = 0;
};

// The running wizard; null while none runs.
extern CSetupWizard* g_pSetupDlg;

// Return or Enter on a page presses "Weiter >>", as a dialog's default button would. True when the key
// was one of them: the event is then taken.
bool PressNextOnReturn(QKeyEvent* event);
