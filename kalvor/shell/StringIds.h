#pragma once
// The ids of Kalvor's string table (StringTable.cpp): one home for every number a text is loaded by, so
// that no window declares "FEHLER" as a number of its own. Load a text with LoadStr(kText...). The
// command prompts are keyed by the command ids (CommandIds.h) instead.

// The program
inline constexpr unsigned int kTextFrameTitle = 128;       // "Kalvor": the main frame's own title
inline constexpr unsigned int kTextDocumentTemplate = 129; // the document template's string
inline constexpr unsigned int kTextSocketsFailed = 339;    // "Windows sockets initialization failed."
inline constexpr unsigned int kTextDatabasePane = 340;     // "Netzwerk-Datenbank (Stamm)": sizes the status bar's database pane
inline constexpr unsigned int kTextAppTitle = 57344;       // "Kalvor": the caption of message boxes without a caption of their own
inline constexpr unsigned int kTextIdle = 57345;           // "Bereit": the status bar's message pane when idle

// The status bar's lock indicators
inline constexpr unsigned int kTextIndicatorCaps = 59137;   // "UF"
inline constexpr unsigned int kTextIndicatorNum = 59138;    // "NUM"
inline constexpr unsigned int kTextIndicatorScroll = 59139; // "RF"

// Captions of message boxes
inline constexpr unsigned int kTextErrorCaption = 61217;   // "FEHLER"
inline constexpr unsigned int kTextAchtungCaption = 61218; // "ACHTUNG"
inline constexpr unsigned int kTextHinweisCaption = 61226; // "HINWEIS"

// A failed database operation of a window (TableErrorBox.h adds "Tabelle: " and the table)
inline constexpr unsigned int kTextReadFailed = 61220;   // "Es konnten keine Daten aus der Tabelle gelesen werden: "
inline constexpr unsigned int kTextUpdateFailed = 61221; // "Tabelle konnte nicht aktualisiert werden:"
inline constexpr unsigned int kTextDeleteFailed = 61222; // "Tabelle konnte nicht gelöscht werden"
inline constexpr unsigned int kTextNewIdFailed = 61223;  // "Ermittlung der neuen ID nach einem Insert schlug fehl:"
inline constexpr unsigned int kTextInsertFailed = 61224; // "Es konnten keine neuen Daten eingetragen werden"

// Messages
inline constexpr unsigned int kTextAnsprechpartnerWaehlen = 61225; // "Bitte erst Ansprechpartner auswählen"
inline constexpr unsigned int kTextBetreuerEntfernt = 61227;       // "Der Betreuer wird nur aus der Liste entfernt, ..."
inline constexpr unsigned int kTextTelefonbuchLeer = 61232;        // "Es wurde kein Eintrag im Telefonbuch gefunden"
inline constexpr unsigned int kTextNotPositive = 61234;            // "Eingegebener Wert muss numerisch und > 0  sein"
inline constexpr unsigned int kTextSelectRow = 61235;              // "Bitte erst eine Zeile selektieren"
inline constexpr unsigned int kTextOleInitFailed = 61238;          // "Fehler bei der OLE-Initialisierung. ..."
