#pragma once
// The grid's own parts behind CFlexGrid: its cells (the model), the painting of a cell (the delegate) and
// the few helpers that more than one of its files needs. Only gui/FlexGrid*.cpp include this header.
#include "gui/FlexGrid.h"

#include "gui/GridArrays.h"
#include "gui/GridTexts.h"

#include <QAbstractTableModel>
#include <QStringView>
#include <QStyledItemDelegate>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CFlexGridCollation;

namespace flexgrid {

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
// the rows below the fixed ones. The texts lie in the grid's text store, a cell after the other row by
// row. The rare other properties of a cell lie in an array per row that only rows with such a cell have;
// both move with their rows when the grid sorts. Sort keys are made once per column and fill, and
// dropped when a text of their column changes.
class CFlexGridModel : public QAbstractTableModel {
public:
    template <class T> using GridArray = flexgrid::GridArray<T>;

    // A cell's properties beyond its text; -1 (and 0, a null picture) where the cell has none.
    struct Extra {
        long colour = 0;
        // Most cells with other properties have no picture: an empty one costs nothing to make.
        std::optional<QPixmap> picture;
        short pictureAlignment = -1;
        short alignment = -1;
    };
    // A cell's sort key: numbers and dates by value, texts by the bytes of their collation key, which lie
    // in one arena per column (offset and length).
    // A key has either a value or bytes, never both: a long column's keys take 16 bytes a row.
    struct SortKey {
        union {
            double value = 0;  // numbers and dates
            size_t offset;     // texts
        };
        uint32_t length = 0;
        int kind = 0;  // 0 empty, 1 number, 2 date, 3 text
    };
    struct ColumnKeys {
        GridArray<SortKey> rows;
        flexgrid::StoreArray<unsigned char> arena;
        bool shortKeys = false;  // the short keys (every text of the column had one), else the library's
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
    // A cell's text in UTF-16: a text kept a byte a character is widened into buffer, which the view
    // then shows (valid until buffer is used again); the others are shown where they lie.
    QStringView Text(long row, long col, QString& buffer) const { return m_texts.View(Cell(row, col), buffer); }
    // A cell's text as a text of its own, and in UTF-8.
    QString TextString(long row, long col) const { return m_texts.String(Cell(row, col)); }
    std::string TextUtf8(long row, long col) const { return m_texts.Utf8(Cell(row, col)); }
    const Extra* ExtraAt(long row, long col) const
    {
        const auto& extras = m_extras[static_cast<size_t>(row)];
        return extras ? &extras[static_cast<size_t>(col)] : nullptr;
    }
    int HeaderAlignment(long col) const { return m_headerAlignment[static_cast<size_t>(col)]; }
    void SetHeaderAlignment(long col, int alignment)
    {
        m_headerAlignment[static_cast<size_t>(col)] = alignment;
        TellHeaderChanged(static_cast<int>(col), static_cast<int>(col));
    }

    // One cell's text, with the view told. Its column's sort keys, when made, get the text's key.
    void SetText(long row, long col, QStringView text)
    {
        m_texts.Set(Cell(row, col), text);
        KeyChanged(row, col);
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

    // Fills data cells without telling the view: texts only, their other properties gone. The UTF-8 form
    // converts its text straight into the store.
    void FillText(long row, long col, QStringView text)
    {
        m_texts.Set(Cell(row, col), text);
        Filled(row, col);
    }
    void FillTextUtf8(long row, long col, std::string_view text)
    {
        m_texts.SetUtf8(Cell(row, col), text);
        Filled(row, col);
    }
    // Empties the texts of every data cell at once, before a fill that writes them all.
    void ForgetDataTexts();
    // Room in the text store for latin1 more characters kept a byte a character and wide more in UTF-16.
    void ReserveTexts(size_t latin1, size_t wide) { m_texts.Reserve(latin1, wide); }

    // Tells the view of changed cells (table rows and columns) or header sections; while held, the
    // changes are gathered into one rectangle and one range, told at the release.
    void TellDataChanged(int topRow, int leftCol, int bottomRow, int rightCol);
    void TellHeaderChanged(int first, int last);
    void HoldChanges();
    void ReleaseChanges();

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
    // Moves the data row from to the place to (the rows between move by one) and tells the view once.
    void MoveRow(long from, long to);

private:
    void Filled(long row, long col)
    {
        if (auto& extras = m_extras[static_cast<size_t>(row)])
            extras[static_cast<size_t>(col)] = Extra();
        m_keys[static_cast<size_t>(col)].clear();
    }
    void ResizeRows(long rows);
    // The key of the cell's text into key (the column's keys made, with its collation).
    void MakeKey(ColumnKeys& keys, QStringView text, SortKey& key) const;
    // Sets key's kind (0 empty, 1 number, 2 date, 3 text) and a number's or date's value; the kind.
    static int KindOf(QStringView text, SortKey& key);
    // Appends the key of a text of kind 3 to the column's arena.
    void AppendKey(ColumnKeys& keys, QStringView text, SortKey& key) const;
    // The column's keys after the cell's text changed: its key made anew, or all dropped when the text
    // cannot have the kind of key the others have.
    void KeyChanged(long row, long col);
    void Changed(long row, long col);

    CFlexGrid* m_grid;
    long m_rows;
    long m_cols = 0;
    CGridTexts m_texts;
    std::vector<std::unique_ptr<Extra[]>> m_extras;
    std::vector<int> m_headerAlignment;
    std::vector<ColumnKeys> m_keys;
    std::shared_ptr<const CFlexGridCollation> m_collation;  // found at the first sort on texts
    // Changes held back (HoldChanges): the cells' rectangle and the header's range, -1 when none.
    bool m_holding = false;
    int m_heldTop = -1, m_heldBottom = -1, m_heldLeft = -1, m_heldRight = -1;
    int m_heldFirstHeader = -1, m_heldLastHeader = -1;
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
