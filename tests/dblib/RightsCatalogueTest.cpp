// The rights letters and the catalogue of watched tables: the letter-set rules, and on both engines
// the rows that group rights, table-level rights and the individual-rights check read and write.
//
// Fixture: a watched table Klienten (key KdId; it has columns pid and GID of its own, like the person
// table, so that a condition on Sys_Users must not be read against it) with the records 1, 2, 3 and
// the users
//
//   user  pid  GID   rows before (RefIndex: Rechte)
//   A     101  3     -1: rw    1: r      2: brwd (he created record 2)
//   B     102  3     -
//   C     103  4     -1: nrwd  1: rwd
#include "dblib/RightsCatalogue.h"

#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"

#include "fixtures/Describe.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using kvtest::Describe;

struct LetterCase {
    const char* function;
    const char* a;
    const char* b;
    const char* expected; // "1"/"0" for the tests, else the resulting text
};

std::string Evaluate(const LetterCase& c)
{
    const std::string f = c.function;
    if (f == "ContainsAllRights")
        return ContainsAllRights(c.a, c.b) ? "1" : "0";
    if (f == "SameRights")
        return SameRights(c.a, c.b) ? "1" : "0";
    if (f == "RemoveRights")
        return RemoveRights(c.a, c.b);
    if (f == "AddRights")
        return AddRights(c.a, c.b);
    return CommonRights(c.a, c.b);
}

TEST(RightsLettersTest, SetRules)
{
    const LetterCase cases[] = {
        {"SameRights", "rwd", "dwr", "1"},
        {"SameRights", "rw", "rwd", "0"},
        {"SameRights", "rwd", "rw", "0"},
        {"SameRights", "rwd", "rwn", "0"},
        {"SameRights", "", "", "1"},
        {"ContainsAllRights", "nrwd", "rdw", "1"},
        {"ContainsAllRights", "rw", "", "1"},
        {"ContainsAllRights", "rw", "d", "0"},
        {"AddRights", "rd", "rwd", "rdw"},
        {"AddRights", "", "rwd", "rwd"},
        {"RemoveRights", "nrwd", "rwd", "n"},
        {"RemoveRights", "brwdr", "r", "bwd"},
        {"CommonRights", "nrw", "wdr", "rw"},
    };
    for (const LetterCase& c : cases)
        EXPECT_EQ(Evaluate(c), c.expected) << c.function << "(\"" << c.a << "\", \"" << c.b << "\")";
    EXPECT_EQ(RightsLetters("rw  "), "rw") << "the padding of a char(4) column is no letter";
}

class RightsCatalogueTest : public kvtest::EngineTest {
protected:
    void SetUp() override
    {
        kvtest::EngineTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(admin.Connect(db.dsn, db.user, db.password), 0) << Describe(admin);
        ASSERT_EQ(admin.CreateTable("Sys_Tables", "TID counter, Name text(64), PrimKey text(64)"), 0) << Describe(admin);
        ASSERT_EQ(admin.CreateTable("Sys_Users", "UID counter, pid int, GID int, Password text(128), "
                                                 "MustChangePassword int"),
                  0)
            << Describe(admin);
        ASSERT_EQ(admin.CreateTable("Klienten", "KdId counter, pid int, GID int, Name text(50)"), 0) << Describe(admin);
        ASSERT_EQ(WatchTable(admin, "Klienten", "KdId"), 0) << Describe(admin);
        for (const char* name : {"'Müller'", "'Meier'", "'Münch'"})
            ASSERT_EQ(admin.Insert("Klienten", "pid, GID, Name", std::string("101, 3, ") + name), 0) << Describe(admin);
        const std::pair<const char*, const char*> users[] = {{"A", "101, 3"}, {"B", "102, 3"}, {"C", "103, 4"}};
        for (const auto& [name, values] : users) {
            long uid = -1;
            ASSERT_EQ(admin.InsertGetId("Sys_Users", "pid, GID, MustChangePassword", std::string(values) + ", 0", &uid), 0)
                << Describe(admin);
            names[uid] = name;
            uids[name] = uid;
        }
        Grant("A", -1, "rw");
        Grant("A", 1, "r");
        Grant("A", 2, "brwd");
        Grant("C", -1, "nrwd");
        Grant("C", 1, "rwd");
        ASSERT_TRUE(catalogue.Load(admin)) << Describe(admin);
    }

    void TearDown() override
    {
        admin.Close();
        kvtest::EngineTest::TearDown();
    }

    void Grant(const std::string& user, int key, const char* letters)
    {
        ASSERT_EQ(admin.Insert("Sec_Klienten", "UID, RefIndex, Rechte",
                               std::to_string(uids[user]) + ", " + std::to_string(key) + ", '" + letters + "'"),
                  0)
            << Describe(admin);
    }

    // Every rights row as "user:RefIndex:letters", sorted; read on a connection of its own.
    std::vector<std::string> Rows()
    {
        kvtest::RawConnection raw(db);
        std::vector<std::string> rows;
        for (const auto& row : raw.Query("SELECT UID, RefIndex, Rechte FROM Sec_Klienten")) {
            const std::string letters = row[2] == "<NULL>" ? row[2] : std::string(RightsLetters(row[2]));
            rows.push_back(names[std::stol(row[0])] + ":" + row[1] + ":" + letters);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    CSQLDatabase admin;
    CTables catalogue;
    std::map<long, std::string> names;
    std::map<std::string, long> uids;
};

const std::vector<std::string> kRowsOfC = {"C:-1:nrwd", "C:1:rwd"};

std::vector<std::string> WithRowsOfC(std::vector<std::string> rows)
{
    rows.insert(rows.end(), kRowsOfC.begin(), kRowsOfC.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_P(RightsCatalogueTest, GroupRightsLeaveTheRowsOfTheLettersAndKeepCreatorRows)
{
    struct Case {
        const char* condition;
        const char* letters;
        std::vector<std::string> rows; // besides C's, which no case selects
    };
    const Case cases[] = {
        {"GID = 3", "nrwd", {"A:-1:nrwd", "A:1:rwd", "A:2:brwd", "A:2:rwd", "A:3:rwd", "B:-1:nrwd", "B:1:rwd",
                             "B:2:rwd", "B:3:rwd"}},
        {"GID = 3", "n", {"A:-1:n", "A:2:brwd", "B:-1:n"}},
        // As a char(4) column hands the letters back; "b" is never given by a group.
        {"GID = 3", "bn  ", {"A:-1:n", "A:2:brwd", "B:-1:n"}},
        {"GID = 3", "", {"A:2:brwd"}},
        {"GID = 3", "rw", {"A:-1:rw", "A:1:rw", "A:2:brwd", "A:2:rw", "A:3:rw", "B:-1:rw", "B:1:rw", "B:2:rw",
                           "B:3:rw"}},
        // A new user: the condition names his person, not the records' column pid.
        {"pid = 102", "nr", {"A:-1:rw", "A:1:r", "A:2:brwd", "B:-1:nr", "B:1:r", "B:2:r", "B:3:r"}},
    };
    const std::vector<std::string> before = Rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " \"" + c.letters + "\"");
        admin.SetTransactionMode(1);
        ASSERT_TRUE(catalogue.ApplyGroupRights("Klienten", c.letters, c.condition, 1, admin)) << Describe(admin);
        ASSERT_EQ(admin.Commit(), 0) << Describe(admin);
        EXPECT_EQ(Rows(), WithRowsOfC(c.rows));
        // Applying the same letters again changes nothing.
        ASSERT_TRUE(catalogue.ApplyGroupRights("Klienten", c.letters, c.condition, 1, admin)) << Describe(admin);
        ASSERT_EQ(admin.Commit(), 0) << Describe(admin);
        EXPECT_EQ(Rows(), WithRowsOfC(c.rows));
        // Back to the fixture's rows for the next case.
        ASSERT_EQ(admin.Delete("Sec_Klienten", ""), 0);
        Grant("A", -1, "rw");
        Grant("A", 1, "r");
        Grant("A", 2, "brwd");
        Grant("C", -1, "nrwd");
        Grant("C", 1, "rwd");
        ASSERT_EQ(admin.Commit(), 0) << Describe(admin);
        admin.SetTransactionMode(0);
        ASSERT_EQ(Rows(), before);
    }
}

TEST_P(RightsCatalogueTest, GroupRightsOnATableWithoutRecordsWriteTableLevelRowsOnly)
{
    ASSERT_EQ(admin.Delete("Klienten", ""), 0) << Describe(admin);
    ASSERT_EQ(admin.Delete("Sec_Klienten", "RefIndex <> -1"), 0) << Describe(admin);
    ASSERT_TRUE(catalogue.ApplyGroupRights("Klienten", "nrwd", "GID = 3", 1, admin)) << Describe(admin);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A:-1:nrwd", "B:-1:nrwd", "C:-1:nrwd"}));
}

TEST_P(RightsCatalogueTest, GroupRightsForNobodyWriteNothing)
{
    const std::vector<std::string> before = Rows();
    EXPECT_TRUE(catalogue.ApplyGroupRights("Klienten", "nrwd", "GID = 99", 1, admin)) << Describe(admin);
    EXPECT_EQ(Rows(), before);
}

TEST_P(RightsCatalogueTest, GroupRightsAreTheCallersToCommitOrRollBack)
{
    const std::vector<std::string> before = Rows();
    admin.SetTransactionMode(1);
    ASSERT_TRUE(catalogue.ApplyGroupRights("Klienten", "", "GID = 3", 1, admin)) << Describe(admin);
    ASSERT_EQ(admin.Rollback(), 0) << Describe(admin);
    admin.SetTransactionMode(0);
    EXPECT_EQ(Rows(), before);
}

TEST_P(RightsCatalogueTest, GroupDefaultsGiveTheGroupsLettersOnEveryWatchedTable)
{
    // A second watched table, and the defaults of group 3 on both; group 4 has none on Klienten.
    ASSERT_EQ(admin.CreateTable("Akten", "AkId counter, Titel text(20)"), 0) << Describe(admin);
    ASSERT_EQ(WatchTable(admin, "Akten", "AkId"), 0) << Describe(admin);
    ASSERT_EQ(admin.Insert("Akten", "Titel", "'Antrag'"), 0) << Describe(admin);
    ASSERT_TRUE(catalogue.Load(admin)) << Describe(admin);
    ASSERT_EQ(admin.CreateTable("Sys_TableSec", "GID int, TID int, Rechte text(4)"), 0) << Describe(admin);
    const std::string klienten = std::to_string(catalogue.GetTidAt(0)), akten = std::to_string(catalogue.GetTidAt(1));
    ASSERT_EQ(admin.Insert("Sys_TableSec", "GID, TID, Rechte", "3, " + klienten + ", 'nr  '"), 0) << Describe(admin);
    ASSERT_EQ(admin.Insert("Sys_TableSec", "GID, TID, Rechte", "3, " + akten + ", 'rw'"), 0) << Describe(admin);
    ASSERT_EQ(admin.Insert("Sys_TableSec", "GID, TID, Rechte", "4, " + akten + ", 'r'"), 0) << Describe(admin);

    CSQLErrorInfo error;
    // A new user, chosen by his person: B receives group 3's letters on both tables.
    ASSERT_TRUE(catalogue.ApplyGroupDefaults(3, "pid = 102", admin, &error)) << error.text;
    EXPECT_EQ(Rows(), WithRowsOfC({"A:-1:rw", "A:1:r", "A:2:brwd", "B:-1:nr", "B:1:r", "B:2:r", "B:3:r"}));
    std::vector<std::string> akte;
    for (const auto& row : kvtest::RawConnection(db).Query("SELECT Rechte FROM Sec_Akten WHERE UID = " +
                                                           std::to_string(uids["B"]) + " ORDER BY RefIndex"))
        akte.push_back(std::string(RightsLetters(row[0])));
    EXPECT_EQ(akte, (std::vector<std::string>{"rw", "rw"}));

    // A group without a default on a table takes every right there away, but never a creator's row.
    ASSERT_TRUE(catalogue.ApplyGroupDefaults(4, "UID = " + std::to_string(uids["A"]), admin, &error)) << error.text;
    EXPECT_EQ(Rows(), WithRowsOfC({"A:2:brwd", "B:-1:nr", "B:1:r", "B:2:r", "B:3:r"}));

    // Without the defaults table the read fails and the connection says why.
    ASSERT_EQ(admin.DeleteTable("Sys_TableSec"), 0) << Describe(admin);
    error = CSQLErrorInfo();
    EXPECT_FALSE(catalogue.ApplyGroupDefaults(3, "pid = 103", admin, &error));
    EXPECT_NE(error.code, 0);
    EXPECT_NE(error.text, kSqlSuccessText);
}

TEST_P(RightsCatalogueTest, RefusesNamesThatCannotGoIntoAStatementAndReportsFailures)
{
    const std::vector<std::string> before = Rows();
    CSQLErrorInfo error;
    // Not in the catalogue, so without a known key column.
    EXPECT_FALSE(catalogue.ApplyGroupRights("Policen", "rw", "GID = 3", 1, admin, &error));
    EXPECT_EQ(error.code, -2);
    EXPECT_NE(error.text.find("Policen"), std::string::npos) << error.text;
    for (const char* name : {"Klienten; DROP TABLE Sys_Users", "Klienten s,Sys_Users", ""}) {
        error = CSQLErrorInfo();
        EXPECT_FALSE(catalogue.SetTableLevelRights(name, static_cast<int>(uids["B"]), "nrwd", admin, &error)) << name;
        EXPECT_EQ(error.code, -2) << name;
        EXPECT_FALSE(catalogue.HasIndividualRights(name, static_cast<int>(uids["A"]), admin)) << name;
    }
    EXPECT_EQ(Rows(), before);

    // A watched table whose rights table is gone: the statement fails and the connection says why.
    ASSERT_EQ(admin.Insert("Sys_Tables", "Name, PrimKey", "'Klienten2', 'KdId'"), 0) << Describe(admin);
    ASSERT_EQ(admin.CreateTable("Klienten2", "KdId int"), 0) << Describe(admin);
    ASSERT_TRUE(catalogue.Load(admin));
    error = CSQLErrorInfo();
    EXPECT_FALSE(catalogue.ApplyGroupRights("Klienten2", "rw", "GID = 3", 1, admin, &error));
    EXPECT_NE(error.code, 0);
    EXPECT_NE(error.text, kSqlSuccessText);
}

TEST_P(RightsCatalogueTest, TableLevelRightsAreInsertedOrReplaced)
{
    const int a = static_cast<int>(uids["A"]), b = static_cast<int>(uids["B"]);
    ASSERT_TRUE(catalogue.SetTableLevelRights("Klienten", a, "nrwd", admin)) << Describe(admin);
    ASSERT_TRUE(catalogue.SetTableLevelRights("Klienten", b, "r", admin)) << Describe(admin);
    EXPECT_EQ(Rows(), WithRowsOfC({"A:-1:nrwd", "A:1:r", "A:2:brwd", "B:-1:r"}));
    ASSERT_TRUE(catalogue.SetTableLevelRights("Klienten", b, "", admin)) << Describe(admin);
    EXPECT_EQ(Rows(), WithRowsOfC({"A:-1:nrwd", "A:1:r", "A:2:brwd", "B:-1:<NULL>"}));
}

TEST_P(RightsCatalogueTest, IndividualRightsAreRecordRowsThatDifferFromTheTableLetters)
{
    const int a = static_cast<int>(uids["A"]), b = static_cast<int>(uids["B"]), c = static_cast<int>(uids["C"]);
    EXPECT_FALSE(catalogue.HasIndividualRights("Klienten", b, admin)) << "no table-level row";
    // C: table "nrwd" (n does not count), his one record row "rwd"; records 2 and 3 are not looked at.
    EXPECT_FALSE(catalogue.HasIndividualRights("Klienten", c, admin));
    // A: table "rw", record 1 only "r"; his creator row on record 2 does not count.
    EXPECT_TRUE(catalogue.HasIndividualRights("Klienten", a, admin));
    ASSERT_EQ(admin.Update("Sec_Klienten", "Rechte = 'wr'", "UID = " + std::to_string(a) + " AND RefIndex = 1"), 0);
    EXPECT_FALSE(catalogue.HasIndividualRights("Klienten", a, admin)) << "the order of letters has no meaning";
    // Table letters but no record row at all while records exist: none of them carries his letters.
    ASSERT_TRUE(catalogue.SetTableLevelRights("Klienten", b, "r", admin));
    EXPECT_TRUE(catalogue.HasIndividualRights("Klienten", b, admin));
    ASSERT_TRUE(catalogue.SetTableLevelRights("Klienten", b, "n", admin));
    EXPECT_FALSE(catalogue.HasIndividualRights("Klienten", b, admin)) << "no letters to deviate from";
}

TEST_P(RightsCatalogueTest, CatalogueListsUsableRowsInTidOrder)
{
    for (const char* values : {"7, 'Zulauf', 'ZId'", "0, 'Null', 'NId'", "-3, 'Minus', 'MId'", "8, '', 'LId'",
                               "9, 'Kunden x', 'KId'", "10, 'Policen', 'Vt Id'", "11, 'Adressen ', ' AdrId'"})
        ASSERT_EQ(admin.Insert("Sys_Tables", "TID, Name, PrimKey", values), 0) << Describe(admin);
    CSQLErrorInfo error;
    EXPECT_FALSE(catalogue.Load(admin, &error)) << "two rows cannot be named in a statement";
    EXPECT_EQ(error.code, -2);
    EXPECT_NE(error.text.find("Kunden x"), std::string::npos) << error.text;

    std::vector<std::string> entries;
    for (int i = 0; i < catalogue.GetCount(); ++i)
        entries.push_back(std::to_string(catalogue.GetTidAt(i)) + " " + std::string(catalogue.GetNameAt(i)) + " " +
                          std::string(catalogue.GetPrimKey(catalogue.GetNameAt(i))));
    EXPECT_EQ(entries, (std::vector<std::string>{"1 Klienten KdId", "7 Zulauf ZId", "11 Adressen AdrId"}));
    EXPECT_EQ(catalogue.GetPrimKey("Unbekannt"), "");
}

KALVOR_INSTANTIATE_ENGINES(RightsCatalogueTest);

}  // namespace
