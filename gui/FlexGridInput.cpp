// CFlexGrid: the current cell and the selection, and what the mouse and the keys do to them.
#include "gui/FlexGrid.h"

#include "gui/FlexGridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Mouse events, key events and the setters all end in one selection, kept as an anchor cell
// (m_row, m_col) and a far end (m_rowSel, m_colSel) in grid rows, which count the fixed rows.
// SyncSelection copies it to Qt's selection model, whose rows begin after the fixed ones. The
// pointer handlers first note the cell under the mouse, then change the selection and last emit
// their signals, so a slot finds both up to date. The header's events arrive through eventFilter
// as grid row 0 and leave the selection alone.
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

// A sum of bits, so keys held together stay distinct: Shift and Alt give 1 + 4 = 5.
short ShiftCode(Qt::KeyboardModifiers modifiers)
{
    return static_cast<short>(((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0) |
                              ((modifiers & Qt::AltModifier) ? 4 : 0));
}

}  // namespace

// --- current cell and selection ----------------------------------------------------------------------

long CFlexGrid::Row() const
{
    return m_row;
}

void CFlexGrid::SetRow(long row)
{
    // A row out of range is ignored, not clamped, and the selection stays as it was.
    if (row < 0 || row >= Rows())
        return;
    // Setting the anchor collapses the range to one cell in both directions, so a caller who wants
    // a range sets Row and Col before RowSel and ColSel.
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
    // The far end may lie above the anchor: SyncSelection puts the two in order.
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

// Only the four fields are brought into range; the caller syncs the view. An empty grid leaves
// them at 0, since the inner max keeps the upper bound from falling below the lower one, which
// std::clamp does not allow.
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
    // During a bulk update the fields already hold the new selection; the flag records that the
    // view has yet to be told.
    if (m_bulkUpdates > 0) {
        m_selectionHeld = true;
        return;
    }
    QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return;
    // Fixed cells are never part of the view's range. With one fixed row, an anchor at row 4 and a
    // far end at row 2 give grid rows 2 to 4, which are model rows 1 to 3.
    const long firstRow = std::max(std::min(m_row, m_rowSel), m_fixedRows);
    const long lastRow = std::max(m_row, m_rowSel);
    long firstCol = std::max(std::min(m_col, m_colSel), m_fixedCols);
    long lastCol = std::max(m_col, m_colSel);
    if (m_wholeRows) {
        firstCol = m_fixedCols;
        lastCol = Cols() - 1;
    }
    // The range stays empty when only fixed cells are covered or the rows are gone; ClearAndSelect
    // then just clears the view's selection.
    QItemSelection range;
    if (firstRow <= lastRow && firstCol <= lastCol && lastRow < Rows())
        range.select(model()->index(static_cast<int>(firstRow - m_fixedRows), static_cast<int>(firstCol)),
                     model()->index(static_cast<int>(lastRow - m_fixedRows), static_cast<int>(lastCol)));
    selection->select(range, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current cell without touching the range selected above. An anchor in a
    // fixed row has no model index, so the view gets no current cell.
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

// Turns a viewport position into a grid cell, with -1 for a row or column where the table has
// none. The header is not part of the viewport, so with one fixed row the topmost table row is
// grid row 1.
void CFlexGrid::PointerCell(const QPoint& viewportPos, long& row, long& col) const
{
    const int tableRow = rowAt(viewportPos.y());
    row = tableRow < 0 ? -1 : tableRow + m_fixedRows;
    col = columnAt(viewportPos.x());
}

void CFlexGrid::SelectFromPointer(long row, long col, bool extend)
{
    // A press beside the cells keeps the selection as it is.
    if (row < m_fixedRows || row >= Rows() || col < 0)
        return;
    // This case comes before extend, so a fixed cell starts a new selection even with Shift held.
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
    // x and y count from the grid's own corner, header included, as in the mouse signals; the cell
    // lookup needs them relative to the viewport.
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
        // A plain press starts a new click, so the mark of an earlier double click must not
        // swallow it.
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
    // Fixed columns are left out of a drag: SelectFromPointer would take such a cell for its whole
    // row and lose the anchor where the drag began.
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
    // Click needs a press seen before. Qt sends press, release, double click, release: the first
    // release emits Click, the second only MouseUp, as DblClick has already been emitted.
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
    // Qt sends the double click in place of the second press, so the button is marked down here
    // for the release to find.
    m_leftDown = true;
    m_afterDoubleClick = true;
    SelectFromPointer(row, col, false);
    emit DblClick();
}

bool CFlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Other watched objects go on to the base class.
    if (watched != horizontalHeader()->viewport())
        return QTableView::eventFilter(watched, event);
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
            // Starts afresh with each press, so that only a resize made during this press can
            // suppress the click.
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
                // The column is the one under the pointer at release, noted above; HeaderClicked
                // has run by the time a slot hears Click.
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
    // With Shift the keys move the far end and leave the anchor; without it they move the anchor,
    // and the range collapses there.
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    long row = extend ? m_rowSel : m_row;
    long col = extend ? m_colSel : m_col;
    // Both max calls matter: the inner one prevents a division by zero, the outer one lets a page
    // move at least one row in a very low view. A height of 400 with rows of 20 gives 20.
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
    // Without data rows the lower bound of the clamp below would exceed the upper one.
    if (Rows() <= m_fixedRows)
        return;
    // Steps past either end stop at the first or last data row, so the cases above need no checks
    // of their own.
    row = std::clamp(row, m_fixedRows, Rows() - 1);
    col = std::clamp(col, m_fixedCols, Cols() - 1);
    while (col < Cols() - 1 && isColumnHidden(static_cast<int>(col)))
        ++col;
    SelectFromPointer(row, col, extend);
    scrollTo(model()->index(static_cast<int>(row - m_fixedRows), static_cast<int>(col)));
}
