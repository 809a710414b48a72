// The grid's cells (CFlexGridModel) and the reading of numbers and dates that its sort keys need.
#include "gui/FlexGridModel.h"

#include "platform/Amount.h"

#include <QDate>

#include <unicode/ucol.h>

#include <algorithm>

namespace {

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

}  // namespace

namespace flexgrid {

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

}  // namespace flexgrid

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
    size_t AppendKey(const QString& text, flexgrid::GridArray<unsigned char>& arena) const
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
    return Text(index.row() + m_grid->m_fixedRows, index.column());
}

QVariant CFlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_cols)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_grid->m_fixedRows > 0 ? Text(0, section) : QString();
    if (role == Qt::TextAlignmentRole)
        return m_headerAlignment[static_cast<size_t>(section)];
    return QVariant();
}

void CFlexGridModel::SetRows(long rows)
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

void CFlexGridModel::SetFixedRows(long fixed)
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

void CFlexGridModel::Clear()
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

const CFlexGridModel::ColumnKeys& CFlexGridModel::Keys(long col, const QCollator& collator)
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
        else if (flexgrid::ParseNumber(text, key.value))
            key.kind = 1;
        else if (flexgrid::ParseDate(text, key.value))
            key.kind = 2;
        else {
            key.kind = 3;
            key.offset = keys.arena.size();
            key.length = static_cast<uint32_t>(collation.AppendKey(text, keys.arena));
        }
    }
    return keys;
}

void CFlexGridModel::Reorder(const std::vector<long>& order)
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

void CFlexGridModel::ResizeRows(long rows)
{
    m_texts.resize(static_cast<size_t>(rows) * static_cast<size_t>(m_cols));
    m_extras.resize(static_cast<size_t>(rows));
    m_rows = rows;
    for (auto& keys : m_keys)
        keys.clear();
}

void CFlexGridModel::Changed(long row, long col)
{
    const long fixed = m_grid->m_fixedRows;
    if (row < fixed)
        emit headerDataChanged(Qt::Horizontal, static_cast<int>(col), static_cast<int>(col));
    else
        TellDataChanged(static_cast<int>(row - fixed), static_cast<int>(col), static_cast<int>(row - fixed),
                        static_cast<int>(col));
}
