#pragma once
// CSynchronisationDlg: switches a laptop of the field service between the master and its field copy.
//
//   "Für den Aussendienst vorbereiten" (on the master): the master reserves a block of customer numbers
//       (CKundennummernReservierungDlg), the field copy is made beside this computer's own database and
//       registered as "KALV_LOCAL" (FieldCopy.h), MainDb := 0, and the program restarts on the copy.
//   "Änderungen synchronisieren" (on the field copy): the master is connected (CVerbindenDlg, then the
//       data source "KALV_REMOTE"), the copy is handed back (CSQLDatabaseSync::Synchronize), and once
//       its run has reached the master, MainDb := 1 and the program restarts on the master.
//
// Without network mode both are disabled; on the master only the first, on the copy only the second.
//
// The synchronisation may have to wait for another laptop's turn: the dialog then keeps the master
// connection and the synchronising database's session alive, with the wait box shown, until its own run
// has ended (or failed). A failure is reported and the program goes on with the field copy, which keeps
// everything; it restarts only after a run that reached the master. "OK" while waiting gives the turn up
// (the registration is removed) and keeps the field copy as it is.
//
// Before either, every customer window is closed (saving what it holds); when one stays open nothing
// happens. The restart is ProgramRestart's: the program starts itself anew and closes its main window.
//
// Object names: "aussendienst" (1723), "synchronisieren" (1161), "ok" (1).
#include "gui/KalvorDialog.h"

#include "dblib/SQLDatabaseSync.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class CBitteWartenDlg;
class CSQLDatabase;
class QPushButton;

class CSynchronisationDlg : public CKalvorDialog, private ISyncObserver {
    Q_OBJECT
public:
    explicit CSynchronisationDlg(QWidget* parent = nullptr);
    // A synchronisation still in progress is given up first: the master object goes with the dialog.
    ~CSynchronisationDlg() override;

    int DoModal() { return exec(); }

    // Whether a synchronisation of this dialog is in progress (running or waiting for its turn).
    bool IsSynchronising() const { return m_master != nullptr; }

    // ---- Seams for tests ----

    // How the master is reached before the synchronisation: true when "KALV_REMOTE" names it. By default
    // CVerbindenDlg without the local offer, on the Remote setting RemoteDatabase. Empty: the default.
    using MasterConnector = std::function<bool(QWidget* parent)>;
    static void SetMasterConnector(MasterConnector connector);
    // The schema scripts a field copy of a database server's master is built from; by default those the
    // start uses (DatabaseScriptFolder). Empty: the default.
    static void SetSchemaFolder(const std::string& folder);
    static std::string SchemaFolder();

public slots:
    void OnAussendienstVorbereiten();
    void OnSynchronisieren();
    void done(int result) override;

protected:
    void OnInitDialog() override;
    bool InitOnEveryShow() const override { return true; }

private:
    bool CloseCustomerWindows();
    void ShowWait(const QString& text);
    void CloseWait();

    void OnSyncProgress(int message, long value, const std::string& text) override;
    void PostConclusion();
    void Conclude();
    void EndSession();
    void Restart();

    QPushButton* m_aussendienst;
    QPushButton* m_synchronisieren;
    QPushButton* m_ok;
    QPointer<CBitteWartenDlg> m_wait;

    // The master of the synchronisation in progress; null when none.
    std::unique_ptr<CSQLDatabase> m_master;
    bool m_runReached = false;     // the own run reached the master
    bool m_notRecorded = false;    // ... but the copy could not record it: wait for the copy's renewal
    bool m_failed = false;
    bool m_concluding = false;     // the conclusion is posted
    std::string m_failure;
};
