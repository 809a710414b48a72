// The reference lists of the customer windows on both engines: entries of key and text in the order the
// drop-downs show them, the adviser's text made of two columns, and a table that cannot be read.
#include "kalvor/data/ReferenzlistenService.h"

#include "fixtures/CustomersFixture.h"

#include <string>
#include <vector>

namespace {

using customerstest::CustomersTest;

// Each test writes its rows straight into the tables, reads them back through the service and
// compares the result exactly, so a leftover row counts as a failure.
class ReferenzlistenServiceTest : public CustomersTest {
protected:
    // Flattens each entry to "key|text", so one comparison checks keys, texts and order together:
    // key 7 with "Mitte" becomes "7|Mitte".
    static std::vector<std::string> Lines(const std::vector<SReferenzEintrag>& entries)
    {
        std::vector<std::string> lines;
        for (const SReferenzEintrag& entry : entries)
            lines.push_back(std::to_string(entry.id) + "|" + entry.text);
        return lines;
    }

    using Read = short (CReferenzlistenService::*)(std::vector<SReferenzEintrag>&);
    struct List {
        const char* table;
        const char* key;
        const char* text;
        // The signature in Read picks the overload that fills entries; Arbeitsverhaeltnisse also
        // has one that fills plain strings.
        Read read;
    };
    // Betreuer is left out because its list is not sorted by text and joins two columns.
    static constexpr List kByText[] = {
        {"Arbeitsverhaeltnis", "AbId", "Arbeitsverhaeltnis", &CReferenzlistenService::Arbeitsverhaeltnisse},
        {"Nationalitaeten", "NaID", "Nationalitaet", &CReferenzlistenService::Nationalitaeten},
        {"Kundenart", "StId", "Status", &CReferenzlistenService::Kundenarten},
    };

    CReferenzlistenService service;
};

TEST_P(ReferenzlistenServiceTest, ListsAreEntriesOfKeyAndTextByText)
{
    for (const List& list : kByText) {
        SCOPED_TRACE(list.table);
        // Rows already in the table would show up in the list and break the exact comparison
        // below.
        ASSERT_TRUE(raw.Exec(std::string("DELETE FROM ") + list.table)) << raw.LastError();
        const int mitte = Insert(list.table, list.key, list.text, "'Mitte'");
        const int anfang = Insert(list.table, list.key, list.text, "'Anfang'");
        // "Zuletzt" sorts after "Mitte", whereas "Ende" would fall between "Anfang" and "Mitte".
        // Inserting Mitte, Anfang, Zuletzt keeps insertion order different from text order.
        const int ende = Insert(list.table, list.key, list.text, "'Zuletzt'");
        std::vector<SReferenzEintrag> entries;
        ASSERT_EQ((service.*list.read)(entries), 0);
        EXPECT_EQ(Lines(entries), (std::vector<std::string>{std::to_string(anfang) + "|Anfang",
                                                            std::to_string(mitte) + "|Mitte",
                                                            std::to_string(ende) + "|Zuletzt"}));
    }
    // The employment types also as texts alone.
    std::vector<std::string> texts;
    // Reads the three rows the first pass of the loop left behind; the later passes empty only
    // their own tables.
    ASSERT_EQ(service.Arbeitsverhaeltnisse(texts), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"Anfang", "Mitte", "Zuletzt"}));
}

TEST_P(ReferenzlistenServiceTest, AnAdvisersTextIsHisNameAndFirstName)
{
    // In the table's order, which is neither by key nor by name; without first name the name alone.
    const int maier = Insert("Betreuer", "BeId", "Name, Vorname", "'Maier', 'Anna'");
    const int oezdemir = Insert("Betreuer", "BeId", "Name", "'Özdemir'");
    const int abel = Insert("Betreuer", "BeId", "Name, Vorname", "'Abel', 'Ben'");
    std::vector<SReferenzEintrag> entries;
    ASSERT_EQ(service.Betreuer(entries), 0);
    // The separator is a space followed by a comma, and it disappears entirely when there is no
    // first name.
    EXPECT_EQ(Lines(entries), (std::vector<std::string>{std::to_string(maier) + "|Maier ,Anna",
                                                        std::to_string(oezdemir) + "|Özdemir",
                                                        std::to_string(abel) + "|Abel ,Ben"}));
}

TEST_P(ReferenzlistenServiceTest, ATableThatCannotBeReadFailsAndAddsNoEntry)
{
    std::vector<List> lists(std::begin(kByText), std::end(kByText));
    lists.push_back({"Betreuer", "BeId", "Name", &CReferenzlistenService::Betreuer});
    for (const List& list : lists) {
        SCOPED_TRACE(list.table);
        // With a row present, an empty result cannot simply come from an empty table.
        Insert(list.table, list.key, list.text, "'Eintrag'");
        ASSERT_TRUE(raw.Exec(std::string("ALTER TABLE ") + list.table + " RENAME TO " + list.table + "_weg"))
            << raw.LastError();
        std::vector<SReferenzEintrag> entries;
        EXPECT_FALSE(Succeeded((service.*list.read)(entries)));
        EXPECT_TRUE(entries.empty());
    }
    std::vector<std::string> texts;
    // Relies on the first pass having renamed Arbeitsverhaeltnis, which nothing undoes within this
    // test.
    EXPECT_FALSE(Succeeded(service.Arbeitsverhaeltnisse(texts)));
    EXPECT_TRUE(texts.empty());
}

// GoogleTest runs TEST_P bodies only for instantiated parameters.
KALVOR_INSTANTIATE_ENGINES(ReferenzlistenServiceTest);

} // namespace
