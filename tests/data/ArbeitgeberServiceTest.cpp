// The employer rows on both engines: a company's employer row is found (the preferred one of several),
// written with only what the page showed and changed, shared by every customer employed there, and
// deleted only when the last customer leaves it; failing statements give their code and change nothing.
#include "kalvor/data/ArbeitgeberService.h"

#include "data/DataServiceTest.h"

#include <string>

namespace {

using datatest::Describe;
using datatest::S;

class ArbeitgeberServiceTest : public kvtest::LoggedInTest {
protected:
    std::string AgRow(int agId)
    {
        return Row("SELECT Fid, Kontonr, BLZ, Bank FROM Arbeitgeber WHERE AgID = " + S(agId));
    }
    std::string AgIdOf(int kdId) { return Scalar("SELECT AgId FROM Kunden WHERE KdId = " + S(kdId)); }

    CArbeitgeberService service;
};

TEST_P(ArbeitgeberServiceTest, TheEmployerRowIsFoundWrittenAndLinked)
{
    const int fid = Firma({.firma1 = "Bäckerei"});
    int agId = -1;
    ASSERT_EQ(service.InsertArbeitgeber({.fid = fid, .kontonr = "12'34", .bank = "Sparkasse"}, &agId), 0)
        << Describe(theDatabase);
    EXPECT_EQ(AgRow(agId), S(fid) + "|12'34|<NULL>|Sparkasse");
    const int bare = Insert("Arbeitgeber", "AgID", "Fid, Kontonr", S(fid + 1) + ", '1'");

    SArbeitgeber loaded;
    bool found = false;
    ASSERT_EQ(service.LoadArbeitgeber(agId, loaded, &found), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(loaded, (SArbeitgeber{.fid = fid, .kontonr = "12'34", .bank = "Sparkasse"}));
    ASSERT_EQ(service.LoadArbeitgeber(agId + 100, loaded, &found), 0);
    EXPECT_FALSE(found);

    const int second = Insert("Arbeitgeber", "AgID", "Fid, Kontonr", S(fid) + ", '999'");
    const struct {
        int fid, prefer, agId;
        const char* kontonr;
    } cases[] = {
        {fid, agId, agId, "12'34"},     // the preferred one of several
        {fid, 0, second, "999"},        // else the last
        {fid, bare, second, "999"},     // a preferred one of another company is not taken
        {fid + 100, agId, -1, ""},      // a company without one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(S(c.fid) + "/" + S(c.prefer));
        int key = 0;
        SArbeitgeber employer;
        ASSERT_EQ(service.FindArbeitgeber(c.fid, c.prefer, &key, &employer), 0);
        EXPECT_EQ(key, c.agId);
        EXPECT_EQ(employer.kontonr, c.kontonr);
    }

    // Another customer's page changed the bank meanwhile; this page changes the account number only.
    ASSERT_TRUE(raw.Exec("UPDATE Arbeitgeber SET Bank = 'Volksbank' WHERE AgID = " + S(agId)));
    SArbeitgeber now = loaded;
    now.kontonr = "";
    now.blz = "370";
    ASSERT_EQ(service.UpdateArbeitgeber(agId, now, &loaded), 0);
    EXPECT_EQ(AgRow(agId), S(fid) + "|<NULL>|370|Volksbank");
    // Never shown: only what holds something; the company when above 0.
    const int other = Firma({.firma1 = "Metzgerei"});
    ASSERT_EQ(service.UpdateArbeitgeber(agId, {.fid = other, .bank = "Postbank"}, nullptr), 0);
    EXPECT_EQ(AgRow(agId), S(other) + "|<NULL>|370|Postbank");
    EXPECT_EQ(service.UpdateArbeitgeber(agId, {}, nullptr), 0) << "nothing to write";
    EXPECT_EQ(service.UpdateArbeitgeber(agId + 100, {.bank = "x"}, nullptr), 100);

    const int kdId = Kunde({.person = Person("Eva", "Roth"), .kundennr = "1"});
    ASSERT_EQ(service.LinkKunde(kdId, agId, 0), 0);
    EXPECT_EQ(AgIdOf(kdId), S(agId));
}

TEST_P(ArbeitgeberServiceTest, TheRowGoesOnlyWithTheLastCustomerEmployedThere)
{
    const int agId = Insert("Arbeitgeber", "AgID", "Fid, Bank", "5, 'Sparkasse'");
    const int eva = Kunde({.person = Person("Eva", "Roth"), .kundennr = "1", .arbeitgeber = agId});
    const int hans = Kunde({.person = Person("Hans", "Meier"), .kundennr = "2", .arbeitgeber = agId});

    ASSERT_EQ(service.DeleteArbeitgeber(agId, eva), 0) << Describe(theDatabase);
    EXPECT_EQ(AgIdOf(eva), "0");
    EXPECT_EQ(AgIdOf(hans), S(agId));
    EXPECT_EQ(Count("Arbeitgeber WHERE AgID = " + S(agId)), "1") << "Hans is still employed there";

    ASSERT_EQ(service.DeleteArbeitgeber(agId, hans), 0);
    EXPECT_EQ(AgIdOf(hans), "0");
    EXPECT_EQ(Count("Arbeitgeber WHERE AgID = " + S(agId)), "0");
    EXPECT_EQ(datatest::BoxesShown(), 0u);
}

TEST_P(ArbeitgeberServiceTest, AFailingTableGivesItsCodeAndTheDeleteChangesNothing)
{
    const int agId = Insert("Arbeitgeber", "AgID", "Fid, Bank", "5, 'Sparkasse'");
    const int kdId = Kunde({.person = Person("Eva", "Roth"), .kundennr = "1", .arbeitgeber = agId});
    ASSERT_TRUE(raw.Exec("DROP TABLE Arbeitgeber")) << raw.LastError();

    SArbeitgeber employer;
    bool found = true;
    EXPECT_EQ(service.LoadArbeitgeber(agId, employer, &found), kResultOdbcError);
    EXPECT_FALSE(found);
    int key = 7;
    EXPECT_EQ(service.FindArbeitgeber(5, 0, &key, &employer), kResultOdbcError);
    EXPECT_EQ(key, -1);
    int newId = -5;
    EXPECT_EQ(service.InsertArbeitgeber({.fid = 5, .bank = "x"}, &newId), kResultOdbcError);
    EXPECT_EQ(newId, -5);
    EXPECT_EQ(service.UpdateArbeitgeber(agId, {.bank = "x"}, nullptr), kResultOdbcError);
    EXPECT_EQ(datatest::BoxesShown(), 2u);

    EXPECT_EQ(service.DeleteArbeitgeber(agId, kdId), kResultOdbcError);
    EXPECT_EQ(AgIdOf(kdId), S(agId)) << "the customer keeps his employer when the row could not go";
    EXPECT_EQ(datatest::BoxesShown(), 3u);
}

KALVOR_INSTANTIATE_ENGINES(ArbeitgeberServiceTest);

} // namespace
