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

// Without the resource file's picture the box is not an empty rectangle: it names the program, its
// version and what it is for. With the picture, the picture alone.
TEST(AboutDlgTest, WithoutPictureShowsNameVersionAndText)
{
    CAboutDlg box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QWidget* info = kvtest::Child<QWidget>(&box, "info");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(kvtest::Child<QLabel>(info, "programName")->text(), "Kalvor");
    EXPECT_EQ(kvtest::Child<QLabel>(info, "version")->text(), "Version 1.00");
    QLabel* text = kvtest::Child<QLabel>(info, "text");
    EXPECT_FALSE(text->text().isEmpty());
    for (QLabel* label : info->findChildren<QLabel*>())
        EXPECT_TRUE(box.rect().contains(label->mapTo(&box, label->rect().bottomRight())))
            << label->objectName().toStdString();

    box.SetPicture(Picture(120, 80));
    EXPECT_FALSE(info->isVisible());
}

}  // namespace
