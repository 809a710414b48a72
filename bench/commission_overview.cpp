// The commission overview of an adviser with 20,000 records on a prepared SQLite database: the window
// opened through theDatabase with a logged-in user, its list read from the user's commission view and
// sorted as it opens, against the same view rows selected by the engine's own command-line client in the
// same run. Best of three runs each.
//
// Prints "seconds <name> <s>" for every measurement, "ratio commission_overview_20k_vs_client <x>" (the
// window's opening / client) and "ratio commission_overview_20k_vs_sorted_client <x>" (the same against the
// client selecting the rows in the order the window opens with, by contract number).
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/UserViewReads.h"
#include "kalvor/data/UserViewsService.h"
#include "kalvor/refdata/ProvisionsuebersichtDlg.h"

#include "dblib/PasswordHash.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SqlText.h"
#include "gui/FlexGrid.h"

#include "fixtures/TestDatabase.h"

#include "ListBench.h"

#include <QApplication>

#include <cstdlib>
#include <string>

namespace {

using bench::BestOf;
using bench::Describe;
using bench::Fail;
using bench::Report;

constexpr int kRecords = 20000;

// The prepared database with one user, 200 customers, two insurers, a level, adviser 1 with a contract and
// a record for each of his 20,000, and adviser 2 with 2,000 of his own, made by the engine itself. The
// user's person.
int Prepare(const kvtest::TestDatabase& db)
{
    CSQLDatabase admin;
    const long pid = bench::PrepareWithUser(admin, db);
    long id = -1, hrId = -1;
    if (admin.InsertGetId("Firmen", "Firma1, Firma2, VGkz", "'Allgemeine', 'Versicherung AG', 1", &id) != 0 ||
        admin.InsertGetId("Firmen", "Firma1, VGkz", "'Solo', 1", &id) != 0 ||
        admin.InsertGetId("Hierarchien", "Bezeichnung", "'Stufe A'", &hrId) != 0 ||
        admin.InsertGetId("Betreuer", "pid, HrId, Vorname, Name", "0, " + std::to_string(hrId) + ", 'Bernd', 'Berater'",
                          &id) != 0 ||
        id != 1 || admin.InsertGetId("Betreuer", "pid, HrId, Name", "0, " + std::to_string(hrId) + ", 'Anders'", &id) != 0)
        Fail("rows failed: " + Describe(admin));
    for (int i = 1; i <= 200; ++i) {
        long person = -1, kunde = -1;
        if (admin.InsertGetId("Persadr", "Vorname, Nachname, Namenszusatz",
                              "'Vorname" + std::to_string(i % 7) + "', 'Name" + std::to_string((i * 37) % 200) + "', " +
                                  (i % 5 == 0 ? "'Dr.'" : "NULL"),
                              &person) != 0 ||
            admin.InsertGetId("Kunden", "pid, Kundennr", std::to_string(person) + ", '" + std::to_string(1000 + i) + "'",
                              &kunde) != 0)
            Fail("customers failed: " + Describe(admin));
    }
    admin.Close();

    const int total = kRecords + kRecords / 10;
    kvtest::RawConnection raw(db);
    if (!raw.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(total) +
                  ") INSERT INTO Vertragsdaten (KdId, Vertragsnummer, iSpId, FiD, BeId, Versicherungsbeitrag) "
                  "SELECT 1 + i % 200, 'VS-' || ((i * 7919) % 100003), 0, 1 + i % 2, CASE WHEN i <= " +
                  std::to_string(kRecords) + " THEN 1 ELSE 2 END, i % 400 + 0.5 FROM n") ||
        !raw.Exec("INSERT INTO Provisionen (VtId, BtId, HrId, abgerechnet, ProvBrutto, StornoReserve, ProvNetto, "
                  "RestBetrag, Art) SELECT VtId, BeId, " + std::to_string(hrId) +
                  ", CASE WHEN VtId % 10 = 0 THEN NULL ELSE date('2004-01-01', '+' || (VtId * 13 % 7000) || ' days') "
                  "END, 11.5, 1.15, 10.35, VtId % 97 + 0.25, CASE VtId % 3 WHEN 0 THEN 'Leben' WHEN 1 THEN 'Hausrat' "
                  "ELSE 'Kfz' END FROM Vertragsdaten"))
        Fail("fill failed: " + raw.LastError());
    if (raw.Scalar("SELECT COUNT(*) FROM Provisionen WHERE BtId = 1") != std::to_string(kRecords))
        Fail("wrong number of records");
    return static_cast<int>(pid);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
    const bench::LoggedIn session(db, Prepare(db), bench::LoggedIn::WithViews);

    // The overview as the adviser choice opens it: made, shown (which fills and sorts it), closed.
    const double ours = BestOf([&] {
        CProvisionsuebersichtDlg dialog;
        dialog.m_nBeId = 1;
        dialog.show();
        const bool filled = dialog.Grid()->Rows() == kRecords + 1;
        dialog.reject();
        return filled;
    });
    Report("seconds", "commission_overview_20k_open", ours);

    const std::string query = "SELECT ProvNetto,RestBetrag,StornoReserve,abgerechnet,Art,Vorname,Nachname,Namenszusatz,"
                              "Vertragsnummer,Firma1,Firma2,PvId,BtId,VtId FROM " +
                              std::string(g_strViewProvision.Str()) + " WHERE BtId = 1";
    bench::ReportAgainstClient("commission_overview_20k", ours, db.file, query);
    bench::ReportAgainstSortedClient("commission_overview_20k", ours, db.file, query + " ORDER BY Vertragsnummer");
    return 0;
}
