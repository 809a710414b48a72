// The ODBC database on both engines: statements, result codes, transactions, reading every column type,
// dates in the callers' dialect, catalogue calls and the key of a new row.
#include "dblib/SQLDatabase.h"

#include "fixtures/Describe.h"
#include "fixtures/TestDatabase.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using kvtest::Engine;

using kvtest::Describe;

// Fixture for the parameterised tests: every body starts with `database` already connected to the
// data source in `db`. Tables are set up or checked through a separate kvtest::RawConnection where
// the object under test must not be its own witness. OpenTransactionTest derives from it but
// replaces SetUp, so a change here does not reach that class by itself.
class SQLDatabaseTest : public kvtest::EngineTest {
protected:
    void SetUp() override
    {
        kvtest::EngineTest::SetUp();
        // A skip raised in the base SetUp only returns from that function. Without this check the
        // connect below would still run and turn a skipped engine into a failed one.
        if (IsSkipped())
            return;
        // A fatal failure here keeps googletest from running the body, so the tests need not check
        // the connection again.
        ASSERT_EQ(database.Connect(db.dsn, db.user, db.password), 0) << Describe(database);
    }

    bool OnPostgres() const { return GetParam() == Engine::PostgreSQL; }

    // A keyed table with a few rows: (1, Müller, Köln), (2, Meier, NULL), (3, Schulz, Bonn).
    void CreatePersons()
    {
        // The counter column numbers the rows in insertion order, and tests rely on keys 1 to 3:
        // "PersId > 1" has to match exactly Meier and Schulz.
        ASSERT_EQ(database.CreateTable("Personen", "PersId counter, Name varchar(40), Ort varchar(40)"), 0)
            << Describe(database);
        for (const char* values : {"'Müller', 'Köln'", "'Meier', NULL", "'Schulz', 'Bonn'"})
            ASSERT_EQ(database.Insert("Personen", "Name, Ort", values), 0) << Describe(database);
    }

    // Counts over a connection of its own, opened for this one call. It therefore sees committed
    // rows only, which is how the transaction tests tell a kept row from a pending or discarded
    // one. An empty condition leaves out the WHERE clause; std::stoi throws if the answer is no
    // number.
    int RawCount(const std::string& table, const std::string& where = "")
    {
        kvtest::RawConnection raw(db);
        return std::stoi(raw.Scalar("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where)));
    }

    // googletest builds a new fixture object for each test, so transaction mode, last result and
    // cached catalogue data do not carry over from one test to the next.
    CSQLDatabase database;
};

// ---- Not connected -------------------------------------------------------------------------------

TEST(SQLDatabaseClosed, EveryOperationReportsTheLostConnectionWithItsName)
{
    // Connect is not called in this test, so each operation below has to notice by itself that
    // there is no connection.
    CSQLDatabase database;
    CResultset rows;
    // Preset values for the two output parameters; the checks after the loop show that a refused
    // call does not write to them.
    CSQLString column = "unverändert";
    long id = 5;
    // The three information getters return a text instead of a result code, and "\xFD" is the text
    // expected from them without a connection. The lambda turns that marker into the stored result
    // code; any other text becomes 0 and fails the comparison in the loop.
    auto closedText = [&](CSQLString text) { return text == "\xFD" ? database.GetLastResult() : short(0); };
    // Each entry pairs the command name expected in the error record with a call. Names may
    // repeat: Insert and InsertGetId both report INSERT INTO, ListTables and GetTableType both
    // report SQLTables. SelectTest and GetTableType have no result code of their own, so their
    // "false" and 0 are replaced by GetLastResult().
    const std::vector<std::pair<const char*, std::function<short()>>> cases = {
        {"CREATE TABLE", [&] { return database.CreateTable("t", "a int"); }},
        {"DELETE TABLE", [&] { return database.DeleteTable("t"); }},
        {"ADD COLUMN", [&] { return database.AddColumn("t", "b int"); }},
        {"DELETE COLUMN", [&] { return database.DeleteColumn("t", "b"); }},
        {"CREATE VIEW", [&] { return database.CreateView("v", "t", "a", "", ""); }},
        {"DELETE VIEW", [&] { return database.DeleteView("v"); }},
        {"INSERT INTO", [&] { return database.Insert("t", "a", "1"); }},
        {"INSERT INTO", [&] { return database.InsertGetId("t", "a", "1", &id); }},
        {"UPDATE", [&] { return database.Update("t", "a = 1", ""); }},
        {"DELETE", [&] { return database.Delete("t", ""); }},
        {"SELECT", [&] { return database.Select("t", "a", "", "", &rows); }},
        {"SELECT (APPEND)", [&] { return database.SelectAppend("t", "a", "a", "", "", &rows); }},
        {"SELECT (TEST)", [&] { return database.SelectTest("t", "a", "") ? short(0) : database.GetLastResult(); }},
        {"SQLTables", [&] { return database.ListTables(&rows, 1); }},
        {"SQLTables", [&] { return database.GetTableType("t") == 0 ? database.GetLastResult() : short(0); }},
        {"SqlSpecialColumns", [&] { return database.GetPrimaryKeyColumn("t", &column); }},
        {"EXECUTESQL", [&] { return database.ExecuteSQL("SELECT 1"); }},
        {"COMMIT", [&] { return database.Commit(); }},
        {"ROLLBACK", [&] { return database.Rollback(); }},
        {"DATABASE NAME", [&] { return closedText(database.GetDatabaseName()); }},
        {"DATABASE ENGINE", [&] { return closedText(database.GetDatabaseEngine()); }},
        {"DATABASE VERSION", [&] { return closedText(database.GetDatabaseVersion()); }},
    };
    for (const auto& [name, operation] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(operation(), kResultNotConnected);
        // The record is fetched straight after the operation, before the next one can replace it.
        // GetErrorRecord hands over a pointer that the caller has to delete, hence the unique_ptr.
        std::unique_ptr<CSQLErrorInfo> record(database.GetErrorRecord());
        EXPECT_EQ(record->code, -3);
        EXPECT_EQ(record->command, name);
        EXPECT_EQ(record->text, "Die Verbindung zur Datenbank wurde getrennt.");
    }
    EXPECT_EQ(column, "unverändert");
    EXPECT_EQ(id, 5);
    // Closing an object that was never connected counts as success, so clean-up code may call
    // Close without asking first.
    EXPECT_EQ(database.Close(), 0);
    EXPECT_FALSE(database.IsConnected());
}

TEST(SQLDatabaseClosed, FailedConnectLeavesTheDriverManagersReason)
{
    // Called only for its side effect, so it has to stay ahead of the connect.
    kvtest::TestFolder(); // the private ODBC configuration, where this data source does not exist
    CSQLDatabase database;
    EXPECT_EQ(database.Connect("KT_GIBT_ES_NICHT", "admin", ""), kResultOdbcError);
    EXPECT_FALSE(database.IsConnected());
    CSQLErrorInfo record;
    ASSERT_TRUE(database.LoadDiagnostics(&record));
    // For driver diagnostics the `command` field carries the five-character SQLSTATE, not the name
    // of an operation as in the not-connected case. IM002 is the driver manager's state for an
    // unknown data source name.
    EXPECT_EQ(record.command, "IM002");
    EXPECT_NE(record.text.find("not found"), std::string::npos) << record.text;
}

// ---- Connection and information ------------------------------------------------------------------

TEST_P(SQLDatabaseTest, NamesTheEngineAndReconnects)
{
    EXPECT_EQ(database.GetDatabaseEngine(), OnPostgres() ? "PostgreSQL" : "SQLite");
    EXPECT_FALSE(database.GetDatabaseVersion().empty());
    // The meaning of the name depends on the engine: the database's name on PostgreSQL, the path
    // of the file on SQLite.
    EXPECT_EQ(database.GetDatabaseName(), OnPostgres() ? db.name : db.file);

    EXPECT_EQ(database.Close(), 0);
    // A second Close must be harmless and again return 0.
    EXPECT_EQ(database.Close(), 0);
    EXPECT_EQ(database.GetTableType("Personen"), 0); // must not reach released handles
    // Reconnect takes no arguments, so the object has to keep the data source, user and password
    // of the last Connect even across Close.
    ASSERT_EQ(database.Reconnect(), 0) << Describe(database);
    EXPECT_TRUE(database.IsConnected());
    // Creating and filling a table shows that the new connection really executes statements and
    // does not merely claim to be open.
    CreatePersons();
}

// ---- Statements, row counts, result codes -------------------------------------------------------

TEST_P(SQLDatabaseTest, WritesReportTheirRowCountsAndNoRowAs100)
{
    CreatePersons();
    EXPECT_EQ(database.Update("Personen", "Ort = 'Aachen'", "PersId > 1"), 0) << Describe(database);
    EXPECT_EQ(database.GetRowCount(), 2);

    // A write that matches no row is not an error but has its own code, different from both 0 and
    // kResultOdbcError. A caller that treats every non-zero result as a failure would misread it.
    EXPECT_EQ(database.Update("Personen", "Ort = 'Aachen'", "PersId = 99"), kResultNoData);
    EXPECT_EQ(database.GetRowCount(), 0);
    EXPECT_EQ(database.Delete("Personen", "PersId = 99"), kResultNoData);

    // "= NULL" in a condition is meant as IS NULL.
    EXPECT_EQ(database.Insert("Personen", "Name, Ort", "'Wolf', NULL"), 0);
    // Exactly one row may go: Meier's NULL was overwritten by the first update, so only Wolf still
    // has none. In plain SQL the comparison "= NULL" is true for no row, and the delete would have
    // returned kResultNoData.
    EXPECT_EQ(database.Delete("Personen", "Ort = NULL"), 0) << Describe(database);
    EXPECT_EQ(database.GetRowCount(), 1);

    // Three rows at the start, plus Wolf, minus Wolf. The two in Aachen are keys 2 and 3 from the
    // first update.
    EXPECT_EQ(RawCount("Personen"), 3);
    EXPECT_EQ(RawCount("Personen", "Ort = 'Aachen'"), 2);
}

TEST_P(SQLDatabaseTest, FailedStatementIsDescribedByTheDriver)
{
    EXPECT_EQ(database.Insert("GibtEsNicht", "a", "1"), kResultOdbcError);
    std::unique_ptr<CSQLErrorInfo> record(database.GetErrorRecord());
    // The engines give different SQLSTATEs for a missing table, so only the fixed length of five
    // characters is compared.
    EXPECT_EQ(record->command.size(), 5u) << record->command;
    CSQLString text = record->text;
    // PostgreSQL folds unquoted names to lower case while SQLite repeats them as written; upper
    // case makes one comparison fit both.
    text.MakeUpper();
    EXPECT_NE(text.find("GIBTESNICHT"), std::string::npos) << record->text;

    // Nothing to report after a success, and "no details" after an update that matched nothing.
    CreatePersons();
    // CreatePersons ended with a successful insert, so the earlier failure must be gone: a record
    // describes the last operation only.
    record.reset(database.GetErrorRecord());
    EXPECT_EQ(record->code, 0);
    EXPECT_EQ(record->text, "Operation erfolgreich durchgeführt.");
    ASSERT_EQ(database.Update("Personen", "Ort = 'x'", "PersId = 99"), kResultNoData);
    CSQLErrorInfo none;
    // An update without a match has a result code but no driver message. LoadDiagnostics then
    // returns false and still fills the record with code 0 and a fallback text, so a caller can
    // display it without a further check.
    EXPECT_FALSE(database.LoadDiagnostics(&none));
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.text, "Fehlerinformationen konnten nicht geladen werden!");
}

TEST_P(SQLDatabaseTest, LongDriverMessagesArriveWhole)
{
    const std::string name(600, 'x');
    // PostgreSQL shortens overlong identifiers, so a 600-character table name would not come back
    // whole in its message. An exception raised with that text takes its place; on SQLite the
    // missing table's name is enough to make the message long.
    const CSQLString statement = OnPostgres() ? "DO $$ BEGIN RAISE EXCEPTION '%', repeat('x', 600); END $$"
                                              : "SELECT * FROM " + name;
    ASSERT_EQ(database.ExecuteSQL(statement), kResultOdbcError);
    CSQLErrorInfo record;
    ASSERT_TRUE(database.LoadDiagnostics(&record));
    // The SQLite driver cuts its own messages at 512 bytes; that much must still come through.
    EXPECT_NE(record.text.find(OnPostgres() ? name : name.substr(0, 450)), std::string::npos) << record.text;
    // Holds for both engines: a SQLite message cut at 512 bytes is still longer than 500, and the
    // PostgreSQL one contains all 600 characters.
    EXPECT_GT(record.text.size(), 500u);
}

// ---- Reading ----------------------------------------------------------------------------------------

TEST_P(SQLDatabaseTest, ReadsEveryColumnTypeWhole)
{
    // The table is created and filled past the class under test, with the engines' own type names
    // and ISO dates. A failure below therefore points to reading, not to the translation of
    // statements.
    kvtest::RawConnection raw(db);
    ASSERT_TRUE(raw.Exec("CREATE TABLE Werte (Id INTEGER PRIMARY KEY, Klein SMALLINT, Betrag NUMERIC(10,2), "
                         "Gross BIGINT, Tag DATE, Zeit TIME, Moment TIMESTAMP, Name VARCHAR(40), Notiz TEXT, "
                         "Anteil DOUBLE PRECISION)"))
        << raw.LastError();
    // 2995 + 5 = 3000 characters. The distinct ending makes a text that loses its tail easy to
    // recognise in the failure output.
    const std::string longText = std::string(2995, 'a') + "Ende!";
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. If the value
    // passed through a double anywhere on its way, it would arrive as 9007199254740992.
    ASSERT_TRUE(raw.Exec("INSERT INTO Werte VALUES (1, 7, 3.25, 9007199254740993, '2026-12-31', '10:11:12', "
                         "'2026-12-31 23:59:58', 'Müller', '" + longText + "', 0.5)"))
        << raw.LastError();
    // Every column but the key is NULL in this row, for the check by column number further down.
    ASSERT_TRUE(raw.Exec("INSERT INTO Werte (Id) VALUES (2)")) << raw.LastError();
    // Longer than any read buffer, with two-byte characters across the pieces.
    std::string umlauts;
    for (int i = 0; i < 6000; ++i)
        umlauts += "ä";
    ASSERT_TRUE(raw.Exec("INSERT INTO Werte (Id, Notiz) VALUES (3, '" + umlauts + "')")) << raw.LastError();

    CResultset rows;
    ASSERT_EQ(database.Select("Werte", "*", "", "Id", &rows), 0) << Describe(database);
    ASSERT_EQ(rows.GetRecordCount(), 3);
    // These are ODBC type codes: 4 integer, 5 small integer, 8 double, -5 big integer, 93
    // timestamp, 12 varchar, -1 long varchar. The result set narrows what the drivers report:
    // NUMERIC is expected as a double, and DATE and TIME both as a timestamp.
    const std::vector<std::pair<const char*, int>> types = {
        {"Id", 4},     {"Klein", 5},  {"Betrag", 8},  {"Gross", -5}, {"Tag", 93},
        {"Zeit", 93},  {"Moment", 93}, {"Name", 12},  {"Notiz", -1},
    };
    for (const auto& [name, type] : types)
        EXPECT_EQ(rows.GetColumnType(CSQLString(name)), type) << name;

    ASSERT_TRUE(rows.MoveNext());
    EXPECT_EQ(rows.GetShort("Klein", 0), 7);
    EXPECT_DOUBLE_EQ(rows.GetDouble("Betrag", 0), 3.25);
    EXPECT_EQ(rows.GetLong("Gross", 0), 9007199254740993L);
    EXPECT_EQ(rows.GetDateTime("Tag", COleDateTime()), COleDateTime(2026, 12, 31, 0, 0, 0));
    // A time without a date is placed on 30 December 1899, the zero day of COleDateTime, so that
    // only the time part counts.
    EXPECT_EQ(rows.GetDateTime("Zeit", COleDateTime()), COleDateTime(1899, 12, 30, 10, 11, 12));
    EXPECT_EQ(rows.GetDateTime("Moment", COleDateTime()), COleDateTime(2026, 12, 31, 23, 59, 58));
    EXPECT_EQ(rows.GetString("Name", ""), "Müller");
    EXPECT_EQ(rows.GetString("Notiz", ""), longText);
    EXPECT_DOUBLE_EQ(rows.GetDouble("Anteil", 0), 0.5);

    ASSERT_TRUE(rows.MoveNext());
    // Starts at 2 because column 1 is the key, the only value in this row. A null pointer from
    // GetValuePtr is how a NULL differs from an empty text or a zero.
    for (int column = 2; column <= rows.GetColumnCount(); ++column)
        EXPECT_EQ(rows.GetValuePtr(column), nullptr) << rows.GetColumnName(column);
    ASSERT_TRUE(rows.MoveNext());
    EXPECT_EQ(rows.GetString("Notiz", ""), umlauts);

    // An expression over a 64-bit column keeps all its bits, however the driver types it.
    ASSERT_EQ(database.Select("Werte", "MAX(Gross) AS Groesster", "", "", &rows), 0) << Describe(database);
    ASSERT_TRUE(rows.MoveNext());
    // The same 2^53 + 1 again, now as an aggregate, where the driver has no declared column to
    // take the type from.
    EXPECT_EQ(rows.GetLong("Groesster", 0), 9007199254740993L);
}

TEST_P(SQLDatabaseTest, ManyRowsArriveWholeAcrossFetchBlocks)
{
    // More rows than one fetch block holds, NULLs between values, and (on the embedded engine, which
    // keeps any length) texts longer than their declared column.
    kvtest::RawConnection raw(db);
    ASSERT_TRUE(raw.Exec("CREATE TABLE Viele (Id INTEGER PRIMARY KEY, Kurz VARCHAR(5), Tag TIMESTAMP, Wert INTEGER)"))
        << raw.LastError();
    constexpr int kRows = 700;
    const bool longTexts = !OnPostgres();
    // On SQLite every seventh row gets 3000 characters plus its number, far beyond VARCHAR(5): row
    // 7 holds 3001. The other texts have at most four characters, such as "ö699", and fit on
    // PostgreSQL too, which refuses longer ones.
    auto text = [&](int i) {
        return longTexts && i % 7 == 0 ? std::string(3000, 'x') + std::to_string(i) : "ö" + std::to_string(i % 1000);
    };
    std::string values;
    for (int i = 1; i <= kRows; ++i) {
        // The NULL patterns repeat every 5, 3 and 4 rows for the three columns, so the
        // combinations shift from row to row and meet in row 60, where all three are NULL. A NULL
        // marker read from a neighbouring row or column would show up.
        values += (i > 1 ? ", (" : "(") + std::to_string(i) + ", ";
        values += i % 5 == 0 ? "NULL" : "'" + text(i) + "'";
        // Days run from 1 to 28, so every generated date exists; the line below adds the leading
        // zero to single digits.
        const int day = 1 + i % 28;
        values += i % 3 == 0 ? ", NULL" : ", '2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " 10:00:00'";
        values += i % 4 == 0 ? ", NULL)" : ", " + std::to_string(i * 10) + ")";
    }
    ASSERT_TRUE(raw.Exec("INSERT INTO Viele VALUES " + values)) << raw.LastError();

    CResultset rows;
    ASSERT_EQ(database.Select("Viele", "Id, Kurz, Tag, Wert", "", "Id", &rows), 0) << Describe(database);
    ASSERT_EQ(rows.GetRecordCount(), kRows);
    for (int i = 1; i <= kRows; ++i) {
        ASSERT_TRUE(rows.MoveNext());
        // Fatal on purpose: once the rows are out of step, every later comparison would fail as
        // well.
        ASSERT_EQ(rows.GetInt("Id", 0), i);
        EXPECT_EQ(rows.GetString("Kurz", "<NULL>"), i % 5 == 0 ? "<NULL>" : text(i)) << i;
        // The default lies in 1999 and cannot occur in the data, so getting it back proves that
        // the value was NULL. The -1 for Wert works the same way.
        EXPECT_EQ(rows.GetDateTime("Tag", COleDateTime(1999, 1, 1, 0, 0, 0)),
                  i % 3 == 0 ? COleDateTime(1999, 1, 1, 0, 0, 0) : COleDateTime(2026, 12, 1 + i % 28, 10, 0, 0))
            << i;
        EXPECT_EQ(rows.GetInt("Wert", -1), i % 4 == 0 ? -1 : i * 10) << i;
    }
}

TEST_P(SQLDatabaseTest, EveryRowArrivesWhateverBlockItFallsIn)
{
    // A select's first block holds the rows it returns, or one row when the driver cannot tell their
    // count (a second data source of the same database, whose driver reads rows as they are fetched),
    // and the blocks grow from there: row counts at and beside each block's end, with a value read whole
    // (longer than its bound room on the embedded engine, a long-text column on both) in the last and
    // first rows of blocks.
    kvtest::RawConnection raw(db);
    ASSERT_TRUE(raw.Exec(std::string("CREATE TABLE Reihe (Id INTEGER PRIMARY KEY, Kurz VARCHAR(5), Lang ") +
                         (OnPostgres() ? "TEXT" : "VARCHAR(2000)") + ", Tag TIMESTAMP)"))
        << raw.LastError();
    constexpr int kRows = 600;
    // Rows that carry the long values. 1, 9, 73, 329 and 585 are the running totals of 1, 8, 64,
    // 256 and 256 rows, and 256 and 512 are multiples of 256; the other numbers are neighbours of
    // these. If block sizes change, this list and the counts further down have to follow, or the
    // edges are no longer covered.
    const std::vector<int> whole = {1, 2, 8, 9, 10, 72, 73, 74, 256, 257, 328, 329, 330, 512, 513, 585, 586};
    auto isWhole = [&](int i) { return std::find(whole.begin(), whole.end(), i) != whole.end(); };
    // PostgreSQL would refuse more than five characters in Kurz, so the overlong short text exists
    // only on SQLite; there row 9 holds 701 characters.
    auto shortText = [&](int i) {
        return !OnPostgres() && isWhole(i) ? std::string(700, 'k') + std::to_string(i) : std::to_string(i % 1000);
    };
    // Lang is long on both engines: 5000 characters plus the row number, more than the 2000
    // declared on SQLite. The number at the end shows which row a misplaced value came from.
    auto longText = [&](int i) { return isWhole(i) ? std::string(5000, 'l') + std::to_string(i) : std::string("l"); };
    std::string values;
    // NULLs also fall on edge rows: Kurz is NULL in row 330 (30 * 11) and Tag in row 585 (45 *
    // 13), while Lang is long in both.
    for (int i = 1; i <= kRows; ++i)
        values += (i > 1 ? ", (" : "(") + std::to_string(i) + ", " + (i % 11 == 0 ? "NULL" : "'" + shortText(i) + "'") +
                  ", '" + longText(i) + "', " + (i % 13 == 0 ? "NULL" : "'2026-01-02 03:04:05'") + ")";
    ASSERT_TRUE(raw.Exec("INSERT INTO Reihe VALUES " + values)) << raw.LastError();

    const std::string uncounted = db.dsn + "_stueckweise";
    if (OnPostgres()) {
        const auto info = kvtest::PostgresClusterInfo();
        // Same database under a second name. With UseDeclareFetch the PostgreSQL driver reads
        // through a cursor, 100 rows at a time, and so cannot know the total when the statement
        // has run.
        kvtest::RegisterDataSource(uncounted, {{"Driver", "PostgreSQL Unicode"}, {"Servername", info.at("host")},
                                               {"Port", info.at("port")}, {"Database", db.name},
                                               {"UseDeclareFetch", "1"}, {"Fetch", "100"}});
    } else {
        // StepAPI makes the SQLite driver produce rows one by one as they are fetched, instead of
        // loading the whole result first.
        kvtest::RegisterDataSource(uncounted, {{"Driver", "SQLite3"}, {"Database", db.file}, {"StepAPI", "1"}});
    }
    CSQLDatabase stepwise;
    ASSERT_EQ(stepwise.Connect(uncounted, db.user, db.password), 0) << Describe(stepwise);

    for (CSQLDatabase* source : {&database, &stepwise}) {
        // Ids run from 1 to 600 without gaps, so the condition "Id <= count" returns exactly
        // `count` rows. 0 covers a result without a first block, and 600 is a result that goes on
        // past the last edge tested.
        for (int count : {0, 1, 2, 8, 9, 10, 72, 73, 74, 255, 256, 257, 328, 329, 330, 585, 586, 600}) {
            SCOPED_TRACE(std::string(source == &database ? "counted " : "uncounted ") + std::to_string(count));
            CResultset rows;
            ASSERT_EQ(source->Select("Reihe", "Id, Kurz, Lang, Tag", "Id <= " + std::to_string(count), "Id", &rows), 0)
                << Describe(*source);
            // The count has to be exact for the uncounted source as well, where it can only come
            // from the rows actually fetched.
            ASSERT_EQ(rows.GetRecordCount(), count);
            for (int i = 1; i <= count; ++i) {
                ASSERT_TRUE(rows.MoveNext());
                ASSERT_EQ(rows.GetInt(1, 0), i);
                EXPECT_EQ(rows.GetString(2, "<NULL>"), i % 11 == 0 ? "<NULL>" : shortText(i)) << i;
                EXPECT_EQ(rows.GetString(3, ""), longText(i)) << i;
                EXPECT_EQ(rows.GetDateTime(4, COleDateTime()),
                          i % 13 == 0 ? COleDateTime() : COleDateTime(2026, 1, 2, 3, 4, 5)) << i;
            }
        }
    }
}

TEST_P(SQLDatabaseTest, StatementsOfEveryShapeFollowOneAnotherOnTheSameBuffers)
{
    // The bound buffers stay from statement to statement: a narrow select after a wide one, a row wider
    // than a whole block's room, one wider than what is kept, and a statement run again with more rows
    // than before all read exactly their own values, never one that an earlier statement left there.
    kvtest::RawConnection raw(db);
    // Builds a table of a key and `columns` text columns. Each value names its own place, so row 2
    // has "2/5ü" in T5 and NULL in T6, and a value left in a buffer by another row or column is
    // recognised at once. An ASSERT in a lambda leaves only the lambda, which is why the calls are
    // wrapped in ASSERT_NO_FATAL_FAILURE.
    auto wideTable = [&](const std::string& name, int columns, int rowCount) {
        std::string definition = "Id INTEGER PRIMARY KEY", names = "Id", row;
        for (int c = 1; c <= columns; ++c) {
            definition += ", T" + std::to_string(c) + " VARCHAR(1000)";
            names += ", T" + std::to_string(c);
        }
        ASSERT_TRUE(raw.Exec("CREATE TABLE " + name + " (" + definition + ")")) << raw.LastError();
        for (int r = 1; r <= rowCount; ++r) {
            std::string values = std::to_string(r);
            for (int c = 1; c <= columns; ++c)
                values += c % 3 == 0 ? ", NULL" : ", '" + std::to_string(r) + "/" + std::to_string(c) + "ü'";
            ASSERT_TRUE(raw.Exec("INSERT INTO " + name + " (" + names + ") VALUES (" + values + ")")) << raw.LastError();
        }
    };
    auto checkWide = [&](const std::string& name, int columns, int rowCount) {
        SCOPED_TRACE(name);
        CResultset rows;
        ASSERT_EQ(database.Select(name, "*", "", "Id", &rows), 0) << Describe(database);
        ASSERT_EQ(rows.GetRecordCount(), rowCount);
        for (int r = 1; r <= rowCount; ++r) {
            ASSERT_TRUE(rows.MoveNext());
            ASSERT_EQ(rows.GetInt(1, 0), r);
            // Result column 1 is the key, so T1 is column 2, hence c + 1.
            for (int c = 1; c <= columns; ++c)
                ASSERT_EQ(rows.GetString(c + 1, "<NULL>"),
                          c % 3 == 0 ? "<NULL>" : std::to_string(r) + "/" + std::to_string(c) + "ü")
                    << r << "/" << c;
        }
    };
    // 150 columns of 1,000 characters: more than a block's room for one row. 300: more than is kept.
    ASSERT_NO_FATAL_FAILURE(wideTable("Breit", 150, 3));
    ASSERT_NO_FATAL_FAILURE(wideTable("Breiter", 300, 2));
    ASSERT_TRUE(raw.Exec("CREATE TABLE Schmal (Id INTEGER PRIMARY KEY, Name VARCHAR(10), Tag TIMESTAMP, Wert INTEGER)"))
        << raw.LastError();
    // An empty text and two NULLs are the values that leftovers would spoil: if a length or NULL
    // marker were not written anew, the previous wide row's content would appear here.
    ASSERT_TRUE(raw.Exec("INSERT INTO Schmal VALUES (1, '', NULL, NULL)")) << raw.LastError();

    // Row 1 is checked apart from the rest because it alone holds the empty text. The other rows
    // follow a formula: row 3 has "n3" and 3, row 4 has "n4" and NULL.
    auto checkNarrow = [&](int rowCount) {
        CResultset rows;
        ASSERT_EQ(database.Select("Schmal", "Id, Name, Tag, Wert", "", "Id", &rows), 0) << Describe(database);
        ASSERT_EQ(rows.GetRecordCount(), rowCount);
        ASSERT_TRUE(rows.MoveNext());
        EXPECT_EQ(rows.GetString(2, "<NULL>"), "");
        EXPECT_EQ(rows.GetValuePtr(3), nullptr);
        EXPECT_EQ(rows.GetValuePtr(4), nullptr);
        for (int r = 2; r <= rowCount; ++r) {
            ASSERT_TRUE(rows.MoveNext());
            ASSERT_EQ(rows.GetInt(1, 0), r);
            EXPECT_EQ(rows.GetString(2, ""), "n" + std::to_string(r)) << r;
            EXPECT_EQ(rows.GetInt(4, -1), r % 2 == 0 ? -1 : r) << r;
        }
    };
    // The order of these calls is what is being tested. Each narrow select follows a wide one, so
    // the buffers it meets were last filled, or replaced, for a quite different row shape.
    ASSERT_NO_FATAL_FAILURE(checkWide("Breit", 150, 3));
    ASSERT_NO_FATAL_FAILURE(checkNarrow(1));
    ASSERT_NO_FATAL_FAILURE(checkWide("Breiter", 300, 2));
    ASSERT_NO_FATAL_FAILURE(checkNarrow(1));

    std::string values;
    for (int r = 2; r <= 400; ++r)
        values += (r > 2 ? ", (" : "(") + std::to_string(r) + ", 'n" + std::to_string(r) + "', NULL, " +
                  (r % 2 == 0 ? "NULL" : std::to_string(r)) + ")";
    ASSERT_TRUE(raw.Exec("INSERT INTO Schmal VALUES " + values)) << raw.LastError();
    // The same statement returned one row a moment ago. Anything remembered from that run, such as
    // room for a single row, must not limit this one.
    ASSERT_NO_FATAL_FAILURE(checkNarrow(400));
    ASSERT_NO_FATAL_FAILURE(checkWide("Breit", 150, 3));
    ASSERT_NO_FATAL_FAILURE(checkNarrow(400));
}

TEST_P(SQLDatabaseTest, SelectOfNothingKeepsTheHeader)
{
    CreatePersons();
    CResultset rows;
    ASSERT_EQ(database.Select("Personen", "PersId, Name", "Name = 'Niemand'", "", &rows), 0);
    // An empty result is a success with code 0, unlike Update and Delete, which report
    // kResultNoData. Callers have to look at the record count or at MoveNext.
    EXPECT_EQ(rows.GetRecordCount(), 0);
    EXPECT_EQ(rows.GetColumnCount(), 2);
    EXPECT_FALSE(rows.MoveNext());

    EXPECT_TRUE(database.SelectTest("Personen", "PersId", "Ort = 'Bonn'"));
    EXPECT_FALSE(database.SelectTest("Personen", "PersId", "Ort = 'Berlin'"));
    // A failed statement and a condition without a match both give false. Only the last result
    // tells them apart, as the not-connected test does it.
    EXPECT_FALSE(database.SelectTest("GibtEsNicht", "a", ""));
}

TEST_P(SQLDatabaseTest, SelectAppendMapsColumnsByName)
{
    CreatePersons();
    CResultset target;
    // The target's columns stand in the opposite order to the selected ones, so an assignment by
    // position would put the town into the name and fail below.
    target.AddColumn("Wohnort", SqlType::kVarChar); // values move only between columns of one type
    target.AddColumn("Nachname", SqlType::kVarChar);
    ASSERT_EQ(database.SelectAppend("Personen", "Name, Ort", "Nachname, Wohnort", "Ort = 'Bonn'", "", &target), 0)
        << Describe(database);
    // The second call adds to the rows already there instead of replacing them, which the count of
    // 2 and the order Schulz, Müller confirm.
    ASSERT_EQ(database.SelectAppend("Personen", "Name, Ort", "Nachname, Wohnort", "Ort = 'Köln'", "", &target), 0);
    ASSERT_EQ(target.GetRecordCount(), 2);
    // Positions count from 1: this is the first row.
    ASSERT_TRUE(target.MoveTo(1));
    EXPECT_EQ(target.GetString("Nachname", ""), "Schulz");
    EXPECT_EQ(target.GetString("Wohnort", ""), "Bonn");
    ASSERT_TRUE(target.MoveNext());
    EXPECT_EQ(target.GetString("Nachname", ""), "Müller");
}

// The embedded engine types an expression by its first value: MAX over a group whose first value is
// NULL comes as text. The values must still read as numbers, and a code like '0815' must stay text.
TEST_P(SQLDatabaseTest, ExpressionColumnsReadAsNumbersWhateverTheDriverCallsThem)
{
    ASSERT_EQ(database.CreateTable("Posten", "Id counter, Gruppe int, Wert int, Code varchar(10)"), 0);
    // The NULL has to be inserted first, since on the embedded engine the first value decides the
    // type of the expression.
    ASSERT_EQ(database.Insert("Posten", "Gruppe, Wert, Code", "1, NULL, '0815'"), 0);
    ASSERT_EQ(database.Insert("Posten", "Gruppe, Wert, Code", "2, 7, '0815'"), 0);
    ASSERT_EQ(database.Insert("Posten", "Gruppe, Wert, Code", "2, 12, '0815'"), 0);

    CResultset rows;
    ASSERT_EQ(database.Select("Posten", "MAX(Wert) AS NeuerWert, COUNT(*) AS Anzahl, MAX(Code) AS Code", "",
                              "", &rows),
              0)
        << Describe(database);
    ASSERT_TRUE(rows.MoveNext());
    EXPECT_EQ(rows.GetLong("NeuerWert", -1), 12);
    EXPECT_EQ(rows.GetInt("Anzahl", -1), 3);
    EXPECT_EQ(rows.GetString("Code", ""), "0815");

    // The grouping travels in the table argument, because Select has no parameter for it. This
    // works with the condition left empty: SQL wants WHERE ahead of GROUP BY.
    ASSERT_EQ(database.Select("Posten GROUP BY Gruppe", "Gruppe, MAX(Wert) AS NeuerWert", "", "Gruppe", &rows), 0)
        << Describe(database);
    ASSERT_EQ(rows.GetRecordCount(), 2);
    ASSERT_TRUE(rows.MoveNext());
    // Group 1 consists of a single NULL, so its maximum is NULL and the default comes back; group
    // 2 has 7 and 12.
    EXPECT_EQ(rows.GetLong("NeuerWert", -1), -1); // NULL
    ASSERT_TRUE(rows.MoveNext());
    EXPECT_EQ(rows.GetLong("NeuerWert", -1), 12);
    EXPECT_EQ(rows.GetInt("Gruppe", -1), 2);
}

// ---- Dates in the callers' dialect ---------------------------------------------------------------

TEST_P(SQLDatabaseTest, GermanDateTextsAndHashLiteralsMeanTheSameDay)
{
    ASSERT_EQ(database.CreateTable("Termine", "TerminId counter, Datum datetime, Notiz varchar(20)"), 0)
        << Describe(database);
    // Each text goes into both columns, so the same literal has to become a date in Datum and
    // remain unchanged in Notiz. Only the type of the target column can decide that.
    for (const char* day : {"'01.06.2026'", "'15.07.2026'", "'31.12.2026'"})
        ASSERT_EQ(database.Insert("Termine", "Datum, Notiz", CSQLString(day) + ", " + day), 0) << Describe(database);

    CResultset rows;
    ASSERT_EQ(database.Select("Termine", "Datum, Notiz", "Datum = #12/31/2026#", "", &rows), 0) << Describe(database);
    ASSERT_EQ(rows.GetRecordCount(), 1);
    ASSERT_TRUE(rows.MoveNext());
    EXPECT_EQ(rows.GetDateTime("Datum", COleDateTime()), COleDateTime(2026, 12, 31, 0, 0, 0));
    // A date text bound for a text column stays as written.
    EXPECT_EQ(rows.GetString("Notiz", ""), "31.12.2026");

    // July and December qualify, June 1 does not; sorted by date, July 15 comes first. Hash
    // literals put the month first, the quoted German texts the day.
    ASSERT_EQ(database.Select("Termine", "Datum", "Datum > #06/15/2026#", "Datum", &rows), 0);
    ASSERT_EQ(rows.GetRecordCount(), 2);
    ASSERT_TRUE(rows.MoveNext());
    EXPECT_EQ(rows.GetDateTime("Datum", COleDateTime()), COleDateTime(2026, 7, 15, 0, 0, 0));

    // 2 January is chosen because both notations stay valid when day and month are swapped. A
    // mix-up would give 1 February without any error, and only the #01/02/2027# test below would
    // notice.
    ASSERT_EQ(database.Update("Termine", "Datum = '02.01.2027'", "Datum = '31.12.2026'"), 0) << Describe(database);
    EXPECT_EQ(database.GetRowCount(), 1);
    EXPECT_TRUE(database.SelectTest("Termine", "Datum", "Datum = #01/02/2027#"));
}

TEST_P(SQLDatabaseTest, CatalogueCacheFollowsSchemaChanges)
{
    ASSERT_EQ(database.CreateTable("Fristen", "Id counter, Ende varchar(20)"), 0);
    // This insert makes the object look up the type of Ende, a text at this point.
    ASSERT_EQ(database.Insert("Fristen", "Ende", "'31.12.2026'"), 0); // text: stays as written

    ASSERT_EQ(database.DeleteTable("Fristen"), 0) << Describe(database);
    // Same table and column name, different type. A catalogue entry kept from before the drop
    // would treat the date as plain text in the next insert.
    ASSERT_EQ(database.CreateTable("Fristen", "Id counter, Ende datetime"), 0);
    ASSERT_EQ(database.Insert("Fristen", "Ende", "'31.12.2026'"), 0) << Describe(database);
    CResultset rows;
    ASSERT_EQ(database.Select("Fristen", "Ende", "", "", &rows), 0);
    ASSERT_TRUE(rows.MoveNext());
    EXPECT_EQ(rows.GetDateTime("Ende", COleDateTime()), COleDateTime(2026, 12, 31, 0, 0, 0));
}

// ---- Transactions -----------------------------------------------------------------------------------

TEST_P(SQLDatabaseTest, TransactionModeOneLeavesTheEndToTheCaller)
{
    CreatePersons();
    database.SetTransactionMode(1);
    EXPECT_EQ(database.GetTransactionMode(), 1);

    ASSERT_EQ(database.Insert("Personen", "Name", "'Verworfen'"), 0);
    // Only the row inserted since the mode was switched on may disappear; the three persons were
    // committed in mode 0.
    EXPECT_EQ(database.Rollback(), 0);
    ASSERT_EQ(database.Insert("Personen", "Name", "'Behalten'"), 0);
    EXPECT_EQ(database.Commit(), 0);
    ASSERT_EQ(database.Insert("Personen", "Name", "'Beim Umschalten'"), 0);
    // Switching back to mode 0 commits whatever is pending: 'Beim Umschalten' had no Commit of its
    // own and is still counted below. A caller who wants to discard the work has to call Rollback
    // before the switch.
    database.SetTransactionMode(0);

    EXPECT_EQ(RawCount("Personen", "Name = 'Verworfen'"), 0);
    EXPECT_EQ(RawCount("Personen", "Name = 'Behalten'"), 1);
    EXPECT_EQ(RawCount("Personen", "Name = 'Beim Umschalten'"), 1);

    // In mode 0 Commit and Rollback do nothing: every statement is committed already.
    ASSERT_EQ(database.Insert("Personen", "Name", "'Sofort'"), 0);
    // Returns 0 although it undoes nothing, so the result code does not tell a caller that a
    // rollback had no effect.
    EXPECT_EQ(database.Rollback(), 0);
    EXPECT_EQ(RawCount("Personen", "Name = 'Sofort'"), 1);
}

// Whether a transaction of the database under test is still open, seen from outside. On the embedded
// engine without WAL an open read transaction keeps a lock that makes a writer fail after its short
// busy timeout; PostgreSQL shows the session as idle in transaction.
class OpenTransactionTest : public SQLDatabaseTest {
protected:
    void SetUp() override
    {
        // Calls the base of the parent class and deliberately passes over SQLDatabaseTest::SetUp.
        // That one would connect at once, before the data source is exchanged below.
        kvtest::EngineTest::SetUp();
        if (IsSkipped())
            return;
        if (!OnPostgres()) {
            // The fixture's data sources use WAL, where readers never block writers; this one does not.
            db.dsn += "_LOCK";
            // Same file under a new name, and without WAL. The timeout of 100 milliseconds lets a
            // blocked writer give up quickly instead of holding up each case.
            kvtest::RegisterDataSource(db.dsn, {{"Driver", "SQLite3"}, {"Database", db.file}, {"Timeout", "100"}});
        }
        ASSERT_EQ(database.Connect(db.dsn, db.user, db.password), 0) << Describe(database);
        CreatePersons();
        // Gives the case list a view to read besides the table.
        ASSERT_EQ(database.CreateView("V_Bonn", "Personen", "Name", "Ort = 'Bonn'", ""), 0) << Describe(database);
    }

    // True when nothing of the database object holds a transaction open.
    bool NoTransactionOpen()
    {
        if (OnPostgres()) {
            kvtest::RawConnection raw(db);
            // The pattern's trailing % also catches sessions whose open transaction has failed.
            // The asking connection does not count itself, since it is active while its query
            // runs.
            return raw.Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = '" + db.name +
                              "' AND state LIKE 'idle in transaction%'") == "0";
        }
        // The probe is a real write over a second connection: it succeeds only if no lock is left
        // on the file. Each successful probe adds a row named 'Schreiber', so cases must not rely
        // on the number of persons.
        CSQLDatabase writer;
        if (writer.Connect(db.dsn, db.user, db.password) != 0)
            return false;
        return writer.Insert("Personen", "Name", "'Schreiber'") == 0;
    }
};

TEST_P(OpenTransactionTest, ReadsAndFailuresInModeZeroEndTheirTransaction)
{
    CResultset rows;
    CSQLString column;
    // Each case checks its own result, since the expected codes differ: 0 for success, 100 for no
    // matching row, -1 for a refused or failed statement. Key 1 is taken by Müller. The failures
    // matter as much as the reads, because an error path can just as easily leave a transaction
    // behind.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"Select", [&] { EXPECT_EQ(database.Select("Personen", "Name", "", "", &rows), 0); }},
        {"Select of a view", [&] { EXPECT_EQ(database.Select("V_Bonn", "Name", "", "", &rows), 0); }},
        {"SelectTest", [&] { EXPECT_TRUE(database.SelectTest("Personen", "Name", "Ort = 'Bonn'")); }},
        {"ListTables", [&] { EXPECT_EQ(database.ListTables(&rows, 0), 0); }},
        {"GetTableType", [&] { EXPECT_EQ(database.GetTableType("Personen"), 1); }},
        {"GetPrimaryKeyColumn", [&] { EXPECT_EQ(database.GetPrimaryKeyColumn("Personen", &column), 0); }},
        {"Update of no row", [&] { EXPECT_EQ(database.Update("Personen", "Ort = 'x'", "PersId = 99"), 100); }},
        {"Insert of a taken key", [&] { EXPECT_EQ(database.Insert("Personen", "PersId, Name", "1, 'Doppelt'"), -1); }},
        {"failed Select", [&] { EXPECT_EQ(database.Select("GibtEsNicht", "a", "", "", &rows), -1); }},
        {"InsertGetId", [&] {
             long id = -1;
             EXPECT_EQ(database.InsertGetId("Personen", "Name", "'Neu'", &id), 0);
         }},
    };
    for (const auto& [name, operation] : cases) {
        SCOPED_TRACE(name);
        operation();
        // Asked after every single case, so that a transaction left open is blamed on the
        // operation that caused it.
        EXPECT_TRUE(NoTransactionOpen());
    }
}

TEST_P(OpenTransactionTest, CloseEndsTheSessionAfterASelectInModeOne)
{
    database.SetTransactionMode(1);
    CResultset rows;
    ASSERT_EQ(database.Select("Personen", "Name", "", "", &rows), 0);
    ASSERT_EQ(database.Insert("Personen", "Name", "'Nie bestätigt'"), 0);
    // Close neither commits nor keeps the pending work: the insert is lost. This differs from
    // SetTransactionMode(0), which commits it.
    EXPECT_EQ(database.Close(), 0);
    EXPECT_FALSE(database.IsConnected());

    EXPECT_EQ(RawCount("Personen", "Name = 'Nie bestätigt'"), 0);
    if (OnPostgres()) {
        kvtest::RawConnection raw(db);
        // Leaves out the asking connection by its own process id. The remaining count has to be 0,
        // meaning that the session itself has ended and not only its transaction.
        EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = '" + db.name +
                             "' AND pid <> pg_backend_pid()"),
                  "0");
    } else {
        EXPECT_TRUE(NoTransactionOpen());
    }
    ASSERT_EQ(database.Reconnect(), 0) << Describe(database);
}

// ---- Catalogue ----------------------------------------------------------------------------------------

TEST_P(SQLDatabaseTest, CatalogueKnowsTablesViewsAndKeys)
{
    CreatePersons(); // a counter key: on the embedded engine this creates sqlite_sequence
    ASSERT_EQ(database.CreateTable("Notizen", "Text varchar(40)"), 0);
    ASSERT_EQ(database.CreateView("V_Personen", "Personen", "Name", "", ""), 0) << Describe(database);

    // Kind 1 lists tables, 2 views and 0 both. Names are put in upper case and sorted because the
    // engines differ in letter case and need not agree on the order. The exact comparison below
    // also shows that sqlite_sequence is left out.
    auto names = [&](int kind) {
        CResultset rows;
        EXPECT_EQ(database.ListTables(&rows, kind), 0) << Describe(database);
        std::vector<std::string> found;
        while (rows.MoveNext()) {
            CSQLString name = rows.GetString("TABLE_NAME", "");
            name.MakeUpper();
            found.push_back(name);
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(1), (Names{"NOTIZEN", "PERSONEN"}));
    EXPECT_EQ(names(2), (Names{"V_PERSONEN"}));
    EXPECT_EQ(names(0), (Names{"NOTIZEN", "PERSONEN", "V_PERSONEN"}));

    // Expected kinds: 1 table, 2 view, 0 unknown name. The second entry shows that letter case
    // does not matter in the lookup.
    std::vector<std::pair<CSQLString, int>> types = {
        {"Personen", 1}, {"PERSONEN", 1}, {"V_Personen", 2}, {"GibtEsNicht", 0},
    };
    if (!OnPostgres())
        types.push_back({"sqlite_sequence", 3}); // the embedded engine's bookkeeping is no user table
    for (const auto& [table, type] : types)
        EXPECT_EQ(database.GetTableType(table), type) << table;

    CSQLString key;
    ASSERT_EQ(database.GetPrimaryKeyColumn("Personen", &key), 0) << Describe(database);
    EXPECT_EQ(key.CompareNoCase("PersId"), 0) << key;
    key = "unverändert";
    // A table without a key also gives 0 and leaves the variable as it was. The code alone does
    // not reveal this, so a caller has to empty the variable first and look at it afterwards.
    EXPECT_EQ(database.GetPrimaryKeyColumn("Notizen", &key), 0);
    EXPECT_EQ(key, "unverändert");

    EXPECT_EQ(database.DeleteView("V_Personen"), 0) << Describe(database);
    EXPECT_EQ(database.GetTableType("V_Personen"), 0);
}

// ---- Key of a new row ---------------------------------------------------------------------------------

TEST_P(SQLDatabaseTest, InsertGetIdReadsTheKeyOfThisInsert)
{
    CreatePersons();
    // Another workstation's row with a higher key: MAX(key) would report it as ours.
    kvtest::RawConnection raw(db);
    // An explicit key does not move PostgreSQL's sequence, so the next row there gets 4 while the
    // maximum is 500. On SQLite the counter goes on from the highest key.
    ASSERT_TRUE(raw.Exec("INSERT INTO Personen (PersId, Name) VALUES (500, 'Fremd')")) << raw.LastError();

    long id = 0;
    ASSERT_EQ(database.InsertGetId("Personen", "Name, Ort", "'Neu', 'Trier'", &id), 0) << Describe(database);
    // Looks the row up by the returned key instead of comparing a number, because the number
    // differs between the engines.
    EXPECT_EQ(raw.Scalar("SELECT Name FROM Personen WHERE PersId = " + std::to_string(id)), "Neu");

    // In mode 1 the row belongs to the caller's transaction.
    database.SetTransactionMode(1);
    // InsertGetId must not commit on its own in this mode; the rollback that follows has to remove
    // the row again.
    ASSERT_EQ(database.InsertGetId("Personen", "Name", "'Vorläufig'", &id), 0) << Describe(database);
    EXPECT_GT(id, 0);
    EXPECT_EQ(database.Rollback(), 0);
    EXPECT_EQ(RawCount("Personen", "Name = 'Vorläufig'"), 0);

    // A failed insert leaves newId alone.
    id = 42;
    // The statement itself fails here, so 42 survives. When the insert works but its key cannot be
    // read, the variable is set to -1 instead.
    EXPECT_EQ(database.InsertGetId("Personen", "GibtEsNicht", "1", &id), kResultOdbcError);
    EXPECT_EQ(id, 42);
}

TEST_P(SQLDatabaseTest, KeyColumnIsLookedUpAgainAfterASchemaChange)
{
    long id = 0;
    ASSERT_EQ(database.CreateTable("Posten", "Nr counter, Name varchar(20)"), 0) << Describe(database);
    ASSERT_EQ(database.InsertGetId("Posten", "Name", "'Alt'", &id), 0) << Describe(database);
    // The table returns under the same name with its key column called Lfd instead of Nr. A
    // remembered key column would ask for one that no longer exists.
    ASSERT_EQ(database.DeleteTable("Posten"), 0) << Describe(database);
    ASSERT_EQ(database.CreateTable("Posten", "Lfd counter, Name varchar(20)"), 0) << Describe(database);
    kvtest::RawConnection raw(db);
    // A foreign row with key 40 makes sure that a wrongly read key leads to another name or to
    // none.
    ASSERT_TRUE(raw.Exec("INSERT INTO Posten (Lfd, Name) VALUES (40, 'Fremd')")) << raw.LastError();

    ASSERT_EQ(database.InsertGetId("Posten", "Name", "'Neu'", &id), 0) << Describe(database);
    EXPECT_EQ(raw.Scalar("SELECT Name FROM Posten WHERE Lfd = " + std::to_string(id)), "Neu");
}

TEST_P(SQLDatabaseTest, ConcurrentInsertsEachGetTheirOwnKey)
{
    CreatePersons();
    constexpr int kRows = 25;
    // Each thread uses its own connection and writes only to its own vectors, so no lock is
    // needed. Results are collected here and checked after both threads have ended. A failed
    // connect leaves a single code, -99, and the size check against 25 then reports it.
    auto worker = [&](const std::string& prefix, std::vector<long>& keys, std::vector<short>& codes) {
        CSQLDatabase own;
        if (own.Connect(db.dsn, db.user, db.password) != 0) {
            codes.push_back(-99);
            return;
        }
        for (int i = 0; i < kRows; ++i) {
            long id = -1;
            codes.push_back(own.InsertGetId("Personen", "Name", "'" + prefix + std::to_string(i) + "'", &id));
            keys.push_back(id);
        }
    };
    std::vector<long> keysA, keysB;
    std::vector<short> codesA, codesB;
    // std::thread copies its arguments; std::ref passes the vectors themselves, so that the worker
    // fills the ones read below.
    std::thread a(worker, "A", std::ref(keysA), std::ref(codesA));
    std::thread b(worker, "B", std::ref(keysB), std::ref(codesB));
    a.join();
    b.join();

    kvtest::RawConnection raw(db);
    // The tuples hold pointers because the elements of an initializer list are copies; this way
    // the vectors are not duplicated.
    for (const auto& [prefix, keys, codes] : {std::tuple{"A", &keysA, &codesA}, std::tuple{"B", &keysB, &codesB}}) {
        ASSERT_EQ(codes->size(), static_cast<std::size_t>(kRows)) << prefix;
        for (int i = 0; i < kRows; ++i) {
            EXPECT_EQ((*codes)[i], 0) << prefix << i;
            // The name proves whose key it is: the key returned for A7 has to lead to the row
            // "A7". A key picked up from the other connection would show a B.
            EXPECT_EQ(raw.Scalar("SELECT Name FROM Personen WHERE PersId = " + std::to_string((*keys)[i])),
                      prefix + std::to_string(i));
        }
    }
}

TEST_P(SQLDatabaseTest, KeyThatCannotBeReadUndoesTheInsert)
{
    if (!OnPostgres())
        GTEST_SKIP() << "the embedded engine reads every insert's row id";
    // A text key has no sequence to read the new key from.
    ASSERT_EQ(database.ExecuteSQL("CREATE TABLE Kennungen (Code varchar(10) PRIMARY KEY, Name varchar(20))"), 0);
    long id = 0;
    // The insert itself succeeds and only the reading of its key fails. Without a key the caller
    // could not find the row again, so the whole operation is undone and reported as an error.
    EXPECT_EQ(database.InsertGetId("Kennungen", "Code, Name", "'K1', 'Erster'", &id), kResultOdbcError);
    EXPECT_EQ(id, -1);
    std::unique_ptr<CSQLErrorInfo> record(database.GetErrorRecord());
    // This error comes from the class and not from the driver, so the record names the operation
    // instead of a SQLSTATE.
    EXPECT_EQ(record->command, "INSERT INTO");
    EXPECT_EQ(record->text, "Der Schlüssel des neuen Datensatzes konnte nicht gelesen werden.");
    EXPECT_EQ(RawCount("Kennungen"), 0);
    // Undoing the insert needs a transaction that stays open until the key is read. The caller's
    // mode has to be 0 again afterwards, or later statements would wait for a Commit that nobody
    // calls.
    EXPECT_EQ(database.GetTransactionMode(), 0);
}

TEST_P(SQLDatabaseTest, FailedCommitIsDescribedByTheConnection)
{
    if (!OnPostgres())
        GTEST_SKIP() << "deferred constraints need the embedded engine's foreign-key switch";
    ASSERT_EQ(database.ExecuteSQL("CREATE TABLE Eltern (Id int PRIMARY KEY)"), 0);
    // INITIALLY DEFERRED moves the foreign-key check from the insert to the commit, which is the
    // only way to get a statement that works and a commit that fails.
    ASSERT_EQ(database.ExecuteSQL("CREATE TABLE Kinder (EId int REFERENCES Eltern(Id) DEFERRABLE INITIALLY DEFERRED)"),
              0);
    // The row is accepted, and refused only by the commit.
    EXPECT_EQ(database.Insert("Kinder", "EId", "99"), kResultOdbcError);
    CSQLErrorInfo record;
    ASSERT_TRUE(database.LoadDiagnostics(&record));
    // 23503 is the SQLSTATE for a foreign-key violation. It belongs to the commit, so it has to be
    // read from the connection; the insert's statement has no error to offer.
    EXPECT_EQ(record.command, "23503") << record.text;
}

// TEST_P bodies run only for suites that are instantiated. The derived fixture is a suite of its
// own, needs its own line, and does not repeat its parent's tests.
KALVOR_INSTANTIATE_ENGINES(SQLDatabaseTest);
KALVOR_INSTANTIATE_ENGINES(OpenTransactionTest);

} // namespace
