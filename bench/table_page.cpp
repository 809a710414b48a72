// Zelvar's table page of a user window opened on a watched table of 10,000 records, the user holding a
// rights row on every record (every tenth one his own, "brwd"): the records read and shown, the rights
// placed on their rows. Against the same records and rights rows selected by the engine's own
// command-line client in the same run. Best of three runs each.
//
// Prints "seconds <name> <s>" for every measurement and "ratio table_page_10k_vs_client <x>"
// (the page's opening / client).
#include "zelvar/app/TableInfoDlg.h"
#include "zelvar/app/ZelvarDoc.h"
#include "zelvar/app/ZelvarGlobals.h"

#include "dblib/PasswordHash.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SqlText.h"
#include "gui/FlexGrid.h"

#include "fixtures/TestDatabase.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace {

using bench::BestOf;
using bench::Describe;
using bench::Fail;
using bench::Report;

constexpr int kRecords = 10000;

struct User {
    long pid = -1;
    long uid = -1;
};

// The prepared database with the watched table Notizen, its records and the user's rights rows, made by
// the engine itself.
User Prepare(const kvtest::TestDatabase& db)
{
    CSQLDatabase admin;
    if (admin.Connect(db.dsn, db.user, db.password) != 0)
        Fail("connect failed: " + Describe(admin));
    CResultset errors;
    if (CreatePreparedDatabase(admin, KALVOR_SCHEMA_DIR, &errors) != 0)
        Fail("prepared database failed");
    User user;
    if (admin.InsertGetId("Persadr", "Vorname, Nachname", "'Ulla', 'Sachbearbeiterin'", &user.pid) != 0 ||
        admin.InsertGetId("Sys_Users", "pid, GID, Password, MustChangePassword",
                          std::to_string(user.pid) + ", 2, " + SqlLiteral(HashUserPassword("Kennwort-Bench-1")) + ", 0",
                          &user.uid) != 0)
        Fail("rows failed: " + Describe(admin));
    if (admin.CreateTable("Notizen", "NzId counter, Titel text(40), Betrag double, Anzahl int, Datum datetime") != 0 ||
        WatchTable(admin, "Notizen", "NzId") != 0)
        Fail("table failed: " + Describe(admin));
    admin.Close();

    kvtest::RawConnection raw(db);
    const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(kRecords) + ") ";
    if (!raw.Exec(n + "INSERT INTO Notizen (Titel, Betrag, Anzahl, Datum) SELECT 'Notiz Nummer ' || (i * 7919 % 100003), "
                      "i * 0.25, i % 97, '2026-01-01 08:00:00' FROM n") ||
        !raw.Exec(n + "INSERT INTO Sec_Notizen (UID, RefIndex, Rechte) SELECT " + std::to_string(user.uid) +
                  ", i, CASE WHEN i % 10 = 0 THEN 'brwd' ELSE 'rw' END FROM n") ||
        !raw.Exec("INSERT INTO Sec_Notizen (UID, RefIndex, Rechte) VALUES (" + std::to_string(user.uid) + ", -1, 'nrw')"))
        Fail("fill failed: " + raw.LastError());
    if (raw.Scalar("SELECT COUNT(*) FROM Notizen") != std::to_string(kRecords))
        Fail("wrong number of rows");
    return user;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
    const User user = Prepare(db);
    theProfile.SetName("Bench");
    theProfile.SetServer(db.dsn.c_str());
    theProfile.SetUser(db.user.c_str());
    theProfile.SetPassword(db.password.c_str());
    {
        CSQLDatabase admin;
        if (admin.Connect(db.dsn, db.user, db.password) != 0 || !theTables.Load(admin))
            Fail("catalogue failed: " + Describe(admin));
        admin.Close();
    }
    g_bConnected = 1;
    {
        CZelvarDoc doc;
        if (!doc.OnOpenDocument(CString(("<!" + std::to_string(user.pid)).c_str())))
            Fail("the user's document did not open: " + Describe(doc.GetDatabase()));

        // The page as the user window makes it when its tab is chosen: records, widths and rights.
        const double ours = BestOf([&] {
            QWidget host;
            CTableInfoDlg page(&doc, CString("Notizen"), &host);
            return page.Grid()->Rows() == kRecords + 1 && page.Grid()->TextMatrix(kRecords - 1, 0) == "rw" &&
                   page.Grid()->TextMatrix(10, 0) == "rwd";
        });
        Report("seconds", "table_page_10k_open", ours);

        const double client = bench::SqliteClientSeconds(
            db.file, "SELECT * FROM Notizen; SELECT RefIndex, Rechte FROM Sec_Notizen WHERE RefIndex <> -1 AND UID = " +
                         std::to_string(user.uid) + " ORDER BY RefIndex ASC");
        Report("seconds", "table_page_10k_sqlite3", client);
        Report("ratio", "table_page_10k_vs_client", ours / client);
    }
    g_bConnected = 0;
    kvtest::DropTestDatabase(db);
    return 0;
}
