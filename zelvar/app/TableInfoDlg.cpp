/*
 * Shows the records of one table in a grid and lets one user's rights be changed, for the table as
 * a whole through check boxes and for selected records through a context menu. FillGrid loads the
 * records and builds m_rowOfKey, a sorted index from record key to grid row; ShowRights reads the
 * user's rights and finds the rows to mark through that index, so FillGrid has to run first.
 * m_nLastFilter spares a new read while the filter is unchanged, and SetRecordRights resets it to
 * force one. m_entry holds the table-level rights and takes a change only after it was committed.
 */
#include "zelvar/app/TableInfoDlg.h"

#include "dblib/RightsCatalogue.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/FlexGrid.h"
#include "gui/MarkPicture.h"
#include "gui/QtText.h"
#include "zelvar/app/TableStore.h"
#include "zelvar/app/TransactionStore.h"
#include "zelvar/app/UserStore.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The filter's letters by its index; the same index serves the list, the check box "Neuen Datensätzen
// zuweisen" and the context menu.
constexpr const char* kFilterLetters[] = {"rwd", "r", "w", "d"};
// In the order of kFilterLetters. An entry moved in only one of the two arrays would show one
// right and change another.
constexpr const char* kFilterTexts[] = {"Alle", "Datensatz lesen", "Datensatz schreiben", "Datensatz löschen"};

// Padding of a measured column, 50 twips.
constexpr int kPaddingTwips = 50;

// One line of a rights submenu. A null text marks the separator, letters are the rights that the
// command grants or revokes, and prompt is an optional status tip.
struct MenuItem {
    int id;
    const char* text;
    const char* letters;
    const char* prompt = nullptr;
};
// CreateRightsMenu takes these tables as arrays of exactly five items, so adding an item means
// changing both tables and that parameter together.
constexpr MenuItem kGrantItems[] = {
    {CTableInfoDlg::kGrantAll, "Alles", "rwd", "Erlaubt es, die ausgewählten Datensätze zu lesen, zu schreiben und zu löschen."},
    {0, nullptr, nullptr},
    {CTableInfoDlg::kGrantRead, "Lesen", "r", "Erlaubt es, die ausgewählten Datensätze zu lesen."},
    {CTableInfoDlg::kGrantWrite, "Schreiben", "w"},
    {CTableInfoDlg::kGrantDelete, "Löschen", "d", "Erlaubt es, die ausgewählten Datensätze zu löschen."}};
// OnCommand searches kGrantItems first and then this table, so an id must not occur in both.
constexpr MenuItem kRevokeItems[] = {{CTableInfoDlg::kRevokeAll, "Alles", "rwd"},
                                     {0, nullptr, nullptr},
                                     {CTableInfoDlg::kRevokeRead, "Lesen", "r"},
                                     {CTableInfoDlg::kRevokeWrite, "Schreiben", "w"},
                                     {CTableInfoDlg::kRevokeDelete, "Löschen", "d"}};

} // namespace

CTableInfoDlg::CTableInfoDlg(CZelvarDoc* doc, const CString& table, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_strTable(table)
    , m_group(new QGroupBox(QStringLiteral("Sicherheitseinstellungen"), this))
    , m_mayCreate(NewCheck(m_group, QStringLiteral("Der Benutzer darf neue Datensätze erstellen"),
                           QStringLiteral("neueErstellen")))
    , m_assignNew(NewCheck(m_group, QStringLiteral("Neuen Datensätzen zuweisen"), QStringLiteral("neuenZuweisen")))
    , m_individual(NewCheck(m_group, QStringLiteral("Benutzerdefinierte Sicherheitseinstellungen"),
                            QStringLiteral("benutzerdefiniert")))
    , m_filter(NewChoiceList(this, "rechteFilter", kFilterTexts))
    , m_grid(new CFlexGrid(this))
    , m_checkMark(CheckMarkPicture())
    , m_creatorCheckMark(CreatorCheckMarkPicture())
{
    setObjectName(QStringLiteral("tabellenSeite"));
    m_group->setObjectName(QStringLiteral("sicherheit"));
    m_individual->hide();
    m_grid->setObjectName(QStringLiteral("datensaetze"));
    // One column means that no records are loaded; FindRecordRow and SetRecordRights test for it.
    m_grid->SetCols(1);
    m_grid->SetRows(2);

    auto* groupLayout = new QVBoxLayout(m_group);
    groupLayout->addWidget(m_mayCreate);
    groupLayout->addWidget(m_assignNew);
    groupLayout->addWidget(m_individual);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(NewLabel(this, QStringLiteral("Folgende Rechte anzeigen:"), m_filter));
    filterRow->addWidget(m_filter);
    filterRow->addStretch();
    groupLayout->addLayout(filterRow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addWidget(m_grid, 1);

    // Qt sends activated and clicked for the user's actions, not for setCurrentIndex or
    // setChecked. So OnInitDialog and the handlers can set the controls without starting a change
    // in the database.
    connect(m_filter, &QComboBox::activated, this, &CTableInfoDlg::OnSelendokFilter);
    connect(m_mayCreate, &QCheckBox::clicked, this, &CTableInfoDlg::OnMayCreate);
    connect(m_assignNew, &QCheckBox::clicked, this, &CTableInfoDlg::OnAssignNew);
    connect(m_individual, &QCheckBox::clicked, this, &CTableInfoDlg::OnIndividualRights);
    connect(m_grid, &CFlexGrid::MouseUp, this, &CTableInfoDlg::OnGridMouseUp);

    // Comes last because it fills the controls and the grid created above.
    OnInitDialog();
}

void CTableInfoDlg::OnInitDialog()
{
    // The document's entry gives the starting values. ReadTableLevelRights then replaces Rechte
    // and bNeu by what the database holds, while bIndividuell comes from the document alone.
    if (const TabellenRechte* entry = m_doc->FindRights(m_strTable))
        m_entry = *entry;
    ReadTableLevelRights();
    m_filter->setCurrentIndex(0);
    m_mayCreate->setChecked(m_entry.bNeu);
    m_individual->setChecked(m_entry.bIndividuell);
    // These are the letters of filter index 0, chosen just above; OnSelendokFilter repeats the
    // test for whichever filter is chosen later.
    m_assignNew->setChecked(ContainsAllRights(m_entry.Rechte.Str(), "rdw"));
    FillGrid();
    // True when the read brought at least one rights entry; the first record is then selected
    // across all columns.
    if (ShowRights()) {
        m_grid->SetRow(1);
        m_grid->SetRowSel(1);
        m_grid->SetCol(0);
        m_grid->SetColSel(m_grid->Cols() - 1);
    }
    m_doc->EndRead();
}

void CTableInfoDlg::ReadTableLevelRights()
{
    std::string letters;
    // After a failed read, m_entry keeps the values taken from the document.
    if (ReadTableLevelLetters(m_doc->GetDatabase(), m_strTable.Str(), m_doc->GetUID(), letters) != kResultOk)
        return;
    m_entry.Rechte = CString(letters.c_str());
    // The letter n is the right to create records, which m_mayCreate shows and OnMayCreate
    // changes.
    m_entry.bNeu = letters.find('n') != std::string::npos;
}

long CTableInfoDlg::MeasureText(const QString& text) const
{
    const int dpi = std::max(m_grid->logicalDpiX(), 1);
    // A twip is 1/1440 inch, and adding 720 before the division rounds to the nearest pixel: at 96
    // dpi, 50 twips are (4800 + 720) / 1440 = 3 pixels.
    return m_grid->fontMetrics().horizontalAdvance(text) + (kPaddingTwips * dpi + 720) / 1440;
}

void CTableInfoDlg::FillGrid()
{
    // Emptied before the first return, so that no early exit leaves an index into rows of an
    // earlier fill.
    m_rowOfKey.clear();
    STableRecords records;
    if (SelectRecords(m_doc->GetDatabase(), m_strTable.Str(), records) != kResultOk)
        return;
    const int columns = static_cast<int>(records.columns.size());
    // The cells lie in one flat sequence, row after row: 12 cells in 3 columns are 4 records.
    // Testing the columns first avoids a division by zero.
    const int count = columns > 0 ? static_cast<int>(records.CellCount() / records.columns.size()) : 0;
    if (count <= 0 || columns <= 0)
        return;

    // The table's key is its PrimKey column wherever it stands; the first column without one.
    const std::string primKey = m_doc->GetTables().GetPrimKey(m_strTable.Str());
    m_keyCol = 1;
    // Column 0 is kept for the rights, so column c of the grid shows column c - 1 of the records.
    m_grid->SetCols(columns + 1);
    // Indexed like the grid's columns. Slot 0 stays unused here, because ShowRights sets the width
    // of the rights column itself.
    m_widest.assign(static_cast<size_t>(columns) + 1, 0);
    for (int c = 1; c <= columns; ++c) {
        const QString name = QString::fromUtf8(records.columns[static_cast<size_t>(c - 1)].c_str());
        if (!primKey.empty() && name.compare(QString::fromUtf8(primKey.c_str()), Qt::CaseInsensitive) == 0)
            m_keyCol = c;
        m_grid->SetTextMatrix(0, c, ToCString(name));
        m_widest[static_cast<size_t>(c)] = MeasureText(name);
    }

    // One row more than there are records, for the headings in row 0.
    m_grid->SetRows(count + 1);
    const size_t width = static_cast<size_t>(columns);
    // r counts the records from 0 and c the grid's columns: in a table of 3 columns, r = 2 and c =
    // 1 lead to cell 2 * 3 + 0 = 6.
    m_grid->FillRowsUtf8(1, count, columns + 1, [&](long r, long c) {
        // column 0: the rights, written by ShowRights
        return c == 0 ? std::string_view() : records.Cell(static_cast<size_t>(r) * width + static_cast<size_t>(c - 1));
    });

    // Shaping every text would be most of the page's work. A text of Latin-1 characters is as wide as
    // its characters together but for kerning, which narrows a pair rather than widening it: their sum,
    // rounded up and a pixel more for the rounding of the shaped width, gives it room. Other texts (and
    // bytes that are no UTF-8) are measured as they are.
    const QFontMetrics metrics = m_grid->fontMetrics();
    const QFontMetricsF characters(m_grid->font(), m_grid);
    std::array<qreal, 256> advances;
    // -1 marks a character that has not been measured yet.
    advances.fill(-1);
    // ASCII is measured in advance because widthOf uses these entries without testing for -1. The
    // characters from 0x80 to 0xFF are measured when they first occur.
    for (unsigned ch = 0; ch < 0x80; ++ch)
        advances[ch] = characters.horizontalAdvance(QChar(static_cast<char16_t>(ch)));
    const auto widthBeyondAscii = [&](std::string_view text) -> long {
        qreal sum = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            unsigned ch = static_cast<unsigned char>(text[i]);
            if (ch >= 0x80) {
                // Latin-1 beyond ASCII comes as two bytes, C2 or C3 and a continuation byte.
                if ((ch != 0xC2 && ch != 0xC3) || i + 1 >= text.size() ||
                    (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80)
                    return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
                // Joins the two bytes to one character and steps over the second. For "ü", C3 BC:
                // 0xC3 & 0x1F is 3, shifted by 6 it is 0xC0, and with 0x3C from the second byte
                // the result is 0xFC.
                ch = ((ch & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
            }
            qreal& advance = advances[ch];
            if (advance < 0)
                advance = characters.horizontalAdvance(QChar(static_cast<char16_t>(ch)));
            sum += advance;
        }
        return static_cast<long>(std::ceil(sum)) + 1;
    };
    // Most texts are ASCII: their sum in a plain loop, the same sum in the same order as above.
    const auto widthOf = [&](std::string_view text) -> long {
        qreal sum = 0;
        for (const char ch : text) {
            // The first byte beyond ASCII drops the sum, and the whole text is measured from its
            // start by the other function.
            if (static_cast<unsigned char>(ch) >= 0x80)
                return widthBeyondAscii(text);
            sum += advances[static_cast<unsigned char>(ch)];
        }
        return static_cast<long>(std::ceil(sum)) + 1;
    };
    // An empty text has no width of its own, so this is the bare padding that MeasureText adds to
    // a heading too.
    const long padding = MeasureText(QString());
    std::string key;
    m_rowOfKey.reserve(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        const size_t first = static_cast<size_t>(r) * width;
        for (int c = 1; c <= columns; ++c) {
            long& widest = m_widest[static_cast<size_t>(c)];
            widest = std::max(widest, widthOf(records.Cell(first + static_cast<size_t>(c - 1))) + padding);
        }
        char* end = nullptr;
        // Copied because strtol needs a terminating zero, which a string_view does not promise;
        // reusing one string saves an allocation for most rows.
        key.assign(records.Cell(first + static_cast<size_t>(m_keyCol - 1)));
        const long value = std::strtol(key.c_str(), &end, 10);
        // Only a cell that is a number to its end enters the index: "17" does, while "17a" and an
        // empty cell do not. r + 1 skips the heading row.
        if (end != key.c_str() && *end == '\0')
            m_rowOfKey.emplace_back(value, r + 1);
    }
    // By key; of equal keys the first row first, which is the one a key finds.
    if (!std::is_sorted(m_rowOfKey.begin(), m_rowOfKey.end()))
        std::stable_sort(m_rowOfKey.begin(), m_rowOfKey.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int c = 1; c <= columns; ++c)
        m_grid->SetColWidth(c, m_widest[static_cast<size_t>(c)]);
}

long CTableInfoDlg::FindRecordRow(long key) const
{
    if (m_grid->Cols() < 2)
        return -1;
    // lower_bound stops at the first entry that is not smaller than key, so the key still has to
    // be compared: with the keys 3 and 7, a search for 5 stops at 7 and gives -1.
    const auto found = std::lower_bound(m_rowOfKey.begin(), m_rowOfKey.end(), key,
                                        [](const std::pair<long, long>& entry, long k) { return entry.first < k; });
    return found == m_rowOfKey.end() || found->first != key ? -1 : found->second;
}

// Reads the key back from the grid's text instead of the index, which has no way from a row to its
// key. A text without a leading number gives 0.
long CTableInfoDlg::KeyOfRow(long row) const
{
    return std::strtol(m_grid->TextMatrix(row, m_keyCol).Str().c_str(), nullptr, 10);
}

// Writes the rights column for the chosen filter. The result tells whether the user has rights
// entries in this table; false also comes from an unchanged filter or a failed read, so it does
// not by itself mean an error.
bool CTableInfoDlg::ShowRights()
{
    const int filter = m_filter->currentIndex();
    if (filter < 0 || filter == m_nLastFilter)
        return false;
    // The column is written cell by cell, addressed: the current cell stays, and the view hears of it once.
    const CFlexGrid::BulkUpdate bulk(m_grid);
    m_grid->SetTextMatrix(0, 0, "Rechte");
    m_grid->SetColWidth(0, MeasureText(QStringLiteral("Rechte")));
    // m_lettered and m_pictured remember the rows written last time, so only those are emptied and
    // not the whole column.
    for (long r : m_lettered)
        m_grid->SetTextMatrix(r, 0, "");
    m_lettered.clear();
    for (long r : m_pictured)
        m_grid->SetCellPictureAt(r, 0, QPixmap());
    m_pictured.clear();

    std::vector<std::pair<long, std::string>> rows;
    // Noted before the read, so a failed read is not repeated until another filter is chosen or
    // SetRecordRights resets the value.
    m_nLastFilter = filter;
    if (!ReadRecordRights(m_doc->GetDatabase(), m_strTable.Str(), m_doc->GetUID(), rows)) {
        // The record rows are cut down to one, so the index has to go with them; otherwise a key
        // could still lead to a row that no longer exists.
        m_grid->SetRows(2);
        m_rowOfKey.clear();
        m_grid->SetCol(1);
        return false;
    }
    bool any = false;
    for (const auto& [key, letters] : rows) {
        // Counts each entry, even one whose record has no row in the grid or whose key is not
        // positive.
        any = true;
        if (key <= 0)
            continue;
        const long r = FindRecordRow(key);
        if (r >= 0)
            ShowRightsCell(r, letters, filter);
    }
    return any;
}

void CTableInfoDlg::ShowRightsCell(long row, const std::string& letters, int filter)
{
    // ShowRights has emptied the column's texts and pictures.
    m_grid->SetCellAlignmentAt(row, 0, CFlexGrid::AlignCenterCenter);
    m_grid->SetCellPictureAlignmentAt(row, 0, CFlexGrid::AlignCenterCenter);
    const QPixmap* picture = &m_checkMark;
    // The letter b marks the row as the creator's. Its colour is set whatever the filter, while
    // the picture chosen here appears only under a filter for a single right.
    if (letters.find('b') != std::string::npos) {
        picture = &m_creatorCheckMark;
        for (long c = 0; c < m_grid->Cols(); ++c)
            m_grid->SetCellBackColorAt(row, c, kCreatorRowColour);
    }
    // n and b are taken out because the column is about reading, writing and deleting only. If r
    // and w remain, filter 0 writes the letters, filter 2 draws the picture because its letter is
    // w, and filter 3 leaves the cell empty.
    const std::string shown = RemoveRights(RightsLetters(letters), "nb");
    if (filter == 0) {
        m_grid->SetTextMatrix(row, 0, CString(shown.c_str()));
        m_lettered.push_back(row);
    }
    else if (filter >= 1 && filter <= 3 && shown.find(kFilterLetters[filter][0]) != std::string::npos) {
        m_grid->SetCellPictureAt(row, 0, *picture);
        m_pictured.push_back(row);
    }
}

CString CTableInfoDlg::FilterLetters() const
{
    const int filter = m_filter->currentIndex();
    // An index outside 0 to 3, such as -1 for no selection, falls back to "rwd" and so never
    // reaches beyond the array.
    return CString(kFilterLetters[filter >= 0 && filter <= 3 ? filter : 0]);
}

void CTableInfoDlg::OnSelendokFilter()
{
    ShowRights();
    m_doc->EndRead();
    // The box speaks for the rights of the current filter, so another filter needs a new test of
    // the same table-level letters.
    m_assignNew->setChecked(ContainsAllRights(m_entry.Rechte.Str(), FilterLetters().Str()));
}

// Stores the user's complete table-level letters and commits them. If either step fails, the
// changes are undone, the error is shown and box goes back to wasChecked, since the click has
// already altered it. m_entry is updated only after the commit, so it never runs ahead of the
// database.
bool CTableInfoDlg::SetTableLevelRights(const CString& letters, QCheckBox* box, bool wasChecked)
{
    CSQLDatabase& db = m_doc->GetDatabase();
    CSQLErrorInfo error;
    bool done = m_doc->GetTables().SetTableLevelRights(m_strTable.Str(), m_doc->GetUID(), letters.Str(), db, &error);
    if (done && !CommitChanges(db, &error))
        done = false;
    if (!done) {
        UndoChanges(db);
        ShowNotice(this, "rechtFehlerBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                   QStringLiteral("Das Recht konnte nicht gesetzt werden. ") + ToQ(std::string(error.text)));
        box->setChecked(wasChecked);
        return false;
    }
    m_entry.Rechte = letters;
    m_entry.bNeu = m_mayCreate->isChecked();
    return true;
}

void CTableInfoDlg::OnMayCreate()
{
    const bool ticked = m_mayCreate->isChecked();
    // The call replaces the whole set of letters, so n is added to or taken from the current ones;
    // sent alone it would drop the others.
    const std::string letters = ticked ? AddRights(m_entry.Rechte.Str(), "n") : RemoveRights(m_entry.Rechte.Str(), "n");
    // The click has already turned the box, so its earlier state is the opposite of ticked.
    SetTableLevelRights(CString(letters.c_str()), m_mayCreate, !ticked);
}

void CTableInfoDlg::OnAssignNew()
{
    m_doc->SetModifiedFlag();
    const bool ticked = m_assignNew->isChecked();
    const std::string filter = FilterLetters().Str();
    // Only the letters of the filter change: under "Datensatz schreiben" w is added or removed,
    // while r, d and n stay as they are.
    const std::string letters = ticked ? AddRights(m_entry.Rechte.Str(), filter) : RemoveRights(m_entry.Rechte.Str(), filter);
    if (SetTableLevelRights(CString(letters.c_str()), m_assignNew, !ticked))
        m_doc->SetModifiedFlag();
}

void CTableInfoDlg::OnIndividualRights()
{
    // Puts the tick back to the stored value, so a click on this box changes nothing.
    m_individual->setChecked(m_entry.bIndividuell);
}

QMenu* CTableInfoDlg::CreateRightsMenu(QWidget* parent)
{
    // Under a filter only its own right and "Alles" are offered.
    const int filter = m_filter->currentIndex();
    const auto fill = [this, filter](QMenu* menu, const MenuItem (&items)[5]) {
        for (const MenuItem& item : items) {
            // The separator is left out under a filter, where just two entries remain.
            if (item.text == nullptr) {
                if (filter <= 0)
                    menu->addSeparator();
                continue;
            }
            // "Alles" passes under each filter and still changes all three rights, not only the
            // one on display. Filter 1 therefore offers "Alles" and "Lesen".
            if (filter > 0 && std::string(item.letters) != "rwd" && std::string(item.letters) != kFilterLetters[filter])
                continue;
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setData(item.id);
            if (item.prompt != nullptr)
                action->setStatusTip(QString::fromUtf8(item.prompt));
            // The lambda runs long after the loop has ended, so it takes a copy of the id.
            const int id = item.id;
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
    };
    auto* popup = new QMenu(parent);
    popup->setObjectName(QStringLiteral("rechteMenue"));
    QMenu* grant = popup->addMenu(QStringLiteral("Erlauben"));
    grant->setObjectName(QStringLiteral("erlauben"));
    fill(grant, kGrantItems);
    QMenu* revoke = popup->addMenu(QStringLiteral("Verbieten"));
    revoke->setObjectName(QStringLiteral("verbieten"));
    fill(revoke, kRevokeItems);
    return popup;
}

void CTableInfoDlg::OnGridMouseUp(short button, short /*shift*/, long x, long y)
{
    if (button != 2)
        return;
    m_grid->setFocus();
    QMenu* popup = CreateRightsMenu(this);
    // popup() does not wait for a choice, so the menu has to outlive this method; the attribute
    // leaves its deletion to Qt when it closes.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->popup(m_grid->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y))));
}

void CTableInfoDlg::OnCommand(int id)
{
    // The separator has no text and is skipped, so its id 0 never counts as a command. An id found
    // in neither table does nothing.
    for (const MenuItem& item : kGrantItems)
        if (item.text != nullptr && item.id == id)
            return SetRecordRights(CString(item.letters), true);
    for (const MenuItem& item : kRevokeItems)
        if (item.text != nullptr && item.id == id)
            return SetRecordRights(CString(item.letters), false);
}

void CTableInfoDlg::SetRecordRights(const CString& letters, bool grant)
{
    // A selection drawn upwards has Row below RowSel: from row 5 to row 2, first is 2 and last is
    // 5.
    const long first = std::min(m_grid->Row(), m_grid->RowSel());
    const long last = std::max(m_grid->Row(), m_grid->RowSel());
    std::vector<long> keys;
    // Starting at 1 at the earliest keeps the heading row out, and without record columns no key
    // is collected.
    for (long r = std::max(first, 1L); r <= last && m_grid->Cols() > 1; ++r)
        keys.push_back(KeyOfRow(r));
    CSQLErrorInfo error;
    if (!ChangeRecordRights(m_doc->GetDatabase(), m_strTable.Str(), m_doc->GetUID(), keys, letters.Str(), grant, &error)) {
        UndoChanges(m_doc->GetDatabase());
        ShowNotice(this, "rechteFehlerBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                   QStringLiteral("Die Rechte konnten nicht gesetzt werden. ") + ToQ(std::string(error.text)));
        return;
    }
    // No filter has the index -1, so ShowRights reads the rights again although the filter is the
    // same.
    m_nLastFilter = -1;
    ShowRights();
    m_doc->EndRead();
    m_doc->SetModifiedFlag();
}
