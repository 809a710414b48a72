// The resubmission window's list filled from 50,000 resubmissions on a prepared SQLite database, 45,000 of
// them done and overdue (left out), through theDatabase with a logged-in user: the list made, read and
// sorted as it opens, against the same rows selected by the engine's own command-line client in the same
// run. Best of three runs each.
//
// Prints "seconds <name> <s>" for every measurement, "ratio resubmission_list_50k_vs_client <x>" (the
// list's opening / client) and "ratio resubmission_list_50k_vs_sorted_client <x>" (the same against the
// client selecting the rows in the list's first order, by due date).
#include "kalvor/data/AppDatabase.h"
#include "kalvor/documents/DocumentCommands.h"
#include "kalvor/documents/WiedervorlagenListeDlg.h"

#include "dblib/PasswordHash.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SqlText.h"
#include "gui/FlexGrid.h"

#include "fixtures/TestDatabase.h"

#include "ListBench.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace {

using bench::BestOf;
using bench::Describe;
using bench::Fail;
using bench::Report;

constexpr int kRows = 50000;
constexpr int kDoneOverdue = 45000;

// The prepared database with one user and the resubmissions of 500 customer numbers, made by the engine
// itself: the first 45,000 overdue and done, the others due later and not done. The user's person.
int Prepare(const kvtest::TestDatabase& db)
{
    CSQLDatabase admin;
    const long pid = bench::PrepareWithUser(admin, db);
    admin.Close();

    kvtest::RawConnection raw(db);
    if (!raw.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) +
                  ") INSERT INTO Wiedervorlagen (KdId, pid, StWort, ErledigenBis, ErledigtAm, Vertragsnr) "
                  "SELECT '' || (1000 + i % 500), i % 300, 'Stichwort ' || (i * 7919 % 100003), "
                  "CASE WHEN i <= " + std::to_string(kDoneOverdue) +
                  " THEN date('now', '-' || (2 + i % 900) || ' days') ELSE date('now', '+' || (1 + i % 200) || ' days') "
                  "END, CASE WHEN i <= " + std::to_string(kDoneOverdue) +
                  " THEN date('now', '-1 days') ELSE '1999-01-01' END, 'VS-' || i FROM n"))
        Fail("fill failed: " + raw.LastError());
    if (raw.Scalar("SELECT COUNT(*) FROM Wiedervorlagen") != std::to_string(kRows))
        Fail("wrong number of rows");
    return static_cast<int>(pid);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
    const bench::LoggedIn session(db, Prepare(db));
    CWiedervorlagenListeDlg::BeepSink() = [] {};

    // The list as the resubmission window makes it: every customer's rows, filled and sorted.
    const double ours = BestOf([&] {
        QWidget host;
        CWiedervorlagenListeDlg list;
        list.SetKunde(-1, -1);
        if (!list.Create(&host))
            return false;
        const bool filled = list.Grid()->Rows() == kRows - kDoneOverdue + 1;
        list.DestroyWindow();
        return filled;
    });
    Report("seconds", "resubmission_list_50k_open", ours);

    const std::string query = "SELECT KdId,WdId,StWort,ErledigenBis,ErledigtAm,pid,Vertragsnr FROM Wiedervorlagen";
    bench::ReportAgainstClient("resubmission_list_50k", ours, db.file, query);
    bench::ReportAgainstSortedClient("resubmission_list_50k", ours, db.file, query + " ORDER BY ErledigenBis");
    return 0;
}
