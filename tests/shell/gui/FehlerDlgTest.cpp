// The error box: what a report shows, how it is captioned, and the log line written with it.
#include "kalvor/data/ProgramLog.h"
#include "kalvor/shell/FehlerDlg.h"

#include "../ShellTestSupport.h"
#include "fixtures/GuiTest.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class FehlerDlgTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallErrorBox();
        ASSERT_TRUE(OpenLogFile());
    }
    void TearDown() override
    {
        CloseLogFile();
        SetErrorBoxHandler(nullptr);
    }

    struct Shown {
        QString caption, number, text, button;
    };

    // Reports through the given call and reads what the box showed, then closes it with "Schliessen".
    template <class Report>
    Shown ReportAndRead(Report report)
    {
        Shown shown;
        kvtest::WhenModal(
            [&](QWidget* box) {
                shown.caption = box->windowTitle();
                shown.number = kvtest::Child<QLineEdit>(box, "number")->text();
                shown.text = kvtest::Child<QPlainTextEdit>(box, "text")->toPlainText();
                shown.button = kvtest::Child<QPushButton>(box, "close")->text();
                kvtest::Click(kvtest::Child<QPushButton>(box, "close"));
            },
            "CFehlerDlg");
        report();
        return shown;
    }
};

TEST_F(FehlerDlgTest, RefusalIsAWarningWithTheTableAndOneLogLine)
{
    Shown shown = ReportAndRead([] { ReportDbError(-2, "Keine Berechtigung zum Ändern.", "Kunden", true); });
    EXPECT_EQ(shown.caption, "Kalvor Warnung");
    EXPECT_EQ(shown.number, "-2");
    EXPECT_EQ(shown.text, "Keine Berechtigung zum Ändern.\nBetroffene Tabellen: Kunden\n\n");

    const std::string log = shelltest::ReadText(GetLogFilePath().GetString());
    EXPECT_NE(log.find(" W: -2 (Keine Berechtigung zum Ändern. Betroffene Tabellen: Kunden )\n"), std::string::npos)
        << log;
}

// A database error is German in the box: the sentence of a failure the program knows, else where the
// driver's own lines are; those lines, often English, go into the log as they came.
TEST_F(FehlerDlgTest, ADriversOwnLinesGoIntoTheLogAndTheBoxIsGerman)
{
    const struct {
        const char* driverText;
        const char* shown;
    } cases[] = {
        {"Die Datenbank wird gerade von einem anderen Benutzer bearbeitet. Bitte versuchen Sie es gleich noch "
         "einmal.\nERROR: canceling statement due to lock timeout;\nError while executing the query",
         "Die Datenbank wird gerade von einem anderen Benutzer bearbeitet. Bitte versuchen Sie es gleich noch "
         "einmal.\nBetroffene Tabellen: Vertragsdaten\n\n"},
        {"[unixODBC]ERROR: relation \"vertragsdaten\" does not exist",
         "Die Datenbank hat einen Fehler gemeldet. Die genaue Meldung des Datenbanktreibers steht im Protokoll des "
         "Programms.\nBetroffene Tabellen: Vertragsdaten\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driverText);
        Shown shown = ReportAndRead([&c] { ReportDbError(-1, c.driverText, "Vertragsdaten", false); });
        EXPECT_EQ(shown.caption, "Kalvor Fehler");
        EXPECT_EQ(shown.text, c.shown);
        const std::string log = shelltest::ReadText(GetLogFilePath().GetString());
        const std::string driverLine = std::string(c.driverText).substr(std::string(c.driverText).rfind('\n') + 1);
        EXPECT_NE(log.find(driverLine), std::string::npos) << log;
    }
}

// The box of a server port that is taken speaks German throughout, the system's text too.
TEST_F(FehlerDlgTest, ErrorIsCaptionedAsErrorWithItsConsequence)
{
    Shown shown = ReportAndRead([] {
        ReportErrorCode(98, "Der Serversocket konnte nicht erstellt werden.",
                        "Andere Anwendungen können nicht auf dieser Datenbank arbeiten.");
    });
    EXPECT_EQ(shown.caption, "Kalvor Fehler");
    EXPECT_EQ(shown.number, "98");
    EXPECT_EQ(shown.text, "Der Serversocket konnte nicht erstellt werden.\nDie Adresse wird bereits verwendet.\n\n"
                          "Andere Anwendungen können nicht auf dieser Datenbank arbeiten.");
    EXPECT_EQ(shown.button, "Schliessen");
}

}  // namespace
