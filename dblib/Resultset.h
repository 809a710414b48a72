#pragma once
// CResultset: the library's in-memory table. A select fills it (one header of named, typed columns and
// data rows of cells); callers walk the rows with a cursor and read typed values by column name or
// 1-based column number, with a default for NULL. A result set with a table name is the input of the
// database's write-back. It holds no connection.
//
// Cursors: the row cursor is a data-row number (0 = before the first row); the cell and header cursors
// are column numbers (0 = none) that stay when the row cursor moves. Every setter and getter addresses its
// column first (by name through FindColumn, by number through SetColumn), so the column cursor is left
// on the column used.
//
// Cells are stored by value (numbers in the cell, dates and texts in blocks of the result set). A cell remembers what its setter stored, and a getter reads that, never
// more: getters convert between the stored kind and the requested type (see "Reading another type").
//
// Reading another type:
//   - numeric getters on a number cell cast the value (GetInt on a BIGINT cell gives its low 32 bits,
//     GetShort on an INTEGER cell its low 16 bits, as reading the first bytes did); a floating value
//     outside the target's range gives the default;
//   - numeric getters on a text cell read the whole text (blanks around allowed) as a number, else the
//     default: expression columns (COUNT, MAX) that a driver reports as text still read as numbers;
//   - GetShort, GetInt and GetLong on a BIT (-7) column give 1 for any non-zero value, else 0;
//   - GetString on a number gives its decimal text (shortest round-trip form for floating values), on a
//     date-time "YYYY-MM-DD HH:MM:SS", on binary bytes the bytes;
//   - GetDateTime on anything but a date-time cell, and numeric getters on date-time or binary cells,
//     give the default.
//
// Not copyable: result sets are passed by pointer.

#include "platform/LargeBuffers.h"
#include "dblib/SQLString.h"
#include "platform/OleDateTime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <new>
#include <string>
#include <vector>

// The ODBC SQL type codes that a result set's columns carry.
namespace SqlType {
constexpr int kBit = -7;
constexpr int kTinyInt = -6;
constexpr int kBigInt = -5;
constexpr int kLongVarChar = -1;
constexpr int kVarBinary = -3;
constexpr int kChar = 1;
constexpr int kInteger = 4;
constexpr int kSmallInt = 5;
constexpr int kFloat = 6;
constexpr int kReal = 7;
constexpr int kDouble = 8;
constexpr int kVarChar = 12;
constexpr int kTimestamp = 93;
constexpr int kUnknown = -100; // ParseTypeName: not a known type name
} // namespace SqlType

class CResultset {
public:
    CResultset();
    CResultset(const CResultset&) = delete;
    CResultset& operator=(const CResultset&) = delete;
    virtual ~CResultset();

    // ---- Virtual operations, in their fixed order ----

    // Setters work by name on the current row: true when stored; false, nothing stored, when the name is
    // unknown, no row is current or the row has no cell for the column. A stored value replaces the old one.
    virtual bool SetBool(const CSQLString& column, unsigned char value);
    virtual bool SetChar(const CSQLString& column, char value);
    virtual bool SetShort(const CSQLString& column, short value);
    virtual bool SetInt(const CSQLString& column, int value);
    // On a column of type 93 the value is a C time value (seconds since 1970 UTC), stored as local date and
    // time through SetDateTime; otherwise all 64 bits are kept.
    virtual bool SetLong(const CSQLString& column, long value);
    virtual bool SetDouble(const CSQLString& column, double value);
    // Stores the text up to its first zero byte.
    virtual bool SetString(const CSQLString& column, const CSQLString& value);
    virtual bool SetDateTime(const CSQLString& column, const COleDateTime& value);
    virtual bool SetFloat(const CSQLString& column, float value);
    // Stores a copy of count bytes (the count is kept: see GetValueSize).
    virtual bool SetBinary(const CSQLString& column, const void* bytes, int count);

    // Number of columns; -1 when there is no header.
    virtual int GetColumnCount() const;

    // Appends count data rows of NULL cells; false, nothing added, when there is no header. Cursor stays.
    virtual bool AddRows(int count);
    virtual bool AddRow();
    // Creates the header when there is none and appends a column; rows that exist get no cell for it.
    virtual bool AddColumn(const CSQLString& name, int type);
    // Appends one column per pair of comma-separated names and type names (ParseTypeName); false on an
    // unknown type name or when the names run out first. Columns added before a failure stay.
    virtual bool DefineColumns(const CSQLString& names, const CSQLString& types);

    // Clear, cursors to none, then the table name; a non-empty name makes the result set writable for good.
    virtual bool SetTableName(const CSQLString& name);

    // Moves the values of every remaining row of source into new rows here: source column k goes to the
    // column named by the k-th comma-separated name (blanks removed) when the types match. The source is
    // then emptied (no rows, no header). False only when source is null or this result set.
    virtual bool AppendFrom(CResultset* source, const CSQLString& columns);

    virtual bool IsWritable() const;
    virtual CSQLString GetTableName() const;

    // Removes every row, cell and the header; the table name and the writable flag stay.
    virtual void Clear();

    // Number of data rows; -1 when there is no header.
    virtual int GetRecordCount() const;

    // By name: 0 for the empty name (cursors untouched); else FindColumn, and the type of the first column
    // of that name (also when no row is current), 0 when there is none.
    virtual int GetColumnType(const CSQLString& name);
    // By number: the type of column n, 0 when out of range. Cursors stay.
    virtual int GetColumnType(int column);
    virtual int GetCurrentColumnType() const;
    virtual CSQLString GetCurrentColumnName() const;
    virtual CSQLString GetColumnName(int column) const;

    // From before the first row to the first, else to the next; past the last row the cursor goes before
    // the first row and the result is false (so the following call starts again at row 1).
    virtual bool MoveNext();
    // From before the first row to the last, else to the previous; before row 1 it gives false.
    virtual bool MovePrev();
    // Row n (1-based). n < 1: false, cursor unchanged; no such row: false, cursor before the first row.
    virtual bool MoveTo(int row);
    // Column cursor to the next (previous) cell of the current row; from none to the first (last);
    // past the end both column cursors become none. The header cursor always follows the cell cursor.
    virtual bool NextColumn();
    virtual bool PrevColumn();
    // First column whose name matches case-free (TextCase), then SetColumn with its number. No match:
    // the cell cursor becomes none, the header cursor stays.
    virtual bool FindColumn(const CSQLString& name);
    // n < 1 or no current row: false, cursors unchanged. Else cell and header cursors to column n (each
    // to none when it has no such entry); true when the cell exists.
    virtual bool SetColumn(int column);

    // Getters on the current row: the value, or the default when the cell is NULL or the column cannot
    // be addressed. GetBool and GetChar give the stored byte (a BIT cell holding 2 reads as 2).
    virtual COleDateTime GetDateTime(const CSQLString& column, const COleDateTime& defaultValue);
    virtual COleDateTime GetDateTime(int column, const COleDateTime& defaultValue);
    virtual CSQLString GetString(const CSQLString& column, const CSQLString& defaultValue);
    virtual CSQLString GetString(int column, const CSQLString& defaultValue);
    virtual float GetFloat(const CSQLString& column, float defaultValue);
    virtual float GetFloat(int column, float defaultValue);
    virtual double GetDouble(const CSQLString& column, double defaultValue);
    virtual double GetDouble(int column, double defaultValue);
    virtual long GetLong(const CSQLString& column, long defaultValue);
    virtual long GetLong(int column, long defaultValue);
    virtual int GetInt(const CSQLString& column, int defaultValue);
    virtual int GetInt(int column, int defaultValue);
    virtual short GetShort(const CSQLString& column, short defaultValue);
    virtual short GetShort(int column, short defaultValue);
    virtual char GetChar(const CSQLString& column, char defaultValue);
    virtual char GetChar(int column, char defaultValue);
    virtual unsigned char GetBool(const CSQLString& column, unsigned char defaultValue);
    virtual unsigned char GetBool(int column, unsigned char defaultValue);

    // Pointer to the stored value, valid until the cell changes or the result set is cleared; null when
    // the name is empty, the column cannot be addressed or the cell is NULL. It points to:
    //   unsigned char (SetBool), char (SetChar), short, int, long (64-bit), float, double,
    //   COleDateTime (date-time), const char zero-terminated text (text),
    //   the first of the bytes (binary; their count: GetValueSize).
    virtual const void* GetValuePtr(const CSQLString& column);
    virtual const void* GetValuePtr(int column);
    // The same for the cell under the cell cursor; null when no row is current or the cursor is none.
    virtual const void* GetCurrentValuePtr() const;

    // ---- Not virtual ----

    // The number of the first column whose name matches case-free (as FindColumn finds it), 0 when there
    // is none; cursors stay. For a loop over many rows: the name is looked up once, the getters by number
    // then read each row's cell straight away.
    int ColumnNumber(const CSQLString& name) const { return ColumnIndexOf(name) + 1; }

    // The SQL type code of a DefineColumns type name, case-free; SqlType::kUnknown for any other name.
    static int ParseTypeName(const CSQLString& typeName);
    // Row, cell and header cursors to none (the rows stay).
    void ResetCursor();
    // Cell and header cursors to none (the row cursor stays).
    void ResetColumn();
    // The body of Clear. Values are held by value here, so the flag changes nothing observable: moved
    // values (AppendFrom) have already left their cells.
    void Clear(bool freeValues);
    // Byte count of the value in column n of the current row (text: its length, binary: the stored
    // count, numbers: their size); -1 when the cell is NULL or cannot be addressed. Addresses the column.
    int GetValueSize(int column);

    // ---- Fast filling, used by the database's select ----
    // Index-based, not virtual, no name lookup; they work on the current row with 1-based column numbers,
    // leave the column cursors alone and return false when no row is current or the row has no such cell.

    void ReserveColumns(std::size_t count) { m_columns.reserve(count); }
    void ReserveRows(std::size_t count)
    {
        m_rowStart.reserve(count);
        m_cells.reserve(count * m_columns.size());
    }
    // After the last row of a fill: gives back the room that the row arrays grew into beyond their rows
    // (they double as they grow, so up to half of them can be empty room).
    void FitRows()
    {
        if (m_cells.capacity() - m_cells.size() > m_cells.size() / 16)
            m_cells.shrink_to_fit();
        if (m_rowStart.capacity() - m_rowStart.size() > m_rowStart.size() / 16)
            m_rowStart.shrink_to_fit();
    }
    // AddRows(1) and MoveTo(the new row) in one step; false when there is no header.
    bool AddRowAndMove();
    bool SetCellNull(int column);
    bool SetCellBool(int column, unsigned char value);
    bool SetCellChar(int column, char value);
    bool SetCellShort(int column, short value);
    bool SetCellInt(int column, int value);
    bool SetCellLong(int column, long value);
    bool SetCellFloat(int column, float value);
    bool SetCellDouble(int column, double value);
    bool SetCellString(int column, const char* text, std::size_t length);
    bool SetCellDateTime(int column, const COleDateTime& value);
    bool SetCellBinary(int column, const void* bytes, std::size_t count);

private:
    struct Column {
        CSQLString name;
        int position; // number of columns the header had when this one was added
        int type;     // ODBC SQL type code
    };

    // One stored value, 16 bytes; kind says what its setter stored. Numbers live in the cell; dates, texts
    // and binaries in the result set's store (below), so that filling a row allocates nothing per cell.
    struct Cell {
        enum Kind : unsigned char { kNull, kBool, kChar, kShort, kInt, kLong, kFloat, kDouble, kDateTime, kText, kBinary };
        union Value {
            long longValue = 0;
            unsigned char byteValue; // kBool and kChar: the same byte
            short shortValue;
            int intValue;
            float floatValue;
            double doubleValue;
            const COleDateTime* dateValue; // in the store
            const char* bytes;             // kText and kBinary: in the store, followed by a zero byte
        } value;
        std::uint32_t size = 0; // kText and kBinary: the byte count
        Kind kind = kNull;

        void SetNull() { kind = kNull; }
        void SetByte(Kind k, unsigned char v) { value.byteValue = v; kind = k; }
        void SetShort(short v) { value.shortValue = v; kind = kShort; }
        void SetInt(int v) { value.intValue = v; kind = kInt; }
        void SetLong(long v) { value.longValue = v; kind = kLong; }
        void SetFloat(float v) { value.floatValue = v; kind = kFloat; }
        void SetDouble(double v) { value.doubleValue = v; kind = kDouble; }
        std::string_view Bytes() const { return {value.bytes, size}; }
    };

    // Where dates, texts and binaries are kept: large blocks filled from the front, given up only all at
    // once (Clear). A replaced value's bytes stay until then.
    // The first blocks are small, so that a small result set stays small; a large one goes on in blocks
    // of LargeBuffers.
    class Store {
    public:
        Store() = default;
        Store(const Store&) = delete;
        Store& operator=(const Store&) = delete;
        ~Store() { Clear(); }
        const COleDateTime* Date(const COleDateTime& value);
        // A copy of n bytes and a zero byte after them.
        const char* Bytes(const char* bytes, std::size_t n);
        void Clear();
        // Takes over every block of other (the cells that point into them move here).
        void TakeFrom(Store& other);

    private:
        struct Block {
            char* bytes;
            bool large; // from LargeBuffers
        };
        void* Allocate(std::size_t n, std::size_t align);
        char* NewBlock(std::size_t n);
        std::vector<Block> m_blocks;
        char* m_next = nullptr;
        std::size_t m_left = 0;
    };

    void StoreDateTime(Cell& cell, const COleDateTime& value) { cell.value.dateValue = m_store.Date(value); cell.kind = Cell::kDateTime; }
    void StoreBytes(Cell& cell, Cell::Kind kind, const char* bytes, std::size_t n)
    {
        cell.value.bytes = m_store.Bytes(bytes, bytes ? n : 0);
        cell.size = static_cast<std::uint32_t>(bytes ? n : 0);
        cell.kind = kind;
    }

    std::size_t RowCount() const { return m_rowStart.size(); }
    // The cells of data row r (0-based) and their count.
    std::size_t CellCount(std::size_t r) const
    {
        const std::size_t end = r + 1 < m_rowStart.size() ? m_rowStart[r + 1] : m_cells.size();
        return end - m_rowStart[r];
    }
    Cell* RowCells(std::size_t r) { return m_cells.data() + m_rowStart[r]; }
    const Cell* RowCells(std::size_t r) const { return m_cells.data() + m_rowStart[r]; }
    void AppendRow() { m_rowStart.push_back(static_cast<std::uint32_t>(m_cells.size())); m_cells.resize(m_cells.size() + m_columns.size()); }

    // The cell in column n of the current row, or null.
    Cell* CellAt(int column)
    {
        if (m_row <= 0)
            return nullptr;
        const std::size_t r = static_cast<std::size_t>(m_row - 1);
        if (column < 1 || static_cast<std::size_t>(column) > CellCount(r))
            return nullptr;
        return RowCells(r) + (column - 1);
    }
    const Cell* CurrentCell() const;
    Cell* NamedCell(const CSQLString& name);
    Cell* NumberedCell(int column);
    int CurrentType() const;
    int TypeOfColumn(int column) const;
    int ColumnIndexOf(const CSQLString& name) const; // 0-based, -1 when absent

    template <class T> T ReadNumber(const Cell* cell, T defaultValue, bool bitRule) const;
    CSQLString ReadString(const Cell* cell, const CSQLString& defaultValue) const;
    static const void* ValuePtr(const Cell* cell);

    std::vector<Column> m_columns;
    // Every row's cells one after the other; rows made before a later AddColumn have fewer cells.
    std::vector<Cell, LargeBufferAllocator<Cell>> m_cells;
    // per data row: the index of its first cell
    std::vector<std::uint32_t, LargeBufferAllocator<std::uint32_t>> m_rowStart;
    Store m_store;
    int m_row = 0;    // current data row, 1-based; 0 = before the first row
    int m_cell = 0;   // cell cursor, 1-based column; 0 = none
    int m_header = 0; // header cursor, 1-based column; 0 = none
    bool m_hasHeader = false;
    bool m_writable = false;
    CSQLString m_tableName;
};

inline bool CResultset::SetCellNull(int column)
{
    Cell* c = CellAt(column);
    return c ? (c->SetNull(), true) : false;
}

inline bool CResultset::SetCellBool(int column, unsigned char value)
{
    Cell* c = CellAt(column);
    return c ? (c->SetByte(Cell::kBool, value), true) : false;
}

inline bool CResultset::SetCellChar(int column, char value)
{
    Cell* c = CellAt(column);
    return c ? (c->SetByte(Cell::kChar, static_cast<unsigned char>(value)), true) : false;
}

inline bool CResultset::SetCellShort(int column, short value)
{
    Cell* c = CellAt(column);
    return c ? (c->SetShort(value), true) : false;
}

inline bool CResultset::SetCellInt(int column, int value)
{
    Cell* c = CellAt(column);
    return c ? (c->SetInt(value), true) : false;
}

inline bool CResultset::SetCellLong(int column, long value)
{
    Cell* c = CellAt(column);
    return c ? (c->SetLong(value), true) : false;
}

inline bool CResultset::SetCellFloat(int column, float value)
{
    Cell* c = CellAt(column);
    return c ? (c->SetFloat(value), true) : false;
}

inline bool CResultset::SetCellDouble(int column, double value)
{
    Cell* c = CellAt(column);
    return c ? (c->SetDouble(value), true) : false;
}

inline bool CResultset::SetCellString(int column, const char* text, std::size_t length)
{
    Cell* c = CellAt(column);
    return c ? (StoreBytes(*c, Cell::kText, text, length), true) : false;
}

inline bool CResultset::SetCellDateTime(int column, const COleDateTime& value)
{
    Cell* c = CellAt(column);
    return c ? (StoreDateTime(*c, value), true) : false;
}

inline bool CResultset::SetCellBinary(int column, const void* bytes, std::size_t count)
{
    Cell* c = CellAt(column);
    return c ? (StoreBytes(*c, Cell::kBinary, static_cast<const char*>(bytes), count), true) : false;
}
