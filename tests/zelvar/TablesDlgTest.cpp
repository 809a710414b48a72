// The watched-table window on both engines: what it offers, tables put under watch one transaction each
// (a refused one keeps those before it), the synchronisation rows that come and go with a rights table,
// and a removal that also drops the users' rights views, checked by logging in as the user.
#include "dblib/Resultset.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLDatabaseSync.h"
#include "dblib/SQLResultCodes.h"
#include "fixtures/GuiTest.h"
#include "zelvar/app/TablesDlg.h"
#include "zelvar/app/ZelvarGlobals.h"

#include "ZelvarDatabaseTest.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cctype>
#include <string>

namespace {

using kvtest::Describe;

// Base class supplies the two connections the tests use beside the dialog: admin goes through the
// database classes, raw sends plain SQL. The dialog opens its own way to the database through the
// global profile, so the tests see what it has really written there.
class TablesDlgTest : public zvtest::ZelvarDatabaseTest {
protected:
    void SetUp() override
    {
        ZelvarDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Set before a dialog is built, because the tests count the rows in Sys_PrimKeyValues and
        // Sys_References that go with synchronisation.
        theProfile.SetSynchronisation(true);
    }

    static QStringList Entries(QWidget* dialog, const char* list)
    {
        QStringList texts;
        auto* widget = kvtest::Child<QListWidget>(dialog, list);
        // The null test stands before count(), so a missing list gives an empty result and the
        // caller's expectations fail instead of the program.
        for (int i = 0; widget && i < widget->count(); ++i)
            texts << widget->item(i)->text();
        return texts;
    }

    // Runs the dialog: selects the entries of list, clicks button and answers "Ja"; records the boxes
    // that follow. The lists as they are then.
    struct Outcome {
        // The two lists show different moments: available is read before anything is selected,
        // watched after the click. A table just added can therefore stand in both.
        QStringList available, watched;
        std::string box;
    };
    // The handler is registered before exec(), which blocks until the dialog closes. The handler's
    // last click on "ok" ends exec(), so outcome is complete when it is returned.
    Outcome Run(const char* list, const QStringList& select, const char* button)
    {
        Outcome outcome;
        kvtest::WhenModal(
            [&](QWidget* dialog) {
                outcome.available = Entries(dialog, "verfuegbar");
                auto* widget = kvtest::Child<QListWidget>(dialog, list);
                // MatchFixedString ignores case, so "Kunden" also selects PostgreSQL's "kunden". A
                // text that is not in the list selects nothing.
                for (const QString& text : select)
                    for (QListWidgetItem* item : widget->findItems(text, Qt::MatchFixedString))
                        item->setSelected(true);
                // Every box after the question is recorded and answered with OK.
                std::unique_ptr<kvtest::ShownBoxes> boxes;
                // This handler must be in place before the click on button, since that click does
                // not return while the question is open.
                kvtest::WhenModal(
                    [&](QWidget* question) {
                        // The recorder is made here and not earlier, so that it does not take the
                        // question itself, and before "Yes", whose click may already bring the
                        // next box. The pointer outside the lambda keeps it alive until the
                        // button's click returns.
                        boxes = std::make_unique<kvtest::ShownBoxes>();
                        static_cast<QMessageBox*>(question)->button(QMessageBox::Yes)->click();
                    },
                    "QMessageBox");
                kvtest::Ui(dialog).Click(button);
                if (boxes)
                    outcome.box = boxes->seen;
                outcome.watched = Entries(dialog, "ueberwacht");
                kvtest::Ui(dialog).Click("ok");
            },
            "CTablesDlg");
        CTablesDlg dialog;
        dialog.exec();
        return outcome;
    }

    // A name as the engine's catalogue lists it: PostgreSQL in lower case.
    std::string Listed(std::string name) const
    {
        // PostgreSQL folds unquoted names, so "KdId" is listed as "kdid"; otherwise the name comes
        // back unchanged. The unsigned char parameter keeps tolower away from negative values, for
        // which it is undefined.
        if (GetParam() == kvtest::Engine::PostgreSQL)
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        return name;
    }

    // The condition "1 = 0" fetches no row, so an empty table counts as existing too. It works for
    // views as well, and a Select that fails for whatever reason counts as missing.
    bool Exists(const std::string& table)
    {
        CResultset rows;
        return admin.Select(table, "*", "1 = 0", "", &rows) == kResultOk;
    }
};

TEST_P(TablesDlgTest, AddsEachTableInItsOwnTransactionAndRefusesATableWithoutWholeNumberKey)
{
    // Three tables for three rules: Notizen has no key at all, Kuerzel has a key that is text, and
    // sys_eigene has a good key but a name that keeps it out of the list.
    ASSERT_TRUE(raw.Exec("CREATE TABLE Notizen (Text varchar(20))"));
    ASSERT_TRUE(raw.Exec("CREATE TABLE Kuerzel (Kurz varchar(5) PRIMARY KEY)"));
    ASSERT_TRUE(raw.Exec("CREATE TABLE sys_eigene (Nr integer PRIMARY KEY)"));
    // A user's view as Kalvor makes it at login: no table to watch.
    ASSERT_TRUE(raw.Exec("CREATE VIEW firmenview_1 AS SELECT * FROM Kunden"));
    ASSERT_EQ(WatchTable(admin, "Persadr", "pid", true), kResultOk) << Describe(admin);
    // Read before the dialog runs, since the new row is expected at exactly one more: with a
    // maximum of 7, Kunden gets 8.
    const int maxSortKey = std::stoi(Scalar("SELECT MAX(SortKey) FROM Sys_PrimKeyValues"));

    // Both tables go in with one click, so the refusal of Notizen must not take Kunden with it.
    Outcome first = Run("verfuegbar", {"Kunden", "Notizen"}, "hinzufuegen");
    EXPECT_TRUE(first.available.contains("Kunden", Qt::CaseInsensitive));
    for (const QString& name : first.available)
        EXPECT_FALSE(name.startsWith("sys_", Qt::CaseInsensitive) || name.startsWith("sec_", Qt::CaseInsensitive) ||
                     name.startsWith("sqlite_") || name.compare("Persadr", Qt::CaseInsensitive) == 0 ||
                     name.compare("firmenview_1", Qt::CaseInsensitive) == 0)
            << name.toStdString();
    // Table names in SQL fold by themselves, but the names stored in the Sys_ tables are compared
    // as text. They must be spelled as the catalogue lists them.
    const std::string kunden = Listed("Kunden"), key = Listed("KdId");
    EXPECT_NE(first.box.find(Listed("Notizen")), std::string::npos) << first.box;
    EXPECT_NE(first.box.find("keinen Primärschlüssel"), std::string::npos) << first.box;
    EXPECT_TRUE(first.watched.contains(QString::fromStdString(kunden)));
    EXPECT_FALSE(first.watched.contains("Notizen", Qt::CaseInsensitive));
    EXPECT_TRUE(Exists("Sec_Kunden"));
    EXPECT_FALSE(Exists("Sec_Notizen"));
    EXPECT_EQ(Count("Sys_Tables WHERE Name = '" + kunden + "' AND PrimKey = '" + key + "'"), "1");
    // On PostgreSQL the value looked for is 'Sec_kunden.Index_Seckunden': the prefixes keep their
    // capitals, only the table's name is folded.
    EXPECT_EQ(Scalar("SELECT SortKey FROM Sys_PrimKeyValues WHERE TableCol = 'Sec_" + kunden + ".Index_Sec" + kunden +
                     "'"),
              std::to_string(maxSortKey + 1));
    EXPECT_EQ(Count("Sys_References WHERE MainTab = '" + kunden + "' AND MainKey = '" + key + "' AND RefTab = 'Sec_" +
                    kunden + "' AND RefKey = 'RefIndex'"),
              "1");
    EXPECT_EQ(theTables.GetPrimKey(kunden), key) << "the catalogue is read again";

    const Outcome second = Run("verfuegbar", {"Kuerzel"}, "hinzufuegen");
    EXPECT_NE(second.box.find("keine ganze Zahl"), std::string::npos) << second.box;
    EXPECT_EQ(Count("Sys_Tables WHERE Name = '" + Listed("Kuerzel") + "'"), "0");
}

TEST_P(TablesDlgTest, RemovingDropsRightsViewsRightsAndSyncRowsOfThatTableOnly)
{
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster"});
    ASSERT_EQ(WatchTable(admin, "Kunden", "KdId", true), kResultOk) << Describe(admin);
    ASSERT_EQ(WatchTable(admin, "Persadr", "pid", true), kResultOk) << Describe(admin);
    // The TID is looked up by the name exactly as it was passed to WatchTable above, so Listed()
    // is not needed in this test.
    Insert("Sys_TableSec", "TID", "GID, TID, Rechte",
           "2, " + Scalar("SELECT TID FROM Sys_Tables WHERE Name = 'Kunden'") + ", 'rw'");
    Insert("Sec_Kunden", "UID", "UID, RefIndex, Rechte", std::to_string(erika.uid) + ", -1, 'nrwd'");
    {
        // Her login leaves her rights views behind.
        CSQLDatabase inner;
        // sec works on inner through the pointer, so inner is declared first and destroyed last.
        CSQLDatabaseSec sec(&inner);
        ASSERT_EQ(sec.Connect(db.dsn.c_str(), db.user.c_str(), db.password.c_str()), kResultOk) << Describe(sec);
        ASSERT_EQ(sec.Login(erika.pid, "Kennwort-Eins-1", nullptr, true), kResultOk) << Describe(sec);
        sec.LogoutKeepingViews();
        sec.Close();
    }
    // Without this check the later expectation that the view is gone would also hold if it had
    // never been made.
    ASSERT_TRUE(Exists("Sec_Kunden_" + std::to_string(erika.uid)));

    const Outcome outcome = Run("ueberwacht", {"Kunden"}, "entfernen");
    EXPECT_EQ(outcome.box, "");
    EXPECT_TRUE(outcome.watched.contains("Persadr"));
    EXPECT_FALSE(outcome.watched.contains("Kunden"));
    EXPECT_FALSE(Exists("Sec_Kunden"));
    EXPECT_FALSE(Exists("Sec_Kunden_" + std::to_string(erika.uid)));
    EXPECT_EQ(Count("Sys_Tables WHERE Name = 'Kunden'"), "0");
    // The row is found by its letters, because the TID that led to it has gone with the row in
    // Sys_Tables.
    EXPECT_EQ(Count("Sys_TableSec WHERE Rechte = 'rw'"), "0");
    EXPECT_EQ(Count("Sys_PrimKeyValues WHERE TableCol LIKE 'Sec%'"), "1") << "Persadr's row stays";
    EXPECT_EQ(Count("Sys_References WHERE RefTab = 'Sec_Persadr'"), "1");
    EXPECT_EQ(Count("Sys_References WHERE RefTab = 'Sec_Kunden'"), "0");

    // After the removal a synchronisation must still be able to start from the rows that are left.
    CSQLDatabaseSync sync;
    ASSERT_EQ(sync.Connect(db.dsn.c_str(), db.user.c_str(), db.password.c_str()), kResultOk);
    EXPECT_EQ(sync.PrepareSync(), kResultOk) << Describe(sync);
    sync.Close();
}

} // namespace

// TEST_P only describes the tests; this makes them run with the engines as parameter.
KALVOR_INSTANTIATE_ENGINES(TablesDlgTest);
