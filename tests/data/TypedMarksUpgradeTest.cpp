// The marks of typed values on both engines: an older database is brought up to them and each value stored
// before is marked as the program judged it until then, a value other than what its stored parts give.
#include "dblib/SQLDatabase.h"
#include "dblib/SchemaVersions.h"
#include "kalvor/data/TypedMarks.h"

#include "fixtures/Describe.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TypedMarksUpgradeTest : public kvtest::EngineTest {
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

    CSQLDatabase database;
};

TEST_P(TypedMarksUpgradeTest, ValuesStoredBeforeTheMarksAreMarkedWhereTheirPartsGiveOthers)
{
    SchemaUpgradeOptions older;
    older.target = kTypedMarksScript - 1;
    ASSERT_EQ(UpgradeSchema(database, KALVOR_SCHEMA_DIR, older).after, kTypedMarksScript - 1);
    kvtest::RawConnection raw(db);
    const auto exec = [&raw](const std::string& sql) { ASSERT_TRUE(raw.Exec(sql)) << raw.LastError() << "\n" << sql; };
    exec("INSERT INTO Produkte (Produkt, iDtId) VALUES ('Hausrat Test', 2)");
    const std::string produkt = raw.Scalar("SELECT MAX(iSpId) FROM Produkte");
    // Contract 1 holds its parts' values; contract 2 a net, a gross and a total nobody's parts give.
    for (const char* values : {"140, 140", "150, 200"})
        exec("INSERT INTO Vertragsdaten (Vertragsnummer, iSpId, Steuer, Zahlungsart, Versicherungsbeitrag, Brutto) "
             "VALUES ('T', " + produkt + ", 0, '1/1', " + values + ")");
    const std::string first = raw.Scalar("SELECT MIN(VtId) FROM Vertragsdaten");
    const std::string second = raw.Scalar("SELECT MAX(VtId) FROM Vertragsdaten");
    exec("INSERT INTO Hausrat (iVtId, HausratBeitrag, GlasBeitrag, GesamtPraemie) VALUES (" + first + ", 100, 10, 140)");
    exec("INSERT INTO Hausrat (iVtId, HausratBeitrag, GlasBeitrag, GesamtPraemie) VALUES (" + second + ", 100, 10, 999)");
    for (const std::string& vtId : {first, second})
        exec("INSERT INTO Elementar (iVtId, Beitrag) VALUES (" + vtId + ", 30)");
    // An accident row: person 1's total its premium's, person 4's typed, the overall their sum.
    exec("INSERT INTO Unfall (iVtId, Tod1Euro, Summe1, Summe4, GesamtPraemie) VALUES (" + first + ", 10, 10, 50, 60)");

    SchemaUpgradeOptions options;
    options.afterScript = [](CSQLDatabase& upgraded, int version) {
        return version == kTypedMarksScript ? MarkTypedByInference(upgraded) : kResultOk;
    };
    const SchemaUpgrade upgrade = UpgradeSchema(database, KALVOR_SCHEMA_DIR, options);
    ASSERT_TRUE(upgrade.Succeeded()) << upgrade.Message();

    const auto marks = [&raw](const std::string& table, const std::string& columns, const std::string& where) {
        std::string row;
        for (const std::vector<std::string>& cells : raw.Query("SELECT " + columns + " FROM " + table + " WHERE " + where))
            for (const std::string& cell : cells)
                row += (row.empty() ? "" : "|") + cell;
        return row;
    };
    EXPECT_EQ(marks("Vertragsdaten", "VersicherungsbeitragGetippt, BruttoGetippt", "VtId = " + first), "0|0");
    EXPECT_EQ(marks("Vertragsdaten", "VersicherungsbeitragGetippt, BruttoGetippt", "VtId = " + second), "1|1");
    EXPECT_EQ(marks("Hausrat", "GesamtPraemieGetippt", "iVtId = " + first), "0");
    EXPECT_EQ(marks("Hausrat", "GesamtPraemieGetippt", "iVtId = " + second), "1");
    EXPECT_EQ(marks("Unfall", "Summe1Getippt, Summe2Getippt, Summe4Getippt, GesamtPraemieGetippt", "iVtId = " + first),
              "0|0|1|0");
}

KALVOR_INSTANTIATE_ENGINES(TypedMarksUpgradeTest);

} // namespace
