// The fixtures themselves: a fresh database per test on each engine, reached by data source name.
#include "fixtures/TestDatabase.h"

namespace {

class TestDatabaseSmoke : public kvtest::EngineTest {};

TEST_P(TestDatabaseSmoke, CreateInsertSelectByDataSourceName)
{
    kvtest::RawConnection conn(db);
    ASSERT_TRUE(conn.Exec("CREATE TABLE probe (id INTEGER PRIMARY KEY, name VARCHAR(40))")) << conn.LastError();
    ASSERT_TRUE(conn.Exec("INSERT INTO probe (id, name) VALUES (1, 'Müller')")) << conn.LastError();
    ASSERT_TRUE(conn.Exec("INSERT INTO probe (id, name) VALUES (2, NULL)")) << conn.LastError();
    auto rows = conn.Query("SELECT id, name FROM probe ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "Müller");
    EXPECT_EQ(rows[1][1], "<NULL>");
}

TEST_P(TestDatabaseSmoke, EveryTestStartsWithAnEmptyDatabase)
{
    kvtest::RawConnection conn(db);
    // The table of the other test must not be here.
    EXPECT_TRUE(conn.Exec("CREATE TABLE probe (id INTEGER PRIMARY KEY)")) << conn.LastError();
}

KALVOR_INSTANTIATE_ENGINES(TestDatabaseSmoke);

}  // namespace
