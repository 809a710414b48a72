// What a clerk may put at the embedded engine's files beside the database (a link, a second name, a pipe,
// a folder): every program's connect names it, with the command that removes it, before the engine opens
// anything, waits on nothing and writes nothing through it.
#include "dblib/EmbeddedDatabaseFiles.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLResultCodes.h"

#include "fixtures/PlantedFiles.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(EmbeddedDatabaseFiles, AConnectNamesWhatStandsAtTheEnginesFilesAndGoesNoFurther)
{
    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
    ASSERT_FALSE(db.file.empty());
    EXPECT_EQ(EmbeddedDatabaseFile(db.dsn), db.file);
    const fs::path beside = fs::path(db.file).parent_path() / ("geheim-" + std::to_string(::getpid()));
    fs::create_directories(beside);
    const kvtest::SecretFile secret(beside);
    const struct {
        kvtest::Planted kind;
        const char* command;
    } kinds[] = {{kvtest::Planted::Link, "rm "},
                 {kvtest::Planted::HardLink, "rm "},
                 {kvtest::Planted::Pipe, "rm "},
                 {kvtest::Planted::Folder, "rm -r "}};
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        for (const auto& k : kinds) {
            const std::string name = db.file + suffix;
            SCOPED_TRACE(name + " " + kvtest::PlantedName(k.kind));
            kvtest::Plant(k.kind, name, secret);
            CSQLDatabase database;
            short code = 0;
            kvtest::WithoutWaitingOn(name, [&] { code = database.Connect(db.dsn, db.user, db.password); });
            EXPECT_EQ(code, kResultRefused);
            EXPECT_FALSE(database.IsConnected());
            CSQLErrorInfo record;
            ASSERT_TRUE(database.LoadDiagnostics(&record));
            EXPECT_EQ(record.command, "CONNECT");
            EXPECT_NE(record.text.find("'" + name + "'"), std::string::npos) << record.text;
            EXPECT_NE(record.text.find("Befehl: " + std::string(k.command) + name), std::string::npos) << record.text;
            fs::remove_all(name);
        }
    }
    EXPECT_TRUE(secret.Unchanged());
    CSQLDatabase database;
    EXPECT_EQ(database.Connect(db.dsn, db.user, db.password), kResultOk) << "nothing in the way any more";
    database.Close();
    fs::remove_all(beside);
    kvtest::DropTestDatabase(db);
}

} // namespace
