// CFlexGrid: sorting the data rows, generically, through the Compare signal or by a header click.
#include "gui/FlexGrid.h"

#include "gui/FlexGridModel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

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

}  // namespace

// --- sorting -----------------------------------------------------------------------------------------

std::vector<long> CFlexGrid::SortedRows(short sort)
{
    std::vector<long> rows;
    if (sort == SortCustom) {
        rows.reserve(static_cast<size_t>(Rows() - m_fixedRows));
        for (long row = m_fixedRows; row < Rows(); ++row)
            rows.push_back(row);
        MergeSort(rows, [this](long a, long b) {
            short cmp = 0;
            emit Compare(a, b, &cmp);
            return static_cast<int>(cmp);
        });
        return rows;
    }
    // The collation works once per text, not on every comparison: comparing its keys is a byte compare.
    // The rows are put in groups by kind first (empty cells, numbers, dates, texts; descending the other
    // way round), each group in row order, so that a comparison within a group need not look at kinds.
    // An entry carries the next 8 bytes of its key, so that most comparisons stay inside the entries;
    // rows whose bytes so far are equal are sorted again on their next 8 bytes, run by run, until their
    // keys end. Equal rows keep their order in both directions (the row number decides last). Numbers and
    // dates carry their value in those 8 bytes, so that an entry takes 16 bytes: a long list sorts
    // without a second copy of its keys.
    const CFlexGridModel::ColumnKeys& keys = m_model->Keys(m_col, m_collator);
    struct Entry {
        uint64_t prefix;  // texts: the key's bytes from depth on, big-endian, zeros past its end; else the value
        uint32_t row;
        uint32_t length;  // texts: the key's length
    };
    // A value's bits as an unsigned number in the value's order (zero of either sign the same).
    const auto valueBits = [](double value) {
        uint64_t bits = 0;
        value = value == 0 ? 0.0 : value;
        std::memcpy(&bits, &value, sizeof bits);
        return (bits >> 63) != 0 ? ~bits : bits | (uint64_t(1) << 63);
    };
    const bool ascending = sort != SortDescending;
    const size_t count = static_cast<size_t>(Rows() - m_fixedRows);
    size_t kindCount[4] = {};
    for (long row = m_fixedRows; row < Rows(); ++row)
        ++kindCount[keys.rows[static_cast<size_t>(row)].kind & 3];
    size_t groupStart[4] = {};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const int kind = ascending ? i : 3 - i;
        groupStart[kind] = start;
        start += kindCount[kind];
    }
    flexgrid::GridArray<Entry> entries(count);
    {
        size_t next[4] = {groupStart[0], groupStart[1], groupStart[2], groupStart[3]};
        for (long row = m_fixedRows; row < Rows(); ++row) {
            const CFlexGridModel::SortKey& key = keys.rows[static_cast<size_t>(row)];
            const int kind = key.kind & 3;
            const uint64_t prefix = kind == 1 || kind == 2 ? valueBits(key.value) : 0;
            entries[next[kind]++] = Entry{prefix, static_cast<uint32_t>(row), kind == 3 ? key.length : 0};
        }
    }
    const auto group = [&](int kind) {
        const auto first = entries.begin() + static_cast<std::ptrdiff_t>(groupStart[kind]);
        return std::make_pair(first, first + static_cast<std::ptrdiff_t>(kindCount[kind]));
    };
    // Numbers and dates by value; empty cells stay in row order.
    for (const int kind : {1, 2}) {
        const auto [first, last] = group(kind);
        std::sort(first, last, [ascending](const Entry& x, const Entry& y) {
            return x.prefix != y.prefix ? (x.prefix < y.prefix) == ascending : x.row < y.row;
        });
    }
    // Texts whose prefixes are equal: a key that ends within them comes before a longer one (as a byte
    // compare of the whole keys has it); two that go on are left to the next round.
    const unsigned char* arena = keys.arena.data();
    size_t depth = 0;
    const auto load = [arena, &keys](Entry& e, size_t from) {
        const size_t offset = keys.rows[e.row].offset;
        uint64_t prefix = 0;
        for (size_t i = 0; i < 8; ++i)
            prefix = (prefix << 8) | (from + i < e.length ? arena[offset + from + i] : 0u);
        e.prefix = prefix;
    };
    const auto compare = [ascending, &depth](const Entry& x, const Entry& y) {
        if (x.prefix != y.prefix)
            return (x.prefix < y.prefix) == ascending;
        if ((x.length <= depth + 8 || y.length <= depth + 8) && x.length != y.length)
            return (x.length < y.length) == ascending;
        return x.row < y.row;
    };
    const auto goesOn = [&depth](const Entry& x, const Entry& y) {
        return x.prefix == y.prefix && x.length > depth + 8 && y.length > depth + 8;
    };
    // The runs still to sort from a depth on: [first, last), the texts at depth 0 to begin with.
    struct Run {
        size_t first, last, depth;
    };
    std::vector<Run> runs;
    if (kindCount[3] > 1)
        runs.push_back(Run{groupStart[3], groupStart[3] + kindCount[3], 0});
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
    rows.reserve(entries.size());
    for (const Entry& e : entries)
        rows.push_back(e.row);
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

std::unordered_map<long, long> CFlexGrid::RowsWithNumbers(long col, const std::vector<long>& numbers)
{
    std::unordered_map<long, long> rows;
    if (col < 0 || col >= Cols() || numbers.empty())
        return rows;
    const CFlexGridModel::ColumnKeys& keys = m_model->Keys(col, m_collator);
    for (long row = m_fixedRows; row < Rows(); ++row) {
        const CFlexGridModel::SortKey& key = keys.rows[static_cast<size_t>(row)];
        if (key.kind != 1 || key.value != static_cast<double>(static_cast<long>(key.value)))
            continue;
        if (const long number = static_cast<long>(key.value); std::binary_search(numbers.begin(), numbers.end(), number))
            rows.emplace(number, row);
    }
    return rows;
}

long CFlexGrid::SortIntoRowsAbove(long row, short sort, const std::function<bool(long a, long b)>& earlier)
{
    if (row < m_fixedRows || row >= Rows() || m_col < 0 || m_col >= Cols() ||
        (sort != SortAscending && sort != SortDescending))
        return row;
    const CFlexGridModel::ColumnKeys& keys = m_model->Keys(m_col, m_collator);
    const int direction = sort == SortDescending ? -1 : 1;
    // As SortedRows orders two rows: kinds, then values or the keys' bytes (a key that ends first first).
    const auto compare = [&keys](const CFlexGridModel::SortKey& x, const CFlexGridModel::SortKey& y) {
        if (x.kind != y.kind)
            return x.kind < y.kind ? -1 : 1;
        if (x.kind == 1 || x.kind == 2)
            return x.value < y.value ? -1 : (y.value < x.value ? 1 : 0);
        if (x.kind != 3)
            return 0;
        const int bytes = std::memcmp(keys.Bytes(x), keys.Bytes(y), std::min(x.length, y.length));
        if (bytes != 0)
            return bytes < 0 ? -1 : 1;
        return x.length < y.length ? -1 : (y.length < x.length ? 1 : 0);
    };
    const CFlexGridModel::SortKey& moving = keys.rows[static_cast<size_t>(row)];
    long low = m_fixedRows, high = row;
    while (low < high) {
        const long middle = low + (high - low) / 2;
        const int cmp = compare(moving, keys.rows[static_cast<size_t>(middle)]) * direction;
        if (cmp < 0 || (cmp == 0 && earlier(row, middle)))
            high = middle;
        else
            low = middle + 1;
    }
    m_model->MoveRow(row, low);
    return low;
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
