// The products on both engines: every product ordered by name with its line of insurance, a read that
// fails gives its code and no products, the commission parameters are written whole, and a product's
// delete takes its commission values or, when a contract uses it or a step fails, nothing.
#include "kalvor/data/LeadingInteger.h"
#include "kalvor/data/ProdukteService.h"

#include "data/DataServiceTest.h"

#include <string>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

class ProdukteServiceTest : public kvtest::LoggedInTest {
protected:
    // The name is put between quotes as it is, so it must not contain an apostrophe. The result is
    // the new row's key, which Wert takes as its hrId.
    int Stufe(const std::string& name) { return Insert("Hierarchien", "HrId", "Bezeichnung", "'" + name + "'"); }
    // The value goes into the SQL without quotes, so it has to be a number in SQL notation, such
    // as "1".
    int Wert(int hrId, int prId, const std::string& wert)
    {
        return Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(hrId) + ", " + S(prId) + ", " + wert);
    }
};

TEST_P(ProdukteServiceTest, EveryProductByNameWithItsLine)
{
    // The database comes with products of its own; they have to go, or the count of three and the
    // positions below would not hold.
    ASSERT_TRUE(raw.Exec("DELETE FROM Produkte")) << raw.LastError();
    const int hausrat = Insert("Produkte", "iSpId", "Produkt, iDtId", "'Hausrat', 2");
    // No line is given, so iDtId is NULL and must be read as 0. The doubled quotes are SQL's way
    // of writing the name Zusatz 'Plus'.
    const int ohneSparte = Insert("Produkte", "iSpId", "Produkt", "'Zusatz ''Plus'''");
    // Auto is stored last but expected first, so a list in the order of the keys would fail.
    const int kfz = Insert("Produkte", "iSpId", "Produkt, iDtId", "'Auto', 1");

    // A leftover entry in the vector: a List that only appended would end with four rows.
    std::vector<SProdukt> rows{{99, "alt", 9}};
    ASSERT_EQ(CProdukteService().List(rows), 0) << Describe(theDatabase);
    ASSERT_EQ(rows.size(), 3u) << "the list is read afresh";
    const struct {
        int iSpId;
        const char* produkt;
        int iDtId;
    } expected[] = {{kfz, "Auto", 1}, {hausrat, "Hausrat", 2}, {ohneSparte, "Zusatz 'Plus'", 0}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].iSpId, expected[i].iSpId) << i;
        EXPECT_EQ(rows[i].produkt, expected[i].produkt) << i;
        EXPECT_EQ(rows[i].iDtId, expected[i].iDtId) << i;
    }
}

TEST_P(ProdukteServiceTest, AFailedReadGivesItsCodeAndNoProducts)
{
    ASSERT_TRUE(raw.Exec("DROP TABLE Produkte")) << raw.LastError();
    // Filled beforehand, so the check below shows that a failed read also empties the list and a
    // caller can't go on with old products.
    std::vector<SProdukt> rows{{1, "alt", 1}};
    EXPECT_EQ(CProdukteService().List(rows), kResultOdbcError);
    EXPECT_TRUE(rows.empty());
}

TEST_P(ProdukteServiceTest, TheDetailMasksByNameWithTheirLines)
{
    std::vector<SDetailMaske> rows{{99, "alt"}};
    ASSERT_EQ(CProdukteService().DetailMasken(rows), 0) << Describe(theDatabase);
    ASSERT_EQ(rows.size(), 9u) << "the delivered masks, read afresh";
    std::string first;
    // The lines of the first three masks run 3, 2, 1, so this order can only come from the names.
    for (std::size_t i = 0; i < 3; ++i)
        first += rows[i].detail + "=" + S(rows[i].iDtId) + " ";
    EXPECT_EQ(first, "Haftpflichtversicherung=3 Hausratversicherung=2 KFZ-Versicherung=1 ");

    ASSERT_TRUE(raw.Exec("DROP TABLE Sys_Details")) << raw.LastError();
    // A named object this time, because LastFailure has to be asked of the same service that ran
    // the failing read.
    CProdukteService service;
    EXPECT_EQ(service.DetailMasken(rows), kResultOdbcError);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(service.LastFailure().table, "Sys_Details");
}

TEST_P(ProdukteServiceTest, ProductParametersAreWrittenWholeAndEmptiedTextsBecomeNull)
{
    ASSERT_TRUE(raw.Exec("DELETE FROM Produkte")) << raw.LastError(); // the delivered products
    const int detail = 2;
    CProdukteService service;
    // The four amounts differ (12.5, 6, 10, 5), so a column mixed up in only one of Insert and
    // Load shows in the comparison.
    SProduktParameter produkt{.produkt = "Hausrat Plus",
                              .iDtId = detail,
                              .grundlagenText = "Jahresbeitrag",
                              .stornoHaftung = "24 Monate",
                              .provision = "Prozent",
                              .dividend = 12.5,
                              .multiplikator = 6,
                              .pauschale = 10,
                              .stornoReserve = 5,
                              .art = "Sach",
                              .maxLfz = LeadingInteger("10 Jahre")};
    int iSpId = 0;
    ASSERT_EQ(service.Insert(produkt, &iSpId), 0) << Describe(theDatabase);
    SProduktParameter loaded;
    bool found = false;
    ASSERT_EQ(service.Load(iSpId, loaded, &found), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(loaded, produkt);
    // Comparing the two structures would also pass if "10 Jahre" had been turned into a wrong
    // number, as both sides would carry it; this pins the 10 itself.
    EXPECT_EQ(loaded.maxLfz, 10);

    // Emptied texts and the duration left out become NULL, while the line -1 is stored as the
    // number -1. The empty name is the exception: a product must not lose its name.
    SProduktParameter emptied{.produkt = "", .iDtId = -1, .dividend = 0, .multiplikator = 0};
    ASSERT_EQ(service.Update(iSpId, emptied, loaded, nullptr), 0) << Describe(theDatabase);
    EXPECT_EQ(Row("SELECT Produkt, iDtId, GrundlagenText, StornoHaftung, Provision, Art, MaxLfz "
                  "FROM Produkte WHERE iSpId = " + S(iSpId)),
              "Hausrat Plus|-1|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>")
        << "an empty name keeps the stored one";

    int none = 0;
    // A product without a name is not inserted, and the one stored above stays the only one.
    EXPECT_EQ(service.Insert({}, &none), kResultNoData);
    EXPECT_EQ(Count("Produkte"), "1");

    const int sparte = Insert("Sys_Details", "iDtId", "iDtId, Detail", "77, 'Sondermaske'");
    // The values last written serve as those read, so only the line changes, from -1 to 77; the
    // name is empty on both sides and stays as stored.
    ASSERT_EQ(service.Update(iSpId, {.iDtId = sparte}, emptied, nullptr), 0);
    // This product has no line to look up. It must still be listed, with an empty mask name, so
    // the list may not drop products that lack a match.
    Produkt({.produkt = "Ohne Sparte"});
    std::vector<SProduktZeile> lines;
    ASSERT_EQ(service.ListZeilen(lines), 0) << Describe(theDatabase);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].produkt + "|" + lines[0].detail, "Hausrat Plus|Sondermaske");
    EXPECT_EQ(lines[1].produkt + "|" + lines[1].detail, "Ohne Sparte|");
}

TEST_P(ProdukteServiceTest, AProductDeleteTakesItsValuesUnlessAContractUsesItOrAStepFails)
{
    CProdukteService service;
    const int stufe = Stufe("Agent");
    // Both products get a commission value, but only the first is used by a contract.
    const int benutzt = Produkt({.produkt = "Benutzt"}), frei = Produkt({.produkt = "Frei"});
    Vertrag({.vertragsnummer = "V-1", .produkt = benutzt});
    Wert(stufe, benutzt, "1");
    Wert(stufe, frei, "2");

    bool inUse = false;
    // A refused delete also returns 0; only inUse tells the caller that the product is still
    // there.
    ASSERT_EQ(service.Delete(benutzt, &inUse), 0) << Describe(theDatabase);
    EXPECT_TRUE(inUse);
    EXPECT_EQ(Count("ProvWerte WHERE PrId = " + S(benutzt)), "1");

    // With the table renamed, the step on the commission values fails while the product itself
    // could still be deleted. This is the state in which half a delete would show.
    ASSERT_TRUE(raw.Exec("ALTER TABLE ProvWerte RENAME TO ProvWerte_weg")) << raw.LastError();
    EXPECT_NE(service.Delete(frei, &inUse), 0);
    EXPECT_EQ(service.LastFailure().table, "ProvWerte");
    ASSERT_TRUE(raw.Exec("ALTER TABLE ProvWerte_weg RENAME TO ProvWerte")) << raw.LastError();
    EXPECT_EQ(Count("Produkte WHERE iSpId = " + S(frei)), "1") << "the failed step undoes the product's delete";

    // The same call succeeds once the table is back, so the failed attempt has left nothing behind
    // that blocks it.
    ASSERT_EQ(service.Delete(frei, &inUse), 0) << Describe(theDatabase);
    EXPECT_FALSE(inUse);
    EXPECT_EQ(Count("Produkte WHERE iSpId = " + S(frei)), "0");
    EXPECT_EQ(Count("ProvWerte WHERE PrId = " + S(frei)), "0");

    // A contract check that cannot be read deletes nothing.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Vertragsdaten RENAME TO Vertragsdaten_weg")) << raw.LastError();
    // No contract uses this product, so only the unreadable contract table can keep it from being
    // deleted as the free one was. The table stays renamed, as nothing after this needs it.
    const int drittes = Produkt({.produkt = "Drittes"});
    EXPECT_NE(service.Delete(drittes, &inUse), 0);
    EXPECT_EQ(service.LastFailure().table, "Vertragsdaten");
    EXPECT_EQ(Count("Produkte WHERE iSpId = " + S(drittes)), "1");
}

KALVOR_INSTANTIATE_ENGINES(ProdukteServiceTest);

} // namespace
