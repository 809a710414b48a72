#pragma once
// What happened in one window that windows of other parts of the program follow. A page or dialog emits;
// the main frame and the lists listen, so that nobody below the shell calls up into the frame. The
// connections are direct: when an emit returns, every listener has acted.
#include "platform/CString.h"

#include <QObject>

class CAppEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A customer's data were saved; neu: he was inserted just now (the customer list reads again).
    void KundeGespeichert(int kdId, bool neu);
    // A customer's window closed: the customer list no longer shows him as open. kdIdText is his id as it
    // stood in the window's key (empty for a customer never saved).
    void KundeGeschlossen(const CString& vorname, const CString& nachname, const CString& kdIdText);
    // Asks the customer list to delete the customer by its rules: not while his window is open, and it
    // says why when it cannot. Once the emit returns he is gone or stays for the reason shown.
    void KundeLoeschen(int kdId);
    // The customer's rows have been deleted.
    void KundeGeloescht(int kdId);
    // A dialog of the customer kdId (a contract, a resubmission) found that another workstation deleted him
    // and has told its user so: his window closes without asking or saving anything more.
    void KundeAnderswoGeloescht(int kdId);
    // A resubmission was added, changed or deleted: open resubmission lists read again.
    void WiedervorlagenGeaendert();
    // The database connection was lost and is back: open windows read what they show again.
    void Wiederverbunden();
    // The options were stored (OK in the options dialog): open windows that use them take them again.
    void EinstellungenGeaendert();
};

// The program's one event hub.
CAppEvents& AppEvents();
