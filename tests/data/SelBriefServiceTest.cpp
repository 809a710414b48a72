// The letter-template database: the addressee records as the letter command writes them, each user's
// apart, the template register, and a database without the tables, on which every statement fails. The letter-template
// database is the workstation's own embedded file whatever engine the main database runs on.
#include "kalvor/data/SelBriefService.h"

#include "fixtures/LetterDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using letterstest::Recipients;

// Each test starts on a new letter-template database with the tables of the letter scripts.
class SelBriefServiceTest : public ::testing::Test {
protected:
    // Runs before every TEST_F body, so the tables are in place before a test constructs its
    // CSelBriefService.
    void SetUp() override { letterstest::MakeLetterDatabase(); }
};

// The selId passed to WriteRecord steers the call: 0 asks for a new record and receives its key,
// and a key above 0 completes the record it names. The caller therefore has to keep the variable
// between calls.
TEST_F(SelBriefServiceTest, ARecordIsInsertedOnceAndThenCompleted)
{
    CSelBriefService letters;
    ASSERT_TRUE(letters.IsConnected());

    int selId = 0;
    // Empty texts do not count as something to write. The call still returns 0, so only selId
    // tells the caller whether a record exists.
    EXPECT_EQ(letters.WriteRecord(&selId, {SSelBriefWert::Text("Anrede", ""), SSelBriefWert::Text("Notiz", "")}), 0);
    EXPECT_EQ(selId, 0) << "nothing to write makes no record";
    EXPECT_TRUE(Recipients().empty());

    // The empty Anrede is left out and its column stays NULL, while the key alone would be enough
    // to make a record. The apostrophe in the name has to reach the table unchanged.
    ASSERT_EQ(letters.WriteRecord(&selId, {SSelBriefWert::Key("pid", 7), SSelBriefWert::Text("Anrede", ""),
                                           SSelBriefWert::Text("Nachname", "O'Neill")}),
              0);
    ASSERT_GT(selId, 0);
    const int first = selId;
    // With selId already set, this changes the same record. A key of 0 is a value and is stored as
    // 0, but an empty text is skipped, so Nachname keeps O'Neill instead of being blanked.
    ASSERT_EQ(letters.WriteRecord(&selId, {SSelBriefWert::Key("id", 0), SSelBriefWert::Text("Ort", "Köln"),
                                           SSelBriefWert::Text("Nachname", "")}),
              0);
    EXPECT_EQ(selId, first);
    int second = 0;
    ASSERT_EQ(letters.WriteRecord(&second, {SSelBriefWert::Key("fid", 3)}), 0);
    EXPECT_GT(second, first);
    // The first row joins both writes: pid 7 and O'Neill from the first, id 0 and Köln from the
    // second. The second row has only its fid of 3, and columns never written stay NULL.
    EXPECT_EQ(Recipients(), (std::vector<std::string>{
                                "7|<NULL>|0|<NULL>|<NULL>|<NULL>|O'Neill|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|"
                                "<NULL>|<NULL>|Köln|<NULL>|<NULL>",
                                "<NULL>|3|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|"
                                "<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>"}));

    EXPECT_EQ(letters.ClearSelection(), 0);
    EXPECT_TRUE(Recipients().empty());
}

TEST_F(SelBriefServiceTest, TheRegisterHoldsEachTemplateOnce)
{
    CSelBriefService letters;
    EXPECT_TRUE(letters.RegisterVorlage("Mahnung", "/opt/Vorlagen"));
    EXPECT_TRUE(letters.RegisterVorlage("Angebot 'neu'", "/opt/Vorlagen"));
    // Registering the same name and path again succeeds without adding a row. The same name under
    // another path is a template of its own, so four calls leave three rows.
    EXPECT_TRUE(letters.RegisterVorlage("Mahnung", "/opt/Vorlagen"));
    EXPECT_TRUE(letters.RegisterVorlage("Mahnung", "/srv/Vorlagen"));

    std::vector<SBriefvorlage> rows;
    ASSERT_EQ(letters.ListVorlagen(&rows), 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].datName, "Angebot 'neu'");
    EXPECT_EQ(rows[0].path, "/opt/Vorlagen");
    EXPECT_EQ(rows[0].beschreibung, "");
    EXPECT_GT(rows[0].brId, 0);
    // Only the names of the two Mahnung rows are compared, so the test does not depend on which
    // path is listed first.
    EXPECT_EQ(rows[1].datName + rows[2].datName, "MahnungMahnung");

    // A description saved for a row reaches every row of its file; a row of a file not yet listed is added.
    int brId = rows[1].brId;
    ASSERT_TRUE(letters.SaveVorlage("Mahnung", "/opt/Vorlagen", "Zweite Mahnung", &brId));
    EXPECT_EQ(brId, rows[1].brId);
    // An id of -1 goes in with a file not yet in the register, and the id of the new row comes
    // back in the same variable.
    int fresh = -1;
    ASSERT_TRUE(letters.SaveVorlage("Kündigung", "/opt/Vorlagen", "mit 'Frist'", &fresh));
    EXPECT_GT(fresh, 0);
    SBriefvorlage row;
    bool found = false;
    ASSERT_EQ(letters.GetVorlage(fresh, &row, &found), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(row.datName + "|" + row.path + "|" + row.beschreibung, "Kündigung|/opt/Vorlagen|mit 'Frist'");

    EXPECT_EQ(letters.DeleteVorlage(rows[0].brId), 0);
    EXPECT_EQ(letters.DeleteVorlage(rows[0].brId), 100) << "a row deleted already";
    // Unlike DeleteVorlage, which returns 100 when no row matches, GetVorlage returns 0 for a
    // missing row and reports it through found. Callers have to check both.
    ASSERT_EQ(letters.GetVorlage(rows[0].brId, &row, &found), 0);
    EXPECT_FALSE(found);
    std::vector<SBriefvorlage> after;
    ASSERT_EQ(letters.ListVorlagen(&after), 0);
    std::vector<std::string> texts;
    for (const SBriefvorlage& vorlage : after)
        texts.push_back(vorlage.datName + "|" + vorlage.path + "|" + vorlage.beschreibung);
    // The Mahnung under /srv keeps its empty description, which shows that a file is matched by
    // path as well as by name.
    EXPECT_EQ(texts, (std::vector<std::string>{"Kündigung|/opt/Vorlagen|mit 'Frist'", "Mahnung|/opt/Vorlagen|Zweite Mahnung",
                                               "Mahnung|/srv/Vorlagen|"}));
}

TEST_F(SelBriefServiceTest, TheIdsAndRecordsComeInTheOrderWritten)
{
    CSelBriefService letters;
    int pid = -1, id = -1, fid = -1;
    ASSERT_EQ(letters.ReadIds(&pid, &id, &fid), 0);
    // ReadIds returns 0 even on an empty selection, so callers must set the ids beforehand to
    // recognise that case.
    EXPECT_EQ(pid + id + fid, -3) << "no record leaves the ids as they are";

    // Person 7 is written before person 3 so that the order of writing differs from the order by
    // pid. Sorted by pid, ReadIds would give 3/30/0 below.
    for (int person : {7, 3}) {
        int selId = 0;
        ASSERT_EQ(letters.WriteRecord(&selId, {SSelBriefWert::Key("pid", person), SSelBriefWert::Key("id", person * 10),
                                               SSelBriefWert::Text("Nachname", "N" + std::to_string(person))}),
                  0);
    }
    ASSERT_EQ(letters.ReadIds(&pid, &id, &fid), 0);
    // The ids come from the first record written. Its fid was never set, and the NULL replaces the
    // earlier -1 with 0.
    EXPECT_EQ(std::to_string(pid) + "/" + std::to_string(id) + "/" + std::to_string(fid), "7/70/0");

    std::vector<std::vector<std::pair<std::string, std::string>>> records;
    ASSERT_EQ(letters.ReadSelection(&records), 0);
    ASSERT_EQ(records.size(), 2u);
    std::string names;
    // A record carries its unwritten columns too, so fid and Ort appear with empty values. The
    // names follow the column order of the record, not the order in this condition.
    for (const auto& record : records)
        for (const auto& [column, value] : record)
            if (column == "Nachname" || column == "fid" || column == "Ort")
                names += column + "=" + value + ";";
    EXPECT_EQ(names, "fid=;Nachname=N7;Ort=;fid=;Nachname=N3;Ort=;") << "NULL reads as empty";
}

// The users of one installation share the letter-template database; each one's records are his alone.
TEST_F(SelBriefServiceTest, EachUsersRecordsAreHisAlone)
{
    // Both services work on the same tables and differ only in the user number given here.
    CSelBriefService anna(11), bert(12);
    int annas = 0, berts = 0;
    ASSERT_EQ(anna.WriteRecord(&annas, {SSelBriefWert::Key("pid", 1), SSelBriefWert::Text("Nachname", "Abel")}), 0);
    ASSERT_EQ(bert.WriteRecord(&berts, {SSelBriefWert::Key("pid", 2), SSelBriefWert::Text("Nachname", "Bauer")}), 0);
    // A record key of the other user changes nothing of his.
    int other = annas;
    // A key that is not 0 asks for a change, and the change also has to match the user. Bert's
    // call finds no row and returns 100, and Anna's record still reads Abel below.
    EXPECT_EQ(bert.WriteRecord(&other, {SSelBriefWert::Text("Nachname", "Fremd")}), 100);

    // Joins the Nachname of each record the service can see, with a semicolon after each value; no
    // records give an empty string.
    auto names = [](CSelBriefService& letters) { return letterstest::SelectionValues(letters, {"Nachname"}); };
    EXPECT_EQ(names(anna), "Abel;");
    EXPECT_EQ(names(bert), "Bauer;");
    int pid = -1, id = -1, fid = -1;
    ASSERT_EQ(bert.ReadIds(&pid, &id, &fid), 0);
    // Anna's record was written first, yet Bert gets his own pid of 2 and not her 1.
    EXPECT_EQ(pid, 2);

    EXPECT_EQ(anna.ClearSelection(), 0);
    // The second call finds nothing left to delete and returns 100, so callers that only want an
    // empty selection must accept that code as well as 0.
    EXPECT_EQ(anna.ClearSelection(), 100);
    EXPECT_EQ(names(anna), "");
    EXPECT_EQ(names(bert), "Bauer;");
}

TEST_F(SelBriefServiceTest, WithoutTheTablesEveryStatementFails)
{
    // Replaces the database made by SetUp with one without tables. Connecting still succeeds, so
    // the failures below come from the statements themselves.
    letterstest::MakeLetterDatabase(false);
    CSelBriefService letters;
    ASSERT_TRUE(letters.IsConnected());
    EXPECT_NE(letters.ClearSelection(), 0);
    int selId = 0;
    EXPECT_NE(letters.WriteRecord(&selId, {SSelBriefWert::Key("pid", 7)}), 0);
    EXPECT_EQ(selId, 0);
    // The call above tried to insert, and its failure left selId at 0. A key of 4 takes the other
    // path, changing an existing record, which has to report its failure too.
    selId = 4;
    EXPECT_NE(letters.WriteRecord(&selId, {SSelBriefWert::Text("Ort", "Köln")}), 0);
    std::vector<SBriefvorlage> rows;
    EXPECT_NE(letters.ListVorlagen(&rows), 0);
    EXPECT_FALSE(letters.RegisterVorlage("Mahnung", "/opt/Vorlagen"));
    int brId = -1;
    EXPECT_FALSE(letters.SaveVorlage("Mahnung", "/opt/Vorlagen", "", &brId));
    std::vector<std::vector<std::pair<std::string, std::string>>> records;
    EXPECT_NE(letters.ReadSelection(&records), 0);
}

// What a window's error box names after a failed call: the table of that call.
TEST(SelBriefServiceFailureTest, EachFailedCallNamesItsTable)
{
    // This test does not use the fixture, so it makes its own database before the service
    // connects.
    letterstest::MakeLetterDatabase(false);
    CSelBriefService letters;
    ASSERT_TRUE(letters.IsConnected());
    // Checks the failure kept by the service after the latest call. It has to run straight after
    // that call, since the next failure replaces the code and the table.
    const auto failedOn = [&letters](const char* table) {
        EXPECT_NE(letters.LastFailure().code, 0) << table;
        EXPECT_EQ(letters.LastFailure().table, table);
    };
    // The calls from here on alternate between the two tables, so a name left over from the
    // previous failure would not pass.
    letters.ClearSelection();
    failedOn("Sys_SelBrief");
    std::vector<SBriefvorlage> rows;
    letters.ListVorlagen(&rows);
    failedOn("Sys_BriefVorlagen");
    int selId = 4;
    letters.WriteRecord(&selId, {SSelBriefWert::Text("Ort", "Köln")});
    failedOn("Sys_SelBrief");
    letters.RegisterVorlage("Mahnung", "/opt/Vorlagen");
    failedOn("Sys_BriefVorlagen");
    std::vector<std::vector<std::pair<std::string, std::string>>> records;
    letters.ReadSelection(&records);
    failedOn("Sys_SelBrief");
}

} // namespace
