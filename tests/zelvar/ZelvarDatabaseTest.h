#pragma once
// Zelvar's windows on the prepared database of either engine: the profile "Büro" points at the test's
// database, as the login leaves it, and the program-wide state the login and the user windows fill (the
// watched tables, the open users, the connection flag) is emptied after each test, so that no test sees
// what the one before it watched or opened.
//
// ZelvarFrameTest adds the main frame of a logged-in administrator, for the user windows.
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "fixtures/PreparedDatabaseTest.h"
#include "zelvar/app/ChildFrame.h"
#include "zelvar/app/MainFrame.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace zvtest {

class ZelvarDatabaseTest : public kvtest::PreparedDatabaseTest {
protected:
    void SetUp() override
    {
        PreparedDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        theProfile.Reset();
        theProfile.SetName("Büro");
        theProfile.SetServer(db.dsn.c_str());
        theProfile.SetUser(db.user.c_str());
        theProfile.SetPassword(db.password.c_str());
        theOpenUsers.clear();
    }

    void TearDown() override
    {
        g_bConnected = 0;
        theOpenUsers.clear();
        theTables = CTables();
        PreparedDatabaseTest::TearDown();
    }

    struct Watched {
        const char* table;
        const char* key;
    };

    // Puts the tables under watch and loads the catalogue as the login does.
    void Watch(std::initializer_list<Watched> tables)
    {
        for (const Watched& watched : tables)
            ASSERT_EQ(WatchTable(admin, watched.table, watched.key), kResultOk) << kvtest::Describe(admin);
        ASSERT_TRUE(theTables.Load(admin)) << kvtest::Describe(admin);
    }

    // The group's default letters on the table, as a new member of the group gets them.
    void GroupRights(int gid, const std::string& table, const std::string& letters)
    {
        const std::string tid = Scalar("SELECT TID FROM Sys_Tables WHERE Name = '" + table + "'");
        Insert("Sys_TableSec", "TID", "GID, TID, Rechte", std::to_string(gid) + ", " + tid + ", '" + letters + "'");
    }

    // Another program commits on its own connection (a Kalvor login writing the user's views does so): on
    // the embedded engine a window that still held a read from before could write nothing afterwards.
    void AnotherConnectionCommits() { Person("Otto", "Dazwischen"); }

    // The user's letters on a record of the table (-1: the table-level row).
    void Grant(const kvtest::TestUser& user, const std::string& table, int key, const std::string& letters)
    {
        Insert("Sec_" + table, "UID", "UID, RefIndex, Rechte",
               std::to_string(user.uid) + ", " + std::to_string(key) + ", '" + letters + "'");
    }
};

// Kunden and Persadr under watch, the groups loaded, and the administrator "Anna Chef" (group 1) logged in
// with the main frame shown: the user windows open in it as they do after the login.
class ZelvarFrameTest : public ZelvarDatabaseTest {
protected:
    void SetUp() override
    {
        ZelvarDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(Watch({{"Kunden", "KdId"}, {"Persadr", "pid"}}));
        theGroups.Load(theProfile);
        g_bConnected = 1;
        chef = AddUser({.vorname = "Anna", .nachname = "Chef", .group = 1});
        g_nLoginPid = chef.pid;
        frame = std::make_unique<CMainFrame>();
        frame->show();
    }

    void TearDown() override
    {
        // The windows close their connections before the database copy goes.
        frame.reset();
        ZelvarDatabaseTest::TearDown();
    }

    // The user's window, opened by his pid as the frame's document name.
    CChildFrame* Open(int pid) { return frame->OpenDocumentFile(CString(("<!" + std::to_string(pid)).c_str())); }

    kvtest::TestUser chef;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace zvtest
