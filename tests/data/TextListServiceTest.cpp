// The one-name lists on both engines, through both services that keep one (funds and progression
// scales): entries are addressed by key alone, so an entry without a name or with the name of another
// is an entry like any other; a key gone meanwhile gives 100, and a failing table its code.
#include "kalvor/data/FondsService.h"
#include "kalvor/data/ProgressionService.h"

#include "data/DataServiceTest.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

class TextListServiceTest : public kvtest::LoggedInTest {
protected:
    // The service is held through its base class, so one test body runs for both lists; the column
    // names are for the SQL the tests write themselves.
    struct List {
        std::unique_ptr<CTextListService> service;
        const char* key;
        const char* name;
    };
    std::vector<List> Lists()
    {
        std::vector<List> lists;
        lists.push_back({std::make_unique<CFondsService>(), "iFoId", "Fonds"});
        lists.push_back({std::make_unique<CProgressionService>(), "iPgId", "Staffel"});
        return lists;
    }
    // The entries as "key:name" in the service's order.
    std::string EntriesText(CTextListService& service)
    {
        // A failed read is reported here but does not end the test. An entry without a name leaves
        // its bare key and colon, as in "4: 1:Alpha".
        std::vector<SReferenzEintrag> entries;
        EXPECT_EQ(service.Entries(entries), 0) << Describe(theDatabase);
        std::string text;
        for (const SReferenzEintrag& entry : entries)
            text += (text.empty() ? "" : " ") + S(entry.id) + ":" + entry.text;
        return text;
    }
};

TEST_P(TextListServiceTest, EntriesAreAddressedByTheirKeyAlone)
{
    for (const List& list : Lists()) {
        CTextListService& service = *list.service;
        SCOPED_TRACE(service.Table());
        // Emptied first, because the order and the counts below are compared for the whole table.
        ASSERT_TRUE(raw.Exec(std::string("DELETE FROM ") + service.Table())) << raw.LastError();
        int zeta = -1, first = -1, twin = -1, unnamed = -1;
        ASSERT_EQ(service.Insert("Zeta", &zeta), 0) << Describe(theDatabase);
        ASSERT_EQ(service.Insert("Alpha 'A'", &first), 0);
        // The same name again must give a second entry with its own key.
        ASSERT_EQ(service.Insert("Alpha 'A'", &twin), 0);
        ASSERT_EQ(service.Insert("", &unnamed), 0);
        ASSERT_EQ(service.Insert("Beta"), 0) << "without asking for the key";
        EXPECT_EQ(Count(std::string(service.Table()) + " WHERE " + list.name + " IS NULL"), "1")
            << "the empty name is stored as NULL";
        // This insert handed back no key, so it is looked up by name, which works because only one
        // entry is called Beta.
        const std::string beta = Scalar(std::string("SELECT ") + list.key + " FROM " + service.Table() + " WHERE " +
                                        list.name + " = 'Beta'");
        EXPECT_EQ(EntriesText(service), S(unnamed) + ": " + S(first) + ":Alpha 'A' " + S(twin) + ":Alpha 'A' " + beta +
                                            ":Beta " + S(zeta) + ":Zeta")
            << "those without a name first, on both engines";

        // Only the twin may change its name here; were entries addressed by name, the first "Alpha
        // 'A'" would change as well.
        ASSERT_EQ(service.Rename(twin, "Gamma"), 0);
        ASSERT_EQ(service.Rename(unnamed, "Omega"), 0);
        ASSERT_EQ(service.Delete(first), 0);
        EXPECT_EQ(EntriesText(service), beta + ":Beta " + S(twin) + ":Gamma " + S(unnamed) + ":Omega " + S(zeta) + ":Zeta");
        ASSERT_EQ(service.Rename(zeta, ""), 0);
        // Only the start is compared: with key 12 the first three characters must be "12:", as the
        // entry that lost its name moves to the front.
        EXPECT_EQ(EntriesText(service).substr(0, S(zeta).size() + 1), S(zeta) + ":");

        // The entry was deleted above, so both calls find no row for its key. Four of the five
        // inserted entries remain.
        EXPECT_EQ(service.Rename(first, "weg"), 100);
        EXPECT_EQ(service.Delete(first), 100);
        EXPECT_EQ(Count(service.Table()), "4");
    }
    // The 100 for a missing key is only returned; it brings up no message box either.
    EXPECT_EQ(datatest::BoxesShown(), 0u);
}

TEST_P(TextListServiceTest, AFailingTableGivesItsCode)
{
    for (const List& list : Lists()) {
        CTextListService& service = *list.service;
        SCOPED_TRACE(service.Table());
        int key = -1;
        ASSERT_EQ(service.Insert("Alt", &key), 0);
        // Dropped only after the insert, so that Rename and Delete below fail on a key that did
        // exist.
        ASSERT_TRUE(raw.Exec(std::string("DROP TABLE ") + service.Table())) << raw.LastError();
        // Cleared for each list: otherwise the second would count the first one's four boxes too
        // and reach 8.
        datatest::ClearBoxes();
        // The old entry must be gone after the failed read, so a caller cannot take it for a
        // current one.
        std::vector<SReferenzEintrag> entries{{1, "alt"}};
        EXPECT_EQ(service.Entries(entries), kResultOdbcError);
        EXPECT_TRUE(entries.empty());
        int newKey = -5;
        EXPECT_EQ(service.Insert("Neu", &newKey), kResultOdbcError);
        EXPECT_EQ(newKey, -5);
        EXPECT_EQ(service.Insert("Neu"), kResultOdbcError);
        EXPECT_EQ(service.Rename(key, "Neu"), kResultOdbcError);
        EXPECT_EQ(service.Delete(key), kResultOdbcError);
        // The four are two inserts, one rename and one delete; the failed read of the entries
        // shows no box.
        EXPECT_EQ(datatest::BoxesShown(), 4u) << "each failed write is shown once";
    }
}

// GoogleTest runs TEST_P cases only for the parameters of an instantiation, so without this line
// neither test would run.
KALVOR_INSTANTIATE_ENGINES(TextListServiceTest);

} // namespace
