#include "kalvor/shell/MainFrame.h"

#include "dblib/SQLResultCodes.h"
#include "dblib/SqlEngine.h"
#include "gui/QtText.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/shell/AboutDlg.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/CommandIds.h"
#include "kalvor/shell/CommandRegistry.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/FirstStartFrame.h"
#include "kalvor/shell/NewPasswordDlg.h"
#include "kalvor/shell/OptionenDlg.h"
#include "kalvor/shell/Placeholders.h"
#include "kalvor/shell/VorlageFrame.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/SynchronisationDlg.h"
#include "platform/ProcessLauncher.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace {

CMainFrame* g_mainFrame = nullptr;

// The width of the customer list bar: the bar's template is 139 dialog units wide.
constexpr int kKundenlisteBarWidth = 210;
// The widest a window's name may be in the window list.
constexpr int kWindowListTitleWidth = 400;

// The window style of the resubmission window made at the start; the one made again by its button has no
// minimize and maximize buttons.
constexpr Qt::WindowFlags kChildFlags =
    Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Moves the window back into the area's visible part where the area's own placing left it partly
// outside: its title bar always in sight, and the whole window where the area is large enough.
void KeepInside(QMdiArea* area, QMdiSubWindow* window)
{
    if (!window || window->isMaximized() || window->isMinimized())
        return;
    const QSize room = area->viewport()->size();
    const QRect placed = window->geometry();
    const int x = std::clamp(placed.x(), 0, std::max(0, room.width() - placed.width()));
    const int y = std::clamp(placed.y(), 0, std::max(0, room.height() - placed.height()));
    if (QPoint(x, y) != placed.topLeft())
        window->move(x, y);
}

// The object name of a command's action or button: "cmd" and the id.
QString CommandObjectName(unsigned int id)
{
    return QStringLiteral("cmd%1").arg(id);
}

QString CommandText(unsigned int id)
{
    const char* text = FindStringTableText(id);
    return text ? ToQ(text) : QString();
}

// Two documents are the same when their paths name the same file.
QString DocumentKey(const CString& path)
{
    const QString text = ToQ(path);
    return text.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(text).absoluteFilePath());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Construction

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent)
    , m_mdiArea(new QMdiArea(this))
{
    setObjectName("mainFrame");
    setWindowTitle(ToQ(LoadStr(kTextFrameTitle)));
    m_mdiArea->setObjectName("mdiArea");
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);

    CreateMenus();
    CreateBars();
    CreateStatusBar();
    CreateAccelerators();

    m_kundenlisteBar = new QDockWidget(this);
    m_kundenlisteBar->setObjectName("kundenlisteBar");
    // The bar is part of the frame: it has no caption and can neither be closed nor taken out.
    m_kundenlisteBar->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_kundenlisteBar->setAllowedAreas(Qt::LeftDockWidgetArea);
    auto* noTitle = new QWidget(m_kundenlisteBar);
    // A layout gives the empty title a size of 0 x 0; without one its size hint is invalid.
    (new QHBoxLayout(noTitle))->setContentsMargins(0, 0, 0, 0);
    m_kundenlisteBar->setTitleBarWidget(noTitle);
    auto* empty = new QWidget(m_kundenlisteBar);
    empty->setObjectName("kundenlisteEmpty");
    empty->setMinimumWidth(kKundenlisteBarWidth);
    m_kundenlisteBar->setWidget(empty);
    addDockWidget(Qt::LeftDockWidgetArea, m_kundenlisteBar);

    // The requests and news of the other windows.
    CAppEvents& events = AppEvents();
    connect(&events, &CAppEvents::KundeGeschlossen, this, &CMainFrame::OnKundeGeschlossen);
    connect(&events, &CAppEvents::KundeGespeichert, this, [this](int, bool neu) {
        if (neu)
            RefreshKundenListe();
    });
    connect(&events, &CAppEvents::KundeLoeschen, this, &CMainFrame::DeleteKunde);
    connect(&events, &CAppEvents::WiedervorlagenGeaendert, this, &CMainFrame::OnWiedervorlagenChanged);
    connect(&events, &CAppEvents::Wiederverbunden, this, [this] {
        RefreshKundenListe();
        OnWiedervorlagenChanged();
    });

    resize(1024, 768);
    OnUpdateDatenbankPane();
    OnUpdateSynchronisation();
    g_mainFrame = this;
}

CMainFrame::~CMainFrame()
{
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
    // The windows of the work area go after this destructor, and a customer document announces its end
    // as its window goes: the frame, no longer a frame by then, must not hear it.
    disconnect(&AppEvents(), nullptr, this, nullptr);
    // Nor the work area's activations while its windows go.
    disconnect(m_mdiArea, nullptr, this, nullptr);
}

CMainFrame* GetMainFrame()
{
    return g_mainFrame;
}

IDocumentFrame* GetDocumentFrame()
{
    return g_mainFrame;
}

QAction* CMainFrame::AddCommand(QMenu* menu, unsigned int id, const QString& text)
{
    auto* action = new QAction(text, this);
    action->setObjectName(CommandObjectName(id));
    // The string of the command's id: the status bar's prompt, then after a line break the tooltip.
    const QString prompt = CommandText(id);
    const qsizetype lineBreak = prompt.indexOf(QLatin1Char('\n'));
    action->setStatusTip(lineBreak < 0 ? prompt : prompt.left(lineBreak));
    if (lineBreak >= 0)
        action->setToolTip(prompt.mid(lineBreak + 1));
    if (menu)
        menu->addAction(action);
    else
        addAction(action);
    return action;
}

QAction* CMainFrame::AddAccelerator(unsigned int id, const QList<QKeySequence>& keys)
{
    QAction* action = AddCommand(nullptr, id, QString());
    action->setShortcuts(keys);
    return action;
}

void CMainFrame::CreateMenus()
{
    auto addMenu = [this](const char* name, const QString& title) {
        QMenu* menu = menuBar()->addMenu(title);
        menu->setObjectName(name);
        // Leaving the menu leaves the prompt of its last entry behind unless the pane is reset.
        connect(menu, &QMenu::aboutToHide, this, [this] { m_messagePane->setText(ToQ(LoadStr(kTextIdle))); });
        return menu;
    };

    QMenu* datei = addMenu("menuDatei", "&Datei");
    m_dateiMenu = datei;
    QAction* neu = AddCommand(datei, ID_DATEI_NEU, "&Neu\tStrg+N");
    neu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    neu->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    neu->setIconVisibleInMenu(false);
    connect(neu, &QAction::triggered, this, &CMainFrame::OnFileNew);
    datei->addSeparator();
    connect(AddCommand(datei, ID_DATEI_BEENDEN, "&Beenden"), &QAction::triggered, this, &QWidget::close);
    // A kind of document may bring its own file commands while one of its windows is the active one.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::UpdateFileMenu);

    QMenu* extras = addMenu("menuExtras", "E&xtras");
    // The list editors and dialogs of the other parts of the program: what they registered for the
    // command.
    auto dialog = [this, extras](unsigned int id, const QString& text) {
        connect(AddCommand(extras, id, text), &QAction::triggered, this, [id] { RunRegisteredCommand(id); });
    };
    dialog(ID_EXTRAS_ARBEITSVERHAELTNISSE, QStringLiteral("&Arbeitsverhältnisse"));
    dialog(ID_EXTRAS_BETREUER, "Be&treuer");
    dialog(ID_EXTRAS_FONDS, "Fonds");
    dialog(ID_EXTRAS_HIERARCHIE_STUFEN, "&Hierarchie-Stufen");
    dialog(ID_EXTRAS_KUNDENARTEN, "&Kundenarten");
    dialog(ID_EXTRAS_KUNDENNUMMER, "Kunden&nummer");
    dialog(ID_EXTRAS_NATIONALITAETEN, QStringLiteral("&Nationalitäten"));
    dialog(ID_EXTRAS_PROGRESSIONSSTAFFELN, "P&rogressionsstaffeln");
    dialog(ID_EXTRAS_PRODUKTE, "&Produkte ");
    dialog(ID_EXTRAS_PROVISION, "Pro&vision");
    dialog(ID_EXTRAS_VERSICHERUNGSGESELLSCHAFTEN, "Versicherungs&gesellschaften");
    dialog(ID_EXTRAS_VERSICHERUNGSSTATUS, "Versicherungs&status");
    dialog(ID_EXTRAS_WAEHRUNG, QStringLiteral("&Währung"));
    extras->addSeparator();
    m_syncAction = AddCommand(extras, ID_EXTRAS_SYNCHRONISATION, "Synchronisation...");
    connect(m_syncAction, &QAction::triggered, this, &CMainFrame::OnSynchronisation);
    connect(AddCommand(extras, ID_EXTRAS_PASSWORT_AENDERN, QStringLiteral("Passwort ändern...")), &QAction::triggered,
            this, &CMainFrame::OnPasswortAendern);
    extras->addSeparator();
    // The options are the shell's own dialog; a part may still register another one for the command.
    connect(AddCommand(extras, ID_EXTRAS_EINSTELLUNGEN, "Einstellungen..."), &QAction::triggered, this, [] {
        if (!RunRegisteredCommand(ID_EXTRAS_EINSTELLUNGEN))
            COptionenDlg().exec();
    });
    connect(extras, &QMenu::aboutToShow, this, &CMainFrame::OnUpdateSynchronisation);

    QMenu* ansicht = addMenu("menuAnsicht", "&Ansicht");
    QAction* toolBar = AddCommand(ansicht, ID_ANSICHT_SYMBOLLEISTE, "&Symbolleiste");
    toolBar->setCheckable(true);
    toolBar->setChecked(true);
    connect(toolBar, &QAction::toggled, this, [this](bool on) { m_toolBar->setVisible(on); });
    QAction* statusBarAction = AddCommand(ansicht, ID_ANSICHT_STATUSLEISTE, "S&tatusleiste");
    statusBarAction->setCheckable(true);
    statusBarAction->setChecked(true);
    connect(statusBarAction, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });

    m_fensterMenu = addMenu("menuFenster", "&Fenster");
    connect(AddCommand(m_fensterMenu, ID_FENSTER_UEBERLAPPEND, QStringLiteral("Über&lappend")), &QAction::triggered,
            m_mdiArea, &QMdiArea::cascadeSubWindows);
    connect(AddCommand(m_fensterMenu, ID_FENSTER_NEBENEINANDER, "&Nebeneinander"), &QAction::triggered, m_mdiArea,
            &QMdiArea::tileSubWindows);
    connect(AddCommand(m_fensterMenu, ID_FENSTER_SYMBOLE_ANORDNEN, "&Symbole anordnen"), &QAction::triggered, this,
            &CMainFrame::ArrangeIcons);
    connect(m_fensterMenu, &QMenu::aboutToShow, this, &CMainFrame::FillWindowList);

    QMenu* hilfe = addMenu("menuHilfe", "&?");
    connect(AddCommand(hilfe, ID_HILFE_HILFE, "Hilfe..."), &QAction::triggered, this, &CMainFrame::OnHilfe);
    connect(AddCommand(hilfe, ID_HILFE_README, "ReadMe"), &QAction::triggered, this, &CMainFrame::OnReadMe);
    hilfe->addSeparator();
    QAction* about = AddCommand(hilfe, ID_HILFE_INFO, QStringLiteral("Inf&o über Kalvor..."));
    about->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    about->setIconVisibleInMenu(false);
    connect(about, &QAction::triggered, this, &CMainFrame::OnAppAbout);
}

void CMainFrame::CreateBars()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName("toolBar");
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->addAction(findChild<QAction*>(CommandObjectName(ID_DATEI_NEU)));
    m_toolBar->addSeparator();
    m_toolBar->addAction(findChild<QAction*>(CommandObjectName(ID_HILFE_INFO)));
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    connect(m_toolBar, &QToolBar::visibilityChanged,
            findChild<QAction*>(CommandObjectName(ID_ANSICHT_SYMBOLLEISTE)), &QAction::setChecked);

    m_dialogBar = new QToolBar(this);
    m_dialogBar->setObjectName("dialogBar");
    auto button = [this](unsigned int id, const QString& label, auto run) {
        auto* pushButton = new QPushButton(label, m_dialogBar);
        pushButton->setObjectName(CommandObjectName(id));
        m_dialogBar->addWidget(pushButton);
        connect(pushButton, &QPushButton::clicked, this, [id, run] {
            if (!RunRegisteredCommand(id))
                run();
        });
    };
    // Without a registered handler these buttons do nothing.
    auto placeholder = [](unsigned int) { return [] {}; };
    button(ID_DIALOGLEISTE_ADRESSEN, "Adressen", placeholder(ID_DIALOGLEISTE_ADRESSEN));
    button(ID_DIALOGLEISTE_WIEDERVORLAGEN, "Wiedervorlagen", [this] { OnWiedervorlagen(); });
    button(ID_DIALOGLEISTE_TELEFONBUCH, "Telefonbuch", placeholder(ID_DIALOGLEISTE_TELEFONBUCH));
    button(ID_DIALOGLEISTE_POSTAUSGANG, "Postausgang", placeholder(ID_DIALOGLEISTE_POSTAUSGANG));
    button(ID_DIALOGLEISTE_AUSWERTUNGEN, "Auswertungen", placeholder(ID_DIALOGLEISTE_AUSWERTUNGEN));
    addToolBar(Qt::TopToolBarArea, m_dialogBar);
}

void CMainFrame::CreateStatusBar()
{
    statusBar()->setObjectName("statusBar");
    m_messagePane = new QLabel(ToQ(LoadStr(kTextIdle)), statusBar());
    m_messagePane->setObjectName("messagePane");
    statusBar()->addWidget(m_messagePane, 1);

    m_databasePane = new QLabel(statusBar());
    m_databasePane->setObjectName("databasePane");
    m_databasePane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Sized for the longest of its texts.
    m_databasePane->setMinimumWidth(m_databasePane->fontMetrics().horizontalAdvance(ToQ(LoadStr(kTextDatabasePane))) + 12);
    statusBar()->addPermanentWidget(m_databasePane);
}

void CMainFrame::CreateAccelerators()
{
    connect(AddAccelerator(ID_DATEI_OEFFNEN, {QKeySequence(Qt::CTRL | Qt::Key_O)}), &QAction::triggered, this,
            &CMainFrame::OnFileOpen);
    connect(AddAccelerator(ID_DATEI_SPEICHERN, {QKeySequence(Qt::CTRL | Qt::Key_S)}), &QAction::triggered, this,
            [this] {
                if (CDocument* document = ActiveDocument())
                    document->DoFileSave();
            });
    // The edit keys go to the focused field. A field that takes the key itself (a line edit knows Ctrl+C)
    // never lets it reach these actions; the others, Alt+Backspace for one, arrive here.
    connect(AddAccelerator(ID_BEARBEITEN_RUECKGAENGIG,
                           {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}),
            &QAction::triggered, this, [this] { SendEditCommand("undo"); });
    connect(AddAccelerator(ID_BEARBEITEN_AUSSCHNEIDEN,
                           {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}),
            &QAction::triggered, this, [this] { SendEditCommand("cut"); });
    connect(AddAccelerator(ID_BEARBEITEN_KOPIEREN,
                           {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}),
            &QAction::triggered, this, [this] { SendEditCommand("copy"); });
    connect(AddAccelerator(ID_BEARBEITEN_EINFUEGEN,
                           {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}),
            &QAction::triggered, this, [this] { SendEditCommand("paste"); });
}

void CMainFrame::SendEditCommand(const char* slot)
{
    if (QWidget* focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, slot); // a widget without the slot ignores it
}

void CMainFrame::LoadFrame(const QStringList& arguments)
{
    CreateVorlageFrame(kChildFlags | Qt::WindowMinMaxButtonsHint);
    m_vorlageFrame->show();

    if (theSettings.Common.FirstStart != 0)
        OnReadMe();

    if (arguments.join(QLatin1Char(' ')).toUpper().contains(QLatin1String("-SYNCDLG"))) {
        show();
        OnSynchronisation();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Status bar and command states

QString CMainFrame::DatabasePaneText(int networkMode, const CString& dsn)
{
    if (networkMode == 0)
        return QStringLiteral("Lokale Datenbank");
    return dsn == kRemoteDsn ? QStringLiteral("Netzwerk-Datenbank (Stamm)")
                             : QStringLiteral("Netzwerk-Datenbank (lokal)");
}

QString CMainFrame::OfficeDatabaseText(const CString& database, const CString& server)
{
    if (database.IsEmpty() || server.IsEmpty())
        return {};
    return QStringLiteral("Büro-Datenbank %1 auf %2").arg(ToQ(database), ToQ(server));
}

void CMainFrame::OnUpdateDatenbankPane()
{
    QString text = DatabasePaneText(g_bNetworkMode, GetDsnName());
    // The embedded database is a file of this computer; a server's database is the office's.
    if (g_bNetworkMode == 0 && theDatabase.IsConnected() &&
        !CSqlEngine::Create(theDatabase.GetDatabaseEngine())->IsEmbedded()) {
        const QString office =
            OfficeDatabaseText(CString(theDatabase.GetDatabaseName()), CString(theDatabase.GetServerName()));
        if (!office.isEmpty())
            text = office;
    }
    m_databasePane->setText(text);
}

void CMainFrame::OnUpdateSynchronisation()
{
    m_syncAction->setEnabled(g_bNetworkMode != 0);
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // A prompt shows in the message pane. An empty one means either that an entry without prompt is
        // highlighted (the pane stays empty) or that the pointer has left menu or toolbar ("Bereit").
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (!tip.isEmpty()) {
            m_messagePane->setText(tip);
        } else {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            const bool entryHighlighted = menu && menu->activeAction() && !menu->activeAction()->isSeparator()
                                          && !menu->activeAction()->menu();
            m_messagePane->setText(entryHighlighted ? QString() : ToQ(LoadStr(kTextIdle)));
        }
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    CloseAllDocuments();
    // A customer window may refuse (its data cannot be saved as it stands): the program stays open
    // with it, so that nothing typed is lost.
    if (!OpenDocuments().empty()) {
        event->ignore();
        return;
    }
    // Closed as the user closes it, so that a first start that cannot be ended in the settings is told.
    if (m_readMeFrame)
        m_readMeFrame->close();
    QMainWindow::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------------------
// Commands

void CMainFrame::OnFileNew()
{
    if (m_templates.empty()) {
        QMessageBox::information(this, ToQ(LoadStr(kTextAppTitle)),
                                 QStringLiteral("Kunden- und Berichtsfenster sind noch nicht verfügbar."));
        return;
    }
    std::size_t chosen = 0;
    if (m_templates.size() > 1) {
        QStringList names;
        for (const DocumentTemplate& t : m_templates)
            names << t.name;
        bool ok = false;
        const QString name =
            QInputDialog::getItem(this, QStringLiteral("Neu"), QStringLiteral("Neu"), names, 0, false, &ok);
        if (!ok)
            return;
        chosen = static_cast<std::size_t>(names.indexOf(name));
    }
    if (CDocument* document = m_templates[chosen].open(CString(), m_mdiArea))
        Adopt(document, chosen);
}

void CMainFrame::OnFileOpen()
{
    QStringList filters;
    for (const DocumentTemplate& t : m_templates)
        filters << t.filter;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Öffnen"), ToQ(GetInstallDir()),
                                                      filters.join(QStringLiteral(";;")));
    if (!path.isEmpty())
        OpenDocument(ToCString(path));
}

void CMainFrame::OnSynchronisation()
{
    CSynchronisationDlg dlg;
    dlg.exec();
}

void CMainFrame::OnPasswortAendern()
{
    CNewPasswordDlg dlg;
    dlg.m_strCaption = "Passwort ändern";
    dlg.m_bShowOld = true;
    dlg.m_bShowMustChange = false;
    dlg.m_bShowConfirm = true;
    // A wrong old password is a typing slip: the dialog stays open and says so. Any other refusal
    // ends it with the message below.
    short code = kResultOk;
    dlg.m_onOK = [&code](const CString& oldPassword, const CString& newPassword) -> CString {
        code = theDatabase.ChangePassword(g_nLoggedInPid, CSQLString(oldPassword), CSQLString(newPassword));
        if (code == kResultNoData)
            return "Das alte Passwort ist falsch. Bitte geben Sie es erneut ein.";
        return {};
    };
    if (dlg.exec() != QDialog::Accepted)
        return;

    if (code == kResultOk)
        QMessageBox::information(this, QStringLiteral("Passwort geändert"),
                                 QStringLiteral("Das Passwort wurde erfolgreich geändert."));
    else
        QMessageBox::critical(this, QStringLiteral("Achtung"),
                              QStringLiteral("Das Passwort konnte nicht geändert werden!"));
}

QString CMainFrame::HelpFilePath()
{
    return QDir(ToQ(GetInstallDir())).filePath(QStringLiteral("Hilfe/Kalvor.html"));
}

void CMainFrame::OnHilfe()
{
    // The desktop's viewer for the file. Without the file the command would seem to do nothing.
    const QString path = HelpFilePath();
    if (!QFileInfo(path).isFile()) {
        const QString text = QStringLiteral("Die Hilfe ist nicht installiert.\n\nDie Hilfedatei %1 fehlt.").arg(path);
        QMessageBox::information(this, ToQ(LoadStr(kTextAppTitle)), text);
        return;
    }
    std::string error;
    if (!TheProcessLauncher().Open(path.toStdString(), &error))
        QMessageBox::warning(this, ToQ(LoadStr(kTextAppTitle)),
                             QStringLiteral("Die Hilfe kann nicht angezeigt werden.\n\n%1").arg(ToQ(error)));
}

void CMainFrame::CreateVorlageFrame(Qt::WindowFlags flags)
{
    m_vorlageFrame = new CVorlageFrame;
    m_vorlageFrame->Create(m_mdiArea, QStringLiteral("Wiedervorlage"), flags);
}

void CMainFrame::OnWiedervorlagen()
{
    if (!m_vorlageFrame)
        CreateVorlageFrame(kChildFlags);
    m_vorlageFrame->showNormal();
    KeepInside(m_mdiArea, m_vorlageFrame);
    m_mdiArea->setActiveSubWindow(m_vorlageFrame);
    m_vorlageFrame->setFocus();
}

void CMainFrame::OnWiedervorlagenChanged()
{
    if (m_vorlageFrame)
        m_vorlageFrame->RefreshList();
}

void CMainFrame::OnReadMe()
{
    if (!m_readMeFrame)
        m_readMeFrame = OpenReadMeWindow(m_mdiArea);
    if (!m_readMeFrame)
        return;
    m_readMeFrame->show();
    KeepInside(m_mdiArea, m_readMeFrame);
    m_mdiArea->setActiveSubWindow(m_readMeFrame);
    m_readMeFrame->setFocus();
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg dlg;
    dlg.exec();
}

void CMainFrame::ArrangeIcons()
{
    // Minimized windows in a row along the bottom edge of the work area.
    int x = 0;
    const int bottom = m_mdiArea->viewport()->height();
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (!window->isMinimized())
            continue;
        window->move(x, bottom - window->height());
        x += window->width();
    }
}

void CMainFrame::FillWindowList()
{
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowListActions << m_fensterMenu->addSeparator();
    int number = 1;
    for (QMdiSubWindow* window : windows) {
        if (number > 9)
            break;
        // A long name is cut off with "...": the menu keeps a width that fits the screen.
        const QString title = m_fensterMenu->fontMetrics().elidedText(window->windowTitle(), Qt::ElideRight,
                                                                      kWindowListTitleWidth);
        QAction* entry = m_fensterMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(title));
        entry->setCheckable(true);
        entry->setChecked(window == m_mdiArea->activeSubWindow());
        connect(entry, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(window)] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_mdiArea->setActiveSubWindow(target);
        });
        m_windowListActions << entry;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Documents and the customer list

void CMainFrame::RegisterDocumentTemplate(DocumentTemplate documentTemplate)
{
    m_templates.push_back(std::move(documentTemplate));
}

std::vector<CDocument*> CMainFrame::OpenDocuments() const
{
    std::vector<CDocument*> open;
    for (const OpenDoc& entry : m_documents)
        if (entry.document && entry.document->IsOpen())
            open.push_back(entry.document);
    return open;
}

void CMainFrame::CloseAllDocuments()
{
    for (CDocument* document : OpenDocuments())
        document->OnCloseDocument();
}

CDocument* CMainFrame::ActiveDocument() const
{
    QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    for (CDocument* document : OpenDocuments())
        if (active && document->GetFrame() == active)
            return document;
    return nullptr;
}

void CMainFrame::Adopt(CDocument* document, std::size_t templateIndex)
{
    // Documents go with the frame at the latest.
    if (!document->parent())
        document->setParent(this);
    m_documents.push_back({document, static_cast<int>(templateIndex)});
    KeepInside(m_mdiArea, document->GetFrame());
}

CDocument* CMainFrame::OpenDocument(const CString& path)
{
    // Forget the documents that have closed since.
    std::erase_if(m_documents, [](const OpenDoc& entry) { return !entry.document || !entry.document->IsOpen(); });

    const QString key = DocumentKey(path);
    for (const OpenDoc& entry : m_documents) {
        if (key.isEmpty() || DocumentKey(entry.document->GetPathName()) != key)
            continue;
        if (QMdiSubWindow* frame = entry.document->GetFrame()) {
            if (frame->isMinimized())
                frame->showNormal();
            m_mdiArea->setActiveSubWindow(frame);
        }
        return entry.document;
    }

    const QString text = ToQ(path);
    for (std::size_t i = 0; i < m_templates.size(); ++i) {
        if (!text.endsWith(m_templates[i].extension, Qt::CaseInsensitive))
            continue;
        CDocument* document = m_templates[i].open(path, m_mdiArea);
        if (!document)
            return nullptr;
        if (document->GetPathName().IsEmpty())
            document->SetPathName(path);
        Adopt(document, i);
        UpdateFileMenu();
        return document;
    }

    const bool customerOrReport = text.endsWith(QLatin1String(".psn"), Qt::CaseInsensitive)
                                  || text.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive);
    const QString message = customerOrReport
                                ? QStringLiteral("Kunden- und Berichtsfenster sind noch nicht verfügbar.")
                                : QStringLiteral("Eine Datei dieser Art kann Kalvor nicht öffnen:\n") + text;
    QMessageBox::information(this, ToQ(LoadStr(kTextAppTitle)), message);
    return nullptr;
}

void CMainFrame::UpdateFileMenu()
{
    const DocumentTemplate* kind = nullptr;
    CDocument* active = ActiveDocument();
    for (const OpenDoc& entry : m_documents)
        if (active && entry.document == active)
            kind = &m_templates[static_cast<std::size_t>(entry.templateIndex)];
    QAction* neu = findChild<QAction*>(CommandObjectName(ID_DATEI_NEU));
    QAction* beenden = findChild<QAction*>(CommandObjectName(ID_DATEI_BEENDEN));
    // The frame's own actions belong to the frame: clearing the menu leaves them alone.
    m_dateiMenu->clear();
    if (kind && kind->fileMenu)
        kind->fileMenu(active, m_dateiMenu);
    else
        m_dateiMenu->addAction(neu);
    m_dateiMenu->addSeparator();
    m_dateiMenu->addAction(beenden);
}

CDocument* CMainFrame::OpenDocumentByKey(const CString& path)
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->OpenDocument(path) : nullptr;
}

void CMainFrame::OpenAndCloseDocument(const CString& path)
{
    if (CMainFrame* frame = GetMainFrame())
        frame->IDocumentFrame::OpenAndCloseDocument(path);
}

void CMainFrame::CloseKundeWindow(const CString& vorname, const CString& nachname)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    // Only customer documents, the kind registered first, are looked at.
    for (const OpenDoc& entry : frame->m_documents) {
        CDocument* document = entry.document;
        if (entry.templateIndex != 0 || !document || !document->IsOpen())
            continue;
        if (document->GetVorname() == vorname && document->GetNachname() == nachname) {
            document->OnCloseDocument();
            return;
        }
    }
}

void CMainFrame::SetKundenlisteWidget(QWidget* widget)
{
    QWidget* previous = m_kundenlisteBar->widget();
    m_kundenlisteBar->setWidget(widget);
    if (previous && previous != widget)
        previous->deleteLater();
    m_kundenliste = widget;
}

void CMainFrame::OnKundeGeschlossen(const CString& vorname, const CString& nachname, const CString& kdIdText)
{
    if (auto* list = dynamic_cast<IKundenliste*>(m_kundenliste.data()))
        list->UnmarkKunde(vorname, nachname, kdIdText);
}

void CMainFrame::RefreshKundenListe()
{
    if (auto* list = dynamic_cast<IKundenliste*>(m_kundenliste.data()))
        list->RefreshList();
}

void CMainFrame::DeleteKunde(int kdId)
{
    if (auto* list = dynamic_cast<IKundenliste*>(m_kundenliste.data()))
        list->DeleteKunde(kdId);
}

// Out of line: QPointer needs the complete class, which users of the header need not see.
CVorlageFrame* CMainFrame::VorlageFrame() const
{
    return m_vorlageFrame;
}
