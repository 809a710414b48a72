# Field-service copies: the tables through which a copy of this database is handed back. They lie in
# the master and in every copy.
#
# One row per user table: TableCol is "Table.KeyColumn", LastKey the highest key when the copy was
# made (every greater key is a row made on the copy), SortKey the order in which new rows are copied.
# Every user table needs its row, or rows made on a copy cannot reach the master. A program that adds a
# table adds its row at the end of the SortKey order, and its Sys_References rows.
CREATE TABLE Sys_PrimKeyValues (SortKey int, TableCol text(130), LastKey int);

# RefTab.RefKey holds key values of MainTab.MainKey: when a row made on a copy gets its key on the
# master, the rows that refer to it get that key too.
CREATE TABLE Sys_References (MainTab text(64), MainKey text(64), RefTab text(64), RefKey text(64));

# The change log of a copy: one row per changed or deleted record.
CREATE TABLE Sys_EditRecordset (SysERID counter, TableName text(64), PrimValue int, EditColumns memo);
CREATE TABLE Sys_DeleteRecordset (TableName text(64), PrimValue int);

# One row per copy that is handing back: hWnd identifies the instance, Status 0 runs, 1 waits, 2 done.
CREATE TABLE Sys_Synchronization (SyncID counter, hWnd int, Status int);

# The lock row: whoever changes the turns in Sys_Synchronization writes it first in the same
# transaction, so that two instances never decide at the same moment that nobody runs.
CREATE TABLE Sys_SyncLock (LockID int PRIMARY KEY, Holder int);
INSERT INTO Sys_SyncLock (LockID, Holder) VALUES (1, 0);

# The user tables of the prepared database.
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (10, 'Persadr.pid', 0);
