#pragma once
// CLineDetailDlg: the base of every line detail dialog (and of the dialogs that keep a contract's row the
// same way, such as the natural-hazard add-on and the riders). The row logic is CLineRecord
// (LineRecord.h: hand-over, row state, field table, existence check, grouped load, save in one
// transaction, delete); this class adds the dialog around it.
//
// A line dialog
//   1. derives from CLineDetailDlg with its table (a table of kContractLineTables), sets its caption and
//      object name, makes its controls (NewEdit, NewCombo, CNumberEdit, CDateField, check boxes, with the
//      object names the tests use) and hands its form to SetBody();
//   2. fills Fields() with one entry per column (column, kind, member, control, groups, flags);
//   3. for a line that computes a premium: SetPremiumLine(true) and keeps m_dBeitrag up to date;
//   4. wires its handlers with OnClickChange(button, ...) and OnLeaveChange(edit, ...): each takes the
//      controls into the members first (a failing field is reported and the handler does not run) and
//      shows the members afterwards;
//   5. optionally overrides the hooks: InitNewRow() (defaults of a row not stored yet, e.g. today for the
//      day of the act), LoadLine()/DeleteLine() (named after its table, calling
//      LoadGroups()/DeleteRow() and doing what its table needs beyond the
//      field table), DoDataExchange() (controls outside the field table; call the base first), and
//      AfterLoad() (set-up that depends on the loaded row).
//   6. registers itself: linedialogs::Register(code, RunLineDialog<CMyDlg>).
//
// What the frame does
//   Opening (OnInitDialog): existence check; state kRowStateExisting -> LoadLine(), else InitNewRow();
//   AfterLoad(); the numbers are shown disabled; the members are shown; what is shown counts as stored.
//   The dialog opens with the focus on its first field, and the buttons come last in the tab order (a
//   dialog that gave a field the focus in its constructor keeps its own order).
//   "Löschen" is enabled only for a stored row. When the existence check failed, its message has been
//   shown and "OK" and "Löschen" are disabled: saving might add a second row. The same for a contract
//   that is not stored (contract id below 1): its details have no row to go to.
//   "OK": the controls are taken (a failing field keeps the dialog open with the focus on it), the row is
//   saved in one transaction (insert then update, or the changed groups), and the dialog closes with
//   Accepted. Fields that another workstation changed meanwhile keep the stored value: the "konfliktBox"
//   names them, the dialog shows the stored row and stays open, and the next "OK" closes it. A failed save has been shown by the database wrappers; nothing is stored and the dialog stays
//   open with what was typed. A contract that another workstation deleted meanwhile is said in a HINWEIS
//   box; nothing is stored and the dialog closes as cancelled.
//   "Löschen": deletes the row by its key without asking; the dialog closes with Accepted when it was
//   deleted (the premium handed back is then 0) and stays open when there was no such row (100) or the
//   delete failed.
//   "Abbrechen" (and Escape): nothing is written; the premium goes back to the value loaded or last stored.
//
// Object names: "kundennr" (1337, "Kundennr"), "versnummer" (1336, "Versicherungsscheinnr:"), the buttons
// "ok", "cancel" ("Abbrechen"), "loeschen" ("Löschen"). Message boxes: "tableErrorBox" (a failed read),
// "dataExchangeBox" (a field that fails its check).
#include "gui/KalvorDialog.h"
#include "kalvor/shell/LineRecord.h"

#include <functional>

class QAbstractButton;
class QLayout;
class QLineEdit;
class QPushButton;

class CLineDetailDlg : public CKalvorDialog, public CLineRecord {
    Q_OBJECT
public:
    CLineDetailDlg(const char* table, QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // Controls to members (save true, with checks and their messages) or members to controls. False when
    // a field failed its check. quiet: see CDataExchange.
    bool UpdateData(bool save = true, bool quiet = false);

    // Runs change on the members: takes the controls, runs change, shows the members. Nothing happens when
    // a field fails its check, or while another change runs (its message box may take the focus).
    void Change(const std::function<void()>& change);
    // Change on each click of the button, or each time the edit loses the focus to another control (also
    // without typing).
    void OnClickChange(QAbstractButton* button, std::function<void()> change);
    void OnLeaveChange(QWidget* edit, std::function<void()> change);

    // An answer pair "Ja"/"Nein" (check boxes and their members): a click on one sets it and clears the
    // other, a second click leaves it set. onNein runs after "Nein" is set and empties what only "Ja"
    // makes sense with (texts "", counts "0", dates the fixed day the line writes there, or NullDate()
    // where it names none; see LineRecord.h): all of it is stored as such.
    void AnswerPair(QAbstractButton* ja, int& bJa, QAbstractButton* nein, int& bNein,
                    std::function<void()> onNein = {});
    // Leaving a detail of the "Ja" answer with something typed in it answers "Ja" (passing through an
    // empty field answers nothing).
    void AnswersJa(QLineEdit* detail, int& bJa, int& bNein);

    // After a save that stored the row: when it left fields as another workstation stored them, shows the
    // stored row and names those fields (the dialog stays open). Whether there were none.
    bool NoConflictsLeft();
    // Loads the row again and shows it; what it shows counts as shown (as on opening).
    void ShowStoredRow();

    QPushButton* LoeschenButton() const { return m_loeschen; }
    QPushButton* OkButton() const { return m_ok; }

public slots:
    void reject() override;

protected:
    // The dialog's form between the numbers and the buttons.
    void SetBody(QLayout* body);

    void OnInitDialog() override;
    virtual void DoDataExchange(CDataExchange& dx);
    virtual void InitNewRow() {}
    virtual void AfterLoad() {}
    virtual void OnOK();
    virtual void OnLoeschen();

private:
    void FocusFirstField();
    void ShowLoadedRow();

    QLineEdit* m_kundennr;
    QLineEdit* m_versnummer;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_loeschen;
    bool m_bInChange = false;
};

// The registry's runner of a line dialog: builds it without a parent, hands over the request, runs it
// modally and reads back what the line gives back, whichever button closed it.
template <class Dialog>
void RunLineDialog(SLineDetailsRequest& request)
{
    Dialog dialog;
    dialog.FromRequest(request);
    dialog.DoModal();
    dialog.ToRequest(request);
}
