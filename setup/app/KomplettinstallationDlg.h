#pragma once
// The wizard's page of the complete installation: the program folder, the database (the prepared new
// one, an existing file, or the office's shared database on a PostgreSQL server), the shortcuts and the
// mail options; on "Weiter >>" it installs everything in a fixed order and shows how far it has come.
//
// Every folder, file, data source, share, settings key and shortcut it makes goes into the installation
// record at once, so that the uninstall (also the clean-up after a failure) removes exactly that.

#include "platform/CString.h"

#include <QWidget>

#include <memory>
#include <string>

struct DatabaseSetupInfo;
struct OfficeMasterInfo;
class CFolderEdit;
class CFolderTreeCtrl;
class CInstallationRecord;
class CPasswordEdit;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QSpinBox;

class CKomplettinstallationDlg : public QWidget {
    Q_OBJECT
public:
    // The database choices of the page.
    enum DatabaseChoice { NewDatabase = 0, ExistingDatabase = 1, ServerDatabase = 2 };

    explicit CKomplettinstallationDlg(QWidget* parent = nullptr);
    ~CKomplettinstallationDlg() override;

    // Takes the chosen folder, with "." and ".." and links resolved, as the installation folder; false after
    // a warning box (the page stays) when it is a folder directly below "/", when Kalvor is installed in
    // another folder already, or when the folder is not empty. A folder that holds only the "Dokumente" an
    // uninstall kept is taken, with the documents as they are.
    bool CheckTargetFolder();
    // With the server's database chosen: a server that is this computer alone (CInstallationPlan::IsLoopbackHost)
    // is said and asked for, "Nein" first; then connects to the server with what was typed and checks that the
    // office's database can be made there; false after "Nein" or a warning box (the page stays). True for the
    // other choices.
    bool CheckServerEntries();
    // Whether the system's data source file can take the installation's data sources (SystemDataSourceFileUsable);
    // false after an error box that names the file (the page stays, nothing is made).
    bool CheckDataSourceFile();
    // When the data source the installation would write names a database on a server (the office's, made
    // by `setup --office-master` or joined with `--join-office`), asks whether it is to be replaced, "Nein"
    // first. "Nein" keeps it with the office's settings, and the installation makes no database of its
    // own (false for the server choice: the page stays); "Ja" replaces it as without the question.
    bool CheckDataSource();
    // Installs into the checked folder: folder, runtime packages, program files, then InstallRest. A failing
    // step that the system cannot do without shows the error box and offers the clean-up.
    void InstallFiles();

    // The parts of the installation, in their order after the program files.
    void InstallRest();
    // The letter database of the chosen word processor version and the main database with their data
    // sources (or the office's database on the server), then the share question. 0 or an error number;
    // -1 for a failure on the server, whose reason the error box gives.
    int SetUpDatabase();
    // Kalvor's settings in the machine store; false at the first value that cannot be written, with errno
    // and, in problem, the text that names the store's file and its reason.
    bool SaveSettings(std::string& problem);
    // The requested desktop and start-menu entries; false when one of them could not be made.
    bool CreateShortcuts();
    // The uninstaller's folder below the system folder with its entry file; 0 or an error number.
    int InstallUninstaller();

    // The database choices and the file chooser of an existing database.
    void OnNewDatabase();
    void OnExistingDatabase();
    void OnServerDatabase();
    void OnBrowseDatabase();

    // The folder of the letter database of a word processor version below the sources' "Database" folder
    // (the index of the mode page's list); empty for an index outside it.
    static CString WordVersionFolder(int wordVersion);

protected:
    // The first show initialises the page (proposed folder, choices, status line).
    void showEvent(QShowEvent* event) override;
    // Return ends a folder name being typed in the tree, else acts as the wizard's "Weiter >>".
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void UpdateDatabaseControls();
    void SetStatus(const QString& text);
    void StepProgress();
    void Abort();
    // Adds the entry to the record; a record that cannot be written is logged, the installation goes on.
    void Record(int kind, const CString& value);
    CString TargetFolder() const;
    // The folder the edit names, as the file system reaches it, without trailing slash.
    CString ResolvedFolder() const;
    // After the office's database was made on the server: the database settings and Setup's connection
    // take the office role of its Remote settings. False when they cannot be read or written.
    bool UseOfficeRole();
    // One database of the database step (CDatabaseInstaller), with the record's entries of what it made,
    // also of a step that failed halfway. 0, or its status with m_strDatabaseError set.
    int InstallDatabase(const DatabaseSetupInfo& info);
    // The server's entries of the page, the administering role's password with them.
    OfficeMasterInfo ServerEntries() const;

    CFolderTreeCtrl* m_pTree;
    CFolderEdit* m_pFolder;
    QRadioButton* m_pNew;
    QRadioButton* m_pExisting;
    QRadioButton* m_pServer;
    QLineEdit* m_pDatabaseFile;
    QPushButton* m_pBrowse;
    QLineEdit* m_pHost;
    QSpinBox* m_pPort;
    QLineEdit* m_pAdminRole;
    CPasswordEdit* m_pAdminPassword;
    QCheckBox* m_pDesktop;
    QCheckBox* m_pStartMenu;
    QCheckBox* m_pMail;
    QCheckBox* m_pOutlook;
    QLabel* m_pStatus;
    QProgressBar* m_pProgress;

    int m_nDatabase = -1;
    CString m_strTargetFolder;
    // Why the database step failed, when it was no system error.
    CString m_strDatabaseError;
    // The database step failed at the settings' store, which m_strDatabaseError names.
    bool m_bDatabaseSettingsFailed = false;
    // The database access as Setup started, which the choice of a new database restores.
    CString m_strInitialDataSource;
    CString m_strInitialUser;
    CString m_strInitialPassword;
    std::unique_ptr<CInstallationRecord> m_pRecord;
    bool m_bInitialised = false;
    // The office's data source stays (CheckDataSource).
    bool m_bKeepOfficeDatabase = false;
};
