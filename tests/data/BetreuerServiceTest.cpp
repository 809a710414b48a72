// The advisers on both engines: insert, update, level and delete of an adviser, and a failed statement
// that gives its code and names the table.
#include "kalvor/data/BetreuerService.h"

#include "data/DataServiceTest.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

// Drives the adviser service through its calls and checks most results by reading the table back
// with SQL, so that a wrong write cannot be hidden by an equally wrong read. The first test takes
// two advisers through insert, change, list and delete, and breaks the table as its last step
// because nothing after that could use it. The second changes the person behind an adviser and
// checks that the level survives.
class BetreuerServiceTest : public kvtest::LoggedInTest {
protected:
    int Stufe(const std::string& name) { return Insert("Hierarchien", "HrId", "Bezeichnung", "'" + name + "'"); }
    int Wert(int hrId, int prId, const std::string& wert)
    {
        return Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(hrId) + ", " + S(prId) + ", " + wert);
    }
};

TEST_P(BetreuerServiceTest, AdvisersAreInsertedUpdatedAndListedByName)
{
    CBetreuerService service;
    const int person = Person("Anna", "Maier");
    const int stufe = Stufe("Agent");
    int beId = 0;
    ASSERT_EQ(service.Insert({.pid = person, .name = "Maier"}, &beId), 0) << Describe(theDatabase);
    EXPECT_EQ(Row("SELECT pid, HrId, Vorname, Name FROM Betreuer WHERE BeId = " + S(beId)),
              S(person) + "|<NULL>|<NULL>|Maier")
        << "no level and no first name are not written";
    // Abel is inserted after Maier but sorts before him, so a list in key order would fail the
    // checks on rows[0] and rows[1].
    const int abel = Betreuer({.name = "Abel", .computer = "LAPTOP-7", .istDa = 0});

    ASSERT_EQ(service.Update({.beId = beId, .pid = person, .hrId = stufe, .vorname = "Anna", .name = "Maier-Roth"}), 0);
    // The new and the loaded row are equal, so there is no level to change. The call must still
    // succeed, also without a place for conflicts.
    ASSERT_EQ(service.SetHierarchie({.beId = abel}, {.beId = abel}, nullptr), 0);
    std::vector<SBetreuer> rows;
    ASSERT_EQ(service.List(rows), 0) << Describe(theDatabase);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].beId, abel);
    EXPECT_EQ(rows[0].hrId, -1);
    // The expected text ends with a bar because namensZusatz, which was not set, is read as an
    // empty text.
    EXPECT_EQ(rows[1].name + "|" + rows[1].vorname + "|" + rows[1].namensZusatz, "Maier-Roth|Anna|");
    EXPECT_EQ(rows[1].hrId, stufe);

    SBetreuerAussendienst aussen;
    bool found = false;
    ASSERT_EQ(service.Aussendienst(abel, &aussen, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(aussen.computer, "LAPTOP-7");
    EXPECT_EQ(aussen.istDa, 0);

    ASSERT_EQ(service.Delete(abel), 0);
    EXPECT_EQ(Count("Betreuer"), "1");
    EXPECT_EQ(Count("Persadr WHERE pid = " + S(person)), "1") << "the person stays";

    // rows still holds the two advisers from the list above, so the failed List has to empty it
    // rather than leave old rows standing.
    ASSERT_TRUE(raw.Exec("DROP TABLE Betreuer")) << raw.LastError();
    EXPECT_EQ(service.List(rows), kResultOdbcError);
    EXPECT_TRUE(rows.empty());
    EXPECT_NE(service.Insert({.pid = person}, &beId), 0);
    EXPECT_EQ(service.LastFailure().table, "Betreuer");
}

TEST_P(BetreuerServiceTest, ANewPersonOrNamesLeaveTheLevelAsStored)
{
    CBetreuerService service;
    const int stufe = Stufe("Direktor");
    const int person = Person("Otto", "Alt");
    const int beId = Betreuer({.person = person, .hierarchie = stufe, .vorname = "Otto", .name = "Alt"});
    const int neu = Person("", "Neu");

    const SBetreuer loaded{.beId = beId, .pid = person, .hrId = stufe, .vorname = "Otto", .name = "Alt"};
    SEditConflicts conflicts;
    // The new row has -1 as its level and the loaded row the real one, yet this difference must
    // not count as an edit. The first name goes from Otto to empty, which is stored as NULL.
    ASSERT_EQ(service.UpdatePerson({.beId = beId, .pid = neu, .hrId = -1, .name = "Neu"}, loaded, &conflicts), 0)
        << Describe(theDatabase);
    EXPECT_TRUE(conflicts.Empty());
    EXPECT_EQ(Row("SELECT pid, HrId, Vorname, Name, NamensZusatz FROM Betreuer WHERE BeId = " + S(beId)),
              S(neu) + "|" + S(stufe) + "|<NULL>|Neu|<NULL>");
}

KALVOR_INSTANTIATE_ENGINES(BetreuerServiceTest);

} // namespace
