// The letter-template database: the addressee records as the letter command writes them, the template
// register, and a database without the tables, on which every statement fails. The letter-template
// database is the workstation's own embedded file whatever engine the main database runs on.
#include "kalvor/data/SelBriefService.h"

#include "fixtures/LetterDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using letterstest::Recipients;

TEST(SelBriefServiceTest, ARecordIsInsertedOnceAndThenCompleted)
{
    letterstest::MakeLetterDatabase();
    CSelBriefService letters;
    ASSERT_TRUE(letters.IsConnected());

    int selId = 0;
    EXPECT_EQ(letters.WriteRecord(&selId, {SSelBriefWert::Text("Anrede", ""), SSelBriefWert::Text("Notiz", "")}), 0);
    EXPECT_EQ(selId, 0) << "nothing to write makes no record";
    EXPECT_TRUE(Recipients().empty());

    ASSERT_EQ(letters.WriteRecord(&selId, {SSelBriefWert::Key("pid", 7), SSelBriefWert::Text("Anrede", ""),
                                           SSelBriefWert::Text("Nachname", "O'Neill")}),
              0);
    ASSERT_GT(selId, 0);
    const int first = selId;
    ASSERT_EQ(letters.WriteRecord(&selId, {SSelBriefWert::Key("id", 0), SSelBriefWert::Text("Ort", "Köln"),
                                           SSelBriefWert::Text("Nachname", "")}),
              0);
    EXPECT_EQ(selId, first);
    int second = 0;
    ASSERT_EQ(letters.WriteRecord(&second, {SSelBriefWert::Key("fid", 3)}), 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(Recipients(), (std::vector<std::string>{
                                "7|<NULL>|0|<NULL>|<NULL>|<NULL>|O'Neill|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|"
                                "<NULL>|<NULL>|Köln|<NULL>|<NULL>",
                                "<NULL>|3|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|"
                                "<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>"}));

    EXPECT_EQ(letters.ClearSelection(), 0);
    EXPECT_TRUE(Recipients().empty());
}

TEST(SelBriefServiceTest, TheRegisterHoldsEachTemplateOnce)
{
    letterstest::MakeLetterDatabase();
    CSelBriefService letters;
    EXPECT_TRUE(letters.RegisterVorlage("Mahnung", "/opt/Vorlagen"));
    EXPECT_TRUE(letters.RegisterVorlage("Angebot 'neu'", "/opt/Vorlagen"));
    EXPECT_TRUE(letters.RegisterVorlage("Mahnung", "/opt/Vorlagen"));
    EXPECT_TRUE(letters.RegisterVorlage("Mahnung", "/srv/Vorlagen"));

    std::vector<SBriefvorlage> rows;
    ASSERT_EQ(letters.ListVorlagen(&rows), 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].datName, "Angebot 'neu'");
    EXPECT_EQ(rows[0].path, "/opt/Vorlagen");
    EXPECT_EQ(rows[0].beschreibung, "");
    EXPECT_GT(rows[0].brId, 0);
    EXPECT_EQ(rows[1].datName + rows[2].datName, "MahnungMahnung");

    EXPECT_TRUE(letters.DeleteAllVorlagen());
    rows.clear();
    ASSERT_EQ(letters.ListVorlagen(&rows), 0);
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(letters.DeleteAllVorlagen()) << "an empty register has nothing left to delete";
}

TEST(SelBriefServiceTest, WithoutTheTablesEveryStatementFails)
{
    letterstest::MakeLetterDatabase(false);
    CSelBriefService letters;
    ASSERT_TRUE(letters.IsConnected());
    EXPECT_NE(letters.ClearSelection(), 0);
    int selId = 0;
    EXPECT_NE(letters.WriteRecord(&selId, {SSelBriefWert::Key("pid", 7)}), 0);
    EXPECT_EQ(selId, 0);
    selId = 4;
    EXPECT_NE(letters.WriteRecord(&selId, {SSelBriefWert::Text("Ort", "Köln")}), 0);
    std::vector<SBriefvorlage> rows;
    EXPECT_NE(letters.ListVorlagen(&rows), 0);
    EXPECT_FALSE(letters.RegisterVorlage("Mahnung", "/opt/Vorlagen"));
    EXPECT_FALSE(letters.DeleteAllVorlagen());
}

} // namespace
