#pragma once
// The program's database, theDatabase, on a fresh prepared database of either engine with a user of group
// 2 logged in, as the customer windows find it after the login. Rows are prepared and checked through a
// plain connection of their own (raw), or through admin, never through the code under test. Failed writes
// are only recorded (no error box) unless a test installs the box.
#include "kalvor/shell/AppDatabase.h"
#include "kalvor/shell/ProgramLog.h"

#include "dblib/PasswordHash.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SqlText.h"

#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace customerstest {

inline std::string Describe(ISQLDatabase& database)
{
    std::unique_ptr<CSQLErrorInfo> record(database.GetErrorRecord());
    return std::to_string(record->code) + " " + record->command + " " + record->text;
}

class CustomersTest : public kvtest::EngineTest {
protected:
    static constexpr const char* kPassword = "Kennwort-Kunden-1";

    void SetUp() override
    {
        kvtest::EngineTest::SetUp();
        if (IsSkipped())
            return;
        SetErrorBoxHandler(nullptr);

        ASSERT_EQ(admin.Connect(db.dsn, db.user, db.password), 0) << Describe(admin);
        CResultset errors;
        ASSERT_EQ(CreatePreparedDatabase(admin, KALVOR_SCHEMA_DIR, &errors), 0);
        long pid = -1, uid = -1;
        ASSERT_EQ(admin.InsertGetId("Persadr", "Vorname, Nachname", "'Ulla', 'Sachbearbeiterin'", &pid), 0)
            << Describe(admin);
        ASSERT_EQ(admin.InsertGetId("Sys_Users", "pid, GID, Password, MustChangePassword",
                                    std::to_string(pid) + ", 2, " + SqlLiteral(HashUserPassword(kPassword)) + ", 0",
                                    &uid),
                  0)
            << Describe(admin);
        userPid = static_cast<int>(pid);
        userUid = static_cast<int>(uid);
        raw.Open(db);
        ASSERT_EQ(theDatabase.Connect(db.dsn, db.user, db.password), 0) << Describe(theDatabase);
        LogIn();
    }

    void TearDown() override
    {
        SetErrorBoxHandler(nullptr);
        if (!IsSkipped()) {
            theDatabase.Logout();
            theDatabase.Close();
            admin.Close();
        }
        kvtest::EngineTest::TearDown();
    }

    // Logs the user in (again), so that rights set up since then take effect.
    void LogIn()
    {
        bool mustChange = true;
        ASSERT_EQ(theDatabase.Login(userPid, kPassword, &mustChange, true), 0) << Describe(theDatabase);
        ASSERT_FALSE(mustChange);
    }

    // Inserts a row through the plain connection; its key, the largest of the table.
    int Insert(const std::string& table, const std::string& key, const std::string& columns, const std::string& values)
    {
        EXPECT_TRUE(raw.Exec("INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")")) << raw.LastError();
        return std::stoi(raw.Scalar("SELECT MAX(" + key + ") FROM " + table));
    }

    int Adresse(const std::string& values) // "'Strasse', 'Land', 'Plz', 'Ort'"
    {
        return Insert("Adressen", "id", "Strasse, Land, Plz, Ort", values);
    }

    int Person(const std::string& vorname, const std::string& nachname, int adresseId = 0)
    {
        return Insert("Persadr", "pid", "Vorname, Nachname, id",
                      SqlLiteral(vorname) + ", " + SqlLiteral(nachname) + ", " + std::to_string(adresseId));
    }

    std::string Scalar(const std::string& sql) { return raw.Scalar(sql); }
    // One row as "a|b|c" (NULL as <NULL>).
    std::string Row(const std::string& sql)
    {
        std::string text;
        for (const auto& row : raw.Query(sql))
            for (const std::string& value : row)
                text += (text.empty() ? "" : "|") + value;
        return text;
    }
    std::string Count(const std::string& table) { return raw.Scalar("SELECT COUNT(*) FROM " + table); }

    CSQLDatabase admin;
    kvtest::RawConnection raw;
    int userPid = -1;
    int userUid = -1;
};

} // namespace customerstest
