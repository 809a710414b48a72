// The program log and the error reports: file name and place, banners, line format, the log's own
// failures in the error record, what a report records, logs and hands to the error box, and the
// passwords masked in what is logged.
#include "kalvor/data/ProgramLog.h"

#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <vector>

#include <sys/stat.h>

namespace {

// The time the log sees. It lies outside the fixture because FixedClock is a plain function and
// has no object to ask.
std::time_t g_now = 0;
std::vector<CErrorRecord> g_shown;

std::time_t FixedClock()
{
    return g_now;
}

// Stands in for the error box and keeps a copy of each record, since the global ErrorRecord is
// overwritten by the next report.
void RecordBox(const CErrorRecord& record)
{
    g_shown.push_back(record);
}

// 5 March 2008, 14:25:07 local time.
std::time_t LocalTime(int second)
{
    std::tm tm{};
    // Years count from 1900 and months from 0, so 108 and 2 stand for March 2008.
    tm.tm_year = 108;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 25;
    tm.tm_sec = second;
    // A negative value lets mktime find out itself whether summer time applies; a fixed 0 or 1
    // could shift the hour in some time zones.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// getline drops the line end, and a line end closing the text adds no empty last line, so the
// result compares directly with a list of expected lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ProgramLogTest : public platformtest::PrivateWorldTest {
protected:
    // Clock, box handler and ErrorRecord are global and outlive a test, so each test sets them
    // anew. The second 7 is also what gives the log its name, Kalvor07.log.
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        g_now = LocalTime(7);
        SetLogClock(FixedClock);
        SetErrorBoxHandler(RecordBox);
        g_shown.clear();
        ErrorRecord = CErrorRecord();
        logFolder = folder / "tmp" / ("kalvor-" + std::to_string(::getuid()));
    }

    void TearDown() override
    {
        // A test that stops at a failed ASSERT leaves its log open. The next OpenLogFile would
        // then just return true and go on with the old file.
        if (IsLogFileOpen())
            CloseLogFile();
        SetLogClock(nullptr);
        SetErrorBoxHandler(nullptr);
    }

    std::filesystem::path logFolder;
};

const std::string kDashes(53, '-');

TEST_F(ProgramLogTest, LogHasBannersAndTimeStampedLinesInThePrivateFolder)
{
    ASSERT_TRUE(OpenLogFile());
    EXPECT_TRUE(OpenLogFile()) << "open already";
    const std::string path = (logFolder / "Kalvor07.log").string();
    EXPECT_EQ(GetLogFilePath(), CString(path));
    // The percent sign comes in through an argument and must land in the log as it is; only the
    // first text is a format.
    EXPECT_TRUE(WriteLogLine("Fehler in Datenbankfunktion %s: %s (%d)", "Update", "100% falsch", -10));
    ReportDbError(-2, "Keine Rechte zum Ändern", "Kunden", true);
    // Time moves on while the log is open: the closing lines carry 09, but the file keeps the name
    // it got at 07.
    g_now = LocalTime(9);
    ASSERT_TRUE(CloseLogFile());

    const std::vector<std::string> expected = {
        "14:25:07 " + kDashes,
        "14:25:07 Protokollstart am 05.03.2008 um 14:25:07",
        "14:25:07 " + kDashes,
        "14:25:07 ",
        "14:25:07 Fehler in Datenbankfunktion Update: 100% falsch (-10)",
        "14:25:07 W: -2 (Keine Rechte zum Ändern Betroffene Tabellen: Kunden )",
        "14:25:09 Protokollende am 05.03.2008 um 14:25:09",
        "14:25:09 " + kDashes,
    };
    EXPECT_EQ(Lines(platformtest::ReadText(path)), expected);

    struct stat st {};
    ASSERT_EQ(::stat(logFolder.c_str(), &st), 0);
    // The mask leaves only the permission bits of the mode: folder and file are open to their
    // owner and to nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProgramLogTest, AStartInTheSameSecondEmptiesThatFile)
{
    ASSERT_TRUE(OpenLogFile());
    WriteLogLine("erster Start");
    CloseLogFile();
    // A start one second later gets its own file. Going back to 7 afterwards meets the first name
    // again, which must empty that file and leave Kalvor08.log alone.
    g_now = LocalTime(8);
    ASSERT_TRUE(OpenLogFile());
    CloseLogFile();
    g_now = LocalTime(7);
    ASSERT_TRUE(OpenLogFile());
    CloseLogFile();
    EXPECT_EQ(platformtest::ReadText(logFolder / "Kalvor07.log").find("erster Start"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(logFolder / "Kalvor08.log"));
}

TEST_F(ProgramLogTest, LogOwnFailuresFillTheRecordButKeepItsWarningFlag)
{
    // Both are set beforehand to tell them apart: the log's own failure clears the consequence but
    // leaves the warning flag as it finds it.
    ErrorRecord.warning = true;
    ErrorRecord.consequence = "alt";
    EXPECT_FALSE(WriteLogLine("x"));
    EXPECT_EQ(ErrorRecord.number, -1);
    EXPECT_EQ(ErrorRecord.message, "Die Protokolldatei ist nicht offen.");
    EXPECT_EQ(ErrorRecord.consequence, "");
    EXPECT_TRUE(ErrorRecord.warning);

    ASSERT_TRUE(OpenLogFile());
    ASSERT_TRUE(CloseLogFile());
    EXPECT_FALSE(CloseLogFile());
    EXPECT_EQ(ErrorRecord.number, -1);
    EXPECT_EQ(ErrorRecord.message, "Die Protokolldatei ist bereits geschlossen.");
    EXPECT_TRUE(g_shown.empty()) << "the log never shows a box itself";
}

TEST_F(ProgramLogTest, PlantedLinksAreRefused)
{
    std::filesystem::create_directories(logFolder);
    const auto victim = folder / "victim";
    platformtest::WriteText(victim, "keep");
    // The link sits exactly where the log would be created. Following it would empty or overwrite
    // the file it points to.
    std::filesystem::create_symlink(victim, logFolder / "Kalvor07.log");
    EXPECT_FALSE(OpenLogFile());
    // This is the error a POSIX open gives for a symbolic link it was told not to follow.
    EXPECT_EQ(ErrorRecord.number, ELOOP);
    EXPECT_EQ(ErrorRecord.message.Str(),
              "Die Protokolldatei '" + (logFolder / "Kalvor07.log").string() + "' konnte nicht erstellt werden.");
    EXPECT_FALSE(ErrorRecord.systemText.IsEmpty());
    EXPECT_EQ(platformtest::ReadText(victim), "keep");

    // A folder of that name that is a link (someone else's) is refused as well.
    std::filesystem::remove_all(logFolder);
    std::filesystem::create_directories(folder / "elsewhere");
    std::filesystem::create_directory_symlink(folder / "elsewhere", logFolder);
    EXPECT_FALSE(OpenLogFile());
    // The folder behind the link must stay empty: the refusal has to come before a file is created
    // in it.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "elsewhere"));
}

TEST_F(ProgramLogTest, ReportsFillLogAndShowTheRecord)
{
    ASSERT_TRUE(OpenLogFile());
    ReportErrorCode(ENOENT, "Datei %s fehlt", "Es wird ohne sie weitergearbeitet.", "a.txt");
    ASSERT_EQ(g_shown.size(), 1u);
    // The reference holds only until the next report, because adding to the vector may move its
    // elements. The later checks therefore ask for back() again.
    const CErrorRecord& record = g_shown.back();
    EXPECT_EQ(record.number, ENOENT);
    EXPECT_FALSE(record.warning);
    EXPECT_EQ(record.message, "Datei a.txt fehlt");
    EXPECT_EQ(record.systemText, FormatSystemMessage(ENOENT));
    EXPECT_FALSE(record.systemText.IsEmpty());
    EXPECT_EQ(ErrorBoxCaption(record), "Kalvor Fehler");
    EXPECT_EQ(ErrorBoxNumberText(record), CString(std::to_string(ENOENT)));
    // The box shows the message, the system's text on the next line and, after a blank line, the
    // consequence.
    EXPECT_EQ(ErrorBoxText(record),
              "Datei a.txt fehlt\r\n" + record.systemText + "\r\n\r\nEs wird ohne sie weitergearbeitet.");

    // ReportError takes no number but reads errno, so errno has to be set directly before the
    // call.
    errno = EACCES;
    ReportError("Der Serversocket konnte nicht erstellt werden. %s", "Andere Anwendungen können nicht auf dieser Datenbank arbeiten.", "50%s%d");
    EXPECT_EQ(g_shown.back().number, EACCES);
    EXPECT_EQ(g_shown.back().message, "Der Serversocket konnte nicht erstellt werden. 50%s%d") << "formatted once";

    ReportDbError(-2, "Keine Rechte", "Vertraege", true);
    EXPECT_EQ(ErrorBoxCaption(g_shown.back()), "Kalvor Warnung");
    EXPECT_EQ(g_shown.back().systemText, "Betroffene Tabellen: Vertraege");
    EXPECT_EQ(g_shown.back().consequence, "");

    // The log separates message, system text and consequence by blanks. With the last two empty,
    // two blanks remain before the bracket, as the line checked at the end shows.
    ReportErrorCode(-1234, "Unbekannt", "");
    EXPECT_EQ(g_shown.back().systemText, "") << "a number without system text";
    CloseLogFile();

    const std::vector<std::string> lines = Lines(platformtest::ReadText(logFolder / "Kalvor07.log"));
    // The pattern has to fit the whole line, so banners don't count, and a report broken over
    // several lines would be missed and make the count fall short of four.
    const std::regex errorLine(R"(\d\d:\d\d:\d\d [FW]: -?\d+ \(.*\))");
    int reports = 0;
    for (const std::string& line : lines)
        if (std::regex_match(line, errorLine))
            ++reports;
    EXPECT_EQ(reports, 4);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "14:25:07 F: -1234 (Unbekannt  )"), lines.end());
}

TEST_F(ProgramLogTest, ReportWithoutLogStillShowsItsOwnRecord)
{
    // No log is open, so logging this report fails, and that failure would by itself fill
    // ErrorRecord. The report's own text has to win, in the box and in the record.
    ReportDbError(-1, "Einfügen fehlgeschlagen", "Kunden", false);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown.back().message, "Einfügen fehlgeschlagen");
    EXPECT_EQ(ErrorRecord.message, "Einfügen fehlgeschlagen") << "not replaced by 'log not open'";
}

TEST_F(ProgramLogTest, PasswordsNeverReachTheLog)
{
    ASSERT_TRUE(OpenLogFile());
    // Two forms are tried: the password in a connection string and, below, in an SQL statement.
    // The name PWD stays readable and only its value is replaced.
    WriteLogLine("Verbindung: %s", "DSN=KALV_REMOTE;UID=admin;PWD=Streng-Geheim");
    ReportDbError(-1, "UPDATE Sys_Users SET Password = 'Streng-Geheim' WHERE pid = 3", "Sys_Users", false);
    CloseLogFile();
    const std::string text = platformtest::ReadText(logFolder / "Kalvor07.log");
    EXPECT_EQ(text.find("Streng-Geheim"), std::string::npos) << text;
    EXPECT_NE(text.find("PWD=***"), std::string::npos);
}

} // namespace
