// The block of customer numbers a master reserves for a field copy: the counter's arithmetic, the
// counts a user may type, and two laptops reserving at the same moment.
#include "SyncTestSupport.h"

#include "kalvor/shell/NumberReservation.h"

#include <algorithm>
#include <thread>

namespace {

using namespace synctest;

// Checks the reservation of customer numbers from the typed count to the stored counter. The count
// parser is tested without a database; the other tests run ReserveCustomerNumbers against the
// Sys_Kundennummer row and compare the returned block with what the row holds afterwards. The last
// test lets two connections reserve in parallel and then looks for overlapping blocks and lost
// counter steps.
TEST(ReservationCount, OnlyAWholeNumberWithinTheLimitIsTaken)
{
    struct Case {
        const char* text;
        bool valid;
        long count;
    };
    // Blanks around the number are accepted, a sign is not, not even a plus. The limit of 1000000
    // is itself still valid.
    const Case cases[] = {
        {"5", true, 5},       {" 12 ", true, 12}, {"0", true, 0},     {"1000000", true, 1000000},
        {"1000001", false, 0}, {"-5", false, 0},   {"+5", false, 0},   {"abc", false, 0},
        {"5x", false, 0},      {"", false, 0},     {"   ", false, 0},  {"99999999999", false, 0},
    };
    for (const Case& c : cases) {
        long count = -1;
        EXPECT_EQ(ParseReservationCount(c.text, &count), c.valid) << c.text;
        // For a rejected text only the return value is checked; what count holds then is left
        // open.
        if (c.valid)
            EXPECT_EQ(count, c.count) << c.text;
    }
}

class NumberReservationTest : public kvtest::PreparedDatabaseTest {
protected:
    std::string Counter()
    {
        return raw.Scalar("SELECT Kundennummer || '/' || KundenMax || '/' || KundenStart || '/' || LfdVorl FROM "
                          "Sys_Kundennummer");
    }

    CSQLDatabase& master = admin;
};

TEST_P(NumberReservationTest, TheBlockFollowsTheLastNumberAndTheCounterMovesPastIt)
{
    struct Case {
        const char* counter; // Kundennummer before
        long count;
        long start, end;
        const char* after;
    };
    // The block starts at the old counter value and ends count above it, and the counter goes to
    // end + 1: 1000 with 5 gives 1000 to 1005 and then 1006. A count of 0 still moves the counter
    // by one, and a NULL counter is treated as 0.
    const Case cases[] = {
        {"1000", 5, 1000, 1005, "1006/1005/1000/0"},
        {"1000", 0, 1000, 1000, "1001/1000/1000/0"},
        {"NULL", 3, 0, 3, "4/3/0/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter + std::string(" + ") + std::to_string(c.count));
        // LfdVorl starts at 7 so that the 0 expected afterwards can only come from the
        // reservation.
        ASSERT_EQ(master.Update("Sys_Kundennummer", std::string("Kundennummer = ") + c.counter + ", LfdVorl = 7",
                                "KdId = 1"),
                  kResultOk);
        CustomerNumberBlock block;
        ASSERT_EQ(ReserveCustomerNumbers(master, c.count, &block), kResultOk) << Describe(master);
        EXPECT_EQ(block.start, c.start);
        EXPECT_EQ(block.end, c.end);
        EXPECT_EQ(Counter(), c.after);
        EXPECT_EQ(master.GetTransactionMode(), 0);
    }

    // Without the counter row nothing is reserved and nothing written.
    ASSERT_EQ(master.Delete("Sys_Kundennummer", ""), kResultOk);
    // Preset to -1 to show that a failed reservation leaves the caller's block alone.
    CustomerNumberBlock block{-1, -1};
    EXPECT_EQ(ReserveCustomerNumbers(master, 5, &block), kResultNoData);
    EXPECT_EQ(block.start, -1);
    EXPECT_EQ(Counter(), "<none>");
    // A negative count never reaches the database.
    EXPECT_NE(ReserveCustomerNumbers(master, -5, &block), kResultOk);
}

TEST_P(NumberReservationTest, TwoLaptopsReservingAtOnceNeverShareANumber)
{
    ASSERT_EQ(master.Update("Sys_Kundennummer", "Kundennummer = 1000", "KdId = 1"), kResultOk);
    constexpr int kRounds = 15;
    constexpr long kCount = 3;
    std::vector<CustomerNumberBlock> blocks[2];
    std::string failures[2];
    // Runs in its own thread with its own connection and writes only to the entries at its index,
    // so the threads need no lock. Failures are collected as text and asserted after both joins.
    auto laptop = [&](int which) {
        CSQLDatabase connection;
        if (connection.Connect(db.dsn, db.user, db.password) != kResultOk) {
            failures[which] = "connect: " + Describe(connection);
            return;
        }
        for (int round = 0; round < kRounds; ++round) {
            CustomerNumberBlock block;
            CSQLErrorInfo failure;
            if (ReserveCustomerNumbers(connection, kCount, &block, &failure) != kResultOk) {
                failures[which] += failure.text + "\n";
                continue;
            }
            blocks[which].push_back(block);
        }
    };
    std::thread first(laptop, 0);
    std::thread second(laptop, 1);
    first.join();
    second.join();
    ASSERT_EQ(failures[0] + failures[1], "");

    std::vector<CustomerNumberBlock> all = blocks[0];
    all.insert(all.end(), blocks[1].begin(), blocks[1].end());
    ASSERT_EQ(all.size(), 2u * kRounds);
    // The order in which the threads got their blocks is unknown; once sorted by start, comparing
    // neighbours is enough to find an overlap.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].end - all[i].start, kCount);
        // The numbers a copy hands out are start + 1 to end; the next block begins after them.
        if (i > 0)
            EXPECT_GE(all[i].start, all[i - 1].end) << "blocks " << i - 1 << " and " << i << " overlap";
    }
    // Each reservation moves the counter by kCount + 1 = 4, so 30 of them take it from 1000 to
    // 1120; a lost update would leave it lower.
    kvtest::RawConnection raw(db);
    EXPECT_EQ(raw.Scalar("SELECT Kundennummer FROM Sys_Kundennummer"),
              std::to_string(1000 + 2 * kRounds * (kCount + 1)));
}

KALVOR_INSTANTIATE_ENGINES(NumberReservationTest);

}  // namespace
