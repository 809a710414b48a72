// The rights layer on both engines: login and passwords, reading through the rights views, the
// rights checks on changes, and the rewriting of statement texts.
//
// Fixture: the prepared database, a watched table Klienten (key KdId), an unwatched table Policen
// (one contract per customer) and two users of group 2:
//
//   Klienten  KdId Name    Ort                Anna (table row "n")   Ben (table row "rw")
//           1    Müller  Berlin             rwd                    r
//           2    Meier   Am Klienten, 12/3    r                      -
//           3    Münch   Berlin             -                      brwd
//           4    Schulz  Bonn               -                      r
#include "dblib/DriverFailureText.h"
#include "dblib/PasswordHash.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SqlAccess.h"
#include "dblib/SqlEngine.h"
#include "dblib/SqlText.h"

#include "fixtures/Describe.h"
#include "fixtures/PreparedDatabaseTest.h"
#include "fixtures/TestDatabase.h"
#include "fixtures/LockWaits.h"
#include "fixtures/TestPassword.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using kvtest::Engine;

// The passwords double as search patterns: one test looks for them in the recorded messages and in
// the stored data.
constexpr const char* kAnnaPassword = "Anna-Kennwort-7";
constexpr const char* kBenPassword = "Ben-Kennwort-9";

using kvtest::Describe;

// Returns a copy, because the record handed out by GetErrorRecord has to be deleted by whoever
// asked for it.
CSQLErrorInfo LastError(ISQLDatabase& database)
{
    std::unique_ptr<CSQLErrorInfo> record(database.GetErrorRecord());
    return *record;
}

// A rights layer that keeps every message it is sent, as the program's log would.
class RecordingSec : public CSQLDatabaseSec {
public:
    using CSQLDatabaseSec::CSQLDatabaseSec;
    // The record may be null, and it belongs to this method, which deletes it after copying its
    // texts.
    void OnMessage(CSQLErrorInfo* record, CSQLString text) override
    {
        messages.push_back(text + (record ? " " + record->command + " " + record->text : std::string()));
        delete record;
    }
    std::vector<std::string> messages;
};

// Two ways into one database: admin works on the tables directly and prepares the data, while sec,
// wrapped around inner, is the layer under test. Rows() goes past both over a raw connection, so a
// check does not depend on the filtering it is checking.
class SQLDatabaseSecTest : public kvtest::EngineTest {
protected:
    kvtest::TestDatabase MakeDatabase(Engine engine) override { return kvtest::CopyPreparedDatabase(engine); }
    void SetUp() override
    {
        kvtest::EngineTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(admin.Connect(db.dsn, db.user, db.password), 0) << Describe(admin);

        // The counter numbers the customers 1 to 4 in the order of their insertion; the grants and
        // the expected values of the tests rely on that.
        ASSERT_EQ(admin.CreateTable("Klienten", "KdId counter, Name text(50), Ort text(50)"), 0) << Describe(admin);
        ASSERT_EQ(admin.CreateTable("Policen", "VtId counter, KdId int, VtNr text(20)"), 0) << Describe(admin);
        // Has to come before the grants, which go into Sec_Klienten, and before sec connects,
        // because the layer reads the list of watched tables when connecting.
        ASSERT_EQ(WatchTable(admin, "Klienten", "KdId"), 0) << Describe(admin);
        const char* customers[] = {"'Müller', 'Berlin'", "'Meier', 'Am Klienten, 12/3'", "'Münch', 'Berlin'",
                                   "'Schulz', 'Bonn'"};
        // Customer k + 1 gets one contract, for example k = 1 gives customer 2 and the number V2.
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(admin.Insert("Klienten", "Name, Ort", customers[k]), 0) << Describe(admin);
            ASSERT_EQ(admin.Insert("Policen", "KdId, VtNr", std::to_string(k + 1) + ", 'V" + std::to_string(k + 1) + "'"),
                      0);
        }
        annaPid = AddPerson("Anna", "Zander");
        benPid = AddPerson("Ben", "Abel");
        annaUid = AddUser(annaPid, kAnnaPassword);
        benUid = AddUser(benPid, kBenPassword);
        // Key -1 is the row for the table as a whole. Its "n" allows new records, and its other
        // letters are what the user receives on records that somebody else adds.
        Grant(annaUid, -1, "n");
        Grant(annaUid, 1, "rwd");
        Grant(annaUid, 2, "r");
        Grant(benUid, -1, "rw");
        Grant(benUid, 1, "r");
        Grant(benUid, 3, "brwd");
        Grant(benUid, 4, "r");

        // Connected last, when the watched table, the users and their rights are all in place.
        // Nobody is logged in yet; each test does that itself.
        ASSERT_EQ(sec.Connect(db.dsn, db.user, db.password), 0) << Describe(sec);
    }

    void TearDown() override
    {
        sec.Close();
        admin.Close();
        kvtest::EngineTest::TearDown();
    }

    int AddPerson(const char* first, const char* last)
    {
        // Stays -1 if the insert fails. EXPECT is used because an ASSERT can only stand in a
        // function returning void.
        long pid = -1;
        EXPECT_EQ(admin.InsertGetId("Persadr", "Vorname, Nachname", SqlLiteral(first) + ", " + SqlLiteral(last), &pid), 0)
            << Describe(admin);
        return static_cast<int>(pid);
    }

    // Group 2 is an ordinary user; the tests pass 1 for an administrator.
    int AddUser(int pid, const char* password, int gid = 2)
    {
        long uid = -1;
        EXPECT_EQ(admin.InsertGetId("Sys_Users", "pid, GID, Password, MustChangePassword",
                                    std::to_string(pid) + ", " + std::to_string(gid) + ", " +
                                        SqlLiteral(kvtest::TestUserPasswordHash(password)) + ", 0",
                                    &uid),
                  0)
            << Describe(admin);
        return static_cast<int>(uid);
    }

    // The key is the KdId of one customer, or -1 for the table row.
    void Grant(int uid, int key, const char* letters)
    {
        ASSERT_EQ(admin.Insert("Sec_Klienten", "UID, RefIndex, Rechte",
                               std::to_string(uid) + ", " + std::to_string(key) + ", " + SqlLiteral(letters)),
                  0)
            << Describe(admin);
    }

    // The last argument true has the login create the user's rights views. Without them reads of
    // watched tables are refused.
    void LoginAnna() { ASSERT_EQ(sec.Login(annaPid, kAnnaPassword, nullptr, true), 0) << Describe(sec); }

    // The sorted values of one column of a select through the layer; the code goes to *code.
    std::vector<std::string> Read(CSQLDatabaseSec& layer, const std::string& from, const std::string& column,
                                  const std::string& where = "", short* code = nullptr)
    {
        // On a refused select the result set yields no rows and the list comes back empty, so
        // tests of refusals look at the code and not at the list.
        CResultset rows;
        const short result = layer.Select(from, column, where, "", &rows);
        if (code)
            *code = result;
        else
            EXPECT_EQ(result, 0) << from << " / " << column << " / " << where << ": " << Describe(layer);
        std::vector<std::string> values;
        while (rows.MoveNext())
            values.push_back(rows.GetString(1, "<NULL>"));
        // Without an ORDER BY the engines may return the rows in any order. The sort is by bytes,
        // so "Meier" comes before "Müller".
        std::sort(values.begin(), values.end());
        return values;
    }

    // The rows of the table as the database holds them, for checking that nothing changed.
    std::vector<std::vector<std::string>> Rows(const std::string& sql)
    {
        // A connection past the rights layer, which also shows records hidden from the logged-in
        // user.
        kvtest::RawConnection raw(db);
        return raw.Query(sql);
    }

    std::vector<std::string> ViewNames()
    {
        CResultset views;
        // Lists through admin, so views belonging to other users are found as well.
        EXPECT_EQ(admin.ListTables(&views, 2), 0) << Describe(admin);
        std::vector<std::string> names;
        while (views.MoveNext())
            names.push_back(views.GetString("TABLE_NAME", ""));
        return names;
    }

    // Usable once SetUp has added Anna, because the name carries her user id.
    std::string AnnaView() const { return "Sec_Klienten_" + std::to_string(annaUid); }

    CSQLDatabase admin;
    // Declared before sec, which keeps its address: members are destroyed in reverse order, so
    // inner outlives the layer around it.
    CSQLDatabase inner;
    RecordingSec sec{&inner};
    int annaPid = -1, benPid = -1, annaUid = -1, benUid = -1;
};

using Strings = std::vector<std::string>;

// ---- Passwords ----------------------------------------------------------------------------------------

TEST(PasswordHash, VerifiesOnlyTheExactPasswordAndSaltsEveryHash)
{
    const std::string hash = HashUserPassword("Geheim-1");
    ASSERT_FALSE(hash.empty());
    // The hash names its own algorithm at the start, in the usual argon2 text form.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_TRUE(VerifyUserPassword(hash, "Geheim-1"));
    // Differences in case, a trailing blank, a lost last character and an empty entry must all
    // fail.
    for (const char* wrong : {"geheim-1", "Geheim-1 ", "Geheim-", ""})
        EXPECT_FALSE(VerifyUserPassword(hash, wrong)) << wrong;
    // The salt is new for each hash, so two hashes of one password differ, and a password can be
    // checked only by verifying and not by comparing hashes.
    EXPECT_NE(HashUserPassword("Geheim-1"), hash);
    // An empty stored value matches nothing, nor does a password stored as plain text match
    // itself.
    EXPECT_FALSE(VerifyUserPassword("", "Geheim-1"));
    EXPECT_FALSE(VerifyUserPassword("Geheim-1", "Geheim-1"));
}

// ---- Login --------------------------------------------------------------------------------------------

TEST_P(SQLDatabaseSecTest, LoginChecksThePasswordExactlyAndARefusalLeavesNobodyLoggedIn)
{
    // Ben is logged in first, so that the first refusal below has somebody to log out.
    ASSERT_EQ(sec.Login(benPid, kBenPassword, nullptr, true), 0) << Describe(sec);
    EXPECT_EQ(sec.GetUID(), benUid);

    struct Case {
        int pid;
        std::string password;
    };
    // Wrong case, a cut password, none at all, another user's password and an unknown person. All
    // give the same code and text, so the answer does not tell which part was wrong.
    const Case refused[] = {{annaPid, "anna-kennwort-7"}, {annaPid, "Anna-Kennwort-"}, {annaPid, ""},
                            {annaPid, kBenPassword}, {4711, kAnnaPassword}};
    for (const Case& c : refused) {
        // Starts as true, so the check for false below proves that a refused login sets it.
        bool mustChange = true;
        EXPECT_EQ(sec.Login(c.pid, c.password, &mustChange, true), -2) << c.password;
        const CSQLErrorInfo error = LastError(sec);
        EXPECT_EQ(error.command, "LOGON");
        EXPECT_EQ(error.text, "Der Benutzer konnte nicht angemeldet werden.");
        EXPECT_EQ(sec.GetUID(), -1) << "the previous user must not stay logged in";
        EXPECT_FALSE(mustChange);
        short code = 0;
        Read(sec, "Klienten", "Name", "", &code);
        EXPECT_EQ(code, -2);
        EXPECT_EQ(LastError(sec).text, "Es ist kein Benuzter angemeldet.");
    }
    // After five refusals the right password still works.
    LoginAnna();
    EXPECT_EQ(sec.GetUID(), annaUid);
}

TEST_P(SQLDatabaseSecTest, PendingPasswordChangeBlocksWorkUntilTheUserChangesHisOwnPassword)
{
    // Set through admin, because an ordinary user may not write to Sys_Users.
    ASSERT_TRUE(admin.Update("Sys_Users", "MustChangePassword = 1", "UID = " + std::to_string(annaUid)) == 0);
    bool mustChange = false;
    ASSERT_EQ(sec.Login(annaPid, kAnnaPassword, &mustChange, true), 0) << Describe(sec);
    EXPECT_TRUE(mustChange);
    short code = 0;
    // Although the login succeeded, reading is refused until the password has been changed.
    Read(sec, "Klienten", "Name", "", &code);
    EXPECT_EQ(code, -2);

    struct Case {
        int pid;
        std::string oldPassword, newPassword;
        short expected;
        std::string text;
    };
    // Only a wrong old password gives 100; the other two are refusals with -2. In the third case
    // Ben's password is right, but it is Anna who is logged in.
    const Case refused[] = {
        {annaPid, "anna-kennwort-7", "Neu-1", 100, "Das alte Kennwort ist falsch."},
        {annaPid, kAnnaPassword, "", -2, "Das neue Kennwort darf nicht leer sein."},
        {benPid, kBenPassword, "Neu-1", -2, "Ein Benutzer darf nur sein eigenes Kennwort ändern."},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(sec.ChangePassword(c.pid, c.oldPassword, c.newPassword), c.expected) << c.text;
        EXPECT_EQ(LastError(sec).text, c.text);
        EXPECT_EQ(LastError(sec).command, "CHANGE PASSWORD");
    }
    // This check makes Ben the current user, so Anna has to log in again before she can change her
    // own password.
    EXPECT_EQ(sec.Login(benPid, kBenPassword, nullptr, false), 0) << "Ben's password must be unchanged";
    ASSERT_EQ(sec.Login(annaPid, kAnnaPassword, &mustChange, true), 0);

    ASSERT_EQ(sec.ChangePassword(annaPid, kAnnaPassword, "Neues Kennwort 8"), 0) << Describe(sec);
    EXPECT_EQ(LastError(sec).code, 0);
    // The block ends with the change itself; no new login is needed to read.
    EXPECT_EQ(Read(sec, "Klienten", "Name"), (Strings{"Meier", "Müller"}));
    // The old password no longer works, and the login with the new one reports no pending change.
    EXPECT_EQ(sec.Login(annaPid, kAnnaPassword, &mustChange, true), -2);
    EXPECT_EQ(sec.Login(annaPid, "Neues Kennwort 8", &mustChange, true), 0);
    EXPECT_FALSE(mustChange);
}

TEST_P(SQLDatabaseSecTest, AdministratorMayChangeAnotherUsersPassword)
{
    const int bossPid = AddPerson("Clara", "Chef");
    // Group 1 makes her an administrator.
    AddUser(bossPid, "Chef-Kennwort", 1);
    ASSERT_EQ(sec.Login(bossPid, "Chef-Kennwort", nullptr, true), 0) << Describe(sec);
    // Even an administrator has to give the user's old password; a wrong one gives 100 and changes
    // nothing.
    EXPECT_EQ(sec.ChangePassword(benPid, "falsch", "Ben-Neu"), 100);
    ASSERT_EQ(sec.ChangePassword(benPid, kBenPassword, "Ben-Neu"), 0) << Describe(sec);
    EXPECT_EQ(sec.Login(benPid, "Ben-Neu", nullptr, true), 0);
}

TEST_P(SQLDatabaseSecTest, NoPasswordIsStoredOrReportedInTheClear)
{
    // Ben gets Anna's password: the stored forms must still differ.
    const int samePid = AddPerson("Carl", "Gleich");
    // Two users with the same password, so equal stored values would give it away.
    const int sameUid = AddUser(samePid, kAnnaPassword);
    const auto stored = Rows("SELECT Password FROM Sys_Users WHERE UID IN (" + std::to_string(annaUid) + ", " +
                             std::to_string(sameUid) + ")");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NE(stored[0][0], stored[1][0]);

    LoginAnna();
    ASSERT_EQ(sec.ChangePassword(annaPid, kAnnaPassword, "Zweites-Kennwort-5"), 0) << Describe(sec);
    EXPECT_EQ(sec.Login(annaPid, "Falsches-Kennwort-3", nullptr, true), -2);
    // The failed login just before has left nobody logged in, so this gives -2 and not the 100 of
    // a wrong old password. The attempt still brings two passwords that must not show up in a
    // message.
    EXPECT_EQ(sec.ChangePassword(annaPid, "Falsches-Kennwort-3", "Drittes-Kennwort-4"), -2);
    sec.Logout();
    // Both connections are closed before the database file is read as bytes.
    sec.Close();
    admin.Close();

    const char* passwords[] = {kAnnaPassword, "Zweites-Kennwort-5", "Falsches-Kennwort-3", "Drittes-Kennwort-4"};
    // Covers successful and refused calls alike, since the layer's messages were collected from
    // the start of the test.
    for (const std::string& message : sec.messages)
        for (const char* password : passwords)
            EXPECT_EQ(message.find(password), std::string::npos) << message;
    if (GetParam() == Engine::SQLite) {
        std::string bytes;
        // In write-ahead mode recent pages may still be in the -wal file, so both are searched. If
        // that file does not exist, nothing is appended.
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream file(db.file + suffix, std::ios::binary);
            bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        ASSERT_GT(bytes.size(), 0u);
        // Shows that the bytes really hold the user table; otherwise finding no password would
        // prove nothing.
        ASSERT_NE(bytes.find("$argon2id$"), std::string::npos) << "the hashes must be in the file searched";
        for (const char* password : passwords)
            EXPECT_EQ(bytes.find(password), std::string::npos) << password;
    } else {
        // For the server database the stored column is searched by a query instead, anywhere
        // within the value.
        for (const char* password : passwords)
            EXPECT_TRUE(Rows("SELECT UID FROM Sys_Users WHERE Password LIKE '%" + std::string(password) + "%'").empty());
    }
}

TEST_P(SQLDatabaseSecTest, UserListCanChangeFlagAndPersonLookup)
{
    // This user's pid belongs to no person, so the list below must still have two entries.
    ASSERT_EQ(admin.Insert("Sys_Users", "pid, GID, Password", "999, 2, 'x'"), 0) << "a user without a person";
    CTable<int, int, CString, CString> users;
    ASSERT_EQ(sec.ListUsers(&users, ""), 0) << Describe(sec);
    ASSERT_EQ(users.GetSize(), 2);
    // The list is sorted by surname, Abel before Zander, although Anna was added first. Its key is
    // the person's pid.
    EXPECT_EQ(users.GetKeyAt(0), benPid);
    EXPECT_EQ(std::string(users.GetValueAt(0)), "Abel, Ben");
    EXPECT_EQ(std::string(users.GetValueAt(1)), "Zander, Anna");
    // The search ignores case, but both names must belong to the same person: "Anna" with "Abel"
    // finds nobody.
    EXPECT_EQ(sec.FindUserPid("anna", "ZANDER"), annaPid);
    EXPECT_EQ(sec.FindUserPid("Anna", "Abel"), -1);

    EXPECT_TRUE(sec.GetCanChange());
    sec.SetCanChange(false); // a field copy is locked before anybody logs in
    EXPECT_FALSE(sec.GetCanChange());
    LoginAnna();
    // Anna is in group 2, so the call is refused and the lock set before the login stays.
    sec.SetCanChange(true);
    EXPECT_EQ(LastError(sec).code, -2);
    EXPECT_FALSE(sec.GetCanChange()) << "only an administrator unlocks";
}

// ---- Reading ------------------------------------------------------------------------------------------

TEST_P(SQLDatabaseSecTest, ReadsOnlyPermittedRowsHoweverTheTableIsNamed)
{
    LoginAnna();
    // The default schema of each engine, for the case that names the table with its schema.
    const std::string schema = GetParam() == Engine::SQLite ? "main" : "public";
    struct Case {
        std::string from, column, where;
        Strings expected;
    };
    // Anna may read customers 1 and 2, whatever the spelling, alias, quoting, join or subquery.
    // Filtering must also reach inner selects: Berlin has customers 1 and 3, but the subquery
    // yields only 1 and so only V1, and the count over Klienten is 2, not 4. The address "Am
    // Klienten, 12/3" holds the table's name inside a text and must not be touched.
    const Case cases[] = {
        {"Klienten", "Name", "", {"Meier", "Müller"}},
        {" KLIENTEN ", "Name", "", {"Meier", "Müller"}},
        {"klienten k", "k.Name", "k.KdId > 0", {"Meier", "Müller"}},
        {"\"Klienten\"", "\"Klienten\".Name", "", {"Meier", "Müller"}},
        {schema + ".Klienten", "Name", "", {"Meier", "Müller"}},
        {"Klienten", "Name", "Name LIKE 'Mü%'", {"Müller"}},
        {"Klienten", "Name", "Ort = 'Am Klienten, 12/3'", {"Meier"}},
        {"Policen INNER JOIN Klienten ON Policen.KdId=Klienten.KdId", "Klienten.Name", "", {"Meier", "Müller"}},
        {"Policen, klienten", "VtNr", "Policen.KdId = KLIENTEN.KdId", {"V1", "V2"}},
        {"Policen", "VtNr", "KdId IN (SELECT KdId FROM Klienten WHERE Ort = 'Berlin')", {"V1"}},
        {"Policen", "VtNr", "EXISTS (SELECT 1 FROM /* alle */ klienten WHERE klienten.KdId = Policen.KdId)",
         {"V1", "V2"}},
        {"Policen", "(SELECT COUNT(*) FROM Klienten) AS n", "VtId = 1", {"2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(sec, c.from, c.column, c.where), c.expected) << c.from << " / " << c.where;

    // A view defined through the layer reads what the user may read, for the user who reads it later.
    ASSERT_EQ(sec.CreateView("Liste_" + std::to_string(annaUid), "Klienten", "Name, Ort", "Ort = 'Berlin'", ""), 0)
        << Describe(sec);
    // Münch lives in Berlin too, but Anna may not read him, so he stays out of the view she
    // defined.
    EXPECT_EQ(Read(sec, "Liste_" + std::to_string(annaUid), "Name"), (Strings{"Müller"}));

    // SelectTest sees what the views hide (reference checks before a delete), and a failing test
    // answers "found".
    EXPECT_TRUE(sec.SelectTest("Klienten", "*", "Name = 'Münch'"));
    // The test can also answer no, so the true for Münch above is a real finding and not the
    // answer to a failure.
    EXPECT_FALSE(sec.SelectTest("Klienten", "*", "Name = 'Niemand'"));
    EXPECT_TRUE(sec.SelectTest("Gibtsnicht", "*", ""));
    EXPECT_NE(LastError(sec).code, 0);
}

TEST_P(SQLDatabaseSecTest, ReadingAWatchedTableWithoutOwnRightsViewIsRefused)
{
    ASSERT_EQ(sec.Login(benPid, kBenPassword, nullptr, true), 0);
    // Rights views are named after the table and the user's id, so Ben's is easily named by
    // anybody.
    const std::string benView = "Sec_Klienten_" + std::to_string(benUid);
    // Klienten is watched, but this login made no view for it. The read must be refused and must
    // not fall back to the bare table.
    ASSERT_EQ(sec.Login(annaPid, kAnnaPassword, nullptr, false), 0) << "logged in without views";
    short code = 0;
    Read(sec, "Klienten", "Name", "", &code);
    EXPECT_EQ(code, -2);
    EXPECT_EQ(LastError(sec).text, "Der Benutzer hat keine Leserechte für die Tabelle Klienten.");

    LoginAnna();
    // A user may name her own rights view directly; the result is the same as through the table.
    EXPECT_EQ(Read(sec, AnnaView(), "Name"), (Strings{"Meier", "Müller"})) << "her own view is hers";
    // Another user's view is refused both alone and as part of a join under an alias.
    for (const std::string& from : {benView, "Policen v JOIN " + benView + " k ON v.KdId = k.KdId"}) {
        Read(sec, from, "Name", "", &code);
        EXPECT_EQ(code, -2) << from;
    }
    // Nor can she put a view of her own making in place of her rights view.
    EXPECT_EQ(sec.DeleteView(AnnaView()), -2);
    EXPECT_EQ(sec.CreateView(AnnaView(), "Policen", "*", "", ""), -2);
    // The two refused calls have left her rights view as it was.
    EXPECT_EQ(Read(sec, "Klienten", "Name"), (Strings{"Meier", "Müller"}));
}

// Whether record rights filter a table's reads is fixed by the views made at the login: a table put
// under watch during the session is not read through them until the next login, and the answer says so.
TEST_P(SQLDatabaseSecTest, RecordRightsApplyToTheTablesWatchedAtTheLogin)
{
    // A table watched without its key column is read through a view that filters nothing.
    ASSERT_EQ(admin.CreateTable("Notizen", "NzId counter, Text text(20)"), 0) << Describe(admin);
    // An empty key column: the table is listed as watched, but there is no key by which records
    // could be filtered.
    ASSERT_EQ(admin.Insert("Sys_Tables", "Name, PrimKey", "'Notizen', ''"), 0) << Describe(admin);
    EXPECT_FALSE(sec.AppliesRecordRights("Klienten")) << "nobody logged in";
    ASSERT_EQ(sec.Login(annaPid, kAnnaPassword, nullptr, false), 0);
    EXPECT_FALSE(sec.AppliesRecordRights("Klienten")) << "logged in without views";
    LoginAnna();
    EXPECT_TRUE(sec.AppliesRecordRights("Klienten"));
    // The table name is compared without regard to case.
    EXPECT_TRUE(sec.AppliesRecordRights("KLIENTEN"));
    EXPECT_FALSE(sec.AppliesRecordRights("Policen"));
    // Watched, but without a key, so the answer is no.
    EXPECT_FALSE(sec.AppliesRecordRights("Notizen"));

    ASSERT_EQ(WatchTable(admin, "Policen", "VtId"), 0) << Describe(admin);
    // The layer still works with the list it read when connecting, hence all four contracts are
    // readable below.
    EXPECT_FALSE(sec.AppliesRecordRights("Policen"));
    EXPECT_EQ(Read(sec, "Policen", "VtNr"), (Strings{"V1", "V2", "V3", "V4"}));
    // A reconnect learns of the table and refuses its reads: it has no rights view yet.
    ASSERT_EQ(sec.Reconnect(), 0) << Describe(sec);
    EXPECT_FALSE(sec.AppliesRecordRights("Policen"));
    EXPECT_TRUE(sec.AppliesRecordRights("Klienten"));

    LoginAnna();
    EXPECT_TRUE(sec.AppliesRecordRights("Policen"));
    // Now the view exists, and since nobody was given rights to a contract it shows none.
    EXPECT_EQ(Read(sec, "Policen", "VtNr"), Strings{});
    sec.Logout();
    EXPECT_FALSE(sec.AppliesRecordRights("Klienten"));
}

TEST_P(SQLDatabaseSecTest, AViewLeftBehindDoesNotBlockTheNextLogin)
{
    // A crashed session left Anna's rights view unfiltered, with a view of her own built on it.
    {
        kvtest::RawConnection raw(db);
        // Unfiltered on purpose: if the login kept this view instead of replacing it, Anna would
        // see all four customers.
        ASSERT_TRUE(raw.Exec("CREATE VIEW " + AnnaView() + " AS SELECT * FROM Klienten")) << raw.LastError();
        // PostgreSQL refuses to drop a view on which another depends, so the login has to deal
        // with this one as well.
        ASSERT_TRUE(raw.Exec("CREATE VIEW Liste_" + std::to_string(annaUid) + " AS SELECT Name FROM " + AnnaView()))
            << raw.LastError();
    }
    LoginAnna();
    EXPECT_EQ(Read(sec, "Klienten", "Name"), (Strings{"Meier", "Müller"}));

    // A second instance of the same user replaces the views under the first, which goes on reading.
    CSQLDatabase secondInner;
    // Not a RecordingSec and with an inner connection of its own, like a second running program.
    CSQLDatabaseSec second(&secondInner);
    ASSERT_EQ(second.Connect(db.dsn, db.user, db.password), 0);
    ASSERT_EQ(second.Login(annaPid, kAnnaPassword, nullptr, true), 0) << Describe(second);
    EXPECT_EQ(Read(second, "Klienten", "Name"), (Strings{"Meier", "Müller"}));
    // The replaced view has the same name and the same filter, so the first instance needs no new
    // login.
    EXPECT_EQ(Read(sec, "Klienten", "Name"), (Strings{"Meier", "Müller"}));

    // Logging out drops the rights views by their names as the catalogue gives them (lower case on
    // PostgreSQL).
    second.Logout();
    // PostgreSQL folds unquoted names to lower case, so a comparison by case would miss a view
    // that was left.
    for (const std::string& name : ViewNames())
        EXPECT_NE(CSQLString(name).CompareNoCase(AnnaView()), 0) << name;
}

TEST_P(SQLDatabaseSecTest, ARightsViewThatCannotBeCreatedFailsTheLogin)
{
    // Policen comes under watch after Klienten; a table under the name of Anna's view for it stands in
    // the way, which no drop of a view removes.
    ASSERT_EQ(WatchTable(admin, "Policen", "VtId"), 0) << Describe(admin);
    const std::string blocker = "Sec_Policen_" + std::to_string(annaUid);
    // Tables and views share one set of names, so the view cannot be created while this table
    // exists.
    ASSERT_EQ(admin.CreateTable(blocker, "x int"), 0) << Describe(admin);

    EXPECT_EQ(sec.Login(annaPid, kAnnaPassword, nullptr, true), -2);
    const CSQLErrorInfo error = LastError(sec);
    EXPECT_EQ(error.command, "LOGON");
    // The text is searched and not compared whole, because the message may say more than this
    // part.
    EXPECT_NE(error.text.find("Die Leserechte für die Tabelle Policen konnten nicht eingerichtet werden"),
              std::string::npos)
        << error.text;
    // A failed view fails the whole login. Going on without it would leave a watched table without
    // its filter.
    EXPECT_EQ(sec.GetUID(), -1);
    short code = 0;
    Read(sec, "Policen", "VtNr", "", &code);
    EXPECT_EQ(code, -2);
    // Klienten comes first, so its view was already made when Policen failed, and has to be
    // dropped again.
    for (const std::string& name : ViewNames())
        EXPECT_NE(CSQLString(name).CompareNoCase(AnnaView()), 0) << "the view made before the failure must go";
}

// ---- Changing -----------------------------------------------------------------------------------------

TEST_P(SQLDatabaseSecTest, InsertNeedsNAndGivesTheNewRecordItsRights)
{
    // Anna's table row holds "n", which is what an insert needs.
    LoginAnna();
    long id = -1;
    ASSERT_EQ(sec.InsertGetId("Klienten", "Name, Ort", "'Neumann', 'Köln'", &id), 0) << Describe(sec);
    // Ids 1 to 4 are taken by the fixture.
    ASSERT_GT(id, 4);
    // Whoever adds the record gets "brwd" on it; Ben gets "rw", the letters of his table row. Anna
    // was added first and so has the lower UID.
    EXPECT_EQ(Rows("SELECT UID, Rechte FROM Sec_Klienten WHERE RefIndex = " + std::to_string(id) + " ORDER BY UID"),
              (std::vector<Strings>{{std::to_string(annaUid), "brwd"}, {std::to_string(benUid), "rw"}}));
    // The new rights row takes effect at once, without another login.
    EXPECT_EQ(Read(sec, "Klienten", "Name", "Ort = 'Köln'"), (Strings{"Neumann"}));

    ASSERT_EQ(sec.Login(benPid, kBenPassword, nullptr, true), 0);
    // Ben's table row is "rw", without the "n".
    EXPECT_EQ(sec.Insert("Klienten", "Name", "'Ohne'"), -2);
    EXPECT_EQ(LastError(sec).text, "Der Benutzer ist nicht berechtigt, einen Datensatz einzufügen.");
    EXPECT_TRUE(Rows("SELECT KdId FROM Klienten WHERE Name = 'Ohne'").empty());
    EXPECT_EQ(sec.Insert("Policen", "KdId, VtNr", "3, 'V9'"), 0) << "unwatched tables pass";
}

TEST_P(SQLDatabaseSecTest, AFailedRightsRowTakesTheRecordWithIt)
{
    // Ben's record row for the next key is there already; a unique index refuses a second one.
    kvtest::RawConnection raw(db);
    // Four customers exist, so the next one gets key 5, for which Ben then already has a row.
    ASSERT_TRUE(raw.Exec("INSERT INTO Sec_Klienten (UID, RefIndex, Rechte) VALUES (" + std::to_string(benUid) + ", 5, 'r')"));
    ASSERT_TRUE(raw.Exec("CREATE UNIQUE INDEX IX_Einmal ON Sec_Klienten (UID, RefIndex)")) << raw.LastError();
    LoginAnna();
    long id = 0;
    // The customer itself can be inserted; only Ben's rights row fails on the index. A record
    // without its rights rows must not remain, so the whole insert is undone.
    EXPECT_EQ(sec.InsertGetId("Klienten", "Name", "'Neumann'", &id), -1);
    // The variable starts at 0, so -1 shows that the failed call sets it.
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(Rows("SELECT KdId FROM Klienten WHERE Name = 'Neumann'").empty());
    // Anna's own row for the new key is gone too, whichever of the two was written first.
    EXPECT_TRUE(Rows("SELECT UID FROM Sec_Klienten WHERE RefIndex = 5 AND Rechte = 'brwd'").empty());
    // The transaction used for the insert is over and the earlier mode is back; otherwise later
    // changes would stay uncommitted.
    EXPECT_EQ(sec.GetTransactionMode(), 0);
}

TEST_P(SQLDatabaseSecTest, UpdateAndDeleteChangeAllSelectedRecordsOrNone)
{
    LoginAnna();
    const std::string table = "SELECT KdId, Name, Ort FROM Klienten ORDER BY KdId";
    const auto before = Rows(table);
    struct Case {
        bool isDelete;
        std::string where;
        std::string text;
    };
    // Anna may change customer 1 only. The counts include records she cannot see: of 1, 2 and 3
    // two are refused, without a condition three (2, 3 and 4), and in Berlin one (3). One record
    // has a wording of its own.
    const Case refused[] = {
        {false, "KdId = 2", "1 Datensatz konnte nicht geändert werden. Der Benutzer hat keine Berechtigung!"},
        {false, "KdId IN (1, 2, 3)", "Es konnten 2 Datensätze nicht geändert werden. Der Benutzer hat keine Berechtigung!"},
        {false, "", "Es konnten 3 Datensätze nicht geändert werden. Der Benutzer hat keine Berechtigung!"},
        {true, "Ort = 'Berlin'", "1 Datensatz konnte nicht gelöscht werden. Der Benutzer hat keine Berechtigung!"},
        {true, "KdId = 2", "1 Datensatz konnte nicht gelöscht werden. Der Benutzer hat keine Berechtigung!"},
    };
    for (const Case& c : refused) {
        const short code = c.isDelete ? sec.Delete("Klienten", c.where) : sec.Update("klienten", "Ort = 'Kiel'", c.where);
        EXPECT_EQ(code, -2) << c.where;
        EXPECT_EQ(LastError(sec).text, c.text) << c.where;
        // Customer 1 is allowed in some of these cases and must still be unchanged: a partly
        // permitted change is no change.
        EXPECT_EQ(Rows(table), before) << "nothing may change: " << c.where;
    }
    // No record fits, which gives 100 and is not a refusal.
    EXPECT_EQ(sec.Update("Klienten", "Ort = 'Kiel'", "KdId = 99"), 100);
    // Müller and Münch both begin with M and live in Berlin. The limit on KdId leaves only
    // customer 1; with customer 3 the update would have been refused.
    ASSERT_EQ(sec.Update("KLIENTEN", "Ort = 'Kiel'", "Name LIKE 'M%' AND Ort = 'Berlin' AND KdId < 3"), 0) << Describe(sec);
    EXPECT_EQ(Rows("SELECT Name FROM Klienten WHERE Ort = 'Kiel'"), (std::vector<Strings>{{"Müller"}}));
    ASSERT_EQ(sec.Delete("Klienten", "KdId = 1"), 0) << Describe(sec);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Klienten"), (std::vector<Strings>{{"3"}}));
}

// A lock before a change needs only the right to read the record (Anna may only read Meier) and
// writes nothing; a record hidden from the user is not held. Another connection's lock ends the wait
// after the lock wait with the busy database's sentence.
TEST_P(SQLDatabaseSecTest, ALockNeedsOnlyTheRightToReadAndItsWaitEnds)
{
    LoginAnna();
    const std::string table = "SELECT KdId, Name, Ort FROM Klienten ORDER BY KdId";
    const auto before = Rows(table);
    // Row locks last until the transaction ends, so mode 1 is needed to hold them beyond the
    // single call.
    sec.SetTransactionMode(1);
    EXPECT_EQ(sec.LockRows("Klienten", "KdId = 2"), 0) << Describe(sec);
    // 100 is the answer for no record found, so a hidden record looks the same as one that does
    // not exist.
    EXPECT_EQ(sec.LockRows("Klienten", "KdId = 3"), 100) << "hidden from Anna";
    // The table is not watched, so any record in it can be locked.
    EXPECT_EQ(sec.LockRows("Policen", "KdId = 3"), 0) << Describe(sec);
    // The rights tables are closed to ordinary users for locking as well as for writing.
    EXPECT_EQ(sec.LockRows("Sec_Klienten", "UID = " + std::to_string(benUid)), -2);
    EXPECT_EQ(sec.Commit(), 0) << Describe(sec);
    EXPECT_EQ(Rows(table), before);

    // Anna's workstation again, waiting briefly.
    sec.SetTransactionMode(0);
    sec.Close();
    // The short wait is set between closing and connecting, and the source for the new connection
    // is one with a short wait too.
    inner.SetLockWait(std::chrono::milliseconds(200));
    ASSERT_EQ(sec.Connect(kvtest::ShortLockWaitSource(db), db.user, db.password), 0) << Describe(sec);
    LoginAnna();
    sec.SetTransactionMode(1);
    // Admin holds the lock on its own connection and keeps it until the rollback below, so only
    // the end of the wait can let sec go on.
    admin.SetTransactionMode(1);
    ASSERT_EQ(admin.LockRows("Klienten", "KdId = 2"), 0) << Describe(admin);
    // Started before the call that may block, so a wait without end shows up as a failed check and
    // does not hang the run.
    kvtest::LockWaitWatchdog watchdog(db);
    const short code = sec.LockRows("Klienten", "KdId = 2");
    EXPECT_FALSE(watchdog.Fired()) << "the wait for the other connection's lock did not end by itself: "
                                      "the test cancelled it after 30 s";
    // Neither success nor "no record": a busy database must not look like a row that was not
    // found.
    EXPECT_TRUE(code != 0 && code != 100) << code;
    // The message has to begin with the sentence; the position 0 limits the search to the start.
    EXPECT_EQ(LastError(sec).text.rfind(DriverFailureSentence(DriverFailure::DatabaseBusy), 0), 0u)
        << LastError(sec).text;
    // Both sides release their locks before the table is read again.
    sec.Rollback();
    admin.Rollback();
    admin.SetTransactionMode(0);
    EXPECT_EQ(Rows(table), before);
}

TEST_P(SQLDatabaseSecTest, OnlyAnAdministratorWritesTheRightsTablesOrRawStatements)
{
    LoginAnna();
    // The rights as they stand before the attempts, compared again after the refusals.
    const auto rights = Rows("SELECT UID, RefIndex, Rechte FROM Sec_Klienten ORDER BY Index_SecKlienten");
    EXPECT_EQ(sec.Update("Sec_Klienten", "Rechte = 'brwd'", ""), -2);
    EXPECT_EQ(sec.Insert("sec_klienten", "UID, RefIndex, Rechte", std::to_string(annaUid) + ", 3, 'r'"), -2);
    EXPECT_EQ(sec.Update("Sys_Users", "GID = 1", ""), -2);
    // Names in square brackets are recognised as well, so this spelling does not get around the
    // check.
    EXPECT_EQ(sec.Delete("[Sys_Tables]", ""), -2);
    EXPECT_EQ(sec.ExecuteSQL("UPDATE Sec_Klienten SET Rechte = 'brwd'"), -2);
    // With an alias behind it the name is no plain table name, and the layer does not guess.
    EXPECT_EQ(sec.Update("Klienten k", "Ort = 'Kiel'", ""), -2) << "a table that cannot be told is refused";
    // Names of rights objects are not to be taken: Ben's next login would fail on them.
    EXPECT_EQ(sec.CreateTable("Sec_Klienten_" + std::to_string(benUid), "x int"), -2);
    EXPECT_EQ(sec.CreateView("sec_policen_" + std::to_string(benUid), "Policen", "*", "", ""), -2);
    // A refusal code alone would not show whether a row was changed before it.
    EXPECT_EQ(Rows("SELECT UID, RefIndex, Rechte FROM Sec_Klienten ORDER BY Index_SecKlienten"), rights);
    EXPECT_EQ(sec.DeleteTable("Klienten"), -2);
}

TEST_P(SQLDatabaseSecTest, ConnectNeedsAUsableListOfWatchedTables)
{
    // The names from this list go into statement texts, so one that is no plain name makes the
    // list unusable.
    ASSERT_EQ(admin.Insert("Sys_Tables", "Name, PrimKey", "'Klienten; DROP TABLE Klienten', 'KdId'"), 0);
    CSQLDatabase otherInner;
    CSQLDatabaseSec other(&otherInner);
    EXPECT_EQ(other.Connect(db.dsn, db.user, db.password), -2);
    EXPECT_EQ(LastError(other).command, "CONNECT");
    // The inner database is disconnected as well; otherwise it could be used without any list of
    // watched tables.
    EXPECT_FALSE(otherInner.IsConnected());

    // Without the list the layer could not tell which tables to filter, so it does not connect.
    ASSERT_EQ(admin.ExecuteSQL("DROP TABLE Sys_Tables"), 0);
    EXPECT_EQ(other.Connect(db.dsn, db.user, db.password), -2);
    EXPECT_EQ(LastError(other).text, "Tabelle Sys_Tables nicht vorhanden.");
    EXPECT_FALSE(otherInner.IsConnected());
}

// ---- The rewriting as text ----------------------------------------------------------------------------

TEST_P(SQLDatabaseSecTest, RewritingSwapsTableReferencesAndLeavesLiteralsAndColumnsAlone)
{
    LoginAnna();
    const std::string v = AnnaView();
    struct Case {
        Strings in, out;
    };
    // The four texts are the FROM list, the columns, the condition and the order. A name is
    // replaced where it stands for the table or qualifies a column; in a text, a comment, an alias
    // or as a bare column name it stays. "Kundennr" and "AS Klienten" therefore pass unchanged,
    // while "Klienten.*" becomes the view's name and ".*".
    const Case cases[] = {
        {{"Klienten", "KdId,Kundennr", "KdId=5", ""}, {v, "KdId,Kundennr", "KdId=5", ""}},
        {{" klienten AS k ", "k.Name", "k.Name LIKE 'Mü%'", "k.Name"}, {" " + v + " AS k ", "k.Name", "k.Name LIKE 'Mü%'", "k.Name"}},
        {{"\"Klienten\"", "Klienten.*", "Klienten.Ort = 'Klienten, 12/3' AND Datum < #12/31/2026#", "Klienten.Name DESC"},
         {v, v + ".*", v + ".Ort = 'Klienten, 12/3' AND Datum < #12/31/2026#", v + ".Name DESC"}},
        {{"Policen", "VtNr, Klienten, COUNT(*) AS Klienten", "Klienten = {fn UCASE('Klienten')}", ""},
         {"Policen", "VtNr, Klienten, COUNT(*) AS Klienten", "Klienten = {fn UCASE('Klienten')}", ""}},
        {{"Policen", "VtNr", "KdId IN (SELECT KdId FROM public.\"Klienten\" WHERE x = 1) -- Klienten", ""},
         {"Policen", "VtNr", "KdId IN (SELECT KdId FROM " + v + " WHERE x = 1) -- Klienten", ""}},
        // PostgreSQL reads "1FROM" as 1 and FROM.
        {{"Policen", "VtNr", "KdId IN (SELECT 1FROM Klienten)", ""},
         {"Policen", "VtNr", "KdId IN (SELECT 1FROM " + v + ")", ""}},
        {{"((Policen INNER JOIN KLIENTEN ON Policen.KdId=KLIENTEN.KdId) LEFT JOIN Orte o ON o.Ort = Klienten.Ort)", "*", "", ""},
         {"((Policen INNER JOIN " + v + " ON Policen.KdId=" + v + ".KdId) LEFT JOIN Orte o ON o.Ort = " + v + ".Ort)",
          "*", "", ""}},
    };
    // Texts that hide no table from the engine hide none from the rewriting either, and a quoted text
    // where SQLite expects a table name is that table. Forms that one engine alone knows (E'...' and
    // $x$...$x$ texts on PostgreSQL, [...] names on SQLite) are read under the connected engine's rules:
    // elsewhere they are no text or name, and the rest of the statement is read for what it is.
    const bool sqlite = GetParam() == Engine::SQLite;
    // An empty result means that the statement is refused. The last case has E'\' in front:
    // PostgreSQL reads the backslash and quote as one character, so the text runs on to the next
    // quote and covers the subquery, which stays. SQLite ends the text after the backslash, so the
    // subquery is real and must be rewritten.
    const Case forms[] = {
        {{"'Klienten'", "Name", "Ort = E'\\'' || (SELECT MAX(Name) FROM Klienten) || '' OR Ort = $x$Klienten$x$", ""},
         sqlite ? Strings{}
                : Strings{v, "Name", "Ort = E'\\'' || (SELECT MAX(Name) FROM " + v + ") || '' OR Ort = $x$Klienten$x$", ""}},
        {{"Policen", "VtNr", "VtNr = $$'$$ || (SELECT MAX(Name) FROM Klienten)", ""},
         sqlite ? Strings{} : Strings{"Policen", "VtNr", "VtNr = $$'$$ || (SELECT MAX(Name) FROM " + v + ")", ""}},
        {{"[Klienten]", "[Klienten].Name", "", ""},
         sqlite ? Strings{v, v + ".Name", "", ""} : Strings{"[Klienten]", "[Klienten].Name", "", ""}},
        {{"Policen", "VtNr", "VtNr = E'\\' OR VtNr IN (SELECT Name FROM Klienten) OR VtNr = ' -- '\n", ""},
         sqlite ? Strings{"Policen", "VtNr", "VtNr = E'\\' OR VtNr IN (SELECT Name FROM " + v + ") OR VtNr = ' -- '\n", ""}
                : Strings{"Policen", "VtNr", "VtNr = E'\\' OR VtNr IN (SELECT Name FROM Klienten) OR VtNr = ' -- '\n", ""}},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(forms), std::end(forms));
    for (const Case& c : all) {
        // Copies, because RewriteStatement changes its arguments in place.
        CSQLString f = c.in[0], col = c.in[1], w = c.in[2], o = c.in[3];
        std::string why;
        const bool rewritten = sec.RewriteStatement(f, col, w, o, &why);
        if (c.out.empty()) {
            EXPECT_FALSE(rewritten) << "cannot be accounted for: " << c.in[2];
            continue;
        }
        EXPECT_TRUE(rewritten) << c.in[0] << " | " << c.in[2] << ": " << why;
        EXPECT_EQ((Strings{f, col, w, o}), c.out) << c.in[0] << " | " << c.in[2];
    }
}

// ---- Whole statements ---------------------------------------------------------------------------------

// One shape per clause in which a statement can name a table; refused: the layer cannot account for it.
TEST_P(SQLDatabaseSecTest, EveryClauseIsReadWholeAndWhatCannotBeAccountedForIsRefused)
{
    LoginAnna();
    // A marker for cases that must fail with -2. An empty list would not do, as it is also a valid
    // answer to a select.
    const Strings refused{"<refused>"};
    struct Case {
        std::string from, column, where;
        Strings expected;
    };
    // The parts are harmless alone but not once joined. The columns "Name, '" and the list "' AS x
    // FROM Klienten --" give SELECT Name, ' FROM ' AS x FROM Klienten: the layer's own FROM ends
    // up in a text and the real one comes from the caller. Such statements are refused, as are
    // parts that close a parenthesis or begin a second statement.
    const Case cases[] = {
        // FROM lists: a table after a join condition and a comma, in an ODBC outer-join escape
        {"Policen a JOIN Policen b ON a.VtId = b.VtId, Klienten", "DISTINCT Klienten.Name", "", {"Meier", "Müller"}},
        {"Policen a JOIN Policen b USING (VtId), Klienten", "DISTINCT Klienten.Name", "", {"Meier", "Müller"}},
        {"{oj Policen LEFT OUTER JOIN Klienten ON Policen.KdId = Klienten.KdId}", "Klienten.Name",
         "Klienten.Name IS NOT NULL", {"Meier", "Müller"}},
        // subqueries in the column list, in a function escape, in a common table expression
        {"Policen", "{fn ABS((SELECT COUNT(*) FROM Klienten))}", "VtId = 1", {"2"}},
        {"Policen", "VtNr", "KdId IN (WITH k AS (SELECT KdId FROM Klienten) SELECT KdId FROM k)", {"V1", "V2"}},
        // texts, names and comments that run from one part into the next
        {"' AS x FROM Klienten --", "Name, '", "", refused},
        {"*/ Klienten", "Name /*", "", refused},
        {"Policen", "VtNr", "VtNr = 'x') UNION SELECT Name FROM Klienten WHERE (1 = 1", refused},
        {"Policen; SELECT Name FROM Klienten", "VtNr", "", refused},
        // functions that may run SQL handed to them as text; escapes the driver does not open as SQL
        {"Policen", "VtNr", "VtNr = query_to_xml('SELECT Name FROM Klienten', true, true, '')", refused},
        {"Policen", "VtNr", "VtNr = {call Lies('Klienten')}", refused},
    };
    for (const Case& c : cases) {
        short code = 0;
        const Strings read = Read(sec, c.from, c.column, c.where, &code);
        // For a refusal only the code matters; the list is empty anyway.
        if (c.expected == refused) {
            EXPECT_EQ(code, -2) << c.from << " / " << c.column << " / " << c.where;
            continue;
        }
        EXPECT_EQ(code, 0) << c.from << " / " << c.where << ": " << Describe(sec);
        EXPECT_EQ(read, c.expected) << c.from << " / " << c.column << " / " << c.where;
    }
}

TEST_P(SQLDatabaseSecTest, WritesReadTheirSetListsAndValuesThroughTheViewsAndKeepTheirShape)
{
    LoginAnna();
    // Unfiltered, the largest name would be Schulz, whom Anna may not read.
    ASSERT_EQ(sec.Update("Policen", "VtNr = (SELECT MAX(Name) FROM Klienten)", "VtId = 1"), 0) << Describe(sec);
    // Anna sees Meier and Müller, so Müller is the largest name for her.
    EXPECT_EQ(Rows("SELECT VtNr FROM Policen WHERE VtId = 1"), (std::vector<Strings>{{"Müller"}}));
    ASSERT_EQ(sec.Insert("Policen", "KdId, VtNr", "9, (SELECT MAX(Name) FROM Klienten)"), 0) << Describe(sec);
    EXPECT_EQ(Rows("SELECT VtNr FROM Policen WHERE KdId = 9"), (std::vector<Strings>{{"Müller"}}));

    // Taken after the two permitted writes, so both tables must stay exactly like this through the
    // refusals below.
    const auto customers = Rows("SELECT KdId, Name, Ort FROM Klienten ORDER BY KdId");
    const auto contracts = Rows("SELECT VtId, KdId, VtNr FROM Policen ORDER BY VtId");
    // An insert's column list names columns; its values cannot close their parenthesis (no upsert).
    EXPECT_EQ(sec.Insert("Policen", "KdId, VtNr) SELECT KdId, Name FROM Klienten --", "1, 'x'"), -2);
    // The value closes the list early and adds an upsert that would rename customer 3. Its last
    // quote is left open; the next case has quotes and parentheses that come out even once the
    // statement's own parenthesis is added, so counting them is not enough.
    EXPECT_EQ(sec.Insert("Klienten", "KdId, Name", "3, 'x') ON CONFLICT (KdId) DO UPDATE SET Name = 'Gekapert"), -2);
    EXPECT_EQ(sec.Insert("Klienten", "KdId, Name", "3, 'x') ON CONFLICT (KdId) DO UPDATE SET Name = ('Gekapert'"), -2);
    // A condition cannot widen itself past the rights filter, nor a set list end the statement.
    EXPECT_EQ(sec.Update("Klienten", "Ort = 'Kiel'", "KdId = 1) OR (1 = 1"), -2);
    // The set list brings its own WHERE and hides the real condition behind a comment, so customer
    // 3 would be changed.
    EXPECT_EQ(sec.Update("Klienten", "Ort = 'Kiel' WHERE KdId = 3 --", "KdId = 1"), -2);
    EXPECT_EQ(sec.Delete("Klienten", "KdId = 1; DELETE FROM Klienten"), -2);
    EXPECT_EQ(Rows("SELECT KdId, Name, Ort FROM Klienten ORDER BY KdId"), customers);
    EXPECT_EQ(Rows("SELECT VtId, KdId, VtNr FROM Policen ORDER BY VtId"), contracts);

    // A comment at the end changes nothing: the records are fixed by their keys before the change.
    ASSERT_EQ(sec.Update("Klienten", "Ort = 'Kiel'", "KdId = 1 --"), 0) << Describe(sec);
    // Only customer 1 is changed: the trailing comment has cut nothing off.
    EXPECT_EQ(Rows("SELECT KdId FROM Klienten WHERE Ort = 'Kiel'"), (std::vector<Strings>{{"1"}}));
}

TEST_P(SQLDatabaseSecTest, SchemaNamesAreSingleIdentifiersAndRightsObjectsStayTheAdministrators)
{
    LoginAnna();
    const std::string uid = std::to_string(annaUid);
    // The calls run while this array is being filled, one after the other in the order written;
    // the loop below only compares the codes kept.
    const struct {
        short code;
        const char* what;
    } refusals[] = {
        {sec.CreateView("Liste AS SELECT * FROM Klienten --", "Policen", "*", "", ""), "a view name with a statement"},
        {sec.CreateView("\"Sec_Klienten_" + uid + "\"", "Policen", "*", "", ""), "a quoted rights view"},
        {sec.CreateView("main.Sec_Klienten_" + uid, "Policen", "*", "", ""), "a qualified rights view"},
        {sec.DeleteView(" " + AnnaView()), "a rights view with a blank"},
        {sec.DeleteView("SEC_KLIENTEN_" + uid), "a rights view in capitals"},
        {sec.AddColumn("Klienten RENAME TO Weg --", "x int"), "a rename as table name"},
        {sec.AddColumn("Sec_Klienten", "x int"), "a rights table"},
        {sec.AddColumn("Policen", "x int, DROP COLUMN VtNr"), "a second action"},
        {sec.CreateTable("Sys_Neu", "x int"), "a Sys_ table"},
        {sec.CreateTable("Neu", "x int) AS SELECT * FROM Klienten --"), "a table made from a select"},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(r.code, -2) << r.what;
    // Her rights view has survived the attempts to replace and drop it.
    EXPECT_EQ(Read(sec, "Klienten", "Name"), (Strings{"Meier", "Müller"}));
    // Plain names and a single column are accepted, so the refusals were about the form and the
    // protected names, not about the action.
    EXPECT_EQ(sec.AddColumn("Policen", "Bemerkung text(20)"), 0) << Describe(sec);
    EXPECT_EQ(sec.CreateTable("Notizen", "NzId counter, Text text(50)"), 0) << Describe(sec);

    const int bossPid = AddPerson("Clara", "Chef");
    AddUser(bossPid, "Chef-Kennwort", 1);
    ASSERT_EQ(sec.Login(bossPid, "Chef-Kennwort", nullptr, true), 0) << Describe(sec);
    // The same call that Anna was refused above.
    EXPECT_EQ(sec.CreateTable("Sys_Neu", "x int"), 0) << Describe(sec);
}

TEST_P(SQLDatabaseSecTest, PasswordHashesAndOtherUsersRightsRowsAreForAdministratorsOnly)
{
    LoginAnna();
    short code = 0;
    // Any code but 0 will do here, since the layer or the engine may be the one to object.
    Read(sec, "Sys_Users", "Password", "", &code);
    EXPECT_NE(code, 0) << "no password column for a user";
    // The column is also out of reach under an alias within a subquery.
    Read(sec, "Policen", "VtNr", "VtNr IN (SELECT u.Password FROM Sys_Users u)", &code);
    EXPECT_NE(code, 0);
    // Other columns of the user table stay readable.
    EXPECT_EQ(Read(sec, "Sys_Users", "pid", "UID = " + std::to_string(annaUid)), (Strings{std::to_string(annaPid)}));
    // Ben has rows of his own in this table, but Anna sees only hers.
    EXPECT_EQ(Read(sec, "Sec_Klienten", "DISTINCT UID"), (Strings{std::to_string(annaUid)}));
    // Counting must not reveal his rows either, so the subquery gives 0. DISTINCT folds the one
    // answer per contract into a single row.
    EXPECT_EQ(Read(sec, "Policen", "DISTINCT (SELECT COUNT(*) FROM Sec_Klienten s WHERE s.UID = " +
                                       std::to_string(benUid) + ")"),
              (Strings{"0"}));

    CTable<int, int, CString, CString> users;
    EXPECT_EQ(sec.ListUsers(&users, "GID = 2"), 0) << Describe(sec);
    EXPECT_EQ(users.GetSize(), 2);
    // The first would test the hash piece by piece through the number of users found, the second
    // reads another table, and the third closes the parenthesis to widen the condition.
    for (const char* condition : {"GID = 2 AND Password LIKE '$%'", "pid IN (SELECT RefIndex FROM Sec_Klienten)",
                                  "GID = 2) OR (1 = 1"})
        EXPECT_EQ(sec.ListUsers(&users, condition), -2) << condition;

    const int bossPid = AddPerson("Clara", "Chef");
    AddUser(bossPid, "Chef-Kennwort", 1);
    ASSERT_EQ(sec.Login(bossPid, "Chef-Kennwort", nullptr, true), 0) << Describe(sec);
    // Anna, Ben and the administrator.
    EXPECT_EQ(Read(sec, "Sys_Users", "Password").size(), 3u);
    // Anna and Ben; the administrator has no rows in this table.
    EXPECT_EQ(Read(sec, "Sec_Klienten", "DISTINCT UID").size(), 2u);
}

// The engine is the judge of the analysis: statements generated from the lexer's token kinds around
// base tables (joins, commas, IN, escapes, comments and texts, subqueries in every clause, parts
// that run into each other) must read exactly the tables that the engine's plan opens, or be refused.
TEST_P(SQLDatabaseSecTest, TheTablesTheAnalysisFindsAreTheTablesTheEngineReads)
{
    const bool sqlite = GetParam() == Engine::SQLite;
    kvtest::RawConnection raw(db);
    // Base tables with a single column, so every name found leads to one table and no view stands
    // in between.
    for (const char* t : {"Ta", "Tb", "Tc"})
        ASSERT_TRUE(raw.Exec(std::string("CREATE TABLE ") + t + " (x integer)")) << raw.LastError();
    const auto engine = CSqlEngine::Create(sqlite ? "SQLite" : "PostgreSQL");

    // The engine's account: the tables its plan opens.
    auto engineTables = [&](const std::string& statement, bool& valid) {
        std::set<std::string> tables;
        if (sqlite) {
            // Maps root pages to table names. An index has a page of its own but carries the name
            // of its table, so a read through an index counts as a read of the table.
            std::map<std::string, std::string> roots;
            for (const auto& row : raw.Query("SELECT rootpage, tbl_name FROM sqlite_master WHERE rootpage > 0"))
                roots[row[0]] = row[1];
            // EXPLAIN compiles the statement without running it; if that fails, the engine itself
            // rejects the text.
            valid = raw.Exec("EXPLAIN " + statement);
            if (!valid)
                return tables;
            // addr, opcode, p1, p2 (the root page of the table or index opened), ...
            for (const auto& row : raw.Query("EXPLAIN " + statement))
                if (row.size() > 3 && (row[1] == "OpenRead" || row[1] == "OpenWrite") && roots.count(row[3])) {
                    std::string name = roots[row[3]];
                    // Names are compared in upper case, the form in which the analysis is expected
                    // to give them.
                    CSQLString upper(name);
                    upper.MakeUpper();
                    tables.insert(upper);
                }
        } else {
            valid = raw.Exec("EXPLAIN " + statement);
            if (!valid)
                return tables;
            std::string text;
            // The plan may come in several rows, so they are joined before the search; a name can
            // then not be missed at a row's edge.
            for (const auto& row : raw.Query("EXPLAIN (VERBOSE, FORMAT JSON) " + statement))
                text += row.empty() ? "" : row[0];
            // In the JSON plan each scan of a table names it under this key.
            const std::regex relation("\"Relation Name\": \"([^\"]+)\"");
            for (auto it = std::sregex_iterator(text.begin(), text.end(), relation); it != std::sregex_iterator(); ++it) {
                CSQLString upper((*it)[1].str());
                upper.MakeUpper();
                tables.insert(upper);
            }
        }
        return tables;
    };

    const Strings froms = {"Ta", "Ta, Tb", "Ta JOIN Tb ON Ta.x = Tb.x, Tc", "Ta LEFT JOIN Tb USING (x), Tc",
                           "{oj Ta LEFT OUTER JOIN Tb ON Ta.x = Tb.x}", "(SELECT x FROM Tb) s, Ta", "Ta CROSS JOIN Tb",
                           "Ta /*", "*/ Ta", "'Ta'", "Ta -- Tb\n, Tc"};
    // The last entry is read differently by the engines: the backslash either ends the text or
    // protects the quote, so Tc is either read or only part of a text.
    const Strings columns = {"1", "(SELECT COUNT(*) FROM Tc)", "{fn ABS((SELECT MAX(x) FROM Tc))}", "'FROM Tc'",
                             "1 /* FROM Tc */", "'", "E'\\' , (SELECT 1 FROM Tc) , ' -- '\n"};
    // "Ta.x IN Tc" reads a table without any FROM, and "Tc".x only names a column of a table that
    // has to be listed elsewhere.
    const Strings wheres = {"", "Ta.x IN Tc", "Ta.x IN (SELECT x FROM Tc)", "EXISTS (SELECT 1 FROM Tc WHERE Tc.x = 1)",
                            "Ta.x = {fn ABS((SELECT MAX(x) FROM Tc))}", "Ta.x = 1 -- FROM Tc\n", "Ta.x = \"Tc\".x",
                            "Ta.x IN (WITH w AS (SELECT x FROM Tc) SELECT x FROM w)", "Ta.x = $$ FROM Tc $$",
                            "'", "Ta.x IN (SELECT x FROM Tb, Tc WHERE Tb.x = Tc.x)"};
    int compared = 0;
    for (const std::string& from : froms)
        for (const std::string& column : columns)
            for (const std::string& where : wheres) {
                // The parts that come from a caller are marked with true, the fixed words of the
                // statement are not. The analysis thus knows where one part ends and can notice a
                // text or comment running into the next.
                std::vector<SqlAccess::Piece> pieces = {{"SELECT "}, {column, true}, {" FROM "}, {from, true}};
                if (!where.empty())
                    pieces.insert(pieces.end(), {{" WHERE "}, {where, true}});
                const SqlAccess access(pieces, *engine);
                // A refusal is allowed here even for a harmless statement; what must not happen is
                // a statement that passes with the wrong tables.
                if (!access.Problem().empty())
                    continue; // refused: nothing passes
                bool valid = false;
                // The engine judges the text that the analysis puts out, not the parts put in.
                const std::set<std::string> judged = engineTables(access.Text(), valid);
                if (!valid)
                    continue; // the engine refuses it itself
                ++compared;
                // Equal in both directions: a table overlooked would be read unfiltered, and one
                // too many would mean that a text or comment was taken for a table.
                EXPECT_EQ(access.TableNames(), judged) << access.Text();
            }
    // Refused and invalid statements are passed over, so without this limit the test could succeed
    // without comparing anything.
    EXPECT_GT(compared, 100);
}

// Runs every TEST_P of this suite on the engines, which GetParam() tells apart.
KALVOR_INSTANTIATE_ENGINES(SQLDatabaseSecTest);

} // namespace
