#pragma once
// The box of a settings write that failed: captioned "Fehler", the problem as SaveSettings gives it (the
// file that could not be written, and why) and after it what follows for the user. OK only.
//
// Object name of the box: "settingsNotSavedBox".
#include "platform/CString.h"

#include <QString>

class QWidget;

// Shows the box modally over parent (may be null).
void ShowSettingsNotSaved(QWidget* parent, const CString& problem, const QString& consequence);
