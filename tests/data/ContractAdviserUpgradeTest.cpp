// An older database on both engines, whose contracts were stored without their adviser: the upgrade gives
// each contract without one its customer's adviser, and leaves an adviser already there.
#include "dblib/SQLDatabase.h"
#include "dblib/SchemaVersions.h"

#include "fixtures/Describe.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ContractAdviserUpgradeTest : public kvtest::EngineTest {
protected:
    void SetUp() override
    {
        kvtest::EngineTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(database.Connect(db.dsn, db.user, db.password), kResultOk) << kvtest::Describe(database);
    }
    void TearDown() override
    {
        database.Close();
        kvtest::EngineTest::TearDown();
    }

    SchemaUpgrade Upgrade(int target)
    {
        SchemaUpgradeOptions options;
        options.target = target;
        return UpgradeSchema(database, KALVOR_SCHEMA_DIR, options);
    }

    CSQLDatabase database;
};

TEST_P(ContractAdviserUpgradeTest, ContractsWithoutAnAdviserTakeTheirCustomers)
{
    const SchemaUpgrade older = Upgrade(53);
    ASSERT_EQ(older.after, 53) << older.Message();
    kvtest::RawConnection raw(db);
    // Customer 1 with adviser 7, customer 2 with none; contracts 10 to 13 of customer 1 (without adviser as
    // 0 and as NULL, with adviser 8), 14 of customer 2, 15 of a customer that is gone.
    for (const char* sql :
         {"INSERT INTO Kunden (KdId, Kundennr, BeId) VALUES (1, '4711', 7)",
          "INSERT INTO Kunden (KdId, Kundennr, BeId) VALUES (2, '4712', 0)",
          "INSERT INTO Vertragsdaten (VtId, KdId, Vertragsnummer) VALUES (10, 1, 'A')",
          "INSERT INTO Vertragsdaten (VtId, KdId, Vertragsnummer, BeId) VALUES (11, 1, 'B', NULL)",
          "INSERT INTO Vertragsdaten (VtId, KdId, Vertragsnummer, BeId) VALUES (12, 1, 'C', 8)",
          "INSERT INTO Vertragsdaten (VtId, KdId, Vertragsnummer) VALUES (13, 2, 'D')",
          "INSERT INTO Vertragsdaten (VtId, KdId, Vertragsnummer) VALUES (14, 9, 'E')"})
        ASSERT_TRUE(raw.Exec(sql)) << sql << ": " << raw.LastError();

    const SchemaUpgrade upgrade = Upgrade(-1);
    ASSERT_TRUE(upgrade.Succeeded()) << upgrade.Message();
    EXPECT_EQ(upgrade.after, kSchemaVersion);
    std::string advisers;
    for (const auto& row : raw.Query("SELECT VtId, BeId FROM Vertragsdaten ORDER BY VtId"))
        advisers += row.at(0) + ":" + row.at(1) + " ";
    EXPECT_EQ(advisers, "10:7 11:7 12:8 13:0 14:0 ");
}

KALVOR_INSTANTIATE_ENGINES(ContractAdviserUpgradeTest);

} // namespace
