#pragma once
// A file type made known to the desktop: a shared-mime-info package that names the type and its file name
// pattern, and a desktop entry of the program that opens files of it. Both lie below one data folder (the
// XDG data folder of the system or of the user); after each change the desktop's caches of that folder
// are brought up to date by update-mime-database and update-desktop-database.

#include "platform/DesktopEntry.h"

#include <string>

struct FileTypeRegistration {
    std::string mimeType;    // "application/x-..."
    std::string description; // the type's name as the file manager shows it
    std::string pattern;     // "*.ext"
    std::string packageName; // the package's file name without ".xml" (below mime/packages)
    std::string desktopId;   // the entry's file name without ".desktop" (below applications)
    DesktopEntry handler;    // the program that opens a file; its MimeType is set from mimeType
};

// The data folder for a registration: root + "/usr/local/share" when root is given (an installation below
// a root folder, or the system's when root is "/"); without a root the system's "/usr/local/share" for the
// administrator, else the user's own ($XDG_DATA_HOME, else ~/.local/share).
std::string FileTypeDataFolder(const std::string& root);

// The paths of the two files below dataFolder.
std::string MimePackagePath(const FileTypeRegistration& type, const std::string& dataFolder);
std::string HandlerEntryPath(const FileTypeRegistration& type, const std::string& dataFolder);

// Writes both files (mode 0644, replacing older ones) and updates the caches. False with a German reason
// in error when a file cannot be written or a cache tool fails; the files written stay.
bool RegisterFileType(const FileTypeRegistration& type, const std::string& dataFolder, std::string& error);
// Removes both files and updates the caches of the folders that exist. True when neither file is left
// and the tools succeeded; a missing file is no failure.
bool UnregisterFileType(const FileTypeRegistration& type, const std::string& dataFolder, std::string& error);

// Removes the desktop's caches below dataFolder that describe nothing any more, with the folders they leave
// empty: the whole "mime" folder when its "packages" folder holds no package (everything else in it is made
// from the packages), and "applications/mimeinfo.cache" when no desktop entry is left below "applications".
// For an uninstall, after its last registration and shortcut went.
void RemoveUnusedFileTypeCaches(const std::string& dataFolder);
