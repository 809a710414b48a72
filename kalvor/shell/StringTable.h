#pragma once
// The program's string table: every text that the program loads by number, and the prompts of its menu
// commands (text before "\n": the status bar's prompt; after it: the toolbar button's tooltip).

#include "platform/CString.h"

// The text of the program's string table with the id; "Text konnte nicht geladen werden!" when there is none.
CString LoadStr(unsigned int id);
// The string table itself: the text of the id, or null.
const char* FindStringTableText(unsigned int id);
