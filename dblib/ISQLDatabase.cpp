/*
 * Supplies the interface's shared bodies, so that an implementation writes only the pure virtual
 * operations. Each reader hands its arguments unchanged to the caller's CResultset and returns
 * what that answers; cursor and values live there, not in the database object. A null result set
 * is caught here, before the call, and gives a fixed answer or the caller's default.
 */
#include "dblib/ISQLDatabase.h"

// Being virtual, it lets an implementation be deleted through an ISQLDatabase pointer.
ISQLDatabase::~ISQLDatabase() = default;

// Empties the result set but does not delete it: the object stays the caller's.
void ISQLDatabase::CloseResult(CResultset* result)
{
    if (result)
        result->Clear();
}

// The -1 tells a missing result set from one that has no rows.
int ISQLDatabase::GetRecordCount(CResultset* result)
{
    return result ? result->GetRecordCount() : -1;
}

int ISQLDatabase::GetColumnType(CResultset* result, CSQLString name)
{
    return result ? result->GetColumnType(name) : 0;
}

int ISQLDatabase::GetColumnType(CResultset* result, int column)
{
    return result ? result->GetColumnType(column) : 0;
}

CSQLString ISQLDatabase::GetColumnName(CResultset* result, int column)
{
    return result ? result->GetColumnName(column) : CSQLString();
}

// The && stops at a null result set, so a loop such as while (MoveNext(result)) ends at once
// without running its body. After a Select the cursor stands before the first row, so one call is
// needed before the first read.
bool ISQLDatabase::MoveNext(CResultset* result)
{
    return result && result->MoveNext();
}

bool ISQLDatabase::MovePrev(CResultset* result)
{
    return result && result->MovePrev();
}

// Rows count from 1, so the first row is MoveTo(result, 1).
bool ISQLDatabase::MoveTo(CResultset* result, int row)
{
    return result && result->MoveTo(row);
}

bool ISQLDatabase::NextColumn(CResultset* result)
{
    return result && result->NextColumn();
}

bool ISQLDatabase::PrevColumn(CResultset* result)
{
    return result && result->PrevColumn();
}

bool ISQLDatabase::FindColumn(CResultset* result, CSQLString name)
{
    return result && result->FindColumn(name);
}

bool ISQLDatabase::SetColumn(CResultset* result, int column)
{
    return result && result->SetColumn(column);
}

// The default is also passed down, so the CResultset decides when a value it cannot deliver is
// replaced by it; only a null result set is decided here.
COleDateTime ISQLDatabase::GetDateTime(CResultset* result, CSQLString name, COleDateTime defaultValue)
{
    return result ? result->GetDateTime(name, defaultValue) : defaultValue;
}

COleDateTime ISQLDatabase::GetDateTime(CResultset* result, int column, COleDateTime defaultValue)
{
    return result ? result->GetDateTime(column, defaultValue) : defaultValue;
}

CSQLString ISQLDatabase::GetString(CResultset* result, CSQLString name, CSQLString defaultValue)
{
    return result ? result->GetString(name, defaultValue) : defaultValue;
}

CSQLString ISQLDatabase::GetString(CResultset* result, int column, CSQLString defaultValue)
{
    return result ? result->GetString(column, defaultValue) : defaultValue;
}

float ISQLDatabase::GetFloat(CResultset* result, CSQLString name, float defaultValue)
{
    return result ? result->GetFloat(name, defaultValue) : defaultValue;
}

float ISQLDatabase::GetFloat(CResultset* result, int column, float defaultValue)
{
    return result ? result->GetFloat(column, defaultValue) : defaultValue;
}

double ISQLDatabase::GetDouble(CResultset* result, CSQLString name, double defaultValue)
{
    return result ? result->GetDouble(name, defaultValue) : defaultValue;
}

double ISQLDatabase::GetDouble(CResultset* result, int column, double defaultValue)
{
    return result ? result->GetDouble(column, defaultValue) : defaultValue;
}

long ISQLDatabase::GetLong(CResultset* result, CSQLString name, long defaultValue)
{
    return result ? result->GetLong(name, defaultValue) : defaultValue;
}

long ISQLDatabase::GetLong(CResultset* result, int column, long defaultValue)
{
    return result ? result->GetLong(column, defaultValue) : defaultValue;
}

// A default that is also a possible value hides a null result set: with 0, the answer is the same
// as for a stored 0. GetRecordCount tells the two apart.
int ISQLDatabase::GetInt(CResultset* result, CSQLString name, int defaultValue)
{
    return result ? result->GetInt(name, defaultValue) : defaultValue;
}

int ISQLDatabase::GetInt(CResultset* result, int column, int defaultValue)
{
    return result ? result->GetInt(column, defaultValue) : defaultValue;
}

short ISQLDatabase::GetShort(CResultset* result, CSQLString name, short defaultValue)
{
    return result ? result->GetShort(name, defaultValue) : defaultValue;
}

short ISQLDatabase::GetShort(CResultset* result, int column, short defaultValue)
{
    return result ? result->GetShort(column, defaultValue) : defaultValue;
}

char ISQLDatabase::GetChar(CResultset* result, CSQLString name, char defaultValue)
{
    return result ? result->GetChar(name, defaultValue) : defaultValue;
}

char ISQLDatabase::GetChar(CResultset* result, int column, char defaultValue)
{
    return result ? result->GetChar(column, defaultValue) : defaultValue;
}

// The type is unsigned char, not bool: with a null result set a default such as 2 comes back as 2,
// so callers can use a third value for "unknown".
unsigned char ISQLDatabase::GetBool(CResultset* result, CSQLString name, unsigned char defaultValue)
{
    return result ? result->GetBool(name, defaultValue) : defaultValue;
}

unsigned char ISQLDatabase::GetBool(CResultset* result, int column, unsigned char defaultValue)
{
    return result ? result->GetBool(column, defaultValue) : defaultValue;
}

// There is no default here, so the caller must test for null before reading through the pointer.
const void* ISQLDatabase::GetValuePtr(CResultset* result, CSQLString name)
{
    return result ? result->GetValuePtr(name) : nullptr;
}

const void* ISQLDatabase::GetValuePtr(CResultset* result, int column)
{
    return result ? result->GetValuePtr(column) : nullptr;
}

// Takes neither name nor column: the position is the one the CResultset itself holds.
const void* ISQLDatabase::GetCurrentValuePtr(CResultset* result)
{
    return result ? result->GetCurrentValuePtr() : nullptr;
}
