#pragma once
// The wizard's page for the first administrator account: shown when the installed database has no user
// of the administrators group.

#include <QWidget>

class CKontoerstellungDlg : public QWidget {
    Q_OBJECT
public:
    explicit CKontoerstellungDlg(QWidget* parent = nullptr);

    // 1: no administrator yet, the page must be shown; 0: one exists; -1: the database could not be read
    // (the error box has been shown).
    int AdministratorExists();
    // Creates the administrator from the page's entries in one transaction; false after the error box,
    // with nothing of the account left in the database.
    bool CreateAdministrator();
};
