// The locale the programs set at their start, seen from an English desktop. The application is made here,
// after the locale is set, as a program's main does it.
#include "gui/GermanQtTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(GermanLocale, FileDialogDatesMonthNamesAndToolkitTextsAreGermanOnAnEnglishDesktop)
{
    setenv("LC_ALL", "en_US.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    UseGermanLocale();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "locale_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ASSERT_TRUE(InstallGermanQtTexts());

    EXPECT_EQ(QLocale().monthName(12), QStringLiteral("Dezember"));
    EXPECT_EQ(QLocale().dayName(3), QStringLiteral("Mittwoch"));

    // The file dialog's column of dates.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("brief.odt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime written(QDate(2026, 12, 16), QTime(4, 52));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(folder.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount(root) == 1; }));
    EXPECT_EQ(model.index(0, 3, root).data().toString(), QStringLiteral("16.12.26 04:52"));

    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                    QMessageBox::Cancel | QMessageBox::Yes);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}
