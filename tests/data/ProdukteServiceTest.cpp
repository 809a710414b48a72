// The products on both engines: every product ordered by name with its line of insurance, and a read
// that fails gives its code and no products.
#include "kalvor/data/ProdukteService.h"

#include "data/DataServiceTest.h"

#include <string>
#include <vector>

namespace {

using datatest::Describe;

class ProdukteServiceTest : public kvtest::LoggedInTest {};

TEST_P(ProdukteServiceTest, EveryProductByNameWithItsLine)
{
    ASSERT_TRUE(raw.Exec("DELETE FROM Produkte")) << raw.LastError();
    const int hausrat = Insert("Produkte", "iSpId", "Produkt, iDtId", "'Hausrat', 2");
    const int ohneSparte = Insert("Produkte", "iSpId", "Produkt", "'Zusatz ''Plus'''");
    const int kfz = Insert("Produkte", "iSpId", "Produkt, iDtId", "'Auto', 1");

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
    std::vector<SProdukt> rows{{1, "alt", 1}};
    EXPECT_EQ(CProdukteService().List(rows), kResultOdbcError);
    EXPECT_TRUE(rows.empty());
}

KALVOR_INSTANTIATE_ENGINES(ProdukteServiceTest);

} // namespace
