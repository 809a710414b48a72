// Handing a field copy back: the master runs on each engine, the copies are SQLite files made from it.
// The business data is a parent table and a child table whose EId refers to the parent's key.
#include "dblib/SQLDatabaseSync.h"

#include "fixtures/Describe.h"
#include "fixtures/PreparedDatabaseTest.h"
#include "fixtures/TestDatabase.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using kvtest::Engine;

using kvtest::Describe;

// Every row of a table as text, ordered by key: "key|value|...", values read typed, so that both
// engines write them alike (dates "YYYY-MM-DD HH:MM:SS", numbers in their shortest form).
std::vector<std::string> Dump(ISQLDatabase& database, const std::string& table, const std::string& key)
{
    CResultset rows;
    EXPECT_EQ(database.Select(table, "*", "", key + " ASC", &rows), 0) << Describe(database);
    std::vector<std::string> out;
    rows.ResetCursor();
    while (rows.MoveNext()) {
        std::string line;
        for (int c = 1; c <= rows.GetColumnCount(); ++c)
            line += (c > 1 ? "|" : "") + std::string(rows.GetValuePtr(c) ? rows.GetString(c, "") : CSQLString("<NULL>"));
        out.push_back(line);
    }
    return out;
}

struct Recorder : ISyncObserver {
    std::vector<std::tuple<int, long, std::string>> events;
    std::function<void(int)> hook;
    void OnSyncProgress(int message, long value, const std::string& text) override
    {
        events.emplace_back(message, value, text);
        if (hook)
            hook(message);
    }
    int Count(int message) const
    {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [&](const auto& e) { return std::get<0>(e) == message; }));
    }
    long Value(int message) const
    {
        for (const auto& e : events)
            if (std::get<0>(e) == message)
                return std::get<1>(e);
        return -1;
    }
    std::string Error() const
    {
        for (const auto& e : events)
            if (std::get<0>(e) == SYNCMSG_ERROR)
                return std::to_string(std::get<1>(e)) + " " + std::get<2>(e);
        return "";
    }
};

// A copy of the master: its own SQLite file and data source, and the synchronising object on it.
struct Copy {
    kvtest::TestDatabase db;
    CSQLDatabaseSync sync;
    Recorder recorder;
};

class SQLDatabaseSyncTest : public kvtest::EngineTest {
protected:
    kvtest::TestDatabase MakeDatabase(Engine engine) override { return kvtest::CopyPreparedDatabase(engine); }
    void SetUp() override
    {
        kvtest::EngineTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(master.Connect(db.dsn, db.user, db.password), 0) << Describe(master);
        ASSERT_EQ(master.CreateTable("Eltern", "EId counter, Name text(50), Geburt datetime, Betrag double"), 0)
            << Describe(master);
        ASSERT_EQ(master.CreateTable("Kinder", "KId counter, EId int, Name text(50), Notiz memo"), 0) << Describe(master);
        for (const char* values : {"20, 'Eltern.EId', 0", "30, 'Kinder.KId', 0"})
            ASSERT_EQ(master.Insert("Sys_PrimKeyValues", "SortKey, TableCol, LastKey", values), 0);
        ASSERT_EQ(master.Insert("Sys_References", "MainTab, MainKey, RefTab, RefKey", "'Eltern', 'EId', 'Kinder', 'EId'"), 0);
        for (const char* values : {"'Alt1', '15.03.1980', 1.5", "'Alt2', '01.10.1975', 2", "'Alt3', NULL, NULL"})
            ASSERT_EQ(master.Insert("Eltern", "Name, Geburt, Betrag", values), 0) << Describe(master);
        for (const char* values : {"1, 'K1'", "2, 'K2'", "3, 'K3'"})
            ASSERT_EQ(master.Insert("Kinder", "EId, Name", values), 0) << Describe(master);
    }
    void TearDown() override
    {
        for (auto& copy : copies) {
            copy->sync.Close();
            kvtest::DropTestDatabase(copy->db);
        }
        copies.clear();
        master.Close();
        kvtest::EngineTest::TearDown();
    }

    // A copy made from the master as the synchronisation dialog makes one, with its log on.
    Copy& MakeCopy()
    {
        copies.push_back(std::make_unique<Copy>());
        Copy& copy = *copies.back();
        copy.db = kvtest::CreateTestDatabase(Engine::SQLite);
        CSQLErrorInfo error;
        EXPECT_EQ(CSQLDatabaseSync::BuildCopyFile(&master, copy.db.file, KALVOR_SCHEMA_DIR, &error), 0) << error.text;
        EXPECT_EQ(copy.sync.Connect(copy.db.dsn, copy.db.user, copy.db.password), 0) << Describe(copy.sync);
        EXPECT_EQ(copy.sync.PrepareSync(), 0) << Describe(copy.sync);
        copy.sync.SetLogChanges(true);
        copy.sync.SetObserver(&copy.recorder);
        copy.sync.SetTimerFactory(timers.Factory());
        copy.sync.SetSchemaFolder(KALVOR_SCHEMA_DIR);
        return copy;
    }

    long Insert(ISQLDatabase& database, const char* table, const char* columns, const char* values)
    {
        long id = -1;
        EXPECT_EQ(database.InsertGetId(table, columns, values, &id), 0) << Describe(database);
        return id;
    }

    std::string MasterScalar(const std::string& sql)
    {
        kvtest::RawConnection raw(db);
        return raw.Scalar(sql);
    }

    CSQLDatabase master;
    CManualSyncTimers timers;
    std::vector<std::unique_ptr<Copy>> copies;
};

TEST_P(SQLDatabaseSyncTest, NewRowsEditsAndDeletionsReachTheMasterAndTheCopyBecomesItsCopy)
{
    Copy& copy = MakeCopy();
    CSQLDatabaseSync& local = copy.sync;
    // Meanwhile on the master: another user's rows take the keys the copy will give its new rows.
    const long foreign = Insert(master, "Eltern", "Name", "'Fremd'");
    Insert(master, "Kinder", "EId, Name", ("'" + std::to_string(foreign) + "', 'Fremdkind'").c_str());

    const long parent = Insert(local, "Eltern", "Name, Geburt, Betrag", "'Neu', '24.12.2025', 12.5");
    EXPECT_EQ(parent, foreign);
    const std::string p = std::to_string(parent);
    Insert(local, "Kinder", "EId, Name, Notiz", (p + ", 'Kind von Neu', ''").c_str());
    Insert(local, "Kinder", "EId, Name, Notiz", "1, 'NULL', 'Kind von Alt1'");
    ASSERT_EQ(local.Update("Eltern", "Betrag = 13.5", "EId = " + p), 0); // an edit of a new row
    ASSERT_EQ(local.Update("Eltern", "Name = 'Geändert', Geburt = '01.02.2024'", "EId = 2"), 0) << Describe(local);
    ASSERT_EQ(local.Update("Kinder", "EId = " + p, "KId = 2"), 0); // now refers to the new parent
    ASSERT_EQ(local.Delete("Kinder", "KId = 3"), 0);
    ASSERT_EQ(local.Delete("Eltern", "EId = 3"), 0);
    const long shortLived = Insert(local, "Eltern", "Name", "'Kurzlebig'");
    ASSERT_EQ(local.Delete("Eltern", "EId = " + std::to_string(shortLived)), 0);
    // An edit of a row that another user has deleted on the master meanwhile: the deletion stands.
    ASSERT_EQ(local.Update("Kinder", "Name = 'K1 neu'", "KId = 1"), 0);
    ASSERT_EQ(master.Delete("Kinder", "KId = 1"), 0);

    ASSERT_EQ(local.Synchronize(&master), 0) << copy.recorder.Error();
    EXPECT_EQ(copy.recorder.Count(SYNCMSG_RUN_DONE), 1) << copy.recorder.Error();
    EXPECT_EQ(copy.recorder.Count(SYNCMSG_STEP), copy.recorder.Value(SYNCMSG_TOTAL));

    const std::string newParent = MasterScalar("SELECT EId FROM Eltern WHERE Name = 'Neu'");
    EXPECT_NE(newParent, p);
    EXPECT_EQ(Dump(master, "Eltern", "EId"),
              (std::vector<std::string>{"1|Alt1|1980-03-15 00:00:00|1.5", "2|Geändert|2024-02-01 00:00:00|2",
                                        p + "|Fremd|<NULL>|<NULL>", newParent + "|Neu|2025-12-24 00:00:00|13.5"}));
    const std::vector<std::string> children = Dump(master, "Kinder", "KId");
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0], "2|" + newParent + "|K2|<NULL>");
    EXPECT_EQ(children[1], "4|" + p + "|Fremdkind|<NULL>");
    // The text "NULL" and the empty text stay texts.
    EXPECT_EQ(children[2].substr(children[2].find('|')), "|" + newParent + "|Kind von Neu|");
    EXPECT_EQ(children[3].substr(children[3].find('|')), "|1|NULL|Kind von Alt1");

    // When every instance is done the copy is replaced by a copy of the master and prepared again.
    EXPECT_EQ(timers.ActiveCount(), 1);
    timers.Advance(CSyncWaitWnd::kPeriodMs);
    EXPECT_EQ(copy.recorder.Count(SYNCMSG_FINISHED), 1) << copy.recorder.Error();
    EXPECT_EQ(local.GetWaitWindow(), nullptr);
    EXPECT_EQ(timers.ActiveCount(), 0);
    EXPECT_EQ(Dump(local, "Eltern", "EId"), Dump(master, "Eltern", "EId"));
    EXPECT_EQ(Dump(local, "Kinder", "KId"), Dump(master, "Kinder", "KId"));
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Sys_Synchronization"), "0");
    kvtest::RawConnection raw(copy.db);
    EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Sys_EditRecordset"), "0");
    EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Sys_DeleteRecordset"), "0");
    EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Sys_Synchronization"), "0");
    EXPECT_EQ(std::to_string(local.GetLastKey("Eltern")), newParent);
    // New rows on the renewed copy continue after the copied keys.
    EXPECT_GT(Insert(local, "Eltern", "Name", "'Nächster'"), std::stol(newParent));
}

// A run that fails in the middle leaves the master as it was and the copy with everything it made;
// the next run brings it all across, once.
TEST_P(SQLDatabaseSyncTest, FailedRunLosesNothingAndTheNextRunCompletesItWithoutDuplicates)
{
    Copy& copy = MakeCopy();
    CSQLDatabaseSync& local = copy.sync;
    const long parent = Insert(local, "Eltern", "Name", "'Neu'");
    Insert(local, "Kinder", "EId, Name", (std::to_string(parent) + ", 'Doppelt'").c_str());
    ASSERT_EQ(local.Update("Eltern", "Name = 'Geändert'", "EId = 1"), 0);
    ASSERT_EQ(local.Delete("Kinder", "KId = 3"), 0);
    const std::vector<std::string> masterParents = Dump(master, "Eltern", "EId");
    const std::vector<std::string> masterChildren = Dump(master, "Kinder", "KId");
    auto expectNothingLost = [&] {
        EXPECT_EQ(Dump(master, "Eltern", "EId"), masterParents);
        EXPECT_EQ(Dump(master, "Kinder", "KId"), masterChildren);
        kvtest::RawConnection raw(copy.db);
        EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Eltern WHERE Name IN ('Neu', 'Geändert')"), "2");
        EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Sys_EditRecordset"), "1");
        EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Sys_DeleteRecordset"), "1");
        EXPECT_EQ(local.GetLastKey("Eltern"), 3);
        EXPECT_EQ(local.GetWaitWindow(), nullptr);
        EXPECT_EQ(timers.ActiveCount(), 0);
    };

    // 1. An insert of the master fails after the parent row went in.
    ASSERT_EQ(master.ExecuteSQL("CREATE UNIQUE INDEX IX_Kinder_Name ON Kinder (Name)"), 0) << Describe(master);
    Insert(master, "Kinder", "EId, Name", "1, 'Doppelt'");
    const std::vector<std::string> withBlocker = Dump(master, "Kinder", "KId");
    EXPECT_NE(local.Synchronize(&master), 0);
    EXPECT_EQ(copy.recorder.Value(SYNCMSG_ERROR), SYNCERR_REPLAY);
    EXPECT_NE(copy.recorder.Error().find("Kinder"), std::string::npos) << copy.recorder.Error();
    EXPECT_EQ(copy.recorder.Count(SYNCMSG_RUN_DONE), 0);
    ASSERT_EQ(master.ExecuteSQL("DELETE FROM Kinder WHERE Name = 'Doppelt'"), 0);
    ASSERT_EQ(master.ExecuteSQL("DROP INDEX IX_Kinder_Name"), 0) << Describe(master);
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Sys_Synchronization"), "0");
    expectNothingLost();
    EXPECT_NE(withBlocker, masterChildren);

    // 2. The connection to the master breaks while the new rows are on their way.
    copy.recorder.events.clear();
    copy.recorder.hook = [&](int message) {
        if (message == SYNCMSG_EDITS)
            master.Close();
    };
    EXPECT_NE(local.Synchronize(&master), 0);
    EXPECT_EQ(copy.recorder.Value(SYNCMSG_ERROR), SYNCERR_REPLAY);
    copy.recorder.hook = nullptr;
    ASSERT_EQ(master.Reconnect(), 0) << Describe(master);
    expectNothingLost();

    // 3. The next run clears the registration the broken one left behind, and completes.
    copy.recorder.events.clear();
    ASSERT_EQ(local.Synchronize(&master), 0) << copy.recorder.Error();
    EXPECT_EQ(copy.recorder.Count(SYNCMSG_RUN_DONE), 1);
    timers.Advance(CSyncWaitWnd::kPeriodMs);
    EXPECT_EQ(copy.recorder.Count(SYNCMSG_FINISHED), 1) << copy.recorder.Error();
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Eltern WHERE Name = 'Neu'"), "1");
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Kinder WHERE Name = 'Doppelt'"), "1");
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Eltern WHERE Name = 'Geändert' AND EId = 1"), "1");
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Kinder WHERE KId = 3"), "0");
    EXPECT_EQ(Dump(local, "Kinder", "KId"), Dump(master, "Kinder", "KId"));
}

// Two copies hand back together: one runs, the other waits for its turn, which its poll finds.
TEST_P(SQLDatabaseSyncTest, TwoInstancesTakeTurns)
{
    Copy& a = MakeCopy();
    Copy& b = MakeCopy();
    Insert(a.sync, "Eltern", "Name", "'von A'");
    Insert(b.sync, "Eltern", "Name", "'von B'");
    CSQLDatabase masterB; // the other laptop's own connection
    ASSERT_EQ(masterB.Connect(db.dsn, db.user, db.password), 0) << Describe(masterB);

    std::vector<std::string> order;
    a.recorder.hook = [&](int message) {
        order.push_back("A" + std::to_string(message));
        // B starts while A's run is under way.
        if (message == SYNCMSG_TOTAL && b.recorder.events.empty()) {
            EXPECT_EQ(b.sync.Synchronize(&masterB), 0) << b.recorder.Error();
        }
    };
    b.recorder.hook = [&](int message) { order.push_back("B" + std::to_string(message)); };

    ASSERT_EQ(a.sync.Synchronize(&master), 0) << a.recorder.Error();
    EXPECT_EQ(b.recorder.Count(SYNCMSG_WAITING), 1) << b.recorder.Error();
    EXPECT_EQ(a.recorder.Count(SYNCMSG_RUN_DONE), 1) << a.recorder.Error();
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Eltern WHERE Name = 'von B'"), "0");

    timers.Advance(CSyncWaitWnd::kPeriodMs); // B's turn: it runs; A waits for B
    EXPECT_EQ(b.recorder.Count(SYNCMSG_RUN_DONE), 1) << b.recorder.Error();
    EXPECT_EQ(a.recorder.Count(SYNCMSG_FINISHED), 0);
    timers.Advance(CSyncWaitWnd::kPeriodMs); // all done: both finish
    EXPECT_EQ(a.recorder.Count(SYNCMSG_FINISHED), 1) << a.recorder.Error();
    EXPECT_EQ(b.recorder.Count(SYNCMSG_FINISHED), 1) << b.recorder.Error();

    // B did nothing while A ran.
    const auto aDone = std::find(order.begin(), order.end(), "A" + std::to_string(SYNCMSG_RUN_DONE));
    const auto bTotal = std::find(order.begin(), order.end(), "B" + std::to_string(SYNCMSG_TOTAL));
    EXPECT_LT(aDone - order.begin(), bTotal - order.begin());
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Eltern WHERE Name IN ('von A', 'von B')"), "2");
    EXPECT_EQ(Dump(a.sync, "Eltern", "EId"), Dump(master, "Eltern", "EId"));
    EXPECT_EQ(Dump(b.sync, "Eltern", "EId"), Dump(master, "Eltern", "EId"));
    EXPECT_EQ(timers.ActiveCount(), 0);
}

// Another laptop is in the middle of registering as running (its transaction not yet committed):
// this instance's check must wait for that registration and then wait for its turn, not start too.
TEST_P(SQLDatabaseSyncTest, CheckWaitsForARegistrationInProgress)
{
    Copy& copy = MakeCopy();
    std::atomic<bool> locked{false};
    std::thread other([&] {
        CSQLDatabase laptop;
        ASSERT_EQ(laptop.Connect(db.dsn, db.user, db.password), 0);
        laptop.SetTransactionMode(1);
        EXPECT_EQ(laptop.Update("Sys_SyncLock", "Holder = 4242", "LockID = 1"), 0) << Describe(laptop);
        EXPECT_EQ(laptop.Insert("Sys_Synchronization", "hWnd, Status", "4242, 0"), 0) << Describe(laptop);
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(laptop.Commit(), 0) << Describe(laptop);
    });
    while (!locked)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(copy.sync.Synchronize(&master), 0) << copy.recorder.Error();
    other.join();
    EXPECT_EQ(copy.recorder.Count(SYNCMSG_WAITING), 1) << copy.recorder.Error();
    EXPECT_EQ(copy.recorder.Count(SYNCMSG_TOTAL), 0);
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Sys_Synchronization WHERE Status = 1"), "1");
    EXPECT_EQ(copy.sync.CancelSynchronisation(), 0);
    EXPECT_EQ(timers.ActiveCount(), 0);
}

// An instance that vanishes while it waits leaves no timer behind; its copy takes its turn back at
// its next start, and the instance that waited for it can finish.
TEST_P(SQLDatabaseSyncTest, VanishedInstanceIsClearedAtItsCopysNextStart)
{
    Copy& a = MakeCopy();
    Copy& b = MakeCopy();
    Insert(b.sync, "Eltern", "Name", "'von B'");
    CSQLDatabase masterB;
    ASSERT_EQ(masterB.Connect(db.dsn, db.user, db.password), 0);
    auto laptop = std::make_unique<CSQLDatabaseSync>();
    ASSERT_EQ(laptop->Connect(b.db.dsn, b.db.user, b.db.password), 0);
    laptop->SetTimerFactory(timers.Factory());
    a.recorder.hook = [&](int message) {
        if (message == SYNCMSG_TOTAL && laptop) {
            EXPECT_EQ(laptop->Synchronize(&masterB), 0);
        }
    };
    ASSERT_EQ(a.sync.Synchronize(&master), 0) << a.recorder.Error();
    a.recorder.hook = nullptr;
    EXPECT_EQ(timers.ActiveCount(), 2);
    laptop.reset(); // with its turn, handed over by A
    EXPECT_EQ(timers.ActiveCount(), 1);
    timers.Advance(3 * CSyncWaitWnd::kPeriodMs);
    EXPECT_EQ(a.recorder.Count(SYNCMSG_FINISHED), 0); // waits for the vanished one

    ASSERT_EQ(b.sync.Synchronize(&masterB), 0) << b.recorder.Error();
    EXPECT_EQ(b.recorder.Count(SYNCMSG_RUN_DONE), 1) << b.recorder.Error();
    timers.Advance(CSyncWaitWnd::kPeriodMs);
    EXPECT_EQ(a.recorder.Count(SYNCMSG_FINISHED), 1) << a.recorder.Error();
    EXPECT_EQ(b.recorder.Count(SYNCMSG_FINISHED), 1) << b.recorder.Error();
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Eltern WHERE Name = 'von B'"), "1");
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Sys_Synchronization"), "0");
}

// A run that reached the master but could not be recorded on the copy is not replayed a second time:
// the copy only waits and is replaced.
TEST_P(SQLDatabaseSyncTest, RunThatReachedTheMasterIsNotReplayedAgain)
{
    Copy& copy = MakeCopy();
    Insert(copy.sync, "Eltern", "Name", "'schon übertragen'");
    ASSERT_EQ(copy.sync.Insert("Sys_Synchronization", "hWnd, Status", "777, 0"), 0);
    ASSERT_EQ(master.Insert("Sys_Synchronization", "hWnd, Status", "777, 2"), 0);

    ASSERT_EQ(copy.sync.Synchronize(&master), 0) << copy.recorder.Error();
    EXPECT_EQ(copy.recorder.Count(SYNCMSG_TOTAL), 0);
    EXPECT_EQ(copy.recorder.Count(SYNCMSG_RUN_DONE), 1);
    timers.Advance(CSyncWaitWnd::kPeriodMs);
    EXPECT_EQ(copy.recorder.Count(SYNCMSG_FINISHED), 1) << copy.recorder.Error();
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Eltern WHERE Name = 'schon übertragen'"), "0");
    EXPECT_EQ(Dump(copy.sync, "Eltern", "EId"), Dump(master, "Eltern", "EId"));
}

// Names read from the copy go into the master's statements only when they are plain names.
TEST_P(SQLDatabaseSyncTest, LogRowNamingNoPlainTableStopsTheRun)
{
    Copy& copy = MakeCopy();
    ASSERT_EQ(copy.sync.Insert("Sys_DeleteRecordset", "TableName, PrimValue", "'Kinder; DROP TABLE Eltern', 1"), 0);
    EXPECT_NE(copy.sync.Synchronize(&master), 0);
    EXPECT_EQ(copy.recorder.Value(SYNCMSG_ERROR), SYNCERR_REPLAY);
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Eltern"), "3");
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Kinder"), "3");
}

TEST_P(SQLDatabaseSyncTest, WithoutATimerNothingIsRegistered)
{
    Copy& copy = MakeCopy();
    copy.sync.SetTimerFactory(nullptr);
    EXPECT_NE(copy.sync.Synchronize(&master), 0);
    EXPECT_EQ(copy.recorder.Value(SYNCMSG_ERROR), SYNCERR_NO_WAIT_WINDOW);
    EXPECT_EQ(MasterScalar("SELECT COUNT(*) FROM Sys_Synchronization"), "0");
}

KALVOR_INSTANTIATE_ENGINES(SQLDatabaseSyncTest);

} // namespace
