// The grid's cells (CFlexGridModel) and the reading of numbers and dates that its sort keys need.
#include "gui/FlexGridModel.h"

#include "platform/Amount.h"

#include <QDate>

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <map>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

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
//
// Texts of Latin-1 characters (names, most of the lists' texts) take a shorter way: the collation
// elements of each such character are asked of the library once, and a text's key is its characters'
// primary weights, a separator and their secondary weights, each weight as its rank among the weights of
// those characters (one byte). Compared byte by byte these keys order texts as the collation compares
// them level by level, equal texts equal. A column whose texts are not all of such characters gets the
// library's keys throughout: keys of the two kinds do not compare with each other.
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
        // The short way knows two levels, digits one by one and punctuation as letters.
        if (collator.caseSensitivity() == Qt::CaseInsensitive && !collator.numericMode() && !collator.ignorePunctuation())
            m_latin = LatinWeights(m_collator);
    }
    ~CFlexGridCollation()
    {
        if (m_collator)
            ucol_close(m_collator);
    }
    CFlexGridCollation(const CFlexGridCollation&) = delete;
    CFlexGridCollation& operator=(const CFlexGridCollation&) = delete;

    // Appends the key of text to arena; its length (0 without a collator).
    size_t AppendKey(QStringView text, flexgrid::StoreArray<unsigned char>& arena) const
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

    // Whether text can take the short way: Latin-1 characters that the library weighs one by one.
    bool HasShortKey(QStringView text) const
    {
        size_t primaries = 0;
        return ShortKeyLength(text.utf16(), static_cast<size_t>(text.size()), primaries) > 0;
    }

    // The length of the short key of the n characters at chars (UTF-16, or Latin-1 a byte a character),
    // 0 when they have none (see HasShortKey); its primary weights' count into primaries.
    template <typename Code>
    size_t ShortKeyLength(const Code* chars, size_t n, size_t& primaries) const
    {
        if (!m_latin)
            return 0;
        size_t secondaries = 0;
        primaries = 0;
        unsigned before = 0;
        for (size_t i = 0; i < n; ++i) {
            const unsigned code = chars[i];
            if (code > 0xFF || !m_latin->chars[code].usable || (before != 0 && m_latin->contracted[before][code]))
                return 0;
            const Char& c = m_latin->chars[code];
            primaries += c.primaryCount;
            secondaries += c.secondaryCount;
            before = code;
        }
        return primaries + 1 + secondaries;
    }

    // Writes the short key of characters that have one (ShortKeyLength, which gave primaries) at out.
    template <typename Code>
    void WriteShortKey(const Code* chars, size_t n, size_t primaries, unsigned char* out) const
    {
        unsigned char* primary = out;
        unsigned char* secondary = out + primaries + 1;
        out[primaries] = kLevelSeparator;
        for (size_t i = 0; i < n; ++i) {
            const Char& c = m_latin->chars[static_cast<unsigned>(chars[i])];
            for (uint8_t k = 0; k < c.primaryCount; ++k)
                *primary++ = c.primary[k];
            for (uint8_t k = 0; k < c.secondaryCount; ++k)
                *secondary++ = c.secondary[k];
        }
    }

    // Appends the short key of a text for which HasShortKey holds; its length.
    size_t AppendShortKey(QStringView text, flexgrid::StoreArray<unsigned char>& arena) const
    {
        const size_t at = arena.size();
        const auto* chars = text.utf16();
        const auto n = static_cast<size_t>(text.size());
        size_t primaries = 0;
        const size_t length = ShortKeyLength(chars, n, primaries);
        arena.resize(at + length);
        WriteShortKey(chars, n, primaries, arena.data() + at);
        return length;
    }

private:
    static constexpr unsigned char kLevelSeparator = 1;
    static constexpr int kMaxWeights = 8;
    // A character's weights as ranks (kLevelSeparator + 1 and up).
    struct Char {
        bool usable = false;
        bool contracted = false;  // a contraction of its own: not weighed
        uint8_t primaryCount = 0;
        uint8_t secondaryCount = 0;
        unsigned char primary[kMaxWeights] = {};
        unsigned char secondary[kMaxWeights] = {};
    };
    struct Latin {
        Char chars[256];
        // Pairs that begin a contraction of Latin-1 characters (the locale's "l·"): weighed together.
        bool contracted[256][256] = {};
    };

    // The weights of the Latin-1 characters under collator, or none when they do not fit the short way.
    static std::unique_ptr<Latin> LatinWeights(UCollator* collator)
    {
        auto latin = std::make_unique<Latin>();
        // A text with the first two characters of a contraction of Latin-1 characters goes the long way.
        UErrorCode status = U_ZERO_ERROR;
        USet* contractions = uset_openEmpty();
        ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
        if (U_FAILURE(status)) {
            uset_close(contractions);
            return nullptr;
        }
        const int32_t items = uset_getItemCount(contractions);
        for (int32_t i = 0; i < items; ++i) {
            UChar32 start = 0, end = 0;
            UChar text[64];
            UErrorCode itemStatus = U_ZERO_ERROR;
            const int32_t length = uset_getItem(contractions, i, &start, &end, text, 64, &itemStatus);
            if (length <= 0 || U_FAILURE(itemStatus))
                continue;
            bool inLatin1 = true;
            for (int32_t k = 0; k < length; ++k)
                inLatin1 = inLatin1 && text[k] <= 0xFF;
            if (!inLatin1)
                continue;
            if (length == 1)
                latin->chars[text[0]].contracted = true;
            else
                latin->contracted[text[0]][text[1]] = true;
        }
        uset_close(contractions);

        // Each character's collation elements: 32-bit primaries and 16-bit secondaries (a continuation
        // element carries the lower halves of the one before it).
        struct Weights {
            std::vector<uint32_t> primaries;
            std::vector<uint32_t> secondaries;
            bool usable = false;
        };
        std::vector<Weights> weights(256);
        std::vector<uint32_t> allPrimaries, allSecondaries;
        for (int ch = 0; ch < 256; ++ch) {
            if (latin->chars[ch].contracted)
                continue;
            const UChar text = static_cast<UChar>(ch);
            status = U_ZERO_ERROR;
            UCollationElements* elements = ucol_openElements(collator, &text, 1, &status);
            if (U_FAILURE(status))
                return nullptr;
            std::vector<std::pair<uint32_t, uint32_t>> ces;  // primary, secondary
            for (int32_t ce = ucol_next(elements, &status); ce != UCOL_NULLORDER && U_SUCCESS(status);
                 ce = ucol_next(elements, &status)) {
                const auto bits = static_cast<uint32_t>(ce);
                if ((bits & 0xC0) == 0xC0 && !ces.empty()) {
                    ces.back().first |= bits >> 16;
                    ces.back().second |= (bits >> 8) & 0xFF;
                } else {
                    ces.emplace_back(bits & 0xFFFF0000u, bits & 0xFF00u);
                }
            }
            ucol_closeElements(elements);
            if (U_FAILURE(status))
                return nullptr;
            Weights& w = weights[static_cast<size_t>(ch)];
            for (const auto& [primary, secondary] : ces) {
                if (primary != 0)
                    w.primaries.push_back(primary);
                if (secondary != 0)
                    w.secondaries.push_back(secondary);
            }
            w.usable = w.primaries.size() <= kMaxWeights && w.secondaries.size() <= kMaxWeights;
            if (!w.usable)
                continue;
            allPrimaries.insert(allPrimaries.end(), w.primaries.begin(), w.primaries.end());
            allSecondaries.insert(allSecondaries.end(), w.secondaries.begin(), w.secondaries.end());
        }
        const auto ranks = [](std::vector<uint32_t>& all) {
            std::sort(all.begin(), all.end());
            all.erase(std::unique(all.begin(), all.end()), all.end());
            return all.size() <= 255u - kLevelSeparator;
        };
        if (!ranks(allPrimaries) || !ranks(allSecondaries))
            return nullptr;
        const auto rankOf = [](const std::vector<uint32_t>& all, uint32_t weight) {
            return static_cast<unsigned char>(kLevelSeparator + 1 +
                                              (std::lower_bound(all.begin(), all.end(), weight) - all.begin()));
        };
        for (size_t ch = 0; ch < 256; ++ch) {
            const Weights& w = weights[ch];
            Char& c = latin->chars[ch];
            c.usable = w.usable;
            if (!c.usable)
                continue;
            c.primaryCount = static_cast<uint8_t>(w.primaries.size());
            c.secondaryCount = static_cast<uint8_t>(w.secondaries.size());
            for (size_t i = 0; i < w.primaries.size(); ++i)
                c.primary[i] = rankOf(allPrimaries, w.primaries[i]);
            for (size_t i = 0; i < w.secondaries.size(); ++i)
                c.secondary[i] = rankOf(allSecondaries, w.secondaries[i]);
        }
        return latin;
    }

    UCollator* m_collator = nullptr;
    std::unique_ptr<Latin> m_latin;
};

namespace {

// The collation of a collator's settings, made once for every grid of the process: weighing the Latin-1
// characters asks the library for all its contractions, which takes longer than keying a long column.
// Grids live in the window thread only.
std::shared_ptr<const CFlexGridCollation> CollationFor(const QCollator& collator)
{
    static std::map<QString, std::shared_ptr<const CFlexGridCollation>> made;
    const QString settings = collator.locale().bcp47Name() + QLatin1Char('|') +
                             QString::number(int(collator.caseSensitivity())) +
                             QString::number(int(collator.numericMode())) +
                             QString::number(int(collator.ignorePunctuation()));
    auto& collation = made[settings];
    if (!collation)
        collation = std::make_shared<const CFlexGridCollation>(collator);
    return collation;
}

}  // namespace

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
    GridArray<TextRef> texts(static_cast<size_t>(m_rows) * static_cast<size_t>(cols));
    for (long row = 0; row < m_rows; ++row) {
        for (long col = 0; col < keep; ++col)
            texts[static_cast<size_t>(row * cols + col)] = m_texts[Cell(row, col)];
        for (long col = keep; col < m_cols; ++col)
            Forget(m_texts[Cell(row, col)]);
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
        TellHeaderChanged(0, static_cast<int>(m_cols - 1));
}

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
    if (keys.rows.size() == static_cast<size_t>(m_rows))
        return keys;
    if (!m_collation)
        m_collation = CollationFor(collator);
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
        if (KindOf(text, key) == 3 && shortKeys) {
            size_t primaries = 0;
            const size_t length = collation.ShortKeyLength(text.utf16(), static_cast<size_t>(text.size()), primaries);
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
    keys.arena.resize(room);
    unsigned char* out = keys.arena.data();
    size_t at = 0;
    for (long row = 0; row < m_rows; ++row) {
        SortKey& key = keys.rows[static_cast<size_t>(row)];
        if (key.kind != 3)
            continue;
        const TextRef text = m_texts[Cell(row, col)];
        const size_t length = LengthOf(text);
        const size_t primaries = key.offset;
        if (text.Wide())
            collation.WriteShortKey(m_chars.data() + text.Offset(), length, primaries, out + at);
        else
            collation.WriteShortKey(reinterpret_cast<const unsigned char*>(m_latin1.data()) + text.Offset(), length,
                                    primaries, out + at);
        key.offset = at;
        at += key.length;
    }
    return keys;
}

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

void CFlexGridModel::AppendKey(ColumnKeys& keys, QStringView text, SortKey& key) const
{
    key.offset = keys.arena.size();
    key.length = static_cast<uint32_t>(keys.shortKeys ? m_collation->AppendShortKey(text, keys.arena)
                                                      : m_collation->AppendKey(text, keys.arena));
}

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

void CFlexGridModel::MoveRow(long from, long to)
{
    const long fixed = m_grid->m_fixedRows;
    if (from == to || from < fixed || to < fixed || from >= m_rows || to >= m_rows)
        return;
    const auto rotate = [from, to](auto& items, size_t width) {
        const size_t low = static_cast<size_t>(std::min(from, to)) * width;
        const size_t high = static_cast<size_t>(std::max(from, to) + 1) * width;
        if (from > to)
            std::rotate(items.begin() + low, items.begin() + high - width, items.begin() + high);
        else
            std::rotate(items.begin() + low, items.begin() + low + width, items.begin() + high);
    };
    rotate(m_texts, static_cast<size_t>(m_cols));
    rotate(m_extras, 1);
    for (auto& keys : m_keys)
        if (keys.rows.size() == static_cast<size_t>(m_rows))
            rotate(keys.rows, 1);
    if (m_cols > 0)
        TellDataChanged(static_cast<int>(std::min(from, to) - fixed), 0, static_cast<int>(std::max(from, to) - fixed),
                        static_cast<int>(m_cols - 1));
}

void CFlexGridModel::Reorder(const std::vector<long>& order)
{
    const long fixed = m_grid->m_fixedRows;
    const size_t width = static_cast<size_t>(m_cols);
    std::vector<ColumnKeys*> sortedKeys;
    for (auto& keys : m_keys)
        if (keys.rows.size() == static_cast<size_t>(m_rows))
            sortedKeys.push_back(&keys);
    std::vector<TextRef> heldTexts(width);
    std::unique_ptr<Extra[]> heldExtras;
    std::vector<SortKey> heldKeys(sortedKeys.size());
    const auto hold = [&](size_t row) {
        for (size_t col = 0; col < width; ++col)
            heldTexts[col] = m_texts[row * width + col];
        heldExtras = std::move(m_extras[row]);
        for (size_t k = 0; k < sortedKeys.size(); ++k)
            heldKeys[k] = sortedKeys[k]->rows[row];
    };
    const auto move = [&](size_t to, size_t from) {
        for (size_t col = 0; col < width; ++col)
            m_texts[to * width + col] = m_texts[from * width + col];
        m_extras[to] = std::move(m_extras[from]);
        for (ColumnKeys* keys : sortedKeys)
            keys->rows[to] = keys->rows[from];
    };
    const auto put = [&](size_t row) {
        for (size_t col = 0; col < width; ++col)
            m_texts[row * width + col] = heldTexts[col];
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
    for (size_t cell = static_cast<size_t>(std::max(rows, 0L)) * static_cast<size_t>(m_cols); cell < m_texts.size(); ++cell)
        Forget(m_texts[cell]);
    m_texts.resize(static_cast<size_t>(rows) * static_cast<size_t>(m_cols));
    m_extras.resize(static_cast<size_t>(rows));
    // Kept keys stay right: the rows that stay keep their texts, and new rows are empty.
    for (auto& keys : m_keys) {
        if (keys.rows.size() == static_cast<size_t>(m_rows))
            keys.rows.resize(static_cast<size_t>(rows));
        else
            keys.clear();
    }
    m_rows = rows;
}

QString CFlexGridModel::TextString(long row, long col) const
{
    const TextRef text = m_texts[Cell(row, col)];
    const auto length = static_cast<qsizetype>(LengthOf(text));
    if (length == 0)
        return QString();
    if (text.Wide())
        return QString(reinterpret_cast<const QChar*>(m_chars.data() + text.Offset()), length);
    return QString::fromLatin1(m_latin1.data() + text.Offset(), length);
}

std::string CFlexGridModel::TextUtf8(long row, long col) const
{
    const TextRef text = m_texts[Cell(row, col)];
    const size_t length = LengthOf(text);
    if (length == 0)
        return std::string();
    if (text.Wide())
        return QStringView(m_chars.data() + text.Offset(), static_cast<qsizetype>(length)).toUtf8().toStdString();
    std::string utf8;
    utf8.reserve(length);
    for (const char byte : std::string_view(m_latin1.data() + text.Offset(), length)) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

void CFlexGridModel::Store(size_t cell, QStringView text)
{
    Forget(m_texts[cell]);
    if (text.isEmpty())
        return;
    // A text out of the store itself (a cell copied to another) is taken aside before the store moves.
    const char16_t* chars = text.utf16();
    if (!m_chars.empty() && chars >= m_chars.data() && chars < m_chars.data() + m_chars.size()) {
        const QString copy = text.toString();
        Store(cell, copy);
        return;
    }
    // Most texts are Latin-1: narrowed as they are looked at, four characters at a time. A character
    // beyond takes the text to the UTF-16 store.
    const auto length = static_cast<size_t>(text.size());
    MakeRoom(false, length);
    size_t at = m_latin1.size();
    m_latin1.resize(at + length);
    char* out = m_latin1.data() + at;
    size_t i = 0;
    for (uint64_t four = 0; i + 4 <= length; i += 4) {
        std::memcpy(&four, chars + i, sizeof four);
        if ((four & 0xFF00FF00FF00FF00u) != 0)
            break;
        for (size_t k = 0; k < 4; ++k)
            out[i + k] = static_cast<char>(chars[i + k]);
    }
    for (; i < length && chars[i] <= 0xFF; ++i)
        out[i] = static_cast<char>(chars[i]);
    if (i == length) {
        Place(m_texts[cell], at, length, false);
        return;
    }
    m_latin1.resize(at);
    MakeRoom(true, length);
    at = m_chars.size();
    m_chars.insert(m_chars.end(), chars, chars + length);
    Place(m_texts[cell], at, length, true);
}

bool CFlexGridModel::StoreLatin1(TextRef& ref, std::string_view text)
{
    // Each character below 0x100 is one byte (ASCII) or two: 0xC2 or 0xC3, then a byte 0x80 to 0xBF.
    // Anything else (another character, a broken sequence) goes to the decoder, which knows what to make
    // of it. Most texts of a list are ASCII throughout: their beginning in ASCII is found eight bytes at
    // a time and copied as it stands.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t ascii = 0;
    for (uint64_t word = 0; ascii + sizeof word <= size; ascii += sizeof word) {
        std::memcpy(&word, bytes + ascii, sizeof word);
        if ((word & 0x8080808080808080u) != 0)
            break;
    }
    while (ascii < size && bytes[ascii] < 0x80)
        ++ascii;
    size_t length = ascii;
    for (size_t i = ascii; i < size; ++i, ++length) {
        if (bytes[i] < 0x80)
            continue;
        if ((bytes[i] != 0xC2 && bytes[i] != 0xC3) || i + 1 == size || (bytes[i + 1] & 0xC0) != 0x80)
            return false;
        ++i;
    }
    MakeRoom(false, length);
    const size_t at = m_latin1.size();
    m_latin1.resize(at + length);
    char* out = m_latin1.data() + at;
    std::memcpy(out, bytes, ascii);
    out += ascii;
    for (size_t i = ascii; i < size; ++i) {
        if (bytes[i] < 0x80) {
            *out++ = static_cast<char>(bytes[i]);
        } else {
            *out++ = static_cast<char>(((bytes[i] & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            ++i;
        }
    }
    Place(ref, at, length, false);
    return true;
}

void CFlexGridModel::FillTextUtf8(long row, long col, std::string_view text)
{
    TextRef& ref = m_texts[Cell(row, col)];
    Forget(ref);
    Filled(row, col);
    if (text.empty() || StoreLatin1(ref, text))
        return;
    // A UTF-8 text has at least as many bytes as its UTF-16 form has characters.
    MakeRoom(true, text.size());
    const size_t at = m_chars.size();
    m_chars.resize(at + text.size());
    auto* start = reinterpret_cast<QChar*>(m_chars.data() + at);
    const QChar* end = m_utf8.appendToBuffer(start, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    const auto length = static_cast<size_t>(end - start);
    m_chars.resize(at + length);
    if (length == 0)
        return;
    Place(ref, at, length, true);
}

void CFlexGridModel::ForgetDataTexts()
{
    // Only the header's texts are left to pack, which counts the characters left in each store and
    // keeps the lengths of the long ones among them.
    const size_t first = std::min(static_cast<size_t>(m_grid->m_fixedRows) * static_cast<size_t>(m_cols), m_texts.size());
    std::fill(m_texts.begin() + static_cast<std::ptrdiff_t>(first), m_texts.end(), TextRef());
    Pack(first);
}

void CFlexGridModel::Pack(size_t cells)
{
    // Texts never share characters: moved down in the order they lie, each lands on room already read.
    // Long texts keep their lengths under their new places.
    std::unordered_map<uint64_t, size_t> longLengths;
    cells = std::min(cells, m_texts.size());
    const auto pack = [this, cells, &longLengths](auto& store, bool wide) {
        std::vector<TextRef*> live;
        for (size_t cell = 0; cell < cells; ++cell)
            if (TextRef& text = m_texts[cell]; text.ShortLength() > 0 && text.Wide() == wide)
                live.push_back(&text);
        std::sort(live.begin(), live.end(), [](const TextRef* a, const TextRef* b) { return a->Offset() < b->Offset(); });
        size_t at = 0;
        for (TextRef* text : live) {
            const size_t length = LengthOf(*text);
            if (text->Offset() != at)
                std::memmove(store.data() + at, store.data() + text->Offset(), length * sizeof(store[0]));
            *text = TextRef(at, length, wide);
            if (length >= TextRef::kLongText)
                longLengths[text->Place()] = length;
            at += length;
        }
        store.resize(at);
        return at;
    };
    m_liveChars = pack(m_chars, true);
    m_liveLatin1 = pack(m_latin1, false);
    m_longLengths.swap(longLengths);
}

void CFlexGridModel::TellDataChanged(int topRow, int leftCol, int bottomRow, int rightCol)
{
    if (!m_holding) {
        emit dataChanged(index(topRow, leftCol), index(bottomRow, rightCol));
        return;
    }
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
    m_heldFirstHeader = m_heldFirstHeader < 0 ? first : std::min(m_heldFirstHeader, first);
    m_heldLastHeader = std::max(m_heldLastHeader, last);
}

void CFlexGridModel::HoldChanges()
{
    m_holding = true;
}

void CFlexGridModel::ReleaseChanges()
{
    m_holding = false;
    // Rows or columns may have gone since a change was held.
    const int rows = rowCount(QModelIndex()), cols = columnCount(QModelIndex());
    if (m_heldTop >= 0 && m_heldTop < rows && m_heldLeft < cols)
        emit dataChanged(index(m_heldTop, m_heldLeft),
                         index(std::min(m_heldBottom, rows - 1), std::min(m_heldRight, cols - 1)));
    if (m_heldFirstHeader >= 0 && m_heldFirstHeader < cols)
        emit headerDataChanged(Qt::Horizontal, m_heldFirstHeader, std::min(m_heldLastHeader, cols - 1));
    m_heldTop = m_heldBottom = m_heldLeft = m_heldRight = -1;
    m_heldFirstHeader = m_heldLastHeader = -1;
}

void CFlexGridModel::Changed(long row, long col)
{
    const long fixed = m_grid->m_fixedRows;
    if (row < fixed)
        TellHeaderChanged(static_cast<int>(col), static_cast<int>(col));
    else
        TellDataChanged(static_cast<int>(row - fixed), static_cast<int>(col), static_cast<int>(row - fixed),
                        static_cast<int>(col));
}
