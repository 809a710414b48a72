// The grid's cells (CFlexGridModel) and the reading of numbers and dates that its sort keys need.
#include "gui/FlexGridModel.h"

#include "gui/FlexGridCollation.h"
#include "platform/Amount.h"

#include <QDate>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace {

// Stores the grid's cells and serves them to Qt's views, and builds the keys by which columns are
// sorted. Stored rows include the fixed ones, model rows do not: model row 0 is stored row
// m_fixedRows, and with fixed rows the header shows stored row 0. A column's keys are made when
// Keys is asked for them and count as current while they have one entry per stored row; a changed
// cell patches them, moved rows carry them along, new columns drop them. Change signals go out at
// once or, between HoldChanges and ReleaseChanges, are gathered into one.
bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Reads at least min and at most max digits at pos.
bool ReadDigits(QStringView text, qsizetype& pos, int min, int max, int& value)
{
    int count = 0;
    value = 0;
    // Digits beyond max stay unread for the caller to stumble on: of "123." with a max of 2, 12 is
    // read and the dot expected next is not found. The limit also keeps value from overflowing.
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
    // A longer text is not lost: ParseNumber still tries its own reading, which has no limit of
    // length.
    if (text.size() > qsizetype(sizeof ascii))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() >= 0x80)
            return false;
        ascii[i] = static_cast<char>(text[i].unicode());
    }
    return ReadAmount(std::string_view(ascii, static_cast<std::size_t>(text.size())), &value) == EAmountRead::Ok;
}

}  // namespace

namespace flexgrid {

// First the lists' amounts, then a plain number: an optional sign, digits and at most one dot or
// comma, with blanks around it allowed. On that second way value is written only when the whole
// text fits.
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
    // Digits are needed on at least one side of the separator: "5," and ",5" pass, "-" and "," do
    // not. Anything left over after the number rejects the text.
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

// Reads day.month.year with a four-digit year and, after blanks, an optional hour:minute with
// optional seconds. value is written only on success.
bool ParseDate(QStringView text, double& value)
{
    text = text.trimmed();
    const qsizetype size = text.size();
    qsizetype pos = 0;
    int dayOfMonth = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    const auto at = [&](char c) { return pos < size && text[pos] == QLatin1Char(c); };
    // The order of the conditions does the parsing: each ++pos steps over the separator that at()
    // has just found.
    if (!ReadDigits(text, pos, 1, 2, dayOfMonth) || !at('.') || !ReadDigits(text, ++pos, 1, 2, month) || !at('.') ||
        !ReadDigits(text, ++pos, 4, 4, year))
        return false;
    if (pos < size) {
        // \s as the lists' texts have it: ASCII blanks.
        const qsizetype blanks = pos;
        while (pos < size && (text[pos] == QLatin1Char(' ') || (text[pos].unicode() >= 9 && text[pos].unicode() <= 13)))
            ++pos;
        // At least one blank must part date and time, so "5.3.20241" is no date. Trailing blanks
        // were trimmed, so whatever follows the year has to be a time.
        if (pos == blanks || !ReadDigits(text, pos, 1, 2, hour) || !at(':') || !ReadDigits(text, ++pos, 2, 2, minute))
            return false;
        if (at(':') && !ReadDigits(text, ++pos, 2, 2, second))
            return false;
        if (pos != size)
            return false;
    }
    // The digits alone would let 31.2.2024 through; QDate knows the length of the months.
    const QDate day(year, month, dayOfMonth);
    if (!day.isValid())
        return false;
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    // One number in seconds orders dates and times together: 2.1.2024 00:00 lies 3600 above
    // 1.1.2024 23:00. The days are multiplied as double, as their seconds do not fit an int.
    value = static_cast<double>(day.toJulianDay()) * 86400.0 + hour * 3600 + minute * 60 + second;
    return true;
}

}  // namespace flexgrid

// Starts with just the grid's fixed rows and so without a model row; the grid's m_fixedRows must
// be set before the model is made.
CFlexGridModel::CFlexGridModel(CFlexGrid* grid)
    : QAbstractTableModel(grid)
    , m_grid(grid)
    , m_rows(grid->m_fixedRows)
    , m_extras(static_cast<size_t>(m_rows))
{
}

CFlexGridModel::~CFlexGridModel() = default;

QVariant CFlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return TextString(index.row() + m_grid->m_fixedRows, index.column());
}

QVariant CFlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_cols)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_grid->m_fixedRows > 0 ? TextString(0, section) : QString();
    if (role == Qt::TextAlignmentRole)
        return m_headerAlignment[static_cast<size_t>(section)];
    return QVariant();
}

void CFlexGridModel::SetRows(long rows)
{
    const long fixed = m_grid->m_fixedRows;
    // The fixed rows cannot be removed this way.
    rows = std::max(rows, fixed);
    if (rows == m_rows)
        return;
    // Qt wants the range in model rows before anything changes. With one fixed row, growing from 3
    // to 6 stored rows announces model rows 2 to 4.
    if (rows > m_rows)
        beginInsertRows(QModelIndex(), static_cast<int>(m_rows - fixed), static_cast<int>(rows - fixed - 1));
    else
        beginRemoveRows(QModelIndex(), static_cast<int>(rows - fixed), static_cast<int>(m_rows - fixed - 1));
    // Noted now because ResizeRows sets m_rows, after which the comparison would no longer tell
    // which end call matches.
    const bool growing = rows > m_rows;
    ResizeRows(rows);
    if (growing)
        endInsertRows();
    else
        endRemoveRows();
}

void CFlexGridModel::SetCols(long cols)
{
    if (cols == m_cols)
        return;
    if (cols > m_cols)
        beginInsertColumns(QModelIndex(), static_cast<int>(m_cols), static_cast<int>(cols - 1));
    else
        beginRemoveColumns(QModelIndex(), static_cast<int>(cols), static_cast<int>(m_cols - 1));
    const bool growing = cols > m_cols;
    const long keep = std::min(cols, m_cols);
    // The texts lie row after row in one run, so another width moves the cells of every row after
    // the first; Reshape needs the old and the new width, hence before m_cols changes.
    m_texts.Reshape(static_cast<size_t>(m_rows), static_cast<size_t>(m_cols), static_cast<size_t>(cols));
    for (long row = 0; row < m_rows; ++row) {
        // Only rows that have extras get a new array; the others stay null. Cells beyond keep are
        // dropped with the old array.
        if (auto& extras = m_extras[static_cast<size_t>(row)]) {
            auto moved = std::make_unique<Extra[]>(static_cast<size_t>(cols));
            for (long col = 0; col < keep; ++col)
                moved[static_cast<size_t>(col)] = std::move(extras[static_cast<size_t>(col)]);
            extras = std::move(moved);
        }
    }
    m_cols = cols;
    m_headerAlignment.resize(static_cast<size_t>(cols), int(Qt::AlignLeft | Qt::AlignVCenter));
    // Every column's keys go, also those of columns that stay; Keys makes them again when asked.
    m_keys.assign(static_cast<size_t>(cols), {});
    if (growing)
        endInsertColumns();
    else
        endRemoveColumns();
}

// Turns the first row from a data row into the header's row or back, without moving a cell. To be
// called only for a real change: asking for 0 when there is no fixed row would announce a row that
// did not appear.
void CFlexGridModel::SetFixedRows(long fixed)
{
    if (fixed == 0) {
        // The former fixed row becomes model row 0, so for Qt a row is inserted though nothing is
        // added to the store.
        beginInsertRows(QModelIndex(), 0, 0);
        m_grid->m_fixedRows = 0;
        endInsertRows();
    } else if (m_rows == 0) {
        // There is no row to turn into the fixed one, so one is added; the model has no rows
        // before or after, and Qt need not be told.
        ResizeRows(1);
        m_grid->m_fixedRows = 1;
    } else {
        // The first data row leaves the model to become the header; the count Qt sees drops
        // between the begin and end calls.
        beginRemoveRows(QModelIndex(), 0, 0);
        m_grid->m_fixedRows = 1;
        endRemoveRows();
    }
    if (m_cols > 0)
        TellHeaderChanged(0, static_cast<int>(m_cols - 1));
}

// Empties the data cells but keeps the number of rows and the fixed rows' texts and extras, so a
// data change is enough for the views.
void CFlexGridModel::Clear()
{
    const long fixed = m_grid->m_fixedRows;
    ForgetDataTexts();
    for (long row = fixed; row < m_rows; ++row)
        m_extras[static_cast<size_t>(row)].reset();
    for (auto& keys : m_keys)
        keys.clear();
    if (m_rows > fixed && m_cols > 0)
        TellDataChanged(0, 0, static_cast<int>(m_rows - fixed - 1), static_cast<int>(m_cols - 1));
}

const CFlexGridModel::ColumnKeys& CFlexGridModel::Keys(long col, const QCollator& collator)
{
    ColumnKeys& keys = m_keys[static_cast<size_t>(col)];
    // One entry per stored row marks the keys as current. Whoever changes texts or rows must keep
    // them right or clear them.
    if (keys.rows.size() == static_cast<size_t>(m_rows))
        return keys;
    // Made on first need and kept: later calls use it without looking at their collator.
    if (!m_collation)
        m_collation = CFlexGridCollation::For(collator);
    const CFlexGridCollation& collation = *m_collation;
    // Numbers and dates first, with the room of the texts' keys: the short keys when every text of the
    // column has one, else the library's keys for all. The room of the short keys is known before they
    // are made: an arena that grew while they are made would copy itself on the way and leave its old room
    // to the process. Until then a text's key holds its length and its count of primary weights.
    keys.clear();
    keys.rows.resize(static_cast<size_t>(m_rows));
    bool shortKeys = true;
    size_t room = 0;
    QString buffer;
    for (long row = 0; row < m_rows; ++row) {
        const QStringView text = Text(row, col, buffer);
        SortKey& key = keys.rows[static_cast<size_t>(row)];
        // KindOf stands first so that it sorts every row into its kind, even after a text without
        // a short key has ended the measuring.
        if (KindOf(text, key) == 3 && shortKeys) {
            size_t primaries = 0;
            const size_t length = collation.ShortKeyLength(text.utf16(), static_cast<size_t>(text.size()), primaries);
            // A short key holds at least its separator, so a length of 0 can only mean that the
            // text has none.
            shortKeys = length > 0;
            room += length;
            key.length = static_cast<uint32_t>(length);
            key.offset = primaries;
        }
    }
    keys.shortKeys = shortKeys;
    if (!shortKeys) {
        // The library's keys: room for those of the usual length; longer ones make it grow.
        keys.arena.reserve(static_cast<size_t>(m_rows) * 48);
        // A second pass over the texts; AppendKey overwrites the lengths and counts left in the
        // keys by the first.
        for (long row = 0; row < m_rows; ++row) {
            SortKey& key = keys.rows[static_cast<size_t>(row)];
            if (key.kind == 3)
                AppendKey(keys, Text(row, col, buffer), key);
        }
        return keys;
    }
    // The short keys are written where their room lies, from the texts as stored (a Latin-1 text is not
    // widened again). A little more room than they take is kept for the keys of the few texts a list
    // writes in place afterwards.
    keys.arena.reserve(room + room / 16);
    // The arena gets its full size before its address is taken; growing it later could move it
    // away from under out.
    keys.arena.resize(room);
    unsigned char* out = keys.arena.data();
    size_t at = 0;
    for (long row = 0; row < m_rows; ++row) {
        SortKey& key = keys.rows[static_cast<size_t>(row)];
        if (key.kind != 3)
            continue;
        // Read before offset takes on its final meaning below. Keys of lengths 5 and 7 end up at
        // offsets 0 and 5, in a room of 12.
        const size_t primaries = key.offset;
        m_texts.WithChars(Cell(row, col), [&](const auto* chars, size_t length) {
            collation.WriteShortKey(chars, length, primaries, out + at);
        });
        key.offset = at;
        at += key.length;
    }
    return keys;
}

// Sorts a text into blank (0), number (1), date (2) or other text (3), with value filled for
// numbers and dates. The order decides: a text that reads as a number is never tried as a date.
int CFlexGridModel::KindOf(QStringView text, SortKey& key)
{
    key = SortKey();
    if (text.trimmed().isEmpty())
        key.kind = 0;
    else if (flexgrid::ParseNumber(text, key.value))
        key.kind = 1;
    else if (flexgrid::ParseDate(text, key.value))
        key.kind = 2;
    else
        key.kind = 3;
    return key.kind;
}

void CFlexGridModel::MakeKey(ColumnKeys& keys, QStringView text, SortKey& key) const
{
    if (KindOf(text, key) == 3)
        AppendKey(keys, text, key);
}

// Appends in the form the column already uses, since the two forms do not compare. The key keeps
// an offset and no pointer, because the arena may move when it grows.
void CFlexGridModel::AppendKey(ColumnKeys& keys, QStringView text, SortKey& key) const
{
    key.offset = keys.arena.size();
    key.length = static_cast<uint32_t>(keys.shortKeys ? m_collation->AppendShortKey(text, keys.arena)
                                                      : m_collation->AppendKey(text, keys.arena));
}

// To be called after the new text is stored, as it is read back from there. A text without a short
// key in a column of short keys clears the whole column, which then gets the library's keys at the
// next call of Keys.
void CFlexGridModel::KeyChanged(long row, long col)
{
    ColumnKeys& keys = m_keys[static_cast<size_t>(col)];
    if (keys.rows.size() != static_cast<size_t>(m_rows))
        return;
    QString buffer;
    const QStringView text = Text(row, col, buffer);
    // The old key's bytes stay in the arena until the keys are made anew.
    if (!m_collation || (keys.shortKeys && !m_collation->HasShortKey(text)))
        keys.clear();
    else
        MakeKey(keys, text, keys.rows[static_cast<size_t>(row)]);
}

// Moves one data row and shifts those between by one. From 2 to 5, rows 3 to 5 move up to 2 to 4
// and the old row 2 lands at 5. Fixed rows and rows out of range are refused.
void CFlexGridModel::MoveRow(long from, long to)
{
    const long fixed = m_grid->m_fixedRows;
    if (from == to || from < fixed || to < fixed || from >= m_rows || to >= m_rows)
        return;
    // width is the number of items a row has in the container: the column count for texts, 1 for
    // extras and keys.
    const auto rotate = [from, to](auto& items, size_t width) {
        const size_t low = static_cast<size_t>(std::min(from, to)) * width;
        const size_t high = static_cast<size_t>(std::max(from, to) + 1) * width;
        if (from > to)
            std::rotate(items.begin() + low, items.begin() + high - width, items.begin() + high);
        else
            std::rotate(items.begin() + low, items.begin() + low + width, items.begin() + high);
    };
    const auto texts = std::span(m_texts.Refs(), m_texts.Cells());
    rotate(texts, static_cast<size_t>(m_cols));
    rotate(m_extras, 1);
    // Only current keys have an entry for each row to turn. Their bytes stay where they are in the
    // arena, as the offsets travel with the entries.
    for (auto& keys : m_keys)
        if (keys.rows.size() == static_cast<size_t>(m_rows))
            rotate(keys.rows, 1);
    if (m_cols > 0)
        TellDataChanged(static_cast<int>(std::min(from, to) - fixed), 0, static_cast<int>(std::max(from, to) - fixed),
                        static_cast<int>(m_cols - 1));
}

// order[i] names the stored row, fixed rows counted, that comes to data row i. It must hold each
// data row exactly once: the rows are moved along the cycles of this permutation, and one that
// never came back to its start would not end.
void CFlexGridModel::Reorder(const std::vector<long>& order)
{
    const long fixed = m_grid->m_fixedRows;
    const size_t width = static_cast<size_t>(m_cols);
    std::vector<ColumnKeys*> sortedKeys;
    for (auto& keys : m_keys)
        if (keys.rows.size() == static_cast<size_t>(m_rows))
            sortedKeys.push_back(&keys);
    CGridTexts::Ref* texts = m_texts.Refs();
    // One row's worth of buffers is enough, since only the first row of a cycle has to be set
    // aside.
    std::vector<CGridTexts::Ref> heldTexts(width);
    std::unique_ptr<Extra[]> heldExtras;
    std::vector<SortKey> heldKeys(sortedKeys.size());
    const auto hold = [&](size_t row) {
        for (size_t col = 0; col < width; ++col)
            heldTexts[col] = texts[row * width + col];
        heldExtras = std::move(m_extras[row]);
        for (size_t k = 0; k < sortedKeys.size(); ++k)
            heldKeys[k] = sortedKeys[k]->rows[row];
    };
    const auto move = [&](size_t to, size_t from) {
        for (size_t col = 0; col < width; ++col)
            texts[to * width + col] = texts[from * width + col];
        m_extras[to] = std::move(m_extras[from]);
        for (ColumnKeys* keys : sortedKeys)
            keys->rows[to] = keys->rows[from];
    };
    const auto put = [&](size_t row) {
        for (size_t col = 0; col < width; ++col)
            texts[row * width + col] = heldTexts[col];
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
        // With one fixed row and order {3, 1, 2}, rows A B C: A is held, C moves to the first
        // place, B to the third, and A is put in the second, giving C A B.
        hold(first + start);
        while (from != start) {
            move(first + at, first + from);
            at = from;
            // Marks the row as settled, so that the outer loop does not run the same cycle again
            // from here.
            done[at] = true;
            from = static_cast<size_t>(order[at]) - first;
        }
        put(first + at);
    }
    if (!order.empty() && m_cols > 0)
        TellDataChanged(0, 0, static_cast<int>(order.size()) - 1, static_cast<int>(m_cols - 1));
}

// Adds or removes rows at the end only. The callers tell Qt, as SetFixedRows needs this without a
// signal.
void CFlexGridModel::ResizeRows(long rows)
{
    m_texts.Resize(static_cast<size_t>(std::max(rows, 0L)) * static_cast<size_t>(m_cols));
    m_extras.resize(static_cast<size_t>(rows));
    // Kept keys stay right: the rows that stay keep their texts, and new rows are empty.
    for (auto& keys : m_keys) {
        // Compared with the old m_rows, which is why m_rows is set last.
        if (keys.rows.size() == static_cast<size_t>(m_rows))
            keys.rows.resize(static_cast<size_t>(rows));
        else
            keys.clear();
    }
    m_rows = rows;
}

void CFlexGridModel::ForgetDataTexts()
{
    m_texts.ForgetFrom(static_cast<size_t>(m_grid->m_fixedRows) * static_cast<size_t>(m_cols));
}

// Takes model rows. While holding, changes are merged into the one rectangle around them: cells
// (2, 1) and (5, 3) become rows 2 to 5 and columns 1 to 3, cells between included.
void CFlexGridModel::TellDataChanged(int topRow, int leftCol, int bottomRow, int rightCol)
{
    if (!m_holding) {
        emit dataChanged(index(topRow, leftCol), index(bottomRow, rightCol));
        return;
    }
    // -1 marks that nothing is held yet; taken into the minimum below it would always win.
    if (m_heldTop < 0) {
        m_heldTop = topRow;
        m_heldBottom = bottomRow;
        m_heldLeft = leftCol;
        m_heldRight = rightCol;
        return;
    }
    m_heldTop = std::min(m_heldTop, topRow);
    m_heldBottom = std::max(m_heldBottom, bottomRow);
    m_heldLeft = std::min(m_heldLeft, leftCol);
    m_heldRight = std::max(m_heldRight, rightCol);
}

void CFlexGridModel::TellHeaderChanged(int first, int last)
{
    if (!m_holding) {
        emit headerDataChanged(Qt::Horizontal, first, last);
        return;
    }
    // The first section needs the test for -1, the last does not, as any real section is greater.
    m_heldFirstHeader = m_heldFirstHeader < 0 ? first : std::min(m_heldFirstHeader, first);
    m_heldLastHeader = std::max(m_heldLastHeader, last);
}

void CFlexGridModel::HoldChanges()
{
    // A flag, not a count: one ReleaseChanges ends the holding however often it was begun.
    m_holding = true;
}

void CFlexGridModel::ReleaseChanges()
{
    // Reset before the signals, so that a change made by a slot goes out at once.
    m_holding = false;
    // Rows or columns may have gone since a change was held.
    const int rows = rowCount(QModelIndex()), cols = columnCount(QModelIndex());
    // Held rows 2 to 9 with 6 rows left are told as 2 to 5; if the top row is gone too, nothing is
    // told.
    if (m_heldTop >= 0 && m_heldTop < rows && m_heldLeft < cols)
        emit dataChanged(index(m_heldTop, m_heldLeft),
                         index(std::min(m_heldBottom, rows - 1), std::min(m_heldRight, cols - 1)));
    if (m_heldFirstHeader >= 0 && m_heldFirstHeader < cols)
        emit headerDataChanged(Qt::Horizontal, m_heldFirstHeader, std::min(m_heldLastHeader, cols - 1));
    m_heldTop = m_heldBottom = m_heldLeft = m_heldRight = -1;
    m_heldFirstHeader = m_heldLastHeader = -1;
}

// Takes a stored row: a fixed one is reported as a header section, a data row as a cell with the
// fixed rows subtracted.
void CFlexGridModel::Changed(long row, long col)
{
    const long fixed = m_grid->m_fixedRows;
    if (row < fixed)
        TellHeaderChanged(static_cast<int>(col), static_cast<int>(col));
    else
        TellDataChanged(static_cast<int>(row - fixed), static_cast<int>(col), static_cast<int>(row - fixed),
                        static_cast<int>(col));
}
