#pragma once
// The resubmission calendar: one iCalendar file per user with one all-day event per resubmission, which
// any calendar program can subscribe to or import.
//
// An event is found by two things: its UID, a random UUID that the resubmission row keeps, and the
// resubmission's number in the property X-KALVOR-WDID (read like the old link field: leading digits, no
// digits is 0). Both must agree: an event whose number was edited by hand no longer belongs to the
// resubmission and is left alone.
//
// Every change reads the file, changes one event and writes the whole file anew, under an exclusive flock
// on "<file>.lock" (so two programs or threads writing at once keep both changes) and by writing
// "<file>.new" and renaming it over the file (so a reader never sees half a file and a crash leaves the
// old one). A file that exists but cannot be read or parsed cleanly is never replaced: the change fails
// with Unreadable and the file stays as it is for the user to look at. Readers take a shared lock.
//
// Events the program did not write, and properties it does not know on its own events, are kept.
//
// An object keeps the calendar it read or wrote last and reads the file again only when it was replaced
// or changed since (file, size and modification time), so that looking an event up and then changing it
// parses a large file once. The modification time has the file system's coarse resolution: a change made
// in place by another program within the same tick, keeping the size, would go unseen. So an object is
// made for one short piece of work (a flow of the resubmission dialog) and one thread; two threads or
// programs each use their own.

#include <memory>
#include <string>

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const CalendarDate&) const = default;
};

struct CalendarEvent {
    std::string uid;
    long resubmissionId = 0;
    std::string summary;
    std::string description;
    CalendarDate start;        // all day
    bool reminder = false;     // a display alarm
    int reminderMinutes = 0;   // before the start, when reminder is set
};

enum class CalendarStatus {
    Ok,
    NotFound,   // no event with this UID and number
    Unreadable, // the file exists but cannot be read or holds no clean calendar: nothing was written
    Failed      // the folder, lock or new file could not be had: nothing was written
};

struct CalendarResult {
    CalendarStatus status = CalendarStatus::Ok;
    std::string error; // German, with the file's path; empty for Ok and NotFound
    bool Ok() const { return status == CalendarStatus::Ok; }
};

class CCalendarFile {
public:
    explicit CCalendarFile(std::string path);
    ~CCalendarFile();
    CCalendarFile(const CCalendarFile&) = delete;
    CCalendarFile& operator=(const CCalendarFile&) = delete;

    const std::string& GetPath() const { return m_path; }

    // "${XDG_DATA_HOME:-~/.local/share}/kalvor/Wiedervorlagen.ics"
    static std::string DefaultPath();
    // A random (version 4) UUID in lower-case hex.
    static std::string NewUid();

    // Ok when the file can be read and holds a clean calendar (a missing or empty one is an empty calendar).
    CalendarResult Check() const;
    // The event with the UID and number.
    CalendarResult Find(const std::string& uid, long resubmissionId, CalendarEvent& event) const;
    // Appends a new event; a UID that is already in the file fails.
    CalendarResult Add(const CalendarEvent& event);
    // Rewrites the event of its UID and number; NotFound when there is none.
    CalendarResult Update(const CalendarEvent& event);
    // Removes the event with the UID and number; NotFound when there is none.
    CalendarResult Remove(const std::string& uid, long resubmissionId);

private:
    struct Parsed;
    enum class Change { Add, Update, Remove };
    // Makes m_parsed the file's calendar, reading it only when it changed; the caller holds the lock.
    CalendarResult Load() const;
    CalendarResult Write(Change change, const CalendarEvent& event);

    std::string m_path;
    mutable std::unique_ptr<Parsed> m_parsed;
};
