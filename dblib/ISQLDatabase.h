#pragma once
// ISQLDatabase: the one abstract database interface of the library. The ODBC database, the synchronising
// database and the rights layer implement it; every program talks to its database only through it.
//
// Conventions: every text argument is a CSQLString value; result sets are owned by the caller; column and
// row numbers are 1-based. from is a table name or a whole FROM expression, columns a column list, where a
// condition without WHERE, order an ordering without ORDER BY (empty for none), setList the assignments of
// an UPDATE without SET, values the SQL literals of an INSERT. Failures are returned as result codes
// (SQLResultCodes.h), never thrown; details are read right after the failing call with LoadDiagnostics or
// GetErrorRecord.
//
// The virtual operations keep one fixed order, shared by every implementation. The result-set readers
// (CloseResult and GetRecordCount ... GetCurrentValuePtr) forward to the CResultset and touch no state of
// the database object; a null result set reads as an empty one (-1 counts, false, defaults, null).
// Unlike the original, the interface has a virtual destructor.

#include "dblib/Resultset.h"
#include "dblib/SQLErrorInfo.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SQLString.h"
#include "platform/OleDateTime.h"

class ISQLDatabase {
public:
    virtual ~ISQLDatabase();

    // Opens the connection to the data source (an open one is closed first).
    virtual short Connect(CSQLString dsn, CSQLString user, CSQLString password) = 0;
    // Connect again with the values of the last Connect.
    virtual short Reconnect() = 0;
    // Closes the connection; harmless when closed.
    virtual short Close() = 0;
    virtual bool IsConnected() = 0;
    virtual short CreateTable(CSQLString table, CSQLString columnDefinitions) = 0;
    virtual short DeleteTable(CSQLString table) = 0;
    virtual short AddColumn(CSQLString table, CSQLString columnDefinition) = 0;
    virtual short DeleteColumn(CSQLString table, CSQLString column) = 0;
    virtual short CreateView(CSQLString view, CSQLString from, CSQLString columns, CSQLString where, CSQLString order) = 0;
    virtual short DeleteView(CSQLString view) = 0;
    // Inserts one row and stores the key the database gave it in newId (-1 when it could not be read back).
    virtual short InsertGetId(CSQLString table, CSQLString columns, CSQLString values, long* newId) = 0;
    virtual short Insert(CSQLString table, CSQLString columns, CSQLString values) = 0;
    virtual short Update(CSQLString table, CSQLString setList, CSQLString where) = 0;
    virtual short Delete(CSQLString table, CSQLString where) = 0;
    // Runs a select and appends its rows to target, mapping the selected columns onto targetColumns.
    virtual short SelectAppend(CSQLString from, CSQLString columns, CSQLString targetColumns, CSQLString where,
                               CSQLString order, CResultset* target) = 0;
    // Runs a select and fills result with its columns and rows (cursor before the first row).
    virtual short Select(CSQLString from, CSQLString columns, CSQLString where, CSQLString order, CResultset* result) = 0;

    // Empties the result set (CResultset::Clear).
    virtual void CloseResult(CResultset* result);
    // Rows affected by the last executed statement; -1 when unknown.
    virtual int GetRowCount() = 0;

    // ---- Result-set readers: forward to the CResultset operation of the same name ----
    virtual int GetRecordCount(CResultset* result);
    virtual int GetColumnType(CResultset* result, CSQLString name);
    virtual int GetColumnType(CResultset* result, int column);
    virtual CSQLString GetColumnName(CResultset* result, int column);
    virtual bool MoveNext(CResultset* result);
    virtual bool MovePrev(CResultset* result);
    virtual bool MoveTo(CResultset* result, int row);
    virtual bool NextColumn(CResultset* result);
    virtual bool PrevColumn(CResultset* result);
    virtual bool FindColumn(CResultset* result, CSQLString name);
    virtual bool SetColumn(CResultset* result, int column);
    virtual COleDateTime GetDateTime(CResultset* result, CSQLString name, COleDateTime defaultValue);
    virtual COleDateTime GetDateTime(CResultset* result, int column, COleDateTime defaultValue);
    virtual CSQLString GetString(CResultset* result, CSQLString name, CSQLString defaultValue);
    virtual CSQLString GetString(CResultset* result, int column, CSQLString defaultValue);
    virtual float GetFloat(CResultset* result, CSQLString name, float defaultValue);
    virtual float GetFloat(CResultset* result, int column, float defaultValue);
    virtual double GetDouble(CResultset* result, CSQLString name, double defaultValue);
    virtual double GetDouble(CResultset* result, int column, double defaultValue);
    virtual long GetLong(CResultset* result, CSQLString name, long defaultValue);
    virtual long GetLong(CResultset* result, int column, long defaultValue);
    virtual int GetInt(CResultset* result, CSQLString name, int defaultValue);
    virtual int GetInt(CResultset* result, int column, int defaultValue);
    virtual short GetShort(CResultset* result, CSQLString name, short defaultValue);
    virtual short GetShort(CResultset* result, int column, short defaultValue);
    virtual char GetChar(CResultset* result, CSQLString name, char defaultValue);
    virtual char GetChar(CResultset* result, int column, char defaultValue);
    virtual unsigned char GetBool(CResultset* result, CSQLString name, unsigned char defaultValue);
    virtual unsigned char GetBool(CResultset* result, int column, unsigned char defaultValue);
    virtual const void* GetValuePtr(CResultset* result, CSQLString name);
    virtual const void* GetValuePtr(CResultset* result, int column);
    virtual const void* GetCurrentValuePtr(CResultset* result);

    // 0: the database object commits every statement; 1: the caller ends transactions (Commit, Rollback).
    virtual void SetTransactionMode(int mode) = 0;
    // Whether the select yields at least one row.
    virtual bool SelectTest(CSQLString from, CSQLString columns, CSQLString where) = 0;
    // A new record describing the last operation (success values when it succeeded, else what
    // LoadDiagnostics finds). The caller owns the record and deletes it.
    virtual CSQLErrorInfo* GetErrorRecord() = 0;
    // Overwrites the caller's record with the details of the last failure; when none can be had it
    // leaves code 0, empty command, kSqlNoDetailsText and returns false.
    virtual bool LoadDiagnostics(CSQLErrorInfo* record) = 0;
    // The catalogue of tables: kind 1 tables, 2 views, 3 system tables, any other value all.
    virtual short ListTables(CResultset* result, int kind) = 0;
    // Executes one statement text as it is.
    virtual short ExecuteSQL(CSQLString statement) = 0;
    virtual short Commit() = 0;
    virtual short Rollback() = 0;
    // The column that identifies a row of the table.
    virtual short GetPrimaryKeyColumn(CSQLString table, CSQLString* column) = 0;
    // Executes the statements of a script file, collecting failures as rows of errors.
    virtual short ExecuteScript(CSQLString path, bool stopOnError, CResultset* errors) = 0;
    virtual CSQLString GetDatabaseName() = 0;
    virtual CSQLString GetDatabaseEngine() = 0;
    virtual CSQLString GetDatabaseVersion() = 0;
    virtual int GetTransactionMode() = 0;
    // 1 table, 2 view, 3 system table, 0 anything else or unknown.
    virtual int GetTableType(CSQLString table) = 0;
};
