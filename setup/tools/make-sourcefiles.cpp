// Makes the prepared databases of the installation sources at build time:
//
//   make-sourcefiles <schema folder> <output folder>
//
// writes <output>/Kalvor.db from the scripts of the schema folder and <output>/<version>/Briefvorlage.db,
// the letter-template database, from those of its "letters" folder, for every word processor version the
// installation offers. Each file is made on a data source of a private ODBC configuration (the machine's
// data sources are never touched), then copied by the engine into a compact file in rollback-journal mode,
// which opens from a read-only medium too. A file is replaced only once its new version is complete.

#include "dblib/DataSources.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSync.h"
#include "dblib/SQLErrorInfo.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kBuildDsn = "KALV_SourceFiles";
constexpr const char* kLetterVersions[] = {"97", "2K", "XP", "2003", "2007"};

void RemoveFileSet(const fs::path& path)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(path.string() + suffix, ignored);
}

// A private ODBC configuration in folder: the machine's driver list, empty data source files.
bool PrivateOdbc(const fs::path& folder)
{
    std::error_code code;
    fs::copy_file("/etc/odbcinst.ini", folder / "odbcinst.ini", code);
    if (code) {
        std::cerr << "make-sourcefiles: /etc/odbcinst.ini: " << code.message() << "\n";
        return false;
    }
    std::ofstream(folder / "odbc.ini").flush();
    std::ofstream(folder / "user-odbc.ini").flush();
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder / "user-odbc.ini").c_str(), 1);
    return true;
}

void PrintErrors(CResultset& errors)
{
    while (errors.MoveNext()) {
        std::cerr << "  ";
        for (int column = 1; column <= errors.GetColumnCount(); ++column)
            std::cerr << (column > 1 ? " | " : "") << errors.GetString(column, "");
        std::cerr << "\n";
    }
}

// Runs the scripts of schema on a new database file work.
bool MakeDatabase(const fs::path& schema, const fs::path& work)
{
    RemoveFileSet(work);
    if (ListSchemaScripts(schema.string()).empty()) {
        std::cerr << "make-sourcefiles: no scripts in " << schema << "\n";
        return false;
    }
    if (!CreateAccessDataSource(kBuildDsn, "Kalvor Installationsquellen", work.string(), "")) {
        std::cerr << "make-sourcefiles: the data source for " << work << " cannot be written\n";
        return false;
    }
    CSQLDatabase db;
    if (db.Connect(kBuildDsn, "", "") != 0) {
        std::unique_ptr<CSQLErrorInfo> error(db.GetErrorRecord());
        std::cerr << "make-sourcefiles: " << work << " cannot be opened: " << error->text << "\n";
        return false;
    }
    CResultset errors;
    const short code = CreatePreparedDatabase(db, schema.string(), &errors);
    db.Close();
    if (code != 0) {
        std::cerr << "make-sourcefiles: the scripts of " << schema << " failed (" << code << "):\n";
        PrintErrors(errors);
        return false;
    }
    return true;
}

// Copies work into target by the engine, replacing target only once the copy is complete.
bool PlaceCopy(const fs::path& work, const fs::path& target)
{
    std::error_code code;
    fs::create_directories(target.parent_path(), code);
    const fs::path partial = target.string() + ".neu";
    RemoveFileSet(partial);
    CSQLErrorInfo error;
    if (CSQLDatabaseSync::CopyDatabaseFile(work.string(), partial.string(), &error) != 0) {
        std::cerr << "make-sourcefiles: " << target << ": " << error.text << "\n";
        return false;
    }
    RemoveFileSet(target);
    fs::rename(partial, target, code);
    if (code) {
        std::cerr << "make-sourcefiles: " << target << ": " << code.message() << "\n";
        RemoveFileSet(partial);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make-sourcefiles <schema folder> <output folder>\n";
        return 2;
    }
    const fs::path schema = fs::absolute(argv[1]);
    const fs::path output = fs::absolute(argv[2]);

    std::error_code code;
    std::string pattern = (fs::temp_directory_path(code) / "kalvor-sourcefiles-XXXXXX").string();
    const char* made = code ? nullptr : mkdtemp(pattern.data());
    if (!made) {
        std::cerr << "make-sourcefiles: no temporary folder\n";
        return 1;
    }
    const fs::path work = made;
    bool ok = PrivateOdbc(work);

    ok = ok && MakeDatabase(schema, work / "Kalvor.db") && PlaceCopy(work / "Kalvor.db", output / "Kalvor.db");
    ok = ok && MakeDatabase(schema / "letters", work / "Briefvorlage.db");
    for (const char* version : kLetterVersions)
        ok = ok && PlaceCopy(work / "Briefvorlage.db", output / version / "Briefvorlage.db");

    std::error_code ignored;
    fs::remove_all(work, ignored);
    return ok ? 0 : 1;
}
