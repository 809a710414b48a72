#pragma once
// The programs speak German, Qt's own texts too: the buttons of message boxes ("Abbrechen"), the file
// dialog ("Öffnen", "Suchen in"), the context menus of edit fields. Qt ships them as translation files
// (Debian's qt6-translations-l10n).

// Loads Qt's German texts into the running application (a QApplication must exist). False when the
// translation files are not installed; the program then runs with Qt's English texts.
bool InstallGermanQtTexts();
