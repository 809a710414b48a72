/*
 * Checks the variant number LebenVarianteOf derives from a product name:
 * "Risikolebensversicherung" gives 2 and "Rentenversicherung" 3, while "Lebensversicherung
 * Risiko", with the word last, gives 1.
 */
#include "kalvor/domain/LebenVariante.h"

#include <gtest/gtest.h>

namespace {

TEST(LebenVarianteTest, FollowsTheProductsName)
{
    const struct {
        const char* produkt;
        int variante;
    } cases[] = {{"Risikolebensversicherung", 2},
                 {"Rentenversicherung", 3},
                 {"Kapitallebensversicherung", 1},
                 {"Lebensversicherung Risiko", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(LebenVarianteOf(c.produkt), c.variante) << c.produkt;
}

} // namespace
