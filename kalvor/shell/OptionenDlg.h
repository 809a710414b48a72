#pragma once
// COptionenDlg: the modal dialog "Optionen" in which the user edits the program settings: the local
// ODBC data source and its login, the network database and the choice made at start-up, the address the
// LAN server listens on, e-mail, appointments of resubmissions in the calendar, and the scanner program.
// OK stores every value into the settings and writes them to the registry store; Abbrechen leaves the
// settings as they were. The one action that writes at once is the certificate import, which puts its
// user and password into the store itself; the dialog then reads the settings again, so that neither OK
// nor any later save writes the old login back over the certificate's.
//
// The fields always show the stored values, also those of a switched-off group (greyed), so that
// switching a group on again and pressing OK never stores empty fields over a configured login.
//
// The mail profiles are the mail accounts of the installation: the profile field lists them and takes a
// new name too; choosing one shows its fields (CMailKontoPanel), and OK with mail on stores the account
// under the name in the profile field, unless all its fields are empty. "Verbindung testen" of the network
// column is kept hidden, as the window always had it; it connects for real when used.
//
// Object names: "dsn", "chooseDsn", "user", "password", "testOdbc", "network", "serverLabel", "server",
// "remoteUserLabel", "remoteUser", "remotePasswordLabel", "remotePassword", "importCertificate",
// "testNetwork", "askModeLabel", "askMode", "serverAddress", "scanProgram", "browseScanProgram",
// "copyPath", "mailSupport", "profileLabel", "mapiProfile", "mailKonto" (its fields: CMailKontoPanel),
// "mapiPasswordLabel", "mapiPassword",
// "mailHint", "createAppointment", "showAppointment", "setReminder", "minutesLabel", "minutes",
// "calendarFile", "ok", "cancel". File choosers: "scanProgramChooser", "certificateChooser".
#include "gui/KalvorDialog.h"

#include "platform/CString.h"

class CMailKontoPanel;
class CPasswordEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The entries of the start-up choice; the index is the AskMode setting.
inline constexpr const char* kAskModeTexts[] = {"Bei jedem Start nachfragen", "Immer mit der lokalen Datenbank",
                                                "Immer mit der Netzwerk-Datenbank"};

class COptionenDlg : public CKalvorDialog {
    Q_OBJECT
public:
    // The range the minutes' arrows run through (and wrap at); a typed number may lie beyond it.
    static constexpr int kMinMinutes = 1;
    static constexpr int kMaxMinutes = 1440;

    explicit COptionenDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

protected:
    void OnInitDialog() override;
    bool InitOnEveryShow() const override { return true; }

private:
    // fromControls: the controls' values into the members; else the members into the controls.
    void UpdateData(bool fromControls);
    void OnOK();
    void OnSelectDataSource();
    void OnTestOdbc();
    void OnCreateAppointment();
    void OnSetReminder();
    void OnMailSupport();
    void OnMailProfileChosen(int index);
    // With mail on and account fields filled: checks them and stores the account of the profile field.
    // False (with a box, the field to mend focused) when it cannot be stored.
    bool StoreMailAccount();
    void OnScanProgramChanged();
    void OnBrowseScanProgram();
    void OnImportZertifikat();
    void OnNetworkDatabase();
    void OnTestNetzwerk();
    void EnableNetworkControls(bool enable);
    void EnableMailControls(bool enable);
    void EnableMinutesControls(bool enable);
    // Connects to the network database of the server address with the remote user and password and
    // disconnects again. False with the reason in German.
    bool TestNetworkDatabase(CString& reason);

    // The values the dialog edits.
    CString m_strDataSource;
    CString m_strPassword; // the local database's, plain while the dialog runs
    CString m_strUser;
    CString m_strMapiProfile;
    CString m_strMapiPassword;
    CString m_strScanProgram;
    CString m_strServer; // the network database, "host[:port]/database"
    CString m_strRemoteUser;
    CString m_strRemotePassword;
    CString m_strSharedFolder; // the office's shared folder of the network mode
    CString m_strServerAddress; // where the LAN server listens; empty: every interface
    int m_nAskMode = 0;         // index of the start-up choice, -1 when none is selected
    int m_nMinutes = 0;
    int m_bCreateAppointment = 0;
    int m_bShowAppointment = 0;
    int m_bSetReminder = 0;
    int m_bCopyPath = 0;
    int m_bMailSupport = 0;
    int m_bNetwork = 0;

    QLineEdit* m_dsn;
    QLineEdit* m_user;
    CPasswordEdit* m_password;
    QCheckBox* m_network;
    QLabel* m_serverLabel;
    QLineEdit* m_server;
    QLabel* m_remoteUserLabel;
    QLineEdit* m_remoteUser;
    QLabel* m_remotePasswordLabel;
    CPasswordEdit* m_remotePassword;
    QLabel* m_sharedFolderLabel;
    QLineEdit* m_sharedFolder;
    QPushButton* m_importCertificate;
    QPushButton* m_testNetwork;
    QLabel* m_askModeLabel;
    QComboBox* m_askMode;
    QLineEdit* m_serverAddress;
    QLineEdit* m_scanProgram;
    QCheckBox* m_copyPath;
    QCheckBox* m_mailSupport;
    QLabel* m_profileLabel;
    QComboBox* m_mapiProfile;
    CMailKontoPanel* m_mailKonto;
    QLabel* m_mapiPasswordLabel;
    CPasswordEdit* m_mapiPassword;
    QLabel* m_mailHint;
    QCheckBox* m_createAppointment;
    QCheckBox* m_showAppointment;
    QCheckBox* m_setReminder;
    QLabel* m_minutesLabel;
    QSpinBox* m_minutes;
    QLineEdit* m_calendarFile = nullptr; // empty: the default file, shown greyed
    bool m_bMovingData = false; // the controls are being filled from the members: no change handling
};
