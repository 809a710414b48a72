/*
 * Holds a table in memory as one flat run of cells plus the start index of each row, with dates,
 * texts and binaries kept in append-only blocks that the cells point into. Access by name or
 * number first moves the column cursor, then turns it into a cell pointer for the row under the
 * row cursor, so a current row has to exist before a value can be set or read. A setter records
 * the kind it stored, and the readers convert from that kind, not from the column's declared type.
 * The blocks are released together in Clear, or handed to another result set by AppendFrom.
 */
#include "dblib/Resultset.h"

#include "platform/TextCase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

// Text columns come as CHAR, VARCHAR or LONGVARCHAR depending on how the driver declares them, while a
// target defined with the type name STRING is LONGVARCHAR: all three hold the same text cell, so a text
// moves between any of them.
bool IsTextType(int type)
{
    return type == 1 || type == 12 || type == -1;
}

// Types outside the text group must be equal: a value of type 4 does not go into a column of type
// -5, while 12 goes into -1.
bool SameKind(int a, int b)
{
    return a == b || (IsTextType(a) && IsTextType(b));
}

// Reads the whole text (blanks and tabs around allowed) as an integer or, failing that, a floating value.
bool ParseResultNumber(std::string_view text, long long& integer, double& floating, bool& isFloating)
{
    // Text that is empty or holds nothing but blanks and tabs is no number, so the numeric getters
    // give their default for it.
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    std::size_t last = text.find_last_not_of(" \t") + 1;
    const char* begin = text.data() + first;
    const char* end = text.data() + last;
    // std::from_chars accepts no leading plus sign, so it is stepped over. A lone "+" is kept and
    // then fails both parses.
    if (*begin == '+' && end - begin > 1)
        ++begin;
    auto [pi, ei] = std::from_chars(begin, end, integer);
    // The parse must reach the end of the text: "12 kg" fails here and again below. "12.5" stops
    // at the point, having already put 12 into integer, so the caller must go by isFloating to
    // pick the value.
    if (ei == std::errc() && pi == end) {
        isFloating = false;
        return true;
    }
    // Integers too large for long long also arrive here: "99999999999999999999" is out of range
    // above and is read as about 1e20.
    auto [pf, ef] = std::from_chars(begin, end, floating);
    if (ef == std::errc() && pf == end) {
        isFloating = true;
        return true;
    }
    return false;
}

// std::to_chars ignores the locale and writes the shortest text that reads back as the same value
// of type T. A float of 0.1 therefore gives "0.1"; widened to double first, it would show the
// float's rounding error.
template <class T> std::string NumberText(T value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

} // namespace

CResultset::CResultset() = default;

// ---- Store ----

namespace {
// The first block is small, for the one row of a read by key; each next small block is four times
// larger, up to kBlockSize.
constexpr std::size_t kFirstBlockSize = 1024;
// With these constants the small blocks are 1, 4, 16 and 64 KB, and the fifth block is the first
// of 2 MB.
constexpr std::size_t kBlockSize = 64 * 1024;
// After this many small blocks the store goes on in large ones.
constexpr std::size_t kSmallBlocks = 4;
constexpr std::size_t kLargeBlockSize = std::size_t(2) << 20;
} // namespace

// The large flag records which allocator the bytes came from, since Clear has to give them back to
// the same one.
char* CResultset::Store::NewBlock(std::size_t n)
{
    const bool large = n >= LargeBuffers::kMinBytes;
    char* bytes = large ? static_cast<char*>(LargeBuffers::Take(n)) : new char[n];
    m_blocks.push_back(Block{bytes, large});
    return bytes;
}

// Hands out n bytes at the wanted alignment from the current block, or from a new one. Single
// values cannot be given back.
void* CResultset::Store::Allocate(std::size_t n, std::size_t align)
{
    // The bytes to skip up to the next aligned address: for an address ending at 5 past a multiple
    // of 8 and align 8 that is (8 - 5) % 8 = 3. The outer remainder turns a full 8 into 0 when the
    // address is aligned already.
    const std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(m_next) % align) % align;
    if (m_next && pad + n <= m_left) {
        char* at = m_next + pad;
        m_next = at + n;
        m_left -= pad + n;
        return at;
    }
    // The shift grows by two bits per block, which is the factor of four. Blocks made for a single
    // value and blocks taken over from another store count as well, so they bring the step to
    // large blocks forward.
    const std::size_t blockSize = m_blocks.size() < kSmallBlocks
                                      ? std::min(kBlockSize, kFirstBlockSize << (2 * m_blocks.size()))
                                      : kLargeBlockSize;
    // While the store is empty the limit is 1024 / 4, so a value of 257 bytes gets its own block.
    // This also bounds the waste: a block is left behind only when a request of at most a quarter
    // of the next block no longer fits.
    if (n > blockSize / 4) {
        // A large value gets a block of its own; the current block stays the one being filled.
        return NewBlock(n);
    }
    // The new block is used from its first byte without padding, so its start must already satisfy
    // align. Whatever was left in the previous block stays unused.
    char* block = NewBlock(blockSize);
    m_next = block + n;
    m_left = blockSize - n;
    return block;
}

// The date is built in place and no destructor runs for it when the blocks are released, so the
// stored type must not need one.
const COleDateTime* CResultset::Store::Date(const COleDateTime& value)
{
    return ::new (Allocate(sizeof(COleDateTime), alignof(COleDateTime))) COleDateTime(value);
}

const char* CResultset::Store::Bytes(const char* bytes, std::size_t n)
{
    // The extra byte is for the closing zero, which lets GetValuePtr hand a text out as a C
    // string. It is not part of the size kept in the cell.
    char* at = static_cast<char*>(Allocate(n + 1, 1));
    // An empty value may come with a null pointer (StoreBytes passes it on with n = 0), which
    // memcpy must not be given.
    if (n)
        std::memcpy(at, bytes, n);
    at[n] = 0;
    return at;
}

void CResultset::Store::Clear()
{
    for (const Block& block : m_blocks) {
        if (block.large)
            LargeBuffers::Give(block.bytes);
        else
            delete[] block.bytes;
    }
    // Swapping with an empty vector also frees the capacity, which clear() would keep. With no
    // blocks left, the sizes start again at 1 KB.
    std::vector<Block>().swap(m_blocks);
    // Without this reset the next Allocate would write into a block that has just been released.
    m_next = nullptr;
    m_left = 0;
}

void CResultset::Store::TakeFrom(Store& other)
{
    // Only the blocks change hands: this store goes on filling its own current block.
    m_blocks.insert(m_blocks.end(), other.m_blocks.begin(), other.m_blocks.end());
    // The other store must forget the blocks, or its own Clear would release them a second time
    // while cells here still point into them.
    other.m_blocks.clear();
    other.m_next = nullptr;
    other.m_left = 0;
}

CResultset::~CResultset()
{
    // In a destructor the virtual call runs this class's Clear, not that of a derived class.
    Clear();
}

// ---- Setters ----

CResultset::Cell* CResultset::NamedCell(const CSQLString& name)
{
    // Uses the cell cursor that FindColumn has just set. The pointer goes into m_cells, so it must
    // not be held across adding rows, which can move the array.
    return FindColumn(name) ? CellAt(m_cell) : nullptr;
}

CResultset::Cell* CResultset::NumberedCell(int column)
{
    return SetColumn(column) ? CellAt(m_cell) : nullptr;
}

// The setters do not compare the value with the column's declared type; the cell simply takes the
// kind of the setter. SetString on an integer column stores a text, which GetInt later parses. The
// comma expression stores first and then yields true.
bool CResultset::SetBool(const CSQLString& column, unsigned char value)
{
    Cell* c = NamedCell(column);
    return c ? (c->SetByte(Cell::kBool, value), true) : false;
}

bool CResultset::SetChar(const CSQLString& column, char value)
{
    Cell* c = NamedCell(column);
    return c ? (c->SetByte(Cell::kChar, static_cast<unsigned char>(value)), true) : false;
}

bool CResultset::SetShort(const CSQLString& column, short value)
{
    Cell* c = NamedCell(column);
    return c ? (c->SetShort(value), true) : false;
}

bool CResultset::SetInt(const CSQLString& column, int value)
{
    Cell* c = NamedCell(column);
    return c ? (c->SetInt(value), true) : false;
}

bool CResultset::SetLong(const CSQLString& column, long value)
{
    Cell* c = NamedCell(column);
    if (!c)
        return false;
    // CurrentType reads the header cursor, which NamedCell has just put on this column, so the
    // test must come after the lookup.
    if (CurrentType() == SqlType::kTimestamp)
        return SetDateTime(column, COleDateTime(static_cast<std::time_t>(value)));
    c->SetLong(value);
    return true;
}

bool CResultset::SetDouble(const CSQLString& column, double value)
{
    Cell* c = NamedCell(column);
    return c ? (c->SetDouble(value), true) : false;
}

bool CResultset::SetString(const CSQLString& column, const CSQLString& value)
{
    Cell* c = NamedCell(column);
    if (!c)
        return false;
    const char* text = value.c_str();
    StoreBytes(*c, Cell::kText, text, std::char_traits<char>::length(text)); // up to the first zero byte
    return true;
}

bool CResultset::SetDateTime(const CSQLString& column, const COleDateTime& value)
{
    Cell* c = NamedCell(column);
    return c ? (StoreDateTime(*c, value), true) : false;
}

bool CResultset::SetFloat(const CSQLString& column, float value)
{
    Cell* c = NamedCell(column);
    return c ? (c->SetFloat(value), true) : false;
}

bool CResultset::SetBinary(const CSQLString& column, const void* bytes, int count)
{
    Cell* c = NamedCell(column);
    if (!c)
        return false;
    // A count of zero or less, or a null pointer, stores an empty binary value and not a NULL:
    // GetValueSize then gives 0, not -1.
    StoreBytes(*c, Cell::kBinary, static_cast<const char*>(bytes), count > 0 ? static_cast<std::size_t>(count) : 0);
    return true;
}

// ---- Structure ----

int CResultset::GetColumnCount() const
{
    return m_hasHeader ? static_cast<int>(m_columns.size()) : -1;
}

bool CResultset::AddRows(int count)
{
    if (!m_hasHeader)
        return false;
    // A count of zero or less adds no row but still returns true when there is a header.
    for (int i = 0; i < count; ++i)
        AppendRow();
    return true;
}

bool CResultset::AddRow()
{
    return AddRows(1);
}

bool CResultset::AddRowAndMove()
{
    if (!m_hasHeader)
        return false;
    AppendRow();
    // Row numbers are 1-based, so the new row's number equals the row count. The column cursors
    // keep their place.
    m_row = static_cast<int>(RowCount());
    return true;
}

bool CResultset::AddColumn(const CSQLString& name, int type)
{
    m_hasHeader = true;
    // Existing rows are left as they are, so they stay shorter than the header, and the cell
    // lookups check each row's own length. The position is taken before the column is added: 0 for
    // the first one.
    m_columns.push_back(Column{name, static_cast<int>(m_columns.size()), type});
    return true;
}

// Appends to whatever columns exist, so a second call with the same lists doubles them.
bool CResultset::DefineColumns(const CSQLString& names, const CSQLString& types)
{
    CSQLString nameList(names);
    CSQLString typeList(types);
    for (;;) {
        const int typeComma = typeList.Find(",");
        // Names "a, b" with types "long" give one column called "a, b". Names "a" with types
        // "long, string" add column "a" and then return false.
        const int nameComma = typeComma < 0 ? -1 : nameList.Find(",");
        // The type list drives the loop: its last entry takes the whole rest of the names, commas and all.
        // When the names run out first, their rest still becomes a column before the call fails.
        CSQLString name = nameComma < 0 ? nameList : nameList.Left(nameComma);
        CSQLString typeName = typeComma < 0 ? typeList : typeList.Left(typeComma);
        name.Trim(" ");
        typeName.Trim(" ");
        const int type = ParseTypeName(typeName);
        if (type == SqlType::kUnknown)
            return false;
        AddColumn(name, type);
        if (typeComma < 0)
            return true;
        if (nameComma < 0)
            return false;
        nameList = nameList.Mid(nameComma + 1);
        typeList = typeList.Mid(typeComma + 1);
    }
}

// Clear drops the header too, so the table name has to be set before the columns are defined. An
// empty name clears the table name but leaves the writable flag as it was.
bool CResultset::SetTableName(const CSQLString& name)
{
    Clear();
    ResetCursor();
    m_tableName = name;
    if (!name.empty())
        m_writable = true;
    return true;
}

bool CResultset::AppendFrom(CResultset* source, const CSQLString& columns)
{
    if (!source || source == this)
        return false;

    // Position k in this list belongs to source column k. An empty entry, as in "a,,c", matches no
    // named column and so leaves out source column 2.
    std::vector<CSQLString> targets;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = columns.find(',', start);
        CSQLString piece(columns.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        piece.Replace(" ", "");
        targets.push_back(std::move(piece));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }

    // Starts after the source's current row. With its cursor on row 2 of 5, rows 3 to 5 are moved,
    // and rows 1 and 2 are lost when the source is emptied below.
    while (source->MoveNext()) {
        // Without a header here no row is added, so no target is found and no value is kept; the
        // source is emptied all the same and the result is true.
        AddRow();
        MoveTo(GetRecordCount());
        // The column cursor may still stand where the previous row or the caller left it;
        // resetting it makes NextColumn begin at column 1.
        source->ResetColumn();
        source->NextColumn();
        for (const CSQLString& target : targets) {
            // Both type calls read header cursors: the source's from NextColumn, this one's from
            // FindColumn. A missing target or a differing type skips the value, and the new cell
            // stays NULL.
            if (FindColumn(target) && SameKind(source->GetCurrentColumnType(), GetCurrentColumnType())) {
                Cell* to = CellAt(m_cell);
                Cell& from = source->RowCells(static_cast<std::size_t>(source->m_row - 1))[source->m_cell - 1];
                *to = from; // dates and texts stay where they are: their blocks move over below
                // Leaves one owner for the pointer, so no two cells refer to the same stored
                // value.
                from.kind = Cell::kNull;
            }
            // Ends the row when the source has fewer cells than there are targets; the remaining
            // targets stay NULL.
            if (!source->NextColumn())
                break;
        }
    }
    // Must come before the source is cleared, since clearing releases its blocks while the moved
    // cells point into them. Whole blocks move, so bytes of values that were not moved stay here
    // too until this result set is cleared.
    m_store.TakeFrom(source->m_store);
    source->Clear(false);
    return true;
}

bool CResultset::IsWritable() const
{
    return m_writable;
}

CSQLString CResultset::GetTableName() const
{
    return m_tableName;
}

void CResultset::Clear()
{
    Clear(true);
}

void CResultset::Clear(bool /*freeValues*/)
{
    // Swapping with empty vectors returns the memory at once, where clear() would keep the
    // capacity.
    decltype(m_cells)().swap(m_cells);
    decltype(m_rowStart)().swap(m_rowStart);
    m_store.Clear();
    std::vector<Column>().swap(m_columns);
    m_hasHeader = false;
    ResetCursor();
}

int CResultset::GetRecordCount() const
{
    return m_hasHeader ? static_cast<int>(RowCount()) : -1;
}

// ---- Columns ----

int CResultset::ColumnIndexOf(const CSQLString& name) const
{
    // The first match wins: with columns "id" and "ID" the second can be reached by number but not
    // by name.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (TextCase::EqualNoCase(m_columns[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

int CResultset::GetColumnType(const CSQLString& name)
{
    if (name.empty())
        return 0;
    // Called for its effect on the cursors. Its result is of no use here because it is false when
    // no row is current, while the type can be told without a row; hence the separate lookup
    // below.
    FindColumn(name);
    const int index = ColumnIndexOf(name);
    return index < 0 ? 0 : m_columns[static_cast<std::size_t>(index)].type;
}

int CResultset::GetColumnType(int column)
{
    return TypeOfColumn(column);
}

int CResultset::TypeOfColumn(int column) const
{
    if (column < 1 || static_cast<std::size_t>(column) > m_columns.size())
        return 0;
    return m_columns[static_cast<std::size_t>(column - 1)].type;
}

int CResultset::CurrentType() const
{
    return TypeOfColumn(m_header);
}

int CResultset::GetCurrentColumnType() const
{
    return CurrentType();
}

CSQLString CResultset::GetCurrentColumnName() const
{
    return GetColumnName(m_header);
}

CSQLString CResultset::GetColumnName(int column) const
{
    if (column < 1 || static_cast<std::size_t>(column) > m_columns.size())
        return CSQLString();
    return m_columns[static_cast<std::size_t>(column - 1)].name;
}

// ---- Cursor ----

bool CResultset::MoveNext()
{
    const int rows = static_cast<int>(RowCount());
    if (m_row < rows) {
        ++m_row;
        return true;
    }
    m_row = 0;
    return false;
}

bool CResultset::MovePrev()
{
    // With no rows the cursor stays at 0 and the result is false.
    if (m_row == 0) {
        m_row = static_cast<int>(RowCount());
        return m_row > 0;
    }
    --m_row;
    return m_row > 0;
}

bool CResultset::MoveTo(int row)
{
    if (row < 1)
        return false;
    if (static_cast<std::size_t>(row) > RowCount()) {
        m_row = 0;
        return false;
    }
    m_row = row;
    return true;
}

bool CResultset::NextColumn()
{
    if (m_row <= 0)
        return false;
    const int cells = static_cast<int>(CellCount(static_cast<std::size_t>(m_row - 1)));
    // The cursor can lie beyond this row's cells when it was set on a longer row: from column 4, a
    // row of 3 cells starts again at column 1.
    if (m_cell == 0 || m_cell > cells)
        m_cell = cells > 0 ? 1 : 0;
    else
        m_cell = m_cell < cells ? m_cell + 1 : 0;
    m_header = m_cell; // in step with the cell cursor; rows never have more cells than the header
    return m_cell != 0;
}

bool CResultset::PrevColumn()
{
    if (m_row <= 0)
        return false;
    const int cells = static_cast<int>(CellCount(static_cast<std::size_t>(m_row - 1)));
    // None, or a position beyond this row's end, both lead to the last cell; a row without cells
    // gives 0.
    if (m_cell == 0 || m_cell > cells)
        m_cell = cells;
    else
        m_cell = m_cell - 1;
    m_header = m_cell;
    return m_cell != 0;
}

bool CResultset::FindColumn(const CSQLString& name)
{
    const int index = ColumnIndexOf(name);
    if (index < 0) {
        // The header cursor keeps its old column, so CurrentType may describe another column after
        // a miss. The getters are unaffected, as they get a null cell and return the default
        // before asking for the type.
        m_cell = 0;
        return false;
    }
    return SetColumn(index + 1);
}

bool CResultset::SetColumn(int column)
{
    if (column < 1 || m_row <= 0)
        return false;
    const std::size_t n = static_cast<std::size_t>(column);
    // The two cursors can part on rows older than the last column: with 2 cells and 3 columns,
    // column 3 sets the cell cursor to none and the header cursor to 3, and the result is false.
    m_cell = n <= CellCount(static_cast<std::size_t>(m_row - 1)) ? column : 0;
    m_header = n <= m_columns.size() ? column : 0;
    return m_cell != 0;
}

void CResultset::ResetCursor()
{
    m_row = 0;
    ResetColumn();
}

void CResultset::ResetColumn()
{
    m_cell = 0;
    m_header = 0;
}

const CResultset::Cell* CResultset::CurrentCell() const
{
    if (m_row <= 0 || m_cell <= 0)
        return nullptr;
    const std::size_t r = static_cast<std::size_t>(m_row - 1);
    // The cell cursor stays when the row cursor moves, so it may point past the end of a shorter
    // row and has to be checked again here.
    if (static_cast<std::size_t>(m_cell) > CellCount(r))
        return nullptr;
    return RowCells(r) + (m_cell - 1);
}

// ---- Getters ----

template <class T> T CResultset::ReadNumber(const Cell* cell, T defaultValue, bool bitRule) const
{
    // T follows from the type of the default. The cell must have been addressed just before
    // through NamedCell or NumberedCell, because the bit rule below looks at the column under the
    // header cursor.
    if (!cell)
        return defaultValue;
    long long integer = 0;
    double floating = 0.0;
    bool isFloating = false;
    switch (cell->kind) {
    case Cell::kBool: integer = cell->value.byteValue; break;
    // Read as signed: the byte 0xFF gives -1 here, but 255 when SetBool stored it.
    case Cell::kChar: integer = static_cast<signed char>(cell->value.byteValue); break;
    case Cell::kShort: integer = cell->value.shortValue; break;
    case Cell::kInt: integer = cell->value.intValue; break;
    case Cell::kLong: integer = cell->value.longValue; break;
    case Cell::kFloat: floating = cell->value.floatValue; isFloating = true; break;
    case Cell::kDouble: floating = cell->value.doubleValue; isFloating = true; break;
    case Cell::kText:
        if (!ParseResultNumber(cell->Bytes(), integer, floating, isFloating))
            return defaultValue;
        break;
    default: return defaultValue; // NULL, date-time, binary
    }
    // Tested before any conversion to T, so 0.5 in a BIT column gives 1, where truncation would
    // give 0.
    if (bitRule && CurrentType() == SqlType::kBit)
        return (isFloating ? floating != 0.0 : integer != 0) ? T(1) : T(0);
    if constexpr (std::is_floating_point_v<T>) {
        return isFloating ? static_cast<T>(floating) : static_cast<T>(integer);
    } else {
        if (isFloating) {
            // Converting an out-of-range floating value to an integer is undefined: give the default.
            const double high = std::ldexp(1.0, std::numeric_limits<T>::digits);
            const double low = std::is_signed_v<T> ? -high : 0.0;
            // For int the bounds are 2^31 and -2^31. One below the low bound is still excluded,
            // but -2147483648.5 passes, since truncation brings it to -2147483648. Written as a
            // negation so that NaN, which fails both comparisons, gives the default as well.
            if (!(floating > low - 1.0 && floating < high))
                return defaultValue;
            return static_cast<T>(floating);
        }
        // GetShort on 70000 gives 70000 - 65536 = 4464. Text is treated by its form: GetInt on
        // "3000000000" gives -1294967296, while "3000000000.0" is floating and gives the default.
        return static_cast<T>(integer); // the low bits, as reading the first bytes of the cell did
    }
}

CSQLString CResultset::ReadString(const Cell* cell, const CSQLString& defaultValue) const
{
    if (!cell)
        return defaultValue;
    switch (cell->kind) {
    case Cell::kText:
    // The copy goes by the stored size, so zero bytes inside a binary value are kept.
    case Cell::kBinary: return CSQLString(std::string(cell->Bytes()));
    case Cell::kBool: return CSQLString(NumberText(static_cast<int>(cell->value.byteValue)));
    // A char cell is shown as its number: 'A' gives "65".
    case Cell::kChar: return CSQLString(NumberText(static_cast<int>(static_cast<signed char>(cell->value.byteValue))));
    case Cell::kShort: return CSQLString(NumberText(cell->value.shortValue));
    case Cell::kInt: return CSQLString(NumberText(cell->value.intValue));
    case Cell::kLong: return CSQLString(NumberText(cell->value.longValue));
    case Cell::kFloat: return CSQLString(NumberText(cell->value.floatValue));
    case Cell::kDouble: return CSQLString(NumberText(cell->value.doubleValue));
    case Cell::kDateTime: return CSQLString(cell->value.dateValue->Format("%Y-%m-%d %H:%M:%S"));
    default: return defaultValue;
    }
}

// Numbers are pointed to inside the cell, so adding rows or FitRows can move them; dates, texts
// and binaries lie in the store, whose blocks stay in place until Clear.
const void* CResultset::ValuePtr(const Cell* cell)
{
    if (!cell)
        return nullptr;
    switch (cell->kind) {
    case Cell::kBool:
    case Cell::kChar: return &cell->value.byteValue;
    case Cell::kShort: return &cell->value.shortValue;
    case Cell::kInt: return &cell->value.intValue;
    case Cell::kLong: return &cell->value.longValue;
    case Cell::kFloat: return &cell->value.floatValue;
    case Cell::kDouble: return &cell->value.doubleValue;
    case Cell::kDateTime: return cell->value.dateValue;
    case Cell::kText:
    case Cell::kBinary: return cell->value.bytes;
    default: return nullptr;
    }
}

COleDateTime CResultset::GetDateTime(const CSQLString& column, const COleDateTime& defaultValue)
{
    const Cell* c = NamedCell(column);
    // Text is not parsed as a date: a text cell holding "2024-01-31" gives the default.
    return c && c->kind == Cell::kDateTime ? *c->value.dateValue : defaultValue;
}

COleDateTime CResultset::GetDateTime(int column, const COleDateTime& defaultValue)
{
    const Cell* c = NumberedCell(column);
    return c && c->kind == Cell::kDateTime ? *c->value.dateValue : defaultValue;
}

CSQLString CResultset::GetString(const CSQLString& column, const CSQLString& defaultValue)
{
    // The column is addressed while the arguments are evaluated, so the cursors have moved even
    // when the default is returned.
    return ReadString(NamedCell(column), defaultValue);
}

CSQLString CResultset::GetString(int column, const CSQLString& defaultValue)
{
    return ReadString(NumberedCell(column), defaultValue);
}

float CResultset::GetFloat(const CSQLString& column, float defaultValue)
{
    return ReadNumber(NamedCell(column), defaultValue, false);
}

float CResultset::GetFloat(int column, float defaultValue)
{
    return ReadNumber(NumberedCell(column), defaultValue, false);
}

double CResultset::GetDouble(const CSQLString& column, double defaultValue)
{
    return ReadNumber(NamedCell(column), defaultValue, false);
}

double CResultset::GetDouble(int column, double defaultValue)
{
    return ReadNumber(NumberedCell(column), defaultValue, false);
}

long CResultset::GetLong(const CSQLString& column, long defaultValue)
{
    // The true turns on the bit rule, which the long, int and short getters use; the others pass
    // false.
    return ReadNumber(NamedCell(column), defaultValue, true);
}

long CResultset::GetLong(int column, long defaultValue)
{
    return ReadNumber(NumberedCell(column), defaultValue, true);
}

int CResultset::GetInt(const CSQLString& column, int defaultValue)
{
    return ReadNumber(NamedCell(column), defaultValue, true);
}

int CResultset::GetInt(int column, int defaultValue)
{
    return ReadNumber(NumberedCell(column), defaultValue, true);
}

short CResultset::GetShort(const CSQLString& column, short defaultValue)
{
    return ReadNumber(NamedCell(column), defaultValue, true);
}

short CResultset::GetShort(int column, short defaultValue)
{
    return ReadNumber(NumberedCell(column), defaultValue, true);
}

char CResultset::GetChar(const CSQLString& column, char defaultValue)
{
    return ReadNumber(NamedCell(column), defaultValue, false);
}

char CResultset::GetChar(int column, char defaultValue)
{
    return ReadNumber(NumberedCell(column), defaultValue, false);
}

unsigned char CResultset::GetBool(const CSQLString& column, unsigned char defaultValue)
{
    // Without the bit rule the low byte is returned: an int cell of 256 gives 0 and one of 300
    // gives 44, so a non-zero number does not always read as non-zero.
    return ReadNumber(NamedCell(column), defaultValue, false);
}

unsigned char CResultset::GetBool(int column, unsigned char defaultValue)
{
    return ReadNumber(NumberedCell(column), defaultValue, false);
}

const void* CResultset::GetValuePtr(const CSQLString& column)
{
    // Returns before the lookup, so the cursors stay where they were.
    if (column.empty())
        return nullptr;
    return ValuePtr(NamedCell(column));
}

const void* CResultset::GetValuePtr(int column)
{
    return ValuePtr(NumberedCell(column));
}

const void* CResultset::GetCurrentValuePtr() const
{
    return ValuePtr(CurrentCell());
}

// ---- Not virtual ----

int CResultset::ParseTypeName(const CSQLString& typeName)
{
    // "CHAR" means a one-byte number here, not text; "STRING" is the one name for text. The
    // comparison ignores case but not blanks, so " long" is unknown unless the caller trims it, as
    // DefineColumns does.
    static const struct {
        const char* name;
        int type;
    } kTypes[] = {
        {"BOOL", SqlType::kBit},       {"CHAR", SqlType::kTinyInt},   {"SHORT", SqlType::kSmallInt},
        {"INT", SqlType::kInteger},    {"LONG", SqlType::kBigInt},    {"FLOAT", SqlType::kReal},
        {"DOUBLE", SqlType::kDouble},  {"STRING", SqlType::kLongVarChar}, {"DATETIME", SqlType::kTimestamp},
        {"BINARY", SqlType::kVarBinary},
    };
    CSQLString upper(typeName);
    upper.MakeUpper();
    for (const auto& entry : kTypes) {
        if (upper == entry.name)
            return entry.type;
    }
    return SqlType::kUnknown;
}

int CResultset::GetValueSize(int column)
{
    const Cell* c = NumberedCell(column);
    if (!c)
        return -1;
    // Goes by the stored kind, not the declared type: SetInt on a BIGINT column gives sizeof(int).
    // An empty text gives 0, which sets it apart from NULL.
    switch (c->kind) {
    case Cell::kBool:
    case Cell::kChar: return 1;
    case Cell::kShort: return static_cast<int>(sizeof(short));
    case Cell::kInt: return static_cast<int>(sizeof(int));
    case Cell::kLong: return static_cast<int>(sizeof(long));
    case Cell::kFloat: return static_cast<int>(sizeof(float));
    case Cell::kDouble: return static_cast<int>(sizeof(double));
    case Cell::kDateTime: return static_cast<int>(sizeof(COleDateTime));
    case Cell::kText:
    case Cell::kBinary: return static_cast<int>(c->size);
    default: return -1;
    }
}
