#pragma once
// CUserInfoDlg: the page "Allgemein" of a user window: his name, his group, whether he must change his
// password, and for a user created in this window the password he logs in with. The page changes his
// group, gives him his group's default rights again, sets a new password and switches the must-change
// flag; each change is written on the document's connection and committed at once.
//
// A group change and a reset replace all his rights rows on every watched table by his group's defaults,
// except the rows that mark him as a record's creator ("b"); the document reads his table-level letters
// again afterwards, so that the table pages start from the new ones. No administrator changes the group
// of his own window.
//
// Object names: "name", "gruppe", "zuruecksetzen", "passwortAendern" (check box), "startPasswort",
// "aendern".
#include "platform/CString.h"

#include <QWidget>

class CSQLErrorInfo;
class CZelvarDoc;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CUserInfoDlg : public QWidget {
    Q_OBJECT
public:
    CUserInfoDlg(CZelvarDoc* doc, QWidget* parent);

private:
    void OnInitDialog();
    // The members into the controls.
    void ShowData();
    void SelectDocumentGroup();

    void OnSelendokGroup(int index);
    void OnResetRights();
    void OnChangePassword();
    void OnMustChangePassword();

    // Gives the user the default rights of group gid on every watched table; no commit.
    bool ApplyGroupRights(int gid, CSQLErrorInfo* error);
    // Commits what ApplyGroupRights wrote, or rolls it back and says so; true when committed.
    bool FinishRights(bool ok, CSQLErrorInfo& error);

    CZelvarDoc* m_doc;
    QLineEdit* m_name;
    QComboBox* m_group;
    QPushButton* m_reset;
    QCheckBox* m_mustChange;
    QLineEdit* m_password;
    QPushButton* m_change;

    CString m_strName;
    int m_bMustChange = 0;
    CString m_strPassword; // the password shown, only for a user created in this window
};
