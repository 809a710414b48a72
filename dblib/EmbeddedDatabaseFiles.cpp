/*
 * Finds the database file behind an embedded-engine data source and looks for anything but a
 * regular file at the names the engine would open.
 */
#include "dblib/EmbeddedDatabaseFiles.h"

#include "dblib/DataSources.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

std::string EmbeddedDatabaseFile(const std::string& dataSource)
{
    std::string driver = GetDataSourceValue(dataSource, "Driver");
    // Upper-casing makes the search case-free: "SQLite3" becomes "SQLITE3" and matches, as would a
    // library path containing that word.
    std::transform(driver.begin(), driver.end(), driver.begin(), [](unsigned char c) { return std::toupper(c); });
    return driver.find("SQLITE") != std::string::npos ? GetDataSourceValue(dataSource, "Database") : std::string();
}

std::string ForeignDatabaseFileText(const std::string& databaseFile)
{
    if (databaseFile.empty())
        return {};
    // The empty suffix comes first, so the database file itself is tested before its side files.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string path = databaseFile + suffix;
        const int fd = OpenRegularFile(path, O_RDONLY);
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        // Absent, or not to be read for another reason: the engine says what keeps it from the file.
        if (IsForeignFileError(errno))
            return ForeignFileText(path, errno, "die Datenbank " + databaseFile + " wird nicht geöffnet, solange es dort liegt");
    }
    return {};
}
