/*
 * Draws list rows as icon and text through a delegate instead of the style's own look. AddString
 * stores the text and the icon's path in the item, and the delegate reads both back when it
 * paints. Measuring a row also raises the list's m_widest, which the delegate reaches as a friend
 * class.
 */
#include "zelvar/app/IconListBox.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Also the icon's edge length; the text starts at 20, which leaves 4 pixels after the icon.
constexpr int kRowHeight = 16;
constexpr int kTextIndent = 20;
constexpr int kIconRole = Qt::UserRole + 1;

} // namespace

class CIconListDelegate : public QStyledItemDelegate {
public:
    explicit CIconListDelegate(CIconListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view paints its rows with one painter, so the changed pen is put back by restore.
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());

        painter->setPen(QPen(QColor(192, 192, 192), 1));
        painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());

        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        const QRect textRect = option.rect.adjusted(kTextIndent, 0, 0, 0);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());

        const QString iconPath = index.data(kIconRole).toString();
        // Checked at each painting, so a file that has gone leaves the text alone the next time.
        if (!iconPath.isEmpty() && QFileInfo(iconPath).isFile()) {
            const QIcon icon(iconPath);
            if (!icon.isNull())
                icon.paint(painter, QRect(option.rect.topLeft(), QSize(kRowHeight, kRowHeight)));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int width = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + kTextIndent;
        // Each row reports the widest so far: text widths of 100 and then 60 both give 120.
        m_list->m_widest = std::max(m_list->m_widest, width);
        return QSize(m_list->m_widest, kRowHeight);
    }

private:
    CIconListBox* m_list;
};

CIconListBox::CIconListBox(QWidget* parent) : QListWidget(parent)
{
    // The view does not own its delegate; the parent given here frees it with the list.
    setItemDelegate(new CIconListDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(false);
}

int CIconListBox::AddString(const QString& text, const QString& iconPath)
{
    auto* item = new QListWidgetItem(text);
    item->setData(kIconRole, iconPath);
    addItem(item);
    viewport()->update();
    return count() - 1;
}

void CIconListBox::ResetContent()
{
    clear();
}

QString CIconListBox::GetIconPath(int index) const
{
    // item returns null outside the list, which leads to the empty path.
    const QListWidgetItem* entry = item(index);
    return entry ? entry->data(kIconRole).toString() : QString();
}
