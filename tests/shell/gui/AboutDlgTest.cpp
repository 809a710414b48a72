// The About box: closes on a click anywhere or Escape; shows the picture it is given, or none.
#include "kalvor/shell/AboutDlg.h"

#include "fixtures/GuiTest.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QPixmap Picture(int width, int height)
{
    QPixmap picture(width, height);
    picture.fill(Qt::darkBlue);
    return picture;
}

TEST(AboutDlgTest, ClickAnywhereClosesAsOkAndEscapeCloses)
{
    const struct {
        const char* where;
        bool onPicture;
        QPoint at; // on the box; ignored on the picture
    } clicks[] = {
        {"picture", true, {}},
        {"blank corner", false, {290, 190}},
    };
    for (const auto& click : clicks) {
        CAboutDlg box(nullptr, Picture(120, 80));
        kvtest::WhenModal(
            [&](QWidget* modal) {
                if (click.onPicture)
                    QTest::mouseClick(kvtest::Child<QLabel>(modal, "picture"), Qt::LeftButton);
                else
                    QTest::mouseClick(modal, Qt::LeftButton, {}, click.at);
            },
            "CAboutDlg");
        EXPECT_EQ(box.exec(), QDialog::Accepted) << click.where;
    }

    CAboutDlg box;
    kvtest::WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }, "CAboutDlg");
    EXPECT_EQ(box.exec(), QDialog::Rejected);
}

TEST(AboutDlgTest, ShowsTheGivenPictureOrNone)
{
    CAboutDlg box;
    QLabel* picture = kvtest::Child<QLabel>(&box, "picture");
    EXPECT_TRUE(picture->pixmap().isNull());

    box.SetPicture(Picture(420, 260));
    EXPECT_EQ(picture->pixmap().size(), QSize(420, 260));
    EXPECT_EQ(picture->geometry().topLeft(), QPoint(1, 1));
    EXPECT_GE(box.width(), 422);
    EXPECT_GE(box.height(), 262);

    box.SetPicture(QPixmap());
    EXPECT_TRUE(picture->pixmap().isNull());
}

}  // namespace
