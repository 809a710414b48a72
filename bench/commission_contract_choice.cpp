// The contract choice of a new commission record for an adviser with 5,000 contracts, 2,500 of them with a
// record of his, on a prepared SQLite database: the record dialog opened through theDatabase with a
// logged-in user as the program opens it, against the same rows (each contract with its record, if any)
// selected by the engine's own command-line client in the same run. Best of three runs each.
//
// Prints "seconds <name> <s>" for every measurement and "ratio commission_contract_choice_5k_vs_client <x>"
// (the dialog's opening / client).
#include "kalvor/data/AppDatabase.h"
#include "kalvor/refdata/ProvisionDlg.h"

#include "dblib/PasswordHash.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SqlText.h"

#include "fixtures/TestDatabase.h"

#include "ListBench.h"

#include <QApplication>
#include <QComboBox>

#include <cstdlib>
#include <string>

namespace {

using bench::BestOf;
using bench::Describe;
using bench::Fail;
using bench::Report;

constexpr int kContracts = 5000;

// The rows the choice is made from, as the client selects them: the adviser's contracts, each with his
// record when it has one.
constexpr const char* kClientQuery =
    "SELECT Vertragsdaten.VtId, Vertragsdaten.Vertragsnummer, Provisionen.PvId FROM Vertragsdaten LEFT JOIN "
    "Provisionen ON Provisionen.VtId = Vertragsdaten.VtId AND +Provisionen.BtId = 1 WHERE Vertragsdaten.BeId = 1 "
    "AND Vertragsdaten.VtId > 0 ORDER BY Vertragsdaten.Vertragsnummer, Vertragsdaten.VtId";

// The prepared database with one user, a level, a product, adviser 1 and his contracts, every second one
// with his record, made by the engine itself. The user's person.
int Prepare(const kvtest::TestDatabase& db)
{
    CSQLDatabase admin;
    const long pid = bench::PrepareWithUser(admin, db);
    long hrId = -1, spId = -1, beId = -1;
    if (admin.InsertGetId("Hierarchien", "Bezeichnung", "'Stufe A'", &hrId) != 0 ||
        admin.InsertGetId("Produkte", "Produkt, Provision, dividend, multiplikator, StornoReserve",
                          "'Leben Plus', 'Prozent', 5, 12, 10", &spId) != 0 ||
        admin.InsertGetId("Betreuer", "pid, HrId, Name", "0, " + std::to_string(hrId) + ", 'Berater'", &beId) != 0)
        Fail("rows failed: " + Describe(admin));
    admin.Close();
    if (beId != 1)
        Fail("the adviser is not 1");

    kvtest::RawConnection raw(db);
    if (!raw.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(kContracts) +
                  ") INSERT INTO Vertragsdaten (KdId, Vertragsnummer, iSpId, BeId, Versicherungsbeitrag, Beginn) "
                  "SELECT 0, 'VS-' || ((i * 7919) % 100003), " + std::to_string(spId) +
                  ", 1, i % 500 + 0.25, '2024-01-01' FROM n") ||
        !raw.Exec("INSERT INTO Provisionen (VtId, BtId, HrId, BerGrundlage, ProvBrutto, ProvNetto) SELECT VtId, 1, " +
                  std::to_string(hrId) + ", Versicherungsbeitrag, 10, 9 FROM Vertragsdaten WHERE VtId % 2 = 0"))
        Fail("fill failed: " + raw.LastError());
    if (raw.Scalar("SELECT COUNT(*) FROM Provisionen") != std::to_string(kContracts / 2))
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
    const bench::LoggedIn session(db, Prepare(db));

    {
        // A new record as the overview's "Neu..." opens it: made, shown (which fills it), closed.
        const double ours = BestOf([&] {
            CProvisionDlg dialog;
            dialog.m_nBeId = 1;
            dialog.show();
            auto* contracts = dialog.findChild<QComboBox*>("vertrag");
            const bool filled = contracts && contracts->count() == kContracts / 2;
            dialog.reject();
            return filled;
        });
        Report("seconds", "commission_contract_choice_5k_open", ours);

        bench::ReportAgainstClient("commission_contract_choice_5k", ours, db.file, kClientQuery);
    }
    return 0;
}
