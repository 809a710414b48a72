// The reference drop-down: the empty entry for id 0, the entries in the order read, the id/position maps.
#include "gui/RefComboBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Advisers as a service reads them, in an order that is neither by id nor by name.
const std::vector<SReferenzEintrag> kAdvisers = {{7, "Maier"}, {3, "Özdemir"}, {12, "Abel"}};

QStringList Texts(const CRefComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

class RefComboBoxTest : public ::testing::Test {
protected:
    CRefComboBox box;
};

TEST_F(RefComboBoxTest, FillPutsTheEmptyEntryFirstAndKeepsQueryOrder)
{
    box.Fill(kAdvisers);
    EXPECT_EQ(Texts(box), QStringList({"", "Maier", "Özdemir", "Abel"}));
    for (int position = 0; position < box.count(); ++position)
        EXPECT_EQ(box.PositionOfId(box.IdAt(position)), position);
    EXPECT_EQ(box.IdAt(2), 3);
    EXPECT_EQ(box.PositionOfId(99), -1);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.SelectedId(), 0);

    // A second fill replaces the rows.
    box.Fill({{5, "Neu"}});
    EXPECT_EQ(Texts(box), QStringList({"", "Neu"}));
    EXPECT_EQ(box.PositionOfId(7), -1);
}

TEST_F(RefComboBoxTest, SelectIdFallsBackToTheEmptyEntry)
{
    box.Fill(kAdvisers);
    const struct {
        int id;
        bool found;
        int position;
        int selected;
    } cases[] = {{12, true, 3, 12}, {0, true, 0, 0}, {7, true, 1, 7}, {99, false, 0, 0}, {-1, false, 0, 0}};
    for (const auto& c : cases) {
        box.setCurrentIndex(2); // a choice made before, which an unknown id must not keep
        EXPECT_EQ(box.SelectId(c.id), c.found) << c.id;
        EXPECT_EQ(box.currentIndex(), c.position) << c.id;
        EXPECT_EQ(box.SelectedId(), c.selected) << c.id;
    }
}

}  // namespace
