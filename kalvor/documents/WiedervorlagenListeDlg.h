#pragma once
// CWiedervorlagenListeDlg: the resubmission list. The customer window shows it in its tab "Wiedervorlage"
// with that customer's resubmissions (mode 1); the resubmission window (CVorlageFrame) shows every
// customer's (mode -1). Both take it from the window registry as kWiedervorlagePage.
//
// Rows stand out by their due date: due today yellow with the due picture in the first column (and the
// list beeps once per fill when such a row is shown), overdue (or without a due date) grey, later light
// yellow. Resubmissions that are overdue but done are left out until "Alle anzeigen", which shows every
// customer's rows (mode 0) until it is pressed again.
//
// A resubmission belongs to its customer by his customer number: a customer without a readable number
// therefore has none in his tab (never the resubmissions of all others).
//
// The list is read again after each action of its own; the customer tab also follows the changes made
// elsewhere (AppEvents), the resubmission window is refreshed by the main frame (CVorlageFrame). "EMail"
// follows the options (e-mail switched on, a mail account to log on to) as soon as they are stored.
//
// Object names: the window "WiedervorlagenListeDlg", its grid "grid", the buttons "neu", "telefonat",
// "briefFax", "erledigt", "alleAnzeigen" and "email".
#include "kalvor/shell/KundenPage.h"

#include "gui/SimpleMAPI.h"
#include "platform/CString.h"

#include <functional>

class CFlexGrid;
class QPushButton;

class CWiedervorlagenListeDlg : public CKundenPage {
public:
    enum Column : long {
        kMarker = 0,
        kErledigenBis,
        kStichwort,
        kVertragsnummer,
        kKundennr,
        kErledigtAm,
        kWdId,       // hidden
        kDueKey,     // hidden: the due date's value "%f", empty without one
        kDoneKey,    // hidden: the done date's value "%f", empty when not done
        kPid,        // hidden
        kColumns
    };
    // Cell back colours (0xBBGGRR) of the columns 0 to 5.
    static constexpr long kColourDueToday = 0x00FFFF;
    static constexpr long kColourOverdue = 0xEAEAEA;
    static constexpr long kColourLater = 0xCEFFFF;

    CWiedervorlagenListeDlg();
    ~CWiedervorlagenListeDlg() override;

    // The customer (numeric KdId; -1 none) and the mode (1: his tab, -1: every customer's list).
    int m_nKdId = -1;
    int m_nMode = -1;

    void SetKunde(int kdId, int mode) override
    {
        m_nKdId = kdId;
        m_nKunde = kdId;
        m_nMode = mode;
    }
    void Refresh() override { FillGrid(); }

    // Reads the resubmissions into the grid.
    void FillGrid();

    CFlexGrid* Grid() const { return m_grid; }

    // The sound of a fill that shows a row due today (the system beep); tests listen here.
    static std::function<void()>& BeepSink();

protected:
    QWidget* OnCreate(QWidget* parent) override;
    void OnInitDialog() override;
    void OnDestroy() override;

private:
    void OnMouseDown();
    void OnDblClick();
    void OnNeu();
    void OnTelefonat();
    void OnBriefFax();
    void OnErledigt();
    void OnAlleAnzeigen();
    void OnEMail();
    // The key columns hidden, the rows sorted ascending by due date.
    void SortByDueDate();
    // True when a data row was clicked; else the message with the suffix.
    bool RowChosen(const char* suffix);
    // True when exactly one row is selected; else the message.
    bool OneRowSelected();
    void AnnounceChange();
    // Logs on to the mail account when e-mail is switched on, and enables "EMail" when that worked: at
    // opening and again whenever the options are stored.
    void SetUpMail();

    CFlexGrid* m_grid = nullptr;
    QPushButton* m_email = nullptr;
    // The customer as the tab gave him, kept for the dialogs (m_nKdId is used up by the first fill).
    int m_nKunde = -1;
    int m_nRememberedMode = -1;
    CString m_strKundennr;
    long m_nMouseRow = 0;
    long m_nMouseCol = 0;
    bool m_bAnnouncing = false;
    // Logged on at opening and after the options changed, when e-mail is switched on; "EMail" is enabled
    // then. Each sending reads the account again.
    CSimpleMAPI m_mapi;
    bool m_bMapi = false;
};
