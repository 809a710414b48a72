#include "gui/FlexGrid.h"

#include "gui/QtText.h"
#include "platform/Amount.h"

#include "dblib/LargeBuffers.h"

#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QAbstractTableModel>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <unicode/ucol.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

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

bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Reads at least min and at most max digits at pos.
bool ReadDigits(QStringView text, qsizetype& pos, int min, int max, int& value)
{
    int count = 0;
    value = 0;
    while (pos < text.size() && count < max && IsDigit(text[pos])) {
        value = value * 10 + (text[pos].unicode() - '0');
        ++pos;
        ++count;
    }
    return count >= min;
}

// An amount as the lists show it, "1.234,56" (ReadAmount). Numbers are ASCII: anything else is none, and
// a short cell is copied without allocating, for a sort reads every cell of its column.
bool ParseAmountCell(QStringView text, double& value)
{
    char ascii[64];
    if (text.size() > qsizetype(sizeof ascii))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() >= 0x80)
            return false;
        ascii[i] = static_cast<char>(text[i].unicode());
    }
    return ReadAmount(std::string_view(ascii, static_cast<std::size_t>(text.size())), &value) == EAmountRead::Ok;
}

// Numbers as the lists write them: amounts "1.234,56", "%d", and "%.2f" or "%f" with a decimal point. Read
// by hand: a sort reads every cell of its column.
bool ParseNumber(QStringView text, double& value)
{
    if (ParseAmountCell(text, value))
        return true;
    text = text.trimmed();
    const qsizetype size = text.size();
    qsizetype pos = 0;
    if (pos < size && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-')))
        ++pos;
    const qsizetype intStart = pos;
    while (pos < size && IsDigit(text[pos]))
        ++pos;
    const qsizetype intDigits = pos - intStart;
    qsizetype comma = -1, fracDigits = 0;
    bool separator = false;
    if (pos < size && (text[pos] == QLatin1Char('.') || text[pos] == QLatin1Char(','))) {
        separator = true;
        if (text[pos] == QLatin1Char(','))
            comma = pos;
        ++pos;
        const qsizetype fracStart = pos;
        while (pos < size && IsDigit(text[pos]))
            ++pos;
        fracDigits = pos - fracStart;
    }
    if (pos != size || (intDigits == 0 && (!separator || fracDigits == 0)))
        return false;
    if (comma < 0) {
        value = text.toDouble();
        return true;
    }
    QString dotted = text.toString();
    dotted[comma] = QLatin1Char('.');
    value = dotted.toDouble();
    return true;
}

// "dd.mm.yyyy", optionally followed by "hh:mm" or "hh:mm:ss"; the value counts seconds.
bool ParseDate(QStringView text, double& value)
{
    text = text.trimmed();
    const qsizetype size = text.size();
    qsizetype pos = 0;
    int dayOfMonth = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    const auto at = [&](char c) { return pos < size && text[pos] == QLatin1Char(c); };
    if (!ReadDigits(text, pos, 1, 2, dayOfMonth) || !at('.') || !ReadDigits(text, ++pos, 1, 2, month) || !at('.') ||
        !ReadDigits(text, ++pos, 4, 4, year))
        return false;
    if (pos < size) {
        // \s as the lists' texts have it: ASCII blanks.
        const qsizetype blanks = pos;
        while (pos < size && (text[pos] == QLatin1Char(' ') || (text[pos].unicode() >= 9 && text[pos].unicode() <= 13)))
            ++pos;
        if (pos == blanks || !ReadDigits(text, pos, 1, 2, hour) || !at(':') || !ReadDigits(text, ++pos, 2, 2, minute))
            return false;
        if (at(':') && !ReadDigits(text, ++pos, 2, 2, second))
            return false;
        if (pos != size)
            return false;
    }
    const QDate day(year, month, dayOfMonth);
    if (!day.isValid())
        return false;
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
template <typename Compare>
void MergeSort(std::vector<long>& items, const Compare& compare)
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

// The grid's long arrays (cells, sort keys) come from the buffers that the process keeps for reuse: a list
// opened or sorted again finds its memory in place.
template <class T> using GridArray = std::vector<T, LargeBufferAllocator<T>>;

}  // namespace


// The grid's collation as the bytes of its keys: the collator's own library, set as the collator sets
// itself (its locale, case, numbers and punctuation), writes a text's key straight into a column's arena,
// so that keys compare exactly as the collator's sort keys do (a byte compare) without an object per key.
class CFlexGridCollation {
public:
    explicit CFlexGridCollation(const QCollator& collator)
    {
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray name = collator.locale().bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
        m_collator = ucol_open(name.constData(), &status);
        if (U_FAILURE(status)) {
            m_collator = nullptr;
            return;
        }
        ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(m_collator, UCOL_STRENGTH,
                          collator.caseSensitivity() == Qt::CaseSensitive ? UCOL_DEFAULT_STRENGTH : UCOL_SECONDARY,
                          &status);
        ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, collator.numericMode() ? UCOL_ON : UCOL_OFF, &status);
        ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING,
                          collator.ignorePunctuation() ? UCOL_SHIFTED : UCOL_NON_IGNORABLE, &status);
    }
    ~CFlexGridCollation()
    {
        if (m_collator)
            ucol_close(m_collator);
    }
    CFlexGridCollation(const CFlexGridCollation&) = delete;
    CFlexGridCollation& operator=(const CFlexGridCollation&) = delete;

    // Appends the key of text to arena; its length (0 without a collator).
    size_t AppendKey(const QString& text, GridArray<unsigned char>& arena) const
    {
        if (!m_collator)
            return 0;
        const size_t at = arena.size();
        const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
        const auto length = static_cast<int32_t>(text.size());
        size_t room = 16 + static_cast<size_t>(text.size()) * 2;
        arena.resize(at + room);
        auto size = static_cast<size_t>(
            ucol_getSortKey(m_collator, chars, length, arena.data() + at, static_cast<int32_t>(room)));
        if (size > room) {
            arena.resize(at + size);
            size = static_cast<size_t>(
                ucol_getSortKey(m_collator, chars, length, arena.data() + at, static_cast<int32_t>(size)));
        }
        arena.resize(at + size);
        return size;
    }

private:
    UCollator* m_collator = nullptr;
};

// The grid's cells. Rows are numbered as the grid numbers them, the header row included; the view sees
// the rows below the fixed ones. Texts lie in one array, row by row; the rare other properties of a cell
// lie in an array per row that only rows with such a cell have; both move with their rows when the grid
// sorts. Sort keys are made once per column and fill, and dropped when a text of their column changes.
class CFlexGridModel : public QAbstractTableModel {
public:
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

    explicit CFlexGridModel(CFlexGrid* grid)
        : QAbstractTableModel(grid)
        , m_grid(grid)
        , m_rows(grid->m_fixedRows)
        , m_extras(static_cast<size_t>(m_rows))
    {
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows - m_grid->m_fixedRows);
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_cols);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QVariant();
        return Text(index.row() + m_grid->m_fixedRows, index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_cols)
            return QVariant();
        if (role == Qt::DisplayRole)
            return m_grid->m_fixedRows > 0 ? Text(0, section) : QString();
        if (role == Qt::TextAlignmentRole)
            return m_headerAlignment[static_cast<size_t>(section)];
        return QVariant();
    }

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

    void SetRows(long rows)
    {
        const long fixed = m_grid->m_fixedRows;
        rows = std::max(rows, fixed);
        if (rows == m_rows)
            return;
        if (rows > m_rows)
            beginInsertRows(QModelIndex(), static_cast<int>(m_rows - fixed), static_cast<int>(rows - fixed - 1));
        else
            beginRemoveRows(QModelIndex(), static_cast<int>(rows - fixed), static_cast<int>(m_rows - fixed - 1));
        const bool growing = rows > m_rows;
        ResizeRows(rows);
        if (growing)
            endInsertRows();
        else
            endRemoveRows();
    }

    void SetCols(long cols)
    {
        if (cols == m_cols)
            return;
        if (cols > m_cols)
            beginInsertColumns(QModelIndex(), static_cast<int>(m_cols), static_cast<int>(cols - 1));
        else
            beginRemoveColumns(QModelIndex(), static_cast<int>(cols), static_cast<int>(m_cols - 1));
        const bool growing = cols > m_cols;
        const long keep = std::min(cols, m_cols);
        GridArray<QString> texts(static_cast<size_t>(m_rows) * static_cast<size_t>(cols));
        for (long row = 0; row < m_rows; ++row) {
            for (long col = 0; col < keep; ++col)
                texts[static_cast<size_t>(row * cols + col)] = std::move(m_texts[Cell(row, col)]);
            if (auto& extras = m_extras[static_cast<size_t>(row)]) {
                auto moved = std::make_unique<Extra[]>(static_cast<size_t>(cols));
                for (long col = 0; col < keep; ++col)
                    moved[static_cast<size_t>(col)] = std::move(extras[static_cast<size_t>(col)]);
                extras = std::move(moved);
            }
        }
        m_texts.swap(texts);
        m_cols = cols;
        m_headerAlignment.resize(static_cast<size_t>(cols), int(Qt::AlignLeft | Qt::AlignVCenter));
        m_keys.assign(static_cast<size_t>(cols), {});
        if (growing)
            endInsertColumns();
        else
            endRemoveColumns();
    }

    // The header row becomes the first data row (0) or the first data row the header row (1).
    void SetFixedRows(long fixed)
    {
        if (fixed == 0) {
            beginInsertRows(QModelIndex(), 0, 0);
            m_grid->m_fixedRows = 0;
            endInsertRows();
        } else if (m_rows == 0) {
            ResizeRows(1);
            m_grid->m_fixedRows = 1;
        } else {
            beginRemoveRows(QModelIndex(), 0, 0);
            m_grid->m_fixedRows = 1;
            endRemoveRows();
        }
        if (m_cols > 0)
            emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_cols - 1));
    }

    // Empties every data cell.
    void Clear()
    {
        const long fixed = m_grid->m_fixedRows;
        for (long row = fixed; row < m_rows; ++row) {
            for (long col = 0; col < m_cols; ++col)
                m_texts[Cell(row, col)] = QString();
            m_extras[static_cast<size_t>(row)].reset();
        }
        for (auto& keys : m_keys)
            keys.clear();
        if (m_rows > fixed && m_cols > 0)
            TellDataChanged(0, 0, static_cast<int>(m_rows - fixed - 1), static_cast<int>(m_cols - 1));
    }

    // The sort keys of a column, by row; made at the first sort after the column's texts changed.
    const ColumnKeys& Keys(long col, const QCollator& collator)
    {
        ColumnKeys& keys = m_keys[static_cast<size_t>(col)];
        if (keys.rows.size() == static_cast<size_t>(m_rows))
            return keys;
        if (!m_collation)
            m_collation = std::make_unique<CFlexGridCollation>(collator);
        const CFlexGridCollation& collation = *m_collation;
        keys.clear();
        keys.rows.resize(static_cast<size_t>(m_rows));
        // Room for keys of the usual length; longer ones make it grow.
        keys.arena.reserve(static_cast<size_t>(m_rows) * 48);
        for (long row = 0; row < m_rows; ++row) {
            const QString& text = Text(row, col);
            SortKey& key = keys.rows[static_cast<size_t>(row)];
            if (text.trimmed().isEmpty())
                key.kind = 0;
            else if (ParseNumber(text, key.value))
                key.kind = 1;
            else if (ParseDate(text, key.value))
                key.kind = 2;
            else {
                key.kind = 3;
                key.offset = keys.arena.size();
                key.length = static_cast<uint32_t>(collation.AppendKey(text, keys.arena));
            }
        }
        return keys;
    }

    // Puts the data rows in the given order (order[i] is the row that becomes data row i) and tells the view once.
    // The rows move within their arrays, cycle by cycle, so that a sort of a long list takes no second copy
    // of its cells.
    void Reorder(const std::vector<long>& order)
    {
        const long fixed = m_grid->m_fixedRows;
        const size_t width = static_cast<size_t>(m_cols);
        std::vector<ColumnKeys*> sortedKeys;
        for (auto& keys : m_keys)
            if (keys.rows.size() == static_cast<size_t>(m_rows))
                sortedKeys.push_back(&keys);
        std::vector<QString> heldTexts(width);
        std::unique_ptr<Extra[]> heldExtras;
        std::vector<SortKey> heldKeys(sortedKeys.size());
        const auto hold = [&](size_t row) {
            for (size_t col = 0; col < width; ++col)
                heldTexts[col] = std::move(m_texts[row * width + col]);
            heldExtras = std::move(m_extras[row]);
            for (size_t k = 0; k < sortedKeys.size(); ++k)
                heldKeys[k] = sortedKeys[k]->rows[row];
        };
        const auto move = [&](size_t to, size_t from) {
            for (size_t col = 0; col < width; ++col)
                m_texts[to * width + col] = std::move(m_texts[from * width + col]);
            m_extras[to] = std::move(m_extras[from]);
            for (ColumnKeys* keys : sortedKeys)
                keys->rows[to] = keys->rows[from];
        };
        const auto put = [&](size_t row) {
            for (size_t col = 0; col < width; ++col)
                m_texts[row * width + col] = std::move(heldTexts[col]);
            m_extras[row] = std::move(heldExtras);
            for (size_t k = 0; k < sortedKeys.size(); ++k)
                sortedKeys[k]->rows[row] = heldKeys[k];
        };
        std::vector<bool> done(order.size(), false);
        const size_t first = static_cast<size_t>(fixed);
        for (size_t start = 0; start < order.size(); ++start) {
            if (done[start])
                continue;
            done[start] = true;
            size_t at = start;
            size_t from = static_cast<size_t>(order[at]) - first;
            if (from == start)
                continue;
            hold(first + start);
            while (from != start) {
                move(first + at, first + from);
                at = from;
                done[at] = true;
                from = static_cast<size_t>(order[at]) - first;
            }
            put(first + at);
        }
        if (!order.empty() && m_cols > 0)
            TellDataChanged(0, 0, static_cast<int>(order.size()) - 1, static_cast<int>(m_cols - 1));
    }

private:
    void ResizeRows(long rows)
    {
        m_texts.resize(static_cast<size_t>(rows) * static_cast<size_t>(m_cols));
        m_extras.resize(static_cast<size_t>(rows));
        m_rows = rows;
        for (auto& keys : m_keys)
            keys.clear();
    }

    void Changed(long row, long col)
    {
        const long fixed = m_grid->m_fixedRows;
        if (row < fixed)
            emit headerDataChanged(Qt::Horizontal, static_cast<int>(col), static_cast<int>(col));
        else
            TellDataChanged(static_cast<int>(row - fixed), static_cast<int>(col), static_cast<int>(row - fixed),
                            static_cast<int>(col));
    }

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
                                                                   : int(ToQtAlignment(alignment)));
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
    return IsCell(row, col) ? ToCString(m_model->Text(row, col)) : CString();
}

void CFlexGrid::SetTextMatrix(long row, long col, const CString& text)
{
    if (IsCell(row, col))
        m_model->SetText(row, col, ToQ(text));
}

void CFlexGrid::FillRows(long firstRow, long cols, const std::vector<QString>& texts)
{
    FillCells(firstRow, cols, texts.size(), [&texts](size_t i) { return texts[i]; });
}

void CFlexGrid::FillRows(long firstRow, long count, long cols, const std::function<QString(long i, long col)>& text)
{
    if (cols <= 0 || count <= 0)
        return;
    const size_t width = static_cast<size_t>(cols);
    FillCells(firstRow, cols, static_cast<size_t>(count) * width, [&](size_t i) {
        return text(static_cast<long>(i / width), static_cast<long>(i % width));
    });
}

void CFlexGrid::FillCells(long firstRow, long cols, size_t n, const std::function<QString(size_t i)>& text)
{
    if (cols <= 0)
        return;
    const size_t width = static_cast<size_t>(cols);
    // The header row goes the ordinary way: it has no cell properties.
    size_t first = 0;
    for (; first < n && firstRow + static_cast<long>(first / width) < m_fixedRows; ++first)
        SetTextMatrix(firstRow + static_cast<long>(first / width), static_cast<long>(first % width), ToCString(text(first)));

    // The cells are written in silence, and the view hears of the whole block once.
    int topRow = -1, bottomRow = -1, lastCol = -1;
    for (size_t i = first; i < n; ++i) {
        const long row = firstRow + static_cast<long>(i / width);
        const long col = static_cast<long>(i % width);
        if (!IsCell(row, col))
            continue;
        m_model->FillText(row, col, text(i));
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
    const CFlexGridModel::Extra* extra = IsCell(m_row, m_col) ? m_model->ExtraAt(m_row, m_col) : nullptr;
    return extra ? extra->colour : 0;
}

void CFlexGrid::SetCellBackColor(long colour)
{
    if (IsCell(m_row, m_col))
        m_model->ChangeExtra(m_row, m_col, colour != 0, [&](CFlexGridModel::Extra& extra) { extra.colour = colour; });
}

QPixmap CFlexGrid::CellPicture() const
{
    const CFlexGridModel::Extra* extra = IsCell(m_row, m_col) ? m_model->ExtraAt(m_row, m_col) : nullptr;
    return extra ? extra->picture : QPixmap();
}

void CFlexGrid::SetCellPicture(const QPixmap& picture)
{
    if (IsCell(m_row, m_col))
        m_model->ChangeExtra(m_row, m_col, !picture.isNull(), [&](CFlexGridModel::Extra& extra) { extra.picture = picture; });
}

short CFlexGrid::CellPictureAlignment() const
{
    const CFlexGridModel::Extra* extra = IsCell(m_row, m_col) ? m_model->ExtraAt(m_row, m_col) : nullptr;
    return extra && extra->pictureAlignment >= 0 ? extra->pictureAlignment : AlignLeftCenter;
}

void CFlexGrid::SetCellPictureAlignment(short alignment)
{
    if (alignment >= 0 && alignment <= PictureStretch && IsCell(m_row, m_col))
        m_model->ChangeExtra(m_row, m_col, true, [&](CFlexGridModel::Extra& extra) { extra.pictureAlignment = alignment; });
}

short CFlexGrid::CellAlignment() const
{
    const CFlexGridModel::Extra* extra = IsCell(m_row, m_col) ? m_model->ExtraAt(m_row, m_col) : nullptr;
    return extra && extra->alignment >= 0 ? extra->alignment : ColAlignment(m_col);
}

void CFlexGrid::SetCellAlignment(short alignment)
{
    if (alignment >= 0 && alignment <= AlignGeneral && IsCell(m_row, m_col))
        m_model->ChangeExtra(m_row, m_col, true, [&](CFlexGridModel::Extra& extra) { extra.alignment = alignment; });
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
    m_model->Clear();
}

const CFlexGridHeaderItem* CFlexGrid::horizontalHeaderItem(int col) const
{
    if (col < 0 || col >= Cols())
        return nullptr;
    m_headerItems.resize(static_cast<size_t>(Cols()));
    CFlexGridHeaderItem& header = m_headerItems[static_cast<size_t>(col)];
    header.caption = m_fixedRows > 0 ? m_model->Text(0, col) : QString();
    header.alignment = m_model->HeaderAlignment(col);
    return &header;
}

// --- what a cell looks like ---------------------------------------------------------------------------

Qt::Alignment CFlexGrid::TextAlignmentAt(int tableRow, int col) const
{
    const long row = tableRow + m_fixedRows;
    const CFlexGridModel::Extra* extra = m_model->ExtraAt(row, col);
    const short alignment = extra && extra->alignment >= 0 ? extra->alignment : ColAlignment(col);
    if (alignment != AlignGeneral)
        return ToQtAlignment(alignment);
    double number = 0;
    const bool numeric = ParseNumber(m_model->Text(row, col), number);
    return (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QColor CFlexGrid::BackgroundAt(int tableRow, int col) const
{
    const long row = tableRow + m_fixedRows;
    if (m_markLook.backColor != 0 && col >= m_markLook.firstCol &&
        (m_markLook.lastCol < 0 || col <= m_markLook.lastCol) && IsMarked(row))
        return ToColor(m_markLook.backColor);
    const CFlexGridModel::Extra* extra = m_model->ExtraAt(row, col);
    if (extra && extra->colour != 0)
        return ToColor(extra->colour);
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
    const CFlexGridModel::Extra* extra = m_model->ExtraAt(row, col);
    if (!extra || extra->picture.isNull())
        return QPixmap();
    alignment = extra->pictureAlignment >= 0 ? extra->pictureAlignment : AlignLeftCenter;
    return extra->picture;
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

std::vector<long> CFlexGrid::SortedRows(short sort)
{
    std::vector<long> rows;
    rows.reserve(static_cast<size_t>(Rows() - m_fixedRows));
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
    // The collation works once per text, not on every comparison: comparing its keys is a byte compare.
    // An entry carries the next 8 bytes of its key, so that most comparisons stay inside the entries;
    // rows whose bytes so far are equal are sorted again on their next 8 bytes, run by run, until their
    // keys end. Equal rows keep their order in both directions (the row number decides last).
    const CFlexGridModel::ColumnKeys& keys = m_model->Keys(m_col, m_collator);
    struct Entry {
        uint64_t prefix;  // the key's bytes from depth on, big-endian, zeros past its end
        double value;
        size_t offset;
        uint32_t length;
        int kind;
        long row;
    };
    GridArray<Entry> entries;
    entries.reserve(rows.size());
    for (long row : rows) {
        const CFlexGridModel::SortKey& key = keys.rows[static_cast<size_t>(row)];
        entries.push_back(Entry{0, key.value, key.offset, key.length, key.kind, row});
    }
    const unsigned char* arena = keys.arena.data();
    const auto load = [arena](Entry& e, size_t depth) {
        uint64_t prefix = 0;
        for (size_t i = 0; i < 8; ++i)
            prefix = (prefix << 8) | (depth + i < e.length ? arena[e.offset + depth + i] : 0u);
        e.prefix = prefix;
    };
    const int direction = sort == SortDescending ? -1 : 1;
    size_t depth = 0;
    // Texts whose prefixes are equal: a key that ends within them comes before a longer one (as a byte
    // compare of the whole keys has it); two that go on are left to the next round.
    const auto compare = [direction, &depth](const Entry& x, const Entry& y) {
        int cmp = 0;
        if (x.kind != y.kind)
            cmp = x.kind < y.kind ? -1 : 1;
        else if (x.kind == 1 || x.kind == 2)
            cmp = x.value < y.value ? -1 : (y.value < x.value ? 1 : 0);
        else if (x.kind == 3) {
            if (x.prefix != y.prefix)
                cmp = x.prefix < y.prefix ? -1 : 1;
            else {
                const bool xEnds = x.length <= depth + 8, yEnds = y.length <= depth + 8;
                if (xEnds && yEnds)
                    cmp = x.length < y.length ? -1 : (y.length < x.length ? 1 : 0);
                else if (xEnds != yEnds)
                    cmp = xEnds ? -1 : 1;
            }
        }
        cmp *= direction;
        return cmp != 0 ? cmp < 0 : x.row < y.row;
    };
    const auto goesOn = [&depth](const Entry& x, const Entry& y) {
        return x.kind == 3 && y.kind == 3 && x.prefix == y.prefix && x.length > depth + 8 && y.length > depth + 8;
    };
    for (Entry& e : entries)
        if (e.kind == 3)
            load(e, 0);
    std::sort(entries.begin(), entries.end(), compare);
    // The runs still to sort on later bytes: [first, last) at a depth.
    struct Run {
        size_t first, last, depth;
    };
    std::vector<Run> runs;
    const auto findRuns = [&](size_t first, size_t last) {
        for (size_t i = first; i < last;) {
            size_t j = i + 1;
            while (j < last && goesOn(entries[i], entries[j]))
                ++j;
            if (j - i > 1)
                runs.push_back(Run{i, j, depth + 8});
            i = j;
        }
    };
    findRuns(0, entries.size());
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        depth = run.depth;
        const auto first = entries.begin() + static_cast<std::ptrdiff_t>(run.first);
        const auto last = entries.begin() + static_cast<std::ptrdiff_t>(run.last);
        bool allEqual = true;
        for (auto e = first; e != last; ++e) {
            load(*e, depth);
            allEqual = allEqual && e->prefix == first->prefix && e->length > depth + 8;
        }
        // A run is in row order; bytes equal all along need no sort (long common beginnings).
        if (!allEqual)
            std::sort(first, last, compare);
        findRuns(run.first, run.last);
    }
    for (size_t i = 0; i < entries.size(); ++i)
        rows[i] = entries[i].row;
    return rows;
}

void CFlexGrid::SetSort(short sort)
{
    if (sort != SortAscending && sort != SortDescending && sort != SortCustom)
        return;
    if (Rows() - m_fixedRows < 2 || m_col < 0 || m_col >= Cols())
        return;
    const std::vector<long> order = SortedRows(sort);
    setUpdatesEnabled(false);
    m_model->Reorder(order);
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
    return IsCell(row, m_keyCol) ? m_model->Text(row, m_keyCol) : QString();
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
