/*
 * Tests for a matching row with SelectTest, then lets a Select's code, not its rows, expose a
 * failed read.
 */
#include "kalvor/data/ReferenceCheck.h"

short AnyRowAtAll(CAppDatabase& db, const char* table, const char* column, const std::string& where, bool* found)
{
    *found = db.SelectTest(table, column, CString(where));
    if (!*found)
        return kResultOk;
    CResultset rows;
    return db.Select(table, column, CString(where), "", &rows);
}
