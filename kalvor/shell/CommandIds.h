#pragma once
// The command ids of Kalvor's menus, accelerators, dialog bar and popup menus: one home for every number
// a command is known by. The main frame makes its actions under these ids (object names "cmd<id>"), the
// string table keys the commands' prompts by them, and the parts of the program register their windows
// for them (SetCommandHandler).

// Datei
inline constexpr unsigned int ID_DATEI_NEU = 57600;
inline constexpr unsigned int ID_DATEI_OEFFNEN = 57601;   // Ctrl+O, no menu entry
inline constexpr unsigned int ID_DATEI_SPEICHERN = 57603; // Ctrl+S, no menu entry
// The report window's "&Datei" menu.
inline constexpr unsigned int ID_DATEI_SCHLIESSEN = 57602;
inline constexpr unsigned int ID_DATEI_SPEICHERN_UNTER = 57604;
inline constexpr unsigned int ID_DATEI_DRUCKEREINRICHTUNG = 57606; // shown disabled
inline constexpr unsigned int ID_DATEI_DRUCKEN = 57607;            // Ctrl+P
inline constexpr unsigned int ID_DATEI_DRUCKEN_DIREKT = 57608;     // no menu entry
inline constexpr unsigned int ID_DATEI_SEITENANSICHT = 57609;
inline constexpr unsigned int ID_DATEI_BEENDEN = 57665;

// Editing keys without menu entry: they act on the focused field.
inline constexpr unsigned int ID_BEARBEITEN_AUSSCHNEIDEN = 57635;
inline constexpr unsigned int ID_BEARBEITEN_KOPIEREN = 57634;
inline constexpr unsigned int ID_BEARBEITEN_EINFUEGEN = 57637;
inline constexpr unsigned int ID_BEARBEITEN_RUECKGAENGIG = 57643;

// Extras
inline constexpr unsigned int ID_EXTRAS_BETREUER = 32772;
inline constexpr unsigned int ID_EXTRAS_KUNDENARTEN = 32773;
inline constexpr unsigned int ID_EXTRAS_NATIONALITAETEN = 32774;
inline constexpr unsigned int ID_EXTRAS_VERSICHERUNGSGESELLSCHAFTEN = 32776;
inline constexpr unsigned int ID_EXTRAS_PRODUKTE = 32777;
inline constexpr unsigned int ID_EXTRAS_WAEHRUNG = 32778;
inline constexpr unsigned int ID_EXTRAS_KUNDENNUMMER = 32782;
inline constexpr unsigned int ID_EXTRAS_ARBEITSVERHAELTNISSE = 32783;
inline constexpr unsigned int ID_EXTRAS_VERSICHERUNGSSTATUS = 32784;
inline constexpr unsigned int ID_EXTRAS_EINSTELLUNGEN = 32785;
inline constexpr unsigned int ID_EXTRAS_PROGRESSIONSSTAFFELN = 32789;
inline constexpr unsigned int ID_EXTRAS_PROVISION = 32790;
inline constexpr unsigned int ID_EXTRAS_FONDS = 32791;
inline constexpr unsigned int ID_EXTRAS_SYNCHRONISATION = 32792;
inline constexpr unsigned int ID_EXTRAS_PASSWORT_AENDERN = 32799;
inline constexpr unsigned int ID_EXTRAS_HIERARCHIE_STUFEN = 32801;

// Ansicht
inline constexpr unsigned int ID_ANSICHT_SYMBOLLEISTE = 59392;
inline constexpr unsigned int ID_ANSICHT_STATUSLEISTE = 59393;

// Fenster
inline constexpr unsigned int ID_FENSTER_SYMBOLE_ANORDNEN = 57649;
inline constexpr unsigned int ID_FENSTER_UEBERLAPPEND = 57650;
inline constexpr unsigned int ID_FENSTER_NEBENEINANDER = 57651;

// "?"
inline constexpr unsigned int ID_HILFE_INFO = 57664;
inline constexpr unsigned int ID_HILFE_HILFE = 32786;
inline constexpr unsigned int ID_HILFE_README = 32802;

// The buttons of the dialog bar below the toolbar.
inline constexpr unsigned int ID_DIALOGLEISTE_ADRESSEN = 1000;
inline constexpr unsigned int ID_DIALOGLEISTE_WIEDERVORLAGEN = 1002;
inline constexpr unsigned int ID_DIALOGLEISTE_TELEFONBUCH = 1003;
inline constexpr unsigned int ID_DIALOGLEISTE_POSTAUSGANG = 1006;
inline constexpr unsigned int ID_DIALOGLEISTE_AUSWERTUNGEN = 1715;

// The popup menu of the customer list, and its submenu "Druckvorlagen".
inline constexpr unsigned int ID_KUNDENLISTE_OEFFNEN = 102;
inline constexpr unsigned int ID_KUNDENLISTE_SCHLIESSEN = 103;
inline constexpr unsigned int ID_KUNDENLISTE_ALLE_SCHLIESSEN = 104;
inline constexpr unsigned int ID_KUNDENLISTE_LOESCHEN = 105;
inline constexpr unsigned int ID_KUNDENLISTE_DOKUMENTENVERWALTUNG = 32798;
inline constexpr unsigned int ID_DRUCKVORLAGEN_KUNDENDATEN = 342;
inline constexpr unsigned int ID_DRUCKVORLAGEN_VERTRAGSSPIEGEL = 343;
