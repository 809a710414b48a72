// The co-insured rows on both engines: a row is found by its contract (and slot), inserted with every
// column, and updated with only what differs from what the window loaded, so that two workstations that
// change different fields of one row both keep their change.
#include "kalvor/data/MitversicherteService.h"

#include "fixtures/CustomersFixture.h"

#include <string>

namespace {

using customerstest::CustomersTest;

class MitversicherteServiceTest : public CustomersTest {
protected:
    std::string MtRow(int mtId, const std::string& columns)
    {
        return Row("SELECT " + columns + " FROM Mitversicherte WHERE iMtId = " + std::to_string(mtId));
    }

    CMitversicherteService service;
};

TEST_P(MitversicherteServiceTest, InsertWritesTheRowAndFindAndLoadReadItBack)
{
    SMitversicherte row;
    row.iVtId = 21;
    row.iLbId = -1;
    row.kundennr = "1001";
    row.naId = 3;
    row.konto = "4711";
    row.geburt = COleDateTime(1980, 5, 17, 0, 0, 0);
    row.familie = "ledig";
    row.funktion = "O'Brien & Co";
    row.pid = 8;
    int first = -1;
    ASSERT_EQ(service.Insert(row, &first), 0) << customerstest::Describe(theDatabase);
    ASSERT_GT(first, 0);
    EXPECT_EQ(MtRow(first, "iVtId, iLbId, Kundennr, Versnummer, NaID, Konto, BLZ, Familie, Funktion, pid, id"),
              "21|-1|1001|<NULL>|3|4711|<NULL>|ledig|O'Brien & Co|8|0");
    EXPECT_EQ(MtRow(first, "Geburt").substr(0, 10), "1980-05-17");

    SMitversicherte loaded;
    bool found = false;
    ASSERT_EQ(service.Load(first, loaded, &found), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(loaded.kundennr, "1001");
    EXPECT_EQ(loaded.funktion, "O'Brien & Co");
    EXPECT_EQ(loaded.naId, 3);
    EXPECT_EQ(loaded.geburt, row.geburt);
    EXPECT_EQ(loaded.versnummer, "") << "NULL reads as empty";
    EXPECT_EQ(service.Load(first + 1000, loaded, &found), 0);
    EXPECT_FALSE(found);

    int second = -1;
    ASSERT_EQ(service.Insert(SMitversicherte{.iVtId = 21, .pid = 9}, &second), 0);
    const struct {
        int vtId, mtId;
        bool found;
        int mtIdFound, pid;
    } cases[] = {
        {21, -1, true, second, 9}, // by the contract alone: the newest row
        {21, first, true, first, 8},
        {22, first, false, 0, 0}, // another contract's key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.vtId) + "/" + std::to_string(c.mtId));
        int mtId = 0, pid = 0;
        EXPECT_EQ(service.Find(c.vtId, c.mtId, &found, &mtId, &pid), 0);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(mtId, c.mtIdFound);
        EXPECT_EQ(pid, c.pid);
    }
}

TEST_P(MitversicherteServiceTest, TwoWorkstationsChangingDifferentFieldsBothKeepTheirChange)
{
    const int mtId = Insert("Mitversicherte", "iMtId", "iVtId, iLbId, Kundennr, Branche, Konto, Geburt, NaID",
                            "30, -1, '1001', 'Bau', '111', '1970-01-02 00:00:00', 4");
    SMitversicherte first, second;
    bool found = false;
    ASSERT_EQ(service.Load(mtId, first, &found), 0);
    ASSERT_EQ(service.Load(mtId, second, &found), 0);

    SMitversicherte a = first;
    a.branche = "Handel";
    a.geburt.SetStatus(COleDateTime::null); // emptied: NULL
    SMitversicherte b = second;
    b.konto = "222";
    b.naId = 5;
    b.kundennr = ""; // an empty number never overwrites the stored copy
    EXPECT_EQ(service.Update(mtId, a, &first), 0);
    EXPECT_EQ(service.Update(mtId, b, &second), 0);
    EXPECT_EQ(MtRow(mtId, "Kundennr, Branche, Konto, NaID, Geburt"), "1001|Handel|222|5|<NULL>");

    // Nothing changed: nothing written, but a row that is gone is still told apart.
    EXPECT_EQ(service.Update(mtId, b, &b), 0);
    ASSERT_EQ(service.Delete(mtId), 0);
    EXPECT_EQ(service.Update(mtId, b, &b), 100);
    EXPECT_EQ(service.Update(mtId, a, &first), 100);
    EXPECT_EQ(Count("Mitversicherte"), "0");
}

KALVOR_INSTANTIATE_ENGINES(MitversicherteServiceTest);

} // namespace
