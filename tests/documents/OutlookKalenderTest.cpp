// The resubmissions' appointments: the three flows on the user's calendar file as the settings ask for
// them; nothing written while appointments are off; a file that cannot be read left alone and logged; the
// new appointment shown in a window that does not block.
#include "kalvor/documents/OutlookKalender.h"

#include "kalvor/data/ProgramLog.h"
#include "kalvor/documents/TerminDlg.h"
#include "kalvor/shell/Settings.h"

#include "fixtures/GuiTest.h"
#include "fixtures/PrivateWorld.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platformtest::ReadText;
using platformtest::WriteText;

// Puts every test on its own data folder and its own appointment settings, so the flows work on a
// real calendar file that starts out absent. A test calls the flows as the program does, then
// reads the file back through CCalendarFile or as plain text. The settings are global, which is
// why SetUp keeps a copy and TearDown puts it back.
class OutlookKalenderTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run before folder is used for the data path below.
        PrivateWorldTest::SetUp();
        // The folder is only named here, not created, so a test can tell from its absence that
        // nothing was written.
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        saved = theSettings.Outlook;
        theSettings.Outlook.CreateAppointment = 1;
        theSettings.Outlook.ShowAppointment = 0;
        theSettings.Outlook.SetReminder = 1;
        theSettings.Outlook.MinutesBeforeReminding = 15;
        // The log has to be open before a flow runs, as one test reads the flow's error text back
        // from it.
        ASSERT_TRUE(OpenLogFile());
    }

    void TearDown() override
    {
        CloseLogFile();
        // Windows() hands out a list of its own, so deleting a window does not disturb the loop.
        // This also removes a window that a failed assertion left open, which the next test would
        // otherwise count.
        for (QWidget* window : Windows())
            delete window;
        theSettings.Outlook = saved;
        unsetenv("XDG_DATA_HOME");
    }

    // Asks for the path on each call instead of keeping it, so it follows a change made with
    // SetCalendarFile during a test.
    static std::string File() { return CalendarFilePath().Str(); }

    // Hidden top-level widgets are listed too, so a window that was closed but not yet deleted
    // still counts. The cast gives null for other kinds of window, which are passed over.
    static std::vector<CTerminDlg*> Windows()
    {
        std::vector<CTerminDlg*> found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<CTerminDlg*>(widget))
                found.push_back(window);
        return found;
    }

    // An event that is not found fails the test but does not stop it; the caller then goes on with
    // the event as the failed search left it. A test that expects the event to be missing must
    // therefore ask CCalendarFile itself.
    static CalendarEvent Find(long wdId, const CString& uid)
    {
        CalendarEvent event;
        const CalendarResult result = CCalendarFile(File()).Find(uid.Str(), wdId, event);
        EXPECT_TRUE(result.Ok()) << wdId << " " << static_cast<int>(result.status) << " " << result.error;
        return event;
    }

    // The time of day is set on purpose: the event keeps the date alone, so Due(15) has to come
    // back as 15.12.2026 without the 14:30.
    static COleDateTime Due(int day) { return COleDateTime(2026, 12, day, 14, 30, 0); }

    CProgramSettings::OutlookSection saved;
};

TEST_F(OutlookKalenderTest, CreatesUpdatesAndDeletesTheEventOfOneResubmission)
{
    EXPECT_EQ(File(), (folder / "data" / "kalvor" / "Wiedervorlagen.ics").string());
    const CString first = CreateResubmissionAppointment(41, "Kündigung", "Frist beachten", Due(15));
    const CString second = CreateResubmissionAppointment(42, "Beitrag", "", Due(16));
    // 36 characters is the text form of a UUID, 32 hexadecimal digits and 4 hyphens. The later
    // calls need a usable UID, so the test stops here without one.
    ASSERT_EQ(first.GetLength(), 36) << first.Str();
    ASSERT_EQ(second.GetLength(), 36);
    EXPECT_NE(first, second);

    CalendarEvent event = Find(41, first);
    EXPECT_EQ(event.summary, "Kündigung");
    EXPECT_EQ(event.description, "Frist beachten");
    EXPECT_EQ(event.start, (CalendarDate{2026, 12, 15}));
    EXPECT_TRUE(event.reminder);
    EXPECT_EQ(event.reminderMinutes, 15);

    // The day moves from 15 to 20 and the UID stays the same, so the changed event is found under
    // the old key.
    UpdateResubmissionAppointment(41, first, "Kündigung erledigen", "neu", Due(20));
    event = Find(41, first);
    EXPECT_EQ(event.summary, "Kündigung erledigen");
    EXPECT_EQ(event.start, (CalendarDate{2026, 12, 20}));
    // The neighbour in the same file has to survive the rewriting of the first event.
    EXPECT_EQ(Find(42, second).summary, "Beitrag");

    // Another resubmission's UID, or a number the event does not carry, reaches nothing.
    UpdateResubmissionAppointment(42, first, "falsch", "", Due(1));
    UpdateResubmissionAppointment(41, second, "falsch", "", Due(1));
    EXPECT_EQ(Find(41, first).summary, "Kündigung erledigen");
    EXPECT_EQ(Find(42, second).summary, "Beitrag");

    DeleteResubmissionAppointment(41, first);
    CalendarEvent gone;
    // Asked directly, because the helper would report the missing event as a failure.
    EXPECT_EQ(CCalendarFile(File()).Find(first.Str(), 41, gone).status, CalendarStatus::NotFound);
    EXPECT_EQ(Find(42, second).summary, "Beitrag");
    // ShowAppointment is 0 in the fixture, so none of the three flows may have opened a window.
    EXPECT_TRUE(Windows().empty());
}

TEST_F(OutlookKalenderTest, ReminderFollowsTheSettings)
{
    theSettings.Outlook.SetReminder = 0;
    const CString uid = CreateResubmissionAppointment(7, "ohne", "", Due(15));
    EXPECT_FALSE(Find(7, uid).reminder);
    // VALARM is the iCalendar block for an alarm. Searching the raw text shows that the file holds
    // none, and not merely that the reader left the flag unset.
    EXPECT_EQ(ReadText(File()).find("VALARM"), std::string::npos);

    // The update takes the reminder from the settings as they are now, not as they were at
    // creation: the event made without an alarm gains one of 60 minutes.
    theSettings.Outlook.SetReminder = 1;
    theSettings.Outlook.MinutesBeforeReminding = 60;
    UpdateResubmissionAppointment(7, uid, "mit", "", Due(15));
    EXPECT_TRUE(Find(7, uid).reminder);
    EXPECT_EQ(Find(7, uid).reminderMinutes, 60);
}

TEST_F(OutlookKalenderTest, NothingIsWrittenWhileAppointmentsAreOff)
{
    theSettings.Outlook.CreateAppointment = 0;
    // An empty UID is how the caller learns that no event was made.
    EXPECT_TRUE(CreateResubmissionAppointment(1, "aus", "", Due(15)).IsEmpty());
    // Not even the folder of the calendar file may appear.
    EXPECT_FALSE(std::filesystem::exists(folder / "data"));

    // An event made while they were on stays as it is.
    theSettings.Outlook.CreateAppointment = 1;
    const CString uid = CreateResubmissionAppointment(1, "an", "", Due(15));
    const std::string before = ReadText(File());
    theSettings.Outlook.CreateAppointment = 0;
    UpdateResubmissionAppointment(1, uid, "geändert", "", Due(16));
    DeleteResubmissionAppointment(1, uid);
    // Comparing the whole text also catches a rewrite that would leave the event's fields the
    // same.
    EXPECT_EQ(ReadText(File()), before);
}

TEST_F(OutlookKalenderTest, NoEventForAResubmissionWithoutNumber)
{
    // Zero and a negative number stand for the two sides of the limit; both give an empty UID and
    // no file.
    for (const long wdId : {0L, -9L})
        EXPECT_TRUE(CreateResubmissionAppointment(wdId, "ohne Nummer", "", Due(15)).IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(OutlookKalenderTest, AnUnreadableFileIsLoggedAndLeftAsItIs)
{
    // No flow has run yet, so the folder of the calendar file does not exist and has to be made
    // before the damaged file is put there.
    std::filesystem::create_directories(std::filesystem::path(File()).parent_path());
    const std::string damaged = "Das ist kein Kalender.\n";
    WriteText(File(), damaged);

    EXPECT_TRUE(CreateResubmissionAppointment(3, "neu", "", Due(15)).IsEmpty());
    // The UID is well formed but made up. The update returns nothing, so the unchanged file and
    // the log are what show how it ended.
    UpdateResubmissionAppointment(3, "5f0c1d2e-0000-4000-8000-000000000000", "neu", "", Due(15));
    EXPECT_EQ(ReadText(File()), damaged);
    const std::string log = ReadText(GetLogFilePath().Str());
    // The entry has to name the full path, so that the user can tell which file is meant.
    EXPECT_NE(log.find("Kalender: Die Kalenderdatei '" + File() + "' ist beschädigt"), std::string::npos) << log;
}

TEST_F(OutlookKalenderTest, TheUsersOwnFileIsUsed)
{
    // The folder "eigene" is not created here; the event found below shows that the flow made it.
    const std::string own = (folder / "eigene" / "termine.ics").string();
    SetCalendarFile(CString(own));
    EXPECT_EQ(GetCalendarFile(), CString(own));
    const CString uid = CreateResubmissionAppointment(5, "eigene Datei", "", Due(15));
    CalendarEvent event;
    EXPECT_TRUE(CCalendarFile(own).Find(uid.Str(), 5, event).Ok());
    // With a file of the user's own, the default place stays untouched.
    EXPECT_FALSE(std::filesystem::exists(folder / "data"));
    // An empty name leads back to the default path under the data folder.
    SetCalendarFile(CString());
    EXPECT_EQ(File(), (folder / "data" / "kalvor" / "Wiedervorlagen.ics").string());
}

// The window of a new appointment comes up in front of the main window, as the active one, and stays
// in front of it when the main window is active again.
TEST_F(OutlookKalenderTest, ANewAppointmentIsShownInFrontOfTheMainWindow)
{
    theSettings.Outlook.ShowAppointment = 1;
    QMainWindow main;
    // The main window has to be active before the flow runs, since the new window is expected to
    // become its child.
    kvtest::ShowActive(&main);
    ASSERT_FALSE(CreateResubmissionAppointment(11, "Anruf Vorn", "", Due(15)).IsEmpty());
    ASSERT_EQ(Windows().size(), 1u);
    // The wait below runs the event loop, in which the window could be deleted. The QPointer then
    // turns null, and the wait fails instead of reading freed memory.
    QPointer<CTerminDlg> window = Windows().front();
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window && window->isActiveWindow(); }));
    EXPECT_EQ(window->parentWidget(), &main) << "a window of its own would go behind the main window";
    // A widget with a parent is normally drawn inside it; this one has to be a top-level window in
    // spite of its parent.
    EXPECT_TRUE(window->isWindow());
    window->close();
}

TEST_F(OutlookKalenderTest, ANewAppointmentIsShownWithoutBlockingAndAChangedOneIsNot)
{
    theSettings.Outlook.ShowAppointment = 1;
    // The flow returns while the window is open.
    const CString uid = CreateResubmissionAppointment(9, "Anruf Müller", "Zeile 1\nZeile 2", Due(15));
    ASSERT_FALSE(uid.IsEmpty());
    ASSERT_EQ(Windows().size(), 1u);
    CTerminDlg* window = Windows().front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Termin"));
    EXPECT_EQ(kvtest::Child<QTextEdit>(window, "betreff")->toPlainText(), QStringLiteral("Anruf Müller"));
    // The time of Due(15) is gone and the event is shown as lasting the whole day.
    EXPECT_EQ(kvtest::Child<QLabel>(window, "datum")->text(), QStringLiteral("15.12.2026 (ganztägig)"));
    EXPECT_EQ(kvtest::Child<QLabel>(window, "erinnerung")->text(), QStringLiteral("15 Minuten vorher"));
    EXPECT_EQ(kvtest::Child<QPlainTextEdit>(window, "notiz")->toPlainText(), QStringLiteral("Zeile 1\nZeile 2"));

    UpdateResubmissionAppointment(9, uid, "Anruf Meier", "", Due(16));
    // Still the one window from the creation: the update opened no second one, although
    // ShowAppointment is on.
    EXPECT_EQ(Windows().size(), 1u);

    // A long keyword keeps the window inside the screen.
    window->close();
    // The 400 letters without a blank offer no place to wrap at a word, so a window that grew with
    // its text would become wider than the screen.
    const std::string longKeyword = std::string(60, 'x') + " " + std::string(400, 'y');
    ASSERT_FALSE(CreateResubmissionAppointment(10, longKeyword.c_str(), "", Due(17)).IsEmpty());
    // The closed window can stay in the list until the event loop deletes it. Waiting for exactly
    // one visible window makes sure that front() is the new one.
    ASSERT_TRUE(QTest::qWaitFor([] { return Windows().size() == 1u && Windows().front()->isVisible(); }));
    window = Windows().front();
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()))
        << window->frameGeometry().width();

    // The pointer turns null only when the window is destroyed, so this tells a deleted window
    // from one that is merely hidden.
    QPointer<CTerminDlg> closing(window);
    kvtest::Click(kvtest::Child<QPushButton>(window, "schliessen"));
    EXPECT_TRUE(QTest::qWaitFor([&closing] { return closing.isNull(); }));
}

// Whether the field shows its whole text, wrapped to its width, or offers the rest through its scroll bar.
testing::AssertionResult ShowsAllOrScrolls(QTextEdit* field)
{
    if (!field)
        return testing::AssertionFailure() << "no such field";
    // A scroll range to the side means that a line is wider than the field, so wrapping has
    // failed. This is checked first, as the height says nothing about it.
    if (field->horizontalScrollBar()->maximum() > 0)
        return testing::AssertionFailure() << "cut on the right";
    // The height of the laid-out text, cut to whole pixels, is compared with the visible area
    // without frame and scroll bars.
    const int text = static_cast<int>(field->document()->size().height());
    if (text <= field->viewport()->height())
        return testing::AssertionSuccess();
    // The bar has to be visible and have a range: a hidden bar would leave the user unaware of the
    // rest.
    if (field->verticalScrollBar()->isVisible() && field->verticalScrollBar()->maximum() > 0)
        return testing::AssertionSuccess() << "scrolls";
    return testing::AssertionFailure() << text << " pixels of text in " << field->viewport()->height();
}

// A long calendar path is shown whole, wrapped; a keyword longer than the window holds scrolls.
TEST_F(OutlookKalenderTest, TheAppointmentWindowShowsTheWholePathAndLetsALongKeywordScroll)
{
    theSettings.Outlook.ShowAppointment = 1;
    // Three folder names of 70 letters give a path of more than 210 characters, while each name
    // stays below the usual limit of 255 for a single one.
    const std::string path = (folder / std::string(70, 'a') / std::string(70, 'b') / std::string(70, 'c') /
                              "termine.ics").string();
    SetCalendarFile(CString(path));
    std::string keyword;
    // "Wort0 " to "Wort149 " make 1090 characters with a blank after each word, so this text can
    // wrap, unlike the 400 letters of the test before.
    for (int i = 0; i < 150; ++i)
        keyword += "Wort" + std::to_string(i) + " ";
    ASSERT_FALSE(CreateResubmissionAppointment(11, keyword.c_str(), "", Due(17)).IsEmpty());
    ASSERT_EQ(Windows().size(), 1u);
    CTerminDlg* window = Windows().front();
    // The sizes and scroll bars measured below are settled only once the window is shown and laid
    // out.
    kvtest::ShowActive(window);

    auto* file = kvtest::Child<QTextEdit>(window, "kalenderdatei");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->toPlainText().toStdString(), path);
    EXPECT_TRUE(ShowsAllOrScrolls(file));
    // The check before would accept a path that scrolls; this one rules that out.
    EXPECT_FALSE(file->verticalScrollBar()->isVisible()) << "a path of a few lines is shown whole";
    auto* betreff = kvtest::Child<QTextEdit>(window, "betreff");
    ASSERT_NE(betreff, nullptr);
    EXPECT_EQ(betreff->toPlainText().toStdString(), keyword);
    EXPECT_TRUE(ShowsAllOrScrolls(betreff));
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    SetCalendarFile(CString());
}

} // namespace
