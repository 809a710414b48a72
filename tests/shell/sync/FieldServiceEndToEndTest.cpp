// The whole way of a laptop with an office's PostgreSQL master, through the program's own start: on the
// master, prepare the field copy; start again as the restart would; on the copy, add a customer and
// edit another; hand the copy back; find both on the master, the new customer with a number of the
// block the master reserved.
#include "SyncTestSupport.h"

#include "kalvor/customers/CustomerNumbers.h"
#include "kalvor/shell/MainFrame.h"
#include "kalvor/shell/VerbindenDlg.h"

namespace {

using namespace synctest;

class FieldServiceEndToEnd : public SyncWorld {
protected:
    void TearDown() override
    {
        if (!IsSkipped())
            theApp.ExitInstance();
        CancelRemoteDrive();
        SyncWorld::TearDown();
    }

    // A start of the program; the login dialog is replaced by a login of Fritz Feld.
    bool Start(const QStringList& arguments)
    {
        theApp.SetServerPort(0);
        theApp.SetResourceFile(QString::fromStdString((folder / "KALVRes.rcc").string()));
        theApp.SetLoginRunner([this] {
            ConnectProgram();
            return !HasFatalFailure();
        });
        return theApp.InitInstance(arguments);
    }

    // Opens the synchronisation from the menu and presses the button; answers the reservation.
    void RunSynchronisationCommand(const char* button)
    {
        kvtest::WhenModal([button](QWidget* dlg) { kvtest::Click(kvtest::Child<QPushButton>(dlg, button)); },
                          "CSynchronisationDlg", 20000);
        if (std::string(button) == "aussendienst")
            kvtest::WhenModal([](QWidget* reservation) { kvtest::Click(kvtest::Child<QPushButton>(reservation, "ok")); },
                              "CKundennummernReservierungDlg", 20000);
        CMainFrame* frame = GetMainFrame();
        ASSERT_TRUE(frame);
        frame->findChild<QAction*>("cmd32792")->trigger();
    }
};

TEST_P(FieldServiceEndToEnd, MasterToFieldCopyAndBack)
{
    if (GetParam() != kvtest::Engine::PostgreSQL)
        GTEST_SKIP() << "an office's master is a PostgreSQL server";
    const fs::path runtime = folder / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The settings as an installation on a laptop has them: the master over the network.
    RemoveDataSource(kRemoteDsn);
    CSynchronisationDlg::SetMasterConnector({});

    // 1. On the master (the connect dialog writes "KALV_REMOTE"): prepare the field copy.
    ASSERT_TRUE(Start({}));
    ASSERT_EQ(GetDsnName(), CString(kRemoteDsn));
    RunSynchronisationCommand("aussendienst");
    ASSERT_EQ(starts.size(), 1u) << boxes.texts.join("\n").toStdString();
    EXPECT_EQ(starts[0].argv.at(1), kRestartMarker);
    EXPECT_EQ(starts[0].storedMainDb, 0);
    EXPECT_TRUE(starts[0].mutexHeld);
    ASSERT_TRUE(QTest::qWaitFor([] { return !GetMainFrame() || !GetMainFrame()->isVisible(); }, 2000))
        << "the old instance closes its main window";
    theApp.ExitInstance();
    EXPECT_EQ(MasterScalar("SELECT KundenStart || '/' || KundenMax FROM Sys_Kundennummer"), "1000/1005");

    // 2. The restarted instance works on the field copy, with the change log on.
    ASSERT_TRUE(Start({kRestartMarker}));
    ASSERT_EQ(GetDsnName(), CString(kLocalCopyDsn));
    ASSERT_TRUE(theSyncDatabase.GetLogChanges());
    bool provisional = true;
    const CString number = ReserveKundennummer(nullptr, &provisional);
    EXPECT_EQ(number, CString("1001"));
    long pid = -1, kdId = -1;
    ASSERT_EQ(theDatabase.InsertGetId("Persadr", "Vorname, Nachname", "'Nora', 'Neu'", &pid), kResultOk);
    ASSERT_EQ(theDatabase.InsertGetId("Kunden", "pid, Kundennr, Beruf",
                                      std::to_string(pid) + ", '" + number.Str() + "', 'Gärtnerin'", &kdId),
              kResultOk);
    CounterFollowsSavedNumber(number);
    const std::string bestand = MasterScalar(
        "SELECT k.KdId FROM Kunden k, Persadr p WHERE k.pid = p.pid AND p.Nachname = 'Bestand'");
    ASSERT_EQ(theDatabase.Update("Kunden", "Beruf = 'Tischler'", "KdId = " + bestand), kResultOk);
    // Meanwhile the office goes on working on the master.
    kvtest::RawConnection(db).Exec("INSERT INTO Persadr (Vorname, Nachname) VALUES ('Otto', 'Office')");

    // 3. Hand the copy back (the connect dialog once more), and restart on the master.
    RunSynchronisationCommand("synchronisieren");
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts.size() == 2; }, 20000)) << boxes.texts.join("\n").toStdString();
    EXPECT_EQ(starts[1].storedMainDb, 1);
    EXPECT_TRUE(starts[1].mutexHeld);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n").toStdString();
    EXPECT_TRUE(g_errorBoxes.empty());

    EXPECT_EQ(MasterScalar("SELECT k.Kundennr || '|' || k.Beruf FROM Kunden k, Persadr p WHERE k.pid = p.pid AND "
                           "p.Nachname = 'Neu'"),
              "1001|Gärtnerin");
    EXPECT_EQ(MasterScalar("SELECT Beruf FROM Kunden WHERE KdId = " + bestand), "Tischler");
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Persadr WHERE Nachname IN ('Neu', 'Office')"), "2");
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Sys_Synchronization"), "0");
    // The master's own next number lies after the block.
    EXPECT_EQ(MasterScalar("SELECT Kundennummer FROM Sys_Kundennummer"), "1006");
}

KALVOR_INSTANTIATE_ENGINES(FieldServiceEndToEnd);

}  // namespace
