#pragma once
// CPersonDlg ("PERSON"): one person in a dialog of his own, for the contact persons and the recipient
// chooser. The caller sets the pid of a stored person (or leaves -1 for a new one), runs the dialog and,
// after Accepted, reads the pid and the output texts. "OK" saves the person (CPersonPanel::SavePerson)
// and closes; when the save fails, the failure has been shown and the dialog stays open with what was
// typed, so nothing is lost and the caller never takes an unsaved person. "Löschen " deletes the person
// and closes with Accepted, the pid -1 and Nachname empty. There is no cancel button: closing the window
// (or Escape) cancels.
//
// Object names: the dialog "PersonDlg", the frame "personendaten" with the panel "PersonPanel" in it,
// the buttons "ok" and "loeschen".
#include "gui/KalvorDialog.h"

#include <QString>

class CPersonPanel;

class CPersonDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CPersonDlg(QWidget* parent = nullptr);

    // The person shown; set before the dialog runs, read after it.
    int m_nPid = -1;
    // The panel's texts, copied when the dialog opens and after a save.
    QString m_strTelefonGesch;
    QString m_strNamenszusatz;
    QString m_strVorname;
    QString m_strAnrede;
    QString m_strNachname;

    CPersonPanel* Panel() const { return m_panel; }

protected:
    void OnInitDialog() override;

private:
    void OnOK();
    void OnLoeschen();
    void CopyOutputs();

    CPersonPanel* m_panel;
};
