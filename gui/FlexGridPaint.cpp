// CFlexGrid: what a cell looks like (alignments, colours, pictures) and the delegate that paints it.
#include "gui/FlexGrid.h"

#include "gui/FlexGridModel.h"

#include <QPainter>

namespace {

// Packs red into the lowest byte, green into the next and blue into the third, and drops alpha;
// ToColor reads the same layout back. Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
long ToFlexColour(const QColor& colour)
{
    return static_cast<long>(colour.red()) | (static_cast<long>(colour.green()) << 8) |
           (static_cast<long>(colour.blue()) << 16);
}

}  // namespace

namespace flexgrid {

Qt::Alignment ToQtAlignment(short alignment)
{
    // The nine values run column-wise: dividing by 3 picks the horizontal part, the remainder the
    // vertical one. 5 gives 5 / 3 = 1 and 5 % 3 = 2, centred at the bottom.
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // Keeps both table lookups in range; AlignGeneral and PictureStretch must be dealt with by the
    // callers beforehand.
    if (alignment < 0 || alignment > 8)
        return Qt::AlignLeft | Qt::AlignVCenter;
    return horizontal[alignment / 3] | vertical[alignment % 3];
}

}  // namespace flexgrid

void CFlexGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class paints background and text first, with the option that initStyleOption fills;
    // a picture drawn earlier would be covered.
    QStyledItemDelegate::paint(painter, option, index);
    // Only a starting value: PictureAt sets the alignment whenever it returns a picture that isn't
    // null.
    short alignment = CFlexGrid::AlignCenterCenter;
    const QPixmap picture = m_grid->PictureAt(index.row(), index.column(), alignment);
    if (picture.isNull())
        return;
    const QRect cell = option.rect.adjusted(1, 1, -1, -1);
    if (alignment == CFlexGrid::PictureStretch) {
        painter->drawPixmap(cell, picture);
        return;
    }
    // In device-independent units, as the cell's rectangle is: 32 pixels at a ratio of 2 take up
    // 16.
    const QSize size = picture.deviceIndependentSize().toSize();
    const QRect place = QStyle::alignedRect(Qt::LeftToRight, flexgrid::ToQtAlignment(alignment), size, cell);
    painter->save();
    // alignedRect doesn't shrink a picture larger than the cell, so the clip cuts it off; save and
    // restore keep that clip from the cells painted next.
    painter->setClipRect(cell);
    painter->drawPixmap(place.topLeft(), picture);
    painter->restore();
}

void CFlexGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Must follow the base call, which may set the alignment from the model's data.
    option->displayAlignment = m_grid->TextAlignmentAt(index.row(), index.column());
    const QColor background = m_grid->BackgroundAt(index.row(), index.column());
    if (background.isValid())
        option->backgroundBrush = background;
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
    // The column alignments lie in the grid and not in the model, so no data change is told and
    // the repaint has to be asked for.
    viewport()->update();
}

long CFlexGrid::CellBackColor() const
{
    const CFlexGridModel::Extra* extra = IsCell(m_row, m_col) ? m_model->ExtraAt(m_row, m_col) : nullptr;
    return extra ? extra->colour : 0;
}

void CFlexGrid::SetCellBackColor(long colour)
{
    SetCellBackColorAt(m_row, m_col, colour);
}

QPixmap CFlexGrid::CellPicture() const
{
    const CFlexGridModel::Extra* extra = IsCell(m_row, m_col) ? m_model->ExtraAt(m_row, m_col) : nullptr;
    return extra && extra->picture ? *extra->picture : QPixmap();
}

void CFlexGrid::SetCellPicture(const QPixmap& picture)
{
    SetCellPictureAt(m_row, m_col, picture);
}

short CFlexGrid::CellPictureAlignment() const
{
    const CFlexGridModel::Extra* extra = IsCell(m_row, m_col) ? m_model->ExtraAt(m_row, m_col) : nullptr;
    return extra && extra->pictureAlignment >= 0 ? extra->pictureAlignment : AlignLeftCenter;
}

void CFlexGrid::SetCellPictureAlignment(short alignment)
{
    SetCellPictureAlignmentAt(m_row, m_col, alignment);
}

short CFlexGrid::CellAlignment() const
{
    const CFlexGridModel::Extra* extra = IsCell(m_row, m_col) ? m_model->ExtraAt(m_row, m_col) : nullptr;
    return extra && extra->alignment >= 0 ? extra->alignment : ColAlignment(m_col);
}

void CFlexGrid::SetCellAlignment(short alignment)
{
    SetCellAlignmentAt(m_row, m_col, alignment);
}

void CFlexGrid::SetCellBackColorAt(long row, long col, long colour)
{
    // A colour of 0 means none, so it can't ask for black. Clearing makes no array for a row that
    // has none.
    if (IsCell(row, col))
        m_model->ChangeExtra(row, col, colour != 0, [&](CFlexGridModel::Extra& extra) { extra.colour = colour; });
}

void CFlexGrid::SetCellPictureAt(long row, long col, const QPixmap& picture)
{
    if (IsCell(row, col))
        m_model->ChangeExtra(row, col, !picture.isNull(), [&](CFlexGridModel::Extra& extra) {
            if (picture.isNull())
                extra.picture.reset();
            else
                extra.picture = picture;
        });
}

void CFlexGrid::SetCellPictureAlignmentAt(long row, long col, short alignment)
{
    // Makes the row's array even without a picture, so the alignment may be set before or after
    // the picture.
    if (alignment >= 0 && alignment <= PictureStretch && IsCell(row, col))
        m_model->ChangeExtra(row, col, true, [&](CFlexGridModel::Extra& extra) { extra.pictureAlignment = alignment; });
}

void CFlexGrid::SetCellAlignmentAt(long row, long col, short alignment)
{
    // AlignGeneral stored here overrides the column's alignment, unlike the initial -1, which
    // follows it. This setter refuses -1; filling the cell's text anew brings it back.
    if (alignment >= 0 && alignment <= AlignGeneral && IsCell(row, col))
        m_model->ChangeExtra(row, col, true, [&](CFlexGridModel::Extra& extra) { extra.alignment = alignment; });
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

// --- what a cell looks like ---------------------------------------------------------------------------

Qt::Alignment CFlexGrid::TextAlignmentAt(int tableRow, int col) const
{
    // The view counts from the first row below the fixed ones, the model from the header: with one
    // fixed row, table row 0 is grid row 1.
    const long row = tableRow + m_fixedRows;
    const CFlexGridModel::Extra* extra = m_model->ExtraAt(row, col);
    const short alignment = extra && extra->alignment >= 0 ? extra->alignment : ColAlignment(col);
    if (alignment != AlignGeneral)
        return flexgrid::ToQtAlignment(alignment);
    double number = 0;
    // Must outlive the view that Text returns, which may point into it.
    QString buffer;
    const bool numeric = flexgrid::ParseNumber(m_model->Text(row, col, buffer), number);
    // General alignment goes by content: what parses as a number stands right, other text left.
    return (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QColor CFlexGrid::BackgroundAt(int tableRow, int col) const
{
    const long row = tableRow + m_fixedRows;
    // A mark's colour wins over the cell's own, and that over the fixed columns' colour. A
    // negative lastCol leaves the range open: firstCol 2 and lastCol -1 cover column 2 onwards.
    if (m_markLook.backColor != 0 && col >= m_markLook.firstCol &&
        (m_markLook.lastCol < 0 || col <= m_markLook.lastCol) && IsMarked(row))
        return ToColor(m_markLook.backColor);
    const CFlexGridModel::Extra* extra = m_model->ExtraAt(row, col);
    if (extra && extra->colour != 0)
        return ToColor(extra->colour);
    if (col < m_fixedCols)
        return m_backFixed;
    // An invalid colour tells initStyleOption to leave the background brush alone.
    return QColor();
}

QPixmap CFlexGrid::PictureAt(int tableRow, int col, short& alignment) const
{
    const long row = tableRow + m_fixedRows;
    // The mark's picture replaces the cell's own, and brings its own alignment.
    if (col == m_markLook.pictureCol && !m_markLook.picture.isNull() && IsMarked(row)) {
        alignment = m_markLook.pictureAlignment;
        return m_markLook.picture;
    }
    const CFlexGridModel::Extra* extra = m_model->ExtraAt(row, col);
    if (!extra || !extra->picture || extra->picture->isNull())
        return QPixmap();
    alignment = extra->pictureAlignment >= 0 ? extra->pictureAlignment : AlignLeftCenter;
    return *extra->picture;
}
