// The one way a window saves a row its user edited, on both engines with two workstations (two
// connections) on one row: edits of different columns are both kept; an edit of a column that the other
// workstation changed since this one loaded the row is reported by its caption and leaves the stored
// value as it is; a value both typed alike is no conflict; a row that is gone is told apart; and a save at
// the same moment as another waits for it and then reports its column.
#include "kalvor/data/RowChange.h"

#include "platform/TextFormat.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/SecondWorkstation.h"
#include "DataServiceTest.h"

#include <functional>
#include <memory>
#include <thread>

namespace {

using datatest::BoxesShown;
using kvtest::Describe;

class RowChangeTest : public customerstest::CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    }
    void TearDown() override
    {
        workstation2.db.Close(); // before the test's database goes
        CustomersTest::TearDown();
    }

    // A contract with a text, an integer, an amount and a date as both workstations load it.
    int Contract()
    {
        return Insert("Vertragsdaten", "VtId", "Vertragsnummer, Steuer, Versicherungsbeitrag, Beginn, Bemerkung",
                      "'V-1', 19, 100.5, '2020-02-01 00:00:00', NULL");
    }
    std::string Stored(int vtId)
    {
        return Row("SELECT Vertragsnummer, Steuer, Versicherungsbeitrag, Beginn, Bemerkung FROM Vertragsdaten WHERE VtId = " +
                   std::to_string(vtId));
    }

    kvtest::SecondWorkstation workstation2;
};

// One workstation's edit of the loaded contract: the columns it lists with their value as now.
using Edit = std::function<void(CRowChange&)>;

COleDateTime Day(int year, int month, int day)
{
    return COleDateTime(year, month, day, 0, 0, 0);
}

const COleDateTime kLoadedBeginn = Day(2020, 2, 1);

Edit Nummer(const char* now)
{
    return [now](CRowChange& c) { c.Text("Vertragsnummer", now, "V-1", "Vertragsnummer"); };
}
Edit Steuer(long now)
{
    return [now](CRowChange& c) { c.Int("Steuer", now, 19, "Steuer"); };
}
Edit Beitrag(double now)
{
    return [now](CRowChange& c) { c.Double("Versicherungsbeitrag", now, 100.5, "Beitrag"); };
}
Edit Beginn(COleDateTime now)
{
    return [now](CRowChange& c) { c.Date("Beginn", now, kLoadedBeginn, "Beginn"); };
}
Edit Bemerkung(const char* now)
{
    return [now](CRowChange& c) { c.Text("Bemerkung", now, "", "Bemerkung"); };
}

TEST_P(RowChangeTest, EditsOfDifferentColumnsAreBothKeptAndOfTheSameColumnReported)
{
    const struct {
        const char* name;
        Edit first;  // this workstation saves first
        Edit second; // then the other, which loaded the row before the first saved
        const char* stored;
        const char* conflicts; // captions reported to the second
    } cases[] = {
        {"text and amount", Nummer("V-2"), Beitrag(99.99), "V-2|19|99.99|2020-02-01 00:00:00|<NULL>", ""},
        {"integer and date", Steuer(16), Beginn(Day(2021, 3, 4)), "V-1|16|100.5|2021-03-04 00:00:00|<NULL>", ""},
        {"NULL text and text", Bemerkung("eins"), Nummer("V-3"), "V-3|19|100.5|2020-02-01 00:00:00|eins", ""},
        {"same text", Nummer("V-2"), Nummer("V-9"), "V-2|19|100.5|2020-02-01 00:00:00|<NULL>", "Vertragsnummer"},
        {"same text, other case only", Nummer("v-1"), Nummer("V-9"), "v-1|19|100.5|2020-02-01 00:00:00|<NULL>", "Vertragsnummer"},
        {"same integer", Steuer(16), Steuer(7), "V-1|16|100.5|2020-02-01 00:00:00|<NULL>", "Steuer"},
        {"same amount", Beitrag(1.25), Beitrag(2.5), "V-1|19|1.25|2020-02-01 00:00:00|<NULL>", "Beitrag"},
        {"same date", Beginn(Day(2021, 1, 1)), Beginn(NullDate()), "V-1|19|100.5|2021-01-01 00:00:00|<NULL>", "Beginn"},
        {"same NULL text", Bemerkung("eins"), Bemerkung("zwei"), "V-1|19|100.5|2020-02-01 00:00:00|eins", "Bemerkung"},
        {"same value typed on both", Steuer(16), Steuer(16), "V-1|16|100.5|2020-02-01 00:00:00|<NULL>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtId = Contract();
        const std::string where = "VtId=" + std::to_string(vtId);
        CRowChange first("Vertragsdaten", where);
        c.first(first);
        ASSERT_EQ(first.Save(theDatabase), kResultOk) << Describe(theDatabase);
        EXPECT_TRUE(first.Conflicts().Empty());

        CRowChange other("Vertragsdaten", where);
        c.second(other);
        ASSERT_EQ(other.Save(workstation2.db), kResultOk) << Describe(workstation2.db);
        std::string reported;
        for (const std::string& caption : other.Conflicts().captions)
            reported += caption;
        EXPECT_EQ(reported, c.conflicts);
        if (!other.Conflicts().Empty()) {
            EXPECT_NE(other.Conflicts().Message().find("\u201E" + std::string(c.conflicts) + "\u201C"), std::string::npos)
                << other.Conflicts().Message();
        }
        EXPECT_EQ(Stored(vtId), c.stored);
    }
    EXPECT_EQ(BoxesShown(), 0u);
}

// A save that conflicts in one column still writes the others it changed, and a save with nothing
// changed sends nothing; a row that is gone is told apart (100), also inside the caller's action,
// which it does not fail.
TEST_P(RowChangeTest, AConflictKeepsTheOtherChangesAndAMissingRowIsToldApart)
{
    const int vtId = Contract();
    const std::string where = "VtId=" + std::to_string(vtId);
    CRowChange first("Vertragsdaten", where);
    Steuer(16)(first);
    ASSERT_EQ(first.Save(theDatabase), kResultOk);

    CRowChange other("Vertragsdaten", where);
    Steuer(7)(other);
    Nummer("V-2")(other);
    ASSERT_EQ(other.Save(workstation2.db), kResultOk);
    EXPECT_EQ(other.Conflicts().columns, std::vector<std::string>{"Steuer"});
    EXPECT_EQ(other.Written(), std::vector<std::string>{"Vertragsnummer"});
    EXPECT_EQ(Stored(vtId), "V-2|16|100.5|2020-02-01 00:00:00|<NULL>");

    CRowChange unchanged("Vertragsdaten", where);
    unchanged.Text("Vertragsnummer", "V-1", "V-1").Double("Versicherungsbeitrag", 100.5, 100.499999);
    EXPECT_TRUE(unchanged.Empty());
    EXPECT_EQ(unchanged.Save(theDatabase), kResultOk);

    CRowChange gone("Vertragsdaten", "VtId=" + std::to_string(vtId + 100));
    Steuer(7)(gone);
    {
        CDbAction action(theDatabase);
        EXPECT_EQ(gone.Save(theDatabase), kResultNoData);
        EXPECT_EQ(action.Commit(), kResultOk);
    }
    EXPECT_EQ(BoxesShown(), 0u);
}

// Two workstations save the same column at the same moment: the second waits at the row's lock until the
// first has committed, then finds the first's value and reports it instead of overwriting it. On SQLite
// the database's write lock serialises the two the same way; the wait is watched on PostgreSQL, whose
// server tells which session waits for a lock.
TEST_P(RowChangeTest, TheCheckAndTheWriteHoldAgainstASaveAtTheSameMoment)
{
    if (GetParam() != kvtest::Engine::PostgreSQL)
        GTEST_SKIP() << "the wait for the lock is visible on PostgreSQL only";
    const int vtId = Contract();
    const std::string where = "VtId=" + std::to_string(vtId);
    CRowChange first("Vertragsdaten", where);
    Steuer(16)(first);
    CRowChange other("Vertragsdaten", where);
    Steuer(7)(other);

    const std::string otherPid = workstation2.BackendPid();
    ASSERT_FALSE(otherPid.empty()) << Describe(workstation2.db);
    std::thread otherWorkstation;
    short otherCode = -99;
    {
        CDbAction action(theDatabase);
        ASSERT_EQ(first.Save(theDatabase), kResultOk) << Describe(theDatabase);
        otherWorkstation = std::thread([&] { otherCode = other.Save(workstation2.db); });
        // The other save is waiting for the row once the server shows its own session waiting for a lock.
        EXPECT_TRUE(kvtest::SecondWorkstation::WaitsForLock(raw, otherPid));
        EXPECT_EQ(action.Commit(), kResultOk);
    }
    otherWorkstation.join();
    EXPECT_EQ(otherCode, kResultOk) << Describe(workstation2.db);
    EXPECT_EQ(other.Conflicts().columns, std::vector<std::string>{"Steuer"});
    EXPECT_EQ(Stored(vtId), "V-1|16|100.5|2020-02-01 00:00:00|<NULL>");
}

KALVOR_INSTANTIATE_ENGINES(RowChangeTest);

} // namespace
