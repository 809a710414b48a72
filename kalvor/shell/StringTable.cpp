/*
 * Looks up the program's fixed texts by number in a constant table. FindStringTableText searches
 * it by halving and answers null for an unknown id; LoadStr builds on that and puts a fallback
 * sentence in place of null. The ids come from both StringIds.h and CommandIds.h and share one
 * range of numbers, so the rows of the two are mixed and their order is checked when the program
 * is built.
 */
#include "kalvor/shell/StringTable.h"

#include "kalvor/shell/CommandIds.h"
#include "kalvor/shell/StringIds.h"

#include <algorithm>
#include <iterator>

namespace {

// The text points to a string literal, so what FindStringTableText returns stays valid for the
// whole run and is not freed.
struct StringEntry {
    unsigned int id;
    const char* text;
};

// Sorted by id.
constexpr StringEntry kStrings[] = {
    {kTextFrameTitle, "Kalvor"},
    {kTextDocumentTemplate, "\nKunde\nKunde\nKalvor Datei (*.psn)\n.psn\nKalvor.Document\nKalvor Document"},
    {kTextSocketsFailed, "Windows sockets initialization failed."},
    {kTextDatabasePane, "Netzwerk-Datenbank (Stamm)"},
    {ID_EXTRAS_KUNDENARTEN, "Kundenarten bearbeiten"},
    {ID_EXTRAS_NATIONALITAETEN, "Nationalitäten bearbeiten"},
    {ID_EXTRAS_VERSICHERUNGSGESELLSCHAFTEN, "Versicherungsgesellschaften bearbeiten"},
    {ID_EXTRAS_PRODUKTE, "Produkte bearbeiten"},
    {ID_EXTRAS_WAEHRUNG, "Währungen bearbeiten"},
    {ID_EXTRAS_KUNDENNUMMER, "Eintragen der Kundennummer"},
    {ID_EXTRAS_ARBEITSVERHAELTNISSE, "Eintragen von Arbeitsverhältnissen"},
    {ID_EXTRAS_VERSICHERUNGSSTATUS, "Eintragen von Versicherungsstati"},
    {ID_EXTRAS_PROVISION, "Provisionsberechnung"},
    {ID_EXTRAS_SYNCHRONISATION, "Öffnet das Fenster für die Synchronisation"},
    {ID_EXTRAS_PASSWORT_AENDERN, "Hier können Sie Ihr Passwort ändern."},
    {ID_EXTRAS_HIERARCHIE_STUFEN, "Eingeben der Hierarchie-Stufen"},
    {ID_HILFE_README, "Öffnen des Readme-Files"},
    {kTextAppTitle, "Kalvor"},
    {kTextIdle, "Bereit"},
    {ID_DATEI_NEU, "Erstellt ein neues Dokument.\nNeu"},
    {ID_DATEI_SCHLIESSEN, "Schließt das aktive Dokument.\nSchließen"},
    {ID_DATEI_SPEICHERN, "Speichert das aktive Dokument.\nSpeichern"},
    {ID_DATEI_SPEICHERN_UNTER, "Speichert das aktive Dokument unter einem neuen Namen.\nSpeichern unter"},
    {ID_DATEI_DRUCKEREINRICHTUNG, "Ändert die Drucker- und die Druckoptionen.\nDruckereinrichtung"},
    {ID_DATEI_DRUCKEN, "Druckt das aktive Dokument.\nDrucken"},
    {ID_DATEI_DRUCKEN_DIREKT, "Druckt das aktive Dokument ohne Rückfrage.\nDrucken"},
    {ID_DATEI_SEITENANSICHT, "Zeigt ganze Seiten an.\nSeitenansicht"},
    {ID_FENSTER_SYMBOLE_ANORDNEN, "Ordnet die Symbole im unteren Bereich des Fensters an.\nSymbole anordnen"},
    {ID_FENSTER_UEBERLAPPEND, "Ordnet die Fenster überlappend an.\nÜberlappende Fenster"},
    {ID_FENSTER_NEBENEINANDER, "Ordnet die Fenster nebeneinander an.\nFenster nebeneinander"},
    {ID_HILFE_INFO, "Zeigt Programminformationen, Versionsnummer und Copyright an.\nInfo"},
    {ID_DATEI_BEENDEN, "Verläßt die Anwendung; fragt, ob Dokumente gespeichert werden sollen.\nBeenden"},
    {kTextIndicatorCaps, "UF"},
    {kTextIndicatorNum, "NUM"},
    {kTextIndicatorScroll, "RF"},
    {ID_ANSICHT_SYMBOLLEISTE, "Blendet die Symbolleiste ein oder aus.\nSymbolleiste ein-/ausschalten"},
    {ID_ANSICHT_STATUSLEISTE, "Blendet die Statusleiste ein oder aus.\nStatusleiste ein-/ausschalten"},
    {kTextErrorCaption, "FEHLER"},
    {kTextAchtungCaption, "ACHTUNG"},
    {kTextReadFailed, "Es konnten keine Daten aus der Tabelle gelesen werden: "},
    {kTextUpdateFailed, "Tabelle konnte nicht aktualisiert werden:"},
    {kTextDeleteFailed, "Tabelle konnte nicht gelöscht werden"},
    {kTextNewIdFailed, "Ermittlung der neuen ID nach einem Insert schlug fehl:"},
    {kTextInsertFailed, "Es konnten keine neuen Daten eingetragen werden"},
    {kTextAnsprechpartnerWaehlen, "Bitte erst Ansprechpartner auswählen"},
    {kTextHinweisCaption, "HINWEIS"},
    {kTextBetreuerEntfernt, "Der Betreuer wird nur aus der Liste entfernt, nicht aus der Tabelle der Personen !"},
    {kTextTelefonbuchLeer, "Es wurde kein Eintrag im Telefonbuch gefunden"},
    {kTextNotPositive, "Eingegebener Wert muss numerisch und > 0  sein"},
    {kTextSelectRow, "Bitte erst eine Zeile selektieren"},
    {kTextOleInitFailed, "Fehler bei der OLE-Initialisierung. Überprüfen Sie, ob die OLE-Bibliotheken in der richtigen Version "
            "vorliegen."},
};

// Compares each row with the one before it, hence the start at 1. Equal ids fail as well as
// falling ones: 128 before 129 passes, a second 129 would not.
constexpr bool SortedById()
{
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    return true;
}
// The search below could miss entries in an unsorted table, so a new row in the wrong place, or a
// changed id, stops the build instead of losing a text at run time.
static_assert(SortedById(), "the string table must stay sorted by id");

} // namespace

const char* FindStringTableText(unsigned int id)
{
    const auto* end = std::end(kStrings);
    // Finds the first row whose id is not below the wanted one. For 130 that is the row of 339,
    // the next after 129; the ids differ, so the answer is null.
    const auto* found =
        std::lower_bound(std::begin(kStrings), end, id, [](const StringEntry& e, unsigned int key) { return e.id < key; });
    // The test against end comes first, because an id above the last row yields end, which must
    // not be dereferenced.
    return found != end && found->id == id ? found->text : nullptr;
}

CString LoadStr(unsigned int id)
{
    const char* text = FindStringTableText(id);
    // An unknown id gives a visible sentence and no error; a caller that must tell the two apart
    // uses FindStringTableText.
    return CString(text ? text : "Text konnte nicht geladen werden!");
}
