#pragma once
// How Zelvar's windows begin and end the changes on their own connection (transaction mode 1): the
// windows keep a read or a change open across clicks and end it here.
#include "dblib/SQLErrorInfo.h"

class ISQLDatabase;

// From now on the caller ends every transaction.
void BeginChanges(ISQLDatabase& db);
// Commits; false on failure, with error (when given) filled from the connection.
bool CommitChanges(ISQLDatabase& db, CSQLErrorInfo* error = nullptr);
// Undoes what the open transaction wrote and ends a read.
void UndoChanges(ISQLDatabase& db);
// Commits or undoes, then gives the statements back their own transactions.
void EndChanges(ISQLDatabase& db, bool commit);
