#pragma once
// CMainFrame: Kalvor's main window. Menu, toolbar and the dialog bar with the five list buttons at the
// top, the customer list bar on the left, the status bar with the database pane at the bottom, and a
// work area that holds the customer, report, resubmission and ReadMe windows. Its commands open the
// program's list editors and dialogs modally, each constructed without a parent window and run to its
// end; their results are not used. A command opens what its part of the program registered for it
// (CommandRegistry.h), else its row of the stand-in table (Placeholders.h); the ids are in CommandIds.h.
//
// It also serves the other windows: open a document by path (a path that is open already brings its
// window to the front), close a customer window by name, and pass requests on to the customer list.
//
// Object names, for tests and style sheets:
//  - menu actions "cmd<id>": 57600 Neu, 57665 Beenden; Extras 32783 32772 32791 32801 32773 32782 32774
//    32789 32777 32790 32776 32784 32778 32792 (Synchronisation) 32799 (Passwort ändern) 32785
//    (Einstellungen); Ansicht 59392 59393; Fenster 57650 57651 57649; "?" 32786 (Hilfe) 32802 (ReadMe)
//    57664 (Info). Accelerators without menu entry: cmd57601 (Ctrl+O), cmd57603 (Ctrl+S), cmd57643 (undo),
//    cmd57635 (cut), cmd57634 (copy), cmd57637 (paste).
//  - menus "menuDatei", "menuExtras", "menuAnsicht", "menuFenster", "menuHilfe";
//  - "toolBar"; "dialogBar" with the buttons "cmd1000" Adressen, "cmd1002" Wiedervorlagen, "cmd1003"
//    Telefonbuch, "cmd1006" Postausgang, "cmd1715" Auswertungen;
//  - status bar "statusBar" with "messagePane" and "databasePane";
//  - "kundenlisteBar" (left dock), "mdiArea" (the work area).
//
// Keys: Ctrl+N, Ctrl+O, Ctrl+S and the edit keys (Ctrl+Z/X/C/V, Alt+Backspace, Shift+Del, Ctrl+Ins,
// Shift+Ins). The edit keys act on the focused field; a field that knows the key itself keeps it. No
// window here is split into panes, so F6 and Shift+F6 have no command. The caps, num and scroll lock
// indicators are left out: Qt offers no portable way to read those key states.
#include "kalvor/shell/DocumentFrame.h"
#include "platform/CString.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <vector>

class CVorlageFrame;
class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow, public IDocumentFrame {
    Q_OBJECT
public:
    // Builds menus, bars and the work area; the frame becomes the one GetMainFrame returns.
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The rest of the creation: the resubmission window, the ReadMe window while the FirstStart setting
    // is not 0, and the synchronisation dialog when the command line (the arguments after the program's
    // name) holds "-SYNCDLG" in any letter case; the frame is shown before that dialog.
    void LoadFrame(const QStringList& arguments);

    // The text of the database pane: "Lokale Datenbank" without network mode, else
    // "Netzwerk-Datenbank (Stamm)" for the data source "KALV_REMOTE" (exactly so written) and
    // "Netzwerk-Datenbank (lokal)" for any other.
    static QString DatabasePaneText(int networkMode, const CString& dsn);
    // Without network mode on an office's database on a server (the office's main computer, whose own
    // data source leads there), the pane names it instead: "Büro-Datenbank <database> auf <server>".
    // Empty for a connection that is no server's database, or none.
    static QString OfficeDatabaseText(const CString& database, const CString& server);

    // The help file that the help command shows: <installation folder>/Hilfe/Kalvor.html.
    static QString HelpFilePath();

    // The customer list bar gets its widget; when the widget implements IKundenliste, the requests
    // below reach it. Before that they are dropped.
    void SetKundenlisteWidget(QWidget* widget) override;
    QDockWidget* KundenlisteBar() const { return m_kundenlisteBar; }

    QMdiArea* MdiArea() const { return m_mdiArea; }
    // The resubmission and ReadMe windows while they are open, else null.
    CVorlageFrame* VorlageFrame() const;
    QMdiSubWindow* ReadMeFrame() const { return m_readMeFrame; }

    // Registers a kind of document; the first one registered is the customer document.
    void RegisterDocumentTemplate(DocumentTemplate documentTemplate) override;
    // The open documents in the order they were opened.
    std::vector<CDocument*> OpenDocuments() const override;
    void CloseAllDocuments() override;
    CDocument* OpenDocument(const CString& path) override;

    // Opens the path with the kind of document its extension names; when the path is open already,
    // activates that document's window and returns it. Null when nothing opened (with a message).
    static CDocument* OpenDocumentByKey(const CString& path);
    // Opens the path like OpenDocumentByKey and closes the document again at once: a report produces its
    // output file without keeping a window.
    static void OpenAndCloseDocument(const CString& path);
    // Closes the first open customer document whose first name and surname equal the texts exactly.
    static void CloseKundeWindow(const CString& vorname, const CString& nachname);

    // What the frame passes on to the customer list; it follows the application events KundeGeschlossen,
    // KundeGespeichert (a new customer) and KundeLoeschen with them.
    void OnKundeGeschlossen(const CString& vorname, const CString& nachname, const CString& kdIdText);
    void RefreshKundenListe();
    void DeleteKunde(int kdId);

public slots:
    // A resubmission was added, changed or deleted (the application event WiedervorlagenGeaendert): the
    // resubmission window reloads its list when open.
    void OnWiedervorlagenChanged();

    void OnFileNew();
    void OnFileOpen();
    void OnSynchronisation();
    void OnPasswortAendern();
    void OnHilfe();
    void OnWiedervorlagen();
    void OnReadMe();
    void OnAppAbout();

    // Recompute the database pane and the synchronisation command from the connection values.
    void OnUpdateDatenbankPane();
    void OnUpdateSynchronisation();

protected:
    bool event(QEvent* event) override;
    // The documents close first, while every window they may still need exists.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void CreateBars();
    void CreateStatusBar();
    void CreateAccelerators();
    QAction* AddCommand(QMenu* menu, unsigned int id, const QString& text);
    QAction* AddAccelerator(unsigned int id, const QList<QKeySequence>& keys);
    void CreateVorlageFrame(Qt::WindowFlags flags);
    void ArrangeIcons();
    void FillWindowList();
    void SendEditCommand(const char* slot);
    void Adopt(CDocument* document, std::size_t templateIndex);
    CDocument* ActiveDocument() const;
    // The "&Datei" menu of the active document's kind, or the frame's own.
    void UpdateFileMenu();

    QMdiArea* m_mdiArea;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_dialogBar = nullptr;
    QDockWidget* m_kundenlisteBar = nullptr;
    QLabel* m_messagePane = nullptr;
    QLabel* m_databasePane = nullptr;
    QMenu* m_fensterMenu = nullptr;
    QMenu* m_dateiMenu = nullptr;
    QAction* m_syncAction = nullptr;
    QList<QAction*> m_windowListActions;
    QPointer<QWidget> m_kundenliste;
    QPointer<CVorlageFrame> m_vorlageFrame;
    QPointer<QMdiSubWindow> m_readMeFrame;

    struct OpenDoc {
        QPointer<CDocument> document;
        int templateIndex;
    };
    std::vector<DocumentTemplate> m_templates;
    std::vector<OpenDoc> m_documents;
};

// The main frame while it exists, else null.
CMainFrame* GetMainFrame();
