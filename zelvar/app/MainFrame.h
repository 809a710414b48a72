#pragma once
// CMainFrame: Zelvar's main window. Its menus follow whether a user window is active, its title names
// the loaded profile, and it opens the user windows: each is a document of one database user in a
// window of its own.
#include "platform/CString.h"

#include <QMainWindow>

#include <functional>

class CChildFrame;
class CZelvarDoc;
class QAction;
class QMdiArea;
class QMdiSubWindow;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The login of an administrator after a profile change; false when he cancelled it.
    using LoginStep = std::function<bool()>;

    explicit CMainFrame(LoginStep login = {}, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // "Sicherheitsverwaltung - Kein Profil geladen" before a profile is connected, then the profile's
    // name followed by " - Sicherheitsverwaltung".
    static QString FrameTitle();
    // Shows the frame's own title.
    void UpdateTitle();

    // Opens a user document for path ("<%d>" asks for a user, "<!pid" opens that user); the new window,
    // or nullptr when the document could not be opened.
    CChildFrame* OpenDocumentFile(const CString& path);
    CChildFrame* OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnDeleteUser();
    void OnChangeProfile();

    // Writes the security certificate of theProfile to path, in the format the certificate import reads.
    // The file is made under a temporary name beside it (mode 0600) and renamed into place, so a failure
    // leaves no partial certificate and an existing file untouched; a file error is shown. False on failure.
    bool WriteCertificate(const CString& path);
    // "In einer Datei speichern...": the administrator chooses the file.
    void OnCertificateToFile();
    // "In einer Email verschicken...": the certificate goes as the attachment of a mail that the
    // administrator addresses in the mail form; its file lies in the user's private folder while the mail
    // is sent and is deleted afterwards.
    void OnCertificateByMail();

    CChildFrame* ActiveChild() const;
    QMdiArea* MdiArea() const { return m_mdi; }

    QAction* DeleteAction() const { return m_delete; }
    QAction* SaveAction() const { return m_save; }

private:
    void CreateActions();
    void CreateToolBar();
    // Menus 128 without and 129 with an active user window.
    void RebuildMenus();
    void UpdateCommands();
    CChildFrame* AddChild(std::unique_ptr<CZelvarDoc> doc);

    LoginStep m_login;
    QMdiArea* m_mdi;
    QAction* m_new = nullptr;
    QAction* m_open = nullptr;
    QAction* m_close = nullptr;
    QAction* m_save = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_profile = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_groups = nullptr;
    QAction* m_tables = nullptr;
    QAction* m_certFile = nullptr;
    QAction* m_certMail = nullptr;
    QAction* m_settings = nullptr;
    QAction* m_toolbarShown = nullptr;
    QAction* m_statusShown = nullptr;
    QAction* m_cascade = nullptr;
    QAction* m_tile = nullptr;
    QAction* m_arrange = nullptr;
    QAction* m_help = nullptr;
    QAction* m_about = nullptr;
    bool m_bChildMenus = false;
    bool m_bMenusBuilt = false;
};
