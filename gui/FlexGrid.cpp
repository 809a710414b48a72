#include "gui/FlexGrid.h"

#include "gui/QtText.h"

#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Cell properties beyond the text, kept on the cell's item so that they move with it when rows sort.
enum CellRole {
    ColourRole = Qt::UserRole + 1,  // qlonglong 0xBBGGRR
    PictureRole,                    // QPixmap
    PictureAlignmentRole,           // int
    AlignmentRole,                  // int
};

// Text margin of a column, on top of its width in characters.
constexpr int kCellPadding = 6;

short ButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

short ShiftCode(Qt::KeyboardModifiers modifiers)
{
    return static_cast<short>(((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0) |
                              ((modifiers & Qt::AltModifier) ? 4 : 0));
}

long ToFlexColour(const QColor& colour)
{
    return static_cast<long>(colour.red()) | (static_cast<long>(colour.green()) << 8) |
           (static_cast<long>(colour.blue()) << 16);
}

// Numbers as the lists write them: "%d", "%.2f", "%f"; a decimal comma is accepted too.
bool ParseNumber(const QString& text, double& value)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+([.,]\d*)?|[.,]\d+)$)"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return false;
    value = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return true;
}

// "dd.mm.yyyy", optionally followed by "hh:mm" or "hh:mm:ss"; the value counts seconds.
bool ParseDate(const QString& text, double& value)
{
    static const QRegularExpression date(
        QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const QRegularExpressionMatch match = date.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    const QDate day(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!day.isValid())
        return false;
    const int hour = match.captured(4).toInt(), minute = match.captured(5).toInt(), second = match.captured(6).toInt();
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    value = static_cast<double>(day.toJulianDay()) * 86400.0 + hour * 3600 + minute * 60 + second;
    return true;
}

Qt::Alignment ToQtAlignment(short alignment)
{
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    if (alignment < 0 || alignment > 8)
        return Qt::AlignLeft | Qt::AlignVCenter;
    return horizontal[alignment / 3] | vertical[alignment % 3];
}

// A stable merge sort that stays a permutation whatever the comparison answers: a custom comparison
// from a list need not be a strict order (rows with an invalid date compare equal to every row), and
// std::sort/std::stable_sort may run off their range on such a comparison.
void MergeSort(std::vector<long>& items, const std::function<int(long, long)>& compare)
{
    std::vector<long> buffer(items.size());
    for (size_t width = 1; width < items.size(); width *= 2) {
        for (size_t left = 0; left < items.size(); left += 2 * width) {
            const size_t mid = std::min(left + width, items.size());
            const size_t right = std::min(left + 2 * width, items.size());
            size_t a = left, b = mid, out = left;
            while (a < mid && b < right)
                buffer[out++] = compare(items[b], items[a]) < 0 ? items[b++] : items[a++];
            while (a < mid)
                buffer[out++] = items[a++];
            while (b < right)
                buffer[out++] = items[b++];
        }
        items.swap(buffer);
    }
}

}  // namespace

// Paints a cell with the grid's alignment, colours and picture (at its own alignment, over the text).
class CFlexGridDelegate : public QStyledItemDelegate {
public:
    explicit CFlexGridDelegate(CFlexGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        short alignment = CFlexGrid::AlignCenterCenter;
        const QPixmap picture = m_grid->PictureAt(index.row(), index.column(), alignment);
        if (picture.isNull())
            return;
        const QRect cell = option.rect.adjusted(1, 1, -1, -1);
        if (alignment == CFlexGrid::PictureStretch) {
            painter->drawPixmap(cell, picture);
            return;
        }
        const QSize size = picture.deviceIndependentSize().toSize();
        const QRect place = QStyle::alignedRect(Qt::LeftToRight, ToQtAlignment(alignment), size, cell);
        painter->save();
        painter->setClipRect(cell);
        painter->drawPixmap(place.topLeft(), picture);
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = m_grid->TextAlignmentAt(index.row(), index.column());
        const QColor background = m_grid->BackgroundAt(index.row(), index.column());
        if (background.isValid())
            option->backgroundBrush = background;
    }

private:
    CFlexGrid* m_grid;
};

CFlexGrid::CFlexGrid(QWidget* parent)
    : QTableWidget(parent)
    , m_backFixed(palette().color(QPalette::Button))
    , m_collator(QLocale(QLocale::German, QLocale::Germany))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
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
        if (QTableWidgetItem* header = horizontalHeaderItem(col))
            header->setTextAlignment(alignment == AlignGeneral ? (Qt::AlignLeft | Qt::AlignVCenter)
                                                               : ToQtAlignment(alignment));
    }
}

CString CFlexGrid::FormatString() const
{
    return m_formatString;
}

long CFlexGrid::Rows() const
{
    return rowCount() + m_fixedRows;
}

void CFlexGrid::SetRows(long rows)
{
    setRowCount(static_cast<int>(std::max(rows, m_fixedRows) - m_fixedRows));
    ClampSelection();
    SyncSelection();
}

long CFlexGrid::Cols() const
{
    return columnCount();
}

void CFlexGrid::SetCols(long cols)
{
    cols = std::max(cols, std::max(1L, m_fixedCols));
    const int before = columnCount();
    setColumnCount(static_cast<int>(cols));
    // A column without a header item would show its number as caption.
    for (int col = before; col < cols; ++col)
        setHorizontalHeaderItem(col, new QTableWidgetItem(QString()));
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
    if (rows == 0) {
        // The header row becomes the first data row, with its texts.
        insertRow(0);
        for (int col = 0; col < columnCount(); ++col) {
            setItem(0, col, new QTableWidgetItem(horizontalHeaderItem(col)->text()));
            horizontalHeaderItem(col)->setText(QString());
        }
        horizontalHeader()->hide();
    } else {
        if (rowCount() == 0)
            insertRow(0);
        for (int col = 0; col < columnCount(); ++col)
            horizontalHeaderItem(col)->setText(item(0, col) ? item(0, col)->text() : QString());
        removeRow(0);
        horizontalHeader()->show();
    }
    m_fixedRows = rows;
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

QTableWidgetItem* CFlexGrid::CellItem(long row, long col, bool create) const
{
    if (!IsCell(row, col))
        return nullptr;
    auto* self = const_cast<CFlexGrid*>(this);
    if (row < m_fixedRows)
        return horizontalHeaderItem(static_cast<int>(col));
    const int tableRow = static_cast<int>(row - m_fixedRows);
    QTableWidgetItem* cell = item(tableRow, static_cast<int>(col));
    if (!cell && create) {
        cell = new QTableWidgetItem;
        self->setItem(tableRow, static_cast<int>(col), cell);
    }
    return cell;
}

QVariant CFlexGrid::CellData(long row, long col, int role) const
{
    const QTableWidgetItem* cell = CellItem(row, col, false);
    return cell ? cell->data(role) : QVariant();
}

void CFlexGrid::SetCellData(long row, long col, int role, const QVariant& value)
{
    if (QTableWidgetItem* cell = CellItem(row, col, value.isValid()))
        cell->setData(role, value);
}

CString CFlexGrid::TextMatrix(long row, long col) const
{
    return ToCString(CellData(row, col, Qt::DisplayRole).toString());
}

void CFlexGrid::SetTextMatrix(long row, long col, const CString& text)
{
    if (QTableWidgetItem* cell = CellItem(row, col, true))
        cell->setText(ToQ(text));
}

void CFlexGrid::FillRows(long firstRow, long cols, const std::vector<QString>& texts)
{
    if (cols <= 0)
        return;
    const size_t width = static_cast<size_t>(cols);
    // The header row goes the ordinary way: it has no cell properties.
    size_t first = 0;
    for (; first < texts.size() && firstRow + static_cast<long>(first / width) < m_fixedRows; ++first)
        SetTextMatrix(firstRow + static_cast<long>(first / width), static_cast<long>(first % width), ToCString(texts[first]));

    int topRow = -1, bottomRow = -1, lastCol = -1;
    {
        // Every cell would tell the view of its change, and the view would look up the cell's place each
        // time: the cells are written in silence, and the view hears of the whole block once below.
        const QSignalBlocker silence(model());
        for (size_t i = first; i < texts.size(); ++i) {
            const long row = firstRow + static_cast<long>(i / width);
            const long col = static_cast<long>(i % width);
            if (!IsCell(row, col))
                continue;
            const int tableRow = static_cast<int>(row - m_fixedRows);
            if (QTableWidgetItem* cell = item(tableRow, static_cast<int>(col))) {
                // Reused rather than made anew: a refill of a long list would otherwise free and allocate
                // every cell again.
                for (int role : {ColourRole, PictureRole, PictureAlignmentRole, AlignmentRole})
                    if (cell->data(role).isValid())
                        cell->setData(role, QVariant());
                cell->setText(texts[i]);
            } else {
                setItem(tableRow, static_cast<int>(col), new QTableWidgetItem(texts[i]));
            }
            topRow = topRow < 0 ? tableRow : std::min(topRow, tableRow);
            bottomRow = std::max(bottomRow, tableRow);
            lastCol = std::max(lastCol, static_cast<int>(col));
        }
    }
    if (topRow >= 0)
        emit model()->dataChanged(model()->index(topRow, 0), model()->index(bottomRow, lastCol));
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

short CFlexGrid::ColAlignment(long col) const
{
    return col >= 0 && col < Cols() ? m_colAlignment[static_cast<size_t>(col)] : AlignGeneral;
}

void CFlexGrid::SetColAlignment(long col, short alignment)
{
    if (col < 0 || col >= Cols() || alignment < 0 || alignment > AlignGeneral)
        return;
    m_colAlignment[static_cast<size_t>(col)] = alignment;
    viewport()->update();
}

long CFlexGrid::CellBackColor() const
{
    return static_cast<long>(CellData(m_row, m_col, ColourRole).toLongLong());
}

void CFlexGrid::SetCellBackColor(long colour)
{
    SetCellData(m_row, m_col, ColourRole, colour ? QVariant(static_cast<qlonglong>(colour)) : QVariant());
}

QPixmap CFlexGrid::CellPicture() const
{
    return CellData(m_row, m_col, PictureRole).value<QPixmap>();
}

void CFlexGrid::SetCellPicture(const QPixmap& picture)
{
    SetCellData(m_row, m_col, PictureRole, picture.isNull() ? QVariant() : QVariant(picture));
}

short CFlexGrid::CellPictureAlignment() const
{
    const QVariant alignment = CellData(m_row, m_col, PictureAlignmentRole);
    return alignment.isValid() ? static_cast<short>(alignment.toInt()) : AlignLeftCenter;
}

void CFlexGrid::SetCellPictureAlignment(short alignment)
{
    if (alignment >= 0 && alignment <= PictureStretch)
        SetCellData(m_row, m_col, PictureAlignmentRole, static_cast<int>(alignment));
}

short CFlexGrid::CellAlignment() const
{
    const QVariant alignment = CellData(m_row, m_col, AlignmentRole);
    return alignment.isValid() ? static_cast<short>(alignment.toInt()) : ColAlignment(m_col);
}

void CFlexGrid::SetCellAlignment(short alignment)
{
    if (alignment >= 0 && alignment <= AlignGeneral)
        SetCellData(m_row, m_col, AlignmentRole, static_cast<int>(alignment));
}

long CFlexGrid::BackColor() const
{
    return ToFlexColour(palette().color(QPalette::Base));
}

void CFlexGrid::SetBackColor(long colour)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ToColor(colour));
    setPalette(colours);
}

long CFlexGrid::BackColorFixed() const
{
    return ToFlexColour(m_backFixed);
}

void CFlexGrid::SetBackColorFixed(long colour)
{
    m_backFixed = ToColor(colour);
    viewport()->update();
}

QColor CFlexGrid::ToColor(long colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

void CFlexGrid::Clear()
{
    clearContents();
}

// --- what a cell looks like ---------------------------------------------------------------------------

Qt::Alignment CFlexGrid::TextAlignmentAt(int tableRow, int col) const
{
    const long row = tableRow + m_fixedRows;
    const QVariant own = CellData(row, col, AlignmentRole);
    const short alignment = own.isValid() ? static_cast<short>(own.toInt()) : ColAlignment(col);
    if (alignment != AlignGeneral)
        return ToQtAlignment(alignment);
    double number = 0;
    const bool numeric = ParseNumber(CellData(row, col, Qt::DisplayRole).toString(), number);
    return (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QColor CFlexGrid::BackgroundAt(int tableRow, int col) const
{
    const long row = tableRow + m_fixedRows;
    if (m_markLook.backColor != 0 && col >= m_markLook.firstCol &&
        (m_markLook.lastCol < 0 || col <= m_markLook.lastCol) && IsMarked(row))
        return ToColor(m_markLook.backColor);
    const QVariant own = CellData(row, col, ColourRole);
    if (own.isValid())
        return ToColor(static_cast<long>(own.toLongLong()));
    if (col < m_fixedCols)
        return m_backFixed;
    return QColor();
}

QPixmap CFlexGrid::PictureAt(int tableRow, int col, short& alignment) const
{
    const long row = tableRow + m_fixedRows;
    if (col == m_markLook.pictureCol && !m_markLook.picture.isNull() && IsMarked(row)) {
        alignment = m_markLook.pictureAlignment;
        return m_markLook.picture;
    }
    const QVariant picture = CellData(row, col, PictureRole);
    if (!picture.isValid())
        return QPixmap();
    const QVariant own = CellData(row, col, PictureAlignmentRole);
    alignment = own.isValid() ? static_cast<short>(own.toInt()) : AlignLeftCenter;
    return picture.value<QPixmap>();
}

// --- current cell and selection ----------------------------------------------------------------------

long CFlexGrid::Row() const
{
    return m_row;
}

void CFlexGrid::SetRow(long row)
{
    if (row < 0 || row >= Rows())
        return;
    m_row = m_rowSel = row;
    m_colSel = m_col;
    SyncSelection();
}

long CFlexGrid::Col() const
{
    return m_col;
}

void CFlexGrid::SetCol(long col)
{
    if (col < 0 || col >= Cols())
        return;
    m_col = m_colSel = col;
    m_rowSel = m_row;
    SyncSelection();
}

long CFlexGrid::RowSel() const
{
    return m_rowSel;
}

void CFlexGrid::SetRowSel(long row)
{
    if (row < 0 || row >= Rows())
        return;
    m_rowSel = row;
    SyncSelection();
}

long CFlexGrid::ColSel() const
{
    return m_colSel;
}

void CFlexGrid::SetColSel(long col)
{
    if (col < 0 || col >= Cols())
        return;
    m_colSel = col;
    SyncSelection();
}

bool CFlexGrid::WholeRowSelection() const
{
    return m_wholeRows;
}

void CFlexGrid::SetWholeRowSelection(bool wholeRows)
{
    m_wholeRows = wholeRows;
    SyncSelection();
}

void CFlexGrid::ClampSelection()
{
    const long lastRow = std::max(Rows() - 1, 0L);
    const long lastCol = std::max(Cols() - 1, 0L);
    m_row = std::clamp(m_row, 0L, lastRow);
    m_rowSel = std::clamp(m_rowSel, 0L, lastRow);
    m_col = std::clamp(m_col, 0L, lastCol);
    m_colSel = std::clamp(m_colSel, 0L, lastCol);
}

void CFlexGrid::SyncSelection()
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return;
    const long firstRow = std::max(std::min(m_row, m_rowSel), m_fixedRows);
    const long lastRow = std::max(m_row, m_rowSel);
    long firstCol = std::max(std::min(m_col, m_colSel), m_fixedCols);
    long lastCol = std::max(m_col, m_colSel);
    if (m_wholeRows) {
        firstCol = m_fixedCols;
        lastCol = Cols() - 1;
    }
    QItemSelection range;
    if (firstRow <= lastRow && firstCol <= lastCol && lastRow < Rows())
        range.select(model()->index(static_cast<int>(firstRow - m_fixedRows), static_cast<int>(firstCol)),
                     model()->index(static_cast<int>(lastRow - m_fixedRows), static_cast<int>(lastCol)));
    selection->select(range, QItemSelectionModel::ClearAndSelect);
    if (m_row >= m_fixedRows && m_row < Rows())
        selection->setCurrentIndex(model()->index(static_cast<int>(m_row - m_fixedRows), static_cast<int>(m_col)),
                                   QItemSelectionModel::NoUpdate);
    else
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// --- mouse and keys ----------------------------------------------------------------------------------

long CFlexGrid::MouseRow() const
{
    return m_mouseRow;
}

long CFlexGrid::MouseCol() const
{
    return m_mouseCol;
}

void CFlexGrid::SetMouseCell(long row, long col)
{
    m_mouseRow = row;
    m_mouseCol = col;
}

void CFlexGrid::PointerCell(const QPoint& viewportPos, long& row, long& col) const
{
    const int tableRow = rowAt(viewportPos.y());
    row = tableRow < 0 ? -1 : tableRow + m_fixedRows;
    col = columnAt(viewportPos.x());
}

void CFlexGrid::SelectFromPointer(long row, long col, bool extend)
{
    if (row < m_fixedRows || row >= Rows() || col < 0)
        return;
    if (col < m_fixedCols) {
        // A fixed cell stands for its whole row.
        m_row = m_rowSel = row;
        m_col = m_fixedCols;
        m_colSel = Cols() - 1;
    } else if (extend) {
        m_rowSel = row;
        m_colSel = col;
    } else {
        m_row = m_rowSel = row;
        m_col = m_colSel = col;
    }
    SyncSelection();
}

void CFlexGrid::SelectCellAt(long x, long y)
{
    long row = -1, col = -1;
    PointerCell(viewport()->mapFrom(this, QPoint(static_cast<int>(x), static_cast<int>(y))), row, col);
    SetMouseCell(row, col);
    SelectFromPointer(row, col, false);
}

void CFlexGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    long row = -1, col = -1;
    PointerCell(pos, row, col);
    SetMouseCell(row, col);
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        m_leftDown = true;
        m_afterDoubleClick = false;
        SelectFromPointer(row, col, event->modifiers() & Qt::ShiftModifier);
    }
    const QPoint at = viewport()->mapTo(this, pos);
    emit MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), at.x(), at.y());
}

void CFlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    long row = -1, col = -1;
    PointerCell(event->position().toPoint(), row, col);
    SetMouseCell(row, col);
    if (m_leftDown && (event->buttons() & Qt::LeftButton) && col >= m_fixedCols)
        SelectFromPointer(row, col, true);
}

void CFlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    long row = -1, col = -1;
    PointerCell(pos, row, col);
    SetMouseCell(row, col);
    const QPoint at = viewport()->mapTo(this, pos);
    emit MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), at.x(), at.y());
    if (event->button() == Qt::LeftButton && m_leftDown) {
        m_leftDown = false;
        if (!m_afterDoubleClick)
            emit Click();
        m_afterDoubleClick = false;
    }
}

void CFlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    long row = -1, col = -1;
    PointerCell(event->position().toPoint(), row, col);
    SetMouseCell(row, col);
    if (event->button() != Qt::LeftButton)
        return;
    m_leftDown = true;
    m_afterDoubleClick = true;
    SelectFromPointer(row, col, false);
    emit DblClick();
}

bool CFlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != horizontalHeader()->viewport())
        return QTableWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return false;
    // The header lets the user resize columns; the grid only watches it.
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    SetMouseCell(0, horizontalHeader()->logicalIndexAt(pos.x()));
    const QPoint at = horizontalHeader()->viewport()->mapTo(this, pos);
    const short button = ButtonCode(mouse->button());
    const short shift = ShiftCode(mouse->modifiers());
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_headerLeftDown = true;
            m_headerResized = false;
            m_afterDoubleClick = false;
        }
        emit MouseDown(button, shift, at.x(), at.y());
        break;
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton) {
            m_headerLeftDown = true;
            m_afterDoubleClick = true;
            emit DblClick();
        }
        break;
    case QEvent::MouseButtonRelease: {
        emit MouseUp(button, shift, at.x(), at.y());
        if (mouse->button() == Qt::LeftButton && m_headerLeftDown) {
            m_headerLeftDown = false;
            // Dragging a column border is no click on the header.
            if (!m_afterDoubleClick && !m_headerResized) {
                HeaderClicked(m_mouseCol);
                emit Click();
            }
            m_afterDoubleClick = false;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void CFlexGrid::keyPressEvent(QKeyEvent* event)
{
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    long row = extend ? m_rowSel : m_row;
    long col = extend ? m_colSel : m_col;
    const long page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
    switch (event->key()) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Left:
        --col;
        break;
    case Qt::Key_Right:
        ++col;
        break;
    case Qt::Key_PageUp:
        row -= page;
        break;
    case Qt::Key_PageDown:
        row += page;
        break;
    case Qt::Key_Home:
        row = m_fixedRows;
        break;
    case Qt::Key_End:
        row = Rows() - 1;
        break;
    default:
        // No type-ahead search: it would move the view's current cell behind the grid's back.
        event->ignore();
        return;
    }
    if (Rows() <= m_fixedRows)
        return;
    row = std::clamp(row, m_fixedRows, Rows() - 1);
    col = std::clamp(col, m_fixedCols, Cols() - 1);
    while (col < Cols() - 1 && isColumnHidden(static_cast<int>(col)))
        ++col;
    SelectFromPointer(row, col, extend);
    scrollTo(model()->index(static_cast<int>(row - m_fixedRows), static_cast<int>(col)));
}

// --- sorting -----------------------------------------------------------------------------------------

namespace {

struct SortKey {
    int kind;  // 0 empty, 1 number, 2 date, 3 text
    double value;
    QString text;
};

SortKey MakeSortKey(const QString& text)
{
    SortKey key{3, 0.0, text};
    if (text.trimmed().isEmpty())
        key.kind = 0;
    else if (ParseNumber(text, key.value))
        key.kind = 1;
    else if (ParseDate(text, key.value))
        key.kind = 2;
    return key;
}

}  // namespace

std::vector<long> CFlexGrid::SortedRows(short sort)
{
    std::vector<long> rows;
    for (long row = m_fixedRows; row < Rows(); ++row)
        rows.push_back(row);
    if (sort == SortCustom) {
        MergeSort(rows, [this](long a, long b) {
            short cmp = 0;
            emit Compare(a, b, &cmp);
            return static_cast<int>(cmp);
        });
        return rows;
    }
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (long row : rows)
        keys.push_back(MakeSortKey(CellData(row, m_col, Qt::DisplayRole).toString()));
    // The collation works once per text, not on every comparison: comparing its keys is a byte compare.
    std::vector<std::optional<QCollatorSortKey>> collated(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].kind == 3)
            collated[i].emplace(m_collator.sortKey(keys[i].text));
    const int direction = sort == SortDescending ? -1 : 1;
    MergeSort(rows, [&](long a, long b) {
        const SortKey& x = keys[static_cast<size_t>(a - m_fixedRows)];
        const SortKey& y = keys[static_cast<size_t>(b - m_fixedRows)];
        int cmp = 0;
        if (x.kind != y.kind)
            cmp = x.kind < y.kind ? -1 : 1;
        else if (x.kind == 1 || x.kind == 2)
            cmp = x.value < y.value ? -1 : (y.value < x.value ? 1 : 0);
        else if (x.kind == 3)
            cmp = collated[static_cast<size_t>(a - m_fixedRows)]->compare(*collated[static_cast<size_t>(b - m_fixedRows)]);
        return cmp * direction;
    });
    return rows;
}

void CFlexGrid::ApplyRowOrder(const std::vector<long>& order)
{
    const int cols = columnCount();
    const size_t width = static_cast<size_t>(cols);
    std::vector<QTableWidgetItem*> taken(order.size() * width);
    {
        // As in FillRows: the items move in silence, and the view hears of the whole block once.
        const QSignalBlocker silence(model());
        for (size_t i = 0; i < order.size(); ++i)
            for (int col = 0; col < cols; ++col)
                taken[i * width + static_cast<size_t>(col)] = takeItem(static_cast<int>(order[i] - m_fixedRows), col);
        for (size_t i = 0; i < order.size(); ++i)
            for (int col = 0; col < cols; ++col)
                if (QTableWidgetItem* cell = taken[i * width + static_cast<size_t>(col)])
                    setItem(static_cast<int>(i), col, cell);
    }
    if (!order.empty() && cols > 0)
        emit model()->dataChanged(model()->index(0, 0), model()->index(static_cast<int>(order.size()) - 1, cols - 1));
}

void CFlexGrid::SetSort(short sort)
{
    if (sort != SortAscending && sort != SortDescending && sort != SortCustom)
        return;
    if (Rows() - m_fixedRows < 2 || m_col < 0 || m_col >= Cols())
        return;
    const std::vector<long> order = SortedRows(sort);
    setUpdatesEnabled(false);
    ApplyRowOrder(order);
    setUpdatesEnabled(true);
}

void CFlexGrid::SetHeaderSort(long col, long keyCol, bool custom)
{
    m_headerSorts[col] = HeaderSort{keyCol < 0 ? col : keyCol, custom};
}

short CFlexGrid::SortOrder(long col) const
{
    const auto found = m_sortOrders.find(col);
    return found == m_sortOrders.end() ? SortNone : found->second;
}

void CFlexGrid::SetSortOrder(long col, short order)
{
    m_sortOrders[col] = order;
}

void CFlexGrid::HeaderClicked(long col)
{
    const auto found = m_headerSorts.find(col);
    if (found == m_headerSorts.end())
        return;
    const short order = SortOrder(col) == SortAscending ? SortDescending : SortAscending;
    for (auto& [other, state] : m_sortOrders)
        state = SortNone;
    m_sortOrders[col] = order;
    SetCol(found->second.keyCol);
    SetSort(found->second.custom ? SortCustom : order);
    SetCol(m_fixedCols);
    SetColSel(Cols() - 1);
    emit HeaderSorted(col, order);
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
    return CellData(row, m_keyCol, Qt::DisplayRole).toString();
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
