#pragma once
// CFlexGrid: the grid of every list of the program.
//
// Rows are numbered with the header: row 0 is the fixed header row (shown as the table's header, so it
// never scrolls away), the data rows are 1 to Rows() - 1. The header captions and the initial column
// widths come from the format text (SetFormatString); the lists fill only the data rows.
//
// A column of width 0 is hidden, and stays hidden through refills, sorts, Clear and the user's mouse
// until a width above 0 is set: the user cannot drag a hidden column open, so key columns need not be
// hidden again after each refill or mouse release (doing so is harmless).
//
// As the lists rely on, the cell properties (Text, CellBackColor, CellPicture, ...) act on
// the current cell (Row, Col), and setting Row or Col collapses the selection to the current cell;
// RowSel and ColSel then stretch it to a rectangle. Colours are 0xBBGGRR values; 0 means "no colour
// of its own".
//
// Marks: with a key column set, a row can be marked. The mark belongs to the row's key text, not to
// its position, so it moves with the row when the grid sorts and comes back when a refill writes the
// key again, wherever the row lands. A marked row is painted with the mark look over its own cell
// colours; the cells' own colours and pictures stay untouched underneath.
//
// The grid is a view over a model of its own: cells are texts in one array with their few other
// properties kept aside per row, so a list of a million rows holds no object per cell.
//
// Mouse events arrive in the order MouseDown, MouseUp, Click (left button only); a double click adds
// DblClick, and the release that ends it gives no second Click. MouseRow and MouseCol follow every
// mouse event (0 over the header row, -1 where there is no row or column).
#include "platform/CString.h"

#include <QCollator>
#include <QColor>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QTableView>

#include <functional>
#include <map>
#include <unordered_map>
#include <string_view>
#include <vector>

class CFlexGridModel;

// What a header cell shows: its caption and its alignment (Qt::Alignment as int).
struct CFlexGridHeaderItem {
    QString caption;
    int alignment = int(Qt::AlignLeft | Qt::AlignVCenter);
    QString text() const { return caption; }
    int textAlignment() const { return alignment; }
};

class CFlexGrid : public QTableView {
    Q_OBJECT
    friend class CFlexGridDelegate;
    friend class CFlexGridModel;

public:
    // Alignment of cell texts, columns and pictures: 3 x horizontal (left, centre, right) + vertical
    // (top, centre, bottom). General puts numbers to the right and other texts to the left; a picture
    // with PictureStretch fills its cell.
    static constexpr short AlignLeftTop = 0;
    static constexpr short AlignLeftCenter = 1;
    static constexpr short AlignLeftBottom = 2;
    static constexpr short AlignCenterTop = 3;
    static constexpr short AlignCenterCenter = 4;
    static constexpr short AlignCenterBottom = 5;
    static constexpr short AlignRightTop = 6;
    static constexpr short AlignRightCenter = 7;
    static constexpr short AlignRightBottom = 8;
    static constexpr short AlignGeneral = 9;
    static constexpr short PictureStretch = 9;
    // Values of SetSort. The generic comparison orders numbers by value, dates "dd.mm.yyyy" (with an
    // optional time) by date and other texts alphabetically (German, case-free); within one column
    // empty cells come first, then numbers, then dates, then texts. SortCustom asks the Compare signal.
    static constexpr short SortNone = 0;
    static constexpr short SortAscending = 1;
    static constexpr short SortDescending = 2;
    static constexpr short SortCustom = 9;

    // How a marked row looks: its cells from firstCol to lastCol (-1: the last column) get the back
    // colour backColor (0: their own), and the cell in pictureCol shows the picture (none when null).
    struct MarkLook {
        long backColor = 0;
        long firstCol = 0;
        long lastCol = -1;
        QPixmap picture;
        long pictureCol = 0;
        short pictureAlignment = AlignCenterCenter;
    };

    explicit CFlexGrid(QWidget* parent = nullptr);

    // The format text: captions separated by "|", each padded with blanks to its column's width in
    // characters. A caption may start with "<", "^" or ">" to align its column left, centred or right
    // (otherwise the column keeps the general alignment). Sets Cols to the number of captions, the
    // header texts (without their trailing blanks; leading blanks stay) and the widths: an empty
    // caption gives width 0, so its column starts hidden.
    void SetFormatString(const CString& format);
    CString FormatString() const;

    // Row and column counts, the header row and the fixed columns included. Rows never drops below
    // FixedRows; new rows and columns are empty.
    long Rows() const;
    void SetRows(long rows);
    long Cols() const;
    void SetCols(long cols);
    // 0 or 1 fixed (header) rows; 1 by default.
    long FixedRows() const;
    void SetFixedRows(long rows);
    // Fixed columns at the left: painted in BackColorFixed, never the current column; 0 by default.
    long FixedCols() const;
    void SetFixedCols(long cols);

    // The text of a cell; the empty text outside the grid (and writes there are ignored).
    CString TextMatrix(long row, long col) const;
    void SetTextMatrix(long row, long col, const CString& text);
    // Fills many data rows at once: texts holds cols texts per row (columns 0 to cols - 1), the rows
    // starting at firstRow. Each of these cells ends as Clear followed by SetTextMatrix would leave it:
    // its text and nothing else of its own (no colour, picture or alignment). Cells outside the grid are
    // left out. For long lists: the view is told once, not per cell.
    void FillRows(long firstRow, long cols, const std::vector<QString>& texts);
    // The same for count rows whose texts come from text(i, col) (the i-th row's cell in col), each made
    // once straight into its cell: a long list needs no array of texts beside the grid's.
    void FillRows(long firstRow, long count, long cols, const std::function<QString(long i, long col)>& text);
    // The same for texts in UTF-8 (each view valid until the next call), converted straight into the grid's
    // store of texts: a long list read from the database makes no text object per cell. In a fill of
    // kRoomFirstCells cells or more each cell's text is asked for twice: first for the room of all texts,
    // then for the text.
    void FillRowsUtf8(long firstRow, long count, long cols, const std::function<std::string_view(long i, long col)>& text);
    static constexpr size_t kRoomFirstCells = 1'000'000;
    // The data rows whose cell in col holds one of the whole numbers (sorted ascending), by number. Read
    // from the column's sort keys (made when missing, then kept), so that a list finds the rows of a few
    // keys in a long column without reading its texts.
    std::unordered_map<long, long> RowsWithNumbers(long col, const std::vector<long>& numbers);
    // Removes the data rows (as numbered now; others are ignored); the rest keep their order, texts and
    // properties.
    void RemoveRows(const std::vector<long>& rows);
    // Moves the data row from to the place to; the rows between move by one.
    void MoveRow(long from, long to);
    // The text of the current cell.
    CString Text() const;
    void SetText(const CString& text);

    // Width in pixels; 0 hides the column, -1 gives the default width.
    long ColWidth(long col) const;
    void SetColWidth(long col, long width);
    short ColAlignment(long col) const;
    void SetColAlignment(long col, short alignment);

    // The current cell and the other corner of the selection.
    long Row() const;
    void SetRow(long row);
    long Col() const;
    void SetCol(long col);
    long RowSel() const;
    void SetRowSel(long row);
    long ColSel() const;
    void SetColSel(long col);
    // With whole-row selection the highlight spans every column of the rows Row to RowSel, whatever
    // Col and ColSel say; the default highlights the rectangle.
    bool WholeRowSelection() const;
    void SetWholeRowSelection(bool wholeRows);
    // Makes the cell at (x, y) (the grid's pixels) current as a left button press would, without events.
    void SelectCellAt(long x, long y);

    // Properties of the current cell.
    long CellBackColor() const;
    void SetCellBackColor(long colour);
    QPixmap CellPicture() const;
    void SetCellPicture(const QPixmap& picture);  // a null picture removes it
    short CellPictureAlignment() const;
    void SetCellPictureAlignment(short alignment);
    short CellAlignment() const;  // the column's alignment while the cell has none of its own
    void SetCellAlignment(short alignment);

    // The same properties of any cell, the current cell left where it is: for a list that writes a
    // column after filling. Cells outside the grid are left out.
    void SetCellBackColorAt(long row, long col, long colour);
    void SetCellPictureAt(long row, long col, const QPixmap& picture);
    void SetCellPictureAlignmentAt(long row, long col, short alignment);
    void SetCellAlignmentAt(long row, long col, short alignment);

    // Holds back what the view hears while a list writes many cells (a column after filling, colours row
    // by row): every change of a cell and of the current cell or selection is kept, and the view is told
    // of them once, when the outermost BulkUpdate of the grid ends. Reads see every write at once.
    class BulkUpdate {
    public:
        explicit BulkUpdate(CFlexGrid* grid);
        ~BulkUpdate();
        BulkUpdate(const BulkUpdate&) = delete;
        BulkUpdate& operator=(const BulkUpdate&) = delete;

    private:
        CFlexGrid* m_grid;
    };

    // Back colour of the data cells without a colour of their own, and of the fixed columns.
    long BackColor() const;
    void SetBackColor(long colour);
    long BackColorFixed() const;
    void SetBackColorFixed(long colour);

    // The row and column under the mouse at the last mouse event.
    long MouseRow() const;
    long MouseCol() const;

    // Sorts all data rows on the current column (SortAscending, SortDescending, SortCustom); other
    // values do nothing. Equal rows keep their order. The current cell and selection stay where they are.
    void SetSort(short sort);
    // Moves the data row to its place among the data rows above it, which stand sorted on the current
    // column in the direction sort (SortAscending, SortDescending) as SetSort compares, equal ones in the
    // order earlier(a, b) tells (whether row a goes before row b); the rows below stay. So a list puts
    // a few new or changed rows into a long sorted one without sorting it all. Its new number.
    long SortIntoRowsAbove(long row, short sort, const std::function<bool(long a, long b)>& earlier);
    // Empties every data cell: texts, colours, pictures and alignments. The header row, the counts and
    // the column widths stay; so do the marks, which come back when the keys are written again.
    void Clear();

    // Header sort: a click on the header of col sorts the data rows. The column's order goes from none
    // or descending to ascending and from ascending to descending, every other column's order becomes
    // none, and the rows are sorted on keyCol (col itself when -1): generically in that direction, or
    // through Compare when custom (the handler reads SortOrder(col) for the direction). Afterwards the
    // first non-fixed column is current and the selection spans to the last column; HeaderSorted is
    // emitted before Click. Headers without SetHeaderSort do not sort.
    void SetHeaderSort(long col, long keyCol = -1, bool custom = false);
    short SortOrder(long col) const;
    // For a list's initial state (SortNone, SortAscending, SortDescending); sorts nothing.
    void SetSortOrder(long col, short order);

    // Marks (see above). The key column is -1 by default: then, and for a row with an empty key,
    // SetMarked refuses (false).
    long KeyCol() const;
    void SetKeyCol(long col);
    void SetMarkLook(const MarkLook& look);
    bool IsMarked(long row) const;
    bool SetMarked(long row, bool marked);
    // The row's new state (false when it cannot be marked).
    bool ToggleMark(long row);
    // The marked data rows, from the top.
    std::vector<long> MarkedRows() const;
    void ClearMarks();

    // 0xBBGGRR as a colour.
    static QColor ToColor(long colour);

    // The header cell of a column (its caption and alignment); null outside the grid. Valid until the
    // column count changes.
    const CFlexGridHeaderItem* horizontalHeaderItem(int col) const;

signals:
    void Click();
    void DblClick();
    // button: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt; x, y in the grid's pixels.
    void MouseDown(short button, short shift, long x, long y);
    void MouseUp(short button, short shift, long x, long y);
    // Custom sort: the handler compares the data rows row1 and row2 (their current positions; the rows
    // move only when the sort has finished) and sets *cmp to -1, 0 or 1 (row1 first, equal, row2 first).
    void Compare(long row1, long row2, short* cmp);
    // A header click has sorted the rows by col in the order ascending (1) or descending (2).
    void HeaderSorted(long col, short order);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString KeyOfRow(long row) const;
    // Fills the cells of n texts (cols per row, from firstRow on) as FillRows describes: a header cell gets
    // headerText(i), a data cell is written by fill(row, col, i, source). latin1Room, wideRoom: the
    // characters the data texts will take in the grid's two stores, when known (room made for them at once).
    template <class HeaderText, class Fill, class Source>
    void FillCells(long firstRow, long cols, size_t n, const HeaderText& headerText, const Fill& fill,
                   const Source& source, size_t latin1Room = 0, size_t wideRoom = 0);
    bool IsCell(long row, long col) const;

    void SetMouseCell(long row, long col);
    void PointerCell(const QPoint& viewportPos, long& row, long& col) const;
    void SelectFromPointer(long row, long col, bool extend);
    void ClampSelection();
    void SyncSelection();
    void HeaderClicked(long col);

    std::vector<long> SortedRows(short sort);

    // What the delegate paints for a cell of the table (model row and column).
    Qt::Alignment TextAlignmentAt(int tableRow, int col) const;
    QColor BackgroundAt(int tableRow, int col) const;
    QPixmap PictureAt(int tableRow, int col, short& alignment) const;

    CFlexGridModel* m_model = nullptr;
    // Open BulkUpdates, and whether the selection changed under them.
    int m_bulkUpdates = 0;
    bool m_selectionHeld = false;
    long m_fixedRows = 1;
    long m_fixedCols = 0;
    long m_row = 1, m_col = 0, m_rowSel = 1, m_colSel = 0;
    bool m_wholeRows = false;
    long m_mouseRow = -1, m_mouseCol = -1;
    CString m_formatString;
    std::vector<short> m_colAlignment;
    mutable std::vector<CFlexGridHeaderItem> m_headerItems;
    QColor m_backFixed;

    // Mouse state between press and release.
    bool m_leftDown = false;
    bool m_afterDoubleClick = false;
    bool m_headerLeftDown = false;
    bool m_headerResized = false;

    struct HeaderSort {
        long keyCol;
        bool custom;
    };
    std::map<long, HeaderSort> m_headerSorts;
    std::map<long, short> m_sortOrders;

    long m_keyCol = -1;
    QSet<QString> m_markedKeys;
    MarkLook m_markLook;

    QCollator m_collator;
};
