// The reference drop-down: the empty entry for id 0, the rows in query order, the id/position maps.
#include "gui/RefComboBox.h"

#include "dblib/Resultset.h"

#include <gtest/gtest.h>

namespace {

struct Adviser {
    int id;
    const char* name;
    const char* firstName; // null: NULL
};

// Advisers as a select returns them, in an order that is neither by id nor by name.
void FillAdvisers(CResultset& rows, std::initializer_list<Adviser> advisers)
{
    ASSERT_TRUE(rows.DefineColumns("BeId, Name, Vorname", "INT, STRING, STRING"));
    for (const Adviser& a : advisers) {
        ASSERT_TRUE(rows.AddRow());
        ASSERT_TRUE(rows.MoveTo(rows.GetRecordCount()));
        rows.SetInt("BeId", a.id);
        rows.SetString("Name", a.name);
        if (a.firstName)
            rows.SetString("Vorname", a.firstName);
    }
    rows.MoveTo(2); // a cursor left somewhere by the caller
}

QStringList Texts(const CRefComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

class RefComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override { FillAdvisers(rows, {{7, "Maier", "Anna"}, {3, "Özdemir", nullptr}, {12, "Abel", "Ben"}}); }
    CResultset rows;
    CRefComboBox box;
};

TEST_F(RefComboBoxTest, FillPutsTheEmptyEntryFirstAndKeepsQueryOrder)
{
    box.Fill(rows, "BeId", "Name");
    EXPECT_EQ(Texts(box), QStringList({"", "Maier", "Özdemir", "Abel"}));
    for (int position = 0; position < box.count(); ++position)
        EXPECT_EQ(box.PositionOfId(box.IdAt(position)), position);
    EXPECT_EQ(box.IdAt(2), 3);
    EXPECT_EQ(box.PositionOfId(99), -1);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.SelectedId(), 0);

    // A second fill replaces the rows.
    CResultset other;
    FillAdvisers(other, {{5, "Neu", nullptr}});
    box.Fill(other, "BeId", "Name");
    EXPECT_EQ(Texts(box), QStringList({"", "Neu"}));
    EXPECT_EQ(box.PositionOfId(7), -1);
}

TEST_F(RefComboBoxTest, SelectIdFallsBackToTheEmptyEntry)
{
    box.Fill(rows, "BeId", "Name");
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

TEST_F(RefComboBoxTest, TextBuilderMakesEntriesFromSeveralColumns)
{
    box.Fill(rows, "BeId", [](CResultset& row) {
        const QString name = QString::fromUtf8(row.GetString("Name", "").c_str());
        const QString first = QString::fromUtf8(row.GetString("Vorname", "").c_str());
        return first.isEmpty() ? name : first + " " + name;
    });
    EXPECT_EQ(Texts(box), QStringList({"", "Anna Maier", "Özdemir", "Ben Abel"}));
}

}  // namespace
