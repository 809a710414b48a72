#pragma once
// CKalvorApp: the program's start and shut-down. InitInstance performs the start in its fixed order:
//
//   1  command line: the whole line "-v" (the arguments after the program's name joined by one blank)
//      switches the trace file on; numbers are written and read with a decimal point
//   2  the resource file: "KALVRes.rcc" beside the program, optional (icons 128 and 130, picture 182)
//   3  the program log
//   4  the named mutex "KlvMutex", made without taking it; only an instance started by a restart
//      (ProgramRestart.h) waits here until its predecessor has given it up
//   5  settings: load, save, load (missing values are written once with their defaults)
//   6  the LAN database server on port 6335; when it cannot listen, the error is reported and the start
//      goes on
//   7  the choice of the database (ChooseDatabase), which sets the connection values
//      and the database brought up to the program's schema version (SchemaUpgrade.h), then the
//      letter-template database to its own (a failure there is shown, and the start goes on)
//   8  the login dialog, which connects theDatabase and logs the user in
//   9  the user's per-user views, dropped and made anew
//  10  the main frame with its document kinds; "-SYNCDLG" in any letter case opens the synchronisation
//      dialog; no document is open when the start ends
//
// A false result ends the program; ExitInstance still runs and undoes what was made, in its own order:
// views, logout and close, LAN server, the share connection, log, mutex, trace file. Every step there
// tolerates what was never made, and ExitInstance may run twice.
//
// Two instances of one user share his views (their names end in his id). Each instance registers in
// Sys_Sessions (UserSessions.h), and only the user's last instance drops his views at its end; the
// others keep the per-user views and the rights views for whoever still reads them.
//
// Windows from other parts of the program ask the application for the pictures of the resource file:
// LoadResourceIcon(128) for the main frame, customer windows and the ReadMe window, 130 for the
// resubmission window, LoadResourceBitmap(182) for the About box. The file (made with Qt's rcc -binary)
// holds them as /KALVRes/icon128.png, /KALVRes/icon130.png and /KALVRes/bitmap182.png; what it lacks
// the program draws itself, except the About picture, which then stays away.

#include "kalvor/shell/UserSessions.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CMainFrame;
class CNamedMutex;
class QTimer;
class QWidget;

class CKalvorApp {
public:
    // The resource file's name beside the program.
    static constexpr const char* kResourceFileName = "KALVRes.rcc";
    // The named mutex that the instances of Kalvor share.
    static constexpr const char* kMutexName = "KlvMutex";

    CKalvorApp();
    ~CKalvorApp();
    CKalvorApp(const CKalvorApp&) = delete;
    CKalvorApp& operator=(const CKalvorApp&) = delete;

    // The start; arguments are those after the program's name. Needs the QApplication.
    bool InitInstance(const QStringList& arguments);
    // The shut-down; the exit code (0).
    int ExitInstance();

    // Command 57664: the About box with picture 182 of the resource file (none without it).
    void OnAppAbout();

    // Whether the resource file could be loaded at the start.
    bool HasResourceLibrary() const { return m_bResourceLibrary; }
    // Icon 128 or 130: from the resource file when it has it, else the program's own.
    QIcon LoadResourceIcon(int id) const;
    // Picture 182 from the resource file; null without it (the program has none of its own).
    QPixmap LoadResourceBitmap(int id) const;

    // The main frame while it exists.
    CMainFrame* GetMainWnd() const;
    CNamedMutex* GetMutex() const { return m_mutex.get(); }
    CUserSessions& Sessions() { return m_sessions; }

    // ---- Seams for tests and benchmarks ----

    // The resource file to load; by default KALVRes.rcc in the program's folder.
    void SetResourceFile(const QString& path) { m_resourceFile = path; }
    // The LAN server's port: DbServerPort, unless KALVOR_SERVER_PORT names another (0: any free port).
    void SetServerPort(int port) { m_serverPort = port; }
    int GetServerPort() const { return m_serverPort; }
    // The login step; by default CLoginDlg run modally. True: a user is logged in.
    void SetLoginRunner(std::function<bool()> runner) { m_loginRunner = std::move(runner); }

private:
    bool StartServer();
    bool RunLogin();
    void CreateViews();
    void OnHeartbeat();
    // After a reconnect: the session's row and the user's views as the start made them.
    void RestoreSession();
    // The user's rights views and views made anew, for an instance whose row was taken for dead.
    void RestoreViews();
    // Makes the user's views; a view that cannot be made is named in the program log.
    void MakeUserViews(int uid);
    void RegisterDocumentTemplates();
    void StopServer();

    QString m_resourceFile;
    bool m_bResourceLibrary = false;
    int m_serverPort;
    std::function<bool()> m_loginRunner;
    std::unique_ptr<CNamedMutex> m_mutex;
    QPointer<CMainFrame> m_mainFrame;
    CUserSessions m_sessions;
    int m_nViewsUid = -1;
    // Owned by the application object: a timer must not go on calling into it once it is gone.
    std::unique_ptr<QTimer> m_serverTimer;
    std::unique_ptr<QTimer> m_sessionTimer;
    class SocketWatcher;
    std::unique_ptr<SocketWatcher> m_watcher;
};

extern CKalvorApp theApp;
