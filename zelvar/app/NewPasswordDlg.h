#pragma once
// CNewPasswordDlg: Zelvar's password dialog, the shared core (gui/PasswordEntryDlg.h) as it is. Its
// caller sets it up by the flags and texts:
//
//   database password prompt (login)  old hidden, box shown, confirmation hidden, caption
//                                     "Datenbankkennwort eingeben", label "Passwort:", box
//                                     "Kennwort verschlüsselt im Profil speichern", the database's reason
//                                     for refusing above the fields
//   forced change at login            old shown, box hidden, confirmation shown, the defaults' texts
//   a user's password on his page     as that page sets it
//
// The dialog only collects the texts; the caller acts on them after an accepted run.
#include "gui/PasswordEntryDlg.h"

class CNewPasswordDlg : public CPasswordEntryDlg {
    Q_OBJECT
public:
    explicit CNewPasswordDlg(QWidget* parent = nullptr);
};
