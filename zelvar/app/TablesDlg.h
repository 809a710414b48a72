#pragma once
// CTablesDlg: which tables of the database the rights system watches. The left list offers the tables
// that are not watched, the right one the watched tables; adding puts each selected table under watch
// (its rights table, its catalogue row and, with the profile's synchronisation, its synchronisation
// rows), removing takes it off watch with all its rights. Each table is one transaction: a failure stops
// the remaining ones and keeps those done before. Afterwards the program's catalogue of watched tables is
// read again.
//
// Object names: "verfuegbar", "ueberwacht", "hinzufuegen", "entfernen", "ok".
#include "dblib/SQLDatabase.h"

#include <QDialog>

class QListWidget;
class QPushButton;

class CTablesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTablesDlg(QWidget* parent = nullptr);
    ~CTablesDlg() override;

    // Fills the lists, then runs the dialog.
    int exec() override;
    int DoModal() { return exec(); }

    void AddWatchedTables();
    void RemoveWatchedTables();

private:
    void OnInitDialog();
    void OnSelchangeAvailable();
    void OnSelchangeWatched();
    // Whether the table can be watched: it has a key column of whole numbers. Empty when it can, else
    // the message that says why not.
    QString CheckKey(const std::string& table, std::string* key);
    void Failed(const char* box, const QString& text);
    void ReloadCatalogue();

    CSQLDatabase m_db;
    QListWidget* m_available;
    QListWidget* m_watched;
    QPushButton* m_add;
    QPushButton* m_remove;
};
