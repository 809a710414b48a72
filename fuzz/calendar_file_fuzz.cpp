// Arbitrary bytes as the user's resubmission calendar file. Built by scripts/fuzz with clang's libFuzzer;
// also linked as a plain program.
//
// A file the calendar refuses stays as it is, with a reason naming it. A file it takes must take a change
// and read clean again afterwards (it never calls its own file damaged), every event it held must come back
// with the same UID and number text, and adding, changing and removing a second event must give back the
// same bytes.
#include "fuzz/FuzzSupport.h"
#include "platform/calendar/CalendarFile.h"

#include <libical/ical.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

const std::string& File()
{
    static const std::string file = (fuzz::NewTempFolder("calendar") / "Wiedervorlagen.ics").string();
    return file;
}

std::string Read()
{
    return fuzz::ReadFile(File());
}

// Each event's UID and the raw text of its number, as the parser gives them; the program's own event left out.
std::vector<std::pair<std::string, std::string>> Events(const std::string& text, const std::string& ownUid)
{
    std::vector<std::pair<std::string, std::string>> events;
    icalcomponent* calendar = icalparser_parse_string(text.c_str());
    if (!calendar)
        return events;
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        const char* uid = icalcomponent_get_uid(event);
        if (uid && ownUid == uid)
            continue;
        std::string number = "-";
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
            const char* name = icalproperty_get_x_name(p);
            if (name && ::strcasecmp(name, "X-KALVOR-WDID") == 0) {
                const char* value = icalproperty_get_x(p);
                number = value ? value : "";
                break;
            }
        }
        events.emplace_back(uid ? uid : "", number);
    }
    icalcomponent_free(calendar);
    return events;
}

CalendarEvent Own(long id)
{
    CalendarEvent event;
    event.uid = CCalendarFile::NewUid();
    event.resubmissionId = id;
    event.summary = "Kündigung; prüfen, bitte";
    event.description = "Zeile 1\nZeile 2";
    event.start = {2026, 12, 15};
    event.reminder = true;
    event.reminderMinutes = 15;
    return event;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(File(), text);
    CCalendarFile calendar(File());
    const CalendarResult checked = calendar.Check();
    if (!checked.Ok()) {
        Must(checked.status == CalendarStatus::Unreadable && checked.error.find(File()) != std::string::npos);
        Must(calendar.Add(Own(1)).status == CalendarStatus::Unreadable);
        Must(Read() == text);
        return 0;
    }

    const CalendarEvent own = Own(4711);
    const CalendarResult added = calendar.Add(own);
    // The only refusal of a clean file: a UID already there, which a fresh random one never is.
    Must(added.Ok());
    const std::string first = Read();

    CCalendarFile again(File());
    Must(again.Check().Ok());
    CalendarEvent found;
    Must(again.Find(own.uid, own.resubmissionId, found).Ok());
    Must(found.summary == own.summary && found.description == own.description && found.start == own.start &&
          found.reminder && found.reminderMinutes == own.reminderMinutes);
    Must(Events(first, own.uid) == Events(text, own.uid));

    CalendarEvent second = Own(4712);
    Must(again.Add(second).Ok());
    second.summary = "geändert";
    second.reminder = false;
    Must(again.Update(second).Ok());
    Must(CCalendarFile(File()).Find(second.uid, second.resubmissionId, found).Ok() && found.summary == second.summary &&
         !found.reminder);
    Must(again.Remove(second.uid, second.resubmissionId).Ok());
    Must(Read() == first);
    return 0;
}
