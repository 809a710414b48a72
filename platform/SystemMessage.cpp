/*
 * Turns an errno value into a German sentence in two steps: a fixed table is asked first, and a
 * number it lacks goes on to the C library, which decides whether it is a system error at all. A
 * known number then gets a generic sentence, an unknown one the empty text. The result depends on
 * the argument alone; errno itself is not read.
 */
#include "platform/SystemMessage.h"

#include <cerrno>
#include <cstring>

namespace {

// The sentences are string literals, which live as long as the program, so the pointer needs no
// freeing.
const char* GermanText(int number)
{
    // Each case value may occur once: on Linux EWOULDBLOCK equals EAGAIN and ENOTSUP equals
    // EOPNOTSUPP, so a further case for either name would not compile.
    switch (number) {
    // Files and folders.
    case ENOENT:
        return "Die Datei oder der Ordner wurde nicht gefunden.";
    case EACCES:
    case EPERM:
        return "Zugriff verweigert.";
    case EEXIST:
        return "Die Datei oder der Ordner ist bereits vorhanden.";
    case ENOSPC:
        return "Auf dem Datenträger ist nicht genügend Speicherplatz vorhanden.";
    case EDQUOT:
        return "Der zugeteilte Speicherplatz auf dem Datenträger ist aufgebraucht.";
    case EROFS:
        return "Das Dateisystem ist schreibgeschützt.";
    case ENOTDIR:
        return "Ein Teil des Pfades ist kein Ordner.";
    case EISDIR:
        return "Der Pfad ist ein Ordner.";
    case ENOTEMPTY:
        return "Der Ordner ist nicht leer.";
    case EBUSY:
        return "Die Datei oder der Ordner wird gerade verwendet.";
    case ETXTBSY:
        return "Die Programmdatei wird gerade verwendet.";
    case ENAMETOOLONG:
        return "Der Dateiname ist zu lang.";
    case ELOOP:
        return "Der Pfad enthält zu viele symbolische Verknüpfungen.";
    case EIO:
        return "Ein-/Ausgabefehler.";
    // The process's own limit on open files and the system-wide one share a sentence.
    case EMFILE:
    case ENFILE:
        return "Es sind zu viele Dateien geöffnet.";
    case EXDEV:
        return "Die Datei kann nicht auf ein anderes Dateisystem verschoben werden.";
    case EFBIG:
        return "Die Datei ist zu groß.";
    case ESTALE:
        return "Die Datei auf dem Server ist nicht mehr erreichbar.";
    case ENOEXEC:
        return "Die Datei ist kein ausführbares Programm.";
    case ENODEV:
    case ENXIO:
        return "Das Gerät ist nicht vorhanden.";
    // The network.
    case ETIMEDOUT:
        return "Die Zeit für die Verbindung ist abgelaufen.";
    case ECONNREFUSED:
        return "Die Verbindung wurde abgelehnt.";
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return "Der Rechner ist nicht erreichbar.";
    case ENETUNREACH:
        return "Das Netzwerk ist nicht erreichbar.";
    case ENETDOWN:
        return "Das Netzwerk ist nicht verfügbar.";
    case EADDRINUSE:
        return "Die Adresse wird bereits verwendet.";
    case EADDRNOTAVAIL:
        return "Die angeforderte Adresse kann nicht zugewiesen werden.";
    case EPIPE:
        return "Die Gegenstelle hat die Verbindung beendet.";
    case ECONNRESET:
        return "Die Verbindung wurde von der Gegenstelle zurückgesetzt.";
    case ECONNABORTED:
        return "Die Verbindung wurde abgebrochen.";
    case ENOTCONN:
        return "Es besteht keine Verbindung.";
    // The process and its resources.
    case ENOMEM:
        return "Nicht genügend Arbeitsspeicher.";
    case EINVAL:
        return "Ungültiger Wert.";
    case EAGAIN:
        return "Die Ressource ist vorübergehend nicht verfügbar.";
    case EINTR:
        return "Der Vorgang wurde unterbrochen.";
    case ECANCELED:
        return "Der Vorgang wurde abgebrochen.";
    case EOPNOTSUPP:
        return "Der Vorgang wird nicht unterstützt.";
    case ESRCH:
        return "Der Prozess wurde nicht gefunden.";
    // Null tells SystemMessageText to go on to the generic form.
    default:
        return nullptr;
    }
}

} // namespace

std::string SystemMessageText(int number)
{
    // The C library describes 0 too ("Success"), so without this check 0 would come out as
    // "Systemfehler 0.".
    if (number == 0)
        return std::string();
    if (const char* text = GermanText(number))
        return text;
    // A number the system has no text for is none of its own (a database's code, the programs' -1).
    if (!strerrordesc_np(number))
        return std::string();
    // EDOM, 33 on Linux, has no case in the table but is known to the C library: "Systemfehler
    // 33.".
    return "Systemfehler " + std::to_string(number) + ".";
}
