// The persons on both engines: the lookup by name, and the delete that detaches a person everywhere.
#include "kalvor/data/FirmenService.h"
#include "kalvor/data/PersadrService.h"

#include "fixtures/SecondWorkstation.h"
#include "fixtures/CustomersFixture.h"

#include <functional>

namespace {

using customerstest::CustomersTest;

// The tests set rows up with plain SQL through the base's helpers and then judge the service by
// what is stored, not only by its return codes.
class PersonServiceTest : public CustomersTest {
protected:
    CPersadrService service;
};

TEST_P(PersonServiceTest, FindMatchesTheFilledNamesOnly)
{
    // Stored with a salutation that the first cases do not ask for and that must not keep Hans
    // from being found: an empty name puts no condition on the search.
    const int hans = Insert("Persadr", "pid", "Anrede, Vorname, Nachname, TelefonPriv, id", "'Herr', 'Hans', 'Muster', '111', 7");
    // First name and address link are left out here, so both are NULL in the row; the found person
    // must then come back with address 0.
    const int zusatz = Insert("Persadr", "pid", "Anrede, Nachname, Namenszusatz", "'Frau', 'Muster', 'von'");
    // A miss gives -1 for both numbers, which differs from 0, a person found without an address.
    // "No last name" is a miss although a Hans is stored.
    const struct {
        const char* what;
        SPerson names;
        int pid;
        int adresseId;
    } cases[] = {
        {"first and last name", {.vorname = "Hans", .nachname = "Muster"}, hans, 7},
        {"case-free", {.vorname = "hans", .nachname = "MUSTER"}, hans, 7},
        {"phones take no part", {.vorname = "Hans", .nachname = "Muster", .telefonPriv = "999"}, hans, 7},
        {"salutation without first name", {.anrede = "Frau", .nachname = "Muster", .namenszusatz = "von"}, zusatz, 0},
        {"suffix that nobody has", {.vorname = "Hans", .nachname = "Muster", .namenszusatz = "jun."}, -1, -1},
        {"no last name", {.vorname = "Hans"}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both start at 0, not at -1, so a miss passes only if Find itself writes the -1.
        int pid = 0, adresseId = 0;
        service.Find(c.names, &pid, &adresseId);
        EXPECT_EQ(pid, c.pid);
        EXPECT_EQ(adresseId, c.adresseId);
    }
}

TEST_P(PersonServiceTest, InsertAndUpdateWriteNullForEmptyTextsAndKeepTheAddressUnlessGiven)
{
    const int first = Adresse("'Weg 5', 'D', '12345', 'Ort'");
    const int second = Adresse("'Weg 17', 'D', '12345', 'Ort'");
    const std::string a = std::to_string(first), b = std::to_string(second);
    int pid = -1;
    // Without a last name nothing is stored: the result is 100 and pid keeps the -1 it had before.
    EXPECT_EQ(service.Insert({.vorname = "Ohne"}, first, &pid), 100);
    EXPECT_EQ(pid, -1);
    EXPECT_EQ(Count("Persadr"), "1") << "only the user's own person";

    // The apostrophe would end an SQL text put together carelessly, and the umlaut shows that text
    // beyond ASCII comes back unchanged.
    ASSERT_EQ(service.Insert({.vorname = "Jörg", .nachname = "O'Neill", .eMail = "j@o.de"}, first, &pid), 0);
    // Row joins the columns with "|" and shows NULL as <NULL>, so one comparison covers the whole
    // row and tells NULL from an empty text.
    const std::string row = "SELECT Vorname, Nachname, Anrede, eMail, id FROM Persadr WHERE pid = " + std::to_string(pid);
    EXPECT_EQ(Row(row), "Jörg|O'Neill|<NULL>|j@o.de|" + a);
    const SPerson inserted{.vorname = "Jörg", .nachname = "O'Neill", .eMail = "j@o.de"};
    SEditConflicts conflicts;
    // Update takes the new values, the values as read, the new address and the address as read.
    // Vorname and eMail were filled and are now empty, so they become NULL; the new address -1
    // means none given, so the link to the first address stays.
    EXPECT_EQ(service.Update(pid, {.anrede = "Herr", .nachname = "O'Neill"}, inserted, -1, first, &conflicts), 0);
    EXPECT_EQ(Row(row), "<NULL>|O'Neill|Herr|<NULL>|" + a);
    // Now an address is given, and the link said to be read is the stored one, so the second
    // address replaces the first without a conflict.
    EXPECT_EQ(service.Update(pid, {.nachname = "O'Neill"}, {.anrede = "Herr", .nachname = "O'Neill"}, second, first,
                             &conflicts),
              0);
    EXPECT_EQ(Row(row), "<NULL>|O'Neill|<NULL>|<NULL>|" + b);
    EXPECT_TRUE(conflicts.Empty()) << conflicts.Message();

    // An address deleted meanwhile: nothing is written, and the caller can tell it from a person gone.
    ASSERT_TRUE(raw.Exec("DELETE FROM Adressen WHERE id = " + a)) << raw.LastError();
    bool addressGone = false;
    // A first name is sent along with the link to the deleted address. It must not be stored
    // either: the save is refused as a whole, and the row still shows NULL there and the second
    // address.
    EXPECT_EQ(service.Update(pid, {.vorname = "Neu", .nachname = "O'Neill"}, {.nachname = "O'Neill"}, first, second,
                             &conflicts, &addressGone),
              100);
    EXPECT_TRUE(addressGone);
    EXPECT_EQ(Row(row), "<NULL>|O'Neill|<NULL>|<NULL>|" + b);
    int other = -1;
    addressGone = false;
    // An insert checks the address as well: no person is stored, and the new key stays untouched
    // at -1.
    EXPECT_EQ(service.Insert({.nachname = "Zwei"}, first, &other, &addressGone), 100);
    EXPECT_TRUE(addressGone);
    EXPECT_EQ(other, -1);
    EXPECT_EQ(Count("Persadr WHERE Nachname = 'Zwei'"), "0");
    // Set to true beforehand, so the check below passes only if Update clears the flag when it is
    // the person who is missing.
    addressGone = true;
    EXPECT_EQ(service.Update(pid + 1000, {.nachname = "Fort"}, {}, second, 0, &conflicts, &addressGone), 100);
    EXPECT_FALSE(addressGone) << "a person gone is no address gone";
}

TEST_P(PersonServiceTest, DeleteDetachesThePersonAndRemovesHisAdviserRows)
{
    const int adresse = Adresse("'Weg 1', 'D', '12345', 'Ort'");
    const int pid = Person("Berta", "Beraterin", adresse);
    // The second person and his customer are the control: a delete without the right condition
    // would touch them too.
    const int other = Person("Bleibt", "Da");
    const std::string p = std::to_string(pid);
    Insert("Kunden", "KdId", "pid, Kundennr", p + ", '1'");
    Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(other) + ", '2'");
    Insert("Betreuer", "BeId", "pid, Name", p + ", 'Beraterin'");
    Insert("Kundeninfo", "KdIn", "pid", p);
    Insert("Wiedervorlagen", "WdId", "pid", p);
    Insert("Mitversicherte", "iMtId", "pid", p);

    EXPECT_EQ(service.Delete(pid), 0) << customerstest::Describe(theDatabase);
    // Zero hits only prove that no row names the person any more. They do not tell a removed row
    // from one whose pid was reset, which is why Kunden is looked at again below.
    for (const char* table : {"Persadr", "Kunden", "Betreuer", "Kundeninfo", "Wiedervorlagen", "Mitversicherte"})
        EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE pid = " + p), "0") << table;
    // The customer survives the delete of his person: his row is still there, with pid 0.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Kunden WHERE pid = 0"), "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Kunden WHERE pid = " + std::to_string(other)), "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE id = " + std::to_string(adresse)), "1") << "the address stays";
    // The same delete once more finds no person and says so with 100, not with success.
    EXPECT_EQ(service.Delete(pid), 100);
}

// Two workstations have the same person open. One changes the private phone, the other the mobile: both
// stay. Then both change the mobile: the later save is told by the field's caption, and the stored number
// stays the earlier one's.
TEST_P(PersonServiceTest, TwoWorkstationsKeepTheirChangesOfDifferentFieldsAndLearnOfTheSameField)
{
    const int pid = Insert("Persadr", "pid", "Vorname, Nachname, TelefonPriv", "'Hans', 'Meier', '111'");
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    CAppDatabase& second = workstation2.db;
    CPersadrService b;
    // This service is bound to the second workstation's own connection, so its saves reach b only
    // through the stored row.
    CPersadrService c(second);
    // Each side keeps its own copy as read. Update needs it to tell a field the user changed from
    // one that merely looks different in the database by now.
    SPerson loadedB, loadedC;
    bool found = false;
    ASSERT_EQ(b.Load(pid, loadedB, &found), 0);
    ASSERT_EQ(c.Load(pid, loadedC, &found), 0);

    SPerson nowC = loadedC;
    nowC.telefonPriv = "222";
    SPerson nowB = loadedB;
    nowB.handy = "0170 1";
    SEditConflicts conflicts;
    ASSERT_EQ(c.Update(pid, nowC, loadedC, -1, -1, &conflicts), 0) << kvtest::Describe(second);
    // B still holds the old phone 111, in the new values as well as in those read. The two are
    // equal, so the phone counts as unchanged and C's 222 is not overwritten.
    ASSERT_EQ(b.Update(pid, nowB, loadedB, -1, -1, &conflicts), 0);
    EXPECT_TRUE(conflicts.Empty());
    EXPECT_EQ(Row("SELECT TelefonPriv, Handy FROM Persadr WHERE pid = " + std::to_string(pid)), "222|0170 1");

    // Both read again, so the second round starts from the same mobile number, 0170 1, on either
    // side.
    ASSERT_EQ(b.Load(pid, loadedB, &found), 0);
    ASSERT_EQ(c.Load(pid, loadedC, &found), 0);
    nowC = loadedC;
    nowB = loadedB;
    nowC.handy = "0170 2";
    nowB.handy = "0170 3";
    ASSERT_EQ(c.Update(pid, nowC, loadedC, -1, -1, &conflicts), 0);
    EXPECT_TRUE(conflicts.Empty());
    // The save returns 0 although the number was not written: stored is 0170 2, read was 0170 1. A
    // caller has to look at the conflicts as well as at the result.
    ASSERT_EQ(b.Update(pid, nowB, loadedB, -1, -1, &conflicts), 0);
    EXPECT_EQ(conflicts.captions, std::vector<std::string>{"Handy"});
    EXPECT_EQ(Row("SELECT TelefonPriv, Handy FROM Persadr WHERE pid = " + std::to_string(pid)), "222|0170 2");

    EXPECT_EQ(b.Update(pid + 100, nowB, loadedB, -1, -1, &conflicts), kResultNoData);
    // With equal old and new values there is nothing to write, so a missing person can't show up
    // through a failed write; the result must still tell that he is gone.
    EXPECT_EQ(b.Update(pid + 100, loadedB, loadedB, -1, -1, &conflicts), kResultNoData) << "nothing changed, yet gone";
    second.Close();
}

// The address link is one of the person's fields: C links Hans to a new address; B, which read the old
// link, saves a mobile number and leaves the link alone; when B too links another address, C's stays and
// B is told by the frame's caption. A window that did not read the link never replaces one.
TEST_P(PersonServiceTest, TheAddressLinkIsWrittenOnlyWhenChangedAndAnotherWorkstationsLinkStays)
{
    const int alt = Adresse("'Alte Str. 1', 'D', '12345', 'Ort'");
    const int neu = Adresse("'Neue Str. 2', 'D', '12345', 'Ort'");
    const int drei = Adresse("'Dritte Str. 3', 'D', '12345', 'Ort'");
    const int pid = Person("Hans", "Meier", alt);
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    CPersadrService b;
    CPersadrService c(workstation2.db);
    SPerson loaded;
    bool found = false;
    ASSERT_EQ(b.Load(pid, loaded, &found), 0);
    // Reads the row anew at each call, so the same expression serves after every save.
    const auto stored = [&] { return Row("SELECT id, Handy FROM Persadr WHERE pid = " + std::to_string(pid)); };

    SEditConflicts conflicts;
    // New and read values are the same object, so this save changes nothing but the link, from alt
    // to neu.
    ASSERT_EQ(c.Update(pid, loaded, loaded, neu, alt, &conflicts), 0) << kvtest::Describe(workstation2.db);
    SPerson nowB = loaded;
    nowB.handy = "0170 1";
    // B passes alt as new and as read link. That is no change, so neu stays; writing the new link
    // without comparing would quietly bring alt back.
    ASSERT_EQ(b.Update(pid, nowB, loaded, alt, alt, &conflicts), 0);
    EXPECT_TRUE(conflicts.Empty()) << conflicts.Message();
    EXPECT_EQ(stored(), std::to_string(neu) + "|0170 1");

    // Now the link does differ from the one read, but stored is neu and not alt: it is named as a
    // conflict and left as it is.
    ASSERT_EQ(b.Update(pid, nowB, nowB, drei, alt, &conflicts), 0);
    EXPECT_EQ(conflicts.captions, std::vector<std::string>{"Adresse"});
    EXPECT_EQ(stored(), std::to_string(neu) + "|0170 1");

    // Emptied by hand, so the check for no conflict can't trip over the caption of the save
    // before.
    conflicts = {};
    // The same wish as before, now over the link that is really stored, goes through.
    ASSERT_EQ(b.Update(pid, nowB, nowB, drei, neu, &conflicts), 0);
    EXPECT_TRUE(conflicts.Empty());
    EXPECT_EQ(stored(), std::to_string(drei) + "|0170 1") << "changed from what was read";
    // The -1 means different things by place: as new link it asks for no change, as read link it
    // matches no stored address, so the existing link is kept and named.
    ASSERT_EQ(b.Update(pid, nowB, nowB, alt, -1, &conflicts), 0);
    EXPECT_EQ(conflicts.captions, std::vector<std::string>{"Adresse"}) << "a link not read counts as none";
    EXPECT_EQ(stored(), std::to_string(drei) + "|0170 1");
    workstation2.db.Close();
}

// The address chooser links a person or a company to an address over the link it read: C moves the
// recipient to a new address, and B's link over the old one is named, not written; over the new one it is.
TEST_P(PersonServiceTest, ALinkOverTheOneReadIsWrittenOnlyWhileItIsStillStored)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    // The same steps run for both services; table and key serve only the plain SQL that prepares
    // and reads the row.
    const struct {
        const char* what;
        const char* table;
        const char* key;
        // The three numbers are the row's key, the new address and the address as read, in this
        // order. Swapping the last two would still compile.
        std::function<short(CAppDatabase&, int, int, int, SEditConflicts*)> link;
    } cases[] = {
        {"person", "Persadr", "pid",
         [](CAppDatabase& on, int row, int id, int read, SEditConflicts* conflicts) {
             // The service is built per call on the database handed in, so one entry can play
             // either workstation.
             return CPersadrService(on).LinkAdresse(row, id, read, conflicts);
         }},
        {"company", "Firmen", "FId",
         [](CAppDatabase& on, int row, int id, int read, SEditConflicts* conflicts) {
             return CFirmenService(on).LinkAdresse(row, id, read, conflicts);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int alt = Adresse("'Alte Str. 1', 'D', '12345', 'Ort'");
        const int umzug = Adresse("'Umzug 2', 'D', '12345', 'Ort'");
        const int getippt = Adresse("'Getippt 3', 'D', '12345', 'Ort'");
        // The tables name their text column differently, Firma1 and Nachname, but both keep the
        // address link in id.
        const int row = Insert(c.table, c.key, std::string(c.table) == "Firmen" ? "Firma1, id" : "Nachname, id",
                               "'Clever', " + std::to_string(alt));
        const auto stored = [&] {
            return Scalar(std::string("SELECT id FROM ") + c.table + " WHERE " + c.key + " = " + std::to_string(row));
        };
        SEditConflicts conflicts;
        ASSERT_EQ(c.link(workstation2.db, row, umzug, alt, &conflicts), 0) << kvtest::Describe(workstation2.db);
        // B still believes in alt while umzug is stored: the call succeeds, names the address and
        // writes nothing.
        ASSERT_EQ(c.link(theDatabase, row, getippt, alt, &conflicts), 0);
        EXPECT_EQ(conflicts.captions, std::vector<std::string>{"Adresse"});
        EXPECT_EQ(stored(), std::to_string(umzug));

        conflicts = {};
        ASSERT_EQ(c.link(theDatabase, row, getippt, umzug, &conflicts), 0);
        EXPECT_TRUE(conflicts.Empty()) << conflicts.Message();
        EXPECT_EQ(stored(), std::to_string(getippt));
        EXPECT_EQ(c.link(theDatabase, row + 100, getippt, umzug, &conflicts), kResultNoData) << "gone";
    }
    workstation2.db.Close();
}

// Tests written with TEST_P run only through an instantiation; without this line none of the above
// would be executed.
KALVOR_INSTANTIATE_ENGINES(PersonServiceTest);

} // namespace
