// The line-dialog frame on both engines, through a small line of its own over Rechtsschutz: the
// existence check (none, one, several: the newest), insert then update in one transaction, updates of
// the changed columns only, the editor's numbers, read failures per group, a failed save that stores
// nothing and keeps the dialog open, "Löschen", and the premium that "Abbrechen" gives back. A save of a
// new row waits for another workstation saving the contract's first row, and writes into that row.
#include "gui/DataExchange.h"
#include "kalvor/data/LineRowService.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/shell/LineDetailDlg.h"

#include "fixtures/GuiTest.h"
#include "fixtures/LineDialogsFixture.h"
#include "fixtures/LoggedInTest.h"
#include "fixtures/SecondWorkstation.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Two load and update groups: Para21 and Laufzeit (group 1, Para21 among the insert's columns),
// Versumfang and VersGesell (group 2). Leaving "laufzeit" computes a premium from the term.
class CProbeDlg : public CLineDetailDlg {
public:
    // Builds the small line the tests work on: four widgets, their form, the field list and one
    // leave handler. The string passed to the base is the table the tests below read back with
    // their own SQL.
    CProbeDlg() : CLineDetailDlg("Rechtsschutz")
    {
        m_para21 = new QCheckBox(QStringLiteral("§ 21"), this);
        // The object names are the handles of the tests: Ui(&dialog).Click("para21") finds this
        // box by its name, so a renamed widget breaks the tests at run time, not when compiling.
        m_para21->setObjectName("para21");
        m_laufzeit = new QLineEdit(this);
        m_laufzeit->setObjectName("laufzeit");
        m_versumfang = new QLineEdit(this);
        m_versumfang->setObjectName("versumfang");
        m_versGesell = new QLineEdit(this);
        m_versGesell->setObjectName("versGesell");
        auto* form = new QFormLayout;
        form->addRow(m_para21);
        form->addRow(QStringLiteral("Laufzeit"), m_laufzeit);
        form->addRow(QStringLiteral("Umfang"), m_versumfang);
        form->addRow(QStringLiteral("Gesellschaft"), m_versGesell);
        SetBody(form);
        // The place of Groups(2, 2) in the chain matters: the two fields before it are read and
        // written apart from the two after it. A blank "laufzeit" is stored as 0 because of
        // EmptyIsZero(), while a blank text field is stored as NULL.
        Fields()
            .Check("Para21", m_bPara21, m_para21).InInsert()
            .IntText("Laufzeit", m_strLaufzeit, m_laufzeit).EmptyIsZero()
            .Groups(2, 2)
            .Text("Versumfang", m_strVersumfang, m_versumfang)
            .Text("VersGesell", m_strVersGesell, m_versGesell);
        SetPremiumLine(true);
        // Computes from the member, not from the widget, so the typed text must have reached
        // m_strLaufzeit before this runs. "3" gives 3 * 10.005 = 30.015; the third decimal is what
        // makes the rounding on OK visible in the last test.
        OnLeaveChange(m_laufzeit, [this] { m_dBeitrag = LeadingNumber(m_strLaufzeit) * 10.005; });
    }

    int m_bPara21 = 0;
    QString m_strLaufzeit;
    QString m_strVersumfang;
    QString m_strVersGesell;

private:
    // Created with the dialog as their parent, which deletes them; the class needs no destructor.
    QCheckBox* m_para21;
    QLineEdit* m_laufzeit;
    QLineEdit* m_versumfang;
    QLineEdit* m_versGesell;
};

class LineDetailDlgTest : public kvtest::LoggedInTest {
protected:
    // The tests name contracts by bare numbers such as 7, 21 or 80 and do not store them
    // themselves.
    void PrepareDatabase() override { contractstest::StoreNumberedContracts(raw, EngineUnderTest()); }

    // Stores a row for the contract and returns its RsId. Columns and values are pasted into the
    // SQL as they are, so texts bring their own quotes ("'K-1', 1"), and at least one column is
    // needed, or a comma would be left dangling.
    int Row(int vtId, const std::string& columns, const std::string& values)
    {
        return Insert("Rechtsschutz", "RsId", "iVtId, " + columns, std::to_string(vtId) + ", " + values);
    }
    // Whether a session of the test's database waits for a lock, asked up to 30 seconds.
    bool WaitForALock()
    {
        // A connection of its own: the thread that asks is holding its transaction open on another
        // one, and the dialog's is the one expected to be blocked.
        kvtest::RawConnection observer(db);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            // The server lists the sessions of all its databases; the filter on the current one
            // keeps a lock wait in some other test's database from counting here.
            if (observer.Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = "
                                "current_database()") != "0")
                return true;
            std::this_thread::yield();
        }
        // Giving up returns false, so the caller goes on to commit and the test fails on its
        // expectation instead of hanging.
        return false;
    }
    // Reads the row past the dialog, as its columns joined by '|' with NULL written as <NULL>. The
    // base's Row must be named with its class, because the three-argument Row above hides it.
    std::string Stored(int key, const std::string& columns)
    {
        return PreparedDatabaseTest::Row("SELECT " + columns + " FROM Rechtsschutz WHERE RsId = " + std::to_string(key));
    }

    // When this returns, the existence check and the loading are done and their error boxes have
    // been answered, so a test that expects such a box installs its AnswerBox first. The premium
    // 12.5 is the value a cancelled dialog must give back.
    static void Open(CProbeDlg& dialog, int vtId, const char* kundennr = "K-1", const char* versnummer = "RS-1")
    {
        SLineDetailsRequest request;
        request.vtId = vtId;
        request.kundennr = kundennr;
        request.versnummer = versnummer;
        request.premium = 12.5;
        dialog.FromRequest(request);
        kvtest::ShowActive(&dialog);
    }
};

TEST_P(LineDetailDlgTest, ExistenceCheckFindsTheNewestRowOfTheContract)
{
    Row(7, "Kundennr, Laufzeit", "'K-1', 1");
    const int newest = Row(7, "Kundennr, Laufzeit, Versumfang", "'K-1', 3, 'Privat'");
    // A NULL term must show as an empty field and not as 0, which is what tells this row from one
    // with a stored number.
    const int single = Row(8, "Laufzeit", "NULL");
    // A key of -1 means that no row was found. Contract 6 has none, 7 has two, of which the one
    // inserted last is expected, and 8 has one.
    const struct {
        int vtId;
        int key;
        int state;
        const char* laufzeit;
    } cases[] = {
        {-1, -1, kRowStateNew, ""}, // the editor could not store the contract
        {6, -1, kRowStateNew, ""},
        {7, newest, kRowStateExisting, "3"},
        {8, single, kRowStateExisting, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vtId);
        CProbeDlg dialog;
        Open(dialog, c.vtId);
        EXPECT_EQ(dialog.m_nKey, c.key);
        EXPECT_EQ(dialog.m_nRowState, c.state);
        EXPECT_EQ(dialog.LoeschenButton()->isEnabled(), c.state == kRowStateExisting);
        // The two buttons follow different conditions: OK needs a stored contract, "Löschen" a
        // stored row. For contract 6 OK is on and "Löschen" off; for -1 both are off.
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.vtId > 0);
        EXPECT_FALSE(kvtest::Ui(&dialog).Edit("kundennr")->isEnabled());
        EXPECT_FALSE(kvtest::Ui(&dialog).Edit("versnummer")->isEnabled());
        EXPECT_EQ(kvtest::Ui(&dialog).Edit("laufzeit")->text().toStdString(), c.laufzeit);
    }
}

TEST_P(LineDetailDlgTest, NewRowIsInsertedThenUpdatedInOneSave)
{
    CProbeDlg dialog;
    Open(dialog, 21, "", "RS-21");
    // Para21 travels with the insert, the term and the scope only with the updates that follow it.
    // The stored row below is therefore complete only if both steps ran in the one save.
    kvtest::Ui(&dialog).Click("para21");
    kvtest::Ui(&dialog).Type("laufzeit", "3 Jahre").Leave("laufzeit");
    kvtest::Ui(&dialog).Type("versumfang", "Privat und Beruf").Leave("versumfang");
    kvtest::Ui(&dialog).Click("ok");

    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Rechtsschutz"), "1");
    EXPECT_EQ(dialog.m_nRowState, kRowStateExisting);
    // No customer number: the column is left out; an empty text is NULL.
    EXPECT_EQ(Stored(dialog.m_nKey, "iVtId, Kundennr, Vernummer, Para21, Laufzeit, Versumfang, VersGesell"),
              "21|<NULL>|RS-21|1|3|Privat und Beruf|<NULL>");
}

// Another workstation is saving the first row of the contract: it holds the contract and has inserted its
// row, not yet committed. This window's save waits for it at the contract's lock, then finds that row and
// writes into it. The wait is watched on PostgreSQL, whose server tells when a session waits for a lock.
TEST_P(LineDetailDlgTest, ASaveWaitsForAnotherWorkstationsFirstRowAndWritesIntoIt)
{
    if (GetParam() != kvtest::Engine::PostgreSQL)
        GTEST_SKIP() << "the wait for the lock is visible on PostgreSQL only";
    // Opened before the other workstation inserts, so this dialog believes that the contract has
    // no row. Only then does its save have to discover the row after the wait.
    CProbeDlg c;
    Open(c, 31);
    kvtest::Ui(&c).Type("versumfang", "Privat").Leave("versumfang");

    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    // Set by the thread once it holds the lock or has failed to get that far; the click on OK must
    // not come earlier, or this window could take the lock first.
    std::atomic<bool> holding{false};
    bool waited = false;
    // Stays -99 if the thread never reaches its commit, which sets a failed lock or insert apart
    // from a commit that ran.
    short committed = -99;
    int key = -1;
    // The dialog has to stay on the GUI thread, so the other workstation gets the thread. It keeps
    // its transaction open until it sees a session blocked, and its commit is what lets the
    // blocked save go on.
    std::thread other([&] {
        CDbAction action(b.db);
        CLineRowService rows("Rechtsschutz", b.db);
        // The contract is locked before its row is inserted. Contract 31 is the one the dialog was
        // opened for, so both sides meet at the same lock.
        if (CVertragsdatenService(b.db).Lock(31) == kResultOk &&
            rows.Insert(31, "K-1", "RS-1", {{"VersGesell", SRowValue::Text("B AG")}}, &key) == kResultOk) {
            holding = true;
            waited = WaitForALock();
            committed = action.Commit();
        }
        // Reached on failure too; without it the loop below would spin forever when the lock or
        // the insert did not succeed.
        holding = true;
    });
    while (!holding)
        std::this_thread::yield();
    kvtest::Ui(&c).Click("ok");
    // The thread writes waited, committed and key as plain variables; they may be read only after
    // the join.
    other.join();

    EXPECT_TRUE(waited) << "the save did not wait for the other workstation";
    EXPECT_EQ(committed, kResultOk) << kvtest::Describe(b.db);
    EXPECT_EQ(c.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Rechtsschutz"), "1");
    // One row holds both changes: "B AG" from the other workstation and "Privat" from this one.
    // This window did not touch VersGesell, so its blank field does not overwrite the other's
    // text.
    EXPECT_EQ(Stored(key, "iVtId, VersGesell, Versumfang"), "31|B AG|Privat");
    b.db.Close();
}

TEST_P(LineDetailDlgTest, IntegerTypedAsTextStoresItsNumberOrItsLeadingNumber)
{
    // Leading blanks are skipped, a text without a leading number counts as 0, and the dot
    // separates thousands, so "1.000" is one thousand and not one.
    const struct {
        const char* typed;
        const char* stored;
        const char* shownAgain;
    } cases[] = {{"3 Jahre", "3", "3"}, {"", "0", "0"}, {"abc", "0", "0"}, {" 12", "12", "12"}, {"1.000", "1000", "1000"}};
    int vtId = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        {
            CProbeDlg dialog;
            // Counting up first gives the five cases the contracts 31 to 35, so no case finds the
            // row of the one before; the second dialog then opens the same number again to read
            // the row back.
            Open(dialog, ++vtId);
            kvtest::Ui(&dialog).Type("laufzeit", c.typed).Leave("laufzeit");
            kvtest::Ui(&dialog).Click("ok");
            ASSERT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(Stored(dialog.m_nKey, "Laufzeit"), c.stored);
        }
        CProbeDlg again;
        Open(again, vtId);
        EXPECT_EQ(kvtest::Ui(&again).Edit("laufzeit")->text().toStdString(), c.shownAgain);
    }
}

TEST_P(LineDetailDlgTest, UpdateWritesOnlyWhatChangedAndTheEditorsPolicyNumber)
{
    const int key = Row(40, "Kundennr, Vernummer, Laufzeit, Versumfang, VersGesell", "'K-40', 'ALT-40', 2, 'Privat', 'Alt AG'");
    CProbeDlg dialog;
    Open(dialog, 40, "K-40", "NEU-40");
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("versnummer")->text().toStdString(), "NEU-40");
    // Meanwhile another workstation changes the term and the company.
    ASSERT_TRUE(raw.Exec("UPDATE Rechtsschutz SET Laufzeit = 5, VersGesell = 'Fremd AG' WHERE RsId = " +
                         std::to_string(key)));
    // The only field edited here; emptying it must store NULL. The dialog still holds the term 2
    // and "Alt AG" from loading, and neither may go back over the newer 5 and "Fremd AG".
    kvtest::Ui(&dialog).Type("versumfang", "").Leave("versumfang");
    kvtest::Ui(&dialog).Click("ok");

    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(key, "Kundennr, Vernummer, Laufzeit, Versumfang, VersGesell"), "K-40|NEU-40|5|<NULL>|Fremd AG");
}

TEST_P(LineDetailDlgTest, EmptyEditorNumbersKeepTheStoredOnes)
{
    const int key = Row(41, "Kundennr, Vernummer", "'K-41', 'RS-41'");
    CProbeDlg dialog;
    // Both numbers are empty, so the dialog falls back on the row's own, shows them, and must not
    // blank them on saving.
    Open(dialog, 41, "", "");
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("kundennr")->text().toStdString(), "K-41");
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("versnummer")->text().toStdString(), "RS-41");
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(key, "Kundennr, Vernummer"), "K-41|RS-41");
}

TEST_P(LineDetailDlgTest, FailedExistenceCheckIsShownAndSavesNothing)
{
    Row(50, "Laufzeit", "4");
    // Renaming the column makes the query for the contract's row fail although a row exists. That
    // is a different case from finding none.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Rechtsschutz RENAME COLUMN iVtId TO iVtId_alt")) << raw.LastError();
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    CProbeDlg dialog;
    Open(dialog, 50);
    EXPECT_EQ(seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Rechtsschutz");
    // Not knowing whether a row exists, the dialog may neither insert nor delete: an insert could
    // put a second row beside the one it failed to see.
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    EXPECT_FALSE(dialog.LoeschenButton()->isEnabled());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Count("Rechtsschutz"), "1");
}

TEST_P(LineDetailDlgTest, FailedLoadGroupIsShownWithItsPartAndOthersStillLoad)
{
    const int key = Row(51, "Laufzeit, Versumfang, VersGesell", "4, 'Privat', 'Alt AG'");
    ASSERT_TRUE(raw.Exec("ALTER TABLE Rechtsschutz RENAME COLUMN VersGesell TO VersGesell_alt")) << raw.LastError();
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    CProbeDlg dialog;
    Open(dialog, 51);
    EXPECT_EQ(seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Rechtsschutz Teil 2");
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("laufzeit")->text().toStdString(), "4");
    // Versumfang itself is readable, but it shares its group with the renamed column, so the whole
    // group stays blank.
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("versumfang")->text().toStdString(), "");

    // The group that could not be read is not written back blank; the one that was is.
    kvtest::Ui(&dialog).Type("laufzeit", "6").Leave("laufzeit");
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(key, "Laufzeit, Versumfang, VersGesell_alt"), "6|Privat|Alt AG");
}

TEST_P(LineDetailDlgTest, FailedSaveStoresNothingAndKeepsTheDialogOpen)
{
    CProbeDlg dialog;
    Open(dialog, 60);
    // The insert succeeds, the update of the second group cannot: the insert goes back.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Rechtsschutz RENAME COLUMN VersGesell TO VersGesell_alt")) << raw.LastError();
    kvtest::Ui(&dialog).Click("para21");
    kvtest::Ui(&dialog).Type("versGesell", "Neue AG").Leave("versGesell");
    kvtest::Ui(&dialog).Click("ok");

    EXPECT_EQ(kvtest::RecordedBoxes().size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    // State and key return to those of a new row together with the rolled-back insert. The second
    // OK below depends on it: it must insert again, not update a row that is gone.
    EXPECT_EQ(dialog.m_nRowState, kRowStateNew);
    EXPECT_EQ(dialog.m_nKey, -1);
    EXPECT_EQ(Count("Rechtsschutz"), "0");
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("versGesell")->text().toStdString(), "Neue AG");

    ASSERT_TRUE(raw.Exec("ALTER TABLE Rechtsschutz RENAME COLUMN VersGesell_alt TO VersGesell")) << raw.LastError();
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Rechtsschutz"), "1");
    EXPECT_EQ(Stored(dialog.m_nKey, "iVtId, Para21, VersGesell"), "60|1|Neue AG");
}

TEST_P(LineDetailDlgTest, RowDeletedMeanwhileIsReportedAndStoredAgain)
{
    Row(65, "Laufzeit, Versumfang", "2, 'Privat'");
    CProbeDlg dialog;
    Open(dialog, 65);
    ASSERT_TRUE(raw.Exec("DELETE FROM Rechtsschutz WHERE iVtId = 65"));
    kvtest::Ui(&dialog).Type("laufzeit", "4").Leave("laufzeit");
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(seen, "tableErrorBox: Tabelle konnte nicht aktualisiert werden:\nTabelle: Rechtsschutz");
    EXPECT_TRUE(dialog.isVisible());
    // After reporting the missing row the dialog treats its contents as a new row, so there is
    // nothing left to delete and the next OK inserts.
    EXPECT_FALSE(dialog.LoeschenButton()->isEnabled());
    EXPECT_EQ(Count("Rechtsschutz"), "0");

    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // "Privat" was loaded and never edited, yet it is stored again: the new insert writes the
    // fields as they stand, not only the changed ones.
    EXPECT_EQ(Stored(dialog.m_nKey, "iVtId, Vernummer, Laufzeit, Versumfang"), "65|RS-1|4|Privat");
}

TEST_P(LineDetailDlgTest, LoeschenClosesOnlyWhenTheRowWasDeleted)
{
    const int key = Row(70, "Laufzeit", "1");
    Row(71, "Laufzeit", "1");
    {
        CProbeDlg dialog;
        Open(dialog, 70);
        kvtest::Ui(&dialog).Click("loeschen");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Count("Rechtsschutz WHERE RsId = " + std::to_string(key)), "0");
    }
    CProbeDlg dialog;
    Open(dialog, 71);
    // With the row gone the delete removes nothing; the dialog then stays open and shows no box.
    ASSERT_TRUE(raw.Exec("DELETE FROM Rechtsschutz WHERE iVtId = 71"));
    kvtest::Ui(&dialog).Click("loeschen");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(kvtest::RecordedBoxes().empty());
}

TEST_P(LineDetailDlgTest, CancelGivesBackThePremiumAsLoadedOkTheComputedOne)
{
    // Cancel goes first and stores nothing, so the second round also starts with a contract that
    // has no row.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        CProbeDlg dialog;
        Open(dialog, 80);
        kvtest::Ui(&dialog).Type("laufzeit", "3").Leave("laufzeit");
        EXPECT_DOUBLE_EQ(dialog.m_dBeitrag, 30.015);
        kvtest::Ui(&dialog).Click(ok ? "ok" : "cancel");
        SLineDetailsRequest back;
        // A value neither outcome expects, so a ToRequest that left the premium alone would show.
        // Cancel returns the 12.5 from Open; OK returns 30.015 rounded to two decimals, 30.02.
        back.premium = -1;
        dialog.ToRequest(back);
        EXPECT_DOUBLE_EQ(back.premium, ok ? 30.02 : 12.5);
    }
}

KALVOR_INSTANTIATE_ENGINES(LineDetailDlgTest);

} // namespace
