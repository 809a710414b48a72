#pragma once
// The one place that knows database engines. The library's callers write one dialect: dates as
// #m/d/Y# literals or "d.m.Y" texts, texts joined with +, column types such as counter, yesno and
// memo, DROP TABLE for a view, row triggers with their statements between $$ and change marks
// (ChangeMarkExpression). Neither SQLite nor PostgreSQL reads that as meant, so the ODBC
// database passes every statement through Adapt of the engine it is connected to, chosen once at
// connect from the driver's DBMS name. Nothing else in the program asks which engine it runs on.

#include "dblib/SqlLexer.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the adaptation needs to know of the connected database. The ODBC database answers from
// cached catalogue calls.
class ISqlCatalogue {
public:
    virtual ~ISqlCatalogue() = default;
    // Whether the column of the table (or view) holds dates; names compared case-free, unknown: false.
    virtual bool IsDateColumn(const std::string& table, const std::string& column) = 0;
    // Whether the name is that of a view; compared case-free.
    virtual bool IsView(const std::string& name) = 0;
};

class CSqlEngine {
public:
    // The engine for SQLGetInfo(SQL_DBMS_NAME): "SQLite" or "PostgreSQL" (case-free); any other
    // name gives an engine that leaves every statement as it is.
    static std::unique_ptr<CSqlEngine> Create(const std::string& dbmsName);
    virtual ~CSqlEngine();

    // The engine's name as Create recognised it (or the DBMS name given for any other engine).
    virtual std::string Name() const = 0;

    // One statement as the callers wrote it, turned into what this engine reads the same way.
    // Text inside quoted literals and {...} escapes is never changed, except a date text that is
    // bound for a date column, which is rewritten as a whole.
    std::string Adapt(const std::string& sql, ISqlCatalogue& catalogue) const;

    // The query that reads the key given by this connection's last insert into the table.
    virtual std::string KeyQuery(const std::string& table, const std::string& keyColumn) const = 0;

    // What to append to an INSERT so that it returns the new value of the key column as a one-row
    // result; empty when the engine has no such form and the key is read with KeyQuery afterwards.
    virtual std::string KeyReturningClause(const std::string& keyColumn) const;

    // Statements to run once right after connecting.
    virtual std::vector<std::string> ConnectStatements() const = 0;

    // Whether the driver may report expression columns (MAX, COUNT) as text although they hold
    // numbers; the result set then reads such columns as numbers.
    virtual bool NumbersMayComeAsText() const;

    // Whether a select prepared once may be run again with other parameters on this engine's driver
    // (false for an engine not known).
    virtual bool KeepsPreparedSelects() const;
    // The parameter that stands for a 32-bit whole number in a prepared select so that it compares
    // exactly as the number written as a literal does ("?" where a literal number takes no type).
    virtual std::string WholeNumberParameter() const;
    // A query of one whole number that changes whenever any connection changes the schema, for a driver
    // that goes on describing a prepared select as it was prepared after another connection changed what
    // it reads; empty when the engine itself refuses or plans anew such a select.
    virtual std::string SchemaVersionQuery() const;

    // Whether the database is one file on this computer that a new field copy may be built from as a
    // file (the embedded engine); a server's database is rebuilt statement by statement instead.
    virtual bool IsEmbedded() const;

    // The statement that drops the view.
    virtual std::string DropViewStatement(const std::string& view) const;

    // An expression for the database server's current time in whole seconds since 1970, so that times
    // that several computers write and compare come from one clock and not from each one's own.
    virtual std::string NowSecondsExpression() const;

    // Change marks, for a log that readers follow by reading only the rows they have not seen: a trigger's
    // statement writes CHANGEMARK(table.column) into the log's mark column, a reader reads
    // CHANGEHORIZON(table.column) before the rows and next time reads the rows whose mark is at least
    // that. Every change that the reader could not see yet when it read the horizon carries a mark at
    // or above it, whatever order the writers commit in; a row may be read twice, never missed.
    virtual std::string ChangeMarkExpression(const std::string& table, const std::string& column) const;
    virtual std::string ChangeHorizonExpression(const std::string& table, const std::string& column) const;

    // A row trigger in the callers' dialect, "CREATE TRIGGER name AFTER INSERT ON t FOR EACH ROW $$ s1; s2 $$":
    // head is the statement up to the body, name the trigger's, body its statements (adapted, without
    // ";"). The engine's statement that creates it.
    virtual std::string TriggerStatement(const std::string& head, const std::string& name,
                                         const std::vector<std::string>& body) const;

    // Whether the statement changes the schema (CREATE, ALTER, DROP): catalogue answers cached
    // before it may be stale afterwards.
    static bool IsDdl(const std::string& sql);

    // The small questions that Adapt asks the engine:

    // Whether statements are adapted at all (false: the engine reads the callers' dialect).
    virtual bool AdaptsStatements() const;
    // The full column type of an auto-numbered key, its PRIMARY KEY included.
    virtual std::string KeyColumnType() const = 0;
    // The column type of text compared without regard to case; size empty for text without limit.
    virtual std::string TextColumnType(const std::string& size) const = 0;
    // Whether DROP VIEW must name CASCADE to drop a view that other views are built on.
    virtual bool DropViewNeedsCascade() const;

    // The statement that, run first in a transaction, makes every other connection that runs it wait
    // until that transaction ends: the schema upgrade's lock. versionTable exists. Empty: none.
    virtual std::string SchemaLockStatement(const std::string& versionTable) const;

    // The statements that hold the rows of table that where selects until the transaction ends, so that
    // no other connection changes or deletes them meanwhile, without writing anything: a lock, not a
    // change. The last one is a select whose rows are the rows held (one column). On the embedded engine
    // the whole database is held (its write lock, taken by a delete that matches no row); a server holds
    // just the rows.
    virtual std::vector<std::string> RowLockStatements(const std::string& table, const std::string& where) const;

    // The statement that bounds every wait for another connection's lock at wait (then the statement
    // that waited fails with the engine's lock failure); empty when the engine's wait is set elsewhere
    // (the embedded engine's by its data source) or not at all.
    virtual std::string LockWaitStatement(std::chrono::milliseconds wait) const;

    // How this engine reads a statement's text: the forms of texts it knows (E'...', $x$...$x$).
    virtual SqlLexRules LexRules() const;

    // The driver hands the engine the inside of an ODBC escape as SQL ({fn f(x)} is f(x), {oj a LEFT
    // OUTER JOIN b ON ...} the join, {d '...'} the text). For an Escape token: the length of its head
    // ("{", the escape's keyword and the blanks after it) and of its tail ("}"), so that the text
    // between them is what the engine parses. False for an escape the driver does not unwrap as plain
    // SQL (a procedure call, an unknown or unclosed one): a reader cannot tell what the engine gets.
    virtual bool SplitEscape(std::string_view escape, std::size_t& head, std::size_t& tail) const;

protected:
    CSqlEngine() = default;
};
