// The synchronisation dialog on both engines: preparing a field copy with its block of customer
// numbers, handing it back (also after waiting for another laptop's turn), what a failure leaves, and
// what the restart starts and when.
#include "SyncTestSupport.h"

#include "kalvor/customers/CustomerNumbers.h"
#include "kalvor/shell/KundennummernReservierungDlg.h"

#include <QLineEdit>

namespace {

using namespace synctest;

const QString kNoCopy = QStringLiteral("Die Datenbank konnte nicht kopiert werden!");
const QString kNoMaster =
    QStringLiteral("Es konnte keine Verbindung zur Netzwerk-Datenbank (Stamm) hergestellt werden!");
// Only the beginning of the message; BoxRecorder::Contains looks for a part of the recorded text,
// so the rest need not be listed here.
const QString kNotSynchronised = QStringLiteral("Die Änderungen konnten nicht mit der Stammdatenbank");

// Adds a program already connected to the master to SyncWorld. Each test starts on "KALV_REMOTE"
// in network mode with MainDb stored as 1; the helpers below take it from there to a field copy
// and fill that copy with work to hand back.
class SynchronisationDlgTest : public SyncWorld {
protected:
    void SetUp() override
    {
        SyncWorld::SetUp();
        // A fatal failure in the base class only returns from the base class's SetUp, so it has to
        // be asked for here before anything is connected.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The connection values still name "KALV_REMOTE", so this logs in on the master and leaves
        // the change log off; only the local copy switches it on.
        ConnectProgram();
    }

    // Runs "Für den Aussendienst vorbereiten" and answers the reservation with count (null: Abbrechen).
    void Prepare(CSynchronisationDlg& dlg, const char* count)
    {
        // Registered before the click at the end, because the modal reservation opens during that
        // click and would otherwise stand there unanswered.
        kvtest::WhenModal(
            [count](QWidget* reservation) {
                auto* edit = kvtest::Child<QLineEdit>(reservation, "count");
                // The dialog proposes 5 each time it opens, whatever was typed the time before.
                EXPECT_EQ(edit->text(), "5");
                if (!count) {
                    kvtest::Click(kvtest::Child<QPushButton>(reservation, "cancel"));
                    return;
                }
                // Removes the proposed 5. Without this the case "" would send 5 instead of an
                // empty field.
                edit->clear();
                kvtest::TypeText(edit, QString::fromUtf8(count));
                kvtest::Click(kvtest::Child<QPushButton>(reservation, "ok"));
                // A refused count keeps the dialog open; it is left with Abbrechen then.
                if (reservation->isVisible())
                    kvtest::Click(kvtest::Child<QPushButton>(reservation, "cancel"));
            },
            "CKundennummernReservierungDlg");
        kvtest::Click(kvtest::Child<QPushButton>(&dlg, "aussendienst"));
    }

    // A field copy made by the dialog, and the program restarted on it as the restart would.
    void MakeFieldCopyAndWorkOnIt()
    {
        CSynchronisationDlg dlg;
        dlg.show();
        Prepare(dlg, "5");
        // Preparing is finished when the click returns, so the start is expected at once, without
        // waiting. If it is missing, the recorded boxes say why.
        ASSERT_EQ(starts.size(), 1u) << boxes.texts.join("\n").toStdString();
        // The tests that hand back wait until starts is no longer empty; the start made by the
        // preparation would end that wait too early.
        starts.clear();
        // Reads the saved settings anew, where MainDb is now 0, and connects to the copy.
        // ConnectProgram then turns the change log on, and without the log there would be no field
        // work to hand back.
        StartAsRestarted();
        ASSERT_EQ(GetDsnName(), CString(kLocalCopyDsn));
    }

    // On the copy: a new customer with the next number of the copy, and an edit of an existing one.
    std::string AddAndEditCustomers()
    {
        // Starts as true, so that the check below proves that the call itself set it to false: a
        // number from the reserved block is final.
        bool provisional = true;
        const CString number = ReserveKundennummer(nullptr, &provisional);
        EXPECT_FALSE(provisional);
        long pid = -1, kdId = -1;
        EXPECT_EQ(theDatabase.InsertGetId("Persadr", "Vorname, Nachname", "'Nora', 'Neu'", &pid), kResultOk);
        EXPECT_EQ(theDatabase.InsertGetId("Kunden", "pid, Kundennr",
                                          std::to_string(pid) + ", " + SqlLiteral(CSQLString(number)), &kdId),
                  kResultOk);
        CounterFollowsSavedNumber(number);
        // The customer is addressed by his number as the master has it; the copy holds the same
        // one. This is the single edit that the tests later count in Sys_EditRecordset.
        EXPECT_EQ(theDatabase.Update("Kunden", "Beruf = 'Tischler'", "Kundennr = '" + BestandNumber() + "'"),
                  kResultOk);
        return number.Str();
    }

    std::string BestandNumber()
    {
        return MasterScalar("SELECT k.Kundennr FROM Kunden k, Persadr p WHERE k.pid = p.pid AND p.Nachname = "
                            "'Bestand'");
    }

    std::string MasterCustomer(const char* nachname)
    {
        return MasterScalar("SELECT k.Kundennr FROM Kunden k, Persadr p WHERE k.pid = p.pid AND p.Nachname = '" +
                            std::string(nachname) + "'");
    }
};

std::string OwnExecutable()
{
    return fs::read_symlink("/proc/self/exe").string();
}

// ---- The buttons ------------------------------------------------------------------------------------------

TEST(SynchronisationDlgButtons, OnlyTheStepThatFitsTheConnectionIsOffered)
{
    // One connection and the buttons it allows. Without network mode neither step is offered, even
    // on "KALV_LOCAL"; with it the master offers preparing and the copy offers synchronising.
    struct Case {
        int networkMode;
        const char* dsn;
        bool prepare;
        bool synchronise;
    };
    const Case cases[] = {
        {0, "KALV_Database", false, false},
        {0, "KALV_LOCAL", false, false},
        {1, "KALV_REMOTE", true, false},
        {1, "KALV_LOCAL", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dsn) + " network " + std::to_string(c.networkMode));
        // Both values are set before the dialog is made, and each case gets a new dialog, so no
        // button state is carried over from the case before.
        g_bNetworkMode = c.networkMode;
        SetConnectDsn(c.dsn);
        CSynchronisationDlg dlg;
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "Synchronisation");
        EXPECT_EQ(kvtest::Child<QPushButton>(&dlg, "aussendienst")->isEnabled(), c.prepare);
        EXPECT_EQ(kvtest::Child<QPushButton>(&dlg, "synchronisieren")->isEnabled(), c.synchronise);
        EXPECT_TRUE(kvtest::Child<QPushButton>(&dlg, "ok")->isEnabled());
    }
    // This is a plain TEST without the fixture, so no TearDown sets the mode back.
    g_bNetworkMode = 0;
}

// ---- Preparing ----------------------------------------------------------------------------------------------

TEST_P(SynchronisationDlgTest, PrepareMakesTheCopyWithItsBlockAndRestartsOnIt)
{
    // Called by the program starter at the moment of the start, so masterState shows what the
    // master held then and not what it holds when the test looks later.
    masterProbe = [this] { return MasterScalar("SELECT Kundennummer FROM Sys_Kundennummer WHERE KdId = 1"); };
    CSynchronisationDlg dlg;
    dlg.show();
    Prepare(dlg, "5");

    ASSERT_EQ(starts.size(), 1u) << boxes.texts.join("\n").toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n").toStdString();
    EXPECT_TRUE(g_errorBoxes.empty());
    // Its own executable, with nothing from the settings on the command line.
    EXPECT_EQ(starts[0].path, "/proc/self/exe");
    EXPECT_EQ(starts[0].argv, (std::vector<std::string>{OwnExecutable(), kRestartMarker}));
    // Started while this instance holds the mutex, with the new setting saved and the block taken.
    EXPECT_TRUE(starts[0].mutexHeld);
    // SetUp stored 1. The successor chooses its database from the stored value, so 0 must be saved
    // before it is started.
    EXPECT_EQ(starts[0].storedMainDb, 0);
    // The counter stood at 1000 and five numbers were reserved, 1001 to 1005, so the next number
    // the master itself may give out is 1006.
    EXPECT_EQ(starts[0].masterState, "1006");
    EXPECT_FALSE(dlg.isVisible());

    // In order: the next number 1006, the end of the block 1000 + 5 = 1005, the number before its
    // first one 1000, and no provisional numbers.
    EXPECT_EQ(MasterScalar("SELECT Kundennummer || '/' || KundenMax || '/' || KundenStart || '/' || LfdVorl FROM "
                           "Sys_Kundennummer"),
              "1006/1005/1000/0");
    EXPECT_EQ(GetDsnName(), CString(kLocalCopyDsn));
    ASSERT_TRUE(fs::exists(CopyFile()));
    // The copy carries the same limits, so its numbers run from 1001 to 1005 and cannot meet those
    // the master gives out from 1006 on.
    EXPECT_EQ(CopyScalar("SELECT KundenStart || '/' || KundenMax || '/' || LfdVorl FROM Sys_Kundennummer"),
              "1000/1005/0");
    EXPECT_EQ(CopyScalar("SELECT COUNT(*) FROM Kunden"), "2");
    // The key counter on the copy has to stand at the highest KdId of the two copied customers.
    EXPECT_EQ(CopyScalar("SELECT LastKey FROM Sys_PrimKeyValues WHERE TableCol = 'Kunden.KdId'"),
              CopyScalar("SELECT MAX(KdId) FROM Kunden"));
    EXPECT_EQ(CopyScalar("SELECT CanChange FROM Sys_SecInfo"), "0");
    EXPECT_EQ(MasterScalar("SELECT CanChange FROM Sys_SecInfo"), "1");

    // The restarted program works on the copy and hands out the numbers of its block.
    StartAsRestarted();
    EXPECT_EQ(GetDsnName(), CString(kLocalCopyDsn));
    EXPECT_TRUE(theSyncDatabase.GetLogChanges());
    bool provisional = true;
    // One more than KundenStart: the first number of the block 1001 to 1005.
    EXPECT_EQ(ReserveKundennummer(nullptr, &provisional), CString("1001"));
}

// All cases share one dialog, which has to stay usable after each refusal. Every case undoes its
// own damage before the next, so that each one fails for its own reason.
TEST_P(SynchronisationDlgTest, PrepareChangesNothingWhenRefusedOrFailed)
{
    const std::string counter = "SELECT Kundennummer || '/' || KundenMax FROM Sys_Kundennummer";
    // With reserved set to true the counter is not checked: in the first such case its row has
    // been deleted, and the later ones leave open whether a block was already taken.
    auto expectNothingChanged = [&](const char* what, bool reserved) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(starts.empty());
        EXPECT_EQ(StoredMainDb(), 1);
        EXPECT_EQ(GetDsnName(), CString(kRemoteDsn));
        if (!reserved)
            EXPECT_EQ(MasterScalar(counter), "1000/0");
    };
    CSynchronisationDlg dlg;
    dlg.show();

    // A negative or non-numeric count is refused and the dialog stays; Abbrechen then changes nothing.
    for (const char* count : {"-5", "abc", "5x", ""}) {
        // Boxes pile up in the recorder; without clearing, the message of the case before would
        // satisfy the check.
        boxes.texts.clear();
        Prepare(dlg, count);
        EXPECT_TRUE(boxes.Contains("als ganze Zahl von 0 bis 1000000")) << count;
        expectNothingChanged(count, false);
    }
    Prepare(dlg, nullptr);
    expectNothingChanged("Abbrechen", false);
    EXPECT_FALSE(fs::exists(CopyFile()));

    // Without a counter row nothing can be reserved: no copy.
    kvtest::RawConnection(db).Exec("DELETE FROM Sys_Kundennummer");
    boxes.texts.clear();
    Prepare(dlg, "5");
    EXPECT_TRUE(boxes.Contains("Es konnten keine Kundennummern reserviert werden!")) << boxes.texts.join("\n").toStdString();
    expectNothingChanged("no counter", true);
    EXPECT_FALSE(fs::exists(CopyFile()));
    // Puts the counter back to 1000 with no block, because without the row the next cases would
    // stop at the reservation again.
    kvtest::RawConnection(db).Exec(
        "INSERT INTO Sys_Kundennummer (KdId, Kundennummer, KundenStart, KundenMax, LfdVorl) VALUES (1, 1000, 0, 0, 0)");

    // This computer's own database cannot be opened: the copy has no place.
    const CString ownDatabase = theSettings.Database.Server;
    // Changed in memory only and not saved, so the stored settings that expectNothingChanged reads
    // stay as they were.
    theSettings.Database.Server = "KALV_FEHLT";
    boxes.texts.clear();
    Prepare(dlg, "5");
    EXPECT_TRUE(boxes.Contains(kNoCopy)) << boxes.texts.join("\n").toStdString();
    expectNothingChanged("no own database", true);
    theSettings.Database.Server = ownDatabase;

    // A copy that still holds changes not handed back is never overwritten.
    {
        // The copy is made directly, without the dialog. Both connections live only in this block,
        // so they are gone before the dialog comes upon the file.
        CSQLDatabaseSync master;
        ASSERT_EQ(master.Connect(db.dsn, db.user, db.password), kResultOk);
        CSQLErrorInfo error;
        ASSERT_EQ(CSQLDatabaseSync::BuildCopyFile(&master, CopyFile(), KALVOR_SCHEMA_DIR, &error), kResultOk)
            << error.text;
        ASSERT_TRUE(CreateAccessDataSource(kLocalCopyDsn, "", CopyFile(), ""));
        CSQLDatabaseSync copy;
        ASSERT_EQ(copy.Connect(kLocalCopyDsn, "", ""), kResultOk);
        copy.PrepareSync();
        // Has to be on before the update; only a logged change leaves the row in Sys_EditRecordset
        // that marks the copy as not handed back.
        copy.SetLogChanges(true);
        ASSERT_EQ(copy.Update("Kunden", "Beruf = 'Maurer'", "KdId = 1"), kResultOk);
    }
    const std::string before = CopyScalar("SELECT COUNT(*) FROM Sys_EditRecordset");
    // A precondition, not a result: without an open change the dialog would have no reason to
    // refuse.
    ASSERT_EQ(before, "1");
    boxes.texts.clear();
    Prepare(dlg, "5");
    EXPECT_TRUE(boxes.Contains("noch nicht mit der Stammdatenbank synchronisiert")) << boxes.texts.join("\n").toStdString();
    expectNothingChanged("unsynchronised copy", true);
    // The master never had this value, so finding it shows that the file was not built anew from
    // the master.
    EXPECT_EQ(CopyScalar("SELECT Beruf FROM Kunden WHERE KdId = 1"), "Maurer");
    EXPECT_EQ(CopyScalar("SELECT COUNT(*) FROM Sys_EditRecordset"), before);
    EXPECT_TRUE(dlg.isVisible());
}

// ---- Handing back -------------------------------------------------------------------------------------------

TEST_P(SynchronisationDlgTest, SynchronisationBringsTheFieldWorkToTheMasterAndRestartsOnIt)
{
    MakeFieldCopyAndWorkOnIt();
    const std::string number = AddAndEditCustomers();
    EXPECT_EQ(number, "1001");
    masterProbe = [this] { return MasterCustomer("Neu"); };

    // A new dialog, because the program now runs on the copy and the buttons have to fit that
    // connection.
    CSynchronisationDlg dlg;
    dlg.show();
    ASSERT_TRUE(kvtest::Child<QPushButton>(&dlg, "synchronisieren")->isEnabled());
    kvtest::Click(kvtest::Child<QPushButton>(&dlg, "synchronisieren"));
    // Unlike preparing, this goes on after the click, driven by the event loop, which qWaitFor
    // keeps running for up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !starts.empty(); }, 10000)) << boxes.texts.join("\n").toStdString();

    EXPECT_EQ(starts[0].storedMainDb, 1);
    EXPECT_TRUE(starts[0].mutexHeld);
    EXPECT_EQ(starts[0].masterState, "1001") << "the new customer was on the master before the restart";
    EXPECT_EQ(MasterScalar("SELECT Beruf FROM Kunden WHERE Kundennr = '" + BestandNumber() + "'"), "Tischler");
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Sys_Synchronization"), "0");
    EXPECT_FALSE(dlg.IsSynchronising());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n").toStdString();
}

TEST_P(SynchronisationDlgTest, AWaitingSynchronisationKeepsTheMasterUntilItsRunIsDone)
{
    MakeFieldCopyAndWorkOnIt();
    AddAndEditCustomers();
    masterProbe = [this] { return MasterCustomer("Neu"); };
    // Another laptop is handing back right now.
    kvtest::RawConnection(db).Exec("INSERT INTO Sys_Synchronization (hWnd, Status) VALUES (777, 0)");

    CSynchronisationDlg dlg;
    dlg.show();
    kvtest::Click(kvtest::Child<QPushButton>(&dlg, "synchronisieren"));
    // One poll of the wait window, now instead of after its period: the run keeps waiting and polls again.
    CSyncWaitWnd* wait = theSyncDatabase.GetWaitWindow();
    ASSERT_NE(wait, nullptr);
    // Calls the timer handler directly. The other laptop still has Status 0, so this poll must
    // neither end the wait nor stop the timer.
    wait->OnTimer(CSyncWaitWnd::kTimerId);
    EXPECT_TRUE(wait->IsTimerActive());
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(dlg.IsSynchronising());
    EXPECT_TRUE(dlg.isVisible());
    // Its own registration stands in the queue with Status 1, behind the row with hWnd 777 that
    // has the turn.
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Sys_Synchronization WHERE hWnd <> 777 AND Status = 1"), "1");
    EXPECT_EQ(MasterCustomer("Neu"), "<none>");

    // The other laptop is done and hands the turn over.
    kvtest::RawConnection master(db);
    // Status 2 marks the other laptop as done, and the waiting row gets 0, the turn. The run
    // notices this at its next timer poll, which needs the event loop of the qWaitFor below.
    master.Exec("UPDATE Sys_Synchronization SET Status = 2 WHERE hWnd = 777");
    master.Exec("UPDATE Sys_Synchronization SET Status = 0 WHERE hWnd <> 777");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !starts.empty(); }, 10000)) << boxes.texts.join("\n").toStdString();
    EXPECT_EQ(starts[0].masterState, "1001");
    EXPECT_EQ(starts[0].storedMainDb, 1);
    // Its own registration is gone; the other laptop's is its own business.
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Sys_Synchronization"), "1");
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n").toStdString();
}

// Four failures in a row on one dialog and one copy, then a success. Each failure must leave the
// copy complete, or the last synchronisation could not bring everything over.
TEST_P(SynchronisationDlgTest, AFailedSynchronisationKeepsTheFieldCopyAndDoesNotRestart)
{
    MakeFieldCopyAndWorkOnIt();
    AddAndEditCustomers();
    // What has to hold after every failure: no restart, the copy still chosen in both the stored
    // settings and the connection values, the field work still on it, and neither a customer nor a
    // registration left on the master.
    auto expectCopyKept = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(starts.empty());
        EXPECT_EQ(StoredMainDb(), 0);
        EXPECT_EQ(GetDsnName(), CString(kLocalCopyDsn));
        EXPECT_EQ(CopyScalar("SELECT COUNT(*) FROM Sys_EditRecordset"), "1");
        EXPECT_EQ(CopyScalar("SELECT Kundennr FROM Kunden WHERE pid IN (SELECT pid FROM Persadr WHERE Nachname = 'Neu')"),
                  "1001");
        EXPECT_EQ(MasterCustomer("Neu"), "<none>");
        EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Sys_Synchronization"), "0");
    };
    CSynchronisationDlg dlg;
    dlg.show();
    // For failures that end in a message box. The boxes are cleared before the click, since the
    // box may already appear during it; the long limit leaves time for a connection attempt to
    // fail.
    auto synchronise = [&] {
        boxes.texts.clear();
        kvtest::Click(kvtest::Child<QPushButton>(&dlg, "synchronisieren"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 30000)) << "no box after the click";
    };

    // The connect dialog gave up.
    CSynchronisationDlg::SetMasterConnector([](QWidget*) { return false; });
    synchronise();
    EXPECT_TRUE(boxes.Contains(kNoMaster)) << boxes.texts.join("\n").toStdString();
    expectCopyKept("no share");
    // Lets the connector succeed again, so that the next case gets as far as the data source
    // itself.
    CSynchronisationDlg::SetMasterConnector([](QWidget*) { return true; });

    // The master does not answer.
    if (db.engine == kvtest::Engine::SQLite)
        kvtest::RegisterDataSource(kRemoteDsn, {{"Driver", "SQLite3"},
                                                {"Database", (folder / "fehlt" / "stamm.db").string()}});
    else
        kvtest::RegisterDataSource(kRemoteDsn, {{"Driver", "PostgreSQL Unicode"}, {"Servername", "127.0.0.1"},
                                                {"Port", "1"}, {"Database", "kalvor"}});
    synchronise();
    EXPECT_TRUE(boxes.Contains(kNoMaster)) << boxes.texts.join("\n").toStdString();
    // The checks on the master still work here, because they use the test database directly and
    // not the redirected "KALV_REMOTE".
    expectCopyKept("no master");
    RegisterAlias(kRemoteDsn, db);

    // The replay fails on the master: nothing of it stays there, everything stays on the copy.
    kvtest::RawConnection(db).Exec("ALTER TABLE Kunden RENAME TO KundenWeg");
    synchronise();
    EXPECT_TRUE(boxes.Contains(kNotSynchronised)) << boxes.texts.join("\n").toStdString();
    // Must come before the check, which looks for the new customer in the master's Kunden table.
    kvtest::RawConnection(db).Exec("ALTER TABLE KundenWeg RENAME TO Kunden");
    expectCopyKept("replay failed");
    EXPECT_FALSE(dlg.IsSynchronising());
    EXPECT_TRUE(dlg.isVisible());
    // The user has to be able to try again without opening the dialog anew; the next case does
    // just that.
    EXPECT_TRUE(kvtest::Child<QPushButton>(&dlg, "synchronisieren")->isEnabled());

    // Given up while waiting for another laptop's turn: the registration goes, the copy stays.
    kvtest::RawConnection(db).Exec("INSERT INTO Sys_Synchronization (hWnd, Status) VALUES (777, 0)");
    // Not through synchronise(): a waiting run shows no box, so that helper would sit out its 30
    // seconds and fail.
    kvtest::Click(kvtest::Child<QPushButton>(&dlg, "synchronisieren"));
    ASSERT_TRUE(dlg.IsSynchronising());
    boxes.texts.clear();
    // While a run is waiting this button gives it up, which the recorded box confirms.
    kvtest::Click(kvtest::Child<QPushButton>(&dlg, "ok"));
    EXPECT_TRUE(boxes.Contains("Die Synchronisation wurde abgebrochen.")) << boxes.texts.join("\n").toStdString();
    EXPECT_FALSE(dlg.IsSynchronising());
    // The check expects an empty Sys_Synchronization, so the other laptop's row must go first;
    // what could then remain is only the dialog's own registration.
    kvtest::RawConnection(db).Exec("DELETE FROM Sys_Synchronization WHERE hWnd = 777");
    expectCopyKept("given up");

    // After all that the synchronisation still works.
    dlg.show();
    kvtest::Click(kvtest::Child<QPushButton>(&dlg, "synchronisieren"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !starts.empty(); }, 10000)) << boxes.texts.join("\n").toStdString();
    // The number given out on the copy has survived all the failed attempts.
    EXPECT_EQ(MasterCustomer("Neu"), "1001");
}

// Covers the TEST_P cases only; the button test is a plain TEST and needs no database.
KALVOR_INSTANTIATE_ENGINES(SynchronisationDlgTest);

}  // namespace
