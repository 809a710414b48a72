// The contract list of one customer with 5,000 contracts (each with its product and insurer) on a prepared
// SQLite database, filled by the page through theDatabase with a logged-in user as the program fills it,
// against the same joined rows selected by the engine's own command-line client in the same run. Best of
// three runs each.
//
// Prints "seconds <name> <s>" for every measurement and "ratio contract_list_5k_vs_client <x>" (the
// page's refill / client).
#include "gui/FlexGrid.h"
#include "kalvor/contracts/VertraegePage.h"
#include "kalvor/data/AppDatabase.h"

#include "dblib/PasswordHash.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SqlText.h"

#include "fixtures/TestDatabase.h"

#include "ListBench.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

using bench::BestOf;
using bench::Describe;
using bench::Fail;
using bench::Report;

constexpr int kContracts = 5000;

// The rows the list shows, as the client selects them.
constexpr const char* kClientQuery =
    "SELECT Vertragsdaten.VtId, Vertragsdaten.Vertragsnummer, Vertragsdaten.Beginn, Vertragsdaten.Ende, "
    "Vertragsdaten.Brutto, Vertragsdaten.Zahlungsart, Produkte.Produkt, Firmen.Firma1, Firmen.Firma2 FROM "
    "Vertragsdaten LEFT JOIN Produkte ON Vertragsdaten.iSpId = Produkte.iSpId LEFT JOIN Firmen ON "
    "Vertragsdaten.FiD = Firmen.FId WHERE Vertragsdaten.KdId = 1 ORDER BY Vertragsdaten.Vertragsnummer";

// The prepared database with one user, customer 1, two insurers and the contracts of the customer, made
// by the engine itself. The user's person.
int Prepare(const kvtest::TestDatabase& db)
{
    CSQLDatabase admin;
    const long pid = bench::PrepareWithUser(admin, db);
    long kdId = -1, fid = -1;
    if (admin.InsertGetId("Kunden", "pid, Kundennr", "0, '4711'", &kdId) != 0 ||
        admin.InsertGetId("Firmen", "Firma1, Firma2, VGkz", "'Allgemeine', 'Versicherung AG', 1", &fid) != 0 ||
        admin.InsertGetId("Firmen", "Firma1, VGkz", "'Solo', 1", &fid) != 0)
        Fail("rows failed: " + Describe(admin));
    admin.Close();
    if (kdId != 1)
        Fail("the customer is not 1");

    kvtest::RawConnection raw(db);
    if (!raw.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(kContracts) +
                  ") INSERT INTO Vertragsdaten (KdId, Vertragsnummer, iSpId, FiD, Beginn, Ende, Brutto, Zahlungsart) "
                  "SELECT 1, 'VS-' || ((i * 7919) % 100003), 1 + i % 11, 1 + i % 2, '2024-01-01', '2100-01-01', "
                  "i % 500 + 0.25, CASE i % 3 WHEN 0 THEN '1/1' WHEN 1 THEN '1/12' ELSE '1/4' END FROM n"))
        Fail("fill failed: " + raw.LastError());
    if (raw.Scalar("SELECT COUNT(*) FROM Vertragsdaten") != std::to_string(kContracts))
        Fail("wrong number of contracts");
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

    {
        // The page as the tab shows it: a new window filled once per choice of the tab.
        QWidget tab;
        tab.resize(900, 600);
        const double opening = BestOf([&] {
            CVertraegePage page;
            page.SetKunde(1, 1);
            return page.Create(&tab) && page.Grid()->Rows() == kContracts + 1;
        });
        Report("seconds", "contract_list_5k_open", opening);

        // The refill after "Neu..." or a delete.
        CVertraegePage page;
        page.SetKunde(1, 1);
        if (!page.Create(&tab))
            Fail("no page");
        const double ours = BestOf([&] {
            page.FillVertragsliste();
            return page.Grid()->Rows() == kContracts + 1 &&
                   !page.Grid()->TextMatrix(kContracts, CVertraegePage::kGesellschaft).IsEmpty();
        });
        Report("seconds", "contract_list_5k_refill", ours);

        const double client = bench::ReportAgainstClient("contract_list_5k", ours, db.file, kClientQuery);
        Report("ratio", "contract_list_5k_open_vs_client", opening / client);
    }
    return 0;
}
