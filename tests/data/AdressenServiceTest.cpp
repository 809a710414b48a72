// The shared addresses on both engines: an address is found before it is inserted, changed in place only
// while nobody but its owner uses it, and deleted together with every reference to it.
#include "kalvor/data/AdressenService.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/SecondWorkstation.h"

namespace {

using customerstest::CustomersTest;

class AddressServiceTest : public CustomersTest {
protected:
    CAdressenService service;
};

TEST_P(AddressServiceTest, FindOrInsertFindsAnIdenticalRowElseInserts)
{
    const int stored = Adresse("'Hauptstr. 1', 'D', '12345', 'Musterstadt'");
    const int townOnly = Adresse("NULL, 'D', NULL, 'Irgendwo'");
    const int emptyStreet = Adresse("'', 'D', NULL, 'Anderswo'");
    const struct {
        const char* what;
        SAdresse address;
        int expected; // 0: a new row
    } cases[] = {
        {"identical row", {"Hauptstr. 1", "D", "12345", "Musterstadt"}, stored},
        {"letter case does not matter", {"HAUPTSTR. 1", "d", "12345", "musterstadt"}, stored},
        {"empty fields match NULL", {"", "D", "", "Irgendwo"}, townOnly},
        {"an empty text is no NULL", {"", "D", "", "Anderswo"}, 0},
        {"other country", {"Hauptstr. 1", "A", "12345", "Musterstadt"}, 0},
        {"apostrophe", {"Am Ende's 2", "D", "", "Musterstadt"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Count("Adressen");
        const int id = service.FindOrInsert(c.address);
        if (c.expected != 0) {
            EXPECT_EQ(id, c.expected);
            EXPECT_EQ(Count("Adressen"), before);
        } else {
            EXPECT_GT(id, emptyStreet);
            EXPECT_EQ(std::stoi(Count("Adressen")), std::stoi(before) + 1);
            // Inserted once: the next search finds it.
            EXPECT_EQ(service.FindOrInsert(c.address), id);
        }
    }
    EXPECT_EQ(Row("SELECT Strasse FROM Adressen WHERE Land = 'A'"), "Hauptstr. 1");
    EXPECT_EQ(Row("SELECT Strasse FROM Adressen WHERE Strasse LIKE 'Am Ende%'"), "Am Ende's 2");

    const std::string before = Count("Adressen");
    EXPECT_EQ(service.FindOrInsert({"", "D", "", ""}), -1) << "a country alone is no address";
    EXPECT_EQ(Count("Adressen"), before);
}

// Who refers to the address besides the owner decides whether an edit changes the row or gets a new one;
// the other users always keep the address they had.
TEST_P(AddressServiceTest, SaveChangesARowInPlaceOnlyWhileNobodyElseUsesIt)
{
    const struct {
        const char* what;
        const char* table; // the other user's row, or null
        const char* key;
        const char* columns;
        bool ownerLinked; // the owner's person row refers to the address
        bool inPlace;
    } cases[] = {
        {"only the owner", nullptr, nullptr, nullptr, true, true},
        {"nobody yet", nullptr, nullptr, nullptr, false, true},
        {"another person", "Persadr", "pid", "Nachname, id", true, false},
        {"a company", "Firmen", "FId", "Firma1, id", true, false},
        {"a co-insured person", "Mitversicherte", "iMtId", "Kundennr, id", true, false},
        {"an outgoing letter", "Kundeninfo", "KdIn", "Stichwort, id", false, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = Adresse("'Alte Str. 1', 'D', '11111', 'Altstadt'");
        const int owner = Person("Otto", "Eigner", c.ownerLinked ? id : 0);
        if (c.table)
            Insert(c.table, c.key, c.columns, "'Andere', " + std::to_string(id));

        // A street of its own each round: a row equal to a stored one would be that row.
        const std::string street = "Neue Str. " + std::to_string(++round);
        const int saved = service.Save(id, {street, "D", "22222", "Neustadt"}, SAdressOwner{owner, -1, -1});
        EXPECT_EQ(saved == id, c.inPlace) << saved;
        EXPECT_EQ(Row("SELECT Strasse, Plz, Ort FROM Adressen WHERE id = " + std::to_string(saved)),
                  street + "|22222|Neustadt");
        if (!c.inPlace) {
            EXPECT_EQ(Row("SELECT Strasse, Plz, Ort FROM Adressen WHERE id = " + std::to_string(id)),
                      "Alte Str. 1|11111|Altstadt");
        }
    }
}

TEST_P(AddressServiceTest, SaveKeepsAnUnchangedSharedRowAndFindsAnExistingTarget)
{
    const int shared = Adresse("'Ring 5', 'D', '33333', 'Ringstadt'");
    const int target = Adresse("'Ziel 9', 'D', '44444', 'Zielstadt'");
    Person("Erste", "Person", shared);
    const int owner = Person("Zweite", "Person", shared);
    const std::string before = Count("Adressen");

    EXPECT_EQ(service.Save(shared, {"Ring 5", "D", "33333", "Ringstadt"}, {owner, -1, -1}), shared);
    EXPECT_EQ(service.Save(shared, {"Ziel 9", "D", "44444", "Zielstadt"}, {owner, -1, -1}), target);
    EXPECT_EQ(Count("Adressen"), before);
    EXPECT_EQ(Row("SELECT Strasse FROM Adressen WHERE id = " + std::to_string(shared)), "Ring 5");

    const int replaced = service.Save(999, {"Weg 1", "D", "", "Wegstadt"}, {});
    EXPECT_EQ(replaced, service.Find({"Weg 1", "D", "", "Wegstadt"})) << "a row that is gone is not updated but replaced";
    EXPECT_GT(replaced, target);
}

// A row of the owner alone typed equal to another stored row is not made a second copy of it: the other
// row is the address, and his row stays as it was (the host's save lets it go once nobody links it).
TEST_P(AddressServiceTest, SaveOfAnOwnersRowTypedEqualToAnotherFindsThatRow)
{
    const int own = Adresse("'Ring 5', 'D', '33334', 'Ringstadt'");
    const int theirs = Adresse("'Ring 5', 'D', '33333', 'Ringstadt'");
    const int owner = Person("Mia", "Mitver", own);
    Person("Otto", "Nachbar", theirs);

    EXPECT_EQ(service.Save(own, {"Ring 5", "D", "33333", "Ringstadt"}, {owner, -1, -1}), theirs);
    EXPECT_EQ(Row("SELECT Plz FROM Adressen WHERE id = " + std::to_string(own)), "33334");
    EXPECT_EQ(Count("Adressen"), "2");
}

// A window shows the address its person or company lives at and its user edits it, while another
// workstation links the owner to another address: the old row, which nobody uses any more, is not written,
// and the save hands back the owner's address as stored (none: -1). While the owner still lives there the
// edit goes into the row.
TEST_P(AddressServiceTest, AnAddressEditedAfterItsOwnerMovedElsewhereIsNotWritten)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const SAdresse loaded{"Alte Str. 1", "D", "11111", "Altstadt"};
    const SAdresse now{"Alte Str. 3", "D", "11111", "Altstadt"};
    const struct {
        const char* what;
        const char* table;
        const char* key;
        const char* columns;
        bool moveAway;
        bool toNone;
    } cases[] = {
        {"person moved", "Persadr", "pid", "Nachname, id", true, false},
        {"person's address taken away", "Persadr", "pid", "Nachname, id", true, true},
        {"company moved", "Firmen", "FId", "Firma1, id", true, false},
        {"person still there", "Persadr", "pid", "Nachname, id", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = Adresse("'Alte Str. 1', 'D', '11111', 'Altstadt'");
        const int umzug = Adresse("'Umzug 9', 'D', '99999', 'Neustadt'");
        const int owner = Insert(c.table, c.key, c.columns, "'Eigner', " + std::to_string(id));
        const bool company = std::string(c.table) == "Firmen";
        if (c.moveAway) {
            ASSERT_EQ(workstation2.db.Update(c.table, CString("id=" + std::to_string(c.toNone ? 0 : umzug)),
                                             CString(std::string(c.key) + "=" + std::to_string(owner))),
                      0)
                << kvtest::Describe(workstation2.db);
        }
        SEditConflicts conflicts;
        bool moved = !c.moveAway;
        const int saved =
            service.Save(id, now, loaded, company ? SAdressOwner{-1, owner, -1} : SAdressOwner{owner, -1, -1}, &conflicts, &moved);
        EXPECT_EQ(moved, c.moveAway);
        EXPECT_TRUE(conflicts.Empty()) << conflicts.Message();
        EXPECT_EQ(saved, !c.moveAway ? id : c.toNone ? -1 : umzug);
        EXPECT_EQ(Row("SELECT Strasse FROM Adressen WHERE id = " + std::to_string(id)),
                  c.moveAway ? "Alte Str. 1" : "Alte Str. 3");
    }
    workstation2.db.Close();
}

TEST_P(AddressServiceTest, DeleteResetsEveryReferenceAndTheRow)
{
    const int id = Adresse("'Weg 3', 'D', '55555', 'Wegdorf'");
    const int other = Adresse("'Bleibt 1', 'D', '66666', 'Bleibdorf'");
    Person("Eins", "Bewohner", id);
    const int zwei = Person("Zwei", "Bewohner", other);
    Insert("Firmen", "FId", "Firma1, id", "'Firma', " + std::to_string(id));
    Insert("Mitversicherte", "iMtId", "Kundennr, id", "'1', " + std::to_string(id));
    Insert("Kundeninfo", "KdIn", "Stichwort, id", "'Brief', " + std::to_string(id));
    ASSERT_TRUE(service.IsUsedByOthers(id, {}));

    EXPECT_EQ(service.Delete(id), 0) << customerstest::Describe(theDatabase);
    const std::string n = std::to_string(id);
    for (const char* table : {"Persadr", "Firmen", "Mitversicherte", "Kundeninfo", "Adressen"})
        EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = " + n), "0") << table;
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE Vorname = 'Zwei'"), std::to_string(other));
    EXPECT_TRUE(service.IsUsedByOthers(other, {}));
    EXPECT_FALSE(service.IsUsedByOthers(other, {zwei, -1, -1})) << "the owner's own link";
}

KALVOR_INSTANTIATE_ENGINES(AddressServiceTest);

} // namespace
