// The rows of the running instances on both engines, through the connection itself: insert and renew on
// the server's clock, the rows of one computer and of one user, the removal of one row and of the rows not
// seen for long by that clock, and every statement's failure when the table is missing.
#include "kalvor/data/SessionsService.h"

#include "fixtures/PreparedDatabaseTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::Describe;

class SessionsServiceTest : public kvtest::PreparedDatabaseTest {
protected:
    std::string LastSeen(long id)
    {
        return Scalar("SELECT CAST(LastSeen AS INTEGER) FROM Sys_Sessions WHERE SessionId = " + std::to_string(id));
    }
};

TEST_P(SessionsServiceTest, RowsOfAnInstanceFromInsertToRemoval)
{
    CSessionsService sessions(admin);
    long first = -1, second = -1, elsewhere = -1;
    ASSERT_EQ(sessions.Insert(7, "laptop-1", 101, 1000, &first), 0) << Describe(admin);
    ASSERT_EQ(sessions.Insert(7, "laptop-1", 102, 2000, &second), 0) << Describe(admin);
    ASSERT_EQ(sessions.Insert(8, "laptop-'2'", 201, 3000, &elsewhere), 0) << Describe(admin);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(Row("SELECT UID, Host, Pid FROM Sys_Sessions WHERE SessionId = " + std::to_string(elsewhere)),
              "8|laptop-'2'|201");
    // Last seen by the server's clock, whatever the workstation's says.
    const long long server = std::stoll(LastSeen(elsewhere));
    EXPECT_GT(server, 1700000000LL);
    EXPECT_NE(Scalar("SELECT Started FROM Sys_Sessions WHERE SessionId = " + std::to_string(first)), "<NULL>");

    std::vector<SSessionRow> rows;
    ASSERT_EQ(sessions.ListOfHost("laptop-1", &rows), 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].sessionId + rows[1].sessionId, first + second);
    EXPECT_EQ(rows[0].pid + rows[1].pid, 203);
    int count = -1;
    ASSERT_EQ(sessions.CountOfUser(7, &count), 0);
    EXPECT_EQ(count, 2);

    ASSERT_TRUE(raw.Exec("UPDATE Sys_Sessions SET LastSeen = 4000 WHERE SessionId = " + std::to_string(first)));
    bool gone = true;
    EXPECT_EQ(sessions.Touch(first, &gone), 0);
    EXPECT_FALSE(gone);
    EXPECT_GE(std::stoll(LastSeen(first)), server);

    // Seen 301 and 200 seconds ago by the server's clock: only the first of them is taken for dead.
    ASSERT_TRUE(raw.Exec("UPDATE Sys_Sessions SET LastSeen = LastSeen - 301 WHERE SessionId = " + std::to_string(second)));
    ASSERT_TRUE(raw.Exec("UPDATE Sys_Sessions SET LastSeen = LastSeen - 200 WHERE SessionId = " + std::to_string(elsewhere)));
    EXPECT_EQ(sessions.DeleteSeenLongerAgo(std::chrono::seconds(300)), 0);
    EXPECT_EQ(Count("Sys_Sessions"), "2");
    EXPECT_EQ(LastSeen(second), "<none>");

    EXPECT_EQ(sessions.Delete(first), 0);
    ASSERT_EQ(sessions.CountOfUser(7, &count), 0);
    EXPECT_EQ(count, 0);
    gone = false;
    sessions.Touch(first, &gone);
    EXPECT_TRUE(gone) << "a removed row is gone for its instance";
}

TEST_P(SessionsServiceTest, WithoutTheTableEveryStatementFails)
{
    ASSERT_TRUE(raw.Exec("DROP TABLE Sys_Sessions")) << raw.LastError();
    CSessionsService sessions(admin);
    long id = -5;
    EXPECT_NE(sessions.Insert(7, "laptop-1", 101, 1000, &id), 0);
    EXPECT_EQ(id, -5);
    bool gone = true;
    EXPECT_NE(sessions.Touch(1, &gone), 0);
    EXPECT_FALSE(gone);
    EXPECT_NE(sessions.Delete(1), 0);
    EXPECT_NE(sessions.DeleteSeenLongerAgo(std::chrono::seconds(300)), 0);
    std::vector<SSessionRow> rows;
    EXPECT_NE(sessions.ListOfHost("laptop-1", &rows), 0);
    EXPECT_TRUE(rows.empty());
    int count = -1;
    EXPECT_NE(sessions.CountOfUser(7, &count), 0);
    EXPECT_EQ(count, -1);
}

KALVOR_INSTANTIATE_ENGINES(SessionsServiceTest);

} // namespace
