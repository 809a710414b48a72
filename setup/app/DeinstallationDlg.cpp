/*
 * Shows the uninstall page and runs the uninstall from it. Uninstall hands CUninstaller a
 * Questions object and calls Run, which blocks; during that call the questions open modal boxes
 * over the page and the progress calls reveal its lines and marks. The constructor creates those
 * lines and marks hidden, so the page at first shows only the warning and the start text. The
 * wizard is reached through g_pSetupDlg, which is checked for null before each use.
 */
#include "setup/app/DeinstallationDlg.h"

#include "setup/app/SetupLog.h"
#include "setup/app/SetupWizard.h"
#include "setup/app/Uninstaller.h"

#include "gui/QtText.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// The text is decoded as UTF-8, so literals with umlauts can be passed as they are. The parent
// owns the label, and the object name lets it be found from outside.
QLabel* NewText(QWidget* parent, const char* name, const char* text, bool hidden)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setVisible(!hidden);
    return label;
}

// Makes a hidden tick in the style's small icon size; Progress reveals it when the step beside it
// counts as done.
QLabel* NewMark(QWidget* parent, const char* name)
{
    auto* mark = new QLabel(parent);
    mark->setObjectName(name);
    const int size = parent->style()->pixelMetric(QStyle::PM_SmallIconSize);
    mark->setPixmap(parent->style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(size, size));
    mark->hide();
    return mark;
}

// A box with the German texts of its buttons; the button pressed.
// Every box names its default: the answer that loses no data, which Return gives. A file the question is
// about is named below its text.
int Box(QWidget* parent, const char* name, QMessageBox::Icon icon, const char* caption, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton safeButton, const CString& file = CString())
{
    QMessageBox box(icon, QString::fromUtf8(caption), text, buttons, parent);
    box.setObjectName(name);
    box.setDefaultButton(safeButton);
    // Escape and closing the box give the same answer as Return, so a caller gets the safe button
    // unless the user picks another one.
    box.setEscapeButton(safeButton);
    if (!file.IsEmpty())
        box.setInformativeText(QStringLiteral("Datei: ") + ToQ(file));
    // The lookup returns null for a button this box was not given, hence the checks. An OK button
    // keeps Qt's own text.
    if (QAbstractButton* yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("Ja"));
    if (QAbstractButton* no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("Nein"));
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("Abbrechen"));
    // Blocks until the box is answered and returns the value of the button, which the callers
    // compare with QMessageBox::Yes or Ok.
    return box.exec();
}

} // namespace

// The uninstall's questions as the page's boxes, its progress as the page's lines.
class CDeinstallationDlg::Questions : public IUninstallQuestions {
public:
    explicit Questions(CDeinstallationDlg& page) : m_page(page) {}

    // Here Yes is the safe answer: dismissing the box counts as wanting a copy.
    bool AskSaveDatabase(const CString& databaseFile) override
    {
        return Box(&m_page, "datenbankSichern", QMessageBox::Question, "Datenbank sichern?",
                   QString::fromUtf8("Die Kalvor Datenbank befindet sich in einem Ordner, der im Laufe der "
                                     "Deinstallation gelöscht wird. Alle Daten gehen verloren! Möchten Sie die "
                                     "Datenbank jetzt sichern?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, databaseFile) == QMessageBox::Yes;
    }

    // Uses OK and Cancel instead of Yes and No, as the text tells the user to click OK to go on;
    // true means exactly that click. The file is already named in the text, so it is not passed to
    // Box again.
    bool ConfirmUnknownDatabase(const CString& databaseFile) override
    {
        return Box(&m_page, "datenbankUnbekannt", QMessageBox::Warning, "Achtung",
                   QString::fromUtf8("Es konnte nicht festgestellt werden, ob die Datenbank '") + ToQ(databaseFile) +
                       QString::fromUtf8("' vorhanden ist. Bitte überprüfen Sie dies, und sichern Sie die Datenbank "
                                         "ggf., da sonst bei der Deinstallation evtl. alle Daten verloren gehen. "
                                         "Klicken Sie auf 'OK', die Deinstallation fortzusetzen."),
                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
    }

    SaveChoice AskSavePath(const CString& databaseFile, CString& path) override
    {
        // Qt's own dialog, which asks before overwriting; a folder that does not exist makes the copy fail,
        // and the failure is asked about.
        QFileDialog dialog(&m_page);
        dialog.setObjectName("datenbankSpeichern");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile accepts a name that does not exist yet, which a new copy normally has.
        dialog.setFileMode(QFileDialog::AnyFile);
        // Only the last part of the path is proposed: "/srv/daten/Buero.db" gives "Buero.db". A
        // path that is empty or ends in "/" has no file name, and then "Kalvor.db" is proposed.
        const QString name = ToQ(CString(std::filesystem::path(databaseFile.Str()).filename().string()));
        const QString proposed = name.isEmpty() ? QStringLiteral("Kalvor.db") : name;
        // The filter contains the proposed name itself, not a pattern such as *.db, so the dialog
        // lists only files of exactly that name besides the folders.
        dialog.setNameFilter(QStringLiteral("Kalvor Datenbank (%1)").arg(proposed));
        dialog.selectFile(proposed);
        // An accepted dialog without a selection counts as cancelled too. In both cases path keeps
        // the caller's value.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return SaveChoice::Cancelled;
        path = ToCString(dialog.selectedFiles().constFirst());
        return SaveChoice::Chosen;
    }

    // True confirms going on without a copy. The default is No, so a hasty Return does not give up
    // the data.
    bool ConfirmNoCopy() override
    {
        return Box(&m_page, "nichtSichern", QMessageBox::Warning, "Datenbank nicht sichern",
                   QString::fromUtf8("Möchten Sie die Datenbank wirklich nicht sichern? Klicken Sie auf 'Ja', um die "
                                     "Datenbank nicht zu sichern und mit der Deinstallation fortzufahren."),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }

    // Mind the direction: true means stop, whereas true from ConfirmNoCopy means go on. Dismissing
    // the box therefore stops the uninstall.
    bool AskStopAfterFailedCopy() override
    {
        return Box(&m_page, "sicherungFehlgeschlagen", QMessageBox::Warning, "Abbrechen",
                   QString::fromUtf8("Die Datenbank konnte nicht gesichert werden. Möchten Sie die Deinstallation "
                                     "abbrechen?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    }

    bool AskDeleteDocuments(const CString& folder) override
    {
        return Box(&m_page, "dokumenteLoeschen", QMessageBox::Question, "Dokumente löschen?",
                   QString::fromUtf8("Der Ordner '") + ToQ(folder) +
                       QString::fromUtf8("' mit den Dokumenten der Kunden würde bei der Deinstallation gelöscht. "
                                         "Möchten Sie die Dokumente löschen? Klicken Sie auf 'Nein', um sie zu "
                                         "behalten."),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }

    // Has the same object name as the box of AskDeleteDocuments, so code that looks the box up by
    // name cannot tell the two apart; only the text differs.
    bool AskDeleteSharedDocuments(const CString& folder) override
    {
        return Box(&m_page, "dokumenteLoeschen", QMessageBox::Question, "Dokumente löschen?",
                   QString::fromUtf8("Der Ordner '") + ToQ(folder) +
                       QString::fromUtf8("' ist die Freigabe mit den Dokumenten, die alle Arbeitsplätze des Büros "
                                         "teilen; sie ist hier eingehängt. Bei der Deinstallation würden die "
                                         "Dokumente der Kunden des ganzen Büros gelöscht, auch für die anderen "
                                         "Arbeitsplätze. Möchten Sie die Dokumente löschen? Klicken Sie auf 'Nein', "
                                         "um sie zu behalten."),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }

    bool AskDeleteAccessFile(const CString& file) override
    {
        return Box(&m_page, "zugangsdateiLoeschen", QMessageBox::Question, "Zugangsdatei löschen?",
                   QString::fromUtf8("Die Zugangsdatei der Arbeitsplätze würde bei der Deinstallation gelöscht. Sie "
                                     "verbindet die Arbeitsplätze mit der Datenbank des Büros und kennt als einzige "
                                     "das Passwort ihrer Rolle. Möchten Sie die Zugangsdatei löschen? Klicken Sie "
                                     "auf 'Nein', um sie zu behalten."),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No, file) == QMessageBox::Yes;
    }

    // Asks in two steps, first whether to remove database and role, then for the administering
    // role's password. False from either step leaves password as it was; true comes only with the
    // password dialog accepted, even if its field was empty.
    bool AskDropServerMaster(const CString& what, const CString& adminRole, CString& password) override
    {
        // The inserted phrase has to name more than one thing, because the sentence after it goes
        // on in the plural ("Sie bleiben dort").
        const QString text =
            QString::fromUtf8("Die abgebrochene Installation hat ") + ToQ(what) +
            QString::fromUtf8(" angelegt. Sie bleiben dort, wenn die Installation entfernt wird; dann bleiben auch "
                              "die Einstellungen mit dem Passwort der Rolle. Möchten Sie Datenbank und Rolle mit "
                              "allen Daten darin vom Server entfernen?");
        if (Box(&m_page, "serverDatenbankEntfernen", QMessageBox::Question, "Datenbank des Büros entfernen?", text,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return false;
        QInputDialog dialog(&m_page);
        dialog.setObjectName("verwalterPasswort");
        dialog.setWindowTitle(QString::fromUtf8("Datenbank des Büros entfernen"));
        dialog.setLabelText(QString::fromUtf8("Passwort der verwaltenden Rolle \"") + ToQ(adminRole) +
                            QString::fromUtf8("\" am Datenbankserver:"));
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setOkButtonText(QStringLiteral("OK"));
        dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        password = ToCString(dialog.textValue());
        // Empties the input field once the text has been copied out, so the dialog does not hold
        // the password any longer than needed.
        dialog.setTextValue(QString());
        return true;
    }

    // A stage is reported when it begins, so each one also closes the step before it: Settings
    // ticks the files line before showing its own. With the pauses on, the stages take 500, 600
    // and 1100 ms, 2200 ms in all.
    void Progress(Stage stage) override
    {
        switch (stage) {
        case Stage::Files:
            m_page.ShowNow(m_page.m_pDateien);
            m_page.Pause(500);
            break;
        case Stage::Settings:
            m_page.Pause(200);
            m_page.ShowNow(m_page.m_pDateienMarke);
            m_page.Pause(400);
            m_page.ShowNow(m_page.m_pEinstellungen);
            break;
        // Shows its own line and its tick within the same call, because Finished changes nothing
        // on the page.
        case Stage::Uninstaller:
            m_page.ShowNow(m_page.m_pEinstellungenMarke);
            m_page.Pause(600);
            m_page.ShowNow(m_page.m_pUninstaller);
            m_page.Pause(200);
            m_page.ShowNow(m_page.m_pUninstallerMarke);
            m_page.Pause(300);
            break;
        case Stage::Finished:
            break;
        }
    }

private:
    // Only a reference: the object lives on the stack of Uninstall and so ends before the page
    // does.
    CDeinstallationDlg& m_page;
};

// The labels are created in the initialiser list with the page as parent, which deletes them; the
// body only arranges them.
CDeinstallationDlg::CDeinstallationDlg(QWidget* parent)
    : QWidget(parent)
    , m_pDateien(NewText(this, "dateienEntfernen", "Dateien entfernen...", true))
    , m_pDateienMarke(NewMark(this, "dateienMarke"))
    , m_pEinstellungen(NewText(this, "einstellungenEntfernen", "Einstellungen entfernen...", true))
    , m_pEinstellungenMarke(NewMark(this, "einstellungenMarke"))
    , m_pUninstaller(NewText(this, "uninstallerEntfernen", "UnInstaller entfernen...", true))
    , m_pUninstallerMarke(NewMark(this, "uninstallerMarke"))
    , m_pAbschluss(NewText(this, "abschluss", "Der Kalvor wurde von Ihrem System entfernt!", true))
    , m_pOk(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName("deinstallationDlg");
    m_pOk->setObjectName("ok");
    m_pOk->hide();
    connect(m_pOk, &QPushButton::clicked, this, [] {
        if (g_pSetupDlg)
            g_pSetupDlg->PressNext();
    });

    auto* steps = new QGridLayout;
    steps->addWidget(m_pDateienMarke, 0, 0);
    steps->addWidget(m_pDateien, 0, 1);
    steps->addWidget(m_pEinstellungenMarke, 1, 0);
    steps->addWidget(m_pEinstellungen, 1, 1);
    steps->addWidget(m_pUninstallerMarke, 2, 0);
    steps->addWidget(m_pUninstaller, 2, 1);
    // The text column takes the spare width, so the column of marks stays as narrow as the icons.
    steps->setColumnStretch(1, 1);
    // The marks keep their place while hidden, so that the lines do not move when they appear.
    for (QLabel* mark : {m_pDateienMarke, m_pEinstellungenMarke, m_pUninstallerMarke}) {
        // sizePolicy returns a copy, so the changed policy has to be set again to take effect.
        QSizePolicy policy = mark->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        mark->setSizePolicy(policy);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewText(this, "warnung",
                              "ACHTUNG !! Wenn die Datenbank im selben Verzeichnis wie der Kalvor installiert ist "
                              "(/Database/Kalvor.db), erstellen Sie eine Sicherungskopie, da dieser Ordner bei der "
                              "De-Installation mit enfernt wird! Sichern Sie auch Ihre Vorlagen(/Vorlagen')!",
                              false));
    layout->addWidget(NewText(this, "start", "Klicken Sie auf 'Weiter', um die De-Installation zu starten.", false));
    layout->addLayout(steps);
    layout->addWidget(m_pAbschluss);
    layout->addWidget(m_pOk, 0, Qt::AlignRight);
    layout->addStretch();
}

void CDeinstallationDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Together with the flag this check keeps the log to one start line, however often
    // the page is shown.
    if (!m_bInitialised && !event->spontaneous()) {
        m_bInitialised = true;
        WriteLog("%s", "Dialog für die Deinstallation gestartet.");
    }
}

void CDeinstallationDlg::ShowNow(QWidget* widget)
{
    // show alone only schedules the painting, which would wait for the event loop while the
    // uninstall holds the thread; repaint draws the widget at once.
    widget->show();
    widget->repaint();
}

void CDeinstallationDlg::Pause(int milliseconds)
{
    // The uninstall runs inside the "Weiter >>" handler: the pauses only let the user read the lines.
    if (s_bReadingPauses)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// Runs the whole uninstall synchronously and returns only when it has ended or was stopped. Next
// is disabled for that time, and both ways out enable it again.
void CDeinstallationDlg::Uninstall()
{
    if (g_pSetupDlg)
        g_pSetupDlg->EnableNext(false);
    Questions questions(*this);
    CUninstaller uninstaller(questions);
    const CUninstaller::Outcome outcome = uninstaller.Run();
    if (outcome == CUninstaller::Stopped) {
        // Nothing was removed: the final page follows at once and the uninstaller stays usable.
        if (g_pSetupDlg) {
            // Enable before pressing: the button was disabled above, and the press is what moves
            // the wizard on.
            g_pSetupDlg->EnableNext(true);
            g_pSetupDlg->PressNext();
        }
        return;
    }
    // The text is replaced while the label is still hidden, so the user never sees the sentence
    // about a completed removal. Other outcomes that get here keep the text from the constructor.
    if (outcome == CUninstaller::NothingFound)
        m_pAbschluss->setText(QString::fromUtf8("Auf diesem System wurde keine Installation des Kalvor gefunden."));
    ShowNow(m_pAbschluss);
    // After the run the page stays open with its closing line; the user can go on with Next but no
    // longer cancel.
    if (g_pSetupDlg) {
        g_pSetupDlg->EnableNext(true);
        g_pSetupDlg->EnableCancel(false);
    }
}
