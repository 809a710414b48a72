// CFlexGrid: construction, the format text and the counts, column widths, cell texts and marks.
#include "gui/FlexGrid.h"

#include "gui/FlexGridModel.h"
#include "gui/QtText.h"

#include <QHeaderView>

#include <algorithm>

namespace {

// Text margin of a column, on top of its width in characters.
constexpr int kCellPadding = 6;

}  // namespace

CFlexGrid::CFlexGrid(QWidget* parent)
    : QTableView(parent)
    , m_backFixed(palette().color(QPalette::Button))
    , m_collator(QLocale(QLocale::German, QLocale::Germany))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_model = new CFlexGridModel(this);
    setModel(m_model);
    setItemDelegate(new CFlexGridDelegate(this));
    // The grid keeps its own current cell and selection (Row, Col, RowSel, ColSel) and shows them
    // through the selection model; the view's own mouse and key selection would fight with them.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setTabKeyNavigation(false);
    setMouseTracking(true);
    verticalHeader()->hide();
    // List rows as tight as the text allows; the style's default is meant for editable cells.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setMinimumSectionSize(1);
    header->setHighlightSections(false);
    header->viewport()->installEventFilter(this);
    header->viewport()->setMouseTracking(true);
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (m_headerLeftDown)
            m_headerResized = true;
    });
    SetCols(2);
    SetRows(2);
}

// --- format text, counts ---------------------------------------------------------------------------

void CFlexGrid::SetFormatString(const CString& format)
{
    m_formatString = format;
    const QStringList captions = ToQ(format).split(QLatin1Char('|'));
    SetCols(captions.size());
    // Digits are wider than the average letter, and the lists' narrow columns hold dates and amounts.
    const int charWidth = std::max(fontMetrics().averageCharWidth(), fontMetrics().horizontalAdvance(QLatin1Char('0')));
    for (int col = 0; col < captions.size(); ++col) {
        QString caption = captions[col];
        short alignment = AlignGeneral;
        if (caption.startsWith(QLatin1Char('<')))
            alignment = AlignLeftCenter;
        else if (caption.startsWith(QLatin1Char('^')))
            alignment = AlignCenterCenter;
        else if (caption.startsWith(QLatin1Char('>')))
            alignment = AlignRightCenter;
        if (alignment != AlignGeneral)
            caption.remove(0, 1);
        m_colAlignment[col] = alignment;
        SetColWidth(col, caption.isEmpty() ? 0 : caption.size() * charWidth + kCellPadding);
        // Trailing blanks only set the width; a leading blank is part of the caption.
        qsizetype end = caption.size();
        while (end > 0 && caption[end - 1] == QLatin1Char(' '))
            --end;
        SetTextMatrix(0, col, ToCString(caption.left(end)));
        m_model->SetHeaderAlignment(col, alignment == AlignGeneral ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                                   : int(flexgrid::ToQtAlignment(alignment)));
    }
}

CString CFlexGrid::FormatString() const
{
    return m_formatString;
}

long CFlexGrid::Rows() const
{
    return m_model->Rows();
}

void CFlexGrid::SetRows(long rows)
{
    m_model->SetRows(rows);
    ClampSelection();
    SyncSelection();
}

long CFlexGrid::Cols() const
{
    return m_model->Cols();
}

void CFlexGrid::SetCols(long cols)
{
    cols = std::max(cols, std::max(1L, m_fixedCols));
    m_model->SetCols(cols);
    m_colAlignment.resize(static_cast<size_t>(cols), AlignGeneral);
    ClampSelection();
    SyncSelection();
}

long CFlexGrid::FixedRows() const
{
    return m_fixedRows;
}

void CFlexGrid::SetFixedRows(long rows)
{
    rows = std::clamp(rows, 0L, 1L);
    if (rows == m_fixedRows)
        return;
    // The header row becomes the first data row with its texts, or the first data row the header.
    m_model->SetFixedRows(rows);
    if (rows == 0)
        horizontalHeader()->hide();
    else
        horizontalHeader()->show();
    ClampSelection();
    SyncSelection();
}

long CFlexGrid::FixedCols() const
{
    return m_fixedCols;
}

void CFlexGrid::SetFixedCols(long cols)
{
    m_fixedCols = std::clamp(cols, 0L, Cols() - 1);
    ClampSelection();
    SyncSelection();
    viewport()->update();
}

// --- cells -------------------------------------------------------------------------------------------

bool CFlexGrid::IsCell(long row, long col) const
{
    return row >= 0 && row < Rows() && col >= 0 && col < Cols();
}

CString CFlexGrid::TextMatrix(long row, long col) const
{
    if (!IsCell(row, col))
        return CString();
    return CString(m_model->TextUtf8(row, col));
}

void CFlexGrid::RemoveRows(const std::vector<long>& rows)
{
    std::vector<long> gone;
    for (const long row : rows)
        if (row >= m_fixedRows && row < Rows())
            gone.push_back(row);
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    // From the bottom up, each to the end, where the new count cuts them off; the others keep their order.
    for (auto row = gone.rbegin(); row != gone.rend(); ++row)
        m_model->MoveRow(*row, Rows() - 1 - (row - gone.rbegin()));
    if (!gone.empty())
        SetRows(Rows() - static_cast<long>(gone.size()));
}

void CFlexGrid::MoveRow(long from, long to)
{
    m_model->MoveRow(from, to);
}

void CFlexGrid::SetTextMatrix(long row, long col, const CString& text)
{
    if (IsCell(row, col))
        m_model->SetText(row, col, text.IsEmpty() ? QString() : ToQ(text));
}

void CFlexGrid::FillRows(long firstRow, long cols, const std::vector<QString>& texts)
{
    FillCells(firstRow, cols, texts.size(), [&texts](size_t i) { return QStringView(texts[i]); },
              [this](long row, long col, size_t i, const std::vector<QString>& all) { m_model->FillText(row, col, all[i]); },
              texts);
}

void CFlexGrid::FillRows(long firstRow, long count, long cols, const std::function<QString(long i, long col)>& text)
{
    if (cols <= 0 || count <= 0)
        return;
    const size_t width = static_cast<size_t>(cols);
    const auto textOf = [&](size_t i) { return text(static_cast<long>(i / width), static_cast<long>(i % width)); };
    FillCells(firstRow, cols, static_cast<size_t>(count) * width, textOf,
              [this](long row, long col, size_t i, const decltype(textOf)& of) { m_model->FillText(row, col, of(i)); },
              textOf);
}

void CFlexGrid::FillRowsUtf8(long firstRow, long count, long cols,
                             const std::function<std::string_view(long i, long col)>& text)
{
    if (cols <= 0 || count <= 0)
        return;
    const size_t width = static_cast<size_t>(cols);
    const auto textOf = [&](size_t i) { return text(static_cast<long>(i / width), static_cast<long>(i % width)); };
    // The room all texts take in the stores, found first in a large fill (a UTF-8 text has at least as many
    // bytes as its Latin-1 or UTF-16 form has characters): a store growing with the fill would copy itself
    // on the way, and for a moment be there twice and half again. Only a text with a byte that no Latin-1
    // character has in UTF-8 can go to the UTF-16 store; room never written costs no memory. A smaller fill
    // lets its stores grow: the look first asks every text twice (a list that formats its amounts and
    // dates for the grid formats each twice, one that joins names joins them twice), for a copy of a few
    // megabytes at most.
    const size_t n = static_cast<size_t>(count) * width;
    size_t latin1Room = 0, wideRoom = 0;
    if (n >= kRoomFirstCells) {
        for (size_t i = 0; i < n; ++i) {
            const std::string_view utf8 = textOf(i);
            const bool latin1 =
                std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0xC4; });
            (latin1 ? latin1Room : wideRoom) += utf8.size();
        }
    }
    FillCells(firstRow, cols, n,
              [&](size_t i) {
                  const std::string_view utf8 = textOf(i);
                  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
              },
              [this](long row, long col, size_t i, const decltype(textOf)& of) { m_model->FillTextUtf8(row, col, of(i)); },
              textOf, latin1Room, wideRoom);
}

template <class HeaderText, class Fill, class Source>
void CFlexGrid::FillCells(long firstRow, long cols, size_t n, const HeaderText& headerText, const Fill& fill,
                          const Source& source, size_t latin1Room, size_t wideRoom)
{
    if (cols <= 0)
        return;
    const size_t width = static_cast<size_t>(cols);
    // The header row goes the ordinary way: it has no cell properties.
    size_t first = 0;
    for (; first < n && firstRow + static_cast<long>(first / width) < m_fixedRows; ++first) {
        const long row = firstRow + static_cast<long>(first / width);
        const long col = static_cast<long>(first % width);
        if (IsCell(row, col))
            m_model->SetText(row, col, headerText(first));
    }

    // A fill of every data cell starts the store of texts afresh rather than leaving the old texts in it.
    if (firstRow + static_cast<long>(first / width) <= m_fixedRows && width == static_cast<size_t>(Cols()) &&
        n % width == 0 && firstRow + static_cast<long>(n / width) >= Rows())
        m_model->ForgetDataTexts();
    m_model->ReserveTexts(latin1Room, wideRoom);

    // The cells are written in silence, and the view hears of the whole block once.
    int topRow = -1, bottomRow = -1, lastCol = -1;
    for (size_t i = first; i < n; ++i) {
        const long row = firstRow + static_cast<long>(i / width);
        const long col = static_cast<long>(i % width);
        if (!IsCell(row, col))
            continue;
        fill(row, col, i, source);
        const int tableRow = static_cast<int>(row - m_fixedRows);
        topRow = topRow < 0 ? tableRow : std::min(topRow, tableRow);
        bottomRow = std::max(bottomRow, tableRow);
        lastCol = std::max(lastCol, static_cast<int>(col));
    }
    if (topRow >= 0)
        m_model->TellDataChanged(topRow, 0, bottomRow, lastCol);
}

CString CFlexGrid::Text() const
{
    return TextMatrix(m_row, m_col);
}

void CFlexGrid::SetText(const CString& text)
{
    SetTextMatrix(m_row, m_col, text);
}

long CFlexGrid::ColWidth(long col) const
{
    if (col < 0 || col >= Cols() || isColumnHidden(static_cast<int>(col)))
        return 0;
    return columnWidth(static_cast<int>(col));
}

void CFlexGrid::SetColWidth(long col, long width)
{
    if (col < 0 || col >= Cols())
        return;
    // Hidden, not narrowed: a section of width 0 keeps a handle that the user could drag open.
    if (width == 0) {
        setColumnHidden(static_cast<int>(col), true);
        return;
    }
    setColumnHidden(static_cast<int>(col), false);
    setColumnWidth(static_cast<int>(col), width < 0 ? horizontalHeader()->defaultSectionSize() : static_cast<int>(width));
}

void CFlexGrid::Clear()
{
    m_model->Clear();
}

const CFlexGridHeaderItem* CFlexGrid::horizontalHeaderItem(int col) const
{
    if (col < 0 || col >= Cols())
        return nullptr;
    m_headerItems.resize(static_cast<size_t>(Cols()));
    CFlexGridHeaderItem& header = m_headerItems[static_cast<size_t>(col)];
    header.caption = m_fixedRows > 0 ? m_model->TextString(0, col) : QString();
    header.alignment = m_model->HeaderAlignment(col);
    return &header;
}
CFlexGrid::BulkUpdate::BulkUpdate(CFlexGrid* grid)
    : m_grid(grid)
{
    if (m_grid->m_bulkUpdates++ == 0)
        m_grid->m_model->HoldChanges();
}

CFlexGrid::BulkUpdate::~BulkUpdate()
{
    if (--m_grid->m_bulkUpdates > 0)
        return;
    m_grid->m_model->ReleaseChanges();
    if (m_grid->m_selectionHeld) {
        m_grid->m_selectionHeld = false;
        m_grid->SyncSelection();
    }
}

// --- marks -------------------------------------------------------------------------------------------

long CFlexGrid::KeyCol() const
{
    return m_keyCol;
}

void CFlexGrid::SetKeyCol(long col)
{
    m_keyCol = col;
    viewport()->update();
}

void CFlexGrid::SetMarkLook(const MarkLook& look)
{
    m_markLook = look;
    viewport()->update();
}

QString CFlexGrid::KeyOfRow(long row) const
{
    if (row < m_fixedRows || m_keyCol < 0)
        return QString();
    return IsCell(row, m_keyCol) ? m_model->TextString(row, m_keyCol) : QString();
}

bool CFlexGrid::IsMarked(long row) const
{
    const QString key = KeyOfRow(row);
    return !key.isEmpty() && m_markedKeys.contains(key);
}

bool CFlexGrid::SetMarked(long row, bool marked)
{
    const QString key = KeyOfRow(row);
    if (key.isEmpty())
        return false;
    if (marked)
        m_markedKeys.insert(key);
    else
        m_markedKeys.remove(key);
    viewport()->update();
    return true;
}

bool CFlexGrid::ToggleMark(long row)
{
    const bool marked = !IsMarked(row);
    return SetMarked(row, marked) && marked;
}

std::vector<long> CFlexGrid::MarkedRows() const
{
    std::vector<long> rows;
    for (long row = m_fixedRows; row < Rows(); ++row)
        if (IsMarked(row))
            rows.push_back(row);
    return rows;
}

void CFlexGrid::ClearMarks()
{
    m_markedKeys.clear();
    viewport()->update();
}
