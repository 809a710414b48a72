// The relatives row on both engines: an insert writes what holds something, an update only what differs
// from what the page loaded (an emptied value becomes NULL), dates travel as "dd.mm.yyyy", and a failing
// table gives its code with one box per write.
#include "kalvor/data/AngehoerigeService.h"

#include "platform/TextFormat.h"

#include "data/DataServiceTest.h"

#include <string>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

// Writes and reads rows of Angehoerige through a column list that the caller supplies. The values
// of a row, and the texts and dates that Load returns, match that list by position. Insert gets
// only the new values, while Update also gets the loaded ones and writes the difference.
class AngehoerigeServiceTest : public kvtest::LoggedInTest {
protected:
    // The flag true marks a date column, here positions 2 and 4.
    const std::vector<SAngehoerigeSpalte> columns = {
        {"PartnerName"}, {"PartnerVorname"}, {"PartnerGeburtstag", true}, {"Kind6Name"}, {"Kind6Geb", true}};

    std::string AnRow(long anId)
    {
        return Row("SELECT PartnerName, PartnerVorname, Kind6Name, AbId, Kind6Geb FROM Angehoerige WHERE AnId = " + S(anId));
    }

    CAngehoerigeService service;
};

TEST_P(AngehoerigeServiceTest, WhatIsWrittenIsReadBackAndAnUpdateWritesOnlyTheDifference)
{
    const SAngehoerige empty{{"", "", "", "", ""}, 0};
    // Without a loaded row, any text or an abId other than 0 is worth writing; with one, only a
    // difference counts.
    const struct {
        SAngehoerige now;
        const SAngehoerige* loaded;
        bool writes;
    } cases[] = {
        {empty, nullptr, false},
        {{{"", "", "", "", ""}, 2}, nullptr, true},
        {{{"", "", "", "", "31.12.2019"}, 0}, nullptr, true},
        {empty, &empty, false},
        {{{"", "", "", "x", ""}, 0}, &empty, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAngehoerigeService::Writes(columns, c.now, c.loaded), c.writes) << c.now.abId;

    // Insert reports success but leaves the id alone when there is nothing to write, so -3 must
    // survive.
    long anId = -3;
    ASSERT_EQ(service.Insert(columns, empty, &anId), 0);
    EXPECT_EQ(anId, -3) << "nothing to write: no row";
    EXPECT_EQ(Count("Angehoerige"), "0");

    const SAngehoerige row{{"O'Neill", "", "01.02.1970", "Kai", "31.12.2019"}, 3};
    ASSERT_EQ(service.Insert(columns, row, &anId), 0) << Describe(theDatabase);
    ASSERT_GT(anId, 0);
    // The 21 characters end just after "3|", which leaves the stored form of the date out of the
    // comparison.
    EXPECT_EQ(AnRow(anId).substr(0, 21), "O'Neill|<NULL>|Kai|3|");

    std::vector<std::string> texts;
    std::vector<COleDateTime> dates;
    long abId = 0;
    bool found = false;
    ASSERT_EQ(service.Load(static_cast<int>(anId), columns, &texts, &dates, &abId, &found), 0);
    ASSERT_TRUE(found);
    // A date column has an empty text, and a text column has a null date.
    EXPECT_EQ(texts, (std::vector<std::string>{"O'Neill", "", "", "Kai", ""}));
    EXPECT_EQ(DateToStr(dates[2]).Str() + " " + DateToStr(dates[4]).Str(), "01.02.1970 31.12.2019");
    EXPECT_EQ(dates[0].GetStatus(), COleDateTime::null);
    EXPECT_EQ(abId, 3);

    // The partner's first name typed elsewhere meanwhile stays; the emptied child's name becomes NULL.
    ASSERT_TRUE(raw.Exec("UPDATE Angehoerige SET PartnerVorname = 'Eva' WHERE AnId = " + S(anId)));
    // PartnerVorname is empty both in now and in row, so it is not written and Eva stays. An
    // emptied abId is stored as 0, not as NULL.
    SAngehoerige now = row;
    now.values[3] = "";
    now.values[4] = "";
    now.abId = 0;
    ASSERT_EQ(service.Update(static_cast<int>(anId), columns, now, row), 0);
    EXPECT_EQ(AnRow(anId), "O'Neill|Eva|<NULL>|0|<NULL>");
    EXPECT_EQ(service.Update(static_cast<int>(anId), columns, now, now), 0) << "nothing differs";

    ASSERT_EQ(service.Load(static_cast<int>(anId) + 50, columns, &texts, &dates, &abId, &found), 0);
    EXPECT_FALSE(found);
    // The two rows must differ here: with nothing to write, Update returns 0, as above, and the
    // missing row would go unnoticed.
    EXPECT_EQ(service.Update(static_cast<int>(anId) + 50, columns, row, now), 100);
}

TEST_P(AngehoerigeServiceTest, AFailingTableGivesItsCode)
{
    const int anId = Insert("Angehoerige", "AnId", "PartnerName", "'Roth'");
    ASSERT_TRUE(raw.Exec("DROP TABLE Angehoerige")) << raw.LastError();
    std::vector<std::string> texts;
    std::vector<COleDateTime> dates;
    long abId = 0;
    // Starts as true so that the check below proves Load resets it on failure.
    bool found = true;
    EXPECT_EQ(service.Load(anId, columns, &texts, &dates, &abId, &found), kResultOdbcError);
    EXPECT_FALSE(found);

    long newId = -5;
    const SAngehoerige row{{"Roth", "", "", "", ""}, 0};
    EXPECT_EQ(service.Insert(columns, row, &newId), kResultOdbcError);
    EXPECT_EQ(newId, -5);
    // Roth becomes Rot because an unchanged row would not reach the dropped table.
    EXPECT_EQ(service.Update(anId, columns, SAngehoerige{{"Rot", "", "", "", ""}, 0}, row), kResultOdbcError);
    // One box each for Insert and Update; the failed Load shows none.
    EXPECT_EQ(datatest::BoxesShown(), 2u) << "each failed write is shown";
}

KALVOR_INSTANTIATE_ENGINES(AngehoerigeServiceTest);

} // namespace
