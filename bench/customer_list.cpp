// The customer list filled from 100,000 customers (each with his person) on a prepared SQLite database,
// through theDatabase with a logged-in user as the program reads it, against the same rows selected by
// the engine's own command-line client in the same run. Best of three runs each.
//
// Prints "seconds <name> <s>" for every measurement, "ratio customer_list_100k_vs_client <x>" (the
// list's refill / client), "ratio customer_list_100k_open_vs_client <x>" (the opening: a new list
// filled and sorted by surname, once per program start / client) and "ratio
// customer_list_100k_open_vs_sorted_client <x>" (the opening / the client selecting the rows sorted by
// surname, as the opening shows them). Then, in a process of its own, the
// opening at 1,000,000 customers: "seconds customer_list_1m_open <s>" (one run), "bytes
// customer_list_1m_peak <n>" (the process's peak resident memory while the list opens) and
// "ratio customer_list_1m_open_vs_client <x>" (the opening / the client selecting the rows sorted by
// surname from the same database). "seconds customer_list_100k_return <s>": the list brought up to date
// when the user comes back to the main window, after another workstation added one customer, renamed one
// so that his row moves and deleted another, and "ratio customer_list_100k_return_vs_open <x>" against the
// opening; each return's list is checked against a list opened anew (same rows, order and texts). The same
// on PostgreSQL with "_pg" after the name, when the run has a cluster.
#include "gui/FlexGrid.h"
#include "kalvor/customers/KundenlistePanel.h"
#include "kalvor/data/AppDatabase.h"

#include "dblib/PasswordHash.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SqlText.h"

#include "fixtures/TestDatabase.h"

#include "ListBench.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using bench::BestOf;
using bench::Describe;
using bench::Fail;
using bench::Report;

constexpr int kCustomers = 100000;
constexpr int kMillion = 1000000;

// The rows the list shows, as the client selects them (the refill keeps this order).
constexpr const char* kClientQuery =
    "SELECT Kunden.KdId, Persadr.Vorname, Persadr.Nachname FROM Kunden INNER JOIN Persadr ON Kunden.pid = "
    "Persadr.pid WHERE Kunden.pid > 0 ORDER BY Kunden.KdId";
// The same rows sorted by surname, as the opening shows them.
constexpr const char* kClientSortedQuery =
    "SELECT Kunden.KdId, Persadr.Vorname, Persadr.Nachname FROM Kunden INNER JOIN Persadr ON Kunden.pid = "
    "Persadr.pid WHERE Kunden.pid > 0 ORDER BY Persadr.Nachname";

// The prepared database with one user (person 1) and the customers with their persons, made by the
// engine itself.
int Prepare(const kvtest::TestDatabase& db, int customers)
{
    CSQLDatabase admin;
    const long pid = bench::PrepareWithUser(admin, db);
    admin.Close();

    kvtest::RawConnection raw(db);
    const std::string count = std::to_string(customers);
    if (!raw.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + count +
                  ") INSERT INTO Persadr (Vorname, Nachname, id) SELECT 'Jürgen ' || (i % 997), "
                  "'Müller-Lüdenscheidt ' || ((i * 7919) % 100003), 0 FROM n") ||
        !raw.Exec("INSERT INTO Kunden (pid, Kundennr) SELECT pid, CAST(pid AS TEXT) FROM Persadr WHERE pid <> " +
                  std::to_string(pid)))
        Fail("fill failed: " + raw.LastError());
    if (raw.Scalar("SELECT COUNT(*) FROM Kunden") != count)
        Fail("wrong number of customers");
    return static_cast<int>(pid);
}

// The peak resident memory of this process in bytes (VmHWM), and its reset to the memory resident now.
double PeakResident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
    return 0;
}

void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Every row of a list as "surname|first name|key", in the order shown.
std::vector<std::string> Lines(const CKundenlistePanel& list)
{
    CFlexGrid* grid = list.Grid();
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(grid->Rows()));
    for (long row = 1; row < grid->Rows(); ++row)
        lines.push_back(grid->TextMatrix(row, 0).Str() + "|" + grid->TextMatrix(row, 1).Str() + "|" +
                        grid->TextMatrix(row, 2).Str());
    return lines;
}

// The opening as at the program's start: a new list, filled and sorted by surname. The list of the run
// before goes away outside the time, as the program opens it once.
double MeasureOpening(const std::string& suffix)
{
    std::optional<CKundenlistePanel> fresh;
    const double opening = BestOf(
        [&] {
            fresh.emplace();
            fresh->OnInitDialog();
            return fresh->Grid()->Rows() == kCustomers + 1;
        },
        3, [&] { fresh.reset(); });
    fresh.reset();
    Report("seconds", "customer_list_100k_open" + suffix, opening);
    return opening;
}

// The return to the main window after another workstation added a customer, renamed one so that his row
// moves and deleted another: the list as the user left it (sorted, brought up to date once), the changes
// made outside the time. After each return the list must show what a list opened anew shows.
void MeasureReturn(const kvtest::TestDatabase& db, CKundenlistePanel& panel, double opening, const std::string& suffix)
{
    kvtest::RawConnection elsewhere(db);
    panel.ReadAgain();
    int round = 0;
    double best = std::numeric_limits<double>::max();
    for (; round < 3; ++round) {
        const std::string r = std::to_string(round);
        if (!elsewhere.Exec("INSERT INTO Persadr (Vorname, Nachname, id) VALUES ('Neu " + r + "', 'Aachen', 0)") ||
            !elsewhere.Exec("INSERT INTO Kunden (pid, Kundennr) SELECT MAX(pid), 'neu' FROM Persadr") ||
            !elsewhere.Exec("UPDATE Persadr SET Nachname = 'Zyklop " + r +
                            "' WHERE pid = (SELECT pid FROM Kunden WHERE KdId = " + std::to_string(500 + round * 1000) +
                            ")") ||
            !elsewhere.Exec("DELETE FROM Kunden WHERE KdId = " + std::to_string(1000 + round * 1000)))
            Fail("change failed: " + elsewhere.LastError());
        const auto start = std::chrono::steady_clock::now();
        panel.ReadAgain();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        CKundenlistePanel fresh;
        fresh.OnInitDialog();
        if (Lines(panel) != Lines(fresh))
            Fail("the list after a return differs from a list opened anew");
    }
    Report("seconds", "customer_list_100k_return" + suffix, best);
    Report("ratio", "customer_list_100k_return_vs_open" + suffix, best / opening);
}

// The opening and the return on PostgreSQL.
void MeasurePostgres()
{
    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::PostgreSQL);
    const bench::LoggedIn session(db, Prepare(db, kCustomers));
    const double opening = MeasureOpening("_pg");
    CKundenlistePanel panel;
    panel.resize(300, 600);
    panel.OnInitDialog();
    MeasureReturn(db, panel, opening, "_pg");
}

// The opening at a million customers, alone in its process so that its peak memory is its own.
int MeasureMillion()
{
    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
    const bench::LoggedIn session(db, Prepare(db, kMillion));
    ResetPeakResident();
    const auto start = std::chrono::steady_clock::now();
    double opening = 0;
    {
        CKundenlistePanel list;
        list.OnInitDialog();
        if (list.Grid()->Rows() != kMillion + 1)
            Fail("wrong number of rows");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        opening = took.count();
        Report("seconds", "customer_list_1m_open", opening);
        Report("bytes", "customer_list_1m_peak", PeakResident());
    }
    const double client = bench::SqliteClientSeconds(db.file, kClientSortedQuery);
    Report("seconds", "customer_list_1m_sqlite3_sorted", client);
    Report("ratio", "customer_list_1m_open_vs_client", opening / client);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--million") == 0)
        return MeasureMillion();

    {
        const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
        const bench::LoggedIn session(db, Prepare(db, kCustomers));

        const double opening = MeasureOpening("");

        // The refill after a customer was saved or deleted.
        CKundenlistePanel panel;
        panel.resize(300, 600);
        panel.OnInitDialog();
        const double ours = BestOf([&] {
            panel.RefreshKundenliste();
            return panel.Grid()->Rows() == kCustomers + 1 && !panel.Grid()->TextMatrix(kCustomers, 2).IsEmpty();
        });
        Report("seconds", "customer_list_100k_refill", ours);

        MeasureReturn(db, panel, opening, "");

        // The list's own read alone, for seeing where the time goes.
        const double select = BestOf([&] {
            CResultset rows;
            return theDatabase.Select("Kunden INNER JOIN Persadr ON Kunden.pid = Persadr.pid",
                                      "Kunden.KdId, Persadr.Vorname, Persadr.Nachname", "Kunden.pid>0", "Kunden.KdId",
                                      &rows) == 0 &&
                   rows.GetRecordCount() == kCustomers;
        });
        Report("seconds", "customer_list_100k_select", select);

        const double client = bench::ReportAgainstClient("customer_list_100k", ours, db.file, kClientQuery);
        Report("ratio", "customer_list_100k_open_vs_client", opening / client);
        bench::ReportAgainstSortedClient("customer_list_100k_open", opening, db.file, kClientSortedQuery);
    }

    if (kvtest::PostgresAvailable())
        MeasurePostgres();
    else
        std::printf("# no PostgreSQL cluster (KALVOR_PG_INFO): the list on PostgreSQL skipped\n");
    const std::string million = std::string("'") + argv[0] + "' --million";
    return std::system(million.c_str()) == 0 ? 0 : 1;
}
