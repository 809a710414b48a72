// Reads by key ("<column> = <number>", ANDed), which the ODBC database prepares once per connection
// and runs again with other keys: they answer exactly as the same condition written any other way,
// and stay right across schema changes, failures, rollbacks, reconnects and other connections' writes.
#include "dblib/SQLDatabase.h"

#include "fixtures/Describe.h"
#include "fixtures/TestDatabase.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using kvtest::Describe;
using kvtest::Engine;

// A result in full: code (with the SQLSTATE of a failure), columns with their types, and every cell
// with its stored size, so that a number read as text (or the other way round) shows.
std::string Dump(CSQLDatabase& database, short code, CResultset& rows)
{
    std::string out = "code " + std::to_string(code);
    if (code != 0) {
        CSQLErrorInfo record;
        database.LoadDiagnostics(&record);
        return out + " " + record.command;
    }
    for (int c = 1; c <= rows.GetColumnCount(); ++c) {
        // PostgreSQL names the columns of unquoted names in lower case.
        std::string name = rows.GetColumnName(c);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
        out += " | " + name + ":" + std::to_string(rows.GetColumnType(c));
    }
    rows.ResetCursor();
    while (rows.MoveNext()) {
        out += "\n";
        for (int c = 1; c <= rows.GetColumnCount(); ++c)
            out += rows.GetValuePtr(c) ? rows.GetString(c, "") + "/" + std::to_string(rows.GetValueSize(c)) + " "
                                       : std::string("NULL ");
    }
    return out;
}

class SQLDatabaseKeyedReadTest : public kvtest::EngineTest {
protected:
    void SetUp() override
    {
        kvtest::EngineTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(database.Connect(db.dsn, db.user, db.password), 0) << Describe(database);
        ASSERT_EQ(database.CreateTable("Posten", "PoId counter, Nr integer, Code varchar(10), Betrag double"), 0)
            << Describe(database);
        for (const char* values : {"NULL, '7', 1.5", "7, 'x', 2", "2147483647, '5', NULL", "-1, '-1', 3"})
            ASSERT_EQ(database.Insert("Posten", "Nr, Code, Betrag", values), 0) << Describe(database);
    }

    bool OnPostgres() const { return GetParam() == Engine::PostgreSQL; }

    std::string Read(CSQLDatabase& on, const std::string& columns, const std::string& where,
                     const std::string& from = "Posten")
    {
        CResultset rows;
        const short code = on.Select(from, columns, where, "PoId", &rows);
        return Dump(on, code, rows);
    }

    CSQLDatabase database;
};

TEST_P(SQLDatabaseKeyedReadTest, KeyedReadsAnswerAsTheSameConditionInParentheses)
{
    // In parentheses a condition is not of the keyed shape and runs as written. Each condition is read
    // several times with other numbers (the prepared statement run again), in autocommit and inside a
    // transaction, on table columns and on an expression whose type the embedded engine takes from
    // the first row's value.
    ASSERT_EQ(database.CreateView("PostenSicht", "Posten", "PoId, Nr * 1.5 AS Mal, Nr + 0 AS Plus", "", ""), 0)
        << Describe(database);
    const std::vector<std::string> conditions = {
        "PoId = {k}",       "PoId={k} AND Nr = 7", "Posten.PoId = {k}", "PoId = {k} and PoId = {k}",
        "Nr = {k}",         "Nr = 2147483647",     "Nr = -{k}",         "Code = {k}",
        "Betrag = {k}",     "PoId = 0{k}",         "PoId = {k}9999999999", "PoId = {k} OR PoId = 2",
        "PoId = '{k}'",     "PoId = {k}.0",        "Nr = -1 AND Code = '-1'",
    };
    for (int mode : {0, 1}) {
        database.SetTransactionMode(mode);
        for (const std::string& pattern : conditions)
            for (int key : {1, 2, 3, 4, 5, 1}) {
                std::string where = pattern;
                for (std::size_t at; (at = where.find("{k}")) != std::string::npos;)
                    where.replace(at, 3, std::to_string(key));
                SCOPED_TRACE("mode " + std::to_string(mode) + ": " + where);
                // A failure ends the transaction on the server: each read starts a new one then.
                auto read = [&](const std::string& condition) {
                    const std::string answer = Read(database, "PoId, Nr, Code, Betrag", condition);
                    if (answer.rfind("code 0", 0) != 0)
                        database.Rollback();
                    return answer;
                };
                const std::string plain = read("(" + where + ")");
                EXPECT_EQ(read(where), plain);
            }
        for (int key : {1, 2, 1, 3, 4}) {
            const std::string where = "PoId = " + std::to_string(key);
            SCOPED_TRACE("mode " + std::to_string(mode) + ": view " + where);
            EXPECT_EQ(Read(database, "PoId, Mal, Plus", where, "PostenSicht"),
                      Read(database, "PoId, Mal, Plus", "(" + where + ")", "PostenSicht"));
        }
        database.Commit();
    }
}

TEST_P(SQLDatabaseKeyedReadTest, OneStatementReadsManyRowsNoneOrOneInTurn)
{
    // The same keyed select answers several rows, one and none in turn, with a text too long to be bound
    // and NULLs in between: each answer as the condition in parentheses gives it.
    ASSERT_EQ(database.CreateTable("Teil", "PoId counter, KdId integer, Kurz varchar(10), Lang varchar(2000)"), 0)
        << Describe(database);
    const std::string lang(1500, 'L');
    for (const std::string& values : std::vector<std::string>{"1, 'a', NULL", "1, NULL, '" + lang + "'", "1, 'c', 'lang'", "2, 'd', '" + lang + "'", "4, 'e', '" + lang + "'"})
        ASSERT_EQ(database.Insert("Teil", "KdId, Kurz, Lang", values), 0) << Describe(database);
    for (int key : {2, 1, 4, 3, 2, 1, 1, 3, 4}) {
        const std::string where = "KdId = " + std::to_string(key);
        SCOPED_TRACE(where);
        const std::string keyed = Read(database, "PoId, Kurz, Lang", where, "Teil");
        EXPECT_EQ(keyed, Read(database, "PoId, Kurz, Lang", "(" + where + ")", "Teil"));
        EXPECT_EQ(keyed.find(lang + "/1500") != std::string::npos, key != 3) << keyed;
    }
}

TEST_P(SQLDatabaseKeyedReadTest, ReadsStayRightAfterSchemaChangesFailuresRollbacksAndReconnects)
{
    const std::string first = Read(database, "*", "PoId = 2");
    ASSERT_NE(first.find("7/"), std::string::npos) << first;

    // The table replaced in this connection, with other columns of other types, in a transaction and
    // outside one.
    for (int mode : {1, 0}) {
        database.SetTransactionMode(mode);
        ASSERT_EQ(database.DeleteTable("Posten"), 0) << Describe(database);
        ASSERT_EQ(database.CreateTable("Posten", "PoId integer, Wert varchar(20), Nr double"), 0) << Describe(database);
        ASSERT_EQ(database.Insert("Posten", "PoId, Wert, Nr", "2, 'neu', 0.25"), 0) << Describe(database);
        const std::string replaced = Read(database, "*", "PoId = 2");
        EXPECT_EQ(replaced, Read(database, "*", "(PoId = 2)"));
        EXPECT_NE(replaced.find("| wert:12 | nr:"), std::string::npos) << replaced;
        EXPECT_NE(replaced.find("2/4 neu/3 0.25/8"), std::string::npos) << replaced;
        ASSERT_EQ(database.Commit(), 0);
    }

    // A read that fails tells why, and the next read of the same shape runs again.
    database.SetTransactionMode(0);
    CResultset rows;
    EXPECT_EQ(database.Select("Posten", "Fehlt", "PoId = 2", "", &rows), kResultOdbcError);
    EXPECT_NE(Describe(database).find("ehlt"), std::string::npos) << Describe(database);
    ASSERT_EQ(database.AddColumn("Posten", "Fehlt varchar(10)"), 0) << Describe(database);
    EXPECT_EQ(Read(database, "Fehlt", "PoId = 2"), "code 0 | fehlt:12\nNULL ");

    // A row read inside a transaction that is rolled back is gone for the next read of its key.
    database.SetTransactionMode(1);
    ASSERT_EQ(database.Insert("Posten", "PoId, Wert", "3, 'kurz'"), 0) << Describe(database);
    EXPECT_NE(Read(database, "PoId, Wert", "PoId = 3").find("kurz"), std::string::npos);
    ASSERT_EQ(database.Rollback(), 0) << Describe(database);
    EXPECT_EQ(Read(database, "PoId, Wert", "PoId = 3"), "code 0 | poid:4 | wert:12");
    EXPECT_NE(Read(database, "PoId, Wert", "PoId = 2").find("neu"), std::string::npos);

    // A column added and read in a transaction, taken back by its rollback.
    ASSERT_EQ(database.AddColumn("Posten", "Spaet varchar(10)"), 0) << Describe(database);
    EXPECT_NE(Read(database, "*", "PoId = 2").find("| spaet:"), std::string::npos);
    ASSERT_EQ(database.Rollback(), 0) << Describe(database);
    const std::string back = Read(database, "*", "PoId = 2");
    EXPECT_EQ(back, Read(database, "*", "(PoId = 2)"));
    EXPECT_EQ(back.find("spaet"), std::string::npos) << back;
    database.SetTransactionMode(0);

    // Closed, reconnected.
    ASSERT_EQ(database.Close(), 0);
    EXPECT_EQ(database.Select("Posten", "PoId", "PoId = 2", "", &rows), kResultNotConnected);
    ASSERT_EQ(database.Reconnect(), 0) << Describe(database);
    EXPECT_NE(Read(database, "PoId, Wert", "PoId = 2").find("neu"), std::string::npos);
}

TEST_P(SQLDatabaseKeyedReadTest, AnotherConnectionsWritesAndSchemaChangesShowInTheNextRead)
{
    // One connection reads by key again and again while another changes the rows, adds a column and
    // replaces the table: every read sees what was committed before it, and none keeps the other from
    // writing (on the embedded engine no read is left open: a full checkpoint of the log succeeds).
    CSQLDatabase writer;
    ASSERT_EQ(writer.Connect(db.dsn, db.user, db.password), 0) << Describe(writer);
    for (int round = 1; round <= 5; ++round) {
        const std::string code = "R" + std::to_string(round);
        ASSERT_EQ(writer.Update("Posten", "Code = '" + code + "'", "PoId = 2"), 0) << Describe(writer);
        EXPECT_NE(Read(database, "PoId, Code", "PoId = 2").find(code + "/"), std::string::npos) << round;
        EXPECT_NE(Read(database, "PoId, Code", "PoId = 1").find("7/"), std::string::npos) << round;
        if (!OnPostgres()) {
            kvtest::RawConnection raw(db);
            EXPECT_EQ(raw.Scalar("PRAGMA wal_checkpoint(TRUNCATE)"), "0") << round;
        }
    }
    EXPECT_NE(Read(database, "*", "PoId = 2").find("R5/"), std::string::npos);
    ASSERT_EQ(writer.AddColumn("Posten", "Neu varchar(10)"), 0) << Describe(writer);
    ASSERT_EQ(writer.Update("Posten", "Neu = 'da'", "PoId = 2"), 0) << Describe(writer);
    const std::string widened = Read(database, "*", "PoId = 2");
    EXPECT_NE(widened.find("| neu:"), std::string::npos) << widened;
    EXPECT_NE(widened.find("da/2"), std::string::npos) << widened;

    // Replaced by a table of as many columns of other types, then dropped.
    const std::string before = Read(database, "PoId, Nr, Code, Betrag", "PoId = 2");
    ASSERT_EQ(writer.DeleteTable("Posten"), 0) << Describe(writer);
    ASSERT_EQ(writer.CreateTable("Posten", "PoId integer, Nr varchar(10), Code double, Betrag integer"), 0)
        << Describe(writer);
    ASSERT_EQ(writer.Insert("Posten", "PoId, Nr, Code, Betrag", "2, 'sieben', 0.5, 4"), 0) << Describe(writer);
    const std::string replaced = Read(database, "PoId, Nr, Code, Betrag", "PoId = 2");
    EXPECT_EQ(replaced, Read(database, "PoId, Nr, Code, Betrag", "(PoId = 2)")) << before;
    EXPECT_NE(replaced.find("sieben/6"), std::string::npos) << replaced;
    ASSERT_EQ(writer.DeleteTable("Posten"), 0) << Describe(writer);
    CResultset rows;
    EXPECT_EQ(database.Select("Posten", "*", "PoId = 2", "", &rows), kResultOdbcError);
}

KALVOR_INSTANTIATE_ENGINES(SQLDatabaseKeyedReadTest);

} // namespace
