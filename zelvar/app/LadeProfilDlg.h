#pragma once
// CLadeProfilDlg: "Bitte wählen Sie ein Profil aus": lists the profiles (".ini" files) of a search path
// with their icons, shows the chosen one's name, version, data source and user, and returns its file name.
// The check box makes the chosen profile the one loaded at the next start, where the caller allows it.
//
// Object names: "suchpfad", "profileSuchen", "profile" (the list), "programm", "version", "datenbank",
// "benutzer", "standardProfil", "ok", "abbrechen"; "unlesbar" (the text for profiles this account may not
// read and for what is no regular file at a profile's name, shown only when there are such).
#include "dblib/Table.h"
#include "gui/KalvorDialog.h"
#include "platform/CString.h"

class CIconListBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CLadeProfilDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CLadeProfilDlg(QWidget* parent = nullptr);

    // False keeps the check box disabled (a profile change while the program runs).
    bool m_bAllowDefault = true;

    // After OK: the folder searched, the chosen file name (without folder) and the check box.
    CString GetSearchPath() const;
    CString GetFileName() const { return m_strFileName; }
    bool IsDefaultChecked() const;

protected:
    void OnInitDialog() override;

private:
    void FillProfileList();
    // Tall enough for the text beneath the list at the dialog's width.
    void FitHeightToText();
    void OnSelchangeProfile();
    void ClearInfo();
    void OnSearch();
    void OnOK();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void EnableChoice(bool enable);

    QLineEdit* m_searchPath;
    QPushButton* m_search;
    CIconListBox* m_list;
    QLineEdit* m_program;
    QLineEdit* m_version;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QCheckBox* m_default;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QLabel* m_unreadable; // what the administrator does for the profiles this account may not read
    CString m_strFileName;
    CString m_strListedPath; // the folder the list shows
    CTable<int, int, CString, const CString&> m_files; // list index to file name
};
