// The one way a window saves a row its user edited, on both engines with two workstations (two
// connections) on one row: edits of different columns are both kept; an edit of a column that the other
// workstation changed since this one loaded the row is reported by its caption and leaves the stored
// value as it is; a value both typed alike is no conflict; a row that is gone is told apart; and a save at
// the same moment as another waits for it and then reports its column.
#include "kalvor/data/RowChange.h"

#include "kalvor/data/GroupRule.h"
#include "kalvor/data/ProgramLog.h"

#include "platform/TextFormat.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/SecondWorkstation.h"
#include "DataServiceTest.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

// The premium of a stand-in line row (another contract row's net) below a contract's net, read as a save
// reads a part in another row; the net worked out from it, and the gross from the net and the tax.
std::function<short(CAppDatabase&, double*)> LinePremiumReader(const std::string& lineKey)
{
    return [lineKey](CAppDatabase& db, double* stored) {
        CResultset rows;
        if (const short code = db.Select("Vertragsdaten", "Versicherungsbeitrag", CSQLString(lineKey), "", &rows);
            code != kResultOk)
            return code;
        *stored = db.MoveNext(&rows) ? db.GetDouble(&rows, 1, 0.0) : 0.0;
        return kResultOk;
    };
}
double FromLine(const CRowValues& row)
{
    return row.Double("Linie");
}
double GrossWithTax(const CRowValues& row)
{
    return row.Double("Versicherungsbeitrag") * (100 + row.Int("Steuer")) / 100.0;
}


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

    // An accident row's premiums and totals, in cents.
    std::string StoredAccident(int key)
    {
        return Row("SELECT CAST(ROUND(Tod1Euro * 100) AS INTEGER), CAST(ROUND(Unfall1Euro * 100) AS INTEGER), "
                   "CAST(ROUND(Tod2Euro * 100) AS INTEGER), CAST(ROUND(Summe1 * 100) AS INTEGER), "
                   "CAST(ROUND(Summe2 * 100) AS INTEGER), CAST(ROUND(GesamtPraemie * 100) AS INTEGER) FROM Unfall "
                   "WHERE iUfId = " + std::to_string(key));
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

// A derived column (here the gross premium of net and tax) follows the row as it is stored after the
// save, whoever changed which part: worked out from the parts rounded to cents, never compared with what
// the window loaded and never named. B saves first, C had loaded the row before.
TEST_P(RowChangeTest, ADerivedColumnFollowsTheStoredPartsAndIsNeverNamed)
{
    const auto gross = [](CRowChange& change) {
        change.Derive({{"Brutto", ERowValue::Double}},
                      {{"Versicherungsbeitrag", ERowValue::Double}, {"Steuer", ERowValue::Int}},
                      [](CAppDatabase&, CRowValues& row) {
                          row.SetDouble("Brutto", row.Double("Versicherungsbeitrag") * (100 + row.Int("Steuer")) / 100.0);
                          return kResultOk;
                      });
    };
    // What C shows as gross is its own parts' gross: a window's total, no input.
    const struct {
        const char* name;
        Edit b; // null: B does not save
        Edit c;
        const char* stored; // net | tax | gross, in cents
        const char* conflicts;
    } cases[] = {
        {"net and tax by two", Steuer(0), Beitrag(200), "20000|0|20000", ""},
        {"net by both", Beitrag(110), Beitrag(120), "11000|19|13090", "Beitrag"},
        {"the same net by both", Beitrag(200), Beitrag(200), "20000|19|23800", ""},
        {"an unrounded part alone", nullptr, Beitrag(0.365), "37|19|44", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtId = Contract();
        ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Brutto = 119.6 WHERE VtId = " + std::to_string(vtId)));
        const std::string where = "VtId=" + std::to_string(vtId);
        if (c.b) {
            CRowChange b("Vertragsdaten", where);
            c.b(b);
            gross(b);
            ASSERT_EQ(b.Save(theDatabase), kResultOk) << Describe(theDatabase);
        }
        CRowChange other("Vertragsdaten", where);
        c.c(other);
        gross(other);
        ASSERT_EQ(other.Save(workstation2.db), kResultOk) << Describe(workstation2.db);
        std::string reported;
        for (const std::string& caption : other.Conflicts().captions)
            reported += caption;
        EXPECT_EQ(reported, c.conflicts);
        EXPECT_EQ(Row("SELECT CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), Steuer, CAST(ROUND(Brutto * 100) AS INTEGER) "
                      "FROM Vertragsdaten "
                      "WHERE VtId = " + std::to_string(vtId)),
                  c.stored);
    }

    // A step that needs another row reads it in the same transaction; a step that fails ends the save
    // without a write.
    const int vtId = Contract(), partner = Contract();
    ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Versicherungsbeitrag = 7 WHERE VtId = " + std::to_string(partner)));
    const auto withPartner = [&](CRowChange& change, bool fail) {
        change.Derive({{"Brutto", ERowValue::Double}}, {{"Versicherungsbeitrag", ERowValue::Double}},
                      [partner, fail](CAppDatabase& db, CRowValues& row) {
                          const std::string key = "VtId=" + std::to_string(partner);
                          if (const short code = LockRow(db, "Vertragsdaten", key); code != kResultOk)
                              return code;
                          CResultset rows;
                          if (const short code = db.Select("Vertragsdaten", "Versicherungsbeitrag", CSQLString(key), "", &rows);
                              code != kResultOk || !db.MoveNext(&rows))
                              return code != kResultOk ? code : kResultNoData;
                          row.SetDouble("Brutto", row.Double("Versicherungsbeitrag") + db.GetDouble(&rows, 1, 0.0));
                          return fail ? static_cast<short>(-1) : kResultOk;
                      });
    };
    CRowChange failing("Vertragsdaten", "VtId=" + std::to_string(vtId));
    Nummer("V-2")(failing);
    withPartner(failing, true);
    EXPECT_EQ(failing.Save(theDatabase), -1);
    EXPECT_EQ(Stored(vtId), "V-1|19|100.5|2020-02-01 00:00:00|<NULL>");
    CRowChange summing("Vertragsdaten", "VtId=" + std::to_string(vtId));
    Beitrag(3)(summing);
    withPartner(summing, false);
    ASSERT_EQ(summing.Save(theDatabase), kResultOk) << Describe(theDatabase);
    EXPECT_EQ(Row("SELECT CAST(ROUND(Brutto * 100) AS INTEGER) FROM Vertragsdaten WHERE VtId = " + std::to_string(vtId)), "1000");
    EXPECT_EQ(summing.Stored().Double("Brutto"), 10.0);
    EXPECT_EQ(BoxesShown(), 0u);
}

// Columns that belong together: when the other workstation changed any of them, none of this user's
// changes in the group is written, and the box names the other's fields beside this user's; a field the
// window computes is named only when no typed field is. Changes outside the group are kept.
TEST_P(RowChangeTest, AGroupChangedElsewhereKeepsTheWholeGroupAndNamesBothSides)
{
    // The group: tax and discount typed, the gross computed from them; the remark outside it.
    const auto edit = [](CRowChange& change, long steuer, double nachlass, double brutto, const char* bemerkung) {
        change.BeginGroup()
            .Int("Steuer", steuer, 19, "Steuer in %")
            .Double("Nachlass1", nachlass, 0, "1. Nachlass in %")
            .Double("Brutto", brutto, 100, "Beitrag Brutto")
            .Computed()
            .EndGroup()
            .Text("Bemerkung", bemerkung, "", "Bemerkung");
    };
    const struct {
        const char* name;
        long bSteuer;
        double bNachlass, bBrutto;
        const char* bBemerkung;
        long cSteuer;
        double cNachlass, cBrutto;
        const char* cBemerkung;
        const char* stored; // tax | discount | gross | remark
        const char* mine;
        const char* theirs;
    } cases[] = {
        {"a typed field each", 16, 0, 116, "", 19, 10, 90, "von C", "16|0|116|von C", "1. Nachlass in %", "Steuer in %"},
        {"only computed elsewhere", 19, 0, 95, "", 19, 10, 90, "", "19|0|95|<NULL>", "1. Nachlass in %", "Beitrag Brutto"},
        {"only outside the group elsewhere", 19, 0, 100, "von B", 16, 0, 116, "", "16|0|116|von B", "", ""},
        {"the same change by both", 16, 0, 116, "", 16, 0, 116, "", "16|0|116|<NULL>", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtId = Insert("Vertragsdaten", "VtId", "Steuer, Nachlass1, Brutto", "19, 0, 100");
        const std::string where = "VtId=" + std::to_string(vtId);
        CRowChange b("Vertragsdaten", where);
        edit(b, c.bSteuer, c.bNachlass, c.bBrutto, c.bBemerkung);
        ASSERT_EQ(b.Save(theDatabase), kResultOk) << Describe(theDatabase);
        CRowChange other("Vertragsdaten", where);
        edit(other, c.cSteuer, c.cNachlass, c.cBrutto, c.cBemerkung);
        ASSERT_EQ(other.Save(workstation2.db), kResultOk) << Describe(workstation2.db);
        const auto joined = [](const std::vector<std::string>& captions) {
            std::string text;
            for (const std::string& caption : captions)
                text += (text.empty() ? "" : ", ") + caption;
            return text;
        };
        EXPECT_EQ(joined(other.Conflicts().captions), c.mine);
        EXPECT_EQ(joined(other.Conflicts().elsewhereCaptions), c.theirs);
        EXPECT_EQ(Row("SELECT Steuer, CAST(ROUND(Nachlass1) AS INTEGER), CAST(ROUND(Brutto) AS INTEGER), Bemerkung FROM Vertragsdaten WHERE VtId = " +
                      std::to_string(vtId)),
                  c.stored);
    }
    EXPECT_EQ(BoxesShown(), 0u);
}

// One workstation's edit of a contract stored with net 100, tax 19 % and the insurer's gross 125 (not what
// the parts give): net, tax and remark as now, and the gross the window shows, typed or worked out by it.
struct SGrossEdit {
    double netto = 100;
    long steuer = 19;
    const char* bemerkung = "";
    double brutto = 125;
    bool typed = false;
};

double GrossOf(const CRowValues& row)
{
    return row.Double("Versicherungsbeitrag") * (100 + row.Int("Steuer")) / 100.0;
}

void ListGross(CRowChange& change, const SGrossEdit& edit)
{
    change.Double("Versicherungsbeitrag", edit.netto, 100, "Beitrag Netto")
        .Int("Steuer", edit.steuer, 19, "Steuer in %")
        .Text("Bemerkung", edit.bemerkung, "", "Bemerkung")
        .WorkedOut("Brutto", edit.brutto, 125, edit.typed, "Beitrag Brutto",
                   {{"Versicherungsbeitrag", ERowValue::Double}, {"Steuer", ERowValue::Int}}, {}, GrossOf);
}

std::string Joined(const std::vector<std::string>& captions)
{
    std::string text;
    for (const std::string& caption : captions)
        text += (text.empty() ? "" : ", ") + caption;
    return text;
}

// A value the window works out from its parts and its user may type (here a gross of net and tax): a save
// that changes no part leaves it alone, one that changes a part works it out from the parts as stored, a
// typed one is stored unless another workstation changed it or a part meanwhile, which the box names. B
// saves first, C had loaded the row before.
TEST_P(RowChangeTest, AWorkedOutValueIsKeptWorkedOutFromItsPartsOrStoredAsTyped)
{
    const struct {
        const char* name;
        std::optional<SGrossEdit> b;
        SGrossEdit c;
        const char* stored; // net | tax | gross in cents | remark
        const char* mine;   // C's fields not stored
        const char* theirs; // B's fields named to C
    } cases[] = {
        {"a remark alone", {}, {.bemerkung = "Rückruf"}, "10000|19|12500|Rückruf", "", ""},
        {"a part", {}, {.steuer = 16, .brutto = 116}, "10000|16|11600|<NULL>", "", ""},
        {"an unrounded part", {}, {.netto = 0.365, .brutto = 0.43}, "37|19|44|<NULL>", "", ""},
        {"typed", {}, {.brutto = 130, .typed = true}, "10000|19|13000|<NULL>", "", ""},
        {"typed after a part", {}, {.netto = 200, .brutto = 150, .typed = true}, "20000|19|15000|<NULL>", "", ""},
        {"a part by B, a remark by C", SGrossEdit{.steuer = 16, .brutto = 116}, {.bemerkung = "C"},
         "10000|16|11600|C", "", ""},
        {"parts by both", SGrossEdit{.steuer = 16, .brutto = 116}, {.netto = 200, .brutto = 238},
         "20000|16|23200|<NULL>", "", ""},
        {"typed by C, a part by B", SGrossEdit{.steuer = 16, .brutto = 116}, {.bemerkung = "C", .brutto = 130, .typed = true},
         "10000|16|11600|C", "Beitrag Brutto", "Steuer in %"},
        {"typed by C after the part B changed too", SGrossEdit{.netto = 110, .brutto = 130.9},
         {.netto = 120, .brutto = 130, .typed = true}, "11000|19|13090|<NULL>", "Beitrag Netto, Beitrag Brutto",
         "Beitrag Netto"},
        {"typed by both", SGrossEdit{.brutto = 140, .typed = true}, {.brutto = 130, .typed = true},
         "10000|19|14000|<NULL>", "Beitrag Brutto", "Beitrag Brutto"},
        {"typed alike by both", SGrossEdit{.brutto = 130, .typed = true}, {.brutto = 130, .typed = true},
         "10000|19|13000|<NULL>", "", ""},
        {"typed by B, a remark by C", SGrossEdit{.brutto = 140, .typed = true}, {.bemerkung = "C"},
         "10000|19|14000|C", "", ""},
        // B's figure is no total of the parts, and C changed a part of it: nothing of C's group is stored.
        {"typed by B, a part by C", SGrossEdit{.brutto = 140, .typed = true}, {.steuer = 16, .brutto = 116},
         "10000|19|14000|<NULL>", "Steuer in %", "Beitrag Brutto"},
        {"worked out by B, a part by C", SGrossEdit{.netto = 110, .brutto = 130.9}, {.steuer = 16, .brutto = 116},
         "11000|16|12760|<NULL>", "", ""},
        // A part both changed alike is no change of one against the other.
        {"typed by C over a part both changed alike", SGrossEdit{.steuer = 16, .brutto = 116},
         {.steuer = 16, .bemerkung = "C", .brutto = 130, .typed = true}, "10000|16|13000|C", "", ""},
        {"typed alike by both, a part by C, a part both changed alike",
         SGrossEdit{.steuer = 16, .brutto = 130, .typed = true},
         {.netto = 110, .steuer = 16, .brutto = 130, .typed = true}, "11000|16|13000|<NULL>", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtId = Insert("Vertragsdaten", "VtId", "Versicherungsbeitrag, Steuer, Brutto", "100, 19, 125");
        const std::string where = "VtId=" + std::to_string(vtId);
        if (c.b) {
            CRowChange b("Vertragsdaten", where);
            ListGross(b, *c.b);
            ASSERT_EQ(b.Save(theDatabase), kResultOk) << Describe(theDatabase);
            EXPECT_TRUE(b.Conflicts().Empty());
        }
        CRowChange other("Vertragsdaten", where);
        ListGross(other, c.c);
        ASSERT_EQ(other.Save(workstation2.db), kResultOk) << Describe(workstation2.db);
        EXPECT_EQ(Joined(other.Conflicts().captions), c.mine);
        EXPECT_EQ(Joined(other.Conflicts().elsewhereCaptions.empty() ? other.Conflicts().captions
                                                                      : other.Conflicts().elsewhereCaptions),
                  c.theirs);
        EXPECT_EQ(Row("SELECT CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), Steuer, "
                      "CAST(ROUND(Brutto * 100) AS INTEGER), Bemerkung FROM Vertragsdaten WHERE VtId = " +
                      std::to_string(vtId)),
                  c.stored);
        EXPECT_EQ(Row("SELECT CAST(ROUND(Brutto * 100) AS INTEGER) FROM Vertragsdaten WHERE VtId = " + std::to_string(vtId)),
                  std::to_string(static_cast<long>(std::lround(other.Stored().Double("Brutto") * 100))))
            << "the row as stored is handed back";
    }
    EXPECT_EQ(BoxesShown(), 0u);
}

// A part in another row (here the net of a partner contract, as an add-on's premium lies in its own row):
// read as stored in the save's transaction; changed there by this window's own dialog it is a part this
// user changed, changed there by another workstation it keeps a typed value out and is named; a copy only
// this window changed counts as the window holds it. A read that fails ends the save without a write.
TEST_P(RowChangeTest, APartInAnotherRowIsReadAsStoredAndNamed)
{
    const struct {
        const char* name;
        double partnerStored; // the partner row's net when C saves
        double now, loaded;   // C's copy of it
        bool changedHere;
        const char* bemerkung;
        double brutto;
        bool typed;
        const char* stored; // gross in cents | remark
        const char* theirs;
    } cases[] = {
        {"stored by this user's dialog", 9, 9, 7, false, "", 107, false, "10900|<NULL>", ""},
        {"stored alike by this user's dialog", 7, 7, 7, true, "", 107, false, "10700|<NULL>", ""},
        {"changed only in the window's copy", 7, 9, 7, false, "", 109, false, "10900|<NULL>", ""},
        {"changed elsewhere, a remark here", 8, 7, 7, false, "C", 107, false, "12500|C", ""},
        {"changed elsewhere, typed here", 8, 7, 7, false, "", 130, true, "12500|<NULL>", "Partnerbeitrag"},
        {"changed elsewhere and here", 8, 9, 7, false, "", 109, false, "12500|<NULL>", "Partnerbeitrag"},
    };
    const int partner = Insert("Vertragsdaten", "VtId", "Versicherungsbeitrag", "7");
    const std::string partnerKey = "VtId=" + std::to_string(partner);
    const auto read = [partnerKey](CAppDatabase& db, double* stored) {
        CResultset rows;
        if (const short code = db.Select("Vertragsdaten", "Versicherungsbeitrag", CSQLString(partnerKey), "", &rows);
            code != kResultOk)
            return code;
        *stored = db.MoveNext(&rows) ? db.GetDouble(&rows, 1, 0.0) : 0.0;
        return kResultOk;
    };
    const auto sum = [](const CRowValues& row) { return row.Double("Versicherungsbeitrag") + row.Double("Partner"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtId = Insert("Vertragsdaten", "VtId", "Versicherungsbeitrag, Brutto", "100, 125");
        ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Versicherungsbeitrag = " + std::to_string(c.partnerStored) +
                             " WHERE " + partnerKey));
        CRowChange change("Vertragsdaten", "VtId=" + std::to_string(vtId));
        change.Double("Versicherungsbeitrag", 100, 100, "Beitrag Netto")
            .Text("Bemerkung", c.bemerkung, "", "Bemerkung")
            .WorkedOut("Brutto", c.brutto, 125, c.typed, "Beitrag Brutto", {{"Versicherungsbeitrag", ERowValue::Double}},
                       {{"Partner", "Partnerbeitrag", c.now, c.loaded, c.changedHere, read}}, sum);
        ASSERT_EQ(change.Save(workstation2.db), kResultOk) << Describe(workstation2.db);
        EXPECT_EQ(Joined(change.Conflicts().elsewhereCaptions), c.theirs);
        EXPECT_EQ(Row("SELECT CAST(ROUND(Brutto * 100) AS INTEGER), Bemerkung FROM Vertragsdaten WHERE VtId = " +
                      std::to_string(vtId)),
                  c.stored);
    }

    const int vtId = Insert("Vertragsdaten", "VtId", "Versicherungsbeitrag, Brutto", "100, 125");
    CRowChange failing("Vertragsdaten", "VtId=" + std::to_string(vtId));
    failing.Text("Bemerkung", "C", "")
        .WorkedOut("Brutto", 109, 125, false, "Beitrag Brutto", {},
                   {{"Partner", "Partnerbeitrag", 9, 7, true,
                     [](CAppDatabase&, double*) { return static_cast<short>(-1); }}},
                   sum);
    EXPECT_EQ(failing.Save(theDatabase), -1);
    EXPECT_EQ(Row("SELECT CAST(ROUND(Brutto * 100) AS INTEGER), Bemerkung FROM Vertragsdaten WHERE VtId = " +
                  std::to_string(vtId)),
              "12500|<NULL>");
    EXPECT_EQ(BoxesShown(), 0u);
}

// A whole number worked out the same way (a total rate, NULL while nothing gave one): a remark-like change
// leaves a typed one alone, a part works it out, and a rule that gives none stores NULL.
TEST_P(RowChangeTest, AWholeNumberIsWorkedOutTheSameWay)
{
    const auto rule = [](const CRowValues& row) -> std::optional<long> {
        const long sum = row.Int("TarifSatz") + row.Int("WertSatz");
        return sum > 0 ? std::optional<long>(sum) : std::nullopt;
    };
    const struct {
        const char* name;
        long tarif, wert;
        std::optional<long> gesamt;
        bool typed;
        const char* stored; // TarifSatz | WertSatz | GesamtSatz
    } cases[] = {
        {"no part", 3, 4, 9, false, "3|4|9"},
        {"a part", 5, 4, 9, false, "5|4|9"},
        {"typed", 3, 4, 12, true, "3|4|12"},
        {"typed empty", 3, 4, std::nullopt, true, "3|4|<NULL>"},
        {"parts that give none", 0, 0, 9, false, "0|0|<NULL>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int key = Insert("Hausrat", "iHsId", "TarifSatz, WertSatz, GesamtSatz", "3, 4, 9");
        CRowChange change("Hausrat", "iHsId=" + std::to_string(key));
        change.Int("TarifSatz", c.tarif, 3, "Tarif").Int("WertSatz", c.wert, 4, "Wertsachen")
            .WorkedOutWhole("GesamtSatz", c.gesamt, 9, c.typed, "Gesamt-Beitragssatz",
                            {{"TarifSatz", ERowValue::Int}, {"WertSatz", ERowValue::Int}}, {}, rule);
        ASSERT_EQ(change.Save(workstation2.db), kResultOk) << Describe(workstation2.db);
        EXPECT_TRUE(change.Conflicts().Empty());
        EXPECT_EQ(Row("SELECT TarifSatz, WertSatz, GesamtSatz FROM Hausrat WHERE iHsId = " + std::to_string(key)), c.stored);
    }
}

// An accident row as a window holds it: person 1's "Tod" and "Unfall" premiums, person 2's "Tod", each
// person's total and the overall premium of the totals, as the window shows them (a total the user may type).
struct SAccident {
    double tod1 = 10, unfall1 = 5, tod2 = 20, summe1 = 15, summe2 = 20, gesamt = 35;
};

double Summe1(const CRowValues& row)
{
    return row.Double("Tod1Euro") + row.Double("Unfall1Euro");
}
double Summe2(const CRowValues& row)
{
    return row.Double("Tod2Euro");
}
double Gesamt(const CRowValues& row)
{
    return row.Double("Summe1") + row.Double("Summe2");
}

void ListAccident(CRowChange& change, const SAccident& now, const SAccident& loaded)
{
    constexpr ERowValue amount = ERowValue::Double;
    change.Double("Tod1Euro", now.tod1, loaded.tod1, "Tod 1")
        .Double("Unfall1Euro", now.unfall1, loaded.unfall1, "Unfall 1")
        .Double("Tod2Euro", now.tod2, loaded.tod2, "Tod 2")
        .WorkedOut("Summe1", now.summe1, loaded.summe1, true, "Summe 1", {{"Tod1Euro", amount}, {"Unfall1Euro", amount}},
                   {}, Summe1)
        .WorkedOut("Summe2", now.summe2, loaded.summe2, true, "Summe 2", {{"Tod2Euro", amount}}, {}, Summe2)
        .WorkedOut("GesamtPraemie", now.gesamt, loaded.gesamt, true, "Gesamtprämie",
                   {{"Summe1", amount}, {"Summe2", amount}}, {}, Gesamt);
}

std::string AccidentValues(const SAccident& a)
{
    char text[200];
    std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f, %.2f, %.2f, %.2f", a.tod1, a.unfall1, a.tod2, a.summe1,
                  a.summe2, a.gesamt);
    return text;
}

const char* const kAccidentColumns = "Tod1Euro, Unfall1Euro, Tod2Euro, Summe1, Summe2, GesamtPraemie";

// Nested values (each person's total, the overall premium of the totals) are one group with all their
// parts. B saves first, C had loaded the row before; every stored total is its parts' or typed by the side
// whose parts it was typed over, and C's box names only what C changed that was not stored.
TEST_P(RowChangeTest, NestedValuesAreWorkedOutWholeOrTypedByTheSideTheyCameFrom)
{
    const struct {
        const char* name;
        SAccident read;
        std::optional<SAccident> b;
        SAccident c;
        const char* stored; // Tod 1 | Unfall 1 | Tod 2 | Summe 1 | Summe 2 | overall, in cents
        const char* mine;   // C's fields not stored
        const char* theirs; // B's fields named to C
    } cases[] = {
        // Person 1's total comes out as read (15), its outer total must follow all the same.
        {"a merged inner value equal to the read one", {}, SAccident{.tod1 = 15, .summe1 = 20, .gesamt = 40},
         {.unfall1 = 0, .summe1 = 10, .gesamt = 30}, "1500|0|2000|1500|2000|3500", "", ""},
        {"parts of different persons", {}, SAccident{.tod2 = 30, .summe2 = 30, .gesamt = 45},
         {.tod1 = 12, .summe1 = 17, .gesamt = 37}, "1200|500|3000|1700|3000|4700", "", ""},
        {"an inner value typed over a part the other changed", {}, SAccident{.unfall1 = 7, .summe1 = 17, .gesamt = 37},
         {.summe1 = 50, .gesamt = 70}, "1000|700|2000|1700|2000|3700", "Summe 1", "Unfall 1"},
        {"the same total typed on both sides, the later one changing a part", {}, SAccident{.gesamt = 100},
         {.tod2 = 25, .summe2 = 25, .gesamt = 100}, "1000|500|2500|1500|2500|10000", "", ""},
        {"the same total typed on both sides, the earlier one changing a part", {},
         SAccident{.tod2 = 25, .summe2 = 25, .gesamt = 100}, {.gesamt = 100}, "1000|500|2500|1500|2500|10000", "",
         ""},
        // C entered person 1's Unfall as B had stored it: no change against B's typed total of person 1.
        {"a part changed alike under a value the other typed", {},
         SAccident{.tod1 = 20, .unfall1 = 7, .summe1 = 99.5, .gesamt = 35},
         {.unfall1 = 7, .tod2 = 25, .summe1 = 17, .summe2 = 25, .gesamt = 42}, "2000|700|2500|9950|2500|12450", "",
         ""},
        // All C changed B had stored alike: nothing of C's is missing, and B's person total, kept as read over
        // a changed premium, stays under the overall total B typed.
        {"every change made alike to the other's", {},
         SAccident{.tod1 = 12, .tod2 = 25, .summe1 = 15, .summe2 = 25, .gesamt = 99.5},
         {.tod2 = 25, .summe2 = 25, .gesamt = 40}, "1200|500|2500|1500|2500|9950", "", ""},
        {"different totals typed on both sides", {}, SAccident{.gesamt = 100}, {.gesamt = 90},
         "1000|500|2000|1500|2000|10000", "Gesamtprämie", "Gesamtprämie"},
        // A window saved with nobody else's change stores what it shows: person 2's total typed earlier (its
        // premium gives 20), typed again after a change of its premium.
        {"a value typed back to its stored value", {.summe2 = 123.45, .gesamt = 999}, {},
         {.tod2 = 50, .summe2 = 123.45, .gesamt = 138.45}, "1000|500|5000|1500|12345|13845", "", ""},
        {"a typed value kept as read beside a change of another person", {.summe2 = 123.45, .gesamt = 999}, {},
         {.tod1 = 20, .summe1 = 25, .summe2 = 123.45, .gesamt = 148.45}, "2000|500|2000|2500|12345|14845", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int key = Insert("Unfall", "iUfId", kAccidentColumns, AccidentValues(c.read));
        const std::string where = "iUfId=" + std::to_string(key);
        if (c.b) {
            CRowChange b("Unfall", where);
            ListAccident(b, *c.b, c.read);
            ASSERT_EQ(b.Save(theDatabase), kResultOk) << Describe(theDatabase);
            EXPECT_TRUE(b.Conflicts().Empty());
        }
        CRowChange other("Unfall", where);
        ListAccident(other, c.c, c.read);
        ASSERT_EQ(other.Save(workstation2.db), kResultOk) << Describe(workstation2.db);
        EXPECT_EQ(Joined(other.Conflicts().captions), c.mine);
        EXPECT_EQ(Joined(other.Conflicts().elsewhereCaptions), c.theirs);
        EXPECT_TRUE(other.Conflicts().uncheckedCaptions.empty());
        EXPECT_EQ(StoredAccident(key), c.stored);
    }
    EXPECT_EQ(BoxesShown(), 0u);
}

// A part in another row that this window's own dialog stored is this user's change: merged with the other
// workstation's parts without a box; where his group is refused, a value nobody typed still follows the
// part his dialog stored, and the box says that it is stored. Net 100, the partner's part 7, gross 107 read
// by both; B saves first, C's dialog stores the part 9 (before B's save or after it), then C saves.
TEST_P(RowChangeTest, APartTheWindowsOwnDialogStoredIsItsUsersChange)
{
    const struct {
        const char* name;
        bool dialogFirst;
        double bNet, bGross;
        double cNet, cGross;
        bool cTypeable;
        const char* stored; // net | gross in cents
        const char* mine;
        const char* theirs;
        const char* storedHere;
    } cases[] = {
        {"merged with the other's part", true, 110, 117, 100, 109, true, "11000|11900", "", "", ""},
        {"typed over a part the other changed", false, 110, 117, 100, 130, true, "11000|11900", "Beitrag Brutto",
         "Beitrag Netto", "Partnerbeitrag"},
        {"the other typed the value", false, 100, 150, 100, 109, false, "10000|15000", "", "Beitrag Brutto",
         "Partnerbeitrag"},
    };
    const auto sum = [](const CRowValues& row) { return row.Double("Versicherungsbeitrag") + row.Double("Partner"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int partner = Insert("Vertragsdaten", "VtId", "Versicherungsbeitrag", "7");
        const std::string partnerKey = "VtId=" + std::to_string(partner);
        const auto read = [partnerKey](CAppDatabase& db, double* stored) {
            CResultset rows;
            if (const short code = db.Select("Vertragsdaten", "Versicherungsbeitrag", CSQLString(partnerKey), "", &rows);
                code != kResultOk)
                return code;
            *stored = db.MoveNext(&rows) ? db.GetDouble(&rows, 1, 0.0) : 0.0;
            return kResultOk;
        };
        const int vtId = Insert("Vertragsdaten", "VtId", "Versicherungsbeitrag, Brutto", "100, 107");
        const std::string where = "VtId=" + std::to_string(vtId);
        const auto dialog = [&] {
            ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Versicherungsbeitrag = 9 WHERE " + partnerKey));
        };
        if (c.dialogFirst)
            dialog();
        CRowChange b("Vertragsdaten", where);
        b.Double("Versicherungsbeitrag", c.bNet, 100, "Beitrag Netto")
            .WorkedOut("Brutto", c.bGross, 107, true, "Beitrag Brutto", {{"Versicherungsbeitrag", ERowValue::Double}},
                       {{"Partner", "Partnerbeitrag", 7, 7, false, read}}, sum);
        ASSERT_EQ(b.Save(theDatabase), kResultOk) << Describe(theDatabase);
        if (!c.dialogFirst)
            dialog();
        CRowChange other("Vertragsdaten", where);
        other.Double("Versicherungsbeitrag", c.cNet, 100, "Beitrag Netto")
            .WorkedOut("Brutto", c.cGross, 107, c.cTypeable, "Beitrag Brutto",
                       {{"Versicherungsbeitrag", ERowValue::Double}}, {{"Partner", "Partnerbeitrag", 9, 7, true, read}},
                       sum);
        ASSERT_EQ(other.Save(workstation2.db), kResultOk) << Describe(workstation2.db);
        EXPECT_EQ(Joined(other.Conflicts().captions), c.mine);
        EXPECT_EQ(Joined(other.Conflicts().elsewhereCaptions), c.theirs);
        EXPECT_EQ(Joined(other.Conflicts().storedCaptions), c.storedHere);
        EXPECT_EQ(Row("SELECT CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), CAST(ROUND(Brutto * 100) AS INTEGER) "
                      "FROM Vertragsdaten WHERE " + where),
                  c.stored);
    }
    EXPECT_EQ(BoxesShown(), 0u);
}

// A value the other workstation worked out from a part that this user's own dialog then changed again: the
// other's value is what its rule gave from the part as it stood before that dialog wrote, so it is no typed
// value of the other's and this save works it out from the part as stored. A value the other typed over the
// part stays, and this user is told.
TEST_P(RowChangeTest, TheOthersValueFromAPartBeforeThisUsersDialogWroteItIsMerged)
{
    const struct {
        const char* name;
        double bNet;        // what B stored over the part 90 his dialog stored
        const char* stored; // net in cents
        const char* theirs;
    } cases[] = {
        {"worked out by B from the part", 90, "0", ""},
        {"typed by B", 120, "12000", "Beitrag Netto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int line = Insert("Vertragsdaten", "VtId", "Versicherungsbeitrag", "140");
        const std::string lineKey = "VtId=" + std::to_string(line);
        const auto read = LinePremiumReader(lineKey);
        // Both read the net 105, typed over the line's 140.
        const int vtId = Insert("Vertragsdaten", "VtId", "Versicherungsbeitrag", "105");
        const std::string where = "VtId=" + std::to_string(vtId);
        // B's dialog stores the line's 90, B his net.
        ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Versicherungsbeitrag = 90 WHERE " + lineKey));
        CRowChange b("Vertragsdaten", where);
        b.WorkedOut("Versicherungsbeitrag", c.bNet, 105, c.bNet != 90, "Beitrag Netto", {},
                    {{"Linie", "Gesamt Beitrag", 90, 90, true, read}}, FromLine);
        ASSERT_EQ(b.Save(theDatabase), kResultOk) << Describe(theDatabase);
        // C's dialog stores the line's 0 over B's 90; C's net follows the line.
        ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Versicherungsbeitrag = 0 WHERE " + lineKey));
        SOtherRowPart part{"Linie", "Gesamt Beitrag", 0, 0, true, read, 90.0};
        CRowChange other("Vertragsdaten", where);
        other.WorkedOut("Versicherungsbeitrag", 0, 105, false, "Beitrag Netto", {}, {part}, FromLine);
        ASSERT_EQ(other.Save(workstation2.db), kResultOk) << Describe(workstation2.db);
        EXPECT_EQ(Joined(other.Conflicts().elsewhereCaptions), c.theirs);
        EXPECT_EQ(Scalar("SELECT CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER) FROM Vertragsdaten WHERE " + where),
                  c.stored);
    }
    EXPECT_EQ(BoxesShown(), 0u);
}

// The same, with this user's group refused (his typed gross met the other's change of the tax): the part his
// dialog stored stays, and the other's net, worked out from the part before that dialog wrote it, follows it
// with the gross the other worked out.
TEST_P(RowChangeTest, ARefusedGroupWorksOutTheOthersValueFromAPartThisUsersDialogChanged)
{
    const int line = Insert("Vertragsdaten", "VtId", "Versicherungsbeitrag", "140");
    const std::string lineKey = "VtId=" + std::to_string(line);
    const auto read = LinePremiumReader(lineKey);
    const int vtId = Insert("Vertragsdaten", "VtId", "Versicherungsbeitrag, Steuer, Brutto", "105, 0, 105");
    const std::string where = "VtId=" + std::to_string(vtId);
    const auto save = [&](CAppDatabase& db, const SOtherRowPart& part, double net, long steuer, double brutto,
                          bool bruttoTyped, SEditConflicts* conflicts) {
        CRowChange change("Vertragsdaten", where);
        change.Int("Steuer", steuer, 0, "Steuer")
            .WorkedOut("Versicherungsbeitrag", net, 105, false, "Beitrag Netto", {}, {part}, FromLine)
            .WorkedOut("Brutto", brutto, 105, bruttoTyped, "Beitrag Brutto",
                       {{"Versicherungsbeitrag", ERowValue::Double}, {"Steuer", ERowValue::Int}}, {}, GrossWithTax);
        ASSERT_EQ(change.Save(db, conflicts), kResultOk) << Describe(db);
    };
    // B's dialog stores the line's 90; B his net 90 with the tax 19.
    ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Versicherungsbeitrag = 90 WHERE " + lineKey));
    SEditConflicts bConflicts, cConflicts;
    save(theDatabase, {"Linie", "Gesamt Beitrag", 90, 90, true, read}, 90, 19, 107.1, false, &bConflicts);
    // C's dialog stores the line's 0 over B's 90; C types the gross 99,50.
    ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Versicherungsbeitrag = 0 WHERE " + lineKey));
    save(workstation2.db, {"Linie", "Gesamt Beitrag", 0, 0, true, read, 90.0}, 0, 0, 99.5, true, &cConflicts);
    EXPECT_EQ(Joined(bConflicts.captions), "");
    EXPECT_EQ(Joined(cConflicts.captions), "Beitrag Brutto");
    EXPECT_EQ(Row("SELECT CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), Steuer, CAST(ROUND(Brutto * 100) AS INTEGER) "
                  "FROM Vertragsdaten WHERE " + where),
              "0|19|0");
}

// A net typed before both read it, which this user's dialog replaced by handing back the line's premium it
// stored, follows that premium also when his typed gross is refused over the other's tax: the line is
// stored, and nobody else touched the net.
TEST_P(RowChangeTest, ARefusedGroupKeepsTheNetThisUsersDialogHandedBackOverATypedOne)
{
    const int line = Insert("Vertragsdaten", "VtId", "Versicherungsbeitrag", "140");
    const std::string lineKey = "VtId=" + std::to_string(line);
    const auto read = LinePremiumReader(lineKey);
    // The net typed 105 over the line's 140.
    const int vtId = Insert("Vertragsdaten", "VtId", "Versicherungsbeitrag, Steuer, Brutto", "105, 0, 105");
    const std::string where = "VtId=" + std::to_string(vtId);
    // B changes the tax; his gross follows.
    SEditConflicts bConflicts, cConflicts;
    {
        CRowChange change("Vertragsdaten", where);
        change.Int("Steuer", 19, 0, "Steuer")
            .WorkedOut("Brutto", 124.95, 105, false, "Beitrag Brutto",
                       {{"Versicherungsbeitrag", ERowValue::Double}, {"Steuer", ERowValue::Int}}, {}, GrossWithTax);
        ASSERT_EQ(change.Save(theDatabase, &bConflicts), kResultOk) << Describe(theDatabase);
    }
    // C's dialog stores the line's 50 and hands it back as the net; C types the gross 99,50.
    ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Versicherungsbeitrag = 50 WHERE " + lineKey));
    {
        CRowChange change("Vertragsdaten", where);
        change.Int("Steuer", 0, 0, "Steuer")
            .WorkedOut("Versicherungsbeitrag", 50, 105, false, "Beitrag Netto", {},
                       {{"Linie", "Gesamt Beitrag", 50, 50, true, read, 140.0}}, FromLine)
            .WorkedOut("Brutto", 99.5, 105, true, "Beitrag Brutto",
                       {{"Versicherungsbeitrag", ERowValue::Double}, {"Steuer", ERowValue::Int}}, {}, GrossWithTax);
        ASSERT_EQ(change.Save(workstation2.db, &cConflicts), kResultOk) << Describe(workstation2.db);
    }
    EXPECT_EQ(Joined(bConflicts.captions), "");
    EXPECT_EQ(Joined(cConflicts.captions), "Beitrag Brutto");
    EXPECT_EQ(Row("SELECT CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), Steuer, CAST(ROUND(Brutto * 100) AS INTEGER) "
                  "FROM Vertragsdaten WHERE " + where),
              "5000|19|5950");
}

// A total rate whose rates give none (they sum to 0 or less) keeps what is typed: typed on both sides to
// different rates, the later save is refused and told; alike, it is no conflict.
TEST_P(RowChangeTest, AValueTypedWhereItsRuleGivesNoneIsTyped)
{
    const auto rule = [](const CRowValues& row) -> std::optional<long> {
        const long sum = row.Int("TarifSatz") + row.Int("WertSatz");
        return sum > 0 ? std::optional<long>(sum) : row.OptionalInt("GesamtSatz");
    };
    const struct {
        const char* name;
        long tarif, wert;
        long b, c;
        const char* stored;
        const char* mine;
    } cases[] = {
        {"rates of 0", 0, 0, 8, 7, "0|0|8", "Gesamt-Beitragssatz"},
        {"rates of 5 and -5", 5, -5, 8, 7, "5|-5|8", "Gesamt-Beitragssatz"},
        {"typed alike", 5, -5, 7, 7, "5|-5|7", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int key = Insert("Hausrat", "iHsId", "TarifSatz, WertSatz",
                               std::to_string(c.tarif) + ", " + std::to_string(c.wert));
        const auto save = [&](CAppDatabase& db, long typed) {
            CRowChange change("Hausrat", "iHsId=" + std::to_string(key));
            change.Int("TarifSatz", c.tarif, c.tarif, "Tarif")
                .Int("WertSatz", c.wert, c.wert, "Wertsachen")
                .WorkedOutWhole("GesamtSatz", typed, std::nullopt, true, "Gesamt-Beitragssatz",
                                {{"TarifSatz", ERowValue::Int}, {"WertSatz", ERowValue::Int}}, {}, rule);
            EXPECT_EQ(change.Save(db), kResultOk) << Describe(db);
            return change.Conflicts();
        };
        EXPECT_TRUE(save(theDatabase, c.b).Empty());
        EXPECT_EQ(Joined(save(workstation2.db, c.c).captions), c.mine);
        EXPECT_EQ(Row("SELECT TarifSatz, WertSatz, GesamtSatz FROM Hausrat WHERE iHsId = " + std::to_string(key)),
                  c.stored);
    }
}

// A fault left in the rule (planted: a merge that works a total out a cent too high) refuses the save at the
// check before the commit: the group stays as stored, its user is told in one sentence, and the program
// log names the group with both sides' values. Without the check the fault would store a wrong total.
TEST_P(RowChangeTest, TheCheckBeforeTheCommitRefusesAGroupARuleFaultGotWrong)
{
    ASSERT_TRUE(OpenLogFile());
    kvtest::ExpectGroupCheckRefusals();
    SetGroupFaultForTests(true);
    const SAccident bNow{.tod1 = 15, .summe1 = 20, .gesamt = 40};
    const SAccident cNow{.unfall1 = 0, .summe1 = 10, .gesamt = 30};
    const auto run = [&](bool check) {
        SetGroupCheckForTests(check);
        const int key = Insert("Unfall", "iUfId", kAccidentColumns, AccidentValues({}));
        const std::string where = "iUfId=" + std::to_string(key);
        CRowChange b("Unfall", where);
        ListAccident(b, bNow, {});
        EXPECT_EQ(b.Save(theDatabase), kResultOk) << Describe(theDatabase);
        CRowChange other("Unfall", where);
        ListAccident(other, cNow, {});
        EXPECT_EQ(other.Save(workstation2.db), kResultOk) << Describe(workstation2.db);
        return std::make_pair(StoredAccident(key), other.Conflicts());
    };
    const auto [refused, told] = run(true);
    const auto [wrong, silent] = run(false);
    SetGroupCheckForTests(true);
    SetGroupFaultForTests(false);

    EXPECT_EQ(refused, "1500|500|2000|2000|2000|4000") << "B's row, nothing of C's group";
    EXPECT_EQ(told.Message(), "Ihre Eingaben in \u201EUnfall 1\u201C konnten nicht gespeichert werden, weil die "
                              "daraus berechneten Betr\u00E4ge nicht zu den gespeicherten Werten passten.");
    EXPECT_EQ(wrong, "1500|0|2000|1501|2001|3503") << "what the fault stores without the check";
    EXPECT_TRUE(silent.Empty());

    std::ifstream log(GetLogFilePath().Str());
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    CloseLogFile();
    EXPECT_NE(text.find("Summenpruefung Unfall iUfId="), std::string::npos) << text;
    EXPECT_NE(text.find("Summe1 would be 15.01, its parts give 15.00 (stored 20.00, read 15.00, this window 10.00): "
                        "Tod1Euro 15.00 (stored 15.00, read 10.00, this window 10.00), Unfall1Euro 0.00 (stored 5.00, "
                        "read 5.00, this window 0.00)"),
              std::string::npos)
        << text;
    EXPECT_EQ(BoxesShown(), 0u);
}

KALVOR_INSTANTIATE_ENGINES(RowChangeTest);

// The box names what the other workstation changed; when that is not what this user typed (a group), it
// names both, and the text of a plain conflict stays as it was, also after merging both kinds.
TEST(EditConflictsMessage, NamesTheOtherWorkstationsFieldsBesideThoseNotStored)
{
    SEditConflicts plain;
    plain.Add("TelefonPriv", "Telefon Privat");
    plain.captions.push_back("Handy"); // filled by hand: the same field on both sides
    plain.columns.push_back("Handy");
    plain.elsewhereCaptions.clear();
    plain.elsewhereColumns.clear();
    EXPECT_EQ(plain.Message(), "Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: "
                               "\u201ETelefon Privat\u201C, \u201EHandy\u201C.\nIhre Eingaben in diesen Feldern wurden "
                               "nicht gespeichert; es gilt der Wert des anderen Arbeitsplatzes.");

    SEditConflicts group;
    group.columns = {"BerGrundlage"};
    group.captions = {"Berechnungsgrundlage"};
    group.elsewhereColumns = {"Laufzeit"};
    group.elsewhereCaptions = {"Laufzeit"};
    SEditConflicts both = plain;
    both.Append(group);
    EXPECT_EQ(both.Message(),
              "Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: \u201ETelefon Privat\u201C, "
              "\u201EHandy\u201C, \u201ELaufzeit\u201C.\nIhre Eingaben in den Feldern, die damit zusammengeh\u00F6ren, wurden "
              "deshalb nicht gespeichert: \u201EBerechnungsgrundlage\u201C; es gelten die Werte des anderen Arbeitsplatzes.");
    // Each field once: where every field of this user's not stored is among the other's changes, those say it.
    SEditConflicts within;
    within.AddGroup({{"Beitrag", "Beitrag"}}, {{"Beitrag", "Beitrag"}, {"Steuer", "Steuer"}}, {});
    EXPECT_EQ(within.Message(), "Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: "
                                "\u201EBeitrag\u201C, \u201ESteuer\u201C; es gelten die Werte des anderen Arbeitsplatzes.");
    EXPECT_EQ(SEditConflicts{}.Message(), "");

    // A field is named once, however many values of the group read it.
    SEditConflicts twice;
    twice.columns = {"Beitrag", "Kapital.Beitrag"};
    twice.captions = {"Beitrag (Vertragsdaten)", "Beitrag (Vertragsdaten)"};
    EXPECT_EQ(twice.Message(), "Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: "
                               "\u201EBeitrag (Vertragsdaten)\u201C.\nIhre Eingaben in diesen Feldern wurden nicht "
                               "gespeichert; es gilt der Wert des anderen Arbeitsplatzes.");

    // Nothing this user typed was lost: the other's fields, and what a dialog of his had stored already.
    SEditConflicts stored;
    stored.AddGroup({}, {{"Versicherungsbeitrag", "Beitrag Netto"}}, {{"Linienbeitrag", "Gesamtbeitrag"}});
    EXPECT_FALSE(stored.Empty());
    EXPECT_EQ(stored.Message(), "Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: "
                                "\u201EBeitrag Netto\u201C; es gelten die Werte des anderen Arbeitsplatzes.\n"
                                "Bereits gespeichert sind Ihre Eingaben in: \u201EGesamtbeitrag\u201C.");
}


} // namespace
