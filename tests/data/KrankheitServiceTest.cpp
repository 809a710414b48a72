// The health line's delete on both engines: the Krankheit row goes with every co-insured row of its
// contract, whichever person slot links it, and the persons that nothing else uses; a missing Krankheit
// row or a failing delete leaves the co-insured rows as they were.
#include "kalvor/data/KrankheitService.h"

#include "data/DataServiceTest.h"

#include <string>

namespace {

using datatest::Describe;
using datatest::S;

class KrankheitServiceTest : public kvtest::LoggedInTest {
protected:
    std::string RowsOf(int vtId)
    {
        return Count("Krankheit WHERE iVtId = " + S(vtId)) + " " + Count("Mitversicherte WHERE iVtId = " + S(vtId));
    }
};

TEST_P(KrankheitServiceTest, TheKrankheitRowGoesWithAllCoInsuredRowsOfItsContract)
{
    const int krId = Insert("Krankheit", "iKrId", "iVtId", "31");
    Insert("Krankheit", "iKrId", "iVtId", "32");
    const int alone = Person("Mia", "Mit");
    const int customer = Person("Kurt", "Kunde");
    Kunde({.person = customer, .kundennr = "1"});
    Insert("Mitversicherte", "iMtId", "iVtId, iLbId, pid", "31, -1, " + S(alone));
    Insert("Mitversicherte", "iMtId", "iVtId, iLbId, pid", "31, 4, " + S(customer));
    Insert("Mitversicherte", "iMtId", "iVtId, iLbId", "32, -1");

    ASSERT_EQ(CKrankheitService().DeleteKrankheit(krId, 31), 0) << Describe(theDatabase);
    EXPECT_EQ(RowsOf(31), "0 0");
    EXPECT_EQ(RowsOf(32), "1 1");
    EXPECT_EQ(Count("Persadr WHERE pid = " + S(alone)), "0");
    EXPECT_EQ(Count("Persadr WHERE pid = " + S(customer)), "1") << "a customer stays";
}

TEST_P(KrankheitServiceTest, AMissingKrankheitRowOrAFailingDeleteKeepsTheCoInsuredRows)
{
    const int krId = Insert("Krankheit", "iKrId", "iVtId", "31");
    Insert("Mitversicherte", "iMtId", "iVtId, iLbId", "31, -1");
    EXPECT_EQ(CKrankheitService().DeleteKrankheit(krId + 100, 31), 100);
    EXPECT_EQ(RowsOf(31), "1 1");

    ASSERT_TRUE(raw.Exec("ALTER TABLE Krankheit RENAME TO Weg")) << raw.LastError();
    datatest::ClearBoxes();
    EXPECT_EQ(CKrankheitService().DeleteKrankheit(krId, 31), kResultOdbcError);
    EXPECT_EQ(datatest::BoxesShown(), 1u);
    ASSERT_TRUE(raw.Exec("ALTER TABLE Weg RENAME TO Krankheit")) << raw.LastError();
    EXPECT_EQ(RowsOf(31), "1 1");
}

KALVOR_INSTANTIATE_ENGINES(KrankheitServiceTest);

} // namespace
