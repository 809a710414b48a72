#pragma once
// lodrin, the certificate importer. Three ways to start it:
//     lodrin <file>        imports the security certificate and says the outcome in a box
//     lodrin               registers the certificate file type for the desktop, so that opening a ".dbc"
//                          file starts lodrin with it (Setup starts it so once, without a window)
//     lodrin -unregister   removes that registration again
// The registration lies below KALVOR_SETUP_ROOT when it is set (an installation below a root folder), else
// in the system's data folder for the administrator and in the user's own for anybody else.

#include "platform/CString.h"

#include <string>
#include <vector>

// Imports the certificate at path into the machine registry store. The German text for the box goes to
// message; true when the certificate was imported.
bool ImportCertificateFile(const CString& path, CString& message);

// The data folder the registration goes to.
std::string LodrinDataFolder();
// Registers the file type with importerPath as the program that opens it; false with a German reason.
bool RegisterCertificateType(const std::string& importerPath, std::string& error);
bool UnregisterCertificateType(std::string& error);

// The program with its arguments (without the program name): the exit code. An import shows its box
// (information on success, warning otherwise); registering and its removal show none and write a failure
// to the standard error output.
int RunLodrin(const std::vector<std::string>& arguments);
