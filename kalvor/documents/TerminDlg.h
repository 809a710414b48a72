#pragma once
// CTerminDlg: a resubmission's appointment as it stands in the calendar file, in a small window of its
// own that does not block: the dialog that made the appointment goes on, and the window stays until the
// user closes it (it then deletes itself). The keyword and the calendar file's path are shown wrapped to
// the window's width, a path without blanks anywhere; a keyword longer than six lines (a path longer than twelve) scrolls.
//
// Object names: the window "TerminDlg"; "betreff", "datum", "erinnerung", "notiz", "kalenderdatei" and
// the button "schliessen".
#include "gui/KalvorDialog.h"
#include "platform/calendar/CalendarFile.h"

#include <string>

class CTerminDlg : public CKalvorDialog {
    Q_OBJECT
public:
    // Opens a new window for the event and returns it; it belongs to no other window.
    static CTerminDlg* Show(const CalendarEvent& event, const std::string& file);

private:
    CTerminDlg(const CalendarEvent& event, const std::string& file, QWidget* parent = nullptr);
};
