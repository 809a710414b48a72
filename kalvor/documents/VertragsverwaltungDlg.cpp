/*
 * Manages the document files below one customer's folder: adding, opening, printing and deleting
 * them, making folders and starting a scan program. The tree knows which file or folder is
 * selected; OnSelChanged turns that into enabled buttons, and the handlers ask the tree again when
 * they run. Adding files and the end of a scan lead to Refill, which reads the folder anew. A scan
 * runs beside the dialog: OnScannen starts the process and locks controls, and OnScanTimer polls
 * until it has ended and unlocks them. The caller has to set m_strStartordner before OnInitDialog
 * runs.
 */
#include "kalvor/documents/VertragsverwaltungDlg.h"

#include "gui/DialogParts.h"
#include "gui/DocumentPrint.h"
#include "gui/QtText.h"
#include "kalvor/documents/OrdnerTreeCtrl.h"
#include "kalvor/documents/OrdnernameDlg.h"
#include "kalvor/shell/Settings.h"
#include "platform/DocumentFolder.h"
#include "platform/OpenableDocument.h"
#include "platform/ProcessLauncher.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const QString kAchtung = QStringLiteral("Achtung");

// A failure under "Achtung": the text as it always reads, the reason of this time below it.
void ShowAchtung(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& text,
                 const QString& reason = QString())
{
    QMessageBox box(icon, kAchtung, text, QMessageBox::Ok, parent);
    box.setObjectName(objectName);
    // Without a reason the box shows the fixed text alone, with no empty paragraph below it.
    if (!reason.isEmpty())
        box.setInformativeText(reason);
    box.exec();
}

const QString kNotInsideFolder = QStringLiteral("Die Datei liegt nicht im Ordner des Kunden.");

// Copies source to target, which the caller has found free or may replace. The copy is written as the
// folder's documents are: another clerk of the office may replace it in turn, and a link in its place is
// replaced, never written through.
bool CopyInto(const fs::path& source, const fs::path& target)
{
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return false;
    // The whole source is read into memory before the target is touched, so a source that cannot
    // be opened leaves an existing target as it was. Binary mode keeps the bytes unchanged; a
    // large file needs as much memory as its size.
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return !in.bad() && WriteDocumentFile(target, content).Ok();
}

}  // namespace

CVertragsverwaltungDlg::CVertragsverwaltungDlg(QWidget* parent) : CKalvorDialog(parent)
{
    setObjectName(QStringLiteral("VertragsverwaltungDlg"));
    setWindowTitle(QStringLiteral("Vertragsverwaltung"));

    m_startordner = NewEdit(this, "startordner");
    m_startordner->setReadOnly(true);
    m_tree = new COrdnerTreeCtrl(this);
    m_hinzufuegen = NewButton(this, QStringLiteral("Hinzufügen"), "hinzufuegen");
    m_oeffnen = NewButton(this, QStringLiteral("Öffnen..."), "oeffnen");
    m_loeschen = NewButton(this, QStringLiteral("Löschen"), "loeschen");
    m_drucken = NewButton(this, QStringLiteral("Drucken..."), "drucken");
    m_ordnerErstellen = NewButton(this, QStringLiteral("Ordner erstellen..."), "ordnerErstellen");
    m_scannen = NewButton(this, QStringLiteral("Scannen"), "scannen");
    QPushButton* ok = NewButton(this, QStringLiteral("OK"), "ok");
    // Nothing is selected yet. From here on OnSelChanged alone switches these three buttons;
    // EnableScanControls leaves them as they are.
    m_oeffnen->setEnabled(false);
    m_loeschen->setEnabled(false);
    m_drucken->setEnabled(false);
    // Only set up here: OnScannen starts the timer and OnScanTimer stops it, so there is no
    // polling while no scan runs.
    m_scanTimer = new QTimer(this);
    m_scanTimer->setInterval(kScanPollMs);

    auto* top = new QHBoxLayout;
    top->addWidget(NewLabel(this, QStringLiteral("Startordner:"), m_startordner));
    top->addWidget(m_startordner, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_hinzufuegen, m_oeffnen, m_loeschen, m_drucken, m_ordnerErstellen, m_scannen})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_tree, 1);
    middle->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    resize(620, 440);

    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CVertragsverwaltungDlg::OnSelChanged);
    // A double click on a folder yields no file path and is left to the tree. For a file it takes
    // the same way as the button, with all the checks of OnOeffnen.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        QString path;
        if (m_tree->GetSelectedFilePath(path))
            OnOeffnen();
    });
    connect(m_hinzufuegen, &QPushButton::clicked, this, &CVertragsverwaltungDlg::OnHinzufuegen);
    connect(m_oeffnen, &QPushButton::clicked, this, &CVertragsverwaltungDlg::OnOeffnen);
    connect(m_loeschen, &QPushButton::clicked, this, &CVertragsverwaltungDlg::OnLoeschen);
    connect(m_drucken, &QPushButton::clicked, this, &CVertragsverwaltungDlg::OnDrucken);
    connect(m_ordnerErstellen, &QPushButton::clicked, this, &CVertragsverwaltungDlg::OnOrdnerErstellen);
    connect(m_scannen, &QPushButton::clicked, this, &CVertragsverwaltungDlg::OnScannen);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_scanTimer, &QTimer::timeout, this, &CVertragsverwaltungDlg::OnScanTimer);
}

// A scan program still running goes on: dropping its handle does not end it.
CVertragsverwaltungDlg::~CVertragsverwaltungDlg() = default;

int CVertragsverwaltungDlg::DoModal()
{
    return exec();
}

// An empty start folder skips the making of a folder, and the tree is filled with the empty path.
// Of the results of MakeDocumentFolder only ELOOP is treated apart; after any other the tree is
// filled as usual and shows what can be read.
void CVertragsverwaltungDlg::OnInitDialog()
{
    m_hinzufuegen->setEnabled(true);
    const QString start = ToQ(m_strStartordner);
    m_startordner->setText(start);
    // A customer's first document: his folder is made now, below a documents folder that is there.
    if (!start.isEmpty() && MakeDocumentFolder(start.toStdString()) == ELOOP) {
        // A link in place of his folder: the tree names it, and nothing is added, scanned or made there.
        Refill();
        // Comes after Refill so that disabling the tree has the last word over anything the
        // filling does to it.
        EnableScanControls(false);
        return;
    }
    Refill();
}

void CVertragsverwaltungDlg::Refill()
{
    m_tree->Fill(ToQ(m_strStartordner));
    // Called directly, so that the buttons fit the new content even when filling the tree sends no
    // selection signal.
    OnSelChanged();
}

// Deleting works on any selected entry, while opening and printing need a file. A selected folder
// therefore enables "Löschen" only, and without a selection all three are off.
void CVertragsverwaltungDlg::OnSelChanged()
{
    QString kind;
    const bool selected = m_tree->GetSelectedKind(kind);
    QString path;
    const bool file = selected && m_tree->GetSelectedFilePath(path);
    m_loeschen->setEnabled(selected);
    m_oeffnen->setEnabled(file);
    m_drucken->setEnabled(file);
}

// The checks run from the tree to the system: a file must be selected, lie inside the customer's
// folder and have no reason against opening before the launcher gets it. Each refusal uses the
// same box and main text, and only the reason below differs.
void CVertragsverwaltungDlg::OnOeffnen()
{
    QString path;
    if (!m_tree->GetSelectedFilePath(path))
        return;
    const QString text = QStringLiteral("Das Dokument konnte nicht geöffnet werden!");
    if (!m_tree->LiesInside(path, true)) {
        ShowAchtung(this, "nichtGeoeffnetBox", QMessageBox::Critical, text, kNotInsideFolder);
        return;
    }
    if (const std::string refused = ReasonNotToOpen(path.toStdString()); !refused.empty()) {
        ShowAchtung(this, "nichtGeoeffnetBox", QMessageBox::Critical, text, ToQ(refused));
        return;
    }
    std::string error;
    if (!TheProcessLauncher().Open(path.toStdString(), &error))
        ShowAchtung(this, "nichtGeoeffnetBox", QMessageBox::Critical, text, ToQ(error));
}

// Checks folder and printer first, then chooses the way by the kind of file: RTF is laid out and
// printed by the program itself, office documents are refused with a hint to their own program,
// and the rest goes to the print system.
void CVertragsverwaltungDlg::OnDrucken()
{
    QString path;
    if (!m_tree->GetSelectedFilePath(path))
        return;
    const QString text = QStringLiteral("Das Dokument konnte nicht gedruckt werden!");
    if (!m_tree->LiesInside(path, true)) {
        ShowAchtung(this, "nichtGedrucktBox", QMessageBox::Critical, text, kNotInsideFolder);
        return;
    }
    // Every path below prints on the default printer.
    if (const QString noPrinter = NoPrinterReason(); !noPrinter.isEmpty()) {
        ShowAchtung(this, "nichtGedrucktBox", QMessageBox::Critical, text, noPrinter);
        return;
    }
    switch (PrintPathOf(path.toStdString())) {
    case EPrintPath::Rtf:
        // Laid out as the program prints its reports; the print system would print the RTF code.
        if (!PrintRtfFileDirect(path))
            ShowAchtung(this, "nichtGedrucktBox", QMessageBox::Critical, text,
                        QStringLiteral("Die RTF-Datei kann nicht gelesen oder gedruckt werden."));
        return;
    case EPrintPath::Office:
        ShowAchtung(this, "nichtGedrucktBox", QMessageBox::Critical, text,
                    QStringLiteral("Dokumente dieser Art druckt ihr eigenes Programm: Bitte öffnen Sie das Dokument "
                                   "mit \"Öffnen...\" und drucken Sie es dort."));
        return;
    case EPrintPath::PrintSystem: break;
    }
    // The print system takes PDF, PostScript, images and text; what it refuses comes back with its
    // reason.
    std::string error;
    // The empty string stands in the place of a printer name: no particular printer is asked for.
    if (!TheProcessLauncher().Print(path.toStdString(), std::string(), &error))
        ShowAchtung(this, "nichtGedrucktBox", QMessageBox::Critical, text, ToQ(error));
}

// Copies the chosen files one by one into the selected folder under their own names:
// "/tmp/Vertrag.pdf" added to "/k/12" becomes "/k/12/Vertrag.pdf". A file that fails gets its own
// box and the loop goes on, so one failure does not hold up the others.
void CVertragsverwaltungDlg::OnHinzufuegen()
{
    QString folder;
    // Taken before the file dialog opens, so the target is the folder that was selected at the
    // click.
    m_tree->GetSelectedFolderPath(folder);

    const QStringList sources = ChooseFiles();
    if (sources.isEmpty())
        return;
    for (const QString& source : sources) {
        const QString name = QFileInfo(source).fileName();
        const QString target = folder + QLatin1Char('/') + name;
        bool added = false;
        // The target is tested, not the source: documents may come from anywhere but must land
        // inside the customer's folder. If the tree is not filled or the target lies outside,
        // nothing is copied and the box below appears.
        if (m_tree->IsFilled() && m_tree->LiesInside(target, false)) {
            std::error_code error;
            const fs::path targetPath = target.toStdString();
            // symlink_status looks at the entry itself and does not follow it. A link whose
            // destination is gone thus still counts as present and leads to the question, where a
            // plain exists on the path would report a free name.
            if (!fs::exists(fs::symlink_status(targetPath, error)))
                added = CopyInto(source.toStdString(), targetPath);
            else if (AskJaNein(this, "dateiVorhandenBox", QStringLiteral("Datei vorhanden"),
                               QStringLiteral("Die Datei '%1' ist bereits vorhanden. Datei überschreiben?").arg(name)))
                added = CopyInto(source.toStdString(), targetPath);
        }
        if (!added)
            ShowAchtung(this, "nichtHinzugefuegtBox", QMessageBox::Critical,
                        QStringLiteral("Die Datei '%1' konnte nicht hinzugefügt werden.").arg(name));
    }
    // Runs once after the loop, also when some files failed, so that the tree shows those that
    // were copied.
    Refill();
}

// Cancelling gives an empty list, which OnHinzufuegen takes as nothing to do. ExistingFiles allows
// several files in one go but no names that do not exist.
QStringList CVertragsverwaltungDlg::ChooseFiles()
{
    QFileDialog choice(this, QStringLiteral("Dateien auswählen"));
    choice.setObjectName(QStringLiteral("dateienAuswaehlen"));
    choice.setOption(QFileDialog::DontUseNativeDialog);
    choice.setFileMode(QFileDialog::ExistingFiles);
    choice.setNameFilter(QStringLiteral("Alle Dateien (*)"));
    if (choice.exec() != QDialog::Accepted)
        return {};
    return choice.selectedFiles();
}

void CVertragsverwaltungDlg::OnOrdnerErstellen()
{
    COrdnernameDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The name is tried first and examined only after a failure, to explain it. If the name itself
    // was fine, the box appears without a reason.
    if (!m_tree->CreateFolder(dlg.m_strOrdnername)) {
        QString reason;
        if (!COrdnerTreeCtrl::IsSingleName(dlg.m_strOrdnername))
            reason = QStringLiteral("Ein Ordnername ist ein einzelner Name: nicht „.“ oder „..“, ohne „/“ und "
                                    "ohne Steuerzeichen.");
        ShowAchtung(this, "ordnerFehlerBox", QMessageBox::Critical,
                    QStringLiteral("Der Ordner konnte nicht erstellt werden."), reason);
    }
}

void CVertragsverwaltungDlg::OnLoeschen()
{
    // "Nein" is the default button, so a hasty Enter deletes nothing.
    if (!AskJaNein(this, "loeschenBox", QStringLiteral("Sind sie sicher"),
                   QStringLiteral("Wollen Sie das ausgewählte Element wirklich von Ihrer Festplatte löschen?"),
                   QMessageBox::No))
        return;
    if (!m_tree->DeleteSelected(true)) {
        Ask(this, "loeschFehlerBox", QMessageBox::Warning,
            QStringLiteral("Das gewählte Element konnte nicht gelöscht werden."), QMessageBox::Ok);
        // Part of a folder may be gone: the tree shows what is left.
        Refill();
        return;
    }
    // The tree would move the selection to a neighbour; the next "Löschen" needs an entry the user chose.
    m_tree->clearSelection();
    // Qt signals only a change of selection. If the deletion has already left nothing selected,
    // clearSelection stays silent, and this call still switches the buttons off.
    OnSelChanged();
}

// Locks or frees what could change the target of a scan: adding, scanning, making folders and the
// selection in the tree. Used while a scan program runs, and for good when a link stands in place
// of the customer's folder.
void CVertragsverwaltungDlg::EnableScanControls(bool enable)
{
    m_hinzufuegen->setEnabled(enable);
    m_scannen->setEnabled(enable);
    m_ordnerErstellen->setEnabled(enable);
    m_tree->setEnabled(enable);
}

// Starts the scan program and returns at once; the dialog stays usable apart from the locked
// controls. The target folder is read before the tree is locked.
void CVertragsverwaltungDlg::OnScannen()
{
    QString target;
    m_tree->GetSelectedFolderPath(target);
    const std::string program = ToQ(GetScanProgram()).toStdString();
    std::string error;
    // The program gets no arguments: it is asked, not told, where to save (the clipboard below).
    if (program.empty())
        error = "In den Optionen ist kein Scan-Programm eingetragen.";
    else
        m_scan = TheProcessLauncher().Spawn(program, {}, &error);
    // Covers both failures, no program entered and a failed start. In the first case m_scan is not
    // assigned, so the test relies on OnScanTimer having reset it after the previous scan; the
    // locked button keeps a second scan from starting meanwhile.
    if (!m_scan) {
        ShowAchtung(this, "scanFehlerBox", QMessageBox::NoIcon,
                    QStringLiteral("Das Scan Programm konnte nicht gestartet werden!"), ToQ(error));
        return;
    }
    EnableScanControls(false);
    m_scanTimer->start();
    // Done only after a successful start, so a failed one leaves the user's clipboard alone. The
    // user can then paste the folder into the scan program's save dialog.
    if (theSettings.Scan.CopyPath) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(target);
    }
}

void CVertragsverwaltungDlg::OnScanTimer()
{
    // Runs at each tick of the timer and returns at once while the process is alive.
    if (!m_scan || m_scan->IsRunning())
        return;
    m_scanTimer->stop();
    // Frees the handle, so that the next OnScannen starts from null.
    m_scan.reset();
    EnableScanControls(true);
    // Reading the tree again enables the tree when it could be read.
    Refill();
}
