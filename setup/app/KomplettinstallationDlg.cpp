#include "setup/app/KomplettinstallationDlg.h"

#include "setup/app/DatabaseInstaller.h"
#include "setup/app/FolderTreeCtrl.h"
#include "setup/app/InstallationPlan.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/OfficeMaster.h"
#include "setup/app/RuntimeInstaller.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupSettings.h"
#include "setup/app/SetupWizard.h"
#include "setup/app/ZelvarInstaller.h"

#include "dblib/DataSources.h"
#include "dblib/StoredPassword.h"
#include "gui/DialogParts.h"
#include "gui/PasswordEdit.h"
#include "gui/QtText.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramKeys.h"
#include "platform/Registry.h"
#include "platform/WipeSecret.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kInstallationCancelled = "Die Installation wurde abgebrochen.";
constexpr const char* kLetterDataSource = CInstallationPlan::kLetterDataSource;
constexpr const char* kLetterFile = "Briefvorlage.db";
constexpr const char* kShareName = "Kalvor_Database";
constexpr const char* kProgram = "kalvor";
constexpr const char* kZelvarProgram = "zelvar";
constexpr const char* kUninstallEntry = "Kalvor.uninstall";
constexpr const char* kUninstallSection = "Kalvor";
constexpr const char* kSetupProgram = "setup";
constexpr const char* kDocumentsFolder = CInstallationPlan::kDocumentsFolder;
constexpr int kProgressSteps = 8;
constexpr int kPostgresPort = 5432;

// The path without trailing slashes ("/" stays "/").
CString FolderWithoutSlash(CString path)
{
    std::string text = path.Str();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return CString(text);
}

// A folder below the sources: g_strSourceFolder ends in "/" where Setup sets it, but need not.
CString SourcePath(const char* relative)
{
    return FolderWithoutSlash(g_strSourceFolder) + "/" + relative;
}

bool Exists(const CString& path)
{
    std::error_code error;
    return fs::exists(path.Str(), error);
}

// Whether the folder holds nothing but a real folder "Dokumente": what the uninstall of an earlier
// installation leaves when the customers' documents are kept. The new installation takes them over.
bool HoldsOnlyDocuments(const CString& folder)
{
    std::error_code error;
    fs::directory_iterator entries(folder.Str(), error);
    if (error || entries == fs::directory_iterator())
        return false;
    const fs::directory_entry entry = *entries;
    if (entry.path().filename() != kDocumentsFolder || !fs::is_directory(entry.symlink_status(error)) || error)
        return false;
    entries.increment(error);
    return !error && entries == fs::directory_iterator();
}

// The error box for a failure of Setup's own, told by the text of the step that failed: it has no system
// error number, so the box gives no system text.
void ReportOwnError(const CString& message, const char* consequence)
{
    WriteLog("FEHLER - Nummer: -1 (%s %s)", message.GetString(), consequence);
    SetupError() = CSetupError{-1, message, CString(), CString(consequence)};
    ShowSetupError();
    g_bErrorReported = true;
}

} // namespace

CKomplettinstallationDlg::CKomplettinstallationDlg(QWidget* parent)
    : QWidget(parent)
    , m_pTree(new CFolderTreeCtrl(this))
    , m_pFolder(new CFolderEdit(this))
    , m_pNew(new QRadioButton(QStringLiteral("neue Datenbank erstellen"), this))
    , m_pExisting(new QRadioButton(QStringLiteral("vorhandene Datenbank"), this))
    , m_pServer(new QRadioButton(QStringLiteral("Datenbank des Büros auf einem PostgreSQL-Server erstellen"), this))
    , m_pDatabaseFile(NewEdit(this, "datenbankDatei"))
    , m_pBrowse(NewButton(this, QStringLiteral("..."), "durchsuchen"))
    , m_pHost(NewEdit(this, "serverHost"))
    , m_pPort(new QSpinBox(this))
    , m_pAdminRole(NewEdit(this, "serverVerwalter"))
    , m_pAdminPassword(NewPasswordEdit(this, "serverKennwort"))
    , m_pDesktop(NewCheck(this, QStringLiteral("Verknüpfung auf dem Desktop"), "desktop"))
    , m_pStartMenu(NewCheck(this, QStringLiteral("Verknüpfung im Startmenü"), "startmenue"))
    , m_pMail(NewCheck(this, QStringLiteral("EMail Unterstützung aktivieren"), "email"))
    , m_pOutlook(NewCheck(this, QStringLiteral("Outlook Unterstützung aktivieren"), "outlook"))
    , m_pStatus(NewNamedLabel(this, QString(), "status"))
    , m_pProgress(new QProgressBar(this))
{
    setObjectName("komplettinstallationDlg");
    m_strInitialDataSource = g_strDataSource;
    m_strInitialUser = g_strDbUser;
    m_strInitialPassword = g_strDbPassword;
    m_pNew->setObjectName("neueDatenbank");
    m_pExisting->setObjectName("vorhandeneDatenbank");
    m_pServer->setObjectName("serverDatenbank");
    m_pPort->setObjectName("serverPort");
    m_pPort->setRange(1, 65535);
    m_pPort->setValue(kPostgresPort);
    m_pProgress->setObjectName("fortschritt");
    m_pProgress->setTextVisible(false);
    m_pDatabaseFile->setReadOnly(true);
    m_pFolder->SetTree(m_pTree);

    connect(m_pNew, &QRadioButton::clicked, this, &CKomplettinstallationDlg::OnNewDatabase);
    connect(m_pExisting, &QRadioButton::clicked, this, &CKomplettinstallationDlg::OnExistingDatabase);
    connect(m_pServer, &QRadioButton::clicked, this, &CKomplettinstallationDlg::OnServerDatabase);
    connect(m_pBrowse, &QPushButton::clicked, this, &CKomplettinstallationDlg::OnBrowseDatabase);

    auto* general = new QGroupBox(QStringLiteral("Allgemein"), this);
    auto* generalLayout = new QGridLayout(general);
    generalLayout->addWidget(m_pFolder, 0, 0, 1, 2);
    generalLayout->addWidget(m_pTree, 1, 0, 4, 1);
    generalLayout->addWidget(m_pDesktop, 1, 1);
    generalLayout->addWidget(m_pStartMenu, 2, 1);
    generalLayout->addWidget(m_pMail, 3, 1);
    generalLayout->addWidget(m_pOutlook, 4, 1);
    generalLayout->setColumnStretch(0, 1);

    auto* database = new QGroupBox(QStringLiteral("Datenbank"), this);
    auto* databaseLayout = new QGridLayout(database);
    databaseLayout->addWidget(m_pNew, 0, 0, 1, 4);
    databaseLayout->addWidget(m_pExisting, 1, 0);
    databaseLayout->addWidget(m_pDatabaseFile, 1, 1, 1, 2);
    databaseLayout->addWidget(m_pBrowse, 1, 3);
    databaseLayout->addWidget(m_pServer, 2, 0, 1, 4);
    databaseLayout->addWidget(NewLabel(this, QStringLiteral("Server:"), m_pHost), 3, 0);
    databaseLayout->addWidget(m_pHost, 3, 1);
    databaseLayout->addWidget(NewLabel(this, QStringLiteral("Port:"), m_pPort), 3, 2);
    databaseLayout->addWidget(m_pPort, 3, 3);
    databaseLayout->addWidget(NewLabel(this, QStringLiteral("Verwalter:"), m_pAdminRole), 4, 0);
    databaseLayout->addWidget(m_pAdminRole, 4, 1);
    databaseLayout->addWidget(NewLabel(this, QStringLiteral("Kennwort:"), m_pAdminPassword), 4, 2);
    databaseLayout->addWidget(m_pAdminPassword, 4, 3);
    databaseLayout->setColumnStretch(1, 1);

    auto* progress = new QGroupBox(QStringLiteral("Fortschritt"), this);
    auto* progressLayout = new QVBoxLayout(progress);
    progressLayout->addWidget(m_pStatus);
    progressLayout->addWidget(m_pProgress);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(general, 1);
    layout->addWidget(database);
    layout->addWidget(progress);
}

CKomplettinstallationDlg::~CKomplettinstallationDlg()
{
    m_pAdminPassword->SetPassword(QString());
    WipeSecret(m_strInitialPassword);
}

CString CKomplettinstallationDlg::WordVersionFolder(int wordVersion)
{
    static const char* const kFolders[] = {"97", "2K", "XP", "2003", "2007"};
    if (wordVersion < 0 || wordVersion >= static_cast<int>(std::size(kFolders)))
        return CString();
    return CString(kFolders[wordVersion]);
}

void CKomplettinstallationDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_bInitialised && !event->spontaneous()) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CKomplettinstallationDlg::OnInitDialog()
{
    WriteLog("%s", "Dialog für Komplettinstallation gestartet.");
    CString proposed = GetProgramFilesDir();
    if (!proposed.IsEmpty())
        proposed = FolderWithoutSlash(proposed) + "/Kalvor/";
    m_pTree->Init(ToQ(proposed));
    m_pTree->Bind(m_pFolder, [this] { m_strTargetFolder = ToCString(m_pFolder->text()); });

    m_nDatabase = NewDatabase;
    m_pNew->setChecked(true);
    UpdateDatabaseControls();
    // A user without a desktop folder gets no desktop shortcut, rather than an error at the end.
    m_pDesktop->setChecked(!GetCommonDesktopDir().IsEmpty());
    m_pStartMenu->setChecked(true);
    m_pMail->setChecked(false);
    m_pOutlook->setChecked(false);

    SetStatus(QStringLiteral("Einstellungen setzen..."));
    SetStatus(QStringLiteral("Warten auf Benutzereingabe..."));
}

void CKomplettinstallationDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (!m_pTree->Commit() && g_pSetupDlg)
            g_pSetupDlg->PressNext();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CKomplettinstallationDlg::UpdateDatabaseControls()
{
    m_pNew->setChecked(m_nDatabase == NewDatabase);
    m_pExisting->setChecked(m_nDatabase == ExistingDatabase);
    m_pServer->setChecked(m_nDatabase == ServerDatabase);
    m_pDatabaseFile->setEnabled(m_nDatabase == ExistingDatabase);
    m_pBrowse->setEnabled(m_nDatabase == ExistingDatabase);
    for (QWidget* field : {static_cast<QWidget*>(m_pHost), static_cast<QWidget*>(m_pPort),
                           static_cast<QWidget*>(m_pAdminRole), static_cast<QWidget*>(m_pAdminPassword)})
        field->setEnabled(m_nDatabase == ServerDatabase);
}

void CKomplettinstallationDlg::OnNewDatabase()
{
    m_nDatabase = NewDatabase;
    g_strDataSource = m_strInitialDataSource;
    g_strDbUser = m_strInitialUser;
    g_strDbPassword = m_strInitialPassword;
    UpdateDatabaseControls();
}

void CKomplettinstallationDlg::OnExistingDatabase()
{
    m_nDatabase = ExistingDatabase;
    UpdateDatabaseControls();
    OnBrowseDatabase();
}

void CKomplettinstallationDlg::OnServerDatabase()
{
    m_nDatabase = ServerDatabase;
    g_strDataSource = CInstallationPlan::kDataSource;
    UpdateDatabaseControls();
    m_pHost->setFocus();
}

void CKomplettinstallationDlg::OnBrowseDatabase()
{
    QFileDialog dialog(this, QString(), m_pDatabaseFile->text(), QStringLiteral("Kalvor Datenbank (*.db)"));
    dialog.setObjectName("datenbankWaehlen");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        m_pDatabaseFile->clear();
        OnNewDatabase();
        return;
    }
    m_pDatabaseFile->setText(dialog.selectedFiles().first());
    UpdateDatabaseControls();
}

CString CKomplettinstallationDlg::TargetFolder() const
{
    return FolderWithoutSlash(m_strTargetFolder);
}

CString CKomplettinstallationDlg::ResolvedFolder() const
{
    const fs::path chosen = fs::path(ToCString(m_pFolder->text()).Str()).lexically_normal();
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(chosen, error);
    if (error)
        resolved = chosen;
    return FolderWithoutSlash(CString(resolved.string()));
}

bool CKomplettinstallationDlg::CheckTargetFolder()
{
    const CString folder = ResolvedFolder();
    m_strTargetFolder = folder;
    g_strInstallFolder = folder;

    // A folder directly below the root (of the system, or of the test world) holds more than Kalvor: the
    // uninstall would have to leave it and everything in it.
    const fs::path path(folder.Str());
    const CString root = SetupRoot();
    const bool topLevel = !path.is_absolute() || !path.has_relative_path() || path.parent_path() == path.root_path() ||
                          (!root.IsEmpty() && (path == fs::path(root.Str()) || path.parent_path() == fs::path(root.Str())));
    if (topLevel) {
        ShowNotice(this, "zielOberste", QMessageBox::Warning, QStringLiteral("Achtung"),
                   QStringLiteral("Kalvor kann nicht direkt in den Ordner '%1' installiert werden. Bitte wählen Sie "
                                  "einen Unterordner, zum Beispiel '%2'.")
                       .arg(ToQ(folder), ToQ(FolderWithoutSlash(folder) == "/" ? CString("/opt/Kalvor")
                                                                               : folder + "/Kalvor")));
        return false;
    }

    // One installation at a time: a second one in another folder would share the data sources, the settings
    // and the uninstall with the first, and its removal could take the first one's data.
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    CString installed = registry.ReadString("Common", "InstallDir");
    if (registry.TakeError())
        installed.Empty();
    if (!installed.IsEmpty()) {
        std::error_code error;
        const fs::path plain = fs::path(installed.Str()).lexically_normal();
        fs::path real = fs::weakly_canonical(plain, error);
        if (error)
            real = plain;
        if (FolderWithoutSlash(CString(real.string())) != folder) {
            WriteLog("Kalvor ist bereits im Ordner %s installiert.", installed.GetString());
            ShowNotice(this, "bereitsInstalliert", QMessageBox::Warning, QStringLiteral("Achtung"),
                       QStringLiteral("Kalvor ist bereits im Ordner '%1' installiert. Entfernen Sie zuerst diese "
                                      "Installation, bevor Sie Kalvor in einen anderen Ordner installieren.")
                           .arg(ToQ(FolderWithoutSlash(installed))));
            return false;
        }
    }

    if (HoldsOnlyDocuments(folder)) {
        WriteLog("Die Dokumente im Ordner %s werden übernommen.", folder.GetString());
        return true;
    }
    if (!IsFolderEmpty(g_strInstallFolder)) {
        ShowNotice(this, "zielNichtLeer", QMessageBox::Warning, QStringLiteral("Achtung"),
                   QStringLiteral("Das Installationsverzeichnis muss leer sein!"));
        return false;
    }
    return true;
}

OfficeMasterInfo CKomplettinstallationDlg::ServerEntries() const
{
    OfficeMasterInfo master;
    master.strHost = ToCString(m_pHost->text().trimmed());
    master.nPort = m_pPort->value();
    master.strAdminRole = ToCString(m_pAdminRole->text().trimmed());
    master.strAdminPassword = ToCString(m_pAdminPassword->GetPassword());
    master.strRegistryKey = kSettingsKey;
    return master;
}

bool CKomplettinstallationDlg::CheckDataSource()
{
    m_bKeepOfficeDatabase = false;
    const CString dataSource = m_nDatabase == ServerDatabase ? CString(kOfficeMasterDataSource) : g_strDataSource;
    const std::string server = GetDataSourceValue(dataSource.Str(), "Servername");
    if (server.empty())
        return true;
    const std::string database = GetDataSourceValue(dataSource.Str(), "Database");
    // Two offices' databases may both be called "kalvor", on one server: the port tells them apart.
    const std::string port = GetDataSourceValue(dataSource.Str(), "Port");
    const QString question =
        QStringLiteral("Die Datenquelle %1 gibt es auf diesem Rechner schon: sie zeigt auf die Datenbank %2 auf dem "
                       "Server %3:%4, die Datenbank des Büros. Soll sie durch die Datenbank dieser Installation ersetzt "
                       "werden? Die Datenbank des Büros bleibt, wie sie ist. Mit 'Nein' arbeitet Kalvor weiter mit der "
                       "Datenbank des Büros.")
            .arg(ToQ(dataSource), QString::fromStdString(database), QString::fromStdString(server),
                 QString::fromStdString(port.empty() ? std::string("5432") : port));
    if (AskJaNein(this, "datenquelleErsetzen", QStringLiteral("Datenquelle"), question, QMessageBox::No)) {
        WriteLog("Die Datenquelle %s der Datenbank des Büros wird ersetzt.", dataSource.GetString());
        return true;
    }
    // A new office's database needs the data source; without it there is nothing to make on the server.
    if (m_nDatabase == ServerDatabase)
        return false;
    m_bKeepOfficeDatabase = true;
    return true;
}

bool CKomplettinstallationDlg::CheckDataSourceFile()
{
    // Every way of the page writes the letters' data source, and most the main one: found out after the
    // programs and databases were copied, the failure would cost the whole run and its clean-up.
    const CString dataSource = m_nDatabase == ServerDatabase ? CString(kOfficeMasterDataSource) : g_strDataSource;
    std::string error;
    if (SystemDataSourceFileUsable(dataSource, error))
        return true;
    WriteLog("%s", error.c_str());
    ShowNotice(this, "datenquellenDatei", QMessageBox::Critical, QStringLiteral("Achtung"),
               QString::fromStdString(error) + QStringLiteral("\n\nEs wurde nichts installiert."));
    return false;
}

bool CKomplettinstallationDlg::CheckServerEntries()
{
    if (m_nDatabase != ServerDatabase)
        return true;
    OfficeMasterInfo master = ServerEntries();
    // The access file names the server as typed here: a name of this computer alone leads every other
    // workstation to itself. Made so only when the user says so ("Nein" first).
    if (CInstallationPlan::IsLoopbackHost(master.strHost) &&
        !AskJaNein(this, "nurDieserRechner", QStringLiteral("Datenbankserver"),
                   ToQ(CInstallationPlan::LoopbackHostWarning(master.strHost)) +
                       QStringLiteral("\n\nSoll die Datenbank des Büros trotzdem nur für diesen Rechner eingerichtet "
                                      "werden?"),
                   QMessageBox::No)) {
        WipeSecret(master.strAdminPassword);
        m_pHost->setFocus();
        return false;
    }
    CString error;
    const bool usable = CheckOfficeMasterServer(master, error);
    WipeSecret(master.strAdminPassword);
    if (usable)
        return true;
    ShowNotice(this, "serverFehler", QMessageBox::Warning, QStringLiteral("Achtung"),
               ToQ(error) + QStringLiteral("\n\nBitte prüfen Sie die Angaben zum Datenbankserver."));
    m_pHost->setFocus();
    return false;
}

void CKomplettinstallationDlg::SetStatus(const QString& text)
{
    m_pStatus->setText(text);
    m_pStatus->repaint();
}

void CKomplettinstallationDlg::StepProgress()
{
    m_pProgress->setValue(m_pProgress->value() + 1);
    m_pProgress->repaint();
}

void CKomplettinstallationDlg::Abort()
{
    if (g_pSetupDlg)
        g_pSetupDlg->OfferCleanup();
}

void CKomplettinstallationDlg::Record(int kind, const CString& value)
{
    if (!m_pRecord)
        return;
    if (!m_pRecord->Add(static_cast<CInstallationRecord::Kind>(kind), value))
        WriteLog("Das Installationsprotokoll %s konnte nicht geschrieben werden.", m_pRecord->Path().GetString());
}

// Longer than 80 lines for a reason: its steps run in the order the progress bar counts, each with its own
// status line, log line and error box; split, the order and the abort after each step would hide in calls.
void CKomplettinstallationDlg::InstallFiles()
{
    m_strTargetFolder = ResolvedFolder();
    if (g_pSetupDlg)
        g_pSetupDlg->EnableNext(false);
    SetStatus(QStringLiteral("Installation wird vorbereitet..."));
    m_pProgress->setRange(0, kProgressSteps);
    m_pProgress->setValue(0);

    const CString target = TargetFolder();
    g_strInstallFolder = target;
    WriteLog("%s", "Die Installation wurde gestartet...");
    WriteLog("Zielverzeichnis erstellen (%s)...", target.GetString());

    // This run's record lists what this run makes, and nothing else: the clean-up after a failure removes
    // that only. A record an earlier, unfinished run left stays whole under a name of its own.
    m_pRecord = std::make_unique<CInstallationRecord>(CInstallationRecord::DefaultPath());
    CString keptAs;
    if (!m_pRecord->SetAside(keptAs)) {
        SetStatus(QStringLiteral("Installation abgebrochen"));
        ReportSetupError(errno != 0 ? errno : EIO, "Die Aufzeichnung einer früheren Installation (%s) konnte nicht "
                         "beiseitegelegt werden!", kInstallationCancelled, m_pRecord->Path().GetString());
        Abort();
        return;
    }
    if (!keptAs.IsEmpty())
        WriteLog("Die Aufzeichnung einer früheren Installation bleibt als %s erhalten.", keptAs.GetString());
    const CInstallationPlan plan(CInstallationPlan::Way::Complete, m_pRecord.get());
    plan.RecordWay();

    const int created = CreateFolderPath(target);
    if (created != 0) {
        SetStatus(QStringLiteral("Installation abgebrochen"));
        ReportSetupError(created, "Das Zielverzeichnis (%s) konnte nicht erstellt werden!", kInstallationCancelled,
                         target.GetString());
        Abort();
        return;
    }
    // An empty folder chosen as it was becomes the program folder all the same: the uninstall removes it.
    Record(CInstallationRecord::Folder, target);
    WriteLog("%s", "Zielverzeichnis erstellt.");
    // Before anything writes a setting: what is written then is the office group's from the start.
    WriteLog("%s", "Ordner der Einstellungen für die Gruppe des Büros einrichten...");
    if (CString reason; !PrepareMachineSettings(reason, m_pRecord.get())) {
        SetStatus(QStringLiteral("Installation abgebrochen"));
        ReportOwnError("Die Einstellungen konnten nicht eingerichtet werden! " + reason, kInstallationCancelled);
        Abort();
        return;
    }
    StepProgress();

    SetStatus(QStringLiteral("Runtime System installieren..."));
    WriteLog("%s", "Runtime System installieren...");
    CInstallStatus status;
    CRuntimeInstaller runtime(&status);
    RuntimeInstallRequest request;
    request.nParts = 3;
    request.strSourceFolder = g_strSourceFolder;
    if (!runtime.Install(&request)) {
        SetStatus(QStringLiteral("Installation abgebrochen"));
        ReportSetupError(runtime.LastError(), "%s", kInstallationCancelled, "Das Runtimesystem konnte nicht installiert werden!");
        Abort();
        return;
    }
    WriteLog("%s", "Runtimesystem installiert.");

    StepProgress();
    SetStatus(QStringLiteral("Dateien kopieren..."));
    const CString source = SourcePath("Kalvor");
    WriteLog("Dateien von '%s' nach '%s' kopieren...", source.GetString(), target.GetString());
    const int copied = CopyFolderTree(source, target);
    if (copied != 0) {
        SetStatus(QStringLiteral("Installation abgebrochen"));
        ReportSetupError(copied, "%s", kInstallationCancelled, "Die Dateien konnten nicht kopiert werden!");
        Abort();
        return;
    }
    // Kalvor makes the customers' folders below it, and makes none where it is missing.
    if (const int documents = plan.MakeDocumentsFolder(target); documents != 0) {
        SetStatus(QStringLiteral("Installation abgebrochen"));
        ReportSetupError(documents, "Der Ordner %s konnte nicht erstellt werden!", kInstallationCancelled,
                         (target + "/" + kDocumentsFolder).GetString());
        Abort();
        return;
    }
    WriteLog("%s", "Dateien kopiert.");
    InstallRest();
}

// Longer than 80 lines for a reason: as InstallFiles, the rest of the installation's steps in their order,
// each with its status line, log line and the error box that decides whether the installation goes on.
void CKomplettinstallationDlg::InstallRest()
{
    StepProgress();
    SetStatus(QStringLiteral("Datenbank einrichten..."));
    WriteLog("%s", "Datenbank einrichten...");
    m_strDatabaseError.Empty();
    m_bDatabaseSettingsFailed = false;
    const int database = SetUpDatabase();
    if (database != 0) {
        SetStatus(QStringLiteral("Installation abgebrochen"));
        if (m_bDatabaseSettingsFailed) // the settings' store is at fault, not the database: the text names it
            ReportSetupError(database, "%s", kInstallationCancelled, m_strDatabaseError.GetString());
        else if (!m_strDatabaseError.IsEmpty())
            ReportOwnError("Die Datenbank konnte nicht eingerichtet werden! " + m_strDatabaseError,
                           kInstallationCancelled);
        else
            ReportSetupError(database, "%s", kInstallationCancelled, "Die Datenbank konnte nicht eingerichtet werden!");
        Abort();
        return;
    }
    WriteLog("%s", "Datenbank eingerichtet.");

    StepProgress();
    SetStatus(QStringLiteral("Zelvar installieren..."));
    WriteLog("%s", "Sicherheitsverwaltung installieren...");
    {
        CInstallStatus status;
        CZelvarInstaller zelvar(&status, m_pRecord.get());
        ZelvarSetupInfo info;
        info.strSourceFolder = g_strSourceFolder;
        info.strDataSource = g_strDataSource;
        info.strUser = g_strDbUser;
        info.strPassword = g_strDbPassword;
        info.strProfileName = CInstallationPlan::kZelvarProfile;
        const bool installed = zelvar.Install(&info);
        WipeSecret(info.strPassword);
        if (!installed) {
            SetStatus(QStringLiteral("Installation abgebrochen"));
            const CString failed = "Die Sicherheitsverwaltung konnte nicht installiert werden!" +
                                   (zelvar.GetProblem().IsEmpty() ? CString() : " " + zelvar.GetProblem());
            ReportSetupError(zelvar.GetStatus(), "%s", kInstallationCancelled, failed.GetString());
            Abort();
            return;
        }
        g_strZelvarFolder = info.strZelvarFolder;
    }
    WriteLog("%s", "Sicherheitsverwaltung installiert.");

    StepProgress();
    SetStatus(QStringLiteral("Deinstallation installieren..."));
    WriteLog("%s", "Deinstallationsprogramm installieren...");
    const int uninstaller = InstallUninstaller();
    if (uninstaller != 0) {
        SetStatus(QStringLiteral("Keine Deinstallation"));
        ReportSetupError(uninstaller, "%s", "Deinstalltion unter Umständen nicht möglich.",
                         "Das Deinstallationsprogramm konnte nicht installiert werden!");
    } else {
        WriteLog("%s", "Deinstallationsprogramm installiert");
    }

    StepProgress();
    SetStatus(QStringLiteral("Einstellungen speichern..."));
    WriteLog("%s", "Einstellungen speichern...");
    if (std::string problem; !SaveSettings(problem)) {
        // The reason is taken before the repaint of the status line can overwrite it.
        const int code = errno;
        SetStatus(QStringLiteral("Installation abgebrochen"));
        ReportSetupError(code, "%s", kInstallationCancelled, problem.c_str());
        Abort();
        return;
    }
    WriteLog("%s", "Einstellungen gespeichert.");

    StepProgress();
    SetStatus(QStringLiteral("Verknüpfungen erstellen..."));
    WriteLog("Verknüpfungen erstellen (Desktop: %d, Startmenü: %d)...", m_pDesktop->isChecked() ? 1 : 0,
             m_pStartMenu->isChecked() ? 1 : 0);
    errno = 0;
    if (!CreateShortcuts()) {
        const int code = errno != 0 ? errno : EIO;
        SetStatus(QStringLiteral("Fehler beim Erstellen."));
        ReportSetupError(code, "%s", "Eventuell haben Sie keine Verknüpfung auf dem Desktop oder im Startmenü.",
                         "Nicht alle Verknüpfungen konnten erstellt werden!");
    } else {
        WriteLog("%s", "Verknüpfungen erstellt.");
    }

    m_pProgress->setValue(kProgressSteps);
    SetStatus(QStringLiteral("Installation abgeschlossen."));
    WriteLog("%s", "Die Komplettinstallation wurde abgeschlossen.");
    if (g_pSetupDlg)
        g_pSetupDlg->EnableNext(true);
}

// Longer than 80 lines for a reason: the three database choices share the letter database before them and
// the record entries after each; read as one they show which choice makes what.
int CKomplettinstallationDlg::SetUpDatabase()
{
    const CString databaseFolder = TargetFolder() + "/Database";

    DatabaseSetupInfo letters;
    letters.strSourceFile = SourcePath("Database/") + WordVersionFolder(g_nWordVersion) + "/" + kLetterFile;
    letters.strTargetFolder = databaseFolder;
    letters.strDataSource = kLetterDataSource;
    letters.strUser = "admin";
    letters.strDescription = CInstallationPlan::kLetterDataSourceDescription;
    const bool folderExisted = Exists(databaseFolder);
    const int lettersInstalled = InstallDatabase(letters);
    if (!folderExisted && Exists(databaseFolder))
        Record(CInstallationRecord::Folder, databaseFolder);
    if (lettersInstalled != 0)
        return lettersInstalled;

    if (m_nDatabase == ServerDatabase) {
        OfficeMasterInfo master = ServerEntries();
        m_pAdminPassword->SetPassword(QString());
        CString error;
        WriteLog("Datenbank des Büros auf dem Server %s anlegen...", master.strHost.GetString());
        // Held until the installation has ended: its clean-up takes database and role away again.
        const bool created = CreateOfficeMaster(master, m_pRecord.get(), error, nullptr, true);
        WipeSecret(master.strAdminPassword);
        if (!created) {
            m_strDatabaseError = error;
            return -1;
        }
        Record(CInstallationRecord::Key, kSettingsKey);
        if (!UseOfficeRole())
            return -1;
        // The workstations reach the server's database; no folder of this computer is shared.
        return 0;
    }

    if (m_bKeepOfficeDatabase) {
        // The office's data source stays as its command wrote it; Zelvar and the administrator's check
        // reach the office's database as its office role, as Kalvor does. Its settings come back as they are
        // should the installation fail and be cleaned up with the settings it wrote.
        KeepOfficeStateForCleanup(kSettingsKey, kOfficeMasterDataSource);
        if (!UseOfficeRole())
            return -1;
        WriteLog("Die Datenquelle %s der Datenbank des Büros bleibt.", kOfficeMasterDataSource);
        return 0;
    }

    // An office's data source that the user agreed to replace is the office's again should the installation
    // fail and be cleaned up.
    if (!GetDataSourceValue(g_strDataSource.Str(), "Servername").empty())
        KeepOfficeStateForCleanup(kSettingsKey, g_strDataSource);
    DatabaseSetupInfo main;
    main.strSourceFile = m_nDatabase == ExistingDatabase ? ToCString(m_pDatabaseFile->text()) : SourcePath("Database/Kalvor.db");
    main.strTargetFolder = databaseFolder;
    main.strDataSource = g_strDataSource;
    main.strUser = g_strDbUser;
    main.strPassword = g_strDbPassword;
    main.strDescription = CInstallationPlan::kDataSourceDescription;
    main.strRegistryKey = kSettingsKey;
    const int mainInstalled = InstallDatabase(main);
    WipeSecret(main.strPassword);
    if (mainInstalled != 0)
        return mainInstalled;

    const QString question =
        QStringLiteral("Wollen Sie den Ordner mit der Datenbank im Netzwerk freigeben? Wenn Sie auf 'Ja' klicken, sorgen "
                       "Sie nach der Installation dafür, dass der Ordner '") +
        ToQ(databaseFolder) +
        QStringLiteral("' entsprechend geschützt ist! HINWEIS: Sie sollten den Ordner nur freigeben, wenn andere "
                       "Computer auf Ihre Datenbank zugreifen sollen.");
    if (AskJaNein(this, "freigabe", QStringLiteral("Freigabe"), question)) {
        CString reason;
        if (ShareFolder(databaseFolder, kShareName, "Verzeichnis mit der Kalvor Datenbank", &reason))
            Record(CInstallationRecord::Share, kShareName);
        else // no system error lies behind it: the reason is the file server's, not an errno's text
            ReportSetupError(-1, "Der Ordner konnte nicht freigegeben werden. %s",
                             "Bitte geben Sie den Ordner per Hand frei.", reason.GetString());
    }
    return 0;
}

int CKomplettinstallationDlg::InstallDatabase(const DatabaseSetupInfo& info)
{
    CInstallStatus status;
    CDatabaseInstaller installer(status);
    const bool installed = installer.Install(info);
    // What the step made is listed also when a later part of it failed, so that the clean-up removes it: a
    // data source left behind would lead to a database the clean-up deleted.
    if (!installer.GetPlacedFile().empty())
        Record(CInstallationRecord::File, CString(installer.GetPlacedFile()));
    if (installer.WroteDataSource())
        Record(CInstallationRecord::DataSource, info.strDataSource);
    if (!info.strRegistryKey.IsEmpty() && (installed || installer.FailedAtSettings()))
        Record(CInstallationRecord::Key, info.strRegistryKey);
    if (installed)
        return 0;
    m_strDatabaseError = CString(installer.GetErrorText().c_str());
    m_bDatabaseSettingsFailed = installer.FailedAtSettings();
    return installer.GetStatus();
}

bool CKomplettinstallationDlg::UseOfficeRole()
{
    // Kalvor, Zelvar and the administrator page connect to the office's database as its office role, whose
    // generated password only the settings hold (the master's creation wrote them, Database and Remote).
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    const CString user = registry.ReadString("Remote", "User");
    CString stored = registry.ReadString("Remote", "Password");
    if (registry.TakeError() || user.IsEmpty()) {
        m_strDatabaseError = "Die Zugangsdaten der Datenbank des Büros fehlen in den Einstellungen.";
        return false;
    }
    g_strDataSource = kOfficeMasterDataSource;
    g_strDbUser = user;
    g_strDbPassword = DecodeStoredPassword(stored);
    WipeSecret(stored);
    return true;
}

bool CKomplettinstallationDlg::SaveSettings(std::string& problem)
{
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    Record(CInstallationRecord::Key, kSettingsKey);
    CInstallationPlan::SettingValues values;
    values.installDir = TargetFolder();
    values.mail = m_pMail->isChecked() ? 1 : 0;
    values.outlook = m_pOutlook->isChecked() ? 1 : 0;
    // The server's database step has written the Remote settings of the office's database already, and an
    // office's database that stays keeps those its command wrote; otherwise Remote is emptied.
    values.remote = m_nDatabase != ServerDatabase && !m_bKeepOfficeDatabase;
    // The Database settings are written by the database step, with the database it put in place.
    const CInstallationPlan plan(CInstallationPlan::Way::Complete);
    for (const char* section : {"Common", "MAPI", "Outlook", "Scan", "Remote"}) {
        if (!plan.WriteSettings(registry, values, section)) {
            const int code = errno;
            problem = SettingsNotSavedText(" von Kalvor", registry);
            errno = code;
            return false;
        }
    }
    return true;
}

bool CKomplettinstallationDlg::CreateShortcuts()
{
    bool result = true;
    const CString target = TargetFolder();
    const CString program = target + "/" + kProgram;
    if (m_pDesktop->isChecked()) {
        const CString desktop = GetCommonDesktopDir();
        if (desktop.IsEmpty()) {
            errno = ENOENT;
            result = false;
        } else {
            const CString link = desktop + "/Kalvor.desktop";
            if (CreateShortcut(program, link, "Kalvor", CString(), target, CString(), 0))
                Record(CInstallationRecord::Shortcut, link);
            else
                result = false;
        }
    }
    if (m_pStartMenu->isChecked()) {
        const CString menu = GetCommonStartMenuDir();
        if (menu.IsEmpty()) {
            errno = ENOENT;
            return false;
        }
        const CString folder = menu + "/Kalvor";
        const bool folderExisted = Exists(folder);
        const int created = CreateFolderPath(folder);
        if (created != 0) {
            errno = created;
            return false;
        }
        if (!folderExisted)
            Record(CInstallationRecord::Folder, folder);
        const CString kalvor = folder + "/Kalvor.desktop";
        if (CreateShortcut(program, kalvor, "Kalvor", CString(), target, CString(), 0))
            Record(CInstallationRecord::Shortcut, kalvor);
        else
            result = false;
        const CString zelvar = folder + "/Sicherheitsverwaltung.desktop";
        if (CreateShortcut(g_strZelvarFolder + "/" + kZelvarProgram, zelvar, "Sicherheitsverwaltung", CString(),
                           g_strZelvarFolder, CString(), 0))
            Record(CInstallationRecord::Shortcut, zelvar);
        else
            result = false;
    }
    return result;
}

int CKomplettinstallationDlg::InstallUninstaller()
{
    const CString system = GetSystemDir();
    if (system.IsEmpty())
        return errno != 0 ? errno : ENOENT;
    const CString folder = FolderWithoutSlash(system) + "/Kalvor";
    const bool folderExisted = Exists(folder);
    int code = CreateFolderPath(folder);
    if (code != 0)
        return code;
    if (!folderExisted)
        Record(CInstallationRecord::Folder, folder);
    code = CopyFolderTree(SourcePath("Uninstall"), folder);
    if (code != 0)
        return code;

    // The entry that names this installation among the installed programs, and which the remover takes as
    // the sign that its folder is an uninstaller folder.
    const std::string entry = (folder + "/" + kUninstallEntry).Str();
    const CString values[][2] = {
        {"ApplicationName", kSetupProgram},
        {"AppToUninstall", kSetupProgram},
        {"DisplayName", "Kalvor Setup"},
        {"UninstallString", folder + "/" + kSetupProgram + " -uninstall"},
    };
    for (const auto& [name, value] : values) {
        errno = 0;
        if (!WritePrivateProfileString(kUninstallSection, name, value, entry))
            return errno != 0 ? errno : EIO;
    }
    Record(CInstallationRecord::File, CString(entry));
    return 0;
}
