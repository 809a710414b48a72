// Scripts and result-set write-back of the ODBC database, on both engines.
#include "dblib/SQLDatabase.h"
#include "dblib/SqlText.h"

#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Each test writes its script files to a folder and runs them, or writes result sets back, through
// the connected database object. What arrived in the tables is read back over a separate
// connection.
class SQLDatabaseScript : public kvtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so the derived one has to
        // stop by itself before it connects.
        if (IsSkipped())
            return;
        // The data source name is part of the folder name, so scripts written for different
        // sources do not overwrite each other.
        folder = fs::path(kvtest::TestFolder()) / ("scripts-" + db.dsn);
        fs::create_directories(folder);
        ASSERT_EQ(database.Connect(db.dsn, db.user, db.password), kResultOk);
    }

    void TearDown() override
    {
        // Reverse order of SetUp: this connection is closed before the base fixture cleans up.
        database.Close();
        EngineTest::TearDown();
    }

    std::string Script(const std::string& name, const std::string& text)
    {
        const fs::path path = folder / name;
        // Binary mode keeps \n and \r\n exactly as the test wrote them. The temporary stream is
        // closed at the end of this statement, so the file is complete before a script run opens
        // it.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // A query's single value, read over a connection of its own.
    std::string Scalar(const std::string& sql)
    {
        // Under the usual isolation another connection sees only committed data, so a value found
        // here was stored and is not merely pending.
        kvtest::RawConnection conn(db);
        return conn.Scalar(sql);
    }

    CSQLString ErrorText(CResultset& errors, int row, const char* column)
    {
        // Rows count from 1. The cursor stays on this row, so a later direct read of the same
        // result set, such as GetLong, reads it too.
        errors.MoveTo(row);
        return errors.GetString(column, "<NULL>");
    }

    fs::path folder;
    CSQLDatabase database;
};

TEST_P(SQLDatabaseScript, RunsStatementsSkipsCommentsAndKeepsLiteralsWhole)
{
    // Five statements, of which four end in a semicolon: the CREATE, two INSERTs and the DELETE.
    // The fifth has none and is not run. The second INSERT spans a \r\n, and the blank before
    // VALUES keeps the joined words apart.
    const std::string path = Script("main.sql",
                                    "# the table; it's for the test\n"
                                    "CREATE TABLE t (id INTEGER, name VARCHAR(60));\n"
                                    "INSERT INTO t (id, name) VALUES (1, 'a;b');\n"
                                    "INSERT INTO t (id, name)\r\n"
                                    " VALUES (2, 'it''s  two;\tparts');\n"
                                    "   # indented comment\n"
                                    "DELETE FROM t WHERE id = 99;\n"
                                    "INSERT INTO t (id, name) VALUES (3, 'after the last semicolon')\n");
    CResultset errors;
    EXPECT_EQ(database.ExecuteScript(path, false, &errors), kResultOk);
    // The DELETE matches no row and still counts as a statement that ran, which gives 4.
    EXPECT_EQ(database.GetRowCount(), 4);
    // The error set gets its columns even when no statement fails, so callers can read it without
    // checking first.
    EXPECT_EQ(errors.GetColumnCount(), 5);
    EXPECT_EQ(errors.GetRecordCount(), 0);

    kvtest::RawConnection conn(db);
    const auto rows = conn.Query("SELECT id, name FROM t ORDER BY id");
    // Ids 1 and 2 only; id 3 stood in the unterminated statement.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "a;b");
    EXPECT_EQ(rows[1][1], "it's  two;\tparts");
}

TEST_P(SQLDatabaseScript, SemicolonsAndQuotesInCommentsAndNamesEndNothing)
{
    // The apostrophe in "it's" would open a text, and the semicolons in the comment and in the
    // column name would split the statement, if the splitter did not know comments and quoted
    // names. The last comment adds no statement, so the count is 2.
    const std::string path = Script("comments.sql",
                                    "CREATE TABLE t (id INTEGER, \"a;b\" VARCHAR(10)); -- the table; it's new\n"
                                    "/* one row;\n 'two' */ INSERT INTO t (id, \"a;b\")\n"
                                    " VALUES (1, 'x'); -- last\n");
    CResultset errors;
    EXPECT_EQ(database.ExecuteScript(path, false, &errors), kResultOk);
    EXPECT_EQ(database.GetRowCount(), 2);
    EXPECT_EQ(errors.GetRecordCount(), 0);
    EXPECT_EQ(Scalar("SELECT \"a;b\" FROM t WHERE id = 1"), "x");
}

TEST_P(SQLDatabaseScript, JoinedLinesFailAndBecomeErrorRows)
{
    // Line ends are removed with nothing put in their place, so "INSERT INTO" and "t (id)" become
    // "INSERT INTOt (id)", which the engine rejects.
    const std::string path = Script("joined.sql",
                                    "CREATE TABLE t (id INTEGER);\n"
                                    "INSERT INTO\n"
                                    "t (id) VALUES (1);\n"
                                    "INSERT INTO t (id) VALUES (2);\n");
    CResultset errors;
    // With false as second argument the run goes on after a failure, but the result still tells of
    // it. The CREATE and the last INSERT make the count 2.
    EXPECT_EQ(database.ExecuteScript(path, false, &errors), kResultOdbcError);
    EXPECT_EQ(database.GetRowCount(), 2);
    ASSERT_EQ(errors.GetRecordCount(), 1);
    EXPECT_EQ(ErrorText(errors, 1, "scriptfile"), path);
    EXPECT_EQ(ErrorText(errors, 1, "command"), "INSERT INTOt (id) VALUES (1)");
    // An SQLSTATE has five characters; its value differs between the engines, so only the length
    // is checked.
    EXPECT_EQ(ErrorText(errors, 1, "sqlstate").size(), 5u);
    EXPECT_NE(ErrorText(errors, 1, "errortext"), "<NULL>");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM t"), "1");

    // Stopping at the first failure; the rows of the earlier run stay.
    const std::string stop = Script("stop.sql",
                                    "INSERT INTO t (id) VALUES (3);\n"
                                    "INSERT INTO nowhere (id) VALUES (4);\n"
                                    "INSERT INTO t (id) VALUES (5);\n");
    // The count starts anew with each call (1, not 3), whereas the error rows are added to those
    // already in the set: one from the first run and one from this.
    EXPECT_EQ(database.ExecuteScript(stop, true, &errors), kResultOdbcError);
    EXPECT_EQ(database.GetRowCount(), 1);
    EXPECT_EQ(errors.GetRecordCount(), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM t WHERE id = 5"), "0");
}

TEST_P(SQLDatabaseScript, SourcedScriptsRunAndCountTheirStatements)
{
    // Two statements here and two in the outer script give the count of 4; the source line itself
    // is not counted.
    const std::string inner = Script("inner.sql",
                                     "INSERT INTO t (id) VALUES (1);\n"
                                     "INSERT INTO t (id) VALUES (2);\n");
    // The lower-case keyword, the double blank and the blank before the semicolon must all be
    // accepted.
    const std::string outer = Script("outer.sql",
                                     "CREATE TABLE t (id INTEGER);\n"
                                     "source  " + inner + " ;\n"
                                     "INSERT INTO t (id) VALUES (3);\n");
    CResultset errors;
    EXPECT_EQ(database.ExecuteScript(outer, false, &errors), kResultOk);
    EXPECT_EQ(database.GetRowCount(), 4);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM t"), "3");
}

TEST_P(SQLDatabaseScript, MissingFilesAndSourceLoopsEndTheRun)
{
    CResultset errors;
    const std::string missing = (folder / "missing.sql").string();
    // A file that cannot be opened is refused, which is a different result from a failed
    // statement.
    EXPECT_EQ(database.ExecuteScript(missing, false, &errors), kResultRefused);
    ASSERT_EQ(errors.GetRecordCount(), 1);
    EXPECT_EQ(ErrorText(errors, 1, "scriptfile"), missing);
    // No statement was reached, so the command is NULL and not empty.
    EXPECT_EQ(ErrorText(errors, 1, "command"), "<NULL>");
    // Reads the row that ErrorText has just moved to.
    EXPECT_EQ(errors.GetLong("nativecode", 0), -2);
    EXPECT_EQ(ErrorText(errors, 1, "sqlstate"), "0");
    EXPECT_EQ(ErrorText(errors, 1, "errortext"), "Cannot open file");

    // a sources b, b sources a again: refused where the loop closes, and the run ends there.
    const std::string a = (folder / "a.sql").string(), b = (folder / "b.sql").string();
    // The INSERT of 9 comes after the SOURCE and shows whether the run really ended there.
    Script("a.sql", "CREATE TABLE t (id INTEGER);\nSOURCE " + b + ";\nINSERT INTO t (id) VALUES (9);\n");
    // The path goes through "." and so differs as text from the one a was started with; the loop
    // is found only if both are recognised as the same file.
    Script("b.sql", "INSERT INTO t (id) VALUES (1);\nSOURCE " + (folder / "." / "a.sql").string() + ";\n");
    CResultset loopErrors;
    // Even without stopping at errors a refusal ends the whole run, the outer script included. The
    // one row left is the INSERT in b.
    EXPECT_EQ(database.ExecuteScript(a, false, &loopErrors), kResultRefused);
    ASSERT_EQ(loopErrors.GetRecordCount(), 1);
    EXPECT_EQ(ErrorText(loopErrors, 1, "errortext"), "Script sources itself");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM t"), "1");

    // Sixteen nested files run; a seventeenth level is refused.
    const int levels = 17;
    // Writes n0 to n16, each sourcing the next, with the INSERT in n16. Started at n1 the chain
    // has 16 files, started at n0 it has 17.
    for (int i = 0; i < levels; ++i) {
        const std::string next = (folder / ("n" + std::to_string(i + 1) + ".sql")).string();
        Script("n" + std::to_string(i) + ".sql",
               i + 1 < levels ? "SOURCE " + next + ";\n" : "INSERT INTO t (id) VALUES (2);\n");
    }
    CResultset deepErrors;
    // Uses the table t that the loop scripts above created. This run adds no error row, so the
    // single one counted below comes from n0.
    EXPECT_EQ(database.ExecuteScript((folder / "n1.sql").string(), false, &deepErrors), kResultOk);
    EXPECT_EQ(database.ExecuteScript((folder / "n0.sql").string(), false, &deepErrors), kResultRefused);
    ASSERT_EQ(deepErrors.GetRecordCount(), 1);
    EXPECT_EQ(ErrorText(deepErrors, 1, "errortext"), "Scripts nested too deeply");
}

// A row of the table kunde in a writable result set.
struct Kunde {
    int id;
    const char* name; // null: a NULL cell
};

// The caller owns the result. In SetData(KundenRows(...).get(), ...) the temporary lives until the
// call has returned, so the raw pointer stays valid.
std::unique_ptr<CResultset> KundenRows(std::initializer_list<Kunde> rows)
{
    auto data = std::make_unique<CResultset>();
    // The table name is what SetData writes to; a result set without one is refused as not
    // writable.
    data->SetTableName("kunde");
    data->DefineColumns("id, name", "INT, STRING");
    for (const Kunde& row : rows) {
        data->AddRow();
        // Moves to the row just added, whose number is the record count because rows count from 1.
        data->MoveTo(data->GetRecordCount());
        data->SetInt("id", row.id);
        // A cell that is never set stays NULL.
        if (row.name)
            data->SetString("name", row.name);
    }
    return data;
}

TEST_P(SQLDatabaseScript, SetDataInsertsWhenNoRowMatchesThenUpdatesByKey)
{
    // The default value makes a column left out of the INSERT tell apart from one written as NULL.
    ASSERT_EQ(database.ExecuteSQL("CREATE TABLE kunde (id INTEGER PRIMARY KEY, name VARCHAR(40) DEFAULT 'Standard')"),
              kResultOk);
    CResultset errors;
    // No row has id 1 yet, so the condition leads to an INSERT. The apostrophe has to be doubled
    // in the statement text.
    EXPECT_EQ(database.SetData(KundenRows({{1, "O'Neil"}}).get(), "id = 1", 0, &errors), kResultOk);
    EXPECT_EQ(Scalar("SELECT name FROM kunde WHERE id = 1"), "O'Neil");

    // The same condition now finds the row, so it is updated and the count stays 1.
    EXPECT_EQ(database.SetData(KundenRows({{1, "Neu"}}).get(), "id = 1", 0, &errors), kResultOk);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM kunde"), "1");
    EXPECT_EQ(Scalar("SELECT name FROM kunde WHERE id = 1"), "Neu");

    // Flag 8: a matching row means nothing is written; without one the row is inserted.
    EXPECT_EQ(database.SetData(KundenRows({{1, "Anders"}}).get(), "id = 1", kInsertIfMissing, &errors), kResultOk);
    EXPECT_EQ(Scalar("SELECT name FROM kunde WHERE id = 1"), "Neu");
    EXPECT_EQ(database.SetData(KundenRows({{2, "Zwei"}}).get(), "id = 2", kInsertIfMissing, &errors), kResultOk);
    EXPECT_EQ(Scalar("SELECT name FROM kunde WHERE id = 2"), "Zwei");

    // Flag 1 leaves NULL cells out, so the column's default applies.
    EXPECT_EQ(database.SetData(KundenRows({{3, nullptr}}).get(), "", kSkipNullValues, &errors), kResultOk);
    // Without the flag NULL is written explicitly, which overrides the default. An empty condition
    // inserts.
    EXPECT_EQ(database.SetData(KundenRows({{4, nullptr}}).get(), "", 0, &errors), kResultOk);
    EXPECT_EQ(Scalar("SELECT name FROM kunde WHERE id = 3"), "Standard");
    EXPECT_EQ(Scalar("SELECT name FROM kunde WHERE id = 4"), "<NULL>");
    EXPECT_EQ(errors.GetColumnCount(), 5);
    EXPECT_EQ(errors.GetRecordCount(), 0);
}

TEST_P(SQLDatabaseScript, SetDataReportsFailedRowsAndGoesOn)
{
    ASSERT_EQ(database.ExecuteSQL("CREATE TABLE kunde (id INTEGER PRIMARY KEY, name VARCHAR(40))"), kResultOk);
    CResultset errors;
    // The second row repeats the primary key 1 and fails; the third is written all the same.
    // Unlike ExecuteScript, the result stays kResultOk, so a caller learns of the failure only
    // from the error rows.
    EXPECT_EQ(database.SetData(KundenRows({{1, "a"}, {1, "b"}, {2, "c"}}).get(), "", 0, &errors), kResultOk);
    ASSERT_EQ(errors.GetRecordCount(), 1);
    EXPECT_EQ(ErrorText(errors, 1, "table"), "kunde");
    // The command is the column list, a colon and the value list of the failed row.
    EXPECT_EQ(ErrorText(errors, 1, "command"), "id, name:1, 'b'");
    EXPECT_EQ(ErrorText(errors, 1, "sqlstate").size(), 5u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM kunde"), "2");
}

TEST_P(SQLDatabaseScript, SetDataWritesNumbersDatesAndWideTextsFaithfully)
{
    ASSERT_EQ(database.ExecuteSQL("CREATE TABLE werte (id INTEGER, betrag DOUBLE PRECISION, faktor REAL, "
                                  "geb TIMESTAMP, aktiv SMALLINT, klein SMALLINT, name VARCHAR(40))"),
              kResultOk);
    CResultset data;
    data.SetTableName("werte");
    data.DefineColumns("id, betrag, faktor, geb, aktiv, klein, name",
                       "LONG, DOUBLE, FLOAT, DATETIME, BOOL, CHAR, BINARY");
    data.AddRow();
    data.MoveTo(1);
    data.SetLong("id", 7);
    data.SetDouble("betrag", 1234567.8912345678);
    data.SetFloat("faktor", 1.23456783e-5f);
    data.SetDateTime("geb", COleDateTime(2026, 12, 31, 13, 14, 15));
    data.SetBool("aktiv", 1);
    // A CHAR cell goes into the number column as the number -3, not as a character.
    data.SetChar("klein", static_cast<char>(-3));
    // "Grüße 😀" as UTF-16 (little-endian units, the emoji as a surrogate pair), then a zero unit
    // that ends the text.
    const unsigned char wide[] = {'G', 0, 'r', 0, 0xFC, 0, 0xDF, 0, 'e', 0, ' ', 0,
                                  0x3D, 0xD8, 0x00, 0xDE, 0, 0, 'x', 0};
    // The size covers all ten units, the zero and the x behind it included, so the text must end
    // at the zero and not at the size.
    data.SetBinary("name", wide, sizeof wide);

    CResultset errors;
    ASSERT_EQ(database.SetData(&data, "", 0, &errors), kResultOk);
    ASSERT_EQ(errors.GetRecordCount(), 0) << ErrorText(errors, 1, "errortext");

    kvtest::RawConnection conn(db);
    // Six decimals would have cut both numbers.
    EXPECT_EQ(conn.Scalar("SELECT COUNT(*) FROM werte WHERE betrag = 1234567.8912345678"), "1");
    // A REAL holds about seven digits, so the value is checked against a narrow range and not for
    // equality.
    EXPECT_EQ(conn.Scalar("SELECT COUNT(*) FROM werte WHERE faktor > 0.0000123456 AND faktor < 0.0000123457"), "1");
    EXPECT_EQ(conn.Scalar("SELECT COUNT(*) FROM werte WHERE geb = {ts '2026-12-31 13:14:15'}"), "1");
    EXPECT_EQ(conn.Scalar("SELECT aktiv FROM werte"), "1");
    EXPECT_EQ(conn.Scalar("SELECT klein FROM werte"), "-3");
    EXPECT_EQ(conn.Scalar("SELECT name FROM werte"), "Grüße 😀");
}

// Tests written with TEST_P run only once the suite is instantiated; this does it for the engines.
KALVOR_INSTANTIATE_ENGINES(SQLDatabaseScript);

TEST(SQLDatabaseScriptClosed, ScriptNeedsAConnectionAndSetDataAWritableResultSet)
{
    CSQLDatabase database;
    CResultset errors;
    // The connection is checked before the file: an unreadable path would have given
    // kResultRefused.
    EXPECT_EQ(database.ExecuteScript("/nonexistent.sql", false, &errors), kResultNotConnected);
    // The run was refused before the error set got its columns, which shows as -1 and not 0.
    EXPECT_EQ(errors.GetRecordCount(), -1);
    // The record belongs to the caller, who has to delete it.
    std::unique_ptr<CSQLErrorInfo> record(database.GetErrorRecord());
    EXPECT_EQ(record->command, "EXECUTE SCRIPT");

    CResultset selected; // filled by a select: no table name
    selected.DefineColumns("id", "INT");
    // Writability is checked before the connection, since this database was never connected.
    EXPECT_EQ(database.SetData(&selected, "", 0, &errors), kResultNotWritable);
    record.reset(database.GetErrorRecord());
    EXPECT_EQ(record->code, kResultNotWritable);
    EXPECT_EQ(record->command, "SETDATA");
    EXPECT_EQ(record->text, "Der Ergebnissatz kann nicht geschrieben werden. Flag ist false.");
    // Here the error set has its columns although nothing was written.
    EXPECT_EQ(errors.GetColumnCount(), 5);
    EXPECT_EQ(errors.GetRecordCount(), 0);
}

} // namespace
