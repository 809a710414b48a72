#include "platform/calendar/CalendarFile.h"

#include "platform/AtomicFile.h"
#include "platform/LockFile.h"
#include "platform/Utf8.h"
#include "platform/SystemMessage.h"

#include <libical/ical.h>
#include <sodium.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kIdProperty = "X-KALVOR-WDID";
constexpr const char* kProductId = "-//Kalvor//Wiedervorlagen//DE";

std::string SystemError(const std::string& what, const std::string& path, int error)
{
    return what + " (" + path + "): " + SystemMessageText(error);
}

// A function pointer for the deleter: the type is also a member of CCalendarFile::Parsed, outside this file's
// unnamed namespace.
using Component = std::unique_ptr<icalcomponent, void (*)(icalcomponent*)>;

// Creates the folder and its missing parents, private to the user (a calendar holds customers' affairs).
bool EnsureFolder(const fs::path& folder, std::string& error)
{
    if (folder.empty())
        return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return true;
    if (errno != ENOENT) {
        error = SystemError("Der Ordner des Kalenders ist nicht erreichbar", folder, errno);
        return false;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder && !EnsureFolder(folder.parent_path(), error))
        return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = SystemError("Der Ordner des Kalenders kann nicht angelegt werden", folder, errno);
        return false;
    }
    return true;
}

bool ReadAll(int fd, std::string& text)
{
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

Component NewCalendar()
{
    Component calendar(icalcomponent_new_vcalendar(), icalcomponent_free);
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(kProductId));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    return calendar;
}

// A day given to a property that takes a time of day (a DTSTAMP of a day only, which other calendar programs
// write): the parser takes the day as it stands, and the writer writes it back with VALUE=DATE, which the
// parser then marks though it still takes the day. So the mark is no loss where the property holds a day.
bool IsDayInTimeProperty(icalcomponent* component, const char* text)
{
    constexpr std::string_view prefix = "Invalid VALUE type for property ";
    constexpr std::string_view suffix = ": VALUE=DATE";
    const std::string_view mark(text);
    if (mark.size() <= prefix.size() + suffix.size() || !mark.starts_with(prefix) || !mark.ends_with(suffix))
        return false;
    const std::string name(mark.substr(prefix.size(), mark.size() - prefix.size() - suffix.size()));
    const icalproperty_kind kind = icalproperty_string_to_kind(name.c_str());
    if (kind == ICAL_NO_PROPERTY || kind == ICAL_X_PROPERTY)
        return false;
    for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
         p = icalcomponent_get_next_property(component, kind)) {
        const icalvalue* value = icalproperty_get_value(p);
        if (value && (icalvalue_isa(value) == ICAL_DATETIME_VALUE || icalvalue_isa(value) == ICAL_DATE_VALUE) &&
            icaltime_is_date(icalvalue_get_datetime(value)))
            return true;
    }
    return false;
}

// The parser marks every line it could not take with an error property. A property without a value (an
// empty DESCRIPTION, which other calendar programs write) is valid iCalendar that the parser merely drops:
// its mark goes, and nothing is lost; so does the mark of a day in a property of a time. True when no other
// mark is left.
bool DropEmptyValueMarks(icalcomponent* component)
{
    bool clean = true;
    // The marks are taken first: the check of a mark walks the component's properties with the same iterator
    // the walk over the marks would use, so a walk interleaved with it could reach a mark already freed.
    std::vector<icalproperty*> marks;
    for (icalproperty* mark = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); mark;
         mark = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY))
        marks.push_back(mark);
    for (icalproperty* mark : marks) {
        const char* text = icalproperty_get_xlicerror(mark);
        if (text && (std::strncmp(text, "No value for ", 13) == 0 || IsDayInTimeProperty(component, text))) {
            icalcomponent_remove_property(component, mark);
            icalproperty_free(mark);
        } else {
            clean = false;
        }
    }
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        clean = DropEmptyValueMarks(child) && clean;
    return clean;
}

// Whether the value of an unfolded line (after the first colon outside quotes) escapes only what a text
// may escape: the parser turns any other backslash into a blank or drops it, and the writer writes that.
bool EscapesCleanly(std::string_view line)
{
    bool quoted = false;
    std::size_t colon = 0;
    while (colon < line.size() && (quoted || line[colon] != ':')) {
        if (line[colon] == '"')
            quoted = !quoted;
        ++colon;
    }
    for (std::size_t i = colon + 1; i < line.size(); ++i) {
        if (line[i] != '\\')
            continue;
        if (i + 1 == line.size() || std::string_view("\\;,nN").find(line[i + 1]) == std::string_view::npos)
            return false;
        ++i;
    }
    return true;
}

// Whether every BEGIN has the END of its own name and no line stands outside the one calendar: the
// parser closes a component at any END and drops, without a mark, what follows the calendar's end. And
// whether every value escapes cleanly.
bool NestsCleanly(std::string_view text)
{
    std::vector<std::string> open;
    bool ended = false;
    std::string line;
    const auto take = [&]() {
        if (line.empty())
            return true;
        std::string name = line.substr(0, line.find_first_of(":;"));
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string value = line.find(':') == std::string::npos ? std::string() : line.substr(line.find(':') + 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        for (char& c : value)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ended || (open.empty() && name != "BEGIN") || !EscapesCleanly(line))
            return false;
        if (name == "BEGIN") {
            open.push_back(value);
        } else if (name == "END") {
            if (value != open.back())
                return false;
            open.pop_back();
            ended = open.empty();
        }
        return true;
    };
    // Lines are taken unfolded: a line starting with a blank goes on the one before.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        if (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) {
            line.append(raw.substr(1));
            continue;
        }
        if (!take())
            return false;
        line.assign(raw);
    }
    return take() && open.empty();
}

// The calendar of the file's text; an empty text is a new calendar. Whatever the parser would have to
// drop or mark (a damaged line, a NUL byte, no calendar at the top) makes the file unreadable: writing
// it back would lose or change what someone else wrote.
CalendarResult ParseText(const std::string& path, const std::string& text, Component& calendar)
{
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        calendar = NewCalendar();
        return {};
    }
    const std::string unreadable = "Die Kalenderdatei '" + path + "' ist beschädigt";
    if (text.find('\0') != std::string::npos)
        return {CalendarStatus::Unreadable, unreadable + ": sie enthält Null-Bytes."};
    // A carriage return ends a line only before its line feed. Inside a line the parser keeps it in the
    // value and the writer drops it ("12<CR>97" read as 12, written as 1297): no such file is changed.
    // Other control characters but the tab are no iCalendar either, and the writer's folding breaks
    // long lines of them apart.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] != '\n')
            return {CalendarStatus::Unreadable,
                    unreadable + ": sie enthält einen Wagenrücklauf mitten in einer Zeile."};
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
            return {CalendarStatus::Unreadable, unreadable + ": sie enthält Steuerzeichen."};
    }
    // iCalendar is UTF-8: the writer folds long lines between characters and would cut another encoding's
    // bytes apart, breaking lines where there were none.
    if (!IsUtf8(text))
        return {CalendarStatus::Unreadable, unreadable + ": sie ist kein UTF-8-Text."};
    if (!NestsCleanly(text))
        return {CalendarStatus::Unreadable,
                unreadable + ": ihre BEGIN- und END-Zeilen passen nicht zusammen, Zeilen stehen außerhalb des Kalenders "
                                 "oder ein Rückstrich leitet keines der Zeichen \\\\, \\;, \\, oder \\n ein."};
    calendar = Component(icalparser_parse_string(text.c_str()), icalcomponent_free);
    if (!calendar || icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT)
        return {CalendarStatus::Unreadable, unreadable + ": sie enthält keinen Kalender."};
    if (!DropEmptyValueMarks(calendar.get()))
        return {CalendarStatus::Unreadable, unreadable + ": sie enthält Zeilen, die kein iCalendar sind."};
    return {};
}

// The component as the writer writes it; false when the writer cannot.
bool Serialize(icalcomponent* component, std::string& text)
{
    char* serialized = icalcomponent_as_ical_string_r(component);
    if (!serialized)
        return false;
    text.assign(serialized);
    std::free(serialized);
    return true;
}

// As ParseText, and the calendar must also read clean as the writer writes it: the parser keeps some
// oddities (a quote running across a line's end) that the writer turns into broken lines. Such a file is
// refused when it is read, not first when the next change would damage it.
//
// settled tells whether the writer writes the text back byte for byte. Then the text needs no second
// parse (it was just read clean), and the text is the sum of its components' texts as the writer writes
// them, which is what lets a change write the lines of one event anew (see Write).
CalendarResult ParseCalendar(const std::string& path, const std::string& text, Component& calendar, bool& settled)
{
    settled = false;
    CalendarResult result = ParseText(path, text, calendar);
    if (!result.Ok())
        return result;
    std::string written;
    if (!Serialize(calendar.get(), written))
        return {CalendarStatus::Unreadable, "Die Kalenderdatei '" + path + "' kann nicht aufgebaut werden."};
    if (written == text) {
        settled = true;
        return {};
    }
    Component again{nullptr, icalcomponent_free};
    if (!ParseText(path, written, again).Ok())
        return {CalendarStatus::Unreadable,
                "Die Kalenderdatei '" + path + "' ist beschädigt: sie ließe sich nicht unverändert zurückschreiben."};
    return {};
}

// Where the lines of a component of the calendar stand in the calendar's settled text: the text holds
// them at that component's place, so where it holds them only once that place is the one.
bool FindLines(const std::string& text, icalcomponent* component, std::size_t& at, std::size_t& length)
{
    std::string lines;
    if (!Serialize(component, lines) || lines.empty())
        return false;
    at = text.find(lines);
    if (at == std::string::npos || (at > 0 && text[at - 1] != '\n') || text.find(lines, at + 1) != std::string::npos)
        return false;
    length = lines.size();
    return true;
}

// Whether the lines of one event read clean in a calendar of their own, and the writer writes them back
// byte for byte. The parser builds each component from its own lines, whatever stands before and after
// them, and the writer writes a calendar as its properties followed by its components, each written
// alone. So such lines put in place of one event's lines in a settled text, or added before its end,
// give a text that reads clean and stays settled, without parsing the whole calendar again.
bool ReadsBackAlone(const std::string& path, const std::string& lines)
{
    Component alone{nullptr, icalcomponent_free};
    bool settled = false;
    return ParseCalendar(path, "BEGIN:VCALENDAR\r\n" + lines + "END:VCALENDAR\r\n", alone, settled).Ok() && settled;
}

long ResubmissionIdOf(icalcomponent* event)
{
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        if (name && ::strcasecmp(name, kIdProperty) == 0) {
            const char* value = icalproperty_get_x(p);
            return value ? std::strtol(value, nullptr, 10) : 0;
        }
    }
    return 0;
}

icalcomponent* FindEvent(icalcomponent* calendar, const std::string& uid, long resubmissionId)
{
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        const char* eventUid = icalcomponent_get_uid(event);
        if (eventUid && uid == eventUid && ResubmissionIdOf(event) == resubmissionId)
            return event;
    }
    return nullptr;
}

bool HasUid(icalcomponent* calendar, const std::string& uid)
{
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        const char* eventUid = icalcomponent_get_uid(event);
        if (eventUid && uid == eventUid)
            return true;
    }
    return false;
}

void ReplaceProperty(icalcomponent* component, icalproperty_kind kind, icalproperty* property)
{
    while (icalproperty* old = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, old);
        icalproperty_free(old);
    }
    if (property)
        icalcomponent_add_property(component, property);
}

// Writes what the program owns of an event; every other property stays.
void FillEvent(icalcomponent* event, const CalendarEvent& values)
{
    ReplaceProperty(event, ICAL_DTSTAMP_PROPERTY,
                    icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    // An empty text is no property at all: the parser refuses a property without a value.
    ReplaceProperty(event, ICAL_SUMMARY_PROPERTY,
                    values.summary.empty() ? nullptr : icalproperty_new_summary(values.summary.c_str()));
    ReplaceProperty(event, ICAL_DESCRIPTION_PROPERTY,
                    values.description.empty() ? nullptr : icalproperty_new_description(values.description.c_str()));
    icaltimetype start = icaltime_null_date();
    start.year = values.start.year;
    start.month = values.start.month;
    start.day = values.start.day;
    ReplaceProperty(event, ICAL_DTSTART_PROPERTY, icalproperty_new_dtstart(start));

    while (icalcomponent* old = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT)) {
        icalcomponent_remove_component(event, old);
        icalcomponent_free(old);
    }
    if (values.reminder) {
        icalcomponent* alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(
            alarm, icalproperty_new_description(values.summary.empty() ? "Wiedervorlage" : values.summary.c_str()));
        icalcomponent_add_property(alarm, icalproperty_new_trigger(icaltriggertype_from_int(-values.reminderMinutes * 60)));
        icalcomponent_add_component(event, alarm);
    }
}

void ReadEvent(icalcomponent* event, CalendarEvent& values)
{
    values = CalendarEvent();
    if (const char* uid = icalcomponent_get_uid(event))
        values.uid = uid;
    values.resubmissionId = ResubmissionIdOf(event);
    if (const char* summary = icalcomponent_get_summary(event))
        values.summary = summary;
    if (const char* description = icalcomponent_get_description(event))
        values.description = description;
    const icaltimetype start = icalcomponent_get_dtstart(event);
    if (!icaltime_is_null_time(start))
        values.start = {start.year, start.month, start.day};
    if (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT)) {
        values.reminder = true;
        if (icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY))
            values.reminderMinutes = -icaldurationtype_as_int(icalproperty_get_trigger(trigger).duration) / 60;
    }
}

} // namespace

// The calendar as last read or written by this object, with what identified the file then.
struct CCalendarFile::Parsed {
    Parsed() = default;
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
    ~Parsed()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Kept open so that the file's number cannot go to a new file while this calendar stands for it.
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    struct timespec modified {};
    Component calendar{nullptr, icalcomponent_free};
    // The file's text when the writer writes the calendar back as it stands (settled), else empty.
    std::string text;

    void Identify(int file, const struct stat& st)
    {
        if (fd >= 0)
            ::close(fd);
        fd = file;
        device = st.st_dev;
        inode = st.st_ino;
        size = st.st_size;
        modified = st.st_mtim;
    }
    bool Is(const struct stat& st) const
    {
        return fd >= 0 && device == st.st_dev && inode == st.st_ino && size == st.st_size &&
               modified.tv_sec == st.st_mtim.tv_sec && modified.tv_nsec == st.st_mtim.tv_nsec;
    }
};

CCalendarFile::~CCalendarFile() = default;

CCalendarFile::CCalendarFile(std::string path)
    : m_path(std::move(path))
{
    // A calendar linked in from elsewhere is changed where it lies; renaming over the link would cut it.
    std::error_code error;
    if (fs::is_symlink(m_path, error)) {
        const fs::path target = fs::canonical(m_path, error);
        if (!error)
            m_path = target.string();
    }
}

std::string CCalendarFile::DefaultPath()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return (fs::path(data) / "kalvor" / "Wiedervorlagen.ics").string();
    const char* home = std::getenv("HOME");
    std::string homeDir = home && *home ? home : "";
    if (homeDir.empty()) {
        struct passwd pw {};
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            homeDir = found->pw_dir;
    }
    return (fs::path(homeDir) / ".local" / "share" / "kalvor" / "Wiedervorlagen.ics").string();
}

std::string CCalendarFile::NewUid()
{
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // the RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1],
                  bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

CalendarResult CCalendarFile::Load() const
{
    // O_NONBLOCK: a pipe at the path must not hang the program; a regular file reads as usual.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_parsed.reset();
        if (errno != ENOENT)
            return {CalendarStatus::Unreadable, SystemError("Die Kalenderdatei kann nicht gelesen werden", m_path, errno)};
        m_parsed = std::make_unique<Parsed>();
        m_parsed->calendar = NewCalendar();
        return {};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        m_parsed.reset();
        return {CalendarStatus::Unreadable, SystemError("Die Kalenderdatei kann nicht gelesen werden", m_path, error)};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        m_parsed.reset();
        return {CalendarStatus::Unreadable, "Die Kalenderdatei '" + m_path + "' ist keine gewöhnliche Datei."};
    }
    // Writers replace the file by rename and every change moves its time: the same file, size and time
    // is the calendar already parsed, which spares the update flow a second parse of a large file.
    if (m_parsed && m_parsed->Is(st)) {
        ::close(fd);
        return {};
    }
    m_parsed.reset();
    auto parsed = std::make_unique<Parsed>();
    parsed->Identify(fd, st);
    std::string text;
    if (!ReadAll(fd, text))
        return {CalendarStatus::Unreadable, SystemError("Die Kalenderdatei kann nicht gelesen werden", m_path, errno)};
    bool settled = false;
    CalendarResult result = ParseCalendar(m_path, text, parsed->calendar, settled);
    if (!result.Ok())
        return result;
    if (settled)
        parsed->text = std::move(text);
    m_parsed = std::move(parsed);
    return {};
}

CalendarResult CCalendarFile::Check() const
{
    CLockFile lock;
    std::string error;
    if (!lock.Acquire(m_path + ".lock", CLockFile::Kind::Shared, 0600, error))
        return {CalendarStatus::Failed, error};
    return Load();
}

CalendarResult CCalendarFile::Find(const std::string& uid, long resubmissionId, CalendarEvent& event) const
{
    if (resubmissionId < 1 || uid.empty())
        return {CalendarStatus::NotFound, {}};
    CLockFile lock;
    std::string error;
    if (!lock.Acquire(m_path + ".lock", CLockFile::Kind::Shared, 0600, error))
        return {CalendarStatus::Failed, error};
    CalendarResult result = Load();
    if (!result.Ok())
        return result;
    icalcomponent* found = FindEvent(m_parsed->calendar.get(), uid, resubmissionId);
    if (!found)
        return {CalendarStatus::NotFound, {}};
    ReadEvent(found, event);
    return {};
}

CalendarResult CCalendarFile::Add(const CalendarEvent& event)
{
    if (event.resubmissionId < 1 || event.uid.empty())
        return {CalendarStatus::Failed, "Ein Termin braucht die Nummer seiner Wiedervorlage und eine UID."};
    return Write(Change::Add, event);
}

CalendarResult CCalendarFile::Update(const CalendarEvent& event)
{
    if (event.resubmissionId < 1 || event.uid.empty())
        return {CalendarStatus::NotFound, {}};
    return Write(Change::Update, event);
}

CalendarResult CCalendarFile::Remove(const std::string& uid, long resubmissionId)
{
    if (resubmissionId < 1 || uid.empty())
        return {CalendarStatus::NotFound, {}};
    CalendarEvent event;
    event.uid = uid;
    event.resubmissionId = resubmissionId;
    return Write(Change::Remove, event);
}

CalendarResult CCalendarFile::Write(Change change, const CalendarEvent& event)
{
    std::string error;
    if (!EnsureFolder(fs::path(m_path).parent_path(), error))
        return {CalendarStatus::Failed, error};
    CLockFile lock;
    if (!lock.Acquire(m_path + ".lock", CLockFile::Kind::Exclusive, 0600, error))
        return {CalendarStatus::Failed, error};

    // The file as it is now, under the lock: another writer may have changed other events since.
    CalendarResult result = Load();
    if (!result.Ok())
        return result;
    icalcomponent* calendar = m_parsed->calendar.get();
    const std::string& text = m_parsed->text;

    // A change of a settled calendar writes the lines of its one event anew and keeps every other line of
    // the text as it was: the whole calendar then needs neither writing out nor reading back to be
    // known clean. The lines of the event stand at [at, at + length) of the text; the changed event is
    // the one whose lines take their place (none when it is removed).
    bool inPlace = false;
    std::size_t at = 0;
    std::size_t length = 0;
    icalcomponent* changed = nullptr;
    switch (change) {
    case Change::Add: {
        if (HasUid(calendar, event.uid))
            return {CalendarStatus::Failed, "Die Kalenderdatei '" + m_path + "' enthält die UID " + event.uid + " schon."};
        icalcomponent* added = icalcomponent_new_vevent();
        icalcomponent_add_property(added, icalproperty_new_uid(event.uid.c_str()));
        icalproperty* id = icalproperty_new_x(std::to_string(event.resubmissionId).c_str());
        icalproperty_set_x_name(id, kIdProperty);
        icalcomponent_add_property(added, id);
        FillEvent(added, event);
        // The calendar's last component: its lines go before the calendar's end.
        icalcomponent_add_component(calendar, added);
        constexpr std::string_view end = "END:VCALENDAR\r\n";
        inPlace = text.ends_with(end);
        at = text.size() - (inPlace ? end.size() : 0);
        changed = added;
        break;
    }
    case Change::Update: {
        icalcomponent* found = FindEvent(calendar, event.uid, event.resubmissionId);
        if (!found)
            return {CalendarStatus::NotFound, {}};
        inPlace = !text.empty() && FindLines(text, found, at, length);
        FillEvent(found, event);
        changed = found;
        break;
    }
    case Change::Remove: {
        icalcomponent* found = FindEvent(calendar, event.uid, event.resubmissionId);
        if (!found)
            return {CalendarStatus::NotFound, {}};
        inPlace = !text.empty() && FindLines(text, found, at, length);
        icalcomponent_remove_component(calendar, found);
        icalcomponent_free(found);
        break;
    }
    }

    // From here the parsed calendar is ahead of the file until the new file is in place.
    std::unique_ptr<Parsed> parsed = std::move(m_parsed);
    std::string out;
    bool settled = false;
    if (inPlace) {
        std::string lines;
        if (!changed || (Serialize(changed, lines) && ReadsBackAlone(m_path, lines))) {
            out.reserve(text.size() - length + lines.size());
            out.append(text, 0, at).append(lines).append(text, at + length);
            settled = true;
        }
    }
    if (!settled) {
        if (!Serialize(calendar, out))
            return {CalendarStatus::Failed, "Die Kalenderdatei '" + m_path + "' kann nicht aufgebaut werden."};
        // The file must read back clean: a calendar that the writer could not write as it was read is
        // left as it is rather than replaced by one that the next change would call damaged.
        Component check{nullptr, icalcomponent_free};
        if (!ParseCalendar(m_path, out, check, settled).Ok())
            return {CalendarStatus::Failed, "Die Kalenderdatei '" + m_path + "' kann nicht geschrieben werden, ohne sie zu beschädigen."};
    }
    // A calendar the user shares keeps its mode. The new file stays open to identify it.
    AtomicFileOptions options;
    options.keepMode = true;
    options.lockedSuffix = ".new"; // one writer at a time holds the lock
    int written = -1;
    if (const AtomicFileResult replaced = ReplaceFileAtomically(m_path, out, options, &written); !replaced.Ok())
        return {CalendarStatus::Failed, replaced.message};
    struct stat st {};
    if (::fstat(written, &st) != 0) {
        ::close(written);
        return {}; // the file is written; the next access reads it afresh
    }
    parsed->Identify(written, st);
    parsed->text = settled ? std::move(out) : std::string();
    m_parsed = std::move(parsed);
    return {};
}
