// The ODBC database when its link to the server goes: the failure that shows it marks the connection
// lost once, plain statement errors do not, and a reconnect ends it.
#include "dblib/SQLDatabase.h"

#include "fixtures/Describe.h"
#include "fixtures/TestDatabase.h"

#include <string>

namespace {

using kvtest::Describe;
using kvtest::Engine;

class SQLDatabaseLinkTest : public kvtest::EngineTest {
protected:
    void SetUp() override
    {
        kvtest::EngineTest::SetUp();
        if (IsSkipped())
            return;
        database.SetLinkLostHandler([this] { ++reports; });
        ASSERT_EQ(database.Connect(db.dsn, db.user, db.password), 0) << Describe(database);
        ASSERT_EQ(database.CreateTable("Personen", "PersId counter, Name varchar(40)"), 0) << Describe(database);
        ASSERT_EQ(database.Insert("Personen", "Name", "'Meier'"), 0) << Describe(database);
    }

    // What the server does to its sessions when it shuts down: every other session of the database
    // ends with 57P01.
    void CutTheLink()
    {
        kvtest::RawConnection admin(db);
        ASSERT_TRUE(admin.Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                               "WHERE datname = current_database() AND pid <> pg_backend_pid()"))
            << admin.LastError();
    }

    CSQLDatabase database;
    int reports = 0;
};

TEST_P(SQLDatabaseLinkTest, StatementErrorsLeaveTheLinkAlone)
{
    CResultset rows;
    EXPECT_EQ(database.Select("GibtEsNicht", "*", "", "", &rows), kResultOdbcError);
    EXPECT_EQ(database.Insert("Personen", "GibtEsNicht", "1"), kResultOdbcError);
    EXPECT_EQ(database.ExecuteSQL("SELEKT 1"), kResultOdbcError);
    EXPECT_FALSE(database.IsLinkLost());
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(database.Select("Personen", "Name", "", "", &rows), kResultOk) << Describe(database);
}

TEST_P(SQLDatabaseLinkTest, LostLinkIsReportedOnceAndEndsWithTheReconnect)
{
    if (GetParam() == Engine::SQLite)
        GTEST_SKIP() << "the embedded file has no link to lose";
    CutTheLink();

    CResultset rows;
    EXPECT_EQ(database.Select("Personen", "Name", "", "", &rows), kResultOdbcError);
    ASSERT_TRUE(database.IsLinkLost());
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(database.LinkLostRecord().text.empty());
    EXPECT_FALSE(database.LinkLostRecord().command.empty());

    // Every further call fails too, without a second report.
    EXPECT_EQ(database.Select("Personen", "Name", "", "", &rows), kResultOdbcError);
    long id = 0;
    EXPECT_NE(database.InsertGetId("Personen", "Name", "'Schulz'", &id), kResultOk);
    EXPECT_NE(database.Update("Personen", "Name = 'X'", ""), kResultOk);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(database.IsLinkLost());

    ASSERT_EQ(database.Reconnect(), kResultOk) << Describe(database);
    EXPECT_FALSE(database.IsLinkLost());
    CResultset after;
    ASSERT_EQ(database.Select("Personen", "Name", "", "Name", &after), kResultOk) << Describe(database);
    EXPECT_EQ(after.GetRecordCount(), 1);

    // A second loss is a new one; the transaction it cut off is not reported committed.
    database.SetTransactionMode(1);
    ASSERT_EQ(database.Insert("Personen", "Name", "'Schulz'"), kResultOk) << Describe(database);
    CutTheLink();
    EXPECT_NE(database.Commit(), kResultOk);
    database.SetTransactionMode(0);
    EXPECT_NE(database.Select("Personen", "Name", "", "", &rows), kResultOk);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(database.Close(), kResultOk);
    EXPECT_FALSE(database.IsLinkLost());
}

KALVOR_INSTANTIATE_ENGINES(SQLDatabaseLinkTest);

}  // namespace
