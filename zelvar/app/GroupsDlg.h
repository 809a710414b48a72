#pragma once
// CGroupsDlg: the groups and their rights on each watched table. The combo offers "Neue Gruppe...", an
// empty entry and the groups; for the chosen group a watched table is picked on the left and its rights
// on the right. Each switch away from a group writes its changed rights into the dialog's transaction and
// hands them to the group's users; OK commits everything, "Abbrechen" undoes it, new groups included.
//
// Until the dialog first writes, its reads end at once: on the embedded engine a transaction that began
// with a read before another connection's commit could write nothing more, and OK would fail on every
// try. A save that fails before anything else was written is rolled back whole, so that OK can be tried
// again once the other connection is done. After the first write the transaction holds the write lock
// (embedded engine) or sees the others' commits (server engine) and stays open until OK or "Abbrechen".
//
// Object names: "gruppe", "tabellen", "rechte", "ok", "abbrechen".
#include "dblib/SQLDatabase.h"

#include <QDialog>

#include <map>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CGroupsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGroupsDlg(QWidget* parent = nullptr);
    ~CGroupsDlg() override;

    int exec() override;
    int DoModal() { return exec(); }
    void accept() override; // OK
    void reject() override; // "Abbrechen"

private:
    void OnInitDialog();
    void OnSelendokGroup(int index);
    void OnSelchangeTables();
    void OnSelchangeRights();
    void FillGroupCombo();
    void LoadGroupRights(int gid);
    void ShowRights(const std::string& letters);
    bool SaveGroupRights(int gid);
    // No group: the empty entry, both lists without selection and disabled.
    void NoGroup();
    void SelectGroupEntry(int gid);
    bool CreateGroup();
    std::string CurrentTable() const;
    // Ends the dialog's transaction (commit or rollback) and its manual-commit mode.
    void EndTransaction(bool commit);
    // Ends a read transaction; nothing while the transaction holds the dialog's writes.
    void EndRead();

    CSQLDatabase m_db;
    QComboBox* m_groups;
    QListWidget* m_tables;
    QListWidget* m_rights;
    int m_nGid = -1;
    std::map<std::string, std::string> m_working; // table name -> letters as chosen
    std::map<std::string, std::string> m_loaded;  // table name -> letters as the database holds them
    bool m_bFilling = false;
    bool m_bWritten = false; // the transaction holds writes that only OK commits
};

// CEnterTextDlg: asks for one text under the caller's caption and prompt; OK only while the text is not
// empty. Object names: "eingabe", "ok", "abbrechen".
class CEnterTextDlg : public QDialog {
    Q_OBJECT
public:
    explicit CEnterTextDlg(QWidget* parent = nullptr);

    int exec() override;

    QString m_strCaption;
    QString m_strPrompt;
    QString m_strText;

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
    QPushButton* m_ok;
};
