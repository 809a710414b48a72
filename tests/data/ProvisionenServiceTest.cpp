// The commission records on both engines: a record loads by its key whatever level it was written at,
// and a save writes every field, so that no amount of an earlier calculation stays beside a new one.
#include "kalvor/data/LeadingInteger.h"
#include "kalvor/data/ProvisionenService.h"

#include "data/DataServiceTest.h"
#include "fixtures/SecondWorkstation.h"

#include <string>
#include <thread>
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
// its user changed is written; a field both changed is reported to the later one, and the paid total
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

    // B's window shows what its booking stored; C's, what its own did. B recomputes with another term, C
    // changes the kind; then B the kind too.
    loadedB.auszahlung = afterB.auszahlung;
    loadedB.restBetrag = afterB.restBetrag;
    loadedC.auszahlung = afterC.auszahlung;
    loadedC.restBetrag = afterC.restBetrag;
    SProvision nowB = loadedB, nowC = loadedC;
    nowB.laufzeit = 7;
    nowB.provBrutto = 560;
    nowC.art = "Sach";
    SEditConflicts conflictsB, conflictsC;
    SProvision stored;
    ASSERT_EQ(b.Update(pvId, nowB, loadedB, &conflictsB, &stored), 0);
    ASSERT_EQ(c.Update(pvId, nowC, loadedC, &conflictsC, &stored), 0) << Describe(second);
    EXPECT_TRUE(conflictsB.Empty());
    EXPECT_TRUE(conflictsC.Empty());
    EXPECT_TRUE(holds("Art = 'Sach' AND Laufzeit = 7 AND ProvBrutto = 560 AND Auszahlung = 300 AND RestBetrag = 260"));
    EXPECT_DOUBLE_EQ(stored.restBetrag, 260);

    loadedB = nowB;
    nowB.art = "Leben";
    ASSERT_EQ(b.Update(pvId, nowB, loadedB, &conflictsB, &stored), 0);
    EXPECT_EQ(conflictsB.captions, std::vector<std::string>{"Vers. Art"});
    EXPECT_TRUE(holds("Art = 'Sach' AND Auszahlung = 300"));
    EXPECT_EQ(datatest::BoxesShown(), 0u);
    second.Close();
}

// B changes the term of a record stored as 200 for 3 years (gross 540) to 2 years (gross 360). C, still
// showing 3 years, types the basis 150 (gross 405 for 3 years): neither its basis nor its amounts are
// written beside B's term, and C is told that B changed the term and which of its own fields were not
// stored; its other change is. Shown B's calculation, C's basis then gives 270.
TEST_P(ProvisionenServiceTest, ACalculationIsStoredWholeOrNotAtAll)
{
    const int betreuer = Betreuer({.name = "Roth"});
    const int vertrag = Vertrag({.vertragsnummer = "V-1", .betreuer = betreuer});
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .berGrundlage = 200, .provBrutto = 540,
                                .provNetto = 486, .laufzeit = 3});
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET StornoReserve = 54, Punkte = 540, Auszahlung = 0, RestBetrag = 540 "
                         "WHERE PvId = " + S(pvId))) << raw.LastError();
    const auto calculation = [](SProvision row, double basis, long term) {
        row.berGrundlage = basis;
        row.laufzeit = term;
        row.provBrutto = basis * 0.9 * static_cast<double>(term);
        row.stornoReserve = row.provBrutto / 10;
        row.provNetto = row.provBrutto - row.stornoReserve;
        row.punkte = static_cast<long>(row.provBrutto);
        return row;
    };
    const auto holds = [&](const std::string& condition) {
        return Count("Provisionen WHERE " + condition + " AND PvId = " + S(pvId)) == "1";
    };

    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, user.pid, newUser.password));
    CProvisionenService b;
    CProvisionenService c(workstation2.db);
    SProvision loadedB, loadedC;
    bool found = false;
    ASSERT_EQ(b.Load(pvId, loadedB, &found), 0);
    ASSERT_EQ(c.Load(pvId, loadedC, &found), 0);

    SEditConflicts conflictsB, conflictsC;
    SProvision stored;
    ASSERT_EQ(b.Update(pvId, calculation(loadedB, 200, 2), loadedB, &conflictsB, &stored), 0);
    EXPECT_TRUE(conflictsB.Empty());
    SProvision nowC = calculation(loadedC, 150, 3);
    nowC.art = "Sach";
    ASSERT_EQ(c.Update(pvId, nowC, loadedC, &conflictsC, &stored), 0) << Describe(workstation2.db);
    // C's box names the term B changed beside C's basis; the amounts are C's window's arithmetic, no input.
    EXPECT_EQ(conflictsC.captions, std::vector<std::string>{"Berechnungsgrundlage"});
    EXPECT_EQ(conflictsC.elsewhereCaptions, std::vector<std::string>{"Laufzeit"});
    EXPECT_NE(conflictsC.Message().find("ge\u00E4ndert: \u201ELaufzeit\u201C."), std::string::npos) << conflictsC.Message();
    EXPECT_TRUE(holds("BerGrundlage = 200 AND Laufzeit = 2 AND ProvBrutto = 360 AND StornoReserve = 36 AND "
                      "ProvNetto = 324 AND Punkte = 360 AND RestBetrag = 360 AND Art = 'Sach'"));
    EXPECT_EQ(stored.laufzeit, 2);
    EXPECT_DOUBLE_EQ(stored.provBrutto, 360);

    // The window shows the stored record; the user types his basis again.
    conflictsC = {};
    ASSERT_EQ(c.Update(pvId, calculation(stored, 150, 2), stored, &conflictsC, &stored), 0);
    EXPECT_TRUE(conflictsC.Empty());
    EXPECT_TRUE(holds("BerGrundlage = 150 AND Laufzeit = 2 AND ProvBrutto = 270 AND RestBetrag = 270"));
    EXPECT_EQ(datatest::BoxesShown(), 0u);
}

// Two workstations book a payout on one record at the same moment: the second waits at the record's lock
// until the first has committed, then books on what the first stored, so that both count. On SQLite the
// database's write lock serialises the two the same way; the wait is watched on PostgreSQL, whose server
// tells which session waits for a lock.
TEST_P(ProvisionenServiceTest, APayoutBookedAtTheSameMomentWaitsForTheOtherAndBothCount)
{
    if (GetParam() != kvtest::Engine::PostgreSQL)
        GTEST_SKIP() << "the wait for the lock is visible on PostgreSQL only";
    const int betreuer = Betreuer({.name = "Roth"});
    const int vertrag = Vertrag({.vertragsnummer = "V-1", .betreuer = betreuer});
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .provBrutto = 400, .provNetto = 400});
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET Auszahlung = 0, RestBetrag = 400 WHERE PvId = " + S(pvId)))
        << raw.LastError();
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, user.pid, newUser.password));
    const std::string otherPid = workstation2.BackendPid();
    ASSERT_FALSE(otherPid.empty()) << Describe(workstation2.db);

    CProvisionenService b;
    CProvisionenService c(workstation2.db);
    std::thread otherWorkstation;
    short otherCode = -99;
    SProvision afterC;
    {
        CDbAction action(theDatabase);
        ASSERT_EQ(b.BookAuszahlung(pvId, 100), kResultOk) << Describe(theDatabase);
        otherWorkstation = std::thread([&] { otherCode = c.BookAuszahlung(pvId, 50, &afterC); });
        EXPECT_TRUE(kvtest::SecondWorkstation::WaitsForLock(raw, otherPid));
        EXPECT_EQ(action.Commit(), kResultOk);
    }
    otherWorkstation.join();
    EXPECT_EQ(otherCode, kResultOk) << Describe(workstation2.db);
    EXPECT_DOUBLE_EQ(afterC.auszahlung, 150);
    EXPECT_DOUBLE_EQ(afterC.restBetrag, 250);
    EXPECT_EQ(Count("Provisionen WHERE Auszahlung = 150 AND RestBetrag = 250 AND PvId = " + S(pvId)), "1");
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
