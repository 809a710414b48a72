#pragma once
// The wizard's page for the first administrator account: shown when the installed database has no user
// of the administrators group.

#include "setup/app/AdministratorStore.h"
#include "platform/CString.h"

#include <QWidget>

class CPasswordEdit;
class CSQLErrorInfo;
class ISQLDatabase;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QShowEvent;

class CKontoerstellungDlg : public QWidget {
    Q_OBJECT
public:
    explicit CKontoerstellungDlg(QWidget* parent = nullptr);
    ~CKontoerstellungDlg() override;

    // 1: no administrator yet, the page must be shown; 0: one exists; -1: the database could not be read
    // (the error box has been shown).
    int AdministratorExists();
    // Creates the administrator from the page's entries in one transaction. False after the error box and
    // the wizard's clean-up offer, with nothing of the account left in the database; "Weiter >>" then
    // stays disabled.
    bool CreateAdministrator();

    // Enables the wizard's "Weiter >>" exactly when first name, last name, password and confirmation are
    // typed and the confirmation equals the password.
    void UpdateNextButton();

protected:
    // The first show initialises the page: it logs that it waits, chooses "Herr", sets "Weiter >>" and
    // disables the wizard's cancel button, so that from here on Setup can only go forward.
    void showEvent(QShowEvent* event) override;
    // Return acts as the wizard's "Weiter >>" (which the wizard runs only while it is enabled).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void OnChangeEdit();
    AdministratorEntries ReadEntries() const;
    void ClearPasswords();

    CPasswordEdit* m_pPassword;
    CPasswordEdit* m_pConfirmation;
    QComboBox* m_pAnrede;
    QLineEdit* m_pVorname;
    QLineEdit* m_pZusatz;
    QLineEdit* m_pNachname;
    bool m_bInitialised = false;
};
