#pragma once
// The layout of the program's forms, written once: captions with their fields (each caption the buddy
// label of its field, so its mnemonic and a screen reader find the field), titled frames, and rows of
// buttons. The fields keep the object names they were made with (NewEdit, NewCombo): the tests find them
// by those. Widgets are added in the order given, which is also the order they were made in by the
// callers, so the tab order stays the order of making.
#include <QString>

#include <initializer_list>

class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QWidget;

// One caption over its field; span: how many columns the field takes.
struct SFormCell {
    QString caption;
    QWidget* field;
    int span = 1;
};

// A grid of captions and fields, filled row by row.
class CFormGrid {
public:
    // A grid to be placed into another layout (Layout()); the captions become children of parent.
    explicit CFormGrid(QWidget* parent);
    // The grid as the whole layout of widget (a frame, a panel).
    static CFormGrid On(QWidget* widget);

    QGridLayout* Layout() const { return m_grid; }

    // A caption to the left of its field, on a row of its own. The caption made is returned for a
    // dialog that shows or hides the row.
    QLabel* AddRow(const QString& caption, QWidget* field);
    // The same with a caption the caller made (and keeps); it becomes the field's buddy too.
    void AddRow(QLabel* caption, QWidget* field);
    // Captions above their fields, side by side: two grid rows.
    void AddColumns(std::initializer_list<SFormCell> cells);
    // How the spare width is shared among the columns, from the first.
    void SetColumnStretches(std::initializer_list<int> stretches);

private:
    CFormGrid(QWidget* parent, QGridLayout* grid);

    QWidget* m_parent;
    QGridLayout* m_grid;
    int m_nRow = 0;
};

// A row of fields each behind its caption ("Kundennummer [...]   Betreuer [...]"), a small gap between
// the pairs; stretch: the field's share of the spare width.
struct SStripCell {
    QString caption;
    QWidget* field;
    int stretch = 1;
};
QHBoxLayout* NewFieldStrip(QWidget* parent, std::initializer_list<SStripCell> cells);

// A row of buttons; a null entry stands for spare space (a stretch), which pushes what follows to the
// right or, between two buttons, spreads them.
QHBoxLayout* NewButtonRow(std::initializer_list<QWidget*> items);

// A titled frame; the object name only where a test or the dialog looks for the frame.
QGroupBox* NewGroup(QWidget* parent, const QString& title, const char* name = nullptr);
