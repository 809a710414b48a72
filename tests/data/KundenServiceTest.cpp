// The customer side's services on both engines: the customer row as the data page saves it (also from
// two workstations at once), the keys of its contracts, the outgoing-mail list and the relatives row.
#include "kalvor/data/AngehoerigeService.h"
#include "kalvor/data/ArbeitgeberService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/KundeninfoService.h"
#include "kalvor/data/VertragsdatenService.h"

#include "platform/TextFormat.h"

#include "fixtures/SecondWorkstation.h"
#include "fixtures/CustomersFixture.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

using customerstest::CustomersTest;
using kvtest::Describe;

class KundenServiceTest : public CustomersTest {
protected:
    std::string KundeRowText(int kdId)
    {
        return Row("SELECT pid, Kundennr, Beruf, Kontonr, BLZ, Familienstand, BeId, Geburtsdatum FROM Kunden WHERE KdId = " +
                   std::to_string(kdId));
    }
};

TEST_P(KundenServiceTest, InsertLoadAndUpdateKeepEveryColumn)
{
    const int pid = Person("Hans", "O'Neill");
    const int beId = Insert("Betreuer", "BeId", "pid, Name", std::to_string(pid) + ", 'Beraterin'");
    CKundenService service;
    SKunde kunde{.pid = pid, .kundennr = "4711", .beruf = "Bäcker", .kontonr = "12'34", .familienstand = "ledig",
                 .beId = beId};
    kunde.geburtsdatum = "02.03.1970";
    long kdId = -1;
    ASSERT_EQ(service.InsertKunde(kunde, &kdId), 0);
    ASSERT_GT(kdId, 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Kunden WHERE BLZ IS NULL AND COALESCE(StId, 0) = 0 AND KdId = " + std::to_string(kdId)), "1")
        << "empty texts and unchosen entries are not written";

    SKunde loaded;
    bool found = false;
    ASSERT_EQ(service.LoadKunde(static_cast<int>(kdId), loaded, &found), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(loaded, kunde);

    bool taken = false;
    EXPECT_EQ(service.NumberTaken("4711", -1, &taken), 0);
    EXPECT_TRUE(taken);
    EXPECT_EQ(service.NumberTaken("4711", static_cast<int>(kdId), &taken), 0);
    EXPECT_FALSE(taken) << "his own number is not taken by another";

    SKunde now = loaded;
    now.beruf.clear();
    now.blz = "100";
    now.geburtsdatum.clear();
    EXPECT_EQ(service.UpdateKunde(static_cast<int>(kdId), now, &loaded), 0);
    ASSERT_EQ(service.LoadKunde(static_cast<int>(kdId), loaded, &found), 0);
    EXPECT_EQ(loaded, now);

    EXPECT_EQ(service.UpdateKunde(static_cast<int>(kdId) + 100, now, &loaded), 100)
        << "nothing changed, yet a customer deleted meanwhile is told apart";
    now.beruf = "Koch";
    EXPECT_EQ(service.UpdateKunde(static_cast<int>(kdId) + 100, now, &loaded), 100);
}

// Two workstations have the same customer open. Each writes only what its user changed: both changes
// stay. The same field changed on both keeps the earlier write, and the later one is told by the field's
// caption.
TEST_P(KundenServiceTest, TwoConnectionsChangingDifferentFieldsBothKeepTheirChange)
{
    const int pid = Person("Eva", "Roth");
    const int kdId = Insert("Kunden", "KdId", "pid, Kundennr, Beruf, Kontonr", std::to_string(pid) + ", '1000', 'Alt', '111'");

    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    CAppDatabase& second = workstation2.db;

    CKundenService a;
    CKundenService b(second);
    SKunde loadedA, loadedB;
    bool found = false;
    ASSERT_EQ(a.LoadKunde(kdId, loadedA, &found), 0);
    ASSERT_EQ(b.LoadKunde(kdId, loadedB, &found), 0);

    SKunde nowA = loadedA;
    nowA.beruf = "Neu von A";
    SKunde nowB = loadedB;
    nowB.kontonr = "222";
    EXPECT_EQ(a.UpdateKunde(kdId, nowA, &loadedA), 0);
    EXPECT_EQ(b.UpdateKunde(kdId, nowB, &loadedB), 0) << Describe(second);
    EXPECT_EQ(Row("SELECT Beruf, Kontonr FROM Kunden WHERE KdId = " + std::to_string(kdId)), "Neu von A|222");

    loadedA = nowA;
    loadedB = nowB;
    nowA.blz = "A";
    nowB.blz = "B";
    SEditConflicts conflicts;
    EXPECT_EQ(a.UpdateKunde(kdId, nowA, &loadedA, &conflicts), 0);
    EXPECT_EQ(b.UpdateKunde(kdId, nowB, &loadedB, &conflicts), 0);
    EXPECT_EQ(conflicts.captions, std::vector<std::string>{"BLZ"});
    EXPECT_EQ(Row("SELECT Beruf, Kontonr, BLZ FROM Kunden WHERE KdId = " + std::to_string(kdId)), "Neu von A|222|A");
    second.Close();
}

TEST_P(KundenServiceTest, ListsAndLinksOfCustomers)
{
    const int eva = Person("Eva", "Roth");
    const int hans = Person("Hans", "Meier");
    const int first = Insert("Kunden", "KdId", "pid, Kundennr, AnId", std::to_string(eva) + ", '1', 7");
    const int second = Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(hans) + ", '2'");
    Insert("Kunden", "KdId", "pid", "0");
    CKundenService service;

    CKundenListe list;
    ASSERT_EQ(service.ListKunden(&list), 0);
    ASSERT_EQ(list.size(), 2u) << "a customer without a person is not listed";
    EXPECT_EQ(list[0].kdId, first);
    EXPECT_EQ(std::string(list[1].vorname) + " " + std::string(list[1].nachname), "Hans Meier");

    SKundeLinks links;
    bool found = false;
    ASSERT_EQ(service.LoadLinks(first, &links, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(links.anId, 7);
    EXPECT_EQ(links.pid, eva);
    std::vector<int> customers;
    ASSERT_EQ(service.KundenOfPerson(hans, &customers), 0);
    EXPECT_EQ(customers, std::vector<int>{second});
    CString number;
    ASSERT_EQ(service.LoadKundennr(second, &number), 0);
    EXPECT_EQ(number.Str(), "2");
    EXPECT_EQ(service.LinkAngehoerige(second, 9, 0), 0);
    EXPECT_EQ(Scalar("SELECT AnId FROM Kunden WHERE KdId = " + std::to_string(second)), "9");
}

// The list's next look finds every customer another workstation made, changed or deleted since its horizon,
// however the writers' transactions overlap the reads: a change begun before a look and committed after it
// is found by the look after that, also when a later transaction committed first (where writers run side
// by side; the embedded engine lets one writer at a time). A look may bring unchanged customers again (a
// server's horizon stays below every transaction still running, other databases' too), never a change
// that is not committed. A customer no longer listed (deleted, or his person gone) comes without a row.
TEST_P(KundenServiceTest, EveryChangeIsFoundByTheNextLookWhateverOrderItCommitsIn)
{
    const int eva = Person("Eva", "Roth");
    const int hans = Person("Hans", "Meier");
    const int otto = Person("Otto", "Berg");
    const long roth = Insert("Kunden", "KdId", "pid, Kundennr", S(eva) + ", '1'");
    const long meier = Insert("Kunden", "KdId", "pid, Kundennr", S(hans) + ", '2'");
    const long berg = Insert("Kunden", "KdId", "pid, Kundennr", S(otto) + ", '3'");
    const long bergAlso = Insert("Kunden", "KdId", "pid, Kundennr", S(otto) + ", '4'");
    CKundenService service;
    std::vector<long> changed;
    std::set<std::string> lines;
    const auto look = [&](long long since) {
        CKundenListe list;
        ASSERT_EQ(service.ListKundenChanges(since, &changed, &list), 0);
        lines.clear();
        for (size_t i = 0; i < list.size(); ++i)
            lines.insert(S(list[i].kdId) + " " + std::string(list[i].vorname) + " " + std::string(list[i].nachname));
        EXPECT_TRUE(std::is_sorted(changed.begin(), changed.end()) &&
                    std::adjacent_find(changed.begin(), changed.end()) == changed.end())
            << "each key once";
    };
    const auto changedHas = [&](long kdId) { return std::binary_search(changed.begin(), changed.end(), kdId); };
    long long first = -1, second = -1;
    ASSERT_EQ(service.ReadKundenHorizont(&first), 0);

    kvtest::RawConnection slow(db);
    ASSERT_TRUE(slow.Exec("BEGIN")) << slow.LastError();
    ASSERT_TRUE(slow.Exec("UPDATE Persadr SET Vorname = 'Eva-Maria' WHERE pid = " + S(eva))) << slow.LastError();
    long meanwhile = 0;
    if (GetParam() == kvtest::Engine::PostgreSQL)
        meanwhile = Insert("Kunden", "KdId", "pid, Kundennr", S(hans) + ", '5'");
    ASSERT_EQ(service.ReadKundenHorizont(&second), 0);
    look(first);
    EXPECT_TRUE(meanwhile == 0 || lines.count(S(meanwhile) + " Hans Meier")) << "committed meanwhile";
    EXPECT_FALSE(lines.count(S(roth) + " Eva-Maria Roth")) << "not committed";

    ASSERT_TRUE(slow.Exec("COMMIT")) << slow.LastError();
    // A name that differs in case only is a change too.
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Nachname = 'meier' WHERE pid = " + S(hans)));
    ASSERT_TRUE(raw.Exec("DELETE FROM Kunden WHERE KdId = " + S(berg)));
    ASSERT_TRUE(raw.Exec("DELETE FROM Persadr WHERE pid = " + S(otto)));
    look(second);
    for (const long kdId : {roth, meier, berg, bergAlso})
        EXPECT_TRUE(changedHas(kdId)) << kdId;
    std::set<std::string> expected{S(roth) + " Eva-Maria Roth", S(meier) + " Hans meier"};
    if (meanwhile > 0)
        expected.insert(S(meanwhile) + " Hans meier");
    EXPECT_EQ(lines, expected);
}

// A list's look at the changes since its whole read, after another workstation made a customer, renamed
// one, deleted one and took another's person: the changed keys, the rows of those still listed with their
// new names, the others as gone, and the stand moved on (the next look finds nothing). Without a read to go
// on from, or with more changes than the list puts in place, the list is told to read all.
TEST_P(KundenServiceTest, AListsLookTellsTheChangedRowsAndTheGoneKeys)
{
    const int eva = Person("Eva", "Roth");
    const int otto = Person("Otto", "Berg");
    const long roth = Insert("Kunden", "KdId", "pid, Kundennr", S(eva) + ", '1'");
    const long berg = Insert("Kunden", "KdId", "pid, Kundennr", S(otto) + ", '2'");
    const long kept = Insert("Kunden", "KdId", "pid, Kundennr", S(Person("Hans", "Meier")) + ", '3'");
    const long deleted = Insert("Kunden", "KdId", "pid, Kundennr", S(Person("Ida", "Kurz")) + ", '4'");
    CKundenService service;
    SKundenlisteStand stand;
    SKundenlisteChanges changes;
    EXPECT_FALSE(service.ListKundenlisteChanges(&stand, 10, &changes)) << "no read to go on from";
    ASSERT_EQ(service.ReadKundenHorizont(&stand.horizon), 0);

    const long made = Insert("Kunden", "KdId", "pid, Kundennr", S(Person("Anna", "Zander")) + ", '5'");
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Nachname = 'Abel' WHERE pid = " + S(eva)));
    ASSERT_TRUE(raw.Exec("DELETE FROM Kunden WHERE KdId = " + S(deleted)));
    ASSERT_TRUE(raw.Exec("DELETE FROM Persadr WHERE pid = " + S(otto)));
    const long long before = stand.horizon;
    EXPECT_FALSE(service.ListKundenlisteChanges(&stand, 3, &changes)) << "more than the list puts in place";
    EXPECT_EQ(stand.horizon, before);

    ASSERT_TRUE(service.ListKundenlisteChanges(&stand, 10, &changes));
    EXPECT_EQ(changes.changed, (std::vector<long>{roth, berg, deleted, made}));
    std::vector<std::string> rows;
    for (size_t i = 0; i < changes.rows.size(); ++i)
        rows.push_back(S(changes.rows[i].kdId) + " " + std::string(changes.rows[i].vorname) + " " +
                       std::string(changes.rows[i].nachname));
    EXPECT_EQ(rows, (std::vector<std::string>{S(roth) + " Eva Abel", S(made) + " Anna Zander"}));
    EXPECT_EQ(changes.gone, (std::vector<long>{berg, deleted}));
    EXPECT_FALSE(std::binary_search(changes.changed.begin(), changes.changed.end(), kept));

    // The next look goes on from this one.
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Vorname = 'Johann' WHERE Vorname = 'Hans'"));
    ASSERT_TRUE(service.ListKundenlisteChanges(&stand, 10, &changes));
    EXPECT_TRUE(std::binary_search(changes.changed.begin(), changes.changed.end(), kept));
    // A server's horizon may stay below transactions of other databases and bring a change again.
    if (GetParam() == kvtest::Engine::SQLite)
        EXPECT_EQ(changes.changed, std::vector<long>{kept});
}

// A customer's links to his relatives row and to his employer row, written by two workstations that both
// read them: a link is written only where it changes and only over the link as read; one the other
// workstation changed meanwhile stays and is named; an untouched link is neither written nor named.
TEST_P(KundenServiceTest, ALinkIsWrittenOnlyWhenChangedAndOverWhatWasRead)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    using Link = std::function<short(CAppDatabase&, int kdId, int now, int loaded, SEditConflicts*)>;
    const struct {
        const char* column;
        Link link;
        const char* caption;
    } links[] = {
        {"AnId",
         [](CAppDatabase& on, int kdId, int now, int loaded, SEditConflicts* conflicts) {
             return CKundenService(on).LinkAngehoerige(kdId, now, loaded, conflicts);
         },
         "Angeh\u00F6rige"},
        {"AgId",
         [](CAppDatabase& on, int kdId, int now, int loaded, SEditConflicts* conflicts) {
             return CArbeitgeberService(on).LinkKunde(kdId, now, loaded, conflicts);
         },
         "Arbeitgeber"},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.column);
        const int kdId = Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(Person("Eva", "Roth")) + ", '1'");
        const auto stored = [&] { return Scalar(std::string("SELECT ") + l.column + " FROM Kunden WHERE KdId = " + std::to_string(kdId)); };
        SEditConflicts conflicts;
        // Both read no link; this workstation links 5, the other one, which read 5 by then, 7.
        ASSERT_EQ(l.link(theDatabase, kdId, 5, 0, &conflicts), 0) << Describe(theDatabase);
        ASSERT_EQ(l.link(workstation2.db, kdId, 7, 5, &conflicts), 0) << Describe(workstation2.db);
        EXPECT_EQ(stored(), "7");
        EXPECT_TRUE(conflicts.Empty());
        // This one, still at 5, keeps its link: nothing written, nothing named.
        ASSERT_EQ(l.link(theDatabase, kdId, 5, 5, &conflicts), 0);
        EXPECT_EQ(stored(), "7");
        EXPECT_TRUE(conflicts.Empty());
        // ... or changes it to 9: the other's 7 stays, and the field is named.
        ASSERT_EQ(l.link(theDatabase, kdId, 9, 5, &conflicts), 0);
        EXPECT_EQ(stored(), "7");
        EXPECT_EQ(conflicts.captions, std::vector<std::string>{l.caption});
        // A customer deleted meanwhile is told apart.
        ASSERT_TRUE(raw.Exec("DELETE FROM Kunden WHERE KdId = " + std::to_string(kdId)));
        EXPECT_EQ(l.link(theDatabase, kdId, 9, 7, nullptr), 100);
    }
}

TEST_P(KundenServiceTest, TheKeysOfACustomersContracts)
{
    const int kdId = Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(Person("Eva", "Roth")) + ", '1'");
    const int first = Vertrag({.kunde = kdId, .vertragsnummer = "V-1"});
    const int second = Vertrag({.kunde = kdId, .vertragsnummer = "V-2"});
    Vertrag({.kunde = 0, .vertragsnummer = "fremd"});

    std::vector<long> keys;
    ASSERT_EQ(CVertragsdatenService().VertraegeOfKunde(kdId, &keys), 0);
    EXPECT_EQ(keys, (std::vector<long>{first, second}));
}

TEST_P(KundenServiceTest, OutgoingMailOfOneCustomerOrAll)
{
    const int pid = Insert("Persadr", "pid", "Nachname, Namenszusatz", "'Roth', 'von'");
    const int firma = Firma({.firma1 = "Maklerhaus"});
    const int his = Insert("Kundeninfo", "KdIn", "KundenNr, Stichwort, pid, fid", "'O''1', 'Brief', " +
                                                                                 std::to_string(pid) + ", " + std::to_string(firma));
    Insert("Kundeninfo", "KdIn", "KundenNr, Stichwort", "'2', 'Fax'");
    CKundeninfoService service;

    const std::string number = "O'1";
    std::vector<SKundeninfoZeile> rows;
    ASSERT_EQ(service.ListEntries(&number, &rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kdIn, his);
    EXPECT_EQ(rows[0].stichwort + "|" + rows[0].firma + "|" + rows[0].namenszusatz + "|" + rows[0].nachname,
              "Brief|Maklerhaus|von|Roth");
    ASSERT_EQ(service.ListEntries(nullptr, &rows), 0);
    EXPECT_EQ(rows.size(), 2u);

    EXPECT_EQ(service.DeleteEntry(his), 0);
    EXPECT_EQ(Count("Kundeninfo"), "1");
}

TEST_P(KundenServiceTest, RelativesRowWritesOnlyWhatChanged)
{
    const std::vector<SAngehoerigeSpalte> columns = {{"PartnerName"}, {"PartnerVorname"}, {"PartnerGeburtstag", true}};
    CAngehoerigeService service;
    SAngehoerige row{{"Roth", "", "01.02.1970"}, 3};
    EXPECT_FALSE(CAngehoerigeService::Writes(columns, SAngehoerige{{"", "", ""}, 0}, nullptr));
    long anId = -1;
    ASSERT_EQ(service.Insert(columns, row, &anId), 0);
    ASSERT_GT(anId, 0);

    std::vector<std::string> texts;
    std::vector<COleDateTime> dates;
    long abId = 0;
    bool found = false;
    ASSERT_EQ(service.Load(static_cast<int>(anId), columns, &texts, &dates, &abId, &found), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(texts[0], "Roth");
    EXPECT_EQ(DateToStr(dates[2]).Str(), "01.02.1970");
    EXPECT_EQ(abId, 3);

    // Another workstation changes the first name meanwhile; this one the surname: both stay.
    raw.Exec("UPDATE Angehoerige SET PartnerVorname = 'Eva' WHERE AnId = " + std::to_string(anId));
    SAngehoerige now = row;
    now.values[0] = "Rot";
    EXPECT_TRUE(CAngehoerigeService::Writes(columns, now, &row));
    EXPECT_EQ(service.Update(static_cast<int>(anId), columns, now, row), 0);
    EXPECT_EQ(Row("SELECT PartnerName, PartnerVorname, AbId FROM Angehoerige WHERE AnId = " + std::to_string(anId)),
              "Rot|Eva|3");
    EXPECT_EQ(service.Update(static_cast<int>(anId) + 50, columns, SAngehoerige{{"X", "", ""}, 3}, row), 100);
}

TEST_P(KundenServiceTest, TheCustomerNumberOfAPerson)
{
    const int hans = Person("Hans", "Meier");
    const int eva = Person("Eva", "Roth");
    const int ohne = Person("Otto", "Ohne");
    Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(hans) + ", '4711'");
    Insert("Kunden", "KdId", "pid", std::to_string(eva));
    CKundenService service;
    const struct {
        const char* name;
        int pid;
        const char* expected;
    } cases[] = {
        {"a customer", hans, "4711"},
        {"a customer without number", eva, ""},
        {"a person who is no customer", ohne, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CString number = "alt";
        ASSERT_EQ(service.LoadKundennrOfPerson(c.pid, &number), 0) << Describe(theDatabase);
        EXPECT_EQ(number.Str(), c.expected);
    }

    // A database that cannot be read: the code of the failed read, and no number.
    CSQLDatabase unconnected;
    CAppDatabase failing(&unconnected);
    CString number = "alt";
    EXPECT_NE(CKundenService(failing).LoadKundennrOfPerson(hans, &number), 0);
    EXPECT_TRUE(number.IsEmpty());
}

KALVOR_INSTANTIATE_ENGINES(KundenServiceTest);

} // namespace
