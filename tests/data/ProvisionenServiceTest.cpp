// The commission records on both engines: a record loads by its key whatever level it was written at,
// and a save writes every field, so that no amount of an earlier calculation stays beside a new one.
#include "kalvor/data/LeadingInteger.h"
#include "kalvor/data/ProvisionenService.h"

#include "data/DataServiceTest.h"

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

    ASSERT_EQ(service.SetAuszahlung(pvId, 30, 90), 0);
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
