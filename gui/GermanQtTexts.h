#pragma once
// The programs speak German, Qt's own texts too: the buttons of message boxes ("Abbrechen"), the file
// dialog ("Öffnen", "Suchen in"), the context menus of edit fields. Qt ships them as translation files
// (Debian's qt6-translations-l10n).

// Makes German the locale of dates and of the toolkit's formats, whatever the desktop's language: the
// file dialog's dates, the calendar's month and day names. Call it before the QApplication is made; the
// file dialog takes its dates from the time locale of the environment as the application found it.
// Numbers keep the environment's locale (the programs write their own number texts).
void UseGermanLocale();

// Loads Qt's German texts into the running application (a QApplication must exist). False when the
// translation files are not installed; the program then runs with Qt's English texts.
bool InstallGermanQtTexts();
