// The resubmission calendar file: events found by UID and number, changed one at a time with every other
// event and property kept; an unreadable file left alone; two writers at once keep both changes.
#include "platform/calendar/CalendarFile.h"

#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace {

using platformtest::ReadText;
using platformtest::WriteText;

class CalendarFileTest : public platformtest::PrivateWorldTest {
protected:
    std::string File() const { return (folder / "data" / "kalvor" / "Wiedervorlagen.ics").string(); }

    static CalendarEvent Event(const std::string& uid, long id, const std::string& summary)
    {
        CalendarEvent event;
        event.uid = uid;
        event.resubmissionId = id;
        event.summary = summary;
        event.description = "Notiz zu " + summary;
        event.start = {2026, 12, 15};
        event.reminder = true;
        event.reminderMinutes = 5;
        return event;
    }

    static void ExpectSame(const CalendarEvent& found, const CalendarEvent& expected)
    {
        EXPECT_EQ(found.uid, expected.uid);
        EXPECT_EQ(found.resubmissionId, expected.resubmissionId);
        EXPECT_EQ(found.summary, expected.summary);
        EXPECT_EQ(found.description, expected.description);
        EXPECT_EQ(found.start, expected.start);
        EXPECT_EQ(found.reminder, expected.reminder);
        if (expected.reminder) {
            EXPECT_EQ(found.reminderMinutes, expected.reminderMinutes);
        }
    }
};

TEST_F(CalendarFileTest, CreatesUpdatesAndDeletesOneEventOfTwo)
{
    CCalendarFile calendar(File());
    const CalendarEvent first = Event(CCalendarFile::NewUid(), 1, "Kündigung prüfen");
    const CalendarEvent second = Event(CCalendarFile::NewUid(), 2, "Beitrag anpassen");
    ASSERT_TRUE(calendar.Add(first).Ok());
    ASSERT_TRUE(calendar.Add(second).Ok());

    const std::string text = ReadText(File());
    EXPECT_NE(text.find("BEGIN:VCALENDAR"), std::string::npos);
    EXPECT_NE(text.find("DTSTART;VALUE=DATE:20261215"), std::string::npos) << text;
    EXPECT_NE(text.find("X-KALVOR-WDID:2"), std::string::npos);

    CalendarEvent changed = first;
    changed.summary = "Kündigung erledigt";
    changed.description = "Zeile 1\nZeile 2; mit, Zeichen";
    changed.start = {2027, 2, 28};
    ASSERT_TRUE(calendar.Update(changed).Ok());

    CalendarEvent found;
    ASSERT_TRUE(calendar.Find(first.uid, 1, found).Ok());
    ExpectSame(found, changed);
    ASSERT_TRUE(calendar.Find(second.uid, 2, found).Ok());
    ExpectSame(found, second);

    // Empty texts too: the file must stay readable for the next change.
    CalendarEvent empty = second;
    empty.summary.clear();
    empty.description.clear();
    ASSERT_TRUE(calendar.Update(empty).Ok());
    ASSERT_TRUE(CCalendarFile(File()).Find(second.uid, 2, found).Ok());
    ExpectSame(found, empty);
    ASSERT_TRUE(calendar.Update(second).Ok());

    ASSERT_TRUE(calendar.Remove(first.uid, 1).Ok());
    EXPECT_EQ(calendar.Find(first.uid, 1, found).status, CalendarStatus::NotFound);
    EXPECT_EQ(calendar.Remove(first.uid, 1).status, CalendarStatus::NotFound);
    EXPECT_EQ(calendar.Update(changed).status, CalendarStatus::NotFound);
    ASSERT_TRUE(calendar.Find(second.uid, 2, found).Ok());
    ExpectSame(found, second);
}

TEST_F(CalendarFileTest, ReminderIsAnAlarmBeforeTheStartOrNone)
{
    struct Case {
        bool reminder;
        int minutes;
        const char* trigger; // nullptr: no alarm at all
    };
    const Case cases[] = {{true, 5, "TRIGGER:-PT5M"}, {true, 90, "TRIGGER:-PT1H30M"}, {false, 5, nullptr}};
    for (const Case& c : cases) {
        std::filesystem::remove(File());
        CCalendarFile calendar(File());
        CalendarEvent event = Event(CCalendarFile::NewUid(), 3, "Termin");
        // Each case starts from the other state, so that an update both adds and removes the alarm.
        event.reminder = !c.reminder;
        ASSERT_TRUE(calendar.Add(event).Ok());
        event.reminder = c.reminder;
        event.reminderMinutes = c.minutes;
        ASSERT_TRUE(calendar.Update(event).Ok());

        const std::string text = ReadText(File());
        EXPECT_EQ(text.find("BEGIN:VALARM") != std::string::npos, c.reminder) << text;
        if (c.trigger) {
            EXPECT_NE(text.find(c.trigger), std::string::npos) << text;
        }
        CalendarEvent found;
        ASSERT_TRUE(calendar.Find(event.uid, 3, found).Ok());
        ExpectSame(found, event);
    }
}

TEST_F(CalendarFileTest, AnEventWhoseNumberWasEditedByHandIsNoLongerFound)
{
    CCalendarFile calendar(File());
    const CalendarEvent event = Event(CCalendarFile::NewUid(), 7, "Hand");
    ASSERT_TRUE(calendar.Add(event).Ok());
    std::string text = ReadText(File());
    const auto at = text.find("X-KALVOR-WDID:7");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 15, "X-KALVOR-WDID:8");
    WriteText(File(), text);

    // As the next flow of the dialog: an object of its own.
    CCalendarFile later(File());
    CalendarEvent found;
    EXPECT_EQ(later.Find(event.uid, 7, found).status, CalendarStatus::NotFound);
    EXPECT_EQ(later.Update(event).status, CalendarStatus::NotFound);
    EXPECT_EQ(later.Remove(event.uid, 7).status, CalendarStatus::NotFound);
    EXPECT_EQ(ReadText(File()), text);
    // Found under the number it now carries, and under no other UID.
    EXPECT_TRUE(later.Find(event.uid, 8, found).Ok());
    EXPECT_EQ(later.Find(CCalendarFile::NewUid(), 8, found).status, CalendarStatus::NotFound);
}

TEST_F(CalendarFileTest, NoEventForANumberBelowOne)
{
    CCalendarFile calendar(File());
    for (const long id : {0L, -1L}) {
        EXPECT_EQ(calendar.Add(Event(CCalendarFile::NewUid(), id, "ohne Nummer")).status, CalendarStatus::Failed);
        EXPECT_FALSE(std::filesystem::exists(File()));
    }
    // A number that reads as 0 (no digits) belongs to no resubmission either.
    std::filesystem::create_directories(std::filesystem::path(File()).parent_path());
    WriteText(File(), "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:u1\r\n"
                      "X-KALVOR-WDID:abc\r\nDTSTART;VALUE=DATE:20261215\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    CalendarEvent found;
    EXPECT_EQ(calendar.Find("u1", 0, found).status, CalendarStatus::NotFound);
}

TEST_F(CalendarFileTest, ForeignEventsAndPropertiesSurviveAChange)
{
    std::filesystem::create_directories(std::filesystem::path(File()).parent_path());
    WriteText(File(), "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Anderes//DE\r\n"
                      "BEGIN:VEVENT\r\nUID:fremd-1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Zahnarzt\r\nDESCRIPTION:\r\n"
                      "DTSTART:20261216T090000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    CCalendarFile calendar(File());
    CalendarEvent event = Event(CCalendarFile::NewUid(), 4, "Ablauf");
    ASSERT_TRUE(calendar.Add(event).Ok());
    // The user adds a place to our event in his calendar program.
    std::string text = ReadText(File());
    const auto at = text.find("X-KALVOR-WDID:4\r\n");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "LOCATION:Büro\r\n");
    WriteText(File(), text);

    event.summary = "Ablauf verschoben";
    ASSERT_TRUE(CCalendarFile(File()).Update(event).Ok());
    text = ReadText(File());
    EXPECT_NE(text.find("SUMMARY:Zahnarzt"), std::string::npos) << text;
    EXPECT_NE(text.find("UID:fremd-1"), std::string::npos);
    EXPECT_NE(text.find("LOCATION:Büro"), std::string::npos);
    EXPECT_NE(text.find("SUMMARY:Ablauf verschoben"), std::string::npos);
    EXPECT_EQ(text.find("X-LIC-ERROR"), std::string::npos) << "the parser's marks stay out of the file";
}

// A change rewrites the lines of its own event only, and only there: a copy of the same lines elsewhere in
// the file (here inside another program's to-do) is not the event.
TEST_F(CalendarFileTest, AChangeRewritesItsOwnEventAndNotACopyOfItsLines)
{
    CCalendarFile calendar(File());
    CalendarEvent event = Event(CCalendarFile::NewUid(), 9, "Original");
    const CalendarEvent after = Event(CCalendarFile::NewUid(), 10, "danach");
    ASSERT_TRUE(calendar.Add(event).Ok());
    ASSERT_TRUE(calendar.Add(after).Ok());
    std::string text = ReadText(File());
    const auto begin = text.find("BEGIN:VEVENT\r\n");
    const auto end = text.find("END:VEVENT\r\n", begin);
    ASSERT_NE(end, std::string::npos);
    const std::string copy = "BEGIN:VTODO\r\nUID:fremd-2\r\n" + text.substr(begin, end + 12 - begin) + "END:VTODO\r\n";
    text.insert(begin, copy);
    WriteText(File(), text);

    event.summary = "geändert";
    ASSERT_TRUE(CCalendarFile(File()).Update(event).Ok());
    CalendarEvent found;
    ASSERT_TRUE(CCalendarFile(File()).Find(event.uid, 9, found).Ok());
    ExpectSame(found, event);
    text = ReadText(File());
    EXPECT_NE(text.find(copy), std::string::npos) << text;

    ASSERT_TRUE(CCalendarFile(File()).Remove(event.uid, 9).Ok());
    EXPECT_EQ(CCalendarFile(File()).Find(event.uid, 9, found).status, CalendarStatus::NotFound);
    ASSERT_TRUE(CCalendarFile(File()).Find(after.uid, 10, found).Ok());
    ExpectSame(found, after);
    EXPECT_NE(ReadText(File()).find(copy), std::string::npos);
}

// Texts the writer writes but the file could not read back (a control character) are refused, whether
// the event is new or changed, and the file stays as it was.
TEST_F(CalendarFileTest, AChangeTheFileCouldNotReadBackIsRefused)
{
    CCalendarFile calendar(File());
    CalendarEvent event = Event(CCalendarFile::NewUid(), 11, "lesbar");
    ASSERT_TRUE(calendar.Add(event).Ok());
    const std::string text = ReadText(File());

    CalendarEvent added = Event(CCalendarFile::NewUid(), 12, "Steuer\x01zeichen");
    EXPECT_EQ(calendar.Add(added).status, CalendarStatus::Failed);
    EXPECT_EQ(ReadText(File()), text);
    CalendarEvent changed = event;
    changed.description = "Steuer\x02zeichen";
    const CalendarResult result = calendar.Update(changed);
    EXPECT_EQ(result.status, CalendarStatus::Failed);
    EXPECT_NE(result.error.find(File()), std::string::npos) << result.error;
    EXPECT_EQ(ReadText(File()), text);

    CalendarEvent found;
    ASSERT_TRUE(calendar.Find(event.uid, 11, found).Ok());
    ExpectSame(found, event);
    event.summary = "wieder lesbar";
    ASSERT_TRUE(calendar.Update(event).Ok());
    ASSERT_TRUE(CCalendarFile(File()).Find(event.uid, 11, found).Ok());
    ExpectSame(found, event);
}

TEST_F(CalendarFileTest, AnUnreadableFileIsNeverReplaced)
{
    const std::string damaged[] = {
        "kein Kalender\n",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:kaputt\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
        std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-A:1\0\r\nEND:VCALENDAR\r\n", 47),
        // No UTF-8, control characters: the writer's folding cut such long lines apart inside their breaks.
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//" + std::string(150, '\xd0') + "//DE\r\nEND:VCALENDAR\r\n",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//" + std::string(150, '\x0f') + "//DE\r\nEND:VCALENDAR\r\n",
        // Lines the parser would drop unmarked: after an END of another name, after the calendar's end.
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:x\r\nEND:VEVENT\r\n",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nEND:VEVENT\r\n",
        // A backslash that escapes nothing a text may escape: the parser makes it a blank or drops it.
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\\0b\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-PFAD;X-A=\"a:b\":C:\\Daten\\\r\nEND:VCALENDAR\r\n",
        // A quote running across a line's end: the parser keeps the carriage return, the writer breaks the line.
        "BEGIN:VCALENDAR\r\n\nBEGIN:VEVENT\nUID:3f0c1a52-61GGGGGGGGGGTSTAMP:2026120ndig\"GGGGGGGGGGGGGGGGGGGGGGGG0GGGG"
        "GGGGGGGGGTREPEAT20261201T101500Z\r\nSUMMARY:K\xc3\xbcndNAME\nEND:VEVENT\t\nEND:VCALENDAR\r\n",
    };
    std::filesystem::create_directories(std::filesystem::path(File()).parent_path());
    for (const std::string& text : damaged) {
        WriteText(File(), text);
        CCalendarFile calendar(File());
        EXPECT_EQ(calendar.Check().status, CalendarStatus::Unreadable) << text;
        const CalendarResult result = calendar.Add(Event(CCalendarFile::NewUid(), 5, "neu"));
        EXPECT_EQ(result.status, CalendarStatus::Unreadable) << text;
        EXPECT_NE(result.error.find(File()), std::string::npos) << result.error;
        EXPECT_EQ(ReadText(File()), text);
    }
    // Nor is a folder at the file's place.
    std::filesystem::remove(File());
    std::filesystem::create_directory(File());
    EXPECT_EQ(CCalendarFile(File()).Add(Event(CCalendarFile::NewUid(), 5, "neu")).status, CalendarStatus::Unreadable);
    EXPECT_TRUE(std::filesystem::is_directory(File()));
    std::filesystem::remove(File());
    // A file that is empty or missing is a new calendar.
    WriteText(File(), "");
    EXPECT_TRUE(CCalendarFile(File()).Check().Ok());
    EXPECT_TRUE(CCalendarFile((folder / "nirgends.ics").string()).Check().Ok());
}

// Other programs' files that the parser takes but its own writer would not write back as they were read.
TEST_F(CalendarFileTest, AForeignFileIsWrittenBackAsItWasRead)
{
    std::filesystem::create_directories(std::filesystem::path(File()).parent_path());
    const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Anderes//DE\r\nBEGIN:VEVENT\r\nUID:u1\r\n";
    const std::string tail = "DTSTART;VALUE=DATE:20261215\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

    // A stamp of a day without a time: every later change must still find the file clean.
    WriteText(File(), head + "DTSTAMP:20260101\r\nX-KALVOR-WDID:12\r\n" + tail);
    CCalendarFile calendar(File());
    ASSERT_TRUE(calendar.Check().Ok());
    for (long id = 20; id < 23; ++id) {
        const CalendarEvent event = Event(CCalendarFile::NewUid(), id, "später");
        ASSERT_TRUE(calendar.Add(event).Ok()) << ReadText(File());
        CCalendarFile again(File());
        ASSERT_TRUE(again.Check().Ok()) << ReadText(File());
        CalendarEvent found;
        EXPECT_TRUE(again.Find(event.uid, id, found).Ok());
        EXPECT_TRUE(again.Find("u1", 12, found).Ok());
    }
    EXPECT_NE(ReadText(File()).find("20260101\r\n"), std::string::npos);

    // A folded number is one number, read and written alike.
    WriteText(File(), head + "X-KALVOR-WDID:1\r\n 2\r\n" + tail);
    CalendarEvent found;
    ASSERT_TRUE(CCalendarFile(File()).Find("u1", 12, found).Ok());
    ASSERT_TRUE(CCalendarFile(File()).Add(Event(CCalendarFile::NewUid(), 30, "neu")).Ok());
    EXPECT_TRUE(CCalendarFile(File()).Find("u1", 12, found).Ok()) << ReadText(File());

    // A carriage return inside a line is no iCalendar: the parser would read one number and the writer
    // write another, so the file is refused from the start and left as it is.
    for (const std::string& line : {std::string("X-KALVOR-WDID:12\r97\r\n"), std::string("X-KALVOR-WDID:12\r\nSUMMARY:a\rb\r\n")}) {
        const std::string text = head + line + tail;
        WriteText(File(), text);
        CCalendarFile refused(File());
        EXPECT_EQ(refused.Check().status, CalendarStatus::Unreadable) << line;
        EXPECT_EQ(refused.Find("u1", 12, found).status, CalendarStatus::Unreadable);
        EXPECT_EQ(refused.Find("u1", 1297, found).status, CalendarStatus::Unreadable);
        EXPECT_EQ(refused.Add(Event(CCalendarFile::NewUid(), 31, "neu")).status, CalendarStatus::Unreadable);
        EXPECT_EQ(ReadText(File()), text);
    }
}

TEST_F(CalendarFileTest, AnObjectSeesWhatAnotherWroteSinceItsLastRead)
{
    CCalendarFile mine(File());
    CCalendarFile other(File());
    CalendarEvent event = Event(CCalendarFile::NewUid(), 6, "vorher");
    ASSERT_TRUE(mine.Add(event).Ok());
    CalendarEvent found;
    ASSERT_TRUE(other.Find(event.uid, 6, found).Ok());
    event.summary = "von mir geändert";
    ASSERT_TRUE(mine.Update(event).Ok());
    ASSERT_TRUE(other.Find(event.uid, 6, found).Ok());
    EXPECT_EQ(found.summary, "von mir geändert");
    // The other one's change rests on the file as it is now: both events stay.
    const CalendarEvent second = Event(CCalendarFile::NewUid(), 16, "daneben");
    ASSERT_TRUE(other.Add(second).Ok());
    ASSERT_TRUE(mine.Remove(event.uid, 6).Ok());
    EXPECT_TRUE(other.Find(second.uid, 16, found).Ok());
    EXPECT_EQ(other.Find(event.uid, 6, found).status, CalendarStatus::NotFound);
}

TEST_F(CalendarFileTest, TwoWritersAtOnceKeepBothChanges)
{
    constexpr int kWriters = 2;
    constexpr int kEach = 25;
    std::vector<std::vector<std::string>> uids(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w, &uids] {
            // Each writer has its own object, as two programs would.
            CCalendarFile calendar(File());
            for (int i = 0; i < kEach; ++i) {
                const std::string uid = CCalendarFile::NewUid();
                if (calendar.Add(Event(uid, w * 1000 + i + 1, "Schreiber " + std::to_string(w))).Ok())
                    uids[w].push_back(uid);
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();

    CCalendarFile calendar(File());
    for (int w = 0; w < kWriters; ++w) {
        ASSERT_EQ(uids[w].size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i) {
            CalendarEvent found;
            EXPECT_TRUE(calendar.Find(uids[w][i], w * 1000 + i + 1, found).Ok()) << w << "/" << i;
        }
    }
}

TEST_F(CalendarFileTest, DefaultPathFollowsTheUsersDataFolder)
{
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/daten/x", 1);
    EXPECT_EQ(CCalendarFile::DefaultPath(), "/daten/x/kalvor/Wiedervorlagen.ics");
    setenv("XDG_DATA_HOME", "relativ", 1);
    setenv("HOME", "/home/makler", 1);
    EXPECT_EQ(CCalendarFile::DefaultPath(), "/home/makler/.local/share/kalvor/Wiedervorlagen.ics");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(CCalendarFile::DefaultPath(), "/home/makler/.local/share/kalvor/Wiedervorlagen.ics");
    setenv("HOME", home.c_str(), 1);
}

TEST_F(CalendarFileTest, MarksOfLinesWithoutValueGoWithoutReadingAFreedMark)
{
    // A damaged file (found by fuzzing) with several marked lines in one event: dropping one mark while
    // checking the next read a mark already freed.
    static const char damaged[] =
        "BEGIN:VCALENDAR\r\nVERSION:1.0\011\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:1u1\r\nDTSTAMP:20260"
        "100\r\nX-KALccccccccccacccccccccccccccccccccccccccc:VMOHD}}}}UMMARYigng'u\134, pr\303\274"
        "fr\303\274fe\303\274\303\274feNDAR}}}}}}}}}}}}}}lue for :V\356\224\224}}}}TTDSAR}}DESCRI"
        "P}}}}N:VCA}LENDAR\nX-KEND`:VMOHD}}}}UMMARgu\134, }}}}}}}}}}}}}}D%TSTAR}}DVEVENT\r\nUID:1"
        "u1\r\nDTSTAMP:20260100\r\nX-KALccccccccccacccccccccSSSSSSSSSSSSSSSSSSND`:VMOHD}}}}UMMARY"
        "i\nX-KEND`:VMOHD}}}}UMMARY0261}}}\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    std::filesystem::create_directories(std::filesystem::path(File()).parent_path());
    WriteText(File(), std::string(damaged, sizeof damaged - 1));
    CCalendarFile calendar(File());
    const CalendarResult checked = calendar.Check();
    EXPECT_TRUE(checked.Ok() || checked.status == CalendarStatus::Unreadable) << checked.error;
}

} // namespace
