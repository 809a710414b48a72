#pragma once
// CAdressdatenDlg ("Adressdaten"): one private person with his postal address, the person panel over the
// address panel. The address list and the phone book open it for a stored person or, with pid -1, for a
// new private address; the adviser dialog opens it too.
//
// The caller sets m_nPid (-1 for a new person), runs the dialog and reads m_nPid and the names after
// Accepted. "OK" stores the address (under the address panel's sharing rule, the person as its owner)
// and the person linked to it, in one transaction. A person the dialog loaded is saved into his own row
// whatever his names become; a new one is looked up by his names first. A new person needs a surname,
// and a save that fails has been shown by the database wrappers and stored nothing: in both cases the
// dialog stays open with what was typed. "Abbrechen" writes nothing.
//
// "Löschen" asks, then deletes the customer of the person through the customer list (the main frame's
// DeleteKunde, with the customer's contracts) and the person himself; a customer that could not be
// deleted keeps his person. The address goes too when nothing refers to it any more, also after "Nein".
// Both ways close with Accepted; after a delete m_nPid is -1.
//
// Object names: the dialog "AdressdatenDlg"; the frames "personendaten" (person panel) and "adresse"
// (address panel); the buttons "ok", "abbrechen", "loeschen". Message boxes: "nachnameBox",
// "loeschenBox", "kundeNichtGeloeschtBox".
#include "gui/KalvorDialog.h"

#include <QString>

class CAdressePanel;
class CPersonPanel;

class CAdressdatenDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CAdressdatenDlg(QWidget* parent = nullptr);

    // The person's names, copied after "OK" and "Löschen"; Nachname only when the panel holds one.
    QString m_strNamenszusatz;
    QString m_strNachname;
    QString m_strVorname;
    // The person shown: set before the run (-1: a new person), read after it.
    int m_nPid = -1;

    int DoModal() { return exec(); }

    CPersonPanel* PersonPanel() const { return m_person; }
    CAdressePanel* AdressePanel() const { return m_adresse; }

protected:
    void OnInitDialog() override;

private:
    void OnOK();
    void OnLoeschen();
    // Deletes the customers of person pid through the customer list; false (after saying so) when one
    // of them is still there, so that the person stays with him.
    bool DeleteKunden(int pid);
    void CopyOutputs();

    CPersonPanel* m_person;
    CAdressePanel* m_adresse;
};
