// The template choice: it registers the template files of the installation's folder "Vorlagen" and lists
// them by name, says that writing the letters is not available yet, and shows the read failure when the
// letter-template database cannot be used.
#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/documents/AuswahlBriefvorlagenDlg.h"
#include "kalvor/shell/Settings.h"

#include "fixtures/LetterDatabase.h"
#include "fixtures/GuiTest.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class AuswahlBriefvorlagenDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install = fs::path(kvtest::TestFolder()) / "vorlagen-install";
        fs::remove_all(install);
        fs::create_directories(install / "Vorlagen");
        for (const char* file : {"Kuendigung.doc", "Angebot.doc", "~$Angebot.doc", "Notiz.txt"})
            std::ofstream(install / "Vorlagen" / file) << "x";
        theSettings.Common.InstallDir = CString(install.string());
    }
    void TearDown() override { theSettings.Common.InstallDir = CString(); }

    // Runs the dialog and reads its grid and texts once it is up; the message boxes it shows are answered
    // and recorded by their text.
    void Run(QStringList* names, QString* notice, QStringList* boxes)
    {
        CAuswahlBriefvorlagenDlg dlg;
        std::function<void()> answer = [&] {
            kvtest::WhenModal([&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    boxes->append(box->windowTitle() + ": " + box->text());
                    answer();
                    box->button(QMessageBox::Ok)->click();
                    return;
                }
                for (long row = 1; row < dlg.Grid()->Rows(); ++row)
                    names->append(ToQ(dlg.Grid()->TextMatrix(row, 1)));
                *notice = kvtest::Child<QLabel>(&dlg, "notice")->text();
                kvtest::Child<QPushButton>(&dlg, "ok")->click();
            });
        };
        answer();
        dlg.DoModal();
    }

    fs::path install;
};

TEST_F(AuswahlBriefvorlagenDlgTest, ListsTheTemplateFilesAndSaysTheLettersAreNotAvailableYet)
{
    letterstest::MakeLetterDatabase();
    kvtest::RawConnection letters(letterstest::LetterDatabase());
    // A row of a file that is gone leaves the register when the choice opens.
    ASSERT_TRUE(letters.Exec("INSERT INTO Sys_BriefVorlagen (DatName, Path) VALUES ('Alt', '/nirgends')"));

    QStringList names, boxes;
    QString notice;
    Run(&names, &notice, &boxes);
    EXPECT_EQ(names, QStringList({"Angebot", "Kuendigung"}));
    EXPECT_EQ(notice, QStringLiteral("Diese Funktion ist noch nicht verfügbar."));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("; ").toStdString();
    EXPECT_EQ(letters.Scalar("SELECT COUNT(*) FROM Sys_BriefVorlagen WHERE Path = '" + (install / "Vorlagen").string() +
                             "'"),
              "2");
    EXPECT_EQ(letters.Scalar("SELECT COUNT(*) FROM Sys_BriefVorlagen"), "2");
}

TEST_F(AuswahlBriefvorlagenDlgTest, AnUnusableLetterDatabaseShowsTheReadFailure)
{
    letterstest::MakeLetterDatabase(false);
    QStringList names, boxes;
    QString notice;
    Run(&names, &notice, &boxes);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(boxes, QStringList({QStringLiteral(
                          "FEHLER: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Sys_BriefVorlagen")}));
}

} // namespace
