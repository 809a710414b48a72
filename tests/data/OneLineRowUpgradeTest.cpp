// An older database on both engines whose contracts got two rows of one line table (two workstations saved
// the details of a contract without a row at once): the surplus rows are listed with what they hold, and
// the upgrade keeps each contract's newest row in every table that keeps one row per contract, while the
// co-insured persons and the funds of a portfolio, several rows of one contract, stay as they are.
#include "dblib/SQLDatabase.h"
#include "dblib/SchemaVersions.h"
#include "kalvor/data/ContractLineTables.h"
#include "kalvor/data/LineRowService.h"

#include "fixtures/Describe.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

class OneLineRowUpgradeTest : public kvtest::EngineTest {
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

    static std::string Lower(std::string text)
    {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    CSQLDatabase database;
};

TEST_P(OneLineRowUpgradeTest, EachContractKeepsItsNewestRowPerLineTable)
{
    const SchemaUpgrade older = Upgrade(54);
    ASSERT_EQ(older.after, 54) << older.Message();
    kvtest::RawConnection raw(db);
    // Contract 10: two rows in every table, the older one of Haftpflicht with what a user typed; contract
    // 11: one row each.
    for (const SContractLineTable& line : kContractLineTables)
        for (const char* vtId : {"10", "10", "11"})
            ASSERT_TRUE(raw.Exec(std::string("INSERT INTO ") + line.table + " (iVtId) VALUES (" + vtId + ")"))
                << line.table << ": " << raw.LastError();
    ASSERT_TRUE(raw.Exec("UPDATE Haftpflicht SET VorGesell = 'Alte AG', VorVersJa = 1, AnzHund = 0 WHERE iHaId = "
                         "(SELECT MIN(iHaId) FROM Haftpflicht)"))
        << raw.LastError();
    const std::string olderKey = raw.Scalar("SELECT MIN(iHaId) FROM Haftpflicht");
    const std::string newerKey = raw.Scalar("SELECT MAX(iHaId) FROM Haftpflicht WHERE iVtId = 10");

    std::vector<SSurplusLineRow> surplus;
    ASSERT_EQ(SurplusLineRows(database, surplus), kResultOk) << kvtest::Describe(database);
    std::string listed;
    for (const SSurplusLineRow& row : surplus) {
        listed += std::string(row.table) + " " + std::to_string(row.vtId) + " ";
        if (std::string(row.table) == "Haftpflicht")
            EXPECT_EQ(Lower(std::to_string(row.key) + " " + std::to_string(row.kept) + " " + row.values),
                      Lower(olderKey + " " + newerKey + " VorVersJa=1; VorGesell=Alte AG"))
                << "PostgreSQL names the columns in lower case";
    }
    std::string expected;
    for (const SContractLineTable& line : kContractLineTables)
        if (OneRowPerContract(line))
            expected += std::string(line.table) + " 10 ";
    EXPECT_EQ(listed, expected);

    const SchemaUpgrade upgrade = Upgrade(-1);
    ASSERT_TRUE(upgrade.Succeeded()) << upgrade.Message();
    EXPECT_EQ(upgrade.after, kSchemaVersion);
    for (const SContractLineTable& line : kContractLineTables) {
        SCOPED_TRACE(line.table);
        const std::string rows = std::string("FROM ") + line.table + " WHERE iVtId = ";
        EXPECT_EQ(raw.Scalar("SELECT COUNT(*) " + rows + "10"), OneRowPerContract(line) ? "1" : "2");
        EXPECT_EQ(raw.Scalar("SELECT COUNT(*) " + rows + "11"), "1");
    }
    EXPECT_EQ(raw.Scalar("SELECT iHaId FROM Haftpflicht WHERE iVtId = 10"), newerKey);
}

KALVOR_INSTANTIATE_ENGINES(OneLineRowUpgradeTest);

} // namespace
