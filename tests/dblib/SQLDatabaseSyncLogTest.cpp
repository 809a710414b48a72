// The change log of a field copy and the preparation of a copy. A copy is always an SQLite file, so
// these run on the embedded engine only.
#include "dblib/SQLDatabaseSync.h"

#include "fixtures/Describe.h"
#include "fixtures/PreparedDatabaseTest.h"
#include "fixtures/TestDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::Describe;

TEST(SQLDatabaseSyncParse, SetListKeepsCommasAndEqualsInsideValues)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const std::vector<std::pair<std::string, Pairs>> cases = {
        {"a = 1, b = 'x'", {{"a", "1"}, {"b", "'x'"}}},
        {"Name = 'Müller, Hans', Ort='a = b'", {{"Name", "'Müller, Hans'"}, {"Ort", "'a = b'"}}},
        {"Name = 'O''Brien, = Söhne' , x=2", {{"Name", "'O''Brien, = Söhne'"}, {"x", "2"}}},
        {"Betrag = ROUND(Betrag, 2), Datum = {ts '2026-12-31 10:00:00'}",
         {{"Betrag", "ROUND(Betrag, 2)"}, {"Datum", "{ts '2026-12-31 10:00:00'}"}}},
        {"a = NULL,b=#12/31/2026#", {{"a", "NULL"}, {"b", "#12/31/2026#"}}},
        {"\"Feld, x\" = 1", {{"\"Feld, x\"", "1"}}},
        {"", {}},
    };
    for (const auto& [setList, expected] : cases) {
        Pairs parsed;
        for (const auto& [name, value] : CSQLDatabaseSync::ParseSetList(setList))
            parsed.emplace_back(name, value);
        EXPECT_EQ(parsed, expected) << setList;
    }
}

// A copy with one synchronised table: Konten (KtId counter, Name, Betrag double, Anzahl int,
// Stichtag datetime), rows 1..3.
class SQLDatabaseSyncLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = kvtest::CopyPreparedDatabase(kvtest::Engine::SQLite);
        ASSERT_EQ(copy.Connect(db.dsn, db.user, db.password), 0) << Describe(copy);
        ASSERT_EQ(copy.CreateTable("Konten", "KtId counter, Name text(50), Betrag double, Anzahl int, Stichtag datetime"), 0)
            << Describe(copy);
        ASSERT_EQ(copy.Insert("Sys_PrimKeyValues", "SortKey, TableCol, LastKey", "20, 'Konten.KtId', 0"), 0);
        for (const char* values : {"'Erstes', 12.5, 3, '31.12.2026'", "'Zweites', 0.1, 4, NULL", "'Drittes', NULL, 5, NULL"})
            ASSERT_EQ(copy.Insert("Konten", "Name, Betrag, Anzahl, Stichtag", values), 0) << Describe(copy);
        copy.SetLogChanges(true);
    }
    void TearDown() override
    {
        copy.Close();
        kvtest::DropTestDatabase(db);
    }

    std::vector<std::vector<std::string>> Query(const std::string& sql)
    {
        kvtest::RawConnection raw(db);
        return raw.Query(sql);
    }
    std::string Scalar(const std::string& sql)
    {
        kvtest::RawConnection raw(db);
        return raw.Scalar(sql);
    }

    kvtest::TestDatabase db;
    CSQLDatabaseSync copy;
};

TEST_F(SQLDatabaseSyncLog, SwitchedOffItChangesWithoutLogging)
{
    copy.SetLogChanges(false);
    EXPECT_EQ(copy.Update("Konten", "Name = 'x'", "KtId = 1"), 0);
    EXPECT_EQ(copy.Delete("Konten", "KtId = 2"), 0);
    EXPECT_EQ(copy.Update("Konten", "Name = 'x'", "KtId = 99"), 100);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Sys_EditRecordset"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Sys_DeleteRecordset"), "0");
    EXPECT_EQ(Scalar("SELECT Name FROM Konten WHERE KtId = 1"), "x");
}

TEST_F(SQLDatabaseSyncLog, UpdateSetsAndLogsOnlyTheColumnsThatChange)
{
    // Betrag, Anzahl and Stichtag hold these values already, written differently.
    ASSERT_EQ(copy.Update("Konten", "Name = 'Neu, mit = Zeichen', Betrag = 12.500000, Anzahl = 3, Stichtag = '31.12.2026'",
                          "KtId = 1"),
              0)
        << Describe(copy);
    EXPECT_EQ(copy.GetRowCount(), 1);
    EXPECT_EQ(Scalar("SELECT Name FROM Konten WHERE KtId = 1"), "Neu, mit = Zeichen");
    EXPECT_EQ(Query("SELECT TableName, PrimValue, EditColumns FROM Sys_EditRecordset"),
              (std::vector<std::vector<std::string>>{{"Konten", "1", "Name"}}));

    // A stored NULL and 0.1 compared as the numbers they are; the expression counts as a change.
    ASSERT_EQ(copy.Update("Konten", "Betrag = 0.1, Stichtag = #01/02/2027#, Anzahl = Anzahl + 1", "KtId = 2"), 0);
    EXPECT_EQ(Scalar("SELECT EditColumns FROM Sys_EditRecordset WHERE PrimValue = 2"), "Stichtag, Anzahl");
}

TEST_F(SQLDatabaseSyncLog, UpdateThatChangesNothingRunsNothing)
{
    EXPECT_EQ(copy.Update("Konten", "Betrag = 12.5, Name = 'Erstes', Stichtag = {d '2026-12-31'}", "KtId = 1"), 0);
    EXPECT_EQ(copy.GetRowCount(), -3);
    // No row matched: the same answer as without the log.
    EXPECT_EQ(copy.Update("Konten", "Name = 'x'", "KtId = 99"), 100);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Sys_EditRecordset"), "0");
}

TEST_F(SQLDatabaseSyncLog, EveryChangedAndDeletedRecordGetsItsLogRow)
{
    ASSERT_EQ(copy.Update("Konten", "Anzahl = 7", "KtId >= 2"), 0) << Describe(copy);
    EXPECT_EQ(copy.GetRowCount(), 2);
    EXPECT_EQ(Query("SELECT PrimValue, EditColumns FROM Sys_EditRecordset ORDER BY SysERID"),
              (std::vector<std::vector<std::string>>{{"2", "Anzahl"}, {"3", "Anzahl"}}));

    ASSERT_EQ(copy.Delete("Konten", "KtId <> 2"), 0) << Describe(copy);
    EXPECT_EQ(copy.GetRowCount(), 2);
    EXPECT_EQ(Query("SELECT TableName, PrimValue FROM Sys_DeleteRecordset ORDER BY PrimValue"),
              (std::vector<std::vector<std::string>>{{"Konten", "1"}, {"Konten", "3"}}));
    EXPECT_EQ(copy.Delete("Konten", "KtId = 1"), 100);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Sys_DeleteRecordset"), "2");
}

TEST_F(SQLDatabaseSyncLog, TablesTheSynchronisationDoesNotKnowPassUnlogged)
{
    EXPECT_EQ(copy.Update("Sys_SecInfo", "CanChange = 0", ""), 0) << Describe(copy);
    EXPECT_EQ(copy.Update("Konten, Sys_SecInfo", "Name = 'x'", ""), -1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Sys_EditRecordset"), "0");
}

// An edit that could not be logged would never reach the master: the change is undone and reported,
// in the caller's transaction only back to where the change began.
TEST_F(SQLDatabaseSyncLog, ChangeWhoseLogRowFailsIsUndone)
{
    {
        kvtest::RawConnection raw(db);
        ASSERT_TRUE(raw.Exec("DROP TABLE Sys_EditRecordset")) << raw.LastError();
        ASSERT_TRUE(raw.Exec("DROP TABLE Sys_DeleteRecordset")) << raw.LastError();
    }
    for (int mode : {0, 1}) {
        SCOPED_TRACE("transaction mode " + std::to_string(mode));
        copy.SetTransactionMode(mode);
        ASSERT_EQ(copy.Insert("Konten", "Name", "'davor'"), 0);
        EXPECT_NE(copy.Update("Konten", "Name = 'geändert'", "KtId = 1"), 0);
        EXPECT_NE(copy.Delete("Konten", "KtId = 2"), 0);
        std::unique_ptr<CSQLErrorInfo> error(copy.GetErrorRecord());
        EXPECT_NE(error->text.find("Sys_DeleteRecordset"), std::string::npos) << error->text;
        copy.Commit();
        copy.SetTransactionMode(0);
        EXPECT_EQ(Scalar("SELECT Name FROM Konten WHERE KtId = 1"), "Erstes");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Konten WHERE KtId = 2"), "1");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Konten WHERE Name = 'davor'"), std::to_string(mode + 1));
    }
}

TEST_F(SQLDatabaseSyncLog, PrepareSyncRecordsTheHighestKeyOfEveryTable)
{
    ASSERT_EQ(copy.PrepareSync(), 0) << Describe(copy);
    EXPECT_EQ(copy.GetLastKey("KONTEN"), 3);
    EXPECT_EQ(copy.GetKeyColumn("konten"), "KtId");
    EXPECT_EQ(copy.GetLastKey("Persadr"), 0); // empty

    // A user table without its row: the others are still prepared, and the run says so.
    ASSERT_EQ(copy.CreateTable("Ohne", "OId counter, x int"), 0);
    ASSERT_EQ(copy.Insert("Konten", "Name", "'viertes'"), 0);
    EXPECT_EQ(copy.PrepareSync(), -1);
    EXPECT_EQ(copy.GetLastKey("Konten"), 4);

    // A Sys_PrimKeyValues row whose name could carry SQL of its own is refused.
    ASSERT_EQ(copy.Insert("Sys_PrimKeyValues", "SortKey, TableCol, LastKey", "40, 'Ohne.OId; DROP TABLE Konten', 0"), 0);
    EXPECT_EQ(copy.PrepareSync(), -1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Konten"), "4");
}

} // namespace
