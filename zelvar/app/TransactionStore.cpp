/*
 * Wraps a connection's transaction calls; EndChanges ends the open transaction before it switches
 * back to mode 0, so that nothing is still pending when the mode changes.
 */
#include "zelvar/app/TransactionStore.h"

#include "dblib/ISQLDatabase.h"
#include "dblib/SQLResultCodes.h"

void BeginChanges(ISQLDatabase& db)
{
    db.SetTransactionMode(1);
}

bool CommitChanges(ISQLDatabase& db, CSQLErrorInfo* error)
{
    if (db.Commit() == kResultOk)
        return true;
    if (error)
        db.LoadDiagnostics(error);
    return false;
}

void UndoChanges(ISQLDatabase& db)
{
    db.Rollback();
}

void EndChanges(ISQLDatabase& db, bool commit)
{
    if (commit)
        db.Commit();
    else
        db.Rollback();
    db.SetTransactionMode(0);
}
