// The life line's delete on both engines: the Leben row goes with the contract's co-insured person, riders,
// fund portfolio and the one tariff table of its kind, in one transaction; a missing Leben row or a
// failing table deletes nothing.
#include "kalvor/data/LebenService.h"

#include "data/DataServiceTest.h"

#include <string>

namespace {

using datatest::Describe;
using datatest::S;

class LebenServiceTest : public kvtest::LoggedInTest {
protected:
    // The life rows of contract vtId as "Leben Mitversicherte ZusatzVers Portfolios Kapital Risiko Rente" counts.
    std::string RowsOf(int vtId)
    {
        std::string text;
        for (const char* table : {"Leben", "Mitversicherte", "ZusatzVers", "Portfolios", "Kapital", "Risiko", "Rente"})
            text += (text.empty() ? "" : " ") + Count(std::string(table) + " WHERE iVtId = " + S(vtId));
        return text;
    }
    // A life contract with one row in each of its tables; its Leben key.
    int LifeContract(int vtId)
    {
        const int lbId = Insert("Leben", "iLbId", "iVtId", S(vtId));
        for (const auto& [table, key] : {std::pair{"ZusatzVers", "iZuId"}, {"Portfolios", "iPoId"}, {"Kapital", "iKpId"},
                                         {"Risiko", "iRsId"}, {"Rente", "iReId"}})
            Insert(table, key, "iVtId", S(vtId));
        return lbId;
    }
};

TEST_P(LebenServiceTest, TheLebenRowGoesWithTheRowsOfItsContractAndItsOwnTariffTable)
{
    const int lbId = LifeContract(21);
    const int other = LifeContract(22);
    const int address = Adresse("'Weg 1', 'D', '50667', 'Köln'");
    const int person = Person("Mia", "Mit", address);
    Insert("Mitversicherte", "iMtId", "iVtId, iLbId, pid, id", "21, " + S(lbId) + ", " + S(person) + ", " + S(address));
    Insert("Mitversicherte", "iMtId", "iVtId, iLbId", "22, " + S(other));

    ASSERT_EQ(CLebenService().DeleteLeben(lbId, 21, "Kapital"), 0) << Describe(theDatabase);
    EXPECT_EQ(RowsOf(21), "0 0 0 0 0 1 1") << "of the tariff tables only the one of its kind";
    EXPECT_EQ(RowsOf(22), "1 1 1 1 1 1 1");
    EXPECT_EQ(Count("Persadr WHERE pid = " + S(person)), "0") << "nobody else uses the co-insured person";
    EXPECT_EQ(Count("Adressen WHERE id = " + S(address)), "0");

    // A table name that is no tariff table of the life line is never used.
    const int third = LifeContract(23);
    ASSERT_EQ(CLebenService().DeleteLeben(third, 23, "Vertragsdaten"), 0);
    EXPECT_EQ(RowsOf(23), "0 0 0 0 1 1 1");
    ASSERT_EQ(CLebenService().DeleteLeben(other, 22, nullptr), 0);
    EXPECT_EQ(RowsOf(22), "0 0 0 0 1 1 1");
    EXPECT_TRUE(datatest::BoxesShown() == 0);
}

TEST_P(LebenServiceTest, AMissingLebenRowOrAFailingTableDeletesNothing)
{
    const int lbId = LifeContract(21);
    Insert("Mitversicherte", "iMtId", "iVtId, iLbId", "21, " + S(lbId));
    EXPECT_EQ(CLebenService().DeleteLeben(lbId + 100, 21, "Rente"), 100);
    EXPECT_EQ(RowsOf(21), "1 1 1 1 1 1 1");

    ASSERT_TRUE(raw.Exec("DROP TABLE Portfolios")) << raw.LastError();
    datatest::ClearBoxes();
    EXPECT_EQ(CLebenService().DeleteLeben(lbId, 21, "Rente"), kResultOdbcError);
    EXPECT_EQ(datatest::BoxesShown(), 1u);
    for (const char* table : {"Leben", "Mitversicherte", "ZusatzVers", "Rente"})
        EXPECT_EQ(Count(std::string(table) + " WHERE iVtId = 21"), "1") << table;
}

KALVOR_INSTANTIATE_ENGINES(LebenServiceTest);

} // namespace
