#pragma once
// CWiedervorlageDlg: one resubmission (a row of Wiedervorlagen): a dated follow-up with keyword, note, due
// date, done date, the customer and contract numbers it concerns, the adviser in charge and its recipient,
// chosen in the address chooser in the group box "Wem ??".
//
// A stored resubmission is written field by field: leaving a changed field (a date field too) or choosing
// an adviser writes that column at once, and the resubmission's calendar event follows a write that
// worked. A new due date after the done date makes the resubmission open again (done date 1999-01-01).
// The dates are typed (or picked) in date fields; a day outside the field's range, or text that is no day,
// is refused with its message when the field is left and by OK, and is not written.
// Only what this user changed is written: a field another workstation changed meanwhile stays as stored,
// is named in "konfliktBox" and shown as stored, and OK then keeps the dialog open.
//
// There is no cancel: OK, Escape and the close box all check and save. A recipient needs a keyword; no
// recipient is asked about. A stored day outside a date field's range (written by a workstation whose clock
// ran ahead) is shown and kept. A close whose save was refused (a check, the database) asks whether the
// dialog closes unsaved ("nichtGespeichertBox"). The recipient's address, the recipient's link to it and the resubmission are
// stored in one transaction; a save that failed keeps the dialog open with what was typed. An address or
// link of the recipient that another workstation changed meanwhile is named in "konfliktBox" once the
// transaction has ended, and the dialog stays open; an address another workstation deleted is not stored
// again, nor the resubmission with it ("adresseGeloeschtBox"). A new resubmission of a customer is stored
// under a lock on his row: for a customer another workstation deleted meanwhile nothing is stored,
// "kundeGeloeschtBox" says so and the dialog closes without saving again. A new
// resubmission gets its calendar event once it was inserted. OK and "Löschen" tell the open resubmission
// lists (AppEvents) once what they did has worked.
//
// Object names: the dialog "WiedervorlageDlg"; "kundennummer", "vertragsnummer", "stichwort", "notiz",
// "erledigenBis", "erledigtAm", "betreuer", the group box "wem" with the chooser "AdressauswahlPanel"; the
// buttons "ok", "brief", "email", "loeschen". Message boxes: "keinEmpfaengerBox", "stichwortBox",
// "keinEmpfaengerEmailBox", "emailLadenBox", "keineEmailBox", "empfaengerNichtAkzeptiert", "fehlerBox",
// "konfliktBox", "adresseGeloeschtBox", "kundeGeloeschtBox".
#include "gui/KalvorDialog.h"
#include "gui/RowState.h"
#include "gui/SimpleMAPI.h"
#include "kalvor/data/WiedervorlagenService.h"

#include "platform/CString.h"
#include "platform/OleDateTime.h"

#include <optional>

class CAdressauswahlPanel;
class CDateField;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CWiedervorlageDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CWiedervorlageDlg(QWidget* parent = nullptr);
    ~CWiedervorlageDlg() override;

    // Set by the opener: the resubmission (-1: a new one; -9 once deleted), its recipient (-1: none), the
    // customer whose current number a new resubmission gets (-1: none) or the number itself, and the mode
    // (1: opened from that customer's own list, the number stays read-only).
    int m_nWdId = -1;
    int m_nPid = -1;
    int m_nFid = -1;
    int m_nKdId = -1;
    CString m_strKundennummerVorgabe;
    int m_nMode = -1;

    // The values of the resubmission while the dialog runs.
    int m_nBeId = -1;
    int m_nAdresseId = -1;
    CString m_strKundennummer;
    CString m_strVertragsnummer;
    CString m_strStichwort;
    CString m_strNotiz;
    COleDateTime m_ErledigenBis;
    COleDateTime m_ErledigtAm;

    // Runs the dialog modally; QDialog::Accepted when it was saved with OK.
    int DoModal();

    void LoadWiedervorlage();
    // Writes what changed to the stored resubmission and, when that worked, to its calendar event. The
    // write's code (100 when the resubmission is gone).
    short UpdateWiedervorlage();
    // After a save with fields another workstation had changed: the stored resubmission shown, its
    // calendar event following it, and "konfliktBox" naming the fields.
    void ShowStored(const SEditConflicts& conflicts);
    // Inserts the resubmission (nothing when it holds nothing worth storing: 100); after success the row
    // state is 2562. The wrapper's code.
    short InsertWiedervorlage();
    // The save: the recipient question, the recipient's address and the insert or update in one
    // transaction, then the calendar. False when the save was cancelled at the question or failed.
    bool SaveWiedervorlage();
    // Takes the controls and the recipient, requires a keyword for a recipient and saves.
    bool ValidateWiedervorlage();
    // After a save that found a row deleted at another workstation (gone says which): asks whether the
    // dialog closes without storing; true for "Ja". mayChooseAnew: another recipient or address would do.
    bool AskCloseUnsaved(const QString& gone, bool mayChooseAnew);
    void DeleteWiedervorlage();

    int GetRowState() const { return m_nRowState; }
    QPushButton* EMailButton() const { return m_email; }

protected:
    void accept() override;
    void reject() override;

private:
    void OnInitDialog() override;
    void FillBetreuer();
    void SetUpMail();
    // Between the members and the controls: true takes the controls' values, and false when a date field
    // holds no day it takes (its message was shown, the focus is on it; the members keep their days).
    bool UpdateData(bool save);
    // The controls' values and the chooser's recipient into the members; false as UpdateData.
    bool TakeControls();
    SWiedervorlage Current() const;
    // A stored resubmission: writes the member's change at once (a new one only keeps it).
    void WriteField();
    void OnErledigenBisChanged();
    void OnBrief();
    void OnEMail();
    // Calendar follows of a stored resubmission.
    void CreateTermin();
    void UpdateTermin();

    int m_nRowState = kRowStateNew;
    // The first due day the field takes: today, or an overdue resubmission's own day. The last one is
    // 01.01.2100; a done day lies from 01.01.1999 (not done) to today.
    COleDateTime m_ErledigenAb;
    // The row as it was loaded or last written: an update writes only what differs from it.
    std::optional<SWiedervorlage> m_loaded;
    // True while the members are put into the controls: their change signals are no user's edits.
    bool m_bFilling = false;
    // The last save ended at the recipient question (Cancel), not in a failure.
    bool m_bSaveCancelled = false;
    // The last save showed what is stored instead of what was typed, or asked whether to leave unsaved.
    bool m_bAnswered = false;
    CSimpleMAPI m_mapi;
    bool m_bMapi = false;

    QLineEdit* m_kundennummer;
    QLineEdit* m_vertragsnummer;
    QLineEdit* m_stichwort;
    QPlainTextEdit* m_notiz;
    CDateField* m_erledigenBis;
    CDateField* m_erledigtAm;
    QComboBox* m_betreuer;
    QGroupBox* m_wem;
    QPushButton* m_email;
    CAdressauswahlPanel* m_empfaenger = nullptr;
};
