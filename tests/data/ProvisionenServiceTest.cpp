// The commission records on both engines: a record loads by its key whatever level it was written at,
// and a save writes every field, so that no amount of an earlier calculation stays beside a new one.
#include "kalvor/data/LeadingInteger.h"
#include "kalvor/data/ProvisionenService.h"

#include "data/DataServiceTest.h"
#include "fixtures/SecondWorkstation.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

class ProvisionenServiceTest : public kvtest::LoggedInTest {
protected:
    int Stufe(const std::string& name) { return Insert("Hierarchien", "HrId", "Bezeichnung", "'" + name + "'"); }
    int Wert(int hrId, int prId, const std::string& wert)
    {
        return Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(hrId) + ", " + S(prId) + ", " + wert);
    }
};

TEST_P(ProvisionenServiceTest, ARecordLoadsByItsKeyAndASaveLeavesNoStaleAmount)
{
    const int stufe = Stufe("Agent"), neueStufe = Stufe("Direktor");
    const int betreuer = Betreuer({.hierarchie = neueStufe, .name = "Roth"});
    const int vertrag = Vertrag({.vertragsnummer = "V-1", .betreuer = betreuer});
    // Written while the adviser held another level: it still loads.
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .hierarchie = stufe, .berGrundlage = 500,
                                .provBrutto = 90, .provNetto = 80, .laufzeit = 5, .art = "Sach"});
    CProvisionenService service;
    SProvision record;
    bool found = false;
    ASSERT_EQ(service.Load(pvId, record, &found), 0) << Describe(theDatabase);
    ASSERT_TRUE(found);
    EXPECT_EQ(record.hrId, stufe);
    EXPECT_DOUBLE_EQ(record.berGrundlage, 500);
    EXPECT_EQ(record.laufzeit, 5);
    EXPECT_FALSE(record.punkte.has_value());

    // A new gross with basis, net, term and points emptied or 0: none of the old values stays beside it.
    record.hrId = neueStufe;
    record.berGrundlage = 0;
    record.laufzeit = LeadingInteger("");
    record.provBrutto = 120;
    record.provNetto = 0;
    record.punkte = 0;
    record.art = "";
    record.abgerechnet = COleDateTime(2026, 3, 31, 0, 0, 0);
    ASSERT_EQ(service.Save(pvId, record), 0) << Describe(theDatabase);
    SProvision saved;
    ASSERT_EQ(service.Load(pvId, saved, &found), 0);
    EXPECT_EQ(saved.hrId, neueStufe);
    EXPECT_DOUBLE_EQ(saved.berGrundlage, 0);
    EXPECT_FALSE(saved.laufzeit.has_value());
    EXPECT_DOUBLE_EQ(saved.provBrutto, 120);
    EXPECT_DOUBLE_EQ(saved.provNetto, 0);
    EXPECT_EQ(saved.punkte, 0);
    EXPECT_EQ(saved.art, "");
    EXPECT_EQ(saved.abgerechnet, COleDateTime(2026, 3, 31, 0, 0, 0));
    EXPECT_EQ(saved.vtId, vertrag);

    SProvision booked;
    ASSERT_EQ(service.BookAuszahlung(pvId, 30, &booked), 0);
    EXPECT_EQ(Count("Provisionen WHERE Auszahlung = 30 AND RestBetrag = 90 AND PvId = " + S(pvId)), "1");
    EXPECT_DOUBLE_EQ(booked.restBetrag, 90);
    EXPECT_EQ(service.BookAuszahlung(pvId, 0, &booked), kResultNoData);
    EXPECT_EQ(service.BookAuszahlung(pvId + 100, 5, &booked), kResultNoData);
    EXPECT_EQ(Count("Provisionen WHERE Auszahlung = 30 AND RestBetrag = 90 AND PvId = " + S(pvId)), "1");

    int neu = 0;
    EXPECT_EQ(service.Insert({}, &neu), kResultNoData) << "without contract, adviser and level nothing is stored";
    ASSERT_EQ(service.Insert({.vtId = vertrag, .btId = betreuer, .hrId = neueStufe, .provBrutto = 10}, &neu), 0);
    EXPECT_EQ(Row("SELECT VtId, BtId, HrId FROM Provisionen WHERE ProvBrutto = 10 AND PvId = " + S(neu)),
              S(vertrag) + "|" + S(betreuer) + "|" + S(neueStufe));
    ASSERT_EQ(service.Delete(neu), 0);
    EXPECT_EQ(Count("Provisionen WHERE PvId = " + S(neu)), "0");

    ASSERT_TRUE(raw.Exec("DROP TABLE Provisionen")) << raw.LastError();
    EXPECT_NE(service.Save(pvId, record), 0);
    EXPECT_EQ(service.LastFailure().table, "Provisionen");
}

// Two workstations have the same record open with 150 paid of 400. One books 100, the other 50: both
// payouts count, and the open amount follows from what is stored. Then each saves the window: only what
// its user changed is written; the basis both changed is reported to the later one, and the paid total
// stays what the bookings made it.
TEST_P(ProvisionenServiceTest, PayoutsOfTwoWorkstationsBothCountAndASaveWritesOnlyWhatItsUserChanged)
{
    const int betreuer = Betreuer({.name = "Roth"});
    const int vertrag = Vertrag({.vertragsnummer = "V-1", .betreuer = betreuer});
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .berGrundlage = 1000, .provBrutto = 400,
                                .provNetto = 400, .laufzeit = 5});
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET Auszahlung = 150, RestBetrag = 250 WHERE PvId = " + S(pvId)))
        << raw.LastError();

    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, user.pid, newUser.password));
    CAppDatabase& second = workstation2.db;
    CProvisionenService b;
    CProvisionenService c(second);
    SProvision loadedB, loadedC;
    bool found = false;
    ASSERT_EQ(b.Load(pvId, loadedB, &found), 0);
    ASSERT_EQ(c.Load(pvId, loadedC, &found), 0);

    SProvision afterB, afterC;
    ASSERT_EQ(b.BookAuszahlung(pvId, 100, &afterB), 0);
    ASSERT_EQ(c.BookAuszahlung(pvId, 50, &afterC), 0) << Describe(second);
    EXPECT_DOUBLE_EQ(afterB.auszahlung, 250);
    EXPECT_DOUBLE_EQ(afterC.auszahlung, 300);
    EXPECT_DOUBLE_EQ(afterC.restBetrag, 100);
    // Amounts read back as text differ between the engines ("300" and "300.0"): compared in SQL.
    const auto holds = [&](const std::string& condition) {
        return Count("Provisionen WHERE " + condition + " AND PvId = " + S(pvId)) == "1";
    };
    EXPECT_TRUE(holds("Auszahlung = 300 AND RestBetrag = 100"));

    // B's window shows what its booking stored; C's, what its own did. B changes the term, C the basis
    // and gross; then B the basis too.
    loadedB.auszahlung = afterB.auszahlung;
    loadedB.restBetrag = afterB.restBetrag;
    loadedC.auszahlung = afterC.auszahlung;
    loadedC.restBetrag = afterC.restBetrag;
    SProvision nowB = loadedB, nowC = loadedC;
    nowB.laufzeit = 7;
    nowC.berGrundlage = 2000;
    nowC.provBrutto = 800;
    SEditConflicts conflictsB, conflictsC;
    SProvision stored;
    ASSERT_EQ(b.Update(pvId, nowB, loadedB, &conflictsB, &stored), 0);
    ASSERT_EQ(c.Update(pvId, nowC, loadedC, &conflictsC, &stored), 0) << Describe(second);
    EXPECT_TRUE(conflictsB.Empty());
    EXPECT_TRUE(conflictsC.Empty());
    EXPECT_TRUE(holds("BerGrundlage = 2000 AND Laufzeit = 7 AND ProvBrutto = 800 AND Auszahlung = 300 AND RestBetrag = 500"));
    EXPECT_DOUBLE_EQ(stored.restBetrag, 500);

    loadedB = nowB;
    nowB.berGrundlage = 1500;
    ASSERT_EQ(b.Update(pvId, nowB, loadedB, &conflictsB, &stored), 0);
    EXPECT_EQ(conflictsB.captions, std::vector<std::string>{"Berechnungsgrundlage"});
    EXPECT_TRUE(holds("BerGrundlage = 2000 AND Auszahlung = 300"));
    EXPECT_EQ(datatest::BoxesShown(), 0u);
    second.Close();
}

TEST(LeadingIntegerTest, ATermIsTheNumberItBeginsWith)
{
    EXPECT_FALSE(LeadingInteger("").has_value());
    EXPECT_FALSE(LeadingInteger("  ").has_value());
    EXPECT_EQ(LeadingInteger("3 Jahre"), 3);
    EXPECT_EQ(LeadingInteger(" 12"), 12);
    EXPECT_EQ(LeadingInteger("abc"), 0);
    EXPECT_EQ(LeadingInteger("99999999999999"), 2147483647);
}

KALVOR_INSTANTIATE_ENGINES(ProvisionenServiceTest);

} // namespace
