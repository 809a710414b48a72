// The hierarchy levels on both engines: which tables name a level, and its delete, which releases or
// deletes what names it as asked, in one transaction.
#include "kalvor/data/HierarchienService.h"

#include "data/DataServiceTest.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

// Seeds two levels, two products, an adviser, a commission record and three product values with
// direct inserts, then runs CHierarchienService over them. The steps build on each other: the
// usage query comes first, then a delete forced to fail, then a delete that succeeds on the same
// rows. The second delete therefore relies on the first having left everything in place.
class HierarchienServiceTest : public kvtest::LoggedInTest {
protected:
    // The name goes between SQL quotes as it is, so it must not contain a quote itself.
    int Stufe(const std::string& name) { return Insert("Hierarchien", "HrId", "Bezeichnung", "'" + name + "'"); }
    int Wert(int hrId, int prId, const std::string& wert)
    {
        return Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(hrId) + ", " + S(prId) + ", " + wert);
    }
};

TEST_P(HierarchienServiceTest, ALevelDeleteReleasesWhatWasAskedForInOneAction)
{
    const int stufe = Stufe("Agent"), andere = Stufe("Direktor");
    const int produkt = Produkt({.produkt = "A"}), anderes = Produkt({.produkt = "B"});
    const int betreuer = Betreuer({.hierarchie = stufe, .name = "Roth"});
    const int provision = Provision({.betreuer = betreuer, .hierarchie = stufe});
    // Each of the other two rows shares just one key with the first, so a delete that matched on
    // level alone or product alone would show.
    Wert(stufe, produkt, "1.5");
    Wert(stufe, anderes, "2");
    Wert(andere, produkt, "3");

    CHierarchienService service;
    SHierarchieVerwendung used;
    ASSERT_EQ(service.Verwendung(stufe, produkt, &used), 0) << Describe(theDatabase);
    EXPECT_TRUE(used.provisionen && used.betreuer && used.provWerte);
    // The second level has a value, but for the other product, so the answer depends on the pair
    // and not on the level alone.
    ASSERT_EQ(service.Verwendung(andere, anderes, &used), 0);
    EXPECT_FALSE(used.provisionen || used.betreuer || used.provWerte);

    // A failing step undoes the steps before it.
    ASSERT_TRUE(raw.Exec("ALTER TABLE ProvWerte RENAME TO ProvWerte_weg")) << raw.LastError();
    EXPECT_NE(service.Delete(stufe, {.provisionenLoesen = true, .betreuerLoesen = true, .provWerteLoeschen = true}), 0);
    EXPECT_EQ(service.LastFailure().table, "ProvWerte");
    ASSERT_TRUE(raw.Exec("ALTER TABLE ProvWerte_weg RENAME TO ProvWerte")) << raw.LastError();
    EXPECT_EQ(Scalar("SELECT HrId FROM Betreuer WHERE BeId = " + S(betreuer)), S(stufe));
    EXPECT_EQ(Count("Hierarchien"), "2");

    datatest::ClearBoxes();
    ASSERT_EQ(service.Delete(stufe, {.provisionenLoesen = true, .betreuerLoesen = true, .provWerteLoeschen = true,
                                     .produkt = produkt}),
              0)
        << Describe(theDatabase);
    // A released row stays and holds -1 instead of the level's key.
    EXPECT_EQ(Scalar("SELECT HrId FROM Betreuer WHERE BeId = " + S(betreuer)), "-1");
    EXPECT_EQ(Scalar("SELECT HrId FROM Provisionen WHERE PvId = " + S(provision)), "-1");
    // Row joins both remaining rows into one text in WrId order; the 1.5 row is gone.
    EXPECT_EQ(Row("SELECT HrId, PrId FROM ProvWerte ORDER BY WrId"), S(stufe) + "|" + S(anderes) + "|" + S(andere) + "|" + S(produkt))
        << "opened for a product, only that product's value goes";
    std::vector<SHierarchie> levels;
    ASSERT_EQ(service.List(levels), 0);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].bezeichnung, "Direktor");

    int neu = 0;
    // The quotes in the name must reach the column unchanged.
    ASSERT_EQ(service.Insert("Agent 'Gold'", &neu), 0);
    bool found = false;
    ASSERT_EQ(service.Exists(neu, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(Scalar("SELECT Bezeichnung FROM Hierarchien WHERE HrId = " + S(neu)), "Agent 'Gold'");
}

KALVOR_INSTANTIATE_ENGINES(HierarchienServiceTest);

} // namespace
