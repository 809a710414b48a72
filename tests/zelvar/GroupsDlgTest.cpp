// The group rights window on both engines: rights chosen for a group reach its users when the window
// ends with OK (checked by logging in as such a user) and vanish with "Abbrechen", new groups included;
// a new group is chosen by its key even when its name begins another entry's text.
#include "dblib/Resultset.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "fixtures/GuiTest.h"
#include "zelvar/app/GroupsDlg.h"
#include "zelvar/app/ZelvarGlobals.h"

#include "ZelvarDatabaseTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using kvtest::Describe;

class GroupsDlgTest : public zvtest::ZelvarDatabaseTest {
protected:
    void SetUp() override
    {
        ZelvarDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Watch({{"Kunden", "KdId"}});
    }

    // Picks the rights (item indexes) of the table in the running dialog.
    static void Tick(QWidget* dialog, const char* table, std::initializer_list<int> rights)
    {
        kvtest::Ui(dialog).Choose("tabellen", table);
        auto* list = kvtest::Child<QListWidget>(dialog, "rechte");
        ASSERT_TRUE(list->isEnabled());
        list->clearSelection();
        for (int index : rights)
            list->item(index)->setSelected(true);
    }

    // Runs the dialog with steps, then ends it with button; a dialog that stays open fails the test.
    void Run(const std::function<void(QWidget*)>& steps, const char* button)
    {
        kvtest::WhenModal(
            [&](QWidget* dialog) {
                steps(dialog);
                kvtest::ShownBoxes boxes;
                kvtest::Ui(dialog).Click(button);
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open after " << button << ": " << boxes.seen;
                    static_cast<QDialog*>(dialog)->reject();
                }
            },
            "CGroupsDlg");
        CGroupsDlg dialog;
        dialog.exec();
    }

    // Clicks OK in the running dialog, which must refuse at the table with its message and stay open.
    static void OkFailsAt(QWidget* dialog, const std::string& table)
    {
        kvtest::ShownBoxes boxes;
        kvtest::Ui(dialog).Click("ok");
        EXPECT_EQ(boxes.seen.rfind("rechteFehlerBox: Die Rechte für die Tabelle '" + table +
                                       "' konnten nicht geschrieben werden! ",
                                   0),
                  0u)
            << boxes.seen;
        EXPECT_TRUE(dialog->isVisible());
    }

    // Logs in as the user and counts the customers he may read (0 when reading is refused).
    int Readable(const kvtest::TestUser& user)
    {
        CSQLDatabase inner;
        CSQLDatabaseSec sec(&inner);
        EXPECT_EQ(sec.Connect(db.dsn.c_str(), db.user.c_str(), db.password.c_str()), kResultOk) << Describe(sec);
        EXPECT_EQ(sec.Login(user.pid, "Kennwort-Eins-1", nullptr, true), kResultOk) << Describe(sec);
        CResultset rows;
        int count = 0;
        if (sec.Select("Kunden", "KdId", "", "", &rows) == kResultOk)
            count = sec.GetRecordCount(&rows);
        sec.Logout();
        sec.Close();
        return count;
    }
};

TEST_P(GroupsDlgTest, GroupRightsReachTheGroupsUsersOnOkOnly)
{
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    Kunde({.kundennr = "K1"});
    Kunde({.kundennr = "K2"});
    const std::string his = "Sec_Kunden WHERE UID = " + std::to_string(erika.uid);
    for (const char* button : {"abbrechen", "ok"}) {
        SCOPED_TRACE(button);
        Run(
            [](QWidget* dialog) {
                auto* combo = kvtest::Child<QComboBox>(dialog, "gruppe");
                EXPECT_EQ(combo->itemText(0), "Neue Gruppe...");
                EXPECT_EQ(combo->currentIndex(), 1) << "the empty entry";
                EXPECT_FALSE(kvtest::Child<QListWidget>(dialog, "tabellen")->isEnabled());
                kvtest::Ui(dialog).Choose("gruppe", "Benutzer");
                Tick(dialog, "Kunden", {1, 2}); // read, write
                // Switching to another group writes the first one's rights into the transaction.
                kvtest::Ui(dialog).Choose("gruppe", "Administratoren");
            },
            button);
        const bool ok = std::string(button) == "ok";
        EXPECT_EQ(Count("Sys_TableSec WHERE GID = 2 AND Rechte = 'rw'"), ok ? "1" : "0");
        EXPECT_EQ(Count(his + " AND RefIndex = -1 AND Rechte = 'rw'"), ok ? "1" : "0");
        EXPECT_EQ(Readable(erika), ok ? 2 : 0);
    }

    // Taking every right away writes NULL and takes the rights from the users.
    Run(
        [](QWidget* dialog) {
            kvtest::Ui(dialog).Choose("gruppe", "Benutzer");
            Tick(dialog, "Kunden", {});
        },
        "ok");
    EXPECT_EQ(Count("Sys_TableSec WHERE GID = 2 AND Rechte IS NULL"), "1");
    EXPECT_EQ(Count(his), "0");
}

TEST_P(GroupsDlgTest, NewGroupIsChosenByItsKeyAndGoneAfterCancel)
{
    for (const char* button : {"abbrechen", "ok"}) {
        SCOPED_TRACE(button);
        QString chosen;
        Run(
            [&](QWidget* dialog) {
                kvtest::WhenModal(
                    [](QWidget* enter) {
                        EXPECT_EQ(enter->windowTitle(), "Neue Gruppe hinzufügen");
                        EXPECT_FALSE(kvtest::Child<QPushButton>(enter, "ok")->isEnabled());
                        kvtest::Ui(enter).Type("eingabe", "Neu").Click("ok");
                    },
                    "CEnterTextDlg");
                kvtest::Ui(dialog).Choose("gruppe", "Neue Gruppe...");
                chosen = kvtest::Child<QComboBox>(dialog, "gruppe")->currentText();
                Tick(dialog, "Kunden", {0, 1, 2, 3});
            },
            button);
        EXPECT_EQ(chosen, "Neu") << "not \"Neue Gruppe...\", whose text begins with the name";
        const bool ok = std::string(button) == "ok";
        EXPECT_EQ(Count("Sys_Groups WHERE Name = 'Neu'"), ok ? "1" : "0");
        EXPECT_EQ(Count("Sys_TableSec WHERE Rechte = 'nrwd'"), ok ? "1" : "0");
    }
}

TEST_P(GroupsDlgTest, OkHoldsWhenAnotherConnectionCommitsAfterTheDialogRead)
{
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    Run(
        [this](QWidget* dialog) {
            kvtest::Ui(dialog).Choose("gruppe", "Benutzer");
            Tick(dialog, "Kunden", {1, 2});
            AnotherConnectionCommits();
        },
        "ok");
    EXPECT_EQ(Count("Sys_TableSec WHERE GID = 2 AND Rechte = 'rw'"), "1");
    EXPECT_EQ(Count("Sec_Kunden WHERE UID = " + std::to_string(erika.uid) + " AND RefIndex = -1 AND Rechte = 'rw'"),
              "1");
}

TEST_P(GroupsDlgTest, OkThatFailedPartwayWritesEveryTableOnRetry)
{
    ASSERT_NO_FATAL_FAILURE(Watch({{"Persadr", "pid"}}));
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    const std::string his = "Sec_Kunden WHERE UID = " + std::to_string(erika.uid) + " AND RefIndex = -1";
    Run(
        [&](QWidget* dialog) {
            kvtest::Ui(dialog).Choose("gruppe", "Benutzer");
            Tick(dialog, "Kunden", {1, 2});
            Tick(dialog, "Persadr", {1});
            // Kunden is written first; Persadr, out of the catalogue for a moment, fails the save.
            ASSERT_TRUE(raw.Exec("UPDATE Sys_Tables SET Name = 'Weg' WHERE Name = 'Persadr'")) << raw.LastError();
            OkFailsAt(dialog, "Persadr");
            ASSERT_TRUE(raw.Exec("UPDATE Sys_Tables SET Name = 'Persadr' WHERE Name = 'Weg'")) << raw.LastError();
        },
        "ok");
    EXPECT_EQ(Count("Sys_TableSec WHERE GID = 2 AND Rechte = 'rw'"), "1");
    EXPECT_EQ(Count("Sys_TableSec WHERE GID = 2 AND Rechte = 'r'"), "1");
    EXPECT_EQ(Count(his + " AND Rechte = 'rw'"), "1");
    EXPECT_EQ(Count("Sec_Persadr WHERE UID = " + std::to_string(erika.uid) + " AND RefIndex = -1 AND Rechte = 'r'"),
              "1");
}

// Only the embedded engine refuses a writer while another holds its write lock (after the busy timeout);
// the server engine lets him wait for the rows he needs.
TEST_P(GroupsDlgTest, OkThatFailedWhileAnotherConnectionWroteSucceedsOnRetry)
{
    if (GetParam() != kvtest::Engine::SQLite)
        GTEST_SKIP() << "a writer waits for the lock on the server engine";
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    CSQLDatabase other;
    ASSERT_EQ(other.Connect(db.dsn.c_str(), db.user.c_str(), db.password.c_str()), kResultOk) << Describe(other);
    other.SetTransactionMode(1);
    Run(
        [&](QWidget* dialog) {
            kvtest::Ui(dialog).Choose("gruppe", "Benutzer");
            Tick(dialog, "Kunden", {1, 2});
            ASSERT_EQ(other.Insert("Sys_Groups", "Name", "'Anderswo'"), kResultOk) << Describe(other);
            OkFailsAt(dialog, "Kunden");
            ASSERT_EQ(other.Commit(), kResultOk) << Describe(other);
        },
        "ok");
    EXPECT_EQ(Count("Sys_TableSec WHERE GID = 2 AND Rechte = 'rw'"), "1");
    EXPECT_EQ(Count("Sec_Kunden WHERE UID = " + std::to_string(erika.uid) + " AND RefIndex = -1 AND Rechte = 'rw'"),
              "1");
    EXPECT_EQ(Count("Sys_Groups WHERE Name = 'Anderswo'"), "1");
}

} // namespace

KALVOR_INSTANTIATE_ENGINES(GroupsDlgTest);
