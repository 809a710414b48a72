#pragma once
// The customer's document folder: "<InstallDir>/Dokumente/<Nachname>_<Vorname>_<Kundennummer>".
//
// Every window that opens, creates or renames a customer folder gets its name here, so that they all
// find the same folder. Names and numbers are the user's text, so the name is made one safe path
// component: it can never reach outside "Dokumente", hide itself or break a file server's rules. The
// program never changes its working directory into the folder; callers use the absolute path.
#include <QString>

// The character that stands for anything a folder name may not hold.
inline constexpr char16_t kFolderNameReplacement = u'-';

// The folder's name: Nachname + "_" + Vorname + "_" + Kundennummer, each part trimmed of surrounding
// blanks and in composed Unicode form (so that one name typed two ways names one folder). Then:
//   - "/", "\" and the characters a Windows file server refuses (: * ? " < > |), control and
//     formatting characters (line breaks, direction overrides) become kFolderNameReplacement;
//   - a run of dots becomes one dot, so ".." never appears; a leading dot is replaced;
//   - trailing dots and blanks are replaced (a file server drops them, and two names would meet);
//   - the names are shortened, the longer one first, until the name fits 255 bytes in UTF-8; the
//     number is never shortened.
QString CustomerFolderName(const QString& nachname, const QString& vorname, const QString& kundennummer);

// GetInstallDir() + "/Dokumente"; empty while no installation folder is set, so that nothing is ever
// created at the file system's root.
QString DocumentsFolderPath();

// DocumentsFolderPath() + "/" + CustomerFolderName(...); empty while no installation folder is set.
QString CustomerFolderPath(const QString& nachname, const QString& vorname, const QString& kundennummer);

// Creates the customer's folder when it is missing: one level only, since "Dokumente" is the office's
// shared folder and a missing one means it is not mounted; a folder made in its place would hide the
// documents from every other workstation. True when the folder exists afterwards.
bool CreateCustomerFolder(const QString& nachname, const QString& vorname, const QString& kundennummer);

enum class FolderRename {
    Renamed,      // the old folder now has the new name
    Unchanged,    // both numbers give the same name
    NoFolder,     // there is no folder under the old name (or no installation folder): nothing to do
    TargetExists, // a folder of the new name exists already; both are left as they are
    Failed,       // the file system refused the rename
};

// Renames the folder of a customer whose number changed from oldNumber to newNumber. An existing folder
// of the new name is never replaced or merged into.
FolderRename RenameCustomerFolder(const QString& nachname, const QString& vorname, const QString& oldNumber,
                                  const QString& newNumber);
