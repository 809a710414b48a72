#include "kalvor/shell/KalvorApp.h"

#include "gui/DialogParts.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/shell/AboutDlg.h"
#include "kalvor/shell/CommandRegistry.h"
#include "kalvor/shell/ConnectionLoss.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/DatabaseChoice.h"
#include "kalvor/shell/DbServerSocket.h"
#include "kalvor/shell/LoginDlg.h"
#include "kalvor/shell/MainFrame.h"
#include "kalvor/shell/ProgramRestart.h"
#include "kalvor/shell/VorlageFrame.h"
#include "kalvor/shell/SchemaUpgrade.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/SettingsNotSavedBox.h"
#include "kalvor/shell/Trace.h"
#include "kalvor/shell/UserViews.h"
#include "kalvor/shell/VerbindenDlg.h"

#include "dblib/DataSources.h"
#include "dblib/MessageSocket.h"
#include "gui/SimpleMAPI.h"
#include "gui/WindowClose.h"
#include "platform/NamedMutex.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QColor>
#include <QResource>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

CKalvorApp theApp;

// ---- The LAN server on the event loop -----------------------------------------------------------------

// Tells the server when one of its descriptors is readable. A notifier taken away from inside its own
// callback is only disabled there and deleted at the next change or at the end, so the running callback
// stays alive until it returns.
class CKalvorApp::SocketWatcher : public ISocketWatcher {
public:
    ~SocketWatcher() override
    {
        for (auto& [fd, notifier] : m_notifiers)
            delete notifier;
        DeleteRetired();
    }

    void Watch(int fd, std::function<void()> onReadable) override
    {
        Unwatch(fd);
        DeleteRetired();
        auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                         [callback = std::move(onReadable)] { callback(); });
        m_notifiers[fd] = notifier;
    }

    void Unwatch(int fd) override
    {
        const auto found = m_notifiers.find(fd);
        if (found == m_notifiers.end())
            return;
        found->second->setEnabled(false);
        m_retired.push_back(found->second);
        m_notifiers.erase(found);
    }

private:
    void DeleteRetired()
    {
        for (QSocketNotifier* notifier : m_retired)
            delete notifier;
        m_retired.clear();
    }

    std::map<int, QSocketNotifier*> m_notifiers;
    std::vector<QSocketNotifier*> m_retired;
};

namespace {

// The program's own icons, for a missing resource file: a coloured tile with a letter.
QIcon OwnIcon(int id)
{
    return id == 130 ? LetterIcon(QLatin1Char('W'), QColor(0xC0, 0x70, 0x10))
                     : LetterIcon(QLatin1Char('K'), QColor(0x1F, 0x4E, 0x8C));
}

QString ResourcePath(const char* kind, int id)
{
    return QStringLiteral(":/KALVRes/%1%2.png").arg(QLatin1String(kind)).arg(id);
}

// KALVOR_SERVER_PORT, when it holds a port number (0: any free port); else the server's own port.
int ServerPortFromEnvironment()
{
    const char* text = std::getenv("KALVOR_SERVER_PORT");
    if (!text || !*text)
        return DbServerPort;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    if (*end != '\0' || port < 0 || port > 65535)
        return DbServerPort;
    return static_cast<int>(port);
}

void TraceDecimalPoint(const char* format, const char* point)
{
    char text[128];
    std::snprintf(text, sizeof text, format, point);
    TraceLine(text);
}

// A store that cannot be read gives every setting its fallback, and the start would end later on a
// data source that nobody named. The user learns which file and line to repair instead; the file
// itself is left as it is, since the settings of every program of the computer are in it.
bool SettingsStoreReadable()
{
    const CString problem = GetSettingsStoreProblem();
    if (problem.IsEmpty())
        return true;
    // A refused account has nothing to repair: the problem says whom to ask for what. Only a damaged file
    // names a line.
    QString repair;
    if (IsSettingsStoreDamaged())
        repair = QStringLiteral("\n\nDie Datei bleibt unverändert. Bitte lassen Sie die genannte Zeile vom "
                                "Systemverwalter berichtigen.");
    else if (!IsSettingsStoreRefused())
        repair = QStringLiteral("\n\nDie Datei bleibt unverändert. Bitte wenden Sie sich an den Systemverwalter.");
    QMessageBox::critical(nullptr, QStringLiteral("Fehler"),
                          QStringLiteral("Die Einstellungen können nicht gelesen werden, Kalvor wird beendet.\n\n")
                              + QString::fromStdString(problem.Str()) + repair);
    return false;
}

// Whether a LAN server of this program answers on the port of this computer (at the address the server
// is to listen on, or on loopback): a request of a kind it does not grant comes back with its kind.
bool AnotherServerAnswers(int port, const std::string& address)
{
    CMessageClientSocket client;
    const CString host(address.empty() || address == "0.0.0.0" || address == "::" ? std::string("127.0.0.1") : address);
    if (!client.Connect(host, port, std::chrono::milliseconds(1000)))
        return false;
    CDbRequest question;
    question.kind = 1;
    CDbRequest answer;
    answer.kind = -1;
    return client.Transact(question, answer, std::chrono::milliseconds(1000)) && answer.kind == question.kind &&
           answer.flag == 0;
}

bool RunLoginDialog()
{
    CLoginDlg login;
    return login.exec() == QDialog::Accepted;
}

}  // namespace

CKalvorApp::CKalvorApp() : m_serverPort(-1) {}

CKalvorApp::~CKalvorApp() = default;

CMainFrame* CKalvorApp::GetMainWnd() const
{
    return m_mainFrame.data();
}

// ---- Start ---------------------------------------------------------------------------------------------

bool CKalvorApp::InitInstance(const QStringList& commandLine)
{
    // Before the first dialog (the login): a close under dialogs knows the dialogs shown from now on.
    StartWindowCloseWatch();
    // The marker of a restart is no part of the command line as the user gave it.
    QStringList arguments = commandLine;
    const bool restarted = TakeRestartMarker(arguments);
    // Only the whole line "-v" switches the trace on, not "-v" among other arguments.
    g_bTrace = arguments.join(QLatin1Char(' ')) == QLatin1String("-v");
    // QApplication has set the numeric locale from the environment; a decimal comma would reach every
    // printf and strtod, the statements' number literals among them.
    std::setlocale(LC_NUMERIC, "C");
    if (g_bTrace) {
        OpenTraceFile();
        TraceDecimalPoint("Gestzter Dezimalpunkt = %s \n", std::localeconv()->decimal_point);
        std::setlocale(LC_NUMERIC, "C");
        TraceDecimalPoint("Gestzter Dezimalpunkt = %s \n", std::localeconv()->decimal_point);
        TraceDecimalPoint("Gestzter Dezimalpunkt Waehrung = %s \n", std::localeconv()->mon_decimal_point);
    }

    // Sockets, OLE and the rich-edit control need no initialisation here: nothing can fail.

    if (m_resourceFile.isEmpty())
        m_resourceFile = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kResourceFileName);
    m_bResourceLibrary = QFileInfo::exists(m_resourceFile) && QResource::registerResource(m_resourceFile);
    // Every window without an icon of its own, the login among them, shows the program's.
    qApp->setWindowIcon(LoadResourceIcon(128));

    OpenLogFile();

    m_mutex = std::make_unique<CNamedMutex>(kMutexName);
    if (!m_mutex->IsValid())
        WriteLogLine("%s", m_mutex->GetError().c_str());
    // Started by a restart: the predecessor may still hold the port, the views and the share.
    else if (restarted)
        WaitForPredecessor(*m_mutex);

    // An empty MAPI\Profile names the first mail account; a failed sending leaves its dialogue in the log.
    SetDefaultMailProfileSource([](CString& profile) {
        CSimpleMAPI mail;
        if (!mail.Load())
            return false;
        profile = mail.GetDefaultProfile();
        return true;
    });
    SetMailLog([](const std::string& line) { WriteLogLine("EMail: %s", line.c_str()); });

    LoadSettings();
    if (!SettingsStoreReadable())
        return false;
    // The start writes the defaults of missing values; an unwritable store leaves them to this session.
    if (CString problem; !SaveSettings(&problem))
        ShowSettingsNotSaved(nullptr, problem,
                             QStringLiteral("Kalvor arbeitet weiter; fehlende Einstellungen gelten mit ihren "
                                            "Vorgaben nur bis zum Ende dieser Sitzung."));
    LoadSettings();

    StartServer();

    if (!ChooseDatabase(nullptr))
        return false;
    // Before the login, which already reads the users' table as this program knows it.
    if (!BringDatabaseUpToDate())
        return false;
    BringLetterDatabaseUpToDate();
    // What is edited on a field copy must reach the master at the next synchronisation.
    theSyncDatabase.SetLogChanges(g_bNetworkMode != 0 && GetDsnName() == kLocalCopyDsn);

    if (!RunLogin())
        return false;

    CreateViews();

    m_mainFrame = new CMainFrame();
    RegisterDocumentTemplates();
    // The About command belongs to the application: it knows the resource file's picture.
    if (QAction* about = m_mainFrame->findChild<QAction*>(QStringLiteral("cmd57664"))) {
        QObject::disconnect(about, &QAction::triggered, m_mainFrame, nullptr);
        QObject::connect(about, &QAction::triggered, m_mainFrame, [this] { OnAppAbout(); });
    }
    m_mainFrame->LoadFrame(arguments);
    if (m_mainFrame && m_mainFrame->VorlageFrame())
        m_mainFrame->VorlageFrame()->setWindowIcon(LoadResourceIcon(130));
    if (!m_mainFrame)
        return false;
    // File names on the command line open nothing: the start ends with no document open.
    m_mainFrame->CloseAllDocuments();
    m_mainFrame->show();
    return true;
}

bool CKalvorApp::StartServer()
{
    if (!m_watcher)
        m_watcher = std::make_unique<SocketWatcher>();
    theServerSocket.SetWatcher(m_watcher.get());
    theServerSocket.SetLogHandler([](const std::string& line) { WriteLogLine("%s", line.c_str()); });
    theServerSocket.SetCredentialsProvider([] {
        const std::string dsn = GetDsnName().Str();
        return DbServerCredentials{GetDatabaseUser().Str(), GetDatabasePassword().Str(),
                                   theDatabase.GetDatabaseName(), theDatabase.GetDatabaseEngine(),
                                   GetDataSourceValue(dsn, "Servername"), GetDataSourceValue(dsn, "Port")};
    });
    const int port = m_serverPort >= 0 ? m_serverPort : ServerPortFromEnvironment();
    const std::string address = theSettings.Common.ServerAddress.Str();
    bool listening = theServerSocket.Listen(port, address);
    if (!listening) {
        const int error = errno;
        if (error != EADDRINUSE || !AnotherServerAnswers(port, address)) {
            ReportErrorCode(error, "Der Serversocket konnte nicht erstellt werden.",
                            "Andere Anwendungen können nicht auf dieser Datenbank arbeiten.");
            return false;
        }
        // Kalvor of another account (or a second one of this account) on this computer has the port and
        // answers the other computers, with the same settings: nothing is amiss, and the port is taken
        // over when that Kalvor ends.
        WriteLogLine("LAN-Server: Port %d wird von einem anderen Kalvor auf diesem Computer bedient; er wird "
                     "übernommen, sobald dieses endet.",
                     port);
    }
    if (!m_serverTimer) {
        m_serverTimer = std::make_unique<QTimer>();
        m_serverTimer->setInterval(1000);
        QObject::connect(m_serverTimer.get(), &QTimer::timeout, [port, address] {
            if (theServerSocket.IsListening())
                theServerSocket.OnTimer(CMessageServerSocket::Clock::now());
            else if (theServerSocket.Listen(port, address))
                WriteLogLine("LAN-Server: Port %d übernommen.", port);
        });
    }
    m_serverTimer->start();
    return listening;
}

bool CKalvorApp::RunLogin()
{
    const bool loggedIn = m_loginRunner ? m_loginRunner() : RunLoginDialog();
    // A runner that says yes without a user would leave the views and the frame without rights.
    return loggedIn && theDatabase.GetUID() > 0;
}

void CKalvorApp::CreateViews()
{
    const int uid = theDatabase.GetUID();
    // Registered before the views are made: an instance of the same user that ends meanwhile then
    // counts this one and leaves the views alone.
    m_sessions.Begin(theSyncDatabase, uid);
    MakeUserViews(uid);
    SetUserViewNames(uid);
    m_nViewsUid = uid;
    SetReconnectRestore([this] { RestoreSession(); });
    // A computer that slept, or a program that stood still, misses heartbeats; its row may have been taken
    // for dead and its views dropped meanwhile, so they are renewed before the next read rather than at
    // the next heartbeat.
    theDatabase.SetBeforeRead([this] {
        if (m_sessions.IsRenewalDue())
            OnHeartbeat();
    });

    if (m_sessions.IsActive()) {
        if (!m_sessionTimer) {
            m_sessionTimer = std::make_unique<QTimer>();
            m_sessionTimer->setInterval(std::chrono::milliseconds(CUserSessions::kHeartbeat));
            QObject::connect(m_sessionTimer.get(), &QTimer::timeout, [this] { OnHeartbeat(); });
        }
        m_sessionTimer->start();
    }
}

void CKalvorApp::OnHeartbeat()
{
    // The row was taken for dead (the program stood still for minutes) and the views may have been
    // dropped by the user's other instance meanwhile.
    if (m_sessions.Touch())
        RestoreViews();
}

void CKalvorApp::RestoreSession()
{
    if (m_nViewsUid <= 0 || theDatabase.GetUID() != m_nViewsUid)
        return;
    // While the server was away the row may have been taken for dead, and an instance of the user that
    // ended meanwhile, finding no other row, dropped his rights views and his views. A row that is still
    // there kept them: that instance counted it. Without the table nothing tells, so they are made anew.
    if (m_sessions.IsActive() && !m_sessions.Restore())
        return;
    RestoreViews();
}

void CKalvorApp::RestoreViews()
{
    if (m_nViewsUid <= 0 || theDatabase.GetUID() != m_nViewsUid)
        return;
    if (theDatabase.RestoreUserViews() != kResultOk) {
        CSQLErrorInfo record;
        theDatabase.LoadDiagnostics(&record);
        WriteLogLine("Die Leserechte konnten nicht neu eingerichtet werden: %s", record.text.c_str());
    }
    // The rights views are made anew first: dropping them took the views that read them along.
    MakeUserViews(m_nViewsUid);
}

void CKalvorApp::MakeUserViews(int uid)
{
    std::vector<UserViewFailure> failures;
    CreateUserViews(theDatabase, uid, &failures);
    // Not shown: the lists that read a missing view say so themselves. The log tells why.
    for (const UserViewFailure& failure : failures)
        WriteLogLine("Die Sicht %s konnte nicht angelegt werden: %s", failure.view.GetString(),
                     failure.error.text.c_str());
}

void CKalvorApp::RegisterDocumentTemplates()
{
    // The customer document first, then the report document: the frame looks for open customer
    // windows among the documents of the first kind. The program adds the parts' registrars in that
    // order.
    RunFrameRegistrars(*m_mainFrame);
}

void CKalvorApp::OnAppAbout()
{
    CAboutDlg about(nullptr, LoadResourceBitmap(182));
    about.exec();
}

QIcon CKalvorApp::LoadResourceIcon(int id) const
{
    if (m_bResourceLibrary) {
        const QString path = ResourcePath("icon", id);
        if (QFileInfo::exists(path))
            return QIcon(path);
    }
    return OwnIcon(id);
}

QPixmap CKalvorApp::LoadResourceBitmap(int id) const
{
    if (!m_bResourceLibrary)
        return {};
    return QPixmap(ResourcePath("bitmap", id));
}

// ---- Shut-down -------------------------------------------------------------------------------------------

int CKalvorApp::ExitInstance()
{
    // The frame goes first, with every window that may still read the database.
    delete m_mainFrame.data();
    m_mainFrame = nullptr;
    m_sessionTimer.reset();
    SetReconnectRestore(nullptr);
    theDatabase.SetBeforeRead(nullptr);

    // Only the user's last instance drops the views; the others still read them.
    const bool othersRemain = m_sessions.IsActive() && m_sessions.End() > 0;
    if (m_nViewsUid > 0 && theDatabase.GetUID() == m_nViewsUid && !othersRemain)
        DropUserViews(theDatabase, m_nViewsUid);
    m_nViewsUid = -1;

    // The other instances of the user read the same rights views: only the last one drops them.
    if (othersRemain)
        theDatabase.LogoutKeepingViews();
    else
        theDatabase.Logout();
    theDatabase.Close();
    g_nLoggedInPid = -1;
    SetUserViewNames(-1);

    StopServer();

    CancelRemoteDrive();

    if (IsLogFileOpen())
        CloseLogFile();

    if (m_mutex) {
        if (m_mutex->IsLocked())
            m_mutex->Unlock();
        m_mutex.reset();
    }

    CloseTraceFile();
    g_bTrace = false;

    if (m_bResourceLibrary) {
        QResource::unregisterResource(m_resourceFile);
        m_bResourceLibrary = false;
    }
    return 0;
}

void CKalvorApp::StopServer()
{
    m_serverTimer.reset();
    theServerSocket.CloseAll();
    theServerSocket.SetWatcher(nullptr);
    m_watcher.reset();
}
