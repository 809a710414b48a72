// The icon list draws each entry 16 pixels high with its icon, a grey bottom line and the highlight
// colours when selected; an entry without a readable icon keeps its place empty, and the list scrolls
// sideways to its widest entry without ever shrinking back.
#include "fixtures/PrivateWorld.h"
#include "zelvar/app/IconListBox.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class IconListBoxTest : public platformtest::PrivateWorldTest {};

TEST_F(IconListBoxTest, DrawsIconsLinesAndSelection)
{
    const QString icon = QString::fromStdString((folder / "rot.png").string());
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(icon));

    CIconListBox list;
    // Without a frame the viewport gets the full 200 pixels, so x = 190 below lies inside the row,
    // well to the right of the short texts.
    list.setFrameShape(QFrame::NoFrame);
    list.resize(200, 80);
    EXPECT_EQ(list.AddString(QStringLiteral("Büro"), icon), 0);
    // A picture that cannot be read does not keep the entry out: it gets the next index and keeps
    // its path.
    EXPECT_EQ(list.AddString(QStringLiteral("Ohne Bild"), QString::fromStdString((folder / "fehlt.png").string())), 1);
    EXPECT_EQ(list.GetIconPath(1).toStdString(), (folder / "fehlt.png").string());
    // An index past the last entry gives an empty path.
    EXPECT_EQ(list.GetIconPath(2), QString());
    list.setCurrentRow(0);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    const QImage image = list.viewport()->grab().toImage();
    const QPalette palette = list.palette();
    EXPECT_EQ(image.pixelColor(8, 8), QColor(255, 0, 0)) << "the icon of the first entry";
    EXPECT_EQ(image.pixelColor(190, 4), palette.color(QPalette::Active, QPalette::Highlight)) << "selected";
    // y = 15 is the last pixel row of the first entry. That entry is selected, so the grey line is
    // drawn over the highlight.
    EXPECT_EQ(image.pixelColor(190, 15), QColor(192, 192, 192)) << "the bottom line";
    // The second entry starts at y = 16, so this is the middle of its icon's place.
    EXPECT_EQ(image.pixelColor(8, 16 + 8), palette.color(QPalette::Base)) << "no icon, no picture";
    EXPECT_EQ(image.pixelColor(190, 16 + 4), palette.color(QPalette::Base)) << "not selected";
    EXPECT_EQ(image.pixelColor(190, 16 + 15), QColor(192, 192, 192));
    EXPECT_EQ(list.visualItemRect(list.item(1)).height(), 16);
}

TEST_F(IconListBoxTest, ScrollsSidewaysToTheWidestEntryEver)
{
    CIconListBox list;
    list.resize(120, 80);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.AddString(QStringLiteral("kurz"), QString());
    // Eighty wide letters are far broader than the 120-pixel list, so it has to scroll.
    const QString wide(80, QChar('W'));
    list.AddString(wide, QString());
    QApplication::processEvents();
    const int widest = list.GetWidest();
    EXPECT_EQ(widest, list.fontMetrics().horizontalAdvance(wide) + 20);
    // The scroll bar may get its range only after a later layout, hence the wait instead of a
    // direct check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.horizontalScrollBar()->maximum() > 0; }));

    // Only the short entry is left after this, so an extent worked out afresh would be smaller.
    list.ResetContent();
    list.AddString(QStringLiteral("kurz"), QString());
    QApplication::processEvents();
    EXPECT_EQ(list.GetWidest(), widest) << "the extent never shrinks";
    EXPECT_EQ(list.count(), 1);
}

} // namespace
