// The reference lists of the customer windows on both engines: each list is read whole with the column
// names the drop-downs take id and text from, in the order they show; a read that fails gives its code.
#include "kalvor/data/ReferenzlistenService.h"

#include "data/DataServiceTest.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

class ReferenzlistenServiceTest : public kvtest::LoggedInTest {
protected:
    // The rows of a list as "key:text" by the named columns.
    std::string ListText(const std::function<short(CResultset*)>& read, const char* key, const char* text)
    {
        CResultset rows;
        EXPECT_EQ(read(&rows), 0) << Describe(theDatabase);
        std::string list;
        while (theDatabase.MoveNext(&rows))
            list += (list.empty() ? "" : " ") + S(theDatabase.GetLong(&rows, key, 0)) + ":" +
                    std::string(theDatabase.GetString(&rows, text, ""));
        return list;
    }

    CReferenzlistenService service;
};

TEST_P(ReferenzlistenServiceTest, EachListWithTheColumnsAndInTheOrderTheDropDownsTake)
{
    for (const char* table : {"Betreuer", "Arbeitsverhaeltnis", "Nationalitaeten", "Kundenart"})
        ASSERT_TRUE(raw.Exec(std::string("DELETE FROM ") + table)) << raw.LastError();
    const int roth = Insert("Betreuer", "BeId", "Name, Vorname", "'Roth', 'Eva'");
    const int beamte = Insert("Arbeitsverhaeltnis", "AbId", "Arbeitsverhaeltnis", "'Beamte(r)'");
    const int angestellte = Insert("Arbeitsverhaeltnis", "AbId", "Arbeitsverhaeltnis", "'Angestellte(r)'");
    const int polnisch = Insert("Nationalitaeten", "NaID", "Nationalitaet", "'polnisch'");
    const int belgisch = Insert("Nationalitaeten", "NaID", "Nationalitaet", "'belgisch'");
    const int privat = Insert("Kundenart", "StId", "Status", "'Privatkunde'");
    const int firma = Insert("Kundenart", "StId", "Status", "'Firmenkunde'");

    EXPECT_EQ(ListText([&](CResultset* rows) { return service.Betreuer(rows); }, "BeId", "Name"), S(roth) + ":Roth");
    EXPECT_EQ(ListText([&](CResultset* rows) { return service.Betreuer(rows); }, "BeId", "Vorname"), S(roth) + ":Eva");
    EXPECT_EQ(ListText([&](CResultset* rows) { return service.Arbeitsverhaeltnisse(rows); }, "AbId", "Arbeitsverhaeltnis"),
              S(angestellte) + ":Angestellte(r) " + S(beamte) + ":Beamte(r)");
    EXPECT_EQ(ListText([&](CResultset* rows) { return service.Nationalitaeten(rows); }, "NaID", "Nationalitaet"),
              S(belgisch) + ":belgisch " + S(polnisch) + ":polnisch");
    EXPECT_EQ(ListText([&](CResultset* rows) { return service.Kundenarten(rows); }, "StId", "Status"),
              S(firma) + ":Firmenkunde " + S(privat) + ":Privatkunde");

    std::vector<std::string> texts;
    ASSERT_EQ(service.Arbeitsverhaeltnisse(texts), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"Angestellte(r)", "Beamte(r)"}));
    std::vector<SReferenzEintrag> nations;
    ASSERT_EQ(service.Nationalitaeten(nations), 0);
    ASSERT_EQ(nations.size(), 2u);
    EXPECT_EQ(S(nations[0].id) + ":" + nations[0].text + " " + S(nations[1].id) + ":" + nations[1].text,
              S(belgisch) + ":belgisch " + S(polnisch) + ":polnisch");
}

TEST_P(ReferenzlistenServiceTest, AFailedReadGivesItsCode)
{
    for (const char* table : {"Betreuer", "Arbeitsverhaeltnis", "Nationalitaeten", "Kundenart"})
        ASSERT_TRUE(raw.Exec(std::string("DROP TABLE ") + table)) << raw.LastError();
    CResultset rows;
    EXPECT_EQ(service.Betreuer(&rows), kResultOdbcError);
    EXPECT_EQ(service.Arbeitsverhaeltnisse(&rows), kResultOdbcError);
    EXPECT_EQ(service.Nationalitaeten(&rows), kResultOdbcError);
    EXPECT_EQ(service.Kundenarten(&rows), kResultOdbcError);
    std::vector<std::string> texts;
    EXPECT_EQ(service.Arbeitsverhaeltnisse(texts), kResultOdbcError);
    EXPECT_TRUE(texts.empty());
    std::vector<SReferenzEintrag> nations;
    EXPECT_EQ(service.Nationalitaeten(nations), kResultOdbcError);
    EXPECT_TRUE(nations.empty());
}

KALVOR_INSTANTIATE_ENGINES(ReferenzlistenServiceTest);

} // namespace
