// The commission values on both engines: a level's value is kept per product, and writing one product's
// value, or the level's value without a product, leaves the other products' values alone.
#include "kalvor/data/ProdukteService.h"
#include "kalvor/data/ProvWerteService.h"

#include "data/DataServiceTest.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

class ProvWerteServiceTest : public kvtest::LoggedInTest {
protected:
    int Stufe(const std::string& name) { return Insert("Hierarchien", "HrId", "Bezeichnung", "'" + name + "'"); }
    int Wert(int hrId, int prId, const std::string& wert)
    {
        return Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(hrId) + ", " + S(prId) + ", " + wert);
    }
};

TEST_P(ProvWerteServiceTest, ALevelsValueIsStoredPerProductAndOthersStay)
{
    const int stufe = Stufe("Agent");
    const int a = Produkt({.produkt = "A"}), b = Produkt({.produkt = "B"});
    Wert(stufe, b, "2.5");

    CProvWerteService werte;
    ASSERT_EQ(werte.Save(stufe, a, 1.5), 0) << Describe(theDatabase);
    ASSERT_EQ(werte.Save(stufe, a, 1.75), 0);
    // Without a product the level's own value is written; the products' values stay as they are.
    ASSERT_EQ(werte.Save(stufe, -1, 3.0), 0);
    EXPECT_EQ(Row("SELECT PrId FROM ProvWerte WHERE HrId = " + S(stufe) + " ORDER BY WrId"),
              S(b) + "|" + S(a) + "|-1");
    for (const auto& [prId, wert] : std::vector<std::pair<int, std::string>>{{b, "2.5"}, {a, "1.75"}, {-1, "3"}})
        EXPECT_EQ(Count("ProvWerte WHERE PrId = " + S(prId) + " AND Wert = " + wert), "1") << prId;

    double wert = 0;
    bool found = false;
    ASSERT_EQ(werte.Load(stufe, a, &wert, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_DOUBLE_EQ(wert, 1.75);
    wert = 9;
    ASSERT_EQ(werte.Load(stufe, 4711, &wert, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_DOUBLE_EQ(wert, 9) << "no row leaves the value";

    ASSERT_EQ(werte.Delete(stufe, a), 0);
    EXPECT_EQ(Count("ProvWerte WHERE PrId = " + S(a)), "0");
    EXPECT_EQ(Count("ProvWerte WHERE PrId = " + S(b)), "1");

    std::vector<SProduktStufenwert> rows;
    const int null = Stufe("Aushilfe");
    Wert(null, b, "0");
    ASSERT_EQ(CProdukteService().Stufenwerte(b, rows), 0) << Describe(theDatabase);
    ASSERT_EQ(rows.size(), 1u) << "a level without a value above 0 is not listed";
    EXPECT_EQ(rows[0].hrId, stufe);
    EXPECT_EQ(rows[0].bezeichnung, "Agent");
    EXPECT_DOUBLE_EQ(rows[0].wert, 2.5);
}

KALVOR_INSTANTIATE_ENGINES(ProvWerteServiceTest);

} // namespace
