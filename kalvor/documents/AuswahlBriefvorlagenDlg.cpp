/*
 * Lets the user choose letter templates, and on OK writes letters from each marked one.
 * OnInitDialog first matches the register of templates with the .odt files in the Vorlagen folder,
 * then FillGrid shows the register. Two choices exist side by side: the marks in the grid, which
 * accept turns into letters, and m_nBrId, the single template that editing and deleting act on.
 * After a fill, m_nRowCounter is one past the last template row, and later row checks rely on it.
 * accept merges and opens the letters and, if "Ja" is set, has BookPostausgang enter them in the
 * outgoing mail.
 */
#include "kalvor/documents/AuswahlBriefvorlagenDlg.h"

#include "kalvor/data/WiedervorlagenService.h"
#include "kalvor/documents/LetterMerge.h"
#include "kalvor/documents/PostausgangDlg.h"
#include "kalvor/documents/VorlagenDlg.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include "gui/DialogParts.h"
#include "gui/FlexGrid.h"
#include "gui/MarkPicture.h"
#include "gui/QtText.h"
#include "platform/ProcessLauncher.h"
#include "platform/TextFormat.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <set>
#include <vector>

namespace {

constexpr long kMarkedColour = 0xFFFF;
constexpr long kUnmarkedColour = 0xCEFFFF;
// The register holds file names without this suffix; it is added wherever a path is built and
// serves as the filter when the folder is read.
const QString kTemplateSuffix = QStringLiteral(".odt");

// Fills up with blanks on the right: "Dateiname" at width 56 gets 47 of them. A caption longer
// than the width comes back uncut.
QString Pad(const QString& caption, int width)
{
    return caption.leftJustified(width, QLatin1Char(' '));
}

} // namespace

CAuswahlBriefvorlagenDlg::CAuswahlBriefvorlagenDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_grid(new CFlexGrid(this))
    , m_ja(new QRadioButton(QStringLiteral("Ja"), this))
    , m_nein(new QRadioButton(QStringLiteral("Nein"), this))
    , m_neu(new QPushButton(QStringLiteral("Neu"), this))
    , m_bearbeiten(new QPushButton(QStringLiteral("Bearbeiten"), this))
    , m_loeschen(new QPushButton(QStringLiteral("Löschen"), this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_abbrechen(new QPushButton(QStringLiteral("Abbrechen"), this))
{
    setObjectName("AuswahlBriefvorlagenDlg");
    setWindowTitle(QStringLiteral("Auswahl Briefvorlagen"));
    m_grid->setObjectName("grid");
    // One caption per column, separated by '|'. The mark, key and path columns have none.
    m_grid->SetFormatString(ToCString(QStringList{Pad("", 5), Pad("Dateiname", 56), Pad("Beschreibung", 59),
                                                  Pad("", 1), Pad("", 1)}
                                          .join(QLatin1Char('|'))));
    // Just the header row until FillGrid knows the number of templates.
    m_grid->SetRows(1);
    m_grid->SetWholeRowSelection(true);
    m_grid->SetBackColor(kUnmarkedColour);
    // The mark belongs to the template's key, so it stays with its row through sorts and refills.
    m_grid->SetKeyCol(kBrId);
    CFlexGrid::MarkLook look;
    look.backColor = kMarkedColour;
    look.firstCol = kMark;
    look.lastCol = kBrId;
    look.picture = MarkPicture();
    look.pictureCol = kMark;
    look.pictureAlignment = CFlexGrid::AlignCenterCenter;
    m_grid->SetMarkLook(look);
    m_grid->SetHeaderSort(kDatName);
    m_grid->SetHeaderSort(kBeschreibung);
    connect(m_grid, &CFlexGrid::MouseDown, this, &CAuswahlBriefvorlagenDlg::OnMouseDownGrid);
    // Dragging a header edge could pull the hidden key column open, so its width is set back to 0
    // after each mouse release.
    connect(m_grid, &CFlexGrid::MouseUp, this, [this] { m_grid->SetColWidth(kBrId, 0); });
    connect(m_grid, &CFlexGrid::Click, this, &CAuswahlBriefvorlagenDlg::OnClickGrid);

    m_ja->setObjectName("ja");
    m_nein->setObjectName("nein");
    // A QButtonGroup is exclusive by default, so checking one of the two unchecks the other.
    auto* entry = new QButtonGroup(this);
    entry->addButton(m_ja);
    entry->addButton(m_nein);
    m_ja->setChecked(true);

    for (auto [button, name] : {std::pair{m_neu, "neu"}, std::pair{m_bearbeiten, "bearbeiten"},
                                std::pair{m_loeschen, "loeschen"}, std::pair{m_ok, "ok"},
                                std::pair{m_abbrechen, "abbrechen"}})
        button->setObjectName(name);
    connect(m_neu, &QPushButton::clicked, this, &CAuswahlBriefvorlagenDlg::OnNeu);
    connect(m_bearbeiten, &QPushButton::clicked, this, &CAuswahlBriefvorlagenDlg::OnBearbeiten);
    connect(m_loeschen, &QPushButton::clicked, this, &CAuswahlBriefvorlagenDlg::OnLoeschen);
    // OK runs the overridden accept, which decides itself whether the dialog closes; Abbrechen
    // closes without writing letters.
    connect(m_ok, &QPushButton::clicked, this, &CAuswahlBriefvorlagenDlg::accept);
    connect(m_abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // No template is current yet, so Bearbeiten and Löschen start disabled until a row is clicked.
    SetCurrentVorlage(-1);

    auto* postausgang = new QGroupBox(QStringLiteral("Eintragen in den Postausgang"), this);
    auto* choice = new QHBoxLayout(postausgang);
    // The buttons were created as children of the dialog; adding them to the group box's layout
    // makes the box their parent.
    choice->addWidget(m_ja);
    choice->addWidget(m_nein);
    choice->addStretch();
    // The trailing underscore is needed because register is a reserved word in C++.
    auto* register_ = new QHBoxLayout;
    register_->addWidget(postausgang);
    register_->addStretch();
    register_->addWidget(m_neu);
    register_->addWidget(m_bearbeiten);
    register_->addWidget(m_loeschen);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addStretch();
    buttons->addWidget(m_abbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(register_);
    layout->addLayout(buttons);
    resize(760, 420);
}

// Registers and fills first, since the sorting below needs the rows. On failure the error has been
// shown already and the grid is left as it is.
void CAuswahlBriefvorlagenDlg::OnInitDialog()
{
    if (!RegisterTemplateFiles())
        return;
    m_grid->SetColWidth(kBrId, 0);
    m_ja->setChecked(true);
    // Gives the click handler a defined column before the first mouse press has set one.
    m_nMouseCol = kDatName;
    m_grid->SetCol(kDatName);
    // The order of each column is set before SetSort, and the current column is put on the file
    // name first, so that the list opens sorted by name. Afterwards the selection is stretched
    // from the mark to the last column.
    m_grid->SetSortOrder(kDatName, CFlexGrid::SortAscending);
    m_grid->SetSortOrder(kBeschreibung, CFlexGrid::SortNone);
    m_grid->SetSort(CFlexGrid::SortAscending);
    m_grid->SetCol(kMark);
    m_grid->SetColSel(m_grid->Cols() - 1);
}

// Works in two passes, first dropping rows without a file, then registering the files found, and
// ends by filling the grid. Returns false as soon as a step fails, after showing the error;
// deletions and registrations made up to then are not taken back here.
bool CAuswahlBriefvorlagenDlg::RegisterTemplateFiles()
{
    m_strVorlagenPfad = CString(GetInstallDir().Str() + "/Vorlagen");
    const QString folder = ToQ(m_strVorlagenPfad);

    // Rows whose file is gone leave the register; the others keep their descriptions.
    std::vector<SBriefvorlage> rows;
    if (!Succeeded(m_selBrief.ListVorlagen(&rows))) {
        ShowReadError(this, m_selBrief.LastFailure());
        return false;
    }
    for (const SBriefvorlage& row : rows) {
        // An empty path in the row stands for the Vorlagen folder; accept resolves it the same
        // way, so both look for the same file.
        const QString path = row.path.empty() ? folder : QString::fromStdString(row.path);
        if (QFileInfo::exists(QDir(path).filePath(QString::fromStdString(row.datName) + kTemplateSuffix)))
            continue;
        const short code = m_selBrief.DeleteVorlage(row.brId);
        // kResultNoData means the row was gone already, which is the state wanted here, so it does
        // not stop the pass.
        if (!Succeeded(code) && code != kResultNoData) {
            ShowTableError(this, kTextDeleteFailed, m_selBrief.LastFailure());
            return false;
        }
    }

    // The filter respects case: "Brief.odt" is found, "Brief.ODT" is not.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*") + kTemplateSuffix},
                                                           QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (const QFileInfo& file : files) {
        // Lock files of documents being edited.
        if (file.completeBaseName().startsWith(QLatin1Char('~')))
            continue;
        // completeBaseName cuts off just the last suffix: "Brief.2.odt" is registered as
        // "Brief.2", and adding the suffix again leads back to the file. baseName would give
        // "Brief" and lose it.
        if (!m_selBrief.RegisterVorlage(ToCString(file.completeBaseName()), m_strVorlagenPfad)) {
            ShowReadError(this, m_selBrief.LastFailure());
            return false;
        }
    }
    return FillGrid();
}

// Reads the register anew and writes one grid row per template. Callers that refill clear the grid
// first; the current template is not touched here, so they also have to set it.
bool CAuswahlBriefvorlagenDlg::FillGrid()
{
    // Row 0 is the header, so filling starts at 1. With three templates the grid gets four rows, 1
    // to 3 are filled and the counter ends at 4. If the read fails it stays 1, and OnClickGrid
    // then accepts no row.
    m_nRowCounter = 1;
    std::vector<SBriefvorlage> vorlagen;
    if (!Succeeded(m_selBrief.ListVorlagen(&vorlagen))) {
        ShowReadError(this, m_selBrief.LastFailure());
        return false;
    }
    m_grid->SetRows(static_cast<long>(vorlagen.size()) + 1);
    for (const SBriefvorlage& vorlage : vorlagen) {
        m_grid->SetTextMatrix(m_nRowCounter, kMark, CString());
        m_grid->SetTextMatrix(m_nRowCounter, kDatName, CString(vorlage.datName));
        m_grid->SetTextMatrix(m_nRowCounter, kBeschreibung, CString(vorlage.beschreibung));
        // The key has to be in its cell for the marks to find their row again, and OnClickGrid
        // reads the current template from it.
        m_grid->SetTextMatrix(m_nRowCounter, kBrId, IntToStr(vorlage.brId));
        m_grid->SetTextMatrix(m_nRowCounter, kPath, CString(vorlage.path));
        ++m_nRowCounter;
    }
    return true;
}

void CAuswahlBriefvorlagenDlg::OnMouseDownGrid()
{
    // The column is remembered at the press and used by OnClickGrid, so the cell where the press
    // began decides what the click does.
    m_nMouseCol = m_grid->MouseCol();
}

void CAuswahlBriefvorlagenDlg::OnClickGrid()
{
    // The headers sort in the grid itself.
    const long row = m_grid->MouseRow();
    // Keeps out the header (row 0) and anything from the counter on: with three templates, rows 1
    // to 3 pass.
    if (row < 1 || row >= m_nRowCounter)
        return;
    // Toggling the mark leaves m_nBrId alone, so Bearbeiten and Löschen still act on the template
    // clicked before.
    if (m_nMouseCol == kMark) {
        m_grid->ToggleMark(row);
        m_grid->SetRow(row);
        m_grid->SetColSel(m_grid->Cols() - 1);
        return;
    }
    // A click on the template's name or description chooses it as well as making it the one to edit: the
    // whole row is highlighted, and OK must not then say that none was chosen. Only the mark's own cell
    // takes a choice back.
    m_grid->SetMarked(row, true);
    m_grid->SetRow(row);
    m_grid->SetColSel(m_grid->Cols() - 1);
    // toInt gives 0 for a text that is no number, which SetCurrentVorlage treats as no template.
    SetCurrentVorlage(ToQ(m_grid->TextMatrix(row, kBrId)).toInt());
}

void CAuswahlBriefvorlagenDlg::SetCurrentVorlage(int brId)
{
    // Keys start at 1; a smaller value means that no template is current. Setting the key and the
    // two buttons together keeps them from disagreeing.
    m_nBrId = brId;
    m_bearbeiten->setEnabled(brId >= 1);
    m_loeschen->setEnabled(brId >= 1);
}

void CAuswahlBriefvorlagenDlg::OnNeu()
{
    EditVorlage(-1);
}

void CAuswahlBriefvorlagenDlg::OnBearbeiten()
{
    if (m_nBrId >= 1)
        EditVorlage(m_nBrId);
}

// Shared by Neu (brId -1) and Bearbeiten (a key from 1 up). When the dialog is cancelled, grid and
// current template stay as they were.
void CAuswahlBriefvorlagenDlg::EditVorlage(int brId)
{
    CVorlagenDlg dlg(this);
    dlg.m_strVorlagenPfad = m_strVorlagenPfad;
    dlg.m_nBrId = brId;
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    m_grid->Clear();
    FillGrid();
    m_grid->SetCol(kMark);
    m_grid->SetColSel(m_grid->Cols() - 1);
    // The key is taken from the dialog rather than from brId, because brId is still -1 for a new
    // template.
    SetCurrentVorlage(dlg.m_nBrId);
}

void CAuswahlBriefvorlagenDlg::OnLoeschen()
{
    if (m_nBrId < 1)
        return;
    const short code = m_selBrief.DeleteVorlage(m_nBrId);
    // A row already deleted elsewhere counts as deleted, so the list is refilled instead of
    // showing an error.
    if (!Succeeded(code) && code != kResultNoData) {
        ShowTableError(this, kTextDeleteFailed, m_selBrief.LastFailure());
        return;
    }
    // The deleted key must not stay current, or the two buttons would go on pointing at it.
    SetCurrentVorlage(-1);
    m_grid->Clear();
    FillGrid();
}

void CAuswahlBriefvorlagenDlg::accept()
{
    // The marks count here, not the highlighted row: a template that is merely current gives no
    // letter.
    const std::vector<long> marked = m_grid->MarkedRows();
    if (marked.empty()) {
        ShowNotice(this, "keineVorlageBox", QMessageBox::NoIcon, ToQ(LoadStr(kTextErrorCaption)),
                   QStringLiteral("Bitte erst eine Vorlage auswählen"));
        return;
    }
    // The addressees are read once, before the loop, so each template is merged with the same
    // records and the booking below uses them too.
    std::vector<BriefDatensatz> records;
    if (!Succeeded(m_selBrief.ReadSelection(&records))) {
        ShowReadError(this, m_selBrief.LastFailure());
        return;
    }

    const QString folder = QDir(ToQ(GetInstallDir())).filePath(QStringLiteral("Dokumente/Briefe"));
    // Taken once, so that letters from several templates carry the same time even if merging takes
    // a while.
    const QDateTime now = QDateTime::currentDateTime();
    const QString heute = ToQ(DateToStr(COleDateTime::GetCurrentTime()));
    QStringList problems;
    int written = 0;
    for (long row : marked) {
        const QString datName = ToQ(m_grid->TextMatrix(row, kDatName));
        QString path = ToQ(m_grid->TextMatrix(row, kPath));
        if (path.isEmpty())
            path = ToQ(m_strVorlagenPfad);
        const LetterMergeResult letter =
            MergeLetters(QDir(path).filePath(datName + kTemplateSuffix), records, folder, datName, now, heute);
        // A failed template does not stop the others; its message is collected and shown with the
        // rest at the end.
        if (!letter.written) {
            problems << QStringLiteral("Der Brief aus der Vorlage \"%1\" konnte nicht geschrieben werden: %2\n%3")
                            .arg(datName, letter.path, letter.error);
            continue;
        }
        // Counted before the opening is tried: a letter that exists but cannot be opened is still
        // booked and still lets the dialog close.
        ++written;
        std::string reason;
        // The opener's reason names the file already.
        if (!TheProcessLauncher().Open(QFile::encodeName(letter.path).toStdString(), &reason))
            problems << QStringLiteral("Der Brief wurde geschrieben, aber nicht geöffnet.\n%1")
                            .arg(QString::fromStdString(reason));
    }

    // Called once for the whole run, not per template: two templates merged for three addressees,
    // without a resubmission, make three entries.
    if (written > 0 && m_ja->isChecked())
        BookPostausgang(records);
    // With two templates of which one fails, this box reports the failure and the dialog then
    // closes, because one letter was written.
    if (!problems.isEmpty())
        ShowNotice(this, "briefFehlerBox", QMessageBox::Warning, ToQ(LoadStr(kTextErrorCaption)),
                   problems.join(QStringLiteral("\n\n")));
    // Nothing written: the choice stays, so that another template can be taken.
    if (written > 0)
        CKalvorDialog::accept();
}

namespace {

// The value of the first column with exactly this name. A missing column gives an empty text, so
// callers cannot tell it from an empty value.
std::string Field(const BriefDatensatz& record, const char* column)
{
    for (const auto& [name, value] : record)
        if (name == column)
            return value;
    return {};
}

// Turns a text into a key, with 0 for none: "17" gives 17, while "", "abc" and "-1" give 0, since
// atoi returns 0 where no number starts.
int IdField(const BriefDatensatz& record, const char* column)
{
    const int value = std::atoi(Field(record, column).c_str());
    return value >= 1 ? value : 0;
}

} // namespace

// Without a resubmission, one entry per record; with one, a single entry filled from the
// resubmission, however many records there are.
void CAuswahlBriefvorlagenDlg::BookPostausgang(const std::vector<BriefDatensatz>& records)
{
    if (m_nWdId < 1) {
        // One entry per addressee, under his customer number when he is a customer, so that each letter
        // shows on its customer's list.
        CString stichwort;
        // The keyword is the description in the grid's current row, which need not be a marked
        // one. Outside the template rows it stays empty.
        const long row = m_grid->Row();
        if (row >= 1 && row < m_nRowCounter)
            stichwort = m_grid->TextMatrix(row, kBeschreibung);
        for (const BriefDatensatz& record : records) {
            CPostausgangDlg postausgang(this);
            postausgang.m_Ausgang = COleDateTime::GetCurrentTime();
            postausgang.m_nPid = IdField(record, "pid");
            postausgang.m_nAdresseId = IdField(record, "id");
            postausgang.m_nFid = IdField(record, "fid");
            // No resubmission stands behind these entries.
            postausgang.m_nWid = 0;
            postausgang.m_strKundennummer = CString(Field(record, "Kdnr"));
            postausgang.m_strStichwort = stichwort;
            // The first failure ends the loop, so the user sees one error and not one per
            // addressee; entries made before it are not taken back here.
            if (postausgang.InsertPostausgang() != kResultOk) {
                ShowTableError(this, kTextInsertFailed, postausgang.LastFailure());
                return;
            }
        }
        return;
    }
    CPostausgangDlg postausgang(this);
    postausgang.m_Ausgang = COleDateTime::GetCurrentTime();
    SWiedervorlage wiedervorlage;
    bool found = false;
    CWiedervorlagenService wiedervorlagen;
    if (wiedervorlagen.Load(m_nWdId, wiedervorlage, &found) != kResultOk) {
        ShowReadError(this, wiedervorlagen.LastFailure());
        return;
    }
    postausgang.m_strKundennummer = CString(wiedervorlage.kdId);
    postausgang.m_nPid = wiedervorlage.pid;
    postausgang.m_nFid = wiedervorlage.fid;
    postausgang.m_strStichwort = CString(wiedervorlage.stWort);
    postausgang.m_strBemerkung = CString(wiedervorlage.notiz);
    postausgang.m_nWid = m_nWdId;
    // A resubmission holds person and company but no address key, so this one comes from the
    // dialog's own m_nId.
    postausgang.m_nAdresseId = m_nId;
    if (postausgang.InsertPostausgang() != kResultOk)
        ShowTableError(this, kTextInsertFailed, postausgang.LastFailure());
}
