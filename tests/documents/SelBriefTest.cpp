// The letter-merge data source: one addressee record per FillRecord, built from the main database of
// either engine into the letter-template database, and kept apart per user; the letter scripts on both
// engines, and never in the main database.
#include "kalvor/documents/SelBrief.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/LetterDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using letterstest::Recipients;

class SelBriefTest : public customerstest::CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        letterstest::MakeLetterDatabase();
        home = Adresse("'Hauptstr. 1', 'D', '10115', 'Berlin'");
        works = Adresse("'Industrieweg 5', 'D', '20095', 'Hamburg'");
        firma = Insert("Firmen", "FId", "Firma1, Firma2, Telefon, Fax, email, id",
                       "'Müller & Söhne', 'GmbH', '040-1', '040-2', 'info@mueller.example', " + std::to_string(works));
        // A customer with his own address who is also the company's contact person, and a contact person
        // without an address of her own.
        hans = Insert("Persadr", "pid", "Anrede, Vorname, Nachname, Namenszusatz, id, FId",
                      "'Herr', 'Hans', 'O''Neill', 'Dr.', " + std::to_string(home) + ", " + std::to_string(firma));
        Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(hans) + ", '4711'");
        eva = Insert("Persadr", "pid", "Vorname, Nachname, id, FId", "'Eva', 'Kern', 0, " + std::to_string(firma));
    }

    static std::string N(int value) { return std::to_string(value); }

    int home = 0, works = 0, firma = 0, hans = 0, eva = 0;
};

TEST_P(SelBriefTest, EachRecordTakesPersonCompanyAndAddressFromTheMainDatabase)
{
    const std::string homeAddress = "Hauptstr. 1|D|10115|Berlin";
    const std::string worksAddress = "Industrieweg 5|D|20095|Hamburg";
    const std::string company = "Müller & Söhne|GmbH|040-1|040-2|";
    const std::string noCompany = "<NULL>|<NULL>|<NULL>|<NULL>|";
    const struct {
        const char* name;
        int pid, fid, id;
        const char* kdnr;
        const char* notiz;
        std::vector<std::string> expected;
    } cases[] = {
        {"a person with his own address and customer number", hans, 0, -1, "", "",
         {N(hans) + "|<NULL>|" + N(home) + "|4711|Herr|Hans|O'Neill|Dr.|" + noCompany + homeAddress + "|<NULL>|<NULL>"}},
        {"a contact person without address gets the company's", eva, firma, -1, "", "",
         {N(eva) + "|" + N(firma) + "|" + N(works) + "|<NULL>|<NULL>|Eva|Kern|<NULL>|" + company + worksAddress +
          "|<NULL>|<NULL>"}},
        {"an address the caller chose wins over the person's own", hans, firma, works, "", "",
         {N(hans) + "|" + N(firma) + "|" + N(works) + "|4711|Herr|Hans|O'Neill|Dr.|" + company + worksAddress +
          "|<NULL>|<NULL>"}},
        {"a company alone, with a number and a note", -1, firma, -1, "99", "Angebot",
         {"<NULL>|" + N(firma) + "|" + N(works) + "|99|<NULL>|<NULL>|<NULL>|<NULL>|" + company + worksAddress +
          "|Angebot|<NULL>"}},
        {"a note without addressee is not stored", -1, -1, -1, "", "Angebot", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSelBrief letter;
        ASSERT_TRUE(letter.IsConnected());
        const short cleared = letter.ClearSelection();
        ASSERT_TRUE(cleared == 0 || cleared == 100) << cleared;
        letter.pid = c.pid;
        letter.fid = c.fid;
        letter.id = c.id;
        letter.Kdnr = c.kdnr;
        letter.Notiz = c.notiz;
        EXPECT_EQ(letter.FillRecord(), 0);
        EXPECT_EQ(Recipients(), c.expected);
        EXPECT_EQ(letter.SelId == 0, c.expected.empty());
    }
}

TEST_P(SelBriefTest, RecordsCollectUntilTheSelectionIsCleared)
{
    CSelBrief letter;
    letter.pid = hans;
    ASSERT_EQ(letter.FillRecord(), 0);
    letter.pid = -1;
    letter.id = -1;
    letter.fid = firma;
    ASSERT_EQ(letter.FillRecord(), 0);
    EXPECT_EQ(Recipients().size(), 2u);

    EXPECT_EQ(CSelBrief().ClearSelection(), 0);
    EXPECT_TRUE(Recipients().empty());
}

// Two users of one installation prepare letters at the same moment: each letter command empties and
// writes only its user's records, and the merge of each reads only its user's.
TEST_P(SelBriefTest, TwoUsersPreparingLettersAtOnceEachMergeTheirOwnAddressees)
{
    CSelBrief mine;
    CSelBrief theirs(nullptr, userUid + 1);
    ASSERT_EQ(mine.PrepareLetter({{.pid = hans}, {.fid = firma}}), 0);
    ASSERT_EQ(theirs.PrepareLetter({{.pid = eva, .fid = firma, .Notiz = "Angebot"}}), 0);
    // The first user's next letter, while the other one's choice is still open.
    ASSERT_EQ(mine.PrepareLetter({{.pid = hans, .Kdnr = "4711", .STwort = "Mahnung"}}), 0);

    auto names = [](CSelBrief& letters) {
        return letterstest::SelectionValues(letters, {"Vorname", "Notiz", "STwort"});
    };
    EXPECT_EQ(names(mine), "Hans;;Mahnung;");
    EXPECT_EQ(names(theirs), "Eva;Angebot;;");
    int pid = -1, id = -1, fid = -1;
    ASSERT_EQ(theirs.ReadIds(pid, id, fid), 1);
    EXPECT_EQ(N(pid) + "/" + N(id) + "/" + N(fid), N(eva) + "/" + N(works) + "/" + N(firma));
    // The records carry their user: the logged-in one for an object made without one.
    EXPECT_EQ(letterstest::LetterRows("SELECT UID, COUNT(*) FROM Sys_SelBrief GROUP BY UID ORDER BY UID"),
              (std::vector<std::vector<std::string>>{{N(userUid), "1"}, {N(userUid + 1), "1"}}));

    // Emptying is the user's own too.
    EXPECT_EQ(mine.ClearSelection(), 0);
    EXPECT_EQ(names(mine), "");
    EXPECT_EQ(names(theirs), "Eva;Angebot;;");
}

// A record that cannot be written leaves none of the letter behind, so that the merge finds nothing
// rather than part of the addressees.
TEST_P(SelBriefTest, APreparationThatFailsKeepsNoneOfItsRecords)
{
    CSelBrief letter;
    ASSERT_TRUE(kvtest::RawConnection(letterstest::LetterDatabase())
                    .Exec("CREATE TRIGGER sperre BEFORE INSERT ON Sys_SelBrief WHEN NEW.fid IS NOT NULL "
                          "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    EXPECT_NE(letter.PrepareLetter({{.pid = hans}, {.fid = firma}, {.pid = eva}}), 0);
    EXPECT_TRUE(Recipients().empty());
}

TEST_P(SelBriefTest, AFailingLetterDatabaseWritesNothingAndSaysSo)
{
    letterstest::MakeLetterDatabase(false);
    CSelBrief letter;
    EXPECT_NE(letter.ClearSelection(), 0);
    letter.pid = hans;
    letter.fid = firma;
    EXPECT_NE(letter.FillRecord(), 0);
    EXPECT_EQ(letter.SelId, 0);
    std::vector<SBriefvorlage> templates;
    EXPECT_NE(CSelBriefService().ListVorlagen(&templates), 0);
}

KALVOR_INSTANTIATE_ENGINES(SelBriefTest);

// The letter scripts make both tables on either engine; the main database never gets them.
class LetterScriptTest : public kvtest::EngineTest {};

TEST_P(LetterScriptTest, MakesTheLetterTablesButTheMainDatabaseHasNone)
{
    CSQLDatabase database;
    ASSERT_EQ(database.Connect(db.dsn, db.user, db.password), 0);
    CResultset errors;
    ASSERT_EQ(CreatePreparedDatabase(database, KALVOR_SCHEMA_DIR, &errors), 0);
    CResultset rows;
    EXPECT_NE(database.Select("Sys_SelBrief", "*", "", "", &rows), 0);
    EXPECT_NE(database.Select("Sys_BriefVorlagen", "*", "", "", &rows), 0);

    database.Close();

    // The letter database is one of its own, with its own schema version.
    const kvtest::TestDatabase letterDb = kvtest::CreateTestDatabase(GetParam());
    ASSERT_EQ(database.Connect(letterDb.dsn, letterDb.user, letterDb.password), 0);
    const std::string letterScripts = (std::filesystem::path(KALVOR_SCHEMA_DIR) / "letters").string();
    ASSERT_EQ(CreatePreparedDatabase(database, letterScripts, &errors), 0);
    long first = 0, second = 0;
    ASSERT_EQ(database.InsertGetId("Sys_SelBrief", "pid, Nachname, Notiz", "7, 'Kern', 'lang'", &first), 0);
    ASSERT_EQ(database.InsertGetId("Sys_SelBrief", "fid, Firma1", "3, 'Müller'", &second), 0);
    EXPECT_GT(second, first);
    long brId = 0;
    EXPECT_EQ(database.InsertGetId("Sys_BriefVorlagen", "DatName, Path", "'Brief', '/opt/Vorlagen'", &brId), 0);
    EXPECT_GT(brId, 0);
    database.Close();
    kvtest::DropTestDatabase(letterDb);
}

KALVOR_INSTANTIATE_ENGINES(LetterScriptTest);

} // namespace
