#include "zelvar/app/ZelvarApp.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "gui/WindowClose.h"
#include "platform/ProcessLauncher.h"
#include "zelvar/app/AboutDlg.h"
#include "zelvar/app/LadeProfilDlg.h"
#include "zelvar/app/MainFrame.h"
#include "zelvar/app/Settings.h"
#include "zelvar/app/SettingsDlg.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QIcon>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <ctime>

CZelvarApp theApp;

bool CZelvarApp::InitInstance(const LoginStep& login)
{
    // Before the first box: a close under dialogs knows the dialogs shown from now on.
    StartWindowCloseWatch();
    // The stored password form draws from the C library's generator.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Every window of the program, the login first, shows the program's own icon.
    QApplication::setWindowIcon(LetterIcon(QLatin1Char('Z'), QColor(0x2E, 0x6B, 0x3A)));
    if (!LoadStartProfile())
        return false;
    if (!login || !login())
        return false;
    SaveSettingsOrTell(nullptr);
    // The main window lives until it is closed; a profile change logs in through the same step.
    auto* frame = new CMainFrame(login);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->UpdateTitle();
    frame->show();
    m_pMainWnd = frame;
    if (!m_strPendingDocument.IsEmpty()) {
        const CString path = m_strPendingDocument;
        m_strPendingDocument.Empty();
        frame->OpenDocumentFile(path);
    }
    return true;
}

void CZelvarApp::OpenDocumentFile(const CString& path)
{
    if (m_pMainWnd)
        m_pMainWnd->OpenDocumentFile(path);
    else
        m_strPendingDocument = path;
}

bool CZelvarApp::LoadStartProfile()
{
    // Outside the office's group the profiles are out of reach too: the user learns why, not a dialog
    // of profiles he may not open.
    if (!LoadSettings()) {
        ShowNotice(nullptr, "einstellungenFehlerBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                   QStringLiteral("Die Einstellungen können nicht gelesen werden, Zelvar wird beendet.\n\n")
                       + ToQ(GetSettingsRefusal()));
        return false;
    }
    theProfile.Reset();
    bool loaded = false;
    // The profile folder becomes the current one: the certificate's save dialog opens there.
    if (!g_strDefaultProfile.IsEmpty() && EnterFolder(g_strProfilePath))
        loaded = theProfile.Load(JoinPath(g_strProfilePath, g_strDefaultProfile), true);
    while (!loaded) {
        g_strDefaultProfile.Empty();
        m_bProfileDialogRan = true;
        CLadeProfilDlg dialog;
        dialog.m_bAllowDefault = true;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        g_strProfilePath = dialog.GetSearchPath();
        EnterFolder(g_strProfilePath);
        loaded = theProfile.Load(JoinPath(g_strProfilePath, dialog.GetFileName()), true);
        if (!loaded)
            ShowNotice(nullptr, "profilFehlerBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                       QStringLiteral("Das gewählte Profil konnte nicht geladen werden!"));
    }
    return true;
}

int CZelvarApp::ExitInstance()
{
    WipeLoginPassword();
    return 0;
}

void CZelvarApp::OnAppAbout(QWidget* parent)
{
    CAboutDlg about(parent);
    about.exec();
}

void CZelvarApp::OnHelp(QWidget* parent)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ZelvarHelp.html"));
    // Without the file the command would seem to do nothing.
    if (!QFileInfo(path).isFile()) {
        ShowNotice(parent, "hilfeBox", QMessageBox::Information, QStringLiteral("Zelvar"),
                   QStringLiteral("Die Hilfe ist nicht installiert.\n\nDie Hilfedatei %1 fehlt.").arg(path));
        return;
    }
    std::string error;
    if (!TheProcessLauncher().Open(path.toStdString(), &error))
        ShowNotice(parent, "hilfeBox", QMessageBox::Warning, QStringLiteral("Zelvar"),
                   QStringLiteral("Die Hilfe kann nicht angezeigt werden.\n\n%1").arg(ToQ(error)));
}
