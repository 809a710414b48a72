// The wait box: its parts by mode and cancel flag, its texts and progress, and a cancel that does not close.
#include "gui/BitteWartenDlg.h"

#include "fixtures/GuiTest.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shows the wait box over a visible owner window and looks up its parts by object name to check
// what the user would see. The fixture's owner is the parent of the boxes, which the tests build
// as locals, so a box is gone before its owner is destroyed. A test applies the settings for mode
// or cancel, calls Show and only then judges the parts, because a child counts as visible only
// once its window is shown.
class BitteWartenDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.setGeometry(100, 100, 800, 600);
        owner.show();
    }

    QWidget owner;
};

TEST_F(BitteWartenDlgTest, ModeChoosesTheLinesShown)
{
    const struct {
        int mode;
        bool detail1, detail2, progress;
    } cases[] = {
        {0, true, true, true},
        {CBitteWartenDlg::kModeHeadingOnly, false, false, false},
        {CBitteWartenDlg::kModeNoFirstDetail, false, true, true},
    };
    // Mode 0 has to stay the first row: it sets this height for the heading-only row, and with 0
    // left here that comparison would fail.
    int fullHeight = 0;
    for (const auto& c : cases) {
        // A new box for each row keeps the lines hidden by one mode from carrying over into the
        // next.
        CBitteWartenDlg box(&owner);
        box.SetHeading("Die Datenbank wird kopiert.");
        box.SetMode(c.mode);
        box.Show();
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(box.windowTitle(), "Bitte warten...");
        EXPECT_EQ(kvtest::Child<QLabel>(&box, "heading")->text(), "Die Datenbank wird kopiert.");
        EXPECT_TRUE(kvtest::Child<QLabel>(&box, "heading")->isVisible());
        EXPECT_EQ(kvtest::Child<QLabel>(&box, "detail1")->isVisible(), c.detail1) << c.mode;
        EXPECT_EQ(kvtest::Child<QLabel>(&box, "detail2")->isVisible(), c.detail2) << c.mode;
        EXPECT_EQ(kvtest::Child<QProgressBar>(&box, "progress")->isVisible(), c.progress) << c.mode;
        EXPECT_FALSE(kvtest::Child<QPushButton>(&box, "cancel")->isVisible());
        if (c.mode == 0) {
            fullHeight = box.height();
        } else if (c.mode == CBitteWartenDlg::kModeHeadingOnly) {
            // Hidden lines must give up their room: if the full box is 200 high, this one has to
            // stay below 150.
            EXPECT_LT(box.height(), fullHeight * 3 / 4);
        }
        // Centred over its owner.
        EXPECT_LE((box.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 4) << c.mode;
    }
}

TEST_F(BitteWartenDlgTest, DetailsAndProgressShowWhileWorking)
{
    CBitteWartenDlg box(&owner);
    box.Show();
    // Set after Show, so a box already on the screen has to take the new values.
    box.SetDetail1("Tabelle Kunden");
    box.SetDetail2("1200 von 4000 Zeilen");
    box.SetProgress(30);
    EXPECT_EQ(kvtest::Child<QLabel>(&box, "detail1")->text(), "Tabelle Kunden");
    EXPECT_EQ(kvtest::Child<QLabel>(&box, "detail2")->text(), "1200 von 4000 Zeilen");
    EXPECT_EQ(kvtest::Child<QProgressBar>(&box, "progress")->value(), 30);
}

TEST_F(BitteWartenDlgTest, CancelIsOfferedOnlyWhenAskedAndNeverClosesTheBox)
{
    CBitteWartenDlg plain(&owner);
    plain.Show();
    // Without SetShowCancel, Escape must neither close the box nor count as a cancel.
    QTest::keyClick(&plain, Qt::Key_Escape);
    EXPECT_TRUE(plain.isVisible());
    EXPECT_FALSE(plain.IsCancelled());

    CBitteWartenDlg cancellable(&owner);
    cancellable.SetShowCancel(true);
    cancellable.Show();
    QSignalSpy cancelled(&cancellable, &CBitteWartenDlg::cancelled);
    QPushButton* cancel = kvtest::Child<QPushButton>(&cancellable, "cancel");
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), "&Abbrechen");
    cancel->click();
    // A second cancel, by key after the click: the flag stays set and the signal is still counted
    // once.
    QTest::keyClick(&cancellable, Qt::Key_Escape);
    EXPECT_TRUE(cancellable.IsCancelled());
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(cancellable.isVisible()); // the work ends the box when it has stopped
}

}  // namespace
