/*
 * Builds form layouts from caption and field pairs. The CFormGrid methods that add fields place
 * them at the current row and then move that row on, so the order of calls is the order from top
 * to bottom. The free functions keep no state and return strips, button rows and frames for the
 * caller to place.
 */
#include "gui/FormGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The gap between two caption/field pairs on one line.
constexpr int kPairSpacing = 12;

QLabel* NewCaption(QWidget* parent, const QString& text, QWidget* field)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    return label;
}

} // namespace

CFormGrid::CFormGrid(QWidget* parent, QGridLayout* grid)
    : m_parent(parent)
    , m_grid(grid)
{
}

// This grid belongs to no widget yet: the caller has to put Layout() into another layout, which
// then owns it.
CFormGrid::CFormGrid(QWidget* parent)
    : CFormGrid(parent, new QGridLayout)
{
}

CFormGrid CFormGrid::On(QWidget* widget)
{
    // The widget must not have a layout yet, as Qt refuses to install a second one.
    return CFormGrid(widget, new QGridLayout(widget));
}

QLabel* CFormGrid::AddRow(const QString& caption, QWidget* field)
{
    QLabel* label = NewCaption(m_parent, caption, field);
    AddRow(label, field);
    return label;
}

void CFormGrid::AddRow(QLabel* caption, QWidget* field)
{
    caption->setBuddy(field);
    m_grid->addWidget(caption, m_nRow, 0);
    m_grid->addWidget(field, m_nRow, 1);
    ++m_nRow;
}

void CFormGrid::AddColumns(std::initializer_list<SFormCell> cells)
{
    int column = 0;
    for (const SFormCell& cell : cells) {
        m_grid->addWidget(NewCaption(m_parent, cell.caption, cell.field), m_nRow, column);
        m_grid->addWidget(cell.field, m_nRow + 1, column, 1, cell.span);
        // The next pair starts behind the whole span: spans 2 and 1 put the fields at columns 0
        // and 2.
        column += cell.span;
    }
    m_nRow += 2;
}

void CFormGrid::SetColumnStretches(std::initializer_list<int> stretches)
{
    int column = 0;
    for (const int stretch : stretches)
        m_grid->setColumnStretch(column++, stretch);
}

QHBoxLayout* NewFieldStrip(QWidget* parent, std::initializer_list<SStripCell> cells)
{
    auto* strip = new QHBoxLayout;
    bool first = true;
    for (const SStripCell& cell : cells) {
        // The gap precedes each pair but the first, so none is left at the ends.
        if (!first)
            strip->addSpacing(kPairSpacing);
        first = false;
        strip->addWidget(NewCaption(parent, cell.caption, cell.field));
        strip->addWidget(cell.field, cell.stretch);
    }
    return strip;
}

QHBoxLayout* NewButtonRow(std::initializer_list<QWidget*> items)
{
    auto* row = new QHBoxLayout;
    for (QWidget* item : items) {
        if (item)
            row->addWidget(item);
        else
            row->addStretch();
    }
    return row;
}

QGroupBox* NewGroup(QWidget* parent, const QString& title, const char* name)
{
    auto* group = new QGroupBox(title, parent);
    if (name)
        group->setObjectName(name);
    return group;
}
