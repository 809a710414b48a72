// The groups over the profile connection on both engines: rows without a name or GID stay out, the combo
// maps its entries to GIDs, and a profile that does not connect gives no groups.
#include "fixtures/PreparedDatabaseTest.h"
#include "zelvar/app/Groups.h"
#include "zelvar/app/ProgrammProfil.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

class GroupsTest : public kvtest::PreparedDatabaseTest {
protected:
    CProgrammProfil Profile() const
    {
        CProgrammProfil profile;
        profile.SetServer(db.dsn.c_str());
        profile.SetUser(db.user.c_str());
        profile.SetPassword(db.password.c_str());
        return profile;
    }
};

TEST_P(GroupsTest, LoadsNamedGroupsAndMapsTheComboToGids)
{
    const int gid = Insert("Sys_Groups", "GID", "Name", "'Außendienst'");
    Insert("Sys_Groups", "GID", "Name", "''");
    Insert("Sys_Groups", "GID", "Name", "NULL");

    CGroups groups;
    groups.Load(Profile());
    ASSERT_EQ(groups.GetSize(), 3);
    QComboBox combo;
    groups.FillCombo(&combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);
    const int index = groups.IndexOfGid(gid);
    EXPECT_EQ(combo.itemText(index), "Außendienst");
    EXPECT_EQ(groups.GidAtIndex(index), gid);
    EXPECT_EQ(groups.IndexOfGid(9999), -1);
    EXPECT_EQ(groups.GidAtIndex(3), -1);

    CProgrammProfil wrong = Profile();
    wrong.SetPassword("falsch");
    wrong.SetServer("kalvor_no_such_source");
    groups.Load(wrong);
    EXPECT_EQ(groups.GetSize(), 0);
}

KALVOR_INSTANTIATE_ENGINES(GroupsTest);

} // namespace
