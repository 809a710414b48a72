#pragma once
// The grid's own parts behind CFlexGrid: its cells (the model), the painting of a cell (the delegate) and
// the few helpers that more than one of its files needs. Only gui/FlexGrid*.cpp include this header.
#include "gui/FlexGrid.h"

#include "dblib/LargeBuffers.h"

#include <QAbstractTableModel>
#include <QStringView>
#include <QStyledItemDelegate>

#include <cstdint>
#include <memory>
#include <vector>

class CFlexGridCollation;

namespace flexgrid {

// The grid's long arrays (cells, sort keys) come from the buffers that the process keeps for reuse: a list
// opened or sorted again finds its memory in place.
template <class T> using GridArray = std::vector<T, LargeBufferAllocator<T>>;

// Numbers as the lists write them: amounts "1.234,56", "%d", and "%.2f" or "%f" with a decimal point. Read
// by hand: a sort reads every cell of its column.
bool ParseNumber(QStringView text, double& value);
// "dd.mm.yyyy", optionally followed by "hh:mm" or "hh:mm:ss"; the value counts seconds.
bool ParseDate(QStringView text, double& value);
// One of the grid's alignments (CFlexGrid::AlignLeftTop ... AlignRightBottom) as Qt's; left and centred
// for any other value.
Qt::Alignment ToQtAlignment(short alignment);

}  // namespace flexgrid

// The grid's cells. Rows are numbered as the grid numbers them, the header row included; the view sees
// the rows below the fixed ones. Texts lie in one array, row by row; the rare other properties of a cell
// lie in an array per row that only rows with such a cell have; both move with their rows when the grid
// sorts. Sort keys are made once per column and fill, and dropped when a text of their column changes.
class CFlexGridModel : public QAbstractTableModel {
public:
    template <class T> using GridArray = flexgrid::GridArray<T>;

    // A cell's properties beyond its text; -1 (and 0, a null picture) where the cell has none.
    struct Extra {
        long colour = 0;
        QPixmap picture;
        short pictureAlignment = -1;
        short alignment = -1;
    };
    // A cell's sort key: numbers and dates by value, texts by the bytes of their collation key, which lie
    // in one arena per column (offset and length).
    struct SortKey {
        double value = 0;
        size_t offset = 0;
        uint32_t length = 0;
        int kind = 0;  // 0 empty, 1 number, 2 date, 3 text
    };
    struct ColumnKeys {
        GridArray<SortKey> rows;
        GridArray<unsigned char> arena;
        void clear()
        {
            if (rows.capacity() > 0)
                rows = {};
            if (arena.capacity() > 0)
                arena = {};
        }
        const unsigned char* Bytes(const SortKey& key) const { return arena.data() + key.offset; }
    };

    explicit CFlexGridModel(CFlexGrid* grid);
    ~CFlexGridModel() override;

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows - m_grid->m_fixedRows);
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_cols);
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    long Rows() const { return m_rows; }
    long Cols() const { return m_cols; }
    size_t Cell(long row, long col) const { return static_cast<size_t>(row) * static_cast<size_t>(m_cols) + static_cast<size_t>(col); }
    const QString& Text(long row, long col) const { return m_texts[Cell(row, col)]; }
    const Extra* ExtraAt(long row, long col) const
    {
        const auto& extras = m_extras[static_cast<size_t>(row)];
        return extras ? &extras[static_cast<size_t>(col)] : nullptr;
    }
    int HeaderAlignment(long col) const { return m_headerAlignment[static_cast<size_t>(col)]; }
    void SetHeaderAlignment(long col, int alignment)
    {
        m_headerAlignment[static_cast<size_t>(col)] = alignment;
        emit headerDataChanged(Qt::Horizontal, static_cast<int>(col), static_cast<int>(col));
    }

    // One cell's text, with the view told.
    void SetText(long row, long col, const QString& text)
    {
        m_texts[Cell(row, col)] = text;
        m_keys[static_cast<size_t>(col)].clear();
        Changed(row, col);
    }

    // Changes a cell's other properties; makes room for them only when create.
    template <typename Change>
    void ChangeExtra(long row, long col, bool create, Change change)
    {
        auto& extras = m_extras[static_cast<size_t>(row)];
        if (!extras) {
            if (!create)
                return;
            extras = std::make_unique<Extra[]>(static_cast<size_t>(m_cols));
        }
        change(extras[static_cast<size_t>(col)]);
        Changed(row, col);
    }

    // Fills data cells without telling the view: texts only, their other properties gone.
    void FillText(long row, long col, QString&& text)
    {
        m_texts[Cell(row, col)] = std::move(text);
        if (auto& extras = m_extras[static_cast<size_t>(row)])
            extras[static_cast<size_t>(col)] = Extra();
        m_keys[static_cast<size_t>(col)].clear();
    }

    void TellDataChanged(int topRow, int leftCol, int bottomRow, int rightCol)
    {
        emit dataChanged(index(topRow, leftCol), index(bottomRow, rightCol));
    }

    void SetRows(long rows);
    void SetCols(long cols);
    // The header row becomes the first data row (0) or the first data row the header row (1).
    void SetFixedRows(long fixed);
    // Empties every data cell.
    void Clear();

    // The sort keys of a column, by row; made at the first sort after the column's texts changed.
    const ColumnKeys& Keys(long col, const QCollator& collator);
    // Puts the data rows in the given order (order[i] is the row that becomes data row i) and tells the view once.
    // The rows move within their arrays, cycle by cycle, so that a sort of a long list takes no second copy
    // of its cells.
    void Reorder(const std::vector<long>& order);

private:
    void ResizeRows(long rows);
    void Changed(long row, long col);

    CFlexGrid* m_grid;
    long m_rows;
    long m_cols = 0;
    GridArray<QString> m_texts;
    std::vector<std::unique_ptr<Extra[]>> m_extras;
    std::vector<int> m_headerAlignment;
    std::vector<ColumnKeys> m_keys;
    std::unique_ptr<CFlexGridCollation> m_collation;  // made at the first sort on texts
};

// Paints a cell with the grid's alignment, colours and picture (at its own alignment, over the text).
class CFlexGridDelegate : public QStyledItemDelegate {
public:
    explicit CFlexGridDelegate(CFlexGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    CFlexGrid* m_grid;
};
