#pragma once
// CUserDlg: picks the person of a user document. In create mode it lists "Neue Person..." and the persons
// that are no users yet and makes the chosen one a user: a Sys_Users row in the default group with a
// generated one-time password (stored only as its hash, handed to his window once), the group's rights
// on every watched table, and "brwd" on his own person record when persons are watched. In choose mode it
// lists the users whose window is not open and loads the chosen one. Either ends with OK only when that
// worked; the messages say why not.
//
// The dialog works on the connection of the document that asks (the profile's database, in manual-commit
// mode): a creation is one transaction on it, committed at its end or rolled back.
//
// Object names: "personen" (the list), "ok", "abbrechen".
#include "platform/CString.h"
#include "zelvar/app/ZelvarDoc.h"

#include <QDialog>

class CSQLDatabase;
class QListWidget;
class QPushButton;

class CUserDlg : public QDialog {
    Q_OBJECT
public:
    enum { kCreate = 1, kChoose = 2 };

    CUserDlg(CSQLDatabase& db, QWidget* parent = nullptr);

    // Fills the list by the mode, then runs the dialog.
    int exec() override;
    int DoModal() { return exec(); }

    // Makes the person pid a user (create mode's work). False after a message.
    bool CreateUser(int pid);
    // Loads the user whose person is pid; also used without showing the dialog. False (after a message
    // unless pid <= 0) when there is no such user.
    bool LoadUser(int pid);

    // The message of a user's data that cannot be read, with the reason when there is one.
    static void ShowReadFailed(QWidget* parent, const CSQLErrorInfo& reason = CSQLErrorInfo());

    int m_nMode = kCreate;
    // The user created or chosen; InitialPassword only in create mode.
    ZelvarUserData m_user;

private:
    void OnInitDialog();
    void OnSelchangeList();
    void OnOK();
    // A failed creation or load: the message of the select's failure or of the missing person.
    void ReadFailed();
    void NotFound(int pid);
    void CreationFailed(const CSQLErrorInfo& error);

    CSQLDatabase& m_db;
    QListWidget* m_list;
    QPushButton* m_ok;
};

// CNewPersonDlg: a new person (Anrede, first name, suffix, last name), written at once through the rights
// layer as the administrator who logged in to Zelvar, so that persons stay under the rights rules of
// every program. OK needs a first and a last name. m_nPid is the new person's key, -1 until one exists.
//
// Object names: "anrede", "vorname", "zusatz", "nachname", "ok", "abbrechen".
class QComboBox;
class QLineEdit;

class CNewPersonDlg : public QDialog {
    Q_OBJECT
public:
    explicit CNewPersonDlg(QWidget* parent = nullptr);

    int m_nPid = -1;

private:
    void OnChangeName();
    void OnOK();

    QComboBox* m_anrede;
    QLineEdit* m_vorname;
    QLineEdit* m_zusatz;
    QLineEdit* m_nachname;
    QPushButton* m_ok;
};
