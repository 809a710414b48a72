#include "kalvor/shell/SynchronisationDlg.h"

#include "gui/BitteWartenDlg.h"
#include "gui/QtText.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/FieldCopy.h"
#include "kalvor/shell/KalvorApp.h"
#include "kalvor/shell/KundennummernReservierungDlg.h"
#include "kalvor/shell/MainFrame.h"
#include "kalvor/shell/ProgramRestart.h"
#include "kalvor/shell/SchemaUpgrade.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/SettingsNotSavedBox.h"
#include "kalvor/shell/VerbindenDlg.h"

#include "dblib/SQLDatabase.h"
#include "platform/NamedMutex.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr const char* kNoMaster = "Es konnte keine Verbindung zur Netzwerk-Datenbank (Stamm) hergestellt werden!";

CSynchronisationDlg::MasterConnector g_masterConnector;
std::string g_schemaFolder;

// The wait window's timer on the event loop of the GUI thread.
class QtSyncTimer : public ISyncTimer {
public:
    explicit QtSyncTimer(std::function<void()> onTimeout)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [callback = std::move(onTimeout)] { callback(); });
    }
    void Start(int milliseconds) override { m_timer.start(milliseconds); }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

std::unique_ptr<ISyncTimer> MakeQtTimer(std::function<void()> onTimeout)
{
    return std::make_unique<QtSyncTimer>(std::move(onTimeout));
}

bool ConnectWithDialog(QWidget* parent)
{
    CVerbindenDlg connect(parent);
    connect.m_bOfferLocal = false;
    connect.m_strRemotePath = GetRemoteDatabase();
    return connect.exec() == QDialog::Accepted && !connect.m_strDrive.IsEmpty();
}

void StopBox(QWidget* parent, const QString& text, const std::string& details = std::string())
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Achtung"), text, QMessageBox::Ok, parent);
    if (!details.empty())
        box.setInformativeText(ToQ(details));
    box.exec();
}

std::string SyncDetails(ISQLDatabase& db)
{
    CSQLErrorInfo record;
    db.LoadDiagnostics(&record);
    return record.command.empty() ? std::string(record.text) : "[" + record.command + "] " + record.text;
}

// The mutex the restart holds: the application's, or, when the start made none (a window test), one
// that lives as long as the process.
CNamedMutex& RestartMutex()
{
    if (CNamedMutex* mutex = theApp.GetMutex())
        return *mutex;
    static CNamedMutex own(CKalvorApp::kMutexName);
    return own;
}

// Stores which database the next start takes; a mark that cannot be stored is put back and told, so the
// program never restarts on a switch its settings do not hold.
bool StoreMainDb(QWidget* parent, int mainDb, const QString& consequence)
{
    const auto before = theSettings.Common.MainDb;
    theSettings.Common.MainDb = mainDb;
    if (CString problem; !SaveSettings(&problem)) {
        theSettings.Common.MainDb = before;
        ShowSettingsNotSaved(parent, problem, consequence);
        return false;
    }
    return true;
}

}  // namespace

// ---- Construction and the buttons' states ---------------------------------------------------------------

CSynchronisationDlg::CSynchronisationDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_aussendienst(new QPushButton(QStringLiteral("Für den Aussendienst vorbereiten"), this))
    , m_synchronisieren(new QPushButton(QStringLiteral("Änderungen synchronisieren"), this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName("SynchronisationDlg");
    setWindowTitle(QStringLiteral("Synchronisation"));
    m_aussendienst->setObjectName("aussendienst");
    m_synchronisieren->setObjectName("synchronisieren");
    m_ok->setObjectName("ok");
    m_aussendienst->setAutoDefault(false);
    m_synchronisieren->setAutoDefault(false);
    connect(m_aussendienst, &QPushButton::clicked, this, &CSynchronisationDlg::OnAussendienstVorbereiten);
    connect(m_synchronisieren, &QPushButton::clicked, this, &CSynchronisationDlg::OnSynchronisieren);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_aussendienst);
    layout->addWidget(m_synchronisieren);
    layout->addSpacing(8);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    OnInitDialog();
}

CSynchronisationDlg::~CSynchronisationDlg()
{
    if (m_master)
        EndSession();
    theSyncDatabase.SetObserver(nullptr);
}

void CSynchronisationDlg::SetMasterConnector(MasterConnector connector)
{
    g_masterConnector = std::move(connector);
}

void CSynchronisationDlg::SetSchemaFolder(const std::string& folder)
{
    g_schemaFolder = folder;
}

std::string CSynchronisationDlg::SchemaFolder()
{
    if (!g_schemaFolder.empty())
        return g_schemaFolder;
    return DatabaseScriptFolder();
}

void CSynchronisationDlg::OnInitDialog()
{
    // Exactly one of the two, and only in network mode: the field copy hands back, the master prepares.
    const bool onCopy = GetDsnName() == kLocalCopyDsn;
    m_aussendienst->setEnabled(g_bNetworkMode != 0 && !onCopy && !m_master);
    m_synchronisieren->setEnabled(g_bNetworkMode != 0 && onCopy && !m_master);
}

bool CSynchronisationDlg::CloseCustomerWindows()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return true;
    // Each window saves what it holds as it closes; that must reach the database that is handed on.
    frame->CloseAllDocuments();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (frame->OpenDocuments().empty())
        return true;
    StopBox(this, QStringLiteral("Bitte schließen Sie zuerst alle Kundenfenster."));
    return false;
}

void CSynchronisationDlg::ShowWait(const QString& text)
{
    CloseWait();
    m_wait = new CBitteWartenDlg(this);
    m_wait->SetHeading(text);
    m_wait->SetMode(CBitteWartenDlg::kModeHeadingOnly);
    m_wait->SetShowCancel(false);
    m_wait->Show();
}

void CSynchronisationDlg::CloseWait()
{
    delete m_wait.data();
    m_wait = nullptr;
}

// ---- Preparing a field copy --------------------------------------------------------------------------------

void CSynchronisationDlg::OnAussendienstVorbereiten()
{
    if (!CloseCustomerWindows())
        return;
    CKundennummernReservierungDlg reservation(this);
    reservation.m_strCount = "5";
    // Cancelled, or the reservation failed and has said so: no copy without its block.
    if (reservation.DoModal() != QDialog::Accepted)
        return;

    ShowWait(QStringLiteral("Der Kalvor wird von der Stammdatenbank getrennt und für den Aussendienst vorbereitet."));
    FieldCopyRequest request;
    // The master's own connection under the rights layer: the copy is the whole database.
    request.master = &theSyncDatabase;
    request.localDsn = GetDatabaseServer();
    request.localUser = GetDatabaseUser();
    request.localPassword = GetDatabasePassword();
    request.copyUser = GetDatabaseUser();
    request.connectUser = GetConnectUser();
    request.connectPassword = GetConnectPassword();
    request.block = reservation.Block();
    request.schemaFolder = SchemaFolder();
    const FieldCopyResult result = PrepareFieldCopy(request);
    CloseWait();

    if (result.failure != FieldCopyResult::Failure::None) {
        // The block stays reserved on the master: a gap in the numbers, never a number twice.
        WriteLogLine("Außendienstkopie nicht angelegt: %s", result.reason.c_str());
        StopBox(this,
                result.failure == FieldCopyResult::Failure::Copy
                    ? QStringLiteral("Die Anwendung konnte nicht getrennt werden! Die Datenbank konnte nicht kopiert "
                                     "werden!")
                    : QStringLiteral("Die Anwendung konnte nicht getrennt werden! Die neue Verbindung konnte nicht "
                                     "eingerichtet werden!"),
                result.reason);
        return;
    }

    SetConnectDsn(kLocalCopyDsn);
    // A restart without the stored mark would take the master again and leave the copy unused.
    if (!StoreMainDb(this, 0,
                     QStringLiteral("Die Außendienstkopie wurde angelegt, Kalvor bleibt aber mit der "
                                    "Stammdatenbank verbunden. Bitte bereiten Sie den Außendienst erneut "
                                    "vor, sobald die Datei berichtigt ist.")))
        return;
    Restart();
}

// ---- Handing the field copy back ----------------------------------------------------------------------------

void CSynchronisationDlg::OnSynchronisieren()
{
    if (m_master || !CloseCustomerWindows())
        return;
    const MasterConnector& connector = g_masterConnector ? g_masterConnector : MasterConnector(ConnectWithDialog);
    if (!connector(this)) {
        StopBox(this, ToQ(kNoMaster));
        return;
    }

    ShowWait(QStringLiteral("Der Kalvor wird mit der Stammdatenbank verbunden und die Daten werden synchronisiert."));
    auto master = std::make_unique<CSQLDatabase>();
    if (master->Connect(kRemoteDsn, CSQLString(GetConnectUser()), CSQLString(GetConnectPassword())) != kResultOk) {
        const std::string reason = SyncDetails(*master);
        CloseWait();
        WriteLogLine("Stammdatenbank nicht erreichbar: %s", reason.c_str());
        StopBox(this, ToQ(kNoMaster), reason);
        return;
    }

    m_master = std::move(master);
    m_runReached = m_notRecorded = m_failed = m_concluding = false;
    m_failure.clear();
    OnInitDialog();
    theSyncDatabase.SetObserver(this);
    theSyncDatabase.SetTimerFactory(MakeQtTimer);
    theSyncDatabase.SetSchemaFolder(SchemaFolder());
    // Returns when the run is done or registered as waiting; the outcome arrives as notifications.
    if (theSyncDatabase.Synchronize(m_master.get()) != kResultOk && !m_failed) {
        m_failed = true;
        m_failure = theSyncDatabase.GetSyncError().text;
        PostConclusion();
    }
}

void CSynchronisationDlg::OnSyncProgress(int message, long value, const std::string& text)
{
    switch (message) {
    case SYNCMSG_ERROR:
        if (value == SYNCERR_LOCAL) {
            // The run is on the master, the copy did not record it: the library renews the copy once
            // every instance is done, which is then the end of this synchronisation.
            m_notRecorded = true;
            return;
        }
        // After the run reached the master only the copy's renewal can fail: what was handed back stays
        // handed back, so the program still goes over to the master.
        if (m_runReached) {
            PostConclusion();
            return;
        }
        if (!m_failed) {
            m_failed = true;
            m_failure = text;
        }
        PostConclusion();
        return;
    case SYNCMSG_RUN_DONE:
        m_runReached = true;
        if (!m_notRecorded)
            PostConclusion();
        return;
    case SYNCMSG_FINISHED:
        m_runReached = true;
        m_notRecorded = false;
        PostConclusion();
        return;
    default:
        return;
    }
}

void CSynchronisationDlg::PostConclusion()
{
    if (m_concluding)
        return;
    m_concluding = true;
    // The synchronising database may be in the middle of a poll: it must not be touched from here.
    QMetaObject::invokeMethod(this, &CSynchronisationDlg::Conclude, Qt::QueuedConnection);
}

void CSynchronisationDlg::EndSession()
{
    // Removes the own registration (a waiting laptop gets its turn) and stops the poll; a run that
    // reached the master stays there.
    const short code = theSyncDatabase.CancelSynchronisation();
    if (code != kResultOk)
        WriteLogLine("Die Anmeldung der Synchronisation konnte nicht entfernt werden (%d).", code);
    theSyncDatabase.SetObserver(nullptr);
    if (m_master) {
        m_master->Close();
        m_master.reset();
    }
}

void CSynchronisationDlg::Conclude()
{
    if (!m_master)
        return;
    const bool succeeded = m_runReached && !m_failed;
    EndSession();
    CloseWait();
    if (!succeeded) {
        WriteLogLine("Synchronisation fehlgeschlagen: %s", m_failure.c_str());
        StopBox(this,
                QStringLiteral("Die Änderungen konnten nicht mit der Stammdatenbank synchronisiert werden! Kalvor "
                               "arbeitet weiter mit der lokalen Datenbank, dort bleiben alle Änderungen erhalten."),
                m_failure);
        OnInitDialog();
        return;
    }
    if (!StoreMainDb(this, 1,
                     QStringLiteral("Die Änderungen sind in der Stammdatenbank, Kalvor arbeitet aber weiter "
                                    "mit der lokalen Datenbank. Bitte synchronisieren Sie erneut, sobald die "
                                    "Datei berichtigt ist."))) {
        OnInitDialog();
        return;
    }
    Restart();
}

void CSynchronisationDlg::done(int result)
{
    if (m_master) {
        // Closed while waiting for another laptop's turn: the turn is given up, the copy stays as it is.
        EndSession();
        CloseWait();
        QMessageBox::information(this, QStringLiteral("Synchronisation"),
                                 QStringLiteral("Die Synchronisation wurde abgebrochen. Kalvor arbeitet weiter mit "
                                                "der lokalen Datenbank, dort bleiben alle Änderungen erhalten."));
    }
    CKalvorDialog::done(result);
}

// ---- Restart ---------------------------------------------------------------------------------------------------

void CSynchronisationDlg::Restart()
{
    std::string error;
    const bool started = StartSuccessor(RestartMutex(), &error);
    CMainFrame* frame = GetMainFrame();
    CKalvorDialog::done(QDialog::Accepted);
    if (!started) {
        // The settings name the new database already: this instance must not go on with the old one.
        WriteLogLine("Kalvor konnte nicht neu gestartet werden: %s", error.c_str());
        StopBox(nullptr, QStringLiteral("Kalvor konnte nicht neu gestartet werden. Bitte starten Sie Kalvor wieder."),
                error);
    }
    EndProgramLater(frame);
}
