// The installation log, the error state with its box, and the status sink's texts.
#include "setup/app/SetupFehlerDlg.h"
#include "setup/app/SetupLog.h"

#include "fixtures/GuiTest.h"
#include "fixtures/PrivateWorld.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <regex>
#include <sstream>

namespace {

// The log, SetupError() and g_bErrorReported outlive a single test, so leftovers could reach the
// next one. TearDown closes the log and clears the flag; the contents of SetupError() stay, so a
// test has to cause or set the error it checks. Closing a log that is already closed just returns
// false, which is ignored there.
class SetupLogTest : public platformtest::PrivateWorldTest {
protected:
    void TearDown() override
    {
        CloseLog(); // a failed test must not leave the log open for the next
        g_bErrorReported = false;
    }

    // Splits the log at its line ends. A newline at the very end gives no extra empty line, so the
    // counts in the test are real log lines.
    static std::vector<std::string> LogLines()
    {
        std::vector<std::string> lines;
        std::istringstream text(platformtest::ReadText(SetupLogPath().Str()));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(SetupLogTest, BannersFrameTheLinesAndEveryLineStartsWithTheTime)
{
    ASSERT_TRUE(OpenLog()) << SetupError().strMessage.Str();
    EXPECT_TRUE(OpenLog()) << "open already: no second banner";
    EXPECT_EQ(SetupLogPath().Str(), (folder / "tmp").string() + "/kalvor-" + std::to_string(::getuid()) + "/Kalvor_Install.log");
    // The argument itself contains "%s". If the finished line were used as a format a second time,
    // that part would be taken for another placeholder.
    EXPECT_TRUE(WriteLog("Datei %s kopiert", "/opt/100%s/Kalvor"));
    ASSERT_TRUE(CloseLog());

    const std::vector<std::string> lines = LogLines();
    // Seven lines are three for the opening banner, an empty one, the message, and two for the
    // end. A second banner from the repeated OpenLog would raise the count. ASSERT, because the
    // texts are read by index below.
    ASSERT_EQ(lines.size(), 7u);
    const std::string dashes(53, '-');
    const std::regex time("^\\d\\d:\\d\\d:\\d\\d (.*)$");
    std::vector<std::string> texts;
    for (const std::string& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, time)) << line;
        texts.push_back(match[1]);
    }
    EXPECT_EQ(texts[0], dashes);
    EXPECT_TRUE(std::regex_match(texts[1], std::regex("Protokollstart am \\d\\d\\.\\d\\d\\.\\d{4} um \\d\\d:\\d\\d:\\d\\d")));
    EXPECT_EQ(texts[2], dashes);
    EXPECT_EQ(texts[3], "");
    EXPECT_EQ(texts[4], "Datei /opt/100%s/Kalvor kopiert") << "a % in the data stays";
    EXPECT_TRUE(std::regex_match(texts[5], std::regex("Protokollende am .*")));
    EXPECT_EQ(texts[6], dashes);

    // Closed: writing and closing again fail with the error state.
    EXPECT_FALSE(WriteLog("%s", "zu spät"));
    EXPECT_EQ(SetupError().nNumber, -1);
    EXPECT_EQ(SetupError().strMessage, "Die Protokolldatei ist nicht offen.");
    EXPECT_FALSE(CloseLog());
    EXPECT_EQ(SetupError().strMessage, "Die Protokolldatei ist bereits geschlossen.");
    // The refused write and the second close have added nothing to the file.
    EXPECT_EQ(LogLines().size(), 7u);
}

TEST_F(SetupLogTest, ALogThatCannotBeCreatedSaysWhyAndShowsNothing)
{
    // The private folder is taken by a file.
    platformtest::WriteText(folder / "tmp" / ("kalvor-" + std::to_string(::getuid())), "");
    // The log belongs in a folder whose name is now taken by a file, so it cannot be created.
    // OpenLog fills the error state and leaves showing it to its caller.
    EXPECT_FALSE(OpenLog());
    EXPECT_NE(SetupError().nNumber, 0);
    EXPECT_NE(SetupError().strMessage.Str().find("Kalvor_Install.log' konnte nicht erstellt werden."), std::string::npos)
        << SetupError().strMessage.Str();
    EXPECT_EQ(SetupError().strConsequence, "Das Setup-Programm wird wieder beendet.");
    EXPECT_FALSE(g_bErrorReported);
}

TEST_F(SetupLogTest, AReportedErrorIsLoggedAndShownInTheBox)
{
    ASSERT_TRUE(OpenLog());
    QString number, text, caption;
    kvtest::WhenModal([&](QWidget* box) {
        caption = box->windowTitle();
        number = box->findChild<QLineEdit*>("fehlernummer")->text();
        text = box->findChild<QPlainTextEdit*>("fehlertext")->toPlainText();
        kvtest::Ui(box).Click("schliessen");
    }, "CSetupFehlerDlg");
    // ENOSPC is 28 on Linux. The box puts the message, the system's text and the consequence on
    // separate lines, with an empty line before the last; the log joins the same three parts with
    // spaces into one line.
    ReportSetupError(ENOSPC, "Die Datei %s ist zu groß.", "Setup wird beendet.", "Kalvor.db");
    EXPECT_EQ(caption, "Kalvor Setup Fehler");
    EXPECT_EQ(number, "28");
    EXPECT_EQ(text, "Die Datei Kalvor.db ist zu groß.\nAuf dem Datenträger ist nicht genügend Speicherplatz "
                    "vorhanden.\n\nSetup wird beendet.");
    EXPECT_TRUE(g_bErrorReported);
    ASSERT_TRUE(CloseLog());
    EXPECT_NE(platformtest::ReadText(SetupLogPath().Str())
                  .find(" FEHLER - Nummer: 28 (Die Datei Kalvor.db ist zu groß. Auf dem Datenträger ist nicht "
                        "genügend Speicherplatz vorhanden. Setup wird beendet.)\n"),
              std::string::npos);

    // Number 0: "0" and an empty line for the system's text.
    kvtest::WhenModal([&](QWidget* box) {
        number = box->findChild<QLineEdit*>("fehlernummer")->text();
        text = box->findChild<QPlainTextEdit*>("fehlertext")->toPlainText();
        kvtest::Ui(box).Click("schliessen");
    }, "CSetupFehlerDlg");
    // Sets the state directly, without ReportSetupError, so the box is tested on its own. The
    // system's text is empty but keeps its line: "Nichts", an empty line for it, the usual empty
    // line, then "Weiter".
    SetupError() = CSetupError{0, CString("Nichts"), CString(), CString("Weiter")};
    ShowSetupError();
    EXPECT_EQ(number, "0");
    EXPECT_EQ(text, "Nichts\n\n\nWeiter");
    EXPECT_EQ(SystemErrorText(0), "");
    // Setup's own errors (-1) have no number to show: the box shows no number row at all.
    bool numberShown = true;
    kvtest::WhenModal([&](QWidget* box) {
        // Visibility is what counts: the number field or its label may exist in the box as long as
        // neither is shown.
        for (const QWidget* part : box->findChildren<QWidget*>())
            if (part->isVisible() && (part->objectName() == "fehlernummer" ||
                                      (qobject_cast<const QLabel*>(part) &&
                                       static_cast<const QLabel*>(part)->text() == "Fehlernummer:")))
                numberShown = true;
        text = box->findChild<QPlainTextEdit*>("fehlertext")->toPlainText();
        kvtest::Ui(box).Click("schliessen");
    }, "CSetupFehlerDlg");
    // The handler can only set this to true, so it has to be false before the box opens.
    numberShown = false;
    SetupError() = CSetupError{-1, CString("Eigener Fehler"), CString(), CString("Weiter")};
    ShowSetupError();
    EXPECT_FALSE(numberShown);
    EXPECT_EQ(text, "Eigener Fehler\n\n\nWeiter");
    // Numbers the system has no text for (the program's own -1) get none rather than an English one.
    for (const int unknown : {-1, -9999, 99999})
        EXPECT_EQ(SystemErrorText(unknown), "") << unknown;

    // With the log closed the box still shows the error reported, not the log's own complaint.
    kvtest::WhenModal([&](QWidget* box) {
        number = box->findChild<QLineEdit*>("fehlernummer")->text();
        kvtest::Ui(box).Click("schliessen");
    }, "CSetupFehlerDlg");
    // The log has been closed since the check of its contents above, so writing this error to it
    // fails, and a failed write sets an error of its own. Number and message must still be those
    // of the missing file, in the box and in the state left afterwards.
    ReportSetupError(ENOENT, "Die Datei %s fehlt.", "Setup wird beendet.", "Kalvor.db");
    EXPECT_EQ(number, "2");
    EXPECT_EQ(SetupError().strMessage, "Die Datei Kalvor.db fehlt.");
}

TEST_F(SetupLogTest, EachStatusGivesItsLineAndAFailureNamesTheActionThatFailed)
{
    ASSERT_TRUE(OpenLog());
    CInstallStatus status;
    // The order of the rows matters, because one status object runs through all of them. Status 2
    // reports a failure and takes its wording from the action before it: after {6, "A"}, the row
    // {2, "B", ENOSPC} gives "Die Datei A konnte nicht nach B kopiert werden." plus the system's
    // text. After 14 the error number adds no text, and after 52 there is no wording for a
    // failure.
    const struct {
        int status;
        const char* text;
        int error;
        const char* line;
    } cases[] = {
        {1, "", 0, "Installationsstart..."},
        {3, "frei 100%", 0, "frei 100%"},
        {5, "/opt/Kalvor", 0, "Ordner (/opt/Kalvor) erstellen..."},
        {2, "", EACCES, "Der Ordner /opt/Kalvor konnte nicht erstellt werden. Zugriff verweigert."},
        {6, "A", 0, "Datei (A) kopieren..."},
        {2, "B", ENOSPC, "Die Datei A konnte nicht nach B kopiert werden. Auf dem Datenträger ist nicht genügend "
                         "Speicherplatz vorhanden."},
        {7, "", 0, "Einstellungen sichern..."},
        {2, "", EROFS, "Die Einstellung konnte nicht gesetzt werden. Das Dateisystem ist schreibgeschützt."},
        {9, "KALV_Database", 0, "ODBC Verbindung erstellen..."},
        {2, "", 0, "Die ODBC-Verbindung KALV_Database konnte nicht eingerichtet werden. "},
        {14, "lodrin", 0, "Datei (lodrin) registrieren..."},
        {2, "", 5, "Die Datei (lodrin) konnte nicht registriert werden."},
        {51, "", 0, "Vorhandene Dateien überprüfen..."},
        {2, "x.so", 0, "Bei der Überprüfung der Datei (x.so) ist ein Fehler aufgetreten."},
        {52, "/tmp", 0, "Dateien aus dem Ordner (/tmp) auflisten..."},
        {2, "", 0, "Unbekannter Status"},
        {53, "/opt/Kalvor", 0, "Ordner (/opt/Kalvor) löschen..."},
        {8, "", 0, "Verknüpfung erstellen..."},
        {10, "", 0, "Einstellungen laden..."},
        {11, "", 0, "Datei speichern..."},
        {54, "", 0, "Datei erstellen..."},
        {4, "", 0, "Installationsende"},
        {12, "", 0, "Unbekannter Status"},
    };
    for (const auto& c : cases) {
        status.Report(c.status, 1, CString(c.text), c.error);
        EXPECT_EQ(status.StatusText().Str(), c.line) << c.status;
    }
    ASSERT_TRUE(CloseLog());
    // One line stands for the rest here: the status texts also reach the log, and a % in them
    // stays as it is.
    EXPECT_NE(platformtest::ReadText(SetupLogPath().Str()).find(" frei 100%\n"), std::string::npos);
}

}  // namespace
