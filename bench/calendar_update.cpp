// Changing one resubmission's event in a calendar file of 5,000 events, as the update flow does (lock,
// read, parse, change, write a new file, rename), against the calendar library alone parsing the same
// file and writing it back in the same run. Best of five runs each.
//
// Prints "seconds <name> <s>" for both and "ratio calendar_update_5000_vs_parse <x>" (update / parse).
#include "platform/calendar/CalendarFile.h"

#include "BenchSupport.h"

#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using bench::BestOf;
using bench::Fail;
using bench::Report;

constexpr int kEvents = 5000;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

CalendarEvent Event(long id)
{
    CalendarEvent event;
    event.uid = CCalendarFile::NewUid();
    event.resubmissionId = id;
    event.summary = "Wiedervorlage " + std::to_string(id) + ": Vertrag prüfen";
    event.description = "Kunde " + std::to_string(1000 + id) + ", Beitrag anpassen und Kündigungsfrist beachten.";
    event.start = {2026 + static_cast<int>(id % 3), 1 + static_cast<int>(id % 12), 1 + static_cast<int>(id % 28)};
    event.reminder = id % 2 == 0;
    event.reminderMinutes = 15;
    return event;
}

// The file with kEvents events as the program writes them: two made by it, the rest copies of their text
// with their own UIDs and numbers. Returns the event to change, in the middle of the file.
CalendarEvent Prepare(const fs::path& file)
{
    fs::remove(file);
    CCalendarFile calendar(file.string());
    const CalendarEvent withAlarm = Event(2);
    const CalendarEvent withoutAlarm = Event(1);
    if (!calendar.Add(withoutAlarm).Ok() || !calendar.Add(withAlarm).Ok())
        Fail("first events failed");
    const std::string text = ReadFile(file);
    const auto first = text.find("BEGIN:VEVENT");
    const auto end = text.rfind("END:VCALENDAR");
    if (first == std::string::npos || end == std::string::npos)
        Fail("no events written");
    const std::string two = text.substr(first, end - first);

    std::string out = text.substr(0, first);
    CalendarEvent middle;
    for (int n = 0; n < kEvents / 2; ++n) {
        std::string copy = two;
        const CalendarEvent a = Event(2 * n + 1);
        const CalendarEvent b = Event(2 * n + 2);
        for (const auto& [from, to] : {std::pair{withoutAlarm.uid, a.uid}, std::pair{withAlarm.uid, b.uid},
                                       std::pair{std::string("X-KALVOR-WDID:1\r"), "X-KALVOR-WDID:" + std::to_string(a.resubmissionId) + "\r"},
                                       std::pair{std::string("X-KALVOR-WDID:2\r"), "X-KALVOR-WDID:" + std::to_string(b.resubmissionId) + "\r"}}) {
            const auto at = copy.find(from);
            if (at == std::string::npos)
                Fail("event text not as expected: " + from);
            copy.replace(at, from.size(), to);
        }
        out += copy;
        if (n == kEvents / 4)
            middle = b;
    }
    out += text.substr(end);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << out;
    return middle;
}

} // namespace

int main()
{
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp && *tmp ? tmp : "/tmp") / ("kalvor-bench-calendar-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "Wiedervorlagen.ics";
    CalendarEvent event = Prepare(file);

    CCalendarFile calendar(file.string());
    CalendarEvent found;
    if (!calendar.Find(event.uid, event.resubmissionId, found).Ok())
        Fail("the event to change is not in the file");

    int round = 0;
    const double update = BestOf(
        [&] {
            // As the update flow does, on an object of its own: the event is looked up, then rewritten.
            CCalendarFile flow(file.string());
            CalendarEvent current;
            if (!flow.Find(event.uid, event.resubmissionId, current).Ok())
                return false;
            event.summary = "geändert " + std::to_string(++round);
            return flow.Update(event).Ok();
        },
        5);

    const fs::path copy = folder / "Kopie.ics";
    const double parse = BestOf(
        [&] {
            const std::string text = ReadFile(file);
            icalcomponent* root = icalparser_parse_string(text.c_str());
            if (!root)
                return false;
            char* out = icalcomponent_as_ical_string_r(root);
            icalcomponent_free(root);
            std::FILE* f = std::fopen(copy.c_str(), "wb");
            const bool ok = f && std::fwrite(out, 1, std::strlen(out), f) == std::strlen(out);
            if (f)
                std::fclose(f);
            std::free(out);
            return ok;
        },
        5);

    if (!calendar.Find(event.uid, event.resubmissionId, found).Ok() || found.summary != event.summary)
        Fail("the change did not arrive");
    fs::remove_all(folder);

    Report("seconds", "calendar_update_5000", update);
    Report("seconds", "calendar_parse_write_5000", parse);
    Report("ratio", "calendar_update_5000_vs_parse", update / parse);
    return 0;
}
