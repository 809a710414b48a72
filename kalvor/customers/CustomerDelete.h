#pragma once
// Deleting a customer: the rows go through CKundenService::DeleteKunde (kalvor/data/KundenService.h);
// the document folder stays. The customer list, the address dialog and the address list all delete
// customers that way (the latter two by asking the customer list through the application event
// KundeLoeschen), so the rules hold for every road.
#include "platform/CString.h"

class CKalvorDoc;
class QString;
class QWidget;

// The message when a customer is to be deleted while his window is open: the window would otherwise
// write its pages back into rows that no longer exist.
inline constexpr const char* kKundeGeoeffnetText =
    "Der Kunde kann nicht gelöscht werden, solange sein Fenster geöffnet ist. "
    "Bitte schließen Sie zuerst das Kundenfenster.";

// The open customer window of the customer kdId (compared by key, since his names may have changed
// since the window was opened); null when he is not open or there is no main frame.
CKalvorDoc* FindOpenCustomer(int kdId);

// A save of the customer window kdId found that another workstation deleted its customer meanwhile, and
// wrote nothing of him. The user is told once per window in the warning box "kundeGeloeschtBox" over
// parent, under the program's title: "Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz
// gelöscht." Then the window closes without its pages saving anything more: whatever it showed belonged
// to rows that are gone, and saving it would only make them anew.
void KundeAnderswoGeloescht(QWidget* parent, int kdId);

// The open customer windows follow what other workstations did to their customers meanwhile: a window
// shows its customer's names as stored in its title (which the "Fenster" menu lists), and one whose
// customer is gone says so over parent, once, and closes (KundeAnderswoGeloescht). A customer that cannot
// be read is left as he is shown: his window must not close on a failed read.
void FollowOpenCustomers(QWidget* parent);
