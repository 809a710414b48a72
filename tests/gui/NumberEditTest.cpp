// The amount edit carries precision and option for its dialogs and takes every character as typed.
#include "gui/NumberEdit.h"

#include "fixtures/GuiTest.h"

#include <gtest/gtest.h>

TEST(NumberEditTest, KeepsItsSettingsAndTakesEveryCharacter)
{
    CNumberEdit edit;
    EXPECT_EQ(edit.Precision(), 2);
    EXPECT_EQ(edit.OptionFlag(), 0);
    edit.SetPrecision(6);
    edit.SetOptionFlag(1);
    EXPECT_EQ(edit.Precision(), 6);
    EXPECT_EQ(edit.OptionFlag(), 1);

    edit.show();
    kvtest::TypeText(&edit, "1.2.a€");
    EXPECT_EQ(edit.text(), "1.2.a€");
}
