#pragma once
// COutlookKalender: the resubmissions' appointments in the user's calendar file (the Outlook section of
// the settings names what to do; Outlook\CalendarFile in the user's own scope names the file, see
// Settings.h). Each resubmission may have one all-day event there, found by the UID that the resubmission
// row keeps and by the resubmission's number (platform/calendar/CalendarFile.h).
//
// The client works on one item at a time, as the resubmission dialog's three flows use it: Connect, then
// CreateAppointment or FindAppointment makes the current item, its values are set, Save writes it and
// Display shows it; Delete removes it.
//
// Nothing here shows a message: the calendar follows the resubmissions, and a file that cannot be used
// must not stop the dialog's own work. What fails is written to the program log (a file that cannot be
// read is named there and left as it is, never overwritten).
#include "platform/CString.h"
#include "platform/OleDateTime.h"
#include "platform/calendar/CalendarFile.h"

#include <memory>

class COutlookKalender {
public:
    COutlookKalender();
    virtual ~COutlookKalender();
    COutlookKalender(const COutlookKalender&) = delete;
    COutlookKalender& operator=(const COutlookKalender&) = delete;

    // Opens the user's calendar file; true when it can be read (a missing or empty file is an empty
    // calendar). False, logged, when it cannot.
    bool Connect();
    // A new item for the resubmission, the current item from now on; returns its UID, a fresh random
    // UUID, for the resubmission row. Empty (no item) before Connect or for a number below 1.
    CString CreateAppointment(long wdId);
    // The event of the resubmission with this UID becomes the current item; false when there is none
    // (also for an empty UID, a number below 1 and an event whose number was changed by hand).
    bool FindAppointment(long wdId, const CString& uid);
    // Gives up the current item and the file.
    void Release();

    // The current item's values; every appointment lasts the whole day.
    void SetSubject(const CString& subject);
    void SetBody(const CString& body);
    void SetStart(const COleDateTime& start);
    // A reminder minutes before the start, or none.
    void SetReminder(bool reminder, int minutes);
    // Writes the current item into the file: a new one is added, a found one rewritten. False (logged)
    // when it could not be written, or when a found one has gone from the file meanwhile.
    bool Save();
    // Opens the current item in a small window of its own that does not block (the dialog goes on).
    void Display();
    // Removes the current item from the file; false (logged when it failed) when it could not.
    bool Delete();

    bool HasItem() const { return m_bHasItem; }
    const CalendarEvent& GetItem() const { return m_item; }

private:
    void Log(const CalendarResult& result) const;

    std::unique_ptr<CCalendarFile> m_file;
    CalendarEvent m_item;
    bool m_bHasItem = false;
    bool m_bNew = false;
};

// The flows that the resubmission dialog runs after its own database work, each on a client of its own
// and only when Outlook\CreateAppointment is on and the file can be read.
//
// After a resubmission was inserted: its event with keyword, note and due date, the reminder of the
// settings, shown when Outlook\ShowAppointment is on. Returns the event's UID for the resubmission row;
// empty when none was made.
CString CreateResubmissionAppointment(long wdId, const CString& stWort, const CString& notiz,
                                      const COleDateTime& erledigenBis);
// After a stored resubmission was changed: its event gets the current values; a resubmission without one
// gets none. Not shown.
void UpdateResubmissionAppointment(long wdId, const CString& uid, const CString& stWort, const CString& notiz,
                                   const COleDateTime& erledigenBis);
// After a resubmission was deleted: its event goes.
void DeleteResubmissionAppointment(long wdId, const CString& uid);
