// The contract-list report over 10,000 contracts on a prepared SQLite database: the report document
// expands the shipped template VertragsListe.rpt through theDatabase and the user's contract view, as the
// program does for a printed list, against the same view rows selected by the engine's own command-line
// client in the same run. Best of three runs each.
//
// Prints "seconds <name> <s>" for every measurement and "ratio report_contracts_10k_vs_client <x>" (the
// report / client).
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/UserViewReads.h"
#include "kalvor/data/UserViewsService.h"
#include "kalvor/documents/ReportDoc.h"
#include "kalvor/shell/Settings.h"

#include "dblib/PasswordHash.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SqlText.h"

#include "fixtures/TestDatabase.h"

#include "ListBench.h"

#include <QApplication>
#include <QMdiSubWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using bench::BestOf;
using bench::Describe;
using bench::Fail;
using bench::Report;

constexpr int kContracts = 10000;

// The prepared database with one user, 100 customers, two insurers, a product and the contracts, made by
// the engine itself. The user's person.
int Prepare(const kvtest::TestDatabase& db)
{
    CSQLDatabase admin;
    const long pid = bench::PrepareWithUser(admin, db);
    long id = -1;
    if (admin.InsertGetId("Firmen", "Firma1, Firma2, VGkz", "'Allgemeine', 'Versicherung AG', 1", &id) != 0 ||
        admin.InsertGetId("Firmen", "Firma2, VGkz", "'Solo', 1", &id) != 0 ||
        admin.InsertGetId("Produkte", "Produkt", "'Hausrat'", &id) != 0)
        Fail("rows failed: " + Describe(admin));
    for (int i = 1; i <= 100; ++i) {
        long person = -1, kunde = -1;
        if (admin.InsertGetId("Persadr", "Vorname, Nachname", "'Vorname" + std::to_string(i % 7) + "', 'Name" +
                                                                  std::to_string((i * 37) % 100) + "'",
                              &person) != 0 ||
            admin.InsertGetId("Kunden", "pid, Kundennr", std::to_string(person) + ", '" + std::to_string(1000 + i) + "'",
                              &kunde) != 0)
            Fail("customers failed: " + Describe(admin));
    }
    admin.Close();

    kvtest::RawConnection raw(db);
    if (!raw.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(kContracts) +
                  ") INSERT INTO Vertragsdaten (KdId, Vertragsnummer, iSpId, FiD, Beginn, Ende, Versicherungsbeitrag, "
                  "Brutto, Zahlungsart) "
                  "SELECT 1 + i % 100, 'VS-' || ((i * 7919) % 100003), 1, 1 + i % 2, '2024-01-01 00:00:00', "
                  "'2100-01-01 00:00:00', i % 400 + 0.5, i % 500 + 0.25, "
                  "CASE i % 3 WHEN 0 THEN '1/1' WHEN 1 THEN '1/12' ELSE '1/4' END FROM n"))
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
    const bench::LoggedIn session(db, Prepare(db), bench::LoggedIn::WithViews);

    const fs::path install = fs::path(db.file).parent_path() / "report-bench";
    fs::remove_all(install);
    fs::create_directories(install / "Vorlagen");
    fs::create_directories(install / "Auswertungen");
    fs::copy_file(fs::path(KALVOR_SCHEMA_DIR) / ".." / "kalvor" / "res" / "Vorlagen" / "VertragsListe.rpt",
                  install / "Vorlagen" / "VertragsListe.rpt");
    theSettings.Common.InstallDir = CString(install.string());
    const fs::path request = install / "Auswertungen" / "VertragsListe?A01.01.1910!B01.01.2100@0[0.rpt";
    const fs::path output = install / "Auswertungen" / "VertragsListe_01.01.1910_01.01.2100.rtf";

    const double ours = BestOf([&] {
        CReportDoc doc;
        if (!doc.OnOpenDocument(CString(request.string())))
            return false;
        return doc.GetRecordsListed() == kContracts;
    });
    std::ifstream check(output);
    if (!check)
        Fail("no report");
    Report("seconds", "report_contracts_10k", ours);

    const std::string view = g_strViewVertraege.Str();
    bench::ReportAgainstClient("report_contracts_10k", ours,
        db.file, "SELECT Vorname,Nachname,Namenszusatz,Anrede,Kundennr,Vertragsnummer,Zahlungsart,Produkt,Firma1,"
                 "Firma2,Beginn,Ende,Versicherungsbeitrag,Brutto FROM " + view + " ORDER BY Nachname ASC, Vorname ASC");
    return 0;
}
