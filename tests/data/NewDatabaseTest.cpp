// A new database on both engines: the tables from a schema folder, with the first failing script named,
// and the first administrator, stored whole or not at all.
#include "kalvor/data/NewDatabase.h"

#include "fixtures/PreparedDatabaseTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using kvtest::Describe;

class NewDatabaseTest : public kvtest::PreparedDatabaseTest {};

TEST_P(NewDatabaseTest, ScriptsRunAndTheFirstFailureIsNamed)
{
    std::string failure = "alt";
    EXPECT_EQ(CreateDatabaseFromScripts(admin, KALVOR_SCHEMA_DIR, &failure), 0) << Describe(admin);
    EXPECT_EQ(failure, "") << "the scripts the database has run already are not run again";

    const std::filesystem::path folder = CaseFolder() / "schema";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "990-broken.sql") << "CREATE TABLE Kaputt (;\n";
    EXPECT_NE(CreateDatabaseFromScripts(admin, folder.string(), &failure), 0);
    EXPECT_NE(failure.find("990-broken.sql: "), std::string::npos) << failure;
}

TEST_P(NewDatabaseTest, TheFirstAdministratorIsStoredWholeOrNotAtAll)
{
    std::string failure;
    ASSERT_EQ(InsertFirstAdministrator(admin, "Kalvor", "Administrator", "hash-'1'", &failure), 0) << failure;
    EXPECT_EQ(Row("SELECT Persadr.Vorname, Persadr.Nachname, Sys_Users.GID, Sys_Users.Password, "
                  "Sys_Users.MustChangePassword FROM Sys_Users INNER JOIN Persadr ON Persadr.pid = Sys_Users.pid"),
              "Kalvor|Administrator|1|hash-'1'|1");
    EXPECT_EQ(failure, "");

    // Without the users' table the person goes again with the failed user row.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Sys_Users RENAME TO Sys_Users_weg")) << raw.LastError();
    EXPECT_NE(InsertFirstAdministrator(admin, "Zweiter", "Administrator", "hash-2", &failure), 0);
    EXPECT_NE(failure, "");
    EXPECT_EQ(Count("Persadr WHERE Vorname = 'Zweiter'"), "0");
}

KALVOR_INSTANTIATE_ENGINES(NewDatabaseTest);

} // namespace
