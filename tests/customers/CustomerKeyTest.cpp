// The customer key: what the list builds is what the customer window reads back, whatever the names hold,
// and the ids never come from a name.
#include "kalvor/customers/CustomerKey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Expected {
    const char* kdIdText;
    int kdId;
    const char* vorname;
    const char* nachname;
    int agId, anId, pid;
    bool hasIds;
};

void ExpectKey(const CustomerKey& key, const Expected& e)
{
    EXPECT_EQ(key.kdIdText.Str(), e.kdIdText);
    EXPECT_EQ(key.kdId, e.kdId);
    EXPECT_EQ(key.vorname.Str(), e.vorname);
    EXPECT_EQ(key.nachname.Str(), e.nachname);
    EXPECT_EQ(key.agId, e.agId);
    EXPECT_EQ(key.anId, e.anId);
    EXPECT_EQ(key.pid, e.pid);
    EXPECT_EQ(key.hasIds, e.hasIds);
}

TEST(CustomerKeyTest, NamesWithTheKeysOwnCharactersReadBackUnchanged)
{
    const struct {
        const char* vorname;
        const char* nachname;
    } names[] = {
        {"Hans", "Meier"},
        {"", ""},
        {"Ha|ns", "Mei|er"},
        {"Jo#Jo", "#"},
        {"50%", "Rabatt%"},
        {"Wer?", "Stern*chen"},
        {"<Chef>", ">Meier<"},
        {"a/b", "../../etc"},
        {"Back\\", "\\|"},
        {"x%1?2*3>", "%4?5*6>"},      // a name that looks like the ids' part
        {"|#%?*<>\\/", "/\\><*?%#|"}, // every special character at once
        {"Jürgen", "Müller-Lüdenscheidt"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(std::string(n.vorname) + " / " + n.nachname);
        const CString full = BuildCustomerKey(12, n.vorname, n.nachname, 3, 0, 57);
        ExpectKey(ParseCustomerKey(full), {"12", 12, n.vorname, n.nachname, 3, 0, 57, true});
        EXPECT_EQ(full.Str().find('/'), std::string::npos) << "a key is one path component: " << full.Str();

        const CString shortKey = BuildCustomerKey(-1, n.vorname, n.nachname);
        ExpectKey(ParseCustomerKey(shortKey), {"-1", -1, n.vorname, n.nachname, 0, 0, 0, false});
    }
    // Plain names are written as they are.
    EXPECT_EQ(BuildCustomerKey(12, "Hans", "Meier", 3, 0, 57).Str(), "<12|Hans#Meier%3?0*57>");
    EXPECT_EQ(BuildCustomerKey(12, "Hans", "Meier").Str(), "<12|Hans#Meier");
}

TEST(CustomerKeyTest, ReadsKeysAndPathsAsTheListAndTheFileCommandGiveThem)
{
    const struct {
        const char* text;
        Expected expected;
    } cases[] = {
        {"<12|Hans#Meier%3?0*57>", {"12", 12, "Hans", "Meier", 3, 0, 57, true}},
        // Without a Kunden row the key ends after the surname, which is kept.
        {"<12|Hans#Meier", {"12", 12, "Hans", "Meier", 0, 0, 0, false}},
        {"<12|Hans#Meier>", {"12", 12, "Hans", "Meier", 0, 0, 0, false}},
        // The list writes -1 for ids it did not find.
        {"<7|Eva#Roth%-1?-1*9>", {"7", 7, "Eva", "Roth", -1, -1, 9, true}},
        // A key built without escaping still gives the right ids: KdId before the first "|", the rest
        // after the last "%" that is followed by numbers only.
        {"<12|Ha|ns#Mei%er%3?0*57>", {"12", 12, "Ha|ns", "Mei%er", 3, 0, 57, true}},
        {"<12|Hans#50%Rabatt", {"12", 12, "Hans", "50%Rabatt", 0, 0, 0, false}},
        // A document path holding a key, and texts that are none.
        {"/home/kalvor/<5|A#B%1?2*3>", {"5", 5, "A", "B", 1, 2, 3, true}},
        {"5|A#B%1?2*3>", {"5", 5, "A", "B", 1, 2, 3, true}},
        {"/home/kalvor/kunde.psn", {"", 0, "", "", 0, 0, 0, false}},
        {"", {"", 0, "", "", 0, 0, 0, false}},
        {"<x1|A#B%?*99999999999>", {"x1", 0, "A", "B", 0, 0, 0, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectKey(ParseCustomerKey(c.text), c.expected);
    }
    EXPECT_EQ(CustomerKeyTitle(ParseCustomerKey("<12|Hans#Meier%3?0*57>")).Str(), "Meier, Hans");
}

} // namespace
