#pragma once
// CZelvarApp: Zelvar's start: the settings, the connection profile (the default one, else the profile
// dialog until one loads), then the login of an administrator; and the commands the whole program shares
// (About box, help).
#include "platform/CString.h"

#include <QPointer>

#include <functional>

class CMainFrame;
class QWidget;

class CZelvarApp {
public:
    // The login: true when an administrator logged in; false ends the program.
    using LoginStep = std::function<bool()>;

    // The start; false ends the program before its message loop (profile dialog or login cancelled).
    bool InitInstance(const LoginStep& login);
    // Wipes the login password; the program's exit code.
    int ExitInstance();

    // Reads the settings and loads theProfile with its connection part: the default profile when it loads,
    // else the profile dialog until a chosen profile loads. False when the dialog is cancelled.
    bool LoadStartProfile();

    // Whether the profile dialog ran at the start.
    bool ProfileDialogRan() const { return m_bProfileDialogRan; }

    // The user document the login asks for ("<!pid" of the administrator): opened in the main window, or,
    // while the start has not made it yet, as soon as it is shown.
    void OpenDocumentFile(const CString& path);
    // The main window once the start made it; null before.
    CMainFrame* GetMainWnd() const { return m_pMainWnd; }

    void OnAppAbout(QWidget* parent);
    // Opens "ZelvarHelp.html" beside the program with the desktop's viewer.
    static void OnHelp(QWidget* parent);

private:
    bool m_bProfileDialogRan = false;
    QPointer<CMainFrame> m_pMainWnd;
    CString m_strPendingDocument;
};

extern CZelvarApp theApp;
