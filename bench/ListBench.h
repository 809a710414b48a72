#pragma once
// What the benchmarks of Kalvor's lists share: the prepared database with the one user who opens the
// list, that user logged in for the run, and a figure set against the engine's own client.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/UserViewReads.h"
#include "kalvor/data/UserViewsService.h"

#include "dblib/PasswordHash.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SqlText.h"

#include "fixtures/TestDatabase.h"

#include "BenchSupport.h"

#include <string>

namespace bench {

inline constexpr const char* kUserPassword = "Kennwort-Bench-1";

// Connects admin to the test database, makes the prepared database in it and adds the user "Ulla
// Sachbearbeiterin" of group 2, asked for no password change. admin stays connected for the
// benchmark's own rows. The user's person.
inline long PrepareWithUser(CSQLDatabase& admin, const kvtest::TestDatabase& db)
{
    if (admin.Connect(db.dsn, db.user, db.password) != 0)
        Fail("connect failed: " + Describe(admin));
    CResultset errors;
    if (CreatePreparedDatabase(admin, KALVOR_SCHEMA_DIR, &errors) != 0)
        Fail("prepared database failed");
    long pid = -1, uid = -1;
    if (admin.InsertGetId("Persadr", "Vorname, Nachname", "'Ulla', 'Sachbearbeiterin'", &pid) != 0 ||
        admin.InsertGetId("Sys_Users", "pid, GID, Password, MustChangePassword",
                          std::to_string(pid) + ", 2, " + SqlLiteral(HashUserPassword(kUserPassword)) + ", 0", &uid) != 0)
        Fail("user failed: " + Describe(admin));
    return pid;
}

// The program's database connected to the test database with the user of that person logged in, and
// with WithViews the user's views made and named as the program's start leaves them. The end of the
// object undoes it all and drops the test database.
class LoggedIn {
public:
    enum Views { NoViews, WithViews };

    LoggedIn(const kvtest::TestDatabase& db, long pid, Views views = NoViews)
        : m_db(db)
    {
        if (theDatabase.Connect(db.dsn, db.user, db.password) != 0)
            Fail("connect failed: " + Describe(theDatabase));
        bool mustChange = false;
        if (theDatabase.Login(static_cast<int>(pid), kUserPassword, &mustChange, true) != 0)
            Fail("login failed: " + Describe(theDatabase));
        if (views == WithViews) {
            m_uid = theDatabase.GetUID();
            if (!CreateUserViews(theDatabase, m_uid))
                Fail("views failed: " + Describe(theDatabase));
            SetUserViewNames(m_uid);
        }
    }
    ~LoggedIn()
    {
        if (m_uid >= 0) {
            SetUserViewNames(-1);
            DropUserViews(theDatabase, m_uid);
        }
        theDatabase.Logout();
        theDatabase.Close();
        kvtest::DropTestDatabase(m_db);
    }
    LoggedIn(const LoggedIn&) = delete;
    LoggedIn& operator=(const LoggedIn&) = delete;

private:
    kvtest::TestDatabase m_db;
    int m_uid = -1;
};

// The engine's client running query on the database file, reported as "<name>_sqlite3", and ours
// against it as "ratio <name>_vs_client". The client's seconds.
inline double ReportAgainstClient(const std::string& name, double ours, const std::string& file,
                                  const std::string& query)
{
    const double client = SqliteClientSeconds(file, query);
    Report("seconds", name + "_sqlite3", client);
    Report("ratio", name + "_vs_client", ours / client);
    return client;
}

// The same for a list that sorts its rows: the client runs the query with the list's ORDER BY (sortedQuery),
// reported as "<name>_sqlite3_sorted" and "ratio <name>_vs_sorted_client". The client's seconds.
inline double ReportAgainstSortedClient(const std::string& name, double ours, const std::string& file,
                                        const std::string& sortedQuery)
{
    const double client = SqliteClientSeconds(file, sortedQuery);
    Report("seconds", name + "_sqlite3_sorted", client);
    Report("ratio", name + "_vs_sorted_client", ours / client);
    return client;
}

} // namespace bench
