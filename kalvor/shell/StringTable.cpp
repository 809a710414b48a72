#include "kalvor/shell/StringTable.h"

#include <algorithm>
#include <iterator>

namespace {

struct StringEntry {
    unsigned int id;
    const char* text;
};

// Sorted by id.
constexpr StringEntry kStrings[] = {
    {128, "Kalvor"},
    {129, "\nKunde\nKunde\nKalvor Datei (*.psn)\n.psn\nKalvor.Document\nKalvor Document"},
    {339, "Windows sockets initialization failed."},
    {340, "Netzwerk-Datenbank (Stamm)"},
    {32773, "Kundenarten bearbeiten"},
    {32774, "Nationalitäten bearbeiten"},
    {32776, "Versicherungsgesellschaften bearbeiten"},
    {32777, "Produkte bearbeiten"},
    {32778, "Währungen bearbeiten"},
    {32782, "Eintragen der Kundennummer"},
    {32783, "Eintragen von Arbeitsverhältnissen"},
    {32784, "Eintragen von Versicherungsstati"},
    {32790, "Provisionsberechnung"},
    {32792, "Öffnet das Fenster für die Synchronisation"},
    {32799, "Hier können Sie Ihr Passwort ändern."},
    {32801, "Eingeben der Hierarchie-Stufen"},
    {32802, "Öffnen des Readme-Files"},
    {57344, "Kalvor"},
    {57345, "Bereit"},
    {57600, "Erstellt ein neues Dokument.\nNeu"},
    {57649, "Ordnet die Symbole im unteren Bereich des Fensters an.\nSymbole anordnen"},
    {57650, "Ordnet die Fenster überlappend an.\nÜberlappende Fenster"},
    {57651, "Ordnet die Fenster nebeneinander an.\nFenster nebeneinander"},
    {57664, "Zeigt Programminformationen, Versionsnummer und Copyright an.\nInfo"},
    {57665, "Verläßt die Anwendung; fragt, ob Dokumente gespeichert werden sollen.\nBeenden"},
    {59137, "UF"},
    {59138, "NUM"},
    {59139, "RF"},
    {59392, "Blendet die Symbolleiste ein oder aus.\nSymbolleiste ein-/ausschalten"},
    {59393, "Blendet die Statusleiste ein oder aus.\nStatusleiste ein-/ausschalten"},
    {61217, "FEHLER"},
    {61218, "ACHTUNG"},
    {61220, "Es konnten keine Daten aus der Tabelle gelesen werden: "},
    {61221, "Tabelle konnte nicht aktualisiert werden:"},
    {61222, "Tabelle konnte nicht gelöscht werden"},
    {61223, "Ermittlung der neuen ID nach einem Insert schlug fehl:"},
    {61224, "Es konnten keine neuen Daten eingetragen werden"},
    {61225, "Bitte erst Ansprechpartner auswählen"},
    {61226, "HINWEIS"},
    {61232, "Es wurde kein Eintrag im Telefonbuch gefunden"},
    {61234, "Eingegebener Wert muss numerisch und > 0  sein"},
    {61238, "Fehler bei der OLE-Initialisierung. Überprüfen Sie, ob die OLE-Bibliotheken in der richtigen Version "
            "vorliegen."},
};

constexpr bool SortedById()
{
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    return true;
}
static_assert(SortedById(), "the string table must stay sorted by id");

} // namespace

const char* FindStringTableText(unsigned int id)
{
    const auto* end = std::end(kStrings);
    const auto* found =
        std::lower_bound(std::begin(kStrings), end, id, [](const StringEntry& e, unsigned int key) { return e.id < key; });
    return found != end && found->id == id ? found->text : nullptr;
}

CString LoadStr(unsigned int id)
{
    const char* text = FindStringTableText(id);
    return CString(text ? text : "Text konnte nicht geladen werden!");
}
