/*
 * Shows Zelvar's main window, with one sub-window per opened user, and runs its commands. Each
 * command is a QAction that is made once and shared by the toolbar and the menus; which menus are
 * shown and which commands are enabled is worked out again whenever a user window is activated,
 * added or destroyed. A new or opened document is handed to a child window, and saving and
 * deleting go to the document of the current one. A profile change replaces the program-wide
 * profile, groups and tables and then runs the login step given to the constructor. The
 * certificate commands write the loaded profile's access data to a file, which is saved or mailed.
 */
#include "zelvar/app/MainFrame.h"

#include "gui/DialogParts.h"
#include "gui/KalvorDialog.h"
#include "gui/QtText.h"
#include "zelvar/app/ChildFrame.h"
#include "zelvar/app/GroupsDlg.h"
#include "zelvar/app/LadeProfilDlg.h"
#include "zelvar/app/Settings.h"
#include "zelvar/app/SettingsDlg.h"
#include "zelvar/app/TablesDlg.h"
#include "zelvar/app/ZelvarApp.h"
#include "zelvar/app/ZelvarDoc.h"
#include "zelvar/app/ZelvarGlobals.h"
#include "zelvar/app/ZelvarView.h"

#include "dblib/Lodriner.h"
#include "dblib/StoredPassword.h"
#include "gui/SimpleMAPI.h"
#include "platform/AtomicFile.h"
#include "platform/MailAccounts.h"
#include "platform/PrivateFiles.h"
#include "platform/RegistryStore.h"
#include "platform/SecretBox.h"
#include "platform/SystemMessage.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The parent owns the action, so menus can drop and take it again without ending it. The object
// name is the fixed handle by which it can be found, whatever its German text.
QAction* NewAction(QObject* parent, const QString& text, const char* name, const QString& tip = QString())
{
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::fromUtf8(name));
    if (!tip.isEmpty())
        action->setStatusTip(tip);
    return action;
}

// Asked when the profile choice or the login that follows it is given up. Ja closes the frame,
// Nein leads back to the profile choice.
const QString kQuitQuestion = QStringLiteral("Sie wurden vom vorigen Profil abgemeldet und können nicht abbrechen. "
                                             "Wollen Sie die Anwendung beenden?");

} // namespace

// The order matters: CreateActions connects to m_mdi, CreateToolBar uses the actions and connects
// m_toolbarShown, and RebuildMenus puts the same actions into the menus. An empty login step is
// accepted here, but OnChangeProfile then treats the login as failed.
CMainFrame::CMainFrame(LoginStep login, QWidget* parent) : QMainWindow(parent), m_login(std::move(login))
{
    setObjectName(QStringLiteral("hauptfenster"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("benutzerFenster"));
    setCentralWidget(m_mdi);
    CreateActions();
    CreateToolBar();
    statusBar()->setObjectName(QStringLiteral("statusleiste"));
    RebuildMenus();
    // The window passed by the signal is ignored, and both methods ask the area for its current
    // one. That also covers the signal's null pointer, which Qt sends when no window is active any
    // more.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] {
        RebuildMenus();
        UpdateCommands();
    });
    UpdateCommands();
    UpdateTitle();
    resize(800, 600);
}

CMainFrame::~CMainFrame()
{
    // The user windows go after this destructor, with the work area: the frame, no longer a frame by then,
    // must hear neither the area's activations nor the windows' ends. A closed window whose deletion is
    // still pending is no longer in the area's list but still its child.
    disconnect(m_mdi, nullptr, this, nullptr);
    for (QMdiSubWindow* window : m_mdi->findChildren<QMdiSubWindow*>())
        disconnect(window, nullptr, this, nullptr);
}

// With a profile named "Test" the title is "Test - Sicherheitsverwaltung"; while g_bConnected is 0
// the profile's name is not used at all.
QString CMainFrame::FrameTitle()
{
    if (g_bConnected == 0)
        return QStringLiteral("Sicherheitsverwaltung - Kein Profil geladen");
    return ToQ(theProfile.GetName()) + QStringLiteral(" - Sicherheitsverwaltung");
}

void CMainFrame::UpdateTitle()
{
    setWindowTitle(FrameTitle());
}

// Runs once, after m_mdi exists, because several actions are connected straight to the work area.
// The actions are children of the frame and outlive each rebuilding of the menus.
void CMainFrame::CreateActions()
{
    m_new = NewAction(this, QStringLiteral("&Neuer Benutzer"), "neuerBenutzer",
                      QStringLiteral("Erstellt einen neuen Benutzer."));
    m_new->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_new, &QAction::triggered, this, [this] { OnFileNew(); });
    m_open = NewAction(this, QStringLiteral("Benutzer ö&ffnen..."), "benutzerOeffnen",
                       QStringLiteral("Öffnet einen vorhandenen Benutzer."));
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(m_open, &QAction::triggered, this, &CMainFrame::OnFileOpen);
    m_close = NewAction(this, QStringLiteral("Benutzer &schließen"), "benutzerSchliessen");
    // The close goes to the area, not through a method of the frame. The frame adjusts menus and
    // commands when the area reports another activation or the window is destroyed.
    connect(m_close, &QAction::triggered, m_mdi, &QMdiArea::closeActiveSubWindow);
    m_save = NewAction(this, QStringLiteral("Benutzer speichern"), "benutzerSpeichern",
                       QStringLiteral("Speichert den aktuellen Benutzer."));
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(m_save, &QAction::triggered, this, &CMainFrame::OnFileSave);
    addAction(m_save); // only its key: it has no menu entry
    m_delete = NewAction(this, QStringLiteral("Benutzer &löschen"), "benutzerLoeschen",
                         QStringLiteral("Löscht den aktuellen Benutzer. "));
    connect(m_delete, &QAction::triggered, this, &CMainFrame::OnDeleteUser);
    m_profile = NewAction(this, QStringLiteral("&Profil wechseln..."), "profilWechseln",
                          QStringLiteral("Wechselt das aktuell geladene Profil"));
    connect(m_profile, &QAction::triggered, this, &CMainFrame::OnChangeProfile);
    m_exit = NewAction(this, QStringLiteral("&Beenden"), "beenden");
    connect(m_exit, &QAction::triggered, this, &QWidget::close);

    m_groups = NewAction(this, QStringLiteral("&Gruppen verwalten..."), "gruppen");
    connect(m_groups, &QAction::triggered, this, [this] {
        CGroupsDlg dialog(this);
        dialog.exec();
    });
    m_tables = NewAction(this, QStringLiteral("&Tabellen verwalten..."), "tabellen");
    connect(m_tables, &QAction::triggered, this, [this] {
        CTablesDlg dialog(this);
        dialog.exec();
    });
    const QString certificateTip = QStringLiteral("Erstellt ein Sicherheitszertifikat für den Zugang zur Datenbank.");
    m_certFile = NewAction(this, QStringLiteral("In einer Datei speichern..."), "zertifikatDatei", certificateTip);
    connect(m_certFile, &QAction::triggered, this, &CMainFrame::OnCertificateToFile);
    m_certMail = NewAction(this, QStringLiteral("In einer Email verschicken..."), "zertifikatMail", certificateTip);
    connect(m_certMail, &QAction::triggered, this, &CMainFrame::OnCertificateByMail);
    m_settings = NewAction(this, QStringLiteral("&Einstellungen"), "einstellungen");
    connect(m_settings, &QAction::triggered, this, [this] {
        CSettingsDlg dialog(this);
        dialog.exec();
    });

    // Checked before anything is connected, so the initial state triggers no handler. The toolbar
    // does not exist yet at this point; CreateToolBar makes the connection that shows and hides
    // it.
    m_toolbarShown = NewAction(this, QStringLiteral("&Symbolleiste"), "symbolleiste");
    m_toolbarShown->setCheckable(true);
    m_toolbarShown->setChecked(true);
    m_statusShown = NewAction(this, QStringLiteral("S&tatusleiste"), "statusleiste");
    m_statusShown->setCheckable(true);
    m_statusShown->setChecked(true);
    connect(m_statusShown, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });

    m_cascade = NewAction(this, QStringLiteral("Über&lappend"), "ueberlappend");
    connect(m_cascade, &QAction::triggered, m_mdi, &QMdiArea::cascadeSubWindows);
    m_tile = NewAction(this, QStringLiteral("&Nebeneinander"), "nebeneinander");
    connect(m_tile, &QAction::triggered, m_mdi, &QMdiArea::tileSubWindows);
    m_arrange = NewAction(this, QStringLiteral("&Symbole anordnen"), "symboleAnordnen");
    connect(m_arrange, &QAction::triggered, m_mdi, &QMdiArea::tileSubWindows);

    m_help = NewAction(this, QStringLiteral("Hilfe..."), "hilfe");
    connect(m_help, &QAction::triggered, this, [this] { CZelvarApp::OnHelp(this); });
    m_about = NewAction(this, QStringLiteral("Inf&o über Zelvar..."), "info");
    connect(m_about, &QAction::triggered, this, [this] { theApp.OnAppAbout(this); });
}

void CMainFrame::CreateToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Symbolleiste"));
    bar->setObjectName(QStringLiteral("symbolleisteLeiste"));
    bar->setMovable(false);
    bar->addAction(m_new);
    bar->addAction(m_open);
    bar->addSeparator();
    bar->addAction(m_delete);
    // Connected here rather than in CreateActions because the bar has only now been created.
    connect(m_toolbarShown, &QAction::toggled, bar, &QWidget::setVisible);
}

// There are two sets of menus, one with a user window and one without. Callers need not check
// whether a change is due: the method compares the wanted set with the one built last and returns
// when they agree.
void CMainFrame::RebuildMenus()
{
    // currentSubWindow, unlike activeSubWindow, still names the window while the application
    // itself is in the background, so switching to another program does not swap the menus.
    const bool child = m_mdi->currentSubWindow() != nullptr;
    // Opening a second window finds child and m_bChildMenus both true and changes nothing; closing
    // the last one makes child false and rebuilds. m_bMenusBuilt forces the very first run, when
    // m_bChildMenus does not yet describe any menu.
    if (m_bMenusBuilt && child == m_bChildMenus)
        return;
    m_bMenusBuilt = true;
    m_bChildMenus = child;
    QMenuBar* bar = menuBar();
    // Takes the old entries off the bar. The shared actions belong to the frame, so they survive
    // this and are added to the new menus below.
    bar->clear();

    QMenu* file = bar->addMenu(QStringLiteral("&Datei"));
    file->addAction(m_new);
    file->addAction(m_open);
    // The profile change is offered only while there is no current user window. OnChangeProfile
    // relies on this: it replaces the profile, groups and tables without closing or saving any
    // document.
    if (child) {
        file->addAction(m_close);
        file->addSeparator();
        file->addAction(m_delete);
    } else {
        file->addSeparator();
        file->addAction(m_profile);
    }
    file->addSeparator();
    file->addAction(m_exit);

    QMenu* extras = bar->addMenu(QStringLiteral("&Extras"));
    // Groups and watched tables are managed for the whole program, so these entries too are left
    // out while a user window is current.
    if (!child) {
        extras->addAction(m_groups);
        extras->addAction(m_tables);
        extras->addSeparator();
    }
    QMenu* certificate = extras->addMenu(QStringLiteral("Sicherheitszertifikat erstellen"));
    certificate->addAction(m_certFile);
    certificate->addAction(m_certMail);
    extras->addSeparator();
    extras->addAction(m_settings);

    QMenu* view = bar->addMenu(QStringLiteral("&Ansicht"));
    view->addAction(m_toolbarShown);
    view->addAction(m_statusShown);
    if (child) {
        QMenu* window = bar->addMenu(QStringLiteral("&Fenster"));
        window->addAction(m_cascade);
        window->addAction(m_tile);
        window->addAction(m_arrange);
    }

    QMenu* help = bar->addMenu(QStringLiteral("&?"));
    help->addAction(m_help);
    help->addAction(m_about);
}

// Null when the area has no current window, and also when that window is no CChildFrame; callers
// have to test the result.
CChildFrame* CMainFrame::ActiveChild() const
{
    return qobject_cast<CChildFrame*>(m_mdi->currentSubWindow());
}

// Must run again whenever the current window or g_nLoginPid changes. If the administrator logged
// in has pid 7, deleting is disabled while the window of user 7 is current and enabled for user 8;
// with no window open it is disabled.
void CMainFrame::UpdateCommands()
{
    const CChildFrame* child = ActiveChild();
    const bool anyOpen = !m_mdi->subWindowList().isEmpty();
    // No administrator deletes himself.
    m_delete->setEnabled(anyOpen && !(child && child->GetDocument()->GetPid() == g_nLoginPid));
    // The pages mark their document as they write, with no word to the frame: the key stays on while a
    // user window is active, and saving does nothing for a document without pending changes.
    m_save->setEnabled(child != nullptr);
    m_close->setEnabled(child != nullptr);
}

// Takes over the document and passes it on to the new window, which the area then owns. The
// returned pointer is for use, not for deletion.
CChildFrame* CMainFrame::AddChild(std::unique_ptr<CZelvarDoc> doc)
{
    auto* child = new CChildFrame(std::move(doc));
    m_mdi->addSubWindow(child);
    // Closing the last window must bring back the menus without a window, so the frame listens for
    // the window's end as well as for activations. The handler does not touch the dying window,
    // whose own parts are already gone when destroyed is sent.
    connect(child, &QObject::destroyed, this, [this] {
        RebuildMenus();
        UpdateCommands();
    });
    child->show();
    // As tall as the area: a table page's record grid then shows ten rows and more on a laptop screen,
    // where the window's least size showed two.
    const QRect room(QPoint(0, 0), m_mdi->viewport()->size());
    // In an area 600 high, a window 350 high at x 40 is asked to become 600 high at y 0, keeping
    // its x and width. A window already as tall as the area keeps its geometry.
    if (room.height() > child->height())
        child->setGeometry(FitIntoArea(QRect(child->x(), 0, child->width(), room.height()), room));
    m_mdi->setActiveSubWindow(child);
    // Activating a window that is already active sends no signal, so both are called here
    // directly. If the signal did come, RebuildMenus finds the right set in place and returns.
    RebuildMenus();
    UpdateCommands();
    return child;
}

// Null when the document refuses to start; it is then freed here and no window appears.
CChildFrame* CMainFrame::OnFileNew()
{
    auto doc = std::make_unique<CZelvarDoc>();
    if (!doc->OnNewDocument())
        return nullptr;
    return AddChild(std::move(doc));
}

// The path need not name a file: OnFileOpen passes "<3>" for a counter of 3, and the login builds
// "<!12>" for the administrator with pid 12. Returns null, without a window, when the document
// does not open.
CChildFrame* CMainFrame::OpenDocumentFile(const CString& path)
{
    auto doc = std::make_unique<CZelvarDoc>();
    if (!doc->OnOpenDocument(path))
        return nullptr;
    return AddChild(std::move(doc));
}

void CMainFrame::OnFileOpen()
{
    // The counter is only read here, not advanced.
    OpenDocumentFile(CString(("<" + std::to_string(g_nDocumentCounter) + ">").c_str()));
}

void CMainFrame::OnFileSave()
{
    // A failed commit leaves the document modified: the next save tries again.
    if (CChildFrame* child = ActiveChild(); child && child->GetDocument()->IsModified())
        child->GetDocument()->OnSaveDocument();
}

// This method does not compare pids itself. That an administrator cannot delete himself is ensured
// by UpdateCommands disabling the action, so another caller would have to keep that rule too.
void CMainFrame::OnDeleteUser()
{
    if (CChildFrame* child = ActiveChild())
        child->GetDocument()->DeleteUser();
}

// Loops until a login succeeds or the user agrees to quit; a refused profile or an abandoned login
// starts again with the choice of a profile. The steps build on each other: the profile is loaded
// first, then what depends on it, and the login comes last.
void CMainFrame::OnChangeProfile()
{
    for (;;) {
        CLadeProfilDlg dialog(this);
        // The profile picked here is for the running program, so the box that makes it the default
        // for the next start stays disabled.
        dialog.m_bAllowDefault = false;
        if (dialog.exec() != QDialog::Accepted) {
            if (AskJaNein(this, "beendenBox", QStringLiteral("Beenden"), kQuitQuestion)) {
                close();
                return;
            }
            continue;
        }
        g_strProfilePath = dialog.GetSearchPath();
        EnterFolder(g_strProfilePath);
        // A failed load goes back to the choice before the login password is wiped and before
        // groups, tables and title are touched.
        if (!theProfile.Load(JoinPath(g_strProfilePath, dialog.GetFileName()), true)) {
            ShowNotice(this, "profilFehlerBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                       QStringLiteral("Das gewählte Profil konnte nicht geladen werden!"));
            continue;
        }
        // The previous administrator is logged off: his password leaves memory.
        WipeLoginPassword();
        theGroups.Load(theProfile);
        // This connection serves only to load the watched tables and is closed before the login
        // starts; CLoginDlg connects on its own.
        CSQLDatabase db;
        if (ConnectProfile(db, theProfile) == 0) {
            theTables.Load(db);
            db.Close();
        }
        g_bConnected = 1;
        SaveSettingsOrTell(this);
        // Done before the login so that the title already names the new profile while the login
        // dialog is open.
        UpdateTitle();
        // A missing login step counts as a failed login. After Nein the loop returns to the
        // profile choice, not to the login.
        if (!m_login || !m_login()) {
            if (AskJaNein(this, "beendenBox", QStringLiteral("Beenden"), kQuitQuestion)) {
                close();
                return;
            }
            continue;
        }
        UpdateTitle();
        // The login may have changed g_nLoginPid, on which the state of the delete command
        // depends.
        UpdateCommands();
        return;
    }
}

namespace {

// Why a file could not be written, in words for the administrator.
QString FileErrorReason(int code)
{
    // The codes are errno values. ENOENT is put down to the folder, since the file itself need not
    // exist before it is written. Codes without a sentence of their own get the system's text.
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Der Ordner ist nicht vorhanden.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Die Berechtigung zum Schreiben fehlt.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz.");
    case EISDIR:
        return QStringLiteral("Unter diesem Namen gibt es bereits einen Ordner.");
    default:
        return QString::fromStdString(SystemMessageText(code));
    }
}

// The mail password of the installation's settings (MAPI\Password in Kalvor's key, sealed with the key
// file of the mail accounts); empty when none is set. A value that is not sealed is taken as it stands.
CString StoredMailPassword()
{
    // Three cases count as no password: the value cannot be read, it is not a string, or it holds
    // the literal text "(not set)".
    RegistryValue value;
    if (!RegistryStore::ForScope(RegistryScope::Machine).Read("software\\Quorvex\\Kalvor\\MAPI", "Password", value).Ok()
        || value.type != RegistryValue::Type::String || value.text == "(not set)")
        return CString();
    std::string plain;
    if (SecretBox::Open(MapiKeyFilePath(), value.text, plain))
        return CString(plain);
    return CString(value.text);
}

// The wait cursor until the object ends or Restore is called.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each one set must be restored exactly once.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { Restore(); }
    void Restore()
    {
        // The flag lets Restore be called early, before a message box, and again by the destructor
        // without taking a second cursor off Qt's stack.
        if (m_bShown)
            QApplication::restoreOverrideCursor();
        m_bShown = false;
    }

private:
    bool m_bShown = true;
};

// Deletes the file when it goes out of scope.
class FileRemover {
public:
    explicit FileRemover(std::string path) : m_path(std::move(path)) {}
    // The result is ignored: a file that is already gone needs no further work, and a destructor
    // has nobody to report to.
    ~FileRemover() { ::unlink(m_path.c_str()); }
    // Two objects with the same path would delete twice, and the second could hit a file created
    // under that name in the meantime.
    FileRemover(const FileRemover&) = delete;
    FileRemover& operator=(const FileRemover&) = delete;

private:
    std::string m_path;
};

const QString kNotCreated = QStringLiteral("Das Zertifikat konnte nicht erstellt werden!");

} // namespace

// False means no usable certificate. A failed write has then already been explained in a box of
// its own, while a program entry that cannot be read is not reported here; the callers add the
// general message in both cases.
bool CMainFrame::WriteCertificate(const CString& path)
{
    std::vector<CertificateEntry> entries;
    for (int i = 0; i < theProfile.GetProgramCount(); ++i) {
        ProgrammEintrag entry;
        if (!theProfile.GetProgram(i, entry))
            return false;
        entries.push_back({entry.Name, entry.Version, entry.RegPath});
    }
    // The leading :: is needed because the member of the same name hides the global function that
    // builds the bytes. The password goes in as EncodeStoredPassword returns it, not as
    // GetPassword does.
    const std::string bytes = ::WriteCertificate(theProfile.GetName(), theProfile.GetVersion(), theProfile.GetUser(),
                                                 EncodeStoredPassword(theProfile.GetPassword()), entries);
    if (const int error = ReplaceFileAtomically(path.Str(), bytes).error; error != 0) {
        ShowNotice(this, "dateiFehlerBox", QMessageBox::Critical, QStringLiteral("Zelvar"),
                   QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden.\n\n%2")
                       .arg(ToQ(path), FileErrorReason(error)));
        return false;
    }
    return true;
}

void CMainFrame::OnCertificateToFile()
{
    QFileDialog chooser(this, QString(), QString(), QStringLiteral("Datenbankzertifikate (*.dbc)"));
    chooser.setObjectName(QStringLiteral("zertifikatDateiWahl"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    // A profile named "Test" suggests "Test.dbc", matching the filter above.
    chooser.selectFile(ToQ(theProfile.GetName()) + QStringLiteral(".dbc"));
    // No check for an existing file is needed afterwards: in save mode Qt's dialog asks by default
    // before a file is overwritten.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    if (WriteCertificate(ToCString(chooser.selectedFiles().first())))
        ShowNotice(this, "zertifikatErstelltBox", QMessageBox::Information, QStringLiteral("Vorgang beendet"),
                   QStringLiteral("Das Sicherheitszertifikat wurde erfolgreich erstellt."));
    else
        ShowNotice(this, "zertifikatFehlerBox", QMessageBox::Critical, QStringLiteral("Achtung"), kNotCreated);
}

// The mail interface is loaded and logged on before the certificate is written, so no file with
// the password is created when mailing is impossible. Each failure restores the cursor before its
// message, since otherwise the wait cursor would lie over the box.
void CMainFrame::OnCertificateByMail()
{
    WaitCursor wait;
    CSimpleMAPI mapi;
    if (!mapi.Load()) {
        wait.Restore();
        ShowNotice(this, "mapiFehlerBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                   QStringLiteral("Die MAPI-Schnittstelle konnte nicht initialisert werden."));
        return;
    }
    // The mail form asks for no password: the one the installation keeps for its mail account is used.
    if (!mapi.Logon(this, mapi.GetDefaultProfile(), StoredMailPassword())) {
        wait.Restore();
        ShowNotice(this, "mapiAnmeldungBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                   QStringLiteral("Sie konnten bei Ihrem MAPI - Programm nicht angemeldet werden."));
        return;
    }

    // The certificate holds the database password: it is written where only this user can read it, under
    // a name nobody can take first, and removed however the command ends.
    std::string error;
    // Stays empty as the mark of failure for both steps below, the folder and the file; error then
    // carries the reason into the message.
    std::string file;
    if (EnsureUserTempFolder(error)) {
        file = UserTempFolderPath() + "/DBXXXXXX.dbc";
        // The 4 is the length of ".dbc", which mkstemps leaves alone while it replaces the six X
        // before it, giving for example "DBa1B2c3.dbc". It writes into the string itself, hence
        // data(). The descriptor is closed at once because WriteCertificate works with the path.
        const int fd = ::mkstemps(file.data(), 4);
        if (fd < 0) {
            error = SystemMessageText(errno);
            file.clear();
        } else {
            ::close(fd);
        }
    }
    if (file.empty()) {
        wait.Restore();
        ShowNotice(this, "zertifikatFehlerBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                   kNotCreated + QStringLiteral("\n\n") + QString::fromStdString(error));
        return;
    }
    // Set up before writing, so that a failed WriteCertificate also leaves no file behind. The
    // file has to last until SendMail has returned, so the remover must stay in the scope of the
    // whole method.
    FileRemover remover(file);
    if (!WriteCertificate(CString(file))) {
        wait.Restore();
        ShowNotice(this, "zertifikatFehlerBox", QMessageBox::Critical, QStringLiteral("Achtung"), kNotCreated);
        return;
    }

    const QString name = ToQ(theProfile.GetName());
    // Two decimals with a point, whatever the locale: version 3.1 becomes "3.10", and for a
    // profile "Test" the attachment is called "Test_3.10.dbc" instead of carrying the temporary
    // name.
    const QString version = QString::number(theProfile.GetVersion(), 'f', 2);
    if (!mapi.AddAttachment(CString(file), ToCString(name + QStringLiteral("_") + version + QStringLiteral(".dbc")))) {
        wait.Restore();
        ShowNotice(this, "anlageFehlerBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                   QStringLiteral("Das Zertifikat konnte der EMail nicht hinzugefügt werden."));
        return;
    }
    const QString subject = name + QStringLiteral(" Version ") + version + QStringLiteral(" Sicherheitszertifikat");
    const QString text =
        QStringLiteral("Öffnen Sie die Anlage, um vom %1 auf die Datenbank zugreifen zu können. Das "
                       "Sicherheitszertifikat wird dann importiert. Bitte löschen Sie anschließend diese EMail "
                       "mit dem Sicherheitszertifikat.")
            .arg(name);
    // The administrator addresses the mail in the form, which also shows why a sending failed and lets
    // him try again or cancel: nothing is left to report here.
    wait.Restore();
    mapi.SendMail(this, ToCString(subject), ToCString(text), true, false);
}
