/*
 * Runs the wizard's frame and decides which page follows which. DoModal is the way in:
 * OnInitDialog opens the log, checks the system and the settings and shows the first page, and
 * only then does the modal loop start. From there m_nStep says what the next press of "Weiter >>"
 * does, and OnNext acts on it, leaving the old page through DestroyCurrentPage and making the new
 * one through a Show function, which ends in ShowPage. A failed installation branches off through
 * OfferCleanup to the uninstall or the final page.
 */
#include "setup/app/SetupDlg.h"

#include "setup/app/AboutDlg.h"
#include "setup/app/AbschlussDlg.h"
#include "setup/app/DeinstallationDlg.h"
#include "setup/app/InstallationPlan.h"
#include "setup/app/InstallationsmodiDlg.h"
#include "setup/app/KomplettinstallationDlg.h"
#include "setup/app/KontoerstellungDlg.h"
#include "setup/app/OfficeMaster.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupPictures.h"
#include "setup/app/SetupSettings.h"

#include "gui/QtText.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Side pictures of the pages.
constexpr int kModePicture = 129;
constexpr int kCompletePicture = 132;
constexpr int kAccountPicture = 132;
constexpr int kFinalPicture = 131;
constexpr int kUninstallPicture = 137;

}  // namespace

// Builds the frame with an empty page area only. The log, the checks and the first page wait for
// OnInitDialog, which can return that the wizard cannot run.
CSetupDlg::CSetupDlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName("setupAssistent");
    setWindowTitle(QStringLiteral("Kalvor Setup"));

    auto* layout = new QVBoxLayout(this);
    m_pTopPicture = new QLabel(this);
    m_pTopPicture->setObjectName("obenBild");
    layout->addWidget(m_pTopPicture);

    auto* middle = new QHBoxLayout;
    m_pSidePicture = new QLabel(this);
    m_pSidePicture->setObjectName("seitenBild");
    m_pSidePicture->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    middle->addWidget(m_pSidePicture);
    // The pages are made as children of this widget, so those still alive when the wizard goes are
    // deleted with it.
    m_pPageArea = new QWidget(this);
    m_pPageArea->setObjectName("seitenbereich");
    m_pPageArea->setToolTip(QStringLiteral("Hier werden die verschieden Setup - Schritte angezeigt"));
    m_pPageLayout = new QVBoxLayout(m_pPageArea);
    m_pPageLayout->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(m_pPageArea, 1);
    layout->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    auto* mark = new QLabel(this);
    mark->setPixmap(SetupPicture(130));
    buttons->addWidget(mark);
    buttons->addStretch();
    m_pNext = new QPushButton(QStringLiteral("Weiter >>"), this);
    m_pNext->setObjectName("weiter");
    // Return presses "Weiter >>". Push buttons in a dialog are auto-default, so without the
    // setting on the cancel button below, giving that one the focus would make Return cancel.
    m_pNext->setDefault(true);
    buttons->addWidget(m_pNext);
    m_pCancel = new QPushButton(QStringLiteral("Setup abbrechen"), this);
    m_pCancel->setObjectName("abbrechen");
    m_pCancel->setAutoDefault(false);
    buttons->addWidget(m_pCancel);
    layout->addLayout(buttons);

    connect(m_pNext, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    PlaceOnScreen();
}

// ShowFinalPage makes the same two calls; they are repeated here for the ways out that never reach
// that page, such as cancelling. The global pointer is cleared only while it still points to this
// wizard.
CSetupDlg::~CSetupDlg()
{
    ReleaseHeldOfficeMaster();
    ForgetDatabasePassword();
    if (g_pSetupDlg == this)
        g_pSetupDlg = nullptr;
}

void CSetupDlg::PlaceOnScreen()
{
    // The wizard's size in dialog units (a quarter of the mean letter width, an eighth of the line height),
    // at the top left of the screen and never larger than it.
    const QFontMetrics metrics(font());
    // Multiplied before dividing to keep the integer result close: a mean letter width of 7 gives
    // 386 * 7 / 4 = 675 pixels, while 7 / 4 taken first would leave only 386.
    QSize size(386 * metrics.averageCharWidth() / 4, 244 * metrics.height() / 8);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        size = size.boundedTo(area.size());
        move(area.topLeft());
    }
    resize(size);
}

// The log comes first because the checks after it write to it. Each failure shows its message and
// returns before g_pSetupDlg is set or a page is made.
bool CSetupDlg::OnInitDialog()
{
    const QIcon icon = SetupIcon();
    if (!icon.isNull())
        setWindowIcon(icon);
    setWindowTitle(QStringLiteral("Kalvor Setup"));
    m_pTopPicture->setPixmap(SetupPicture(133));

    if (!OpenLog()) {
        ShowSetupError();
        return false;
    }
    // A code of 0 only leaves a line in the log; CheckWindowsVersion below decides whether Setup
    // goes on.
    if (GetWindowsVersionCode() == 0)
        WriteLog("%s", "Setup konnte die Windows-Version nicht festellen.");
    if (!CheckWindowsVersion()) {
        ReportLastError("%s", "Setup muss wieder beendet werden.", "Der Installer konnte nicht geladen werden.");
        return false;
    }

    // Unread settings would make a working installation look like none, or like one that stopped halfway: no
    // choice is offered on them.
    if (const std::string unreadable = UnreadableSettingsStore(); !unreadable.empty()) {
        ReportSetupError(-1, "%s", "Das Setup-Programm wird wieder beendet.", unreadable.c_str());
        return false;
    }

    g_pSetupDlg = this;
    WriteLog("%s", "Dialog zur Installationsmodi - Auswahl starten...");
    ShowModePage();
    return true;
}

int CSetupDlg::DoModal()
{
    // Returns without exec, so no frame without a page appears after a failed check.
    if (!OnInitDialog())
        return QDialog::Rejected;
    return exec();
}

// Does not remove the page shown before: the caller runs DestroyCurrentPage first, or two pages
// would share the layout. It also sets the step, so a caller that needs another one must set it
// afterwards, as OfferCleanup does.
void CSetupDlg::ShowPage(QWidget* page, int sideBitmap, SetupStep step)
{
    m_pSidePicture->setPixmap(SetupPicture(sideBitmap));
    m_pPageLayout->addWidget(page);
    page->show();
    page->raise();
    page->update();
    m_pCurrentPage = page;
    m_nStep = step;
}

void CSetupDlg::ShowModePage()
{
    m_pModePage = new CInstallationsmodiDlg(m_pPageArea);
    ShowPage(m_pModePage, kModePicture, StepModeChoice);
}

void CSetupDlg::ShowCompletePage()
{
    m_pCompletePage = new CKomplettinstallationDlg(m_pPageArea);
    ShowPage(m_pCompletePage, kCompletePicture, StepCompleteOptions);
}

void CSetupDlg::ShowAccountPage()
{
    // StepInstalled has usually made this page already, hidden, to ask for an administrator; that
    // one is used again.
    if (!m_pAccountPage)
        m_pAccountPage = new CKontoerstellungDlg(m_pPageArea);
    ShowPage(m_pAccountPage, kAccountPicture, StepAccountEntry);
}

void CSetupDlg::ShowFinalPage()
{
    // The installation has ended, cleaned up or not: the office's database it made stays as it now is, and
    // nothing connects to it any more.
    ReleaseHeldOfficeMaster();
    ForgetDatabasePassword();
    m_pFinalPage = new CAbschlussDlg(m_pPageArea);
    ShowPage(m_pFinalPage, kFinalPicture, StepFinal);
}

void CSetupDlg::ShowUninstallPage()
{
    m_pUninstallPage = new CDeinstallationDlg(m_pPageArea);
    ShowPage(m_pUninstallPage, kUninstallPicture, StepUninstallReady);
}

void CSetupDlg::DestroyCurrentPage()
{
    QWidget* page = m_pCurrentPage;
    // Cleared before the page goes, so a second call finds nothing to do.
    m_pCurrentPage = nullptr;
    if (!page)
        return;
    if (page == m_pModePage) {
        m_pModePage->DestroyWindow();
        return;
    }
    // Deleted later: the page may be leaving from inside one of its own handlers (its Return key).
    page->hide();
    page->deleteLater();
}

// Longer than 80 lines for a reason: it is the wizard's step table, one case per step; the sequence of
// the pages is read here at one place.
void CSetupDlg::OnNext()
{
    // Some cases set a step and call OnNext again to go on without a click. That call must stay
    // the last action of its case, because step and page may both have changed when it returns.
    switch (m_nStep) {
    case StepStart:
        break;
    case StepModeChoice:
        DestroyCurrentPage();
        switch (g_nRunMode) {
        case RunModeNone:
            m_nStep = StepToFinal;
            OnNext();
            break;
        case RunModeComplete:
            WriteLog("%s", "Benutzer hat Komplettinstallation gewählt. Dialog für Installationsoptionen starten...");
            ShowCompletePage();
            break;
        case RunModeRemove:
            WriteLog("%s", "Benutzer hat die Deinstallation gewählt. Dialog für Deinstallation starten...");
            ShowUninstallPage();
            break;
        default:
            // An update has no page of its own: only "Setup abbrechen" ends the wizard then.
            break;
        }
        break;
    // The checks run from left to right and stop at the first that fails. The step then stays as
    // it is, so the user can correct the entries and press again.
    case StepCompleteOptions:
        // Nothing is made before the folder and the server's entries are found good.
        if (!m_pCompletePage || !m_pCompletePage->CheckTargetFolder() || !m_pCompletePage->CheckServerEntries() ||
            !m_pCompletePage->CheckDataSourceFile() || !m_pCompletePage->CheckDataSource())
            break;
        // Set before the work starts, so that a PressNext from inside InstallFiles arrives at
        // StepInstalled. Set afterwards, it would overwrite the step such a nested call had
        // reached.
        m_nStep = StepInstalled;
        m_pCompletePage->InstallFiles();
        break;
    case StepInstalled: {
        WriteLog("%s", "Es wird überprüft, ob ein neues Administratorkonto erstellt werden muss...");
        // The page holds the check for an administrator, so it is made hidden before it is known
        // whether it will be shown.
        if (!m_pAccountPage) {
            m_pAccountPage = new CKontoerstellungDlg(m_pPageArea);
            m_pAccountPage->hide();
        }
        // 1 means an account must be created, 0 that there is one already, and a negative value
        // that the check failed. Only for 1 is the page kept; it is not the current page yet, so
        // DestroyCurrentPage would not remove it.
        const int needed = m_pAccountPage->AdministratorExists();
        if (needed != 1)
            delete m_pAccountPage;
        if (needed < 0) {
            OfferCleanup();
        } else if (needed == 0) {
            WriteLog("%s", "Es ist bereits ein Administratorkonto vorhanden. Installation wird beendet.");
            m_nStep = StepAccountDone;
            OnNext();
        } else {
            // Until here the page of the complete installation is still the current one.
            DestroyCurrentPage();
            WriteLog("%s", "Es muss ein Administratorkonto erstellt werden. Dialog zur Kontoerstellung starten...");
            ShowAccountPage();
        }
        break;
    }
    case StepAccountEntry:
        // The step serves as the mark of success: if it is unchanged after CreateAdministrator,
        // nothing else has moved the wizard on.
        m_nStep = StepAccountDone;
        if (m_pAccountPage)
            m_pAccountPage->CreateAdministrator();
        // A failed creation has offered the clean-up, which went on to the uninstall or the final page
        // already; acting again would skip the one or close the wizard over the other.
        if (m_nStep == StepAccountDone)
            OnNext();
        break;
    case StepUninstallReady:
        // Set before the work for the same reason as StepInstalled: a press from inside Uninstall
        // must lead to the final page and not start the uninstall again.
        m_nStep = StepUninstalled;
        if (m_pUninstallPage)
            m_pUninstallPage->Uninstall();
        break;
    case StepAccountDone:
        // The installation has finished: what the office's commands did before it is now its own.
        CInstallationPlan::TakeInOfficeWork();
        [[fallthrough]];
    case StepUninstalled:
    case StepToFinal:
        DestroyCurrentPage();
        WriteLog("%s", "Das Abschlussfenster starten...");
        ShowFinalPage();
        break;
    case StepFinal:
        // Installed packages need no restart.
        done(QDialog::Accepted);
        break;
    }
}

void CSetupDlg::OfferCleanup()
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QStringLiteral("Installation bereinigen"),
        QStringLiteral("Wollen Sie jetzt die Deinstallation starten? Sie entfernt nur, was diese Installation "
                       "angelegt hat; eine frühere Installation und vorhandene Dokumente bleiben erhalten."),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        DestroyCurrentPage();
        ShowUninstallPage();
        // ShowUninstallPage has just set StepUninstallReady, which waits for a click. Here the
        // uninstall starts at once, so the step is moved on first; otherwise the next press would
        // run it a second time.
        m_nStep = StepUninstalled;
        m_pUninstallPage->Uninstall();
    } else {
        // Goes to the final page by StepToFinal and not by StepAccountDone, so that
        // TakeInOfficeWork is not run for an installation that did not finish.
        m_nStep = StepToFinal;
        OnNext();
    }
}

void CSetupDlg::OnCancel()
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QStringLiteral("Sind Sie sicher"),
        QStringLiteral("Kalvor Setup wirklich abbrechen? Das Setup wurde noch nicht vollständig ausgeführt."),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // In these two steps InstallFiles has already been started, so there may be something to
    // remove.
    if (m_nStep == StepAccountEntry || m_nStep == StepInstalled)
        OfferCleanup();
    WriteLog("%s", "Das Setupprogramm wurde durch den Benutzer vorzeitig beendet.");
    CloseLog();
    DestroyCurrentPage();
    // Calls done and not reject, because the override of reject leads back here and would ask
    // again.
    done(QDialog::Rejected);
}

void CSetupDlg::reject()
{
    // While the button is disabled nothing is passed on to QDialog, so the wizard stays open
    // during work that must not be interrupted.
    if (m_pCancel->isEnabled())
        OnCancel();
}

void CSetupDlg::PressNext()
{
    // A page's own press obeys the same lock as a click: with the button disabled it does nothing.
    if (m_pNext->isEnabled())
        OnNext();
}

void CSetupDlg::EnableNext(bool enable)
{
    m_pNext->setEnabled(enable);
}

void CSetupDlg::SetNextText(const CString& text)
{
    m_pNext->setText(ToQ(text));
}

void CSetupDlg::EnableCancel(bool enable)
{
    m_pCancel->setEnabled(enable);
}

QMenu* CSetupDlg::CreateContextMenu()
{
    auto* menu = new QMenu(this);
    QAction* about = menu->addAction(QStringLiteral("Inf&o über Setup..."));
    about->setObjectName("infoUeberSetup");
    connect(about, &QAction::triggered, this, [this] { OnAbout(); });
    return menu;
}

void CSetupDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // popup returns at once while the menu is still open, so the menu lives on the heap and
    // deletes itself when it closes.
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CSetupDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}
