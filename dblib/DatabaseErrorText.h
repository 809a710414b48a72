#pragma once
// What of a database driver's message reaches whom: the user reads its German sentence, and whoever has to
// look into a failure reads the driver's own lines (often English, naming the server's internals) in a log,
// with the passwords they may quote masked.

#include <string>

// What a window says of a database failure that has no German sentence of its own: the driver's text is
// often English, and goes into the log only.
inline constexpr const char* kDatabaseErrorLead =
    "Die Datenbank hat einen Fehler gemeldet. Die genaue Meldung des Datenbanktreibers steht im Protokoll des "
    "Programms.";

// The German sentence a driver's message starts with (DriverFailureText), else kDatabaseErrorLead.
std::string DatabaseErrorSentence(const std::string& driverMessage);

// The text with the values of password assignments ("PWD=...", "Password = '...'", case-free, at a word
// start) replaced by "***", for texts that go into a log or a trace file.
std::string MaskPasswords(std::string text);
