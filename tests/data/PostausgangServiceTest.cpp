// The outgoing-mail entries on both engines: an insert stores what was entered and nothing for a day
// alone; an update writes every column when nothing was loaded (keys of nothing as -1) and otherwise only
// what differs from what was loaded (a key that was none and still is, not at all).
#include "kalvor/data/KundenService.h"
#include "kalvor/data/PostausgangService.h"

#include "fixtures/CustomersFixture.h"

#include <string>

namespace {

using customerstest::CustomersTest;

class PostausgangServiceTest : public CustomersTest {
protected:
    std::string Entry(int kdIn)
    {
        return Row("SELECT KundenNr, id, pid, fid, wid, Stichwort, Bemerkung FROM Kundeninfo WHERE KdIn = " +
                   std::to_string(kdIn));
    }

    CPostausgangService service;
};

TEST_P(PostausgangServiceTest, InsertStoresWhatWasEnteredAndLoadReadsItBack)
{
    SPostausgang entry;
    entry.ausgang = COleDateTime(2030, 2, 1, 0, 0, 0);
    int kdIn = -5;
    EXPECT_EQ(service.Insert(entry, &kdIn), 100) << "a day alone is no letter";
    EXPECT_EQ(kdIn, -5);
    EXPECT_EQ(Count("Kundeninfo"), "0");

    entry.kundennr = "100";
    entry.pid = 7;
    entry.fid = -1;
    entry.bemerkung = "Frist 'sofort'";
    ASSERT_EQ(service.Insert(entry, &kdIn), 0) << customerstest::Describe(theDatabase);
    ASSERT_GT(kdIn, 0);
    EXPECT_EQ(Entry(kdIn), "100|0|7|0|0|<NULL>|Frist 'sofort'");
    EXPECT_EQ(Scalar("SELECT Ausgang FROM Kundeninfo").substr(0, 10), "2030-02-01");

    SPostausgang loaded;
    bool found = false;
    ASSERT_EQ(service.Load(kdIn, loaded, &found), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(loaded.kundennr, "100");
    EXPECT_EQ(loaded.pid, 7);
    EXPECT_EQ(loaded.fid, 0);
    EXPECT_EQ(loaded.bemerkung, "Frist 'sofort'");
    EXPECT_EQ(loaded.ausgang, entry.ausgang);

    const int kdId = Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(Person("Hans", "Meier")) + ", '4711'");
    // The entry dialog books under the customer's number as it is now.
    CString nummer = "alt";
    bool exists = false;
    EXPECT_EQ(CKundenService().LoadKundennr(kdId, &nummer, &exists), 0);
    EXPECT_EQ(nummer, "4711");
    EXPECT_TRUE(exists);
    // A customer deleted meanwhile: the dialog keeps the number the entry was stored with.
    EXPECT_EQ(CKundenService().LoadKundennr(kdId + 1000, &nummer, &exists), 0);
    EXPECT_FALSE(exists);
}

TEST_P(PostausgangServiceTest, UpdateWritesEverythingOrOnlyWhatDiffersFromTheLoadedEntry)
{
    // A link is stored only to an address that is there.
    const std::string a = std::to_string(Adresse("'Weg 5', 'D', '12345', 'Ort'"));
    const int kdIn = Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort, Bemerkung, Ausgang",
                            "'100', " + a + ", 6, 'Angebot', 'alt', '2020-05-04 00:00:00'");
    SPostausgang loaded;
    bool found = false;
    ASSERT_EQ(service.Load(kdIn, loaded, &found), 0);

    // Another workstation changes the remark meanwhile; this one changes the keyword only.
    ASSERT_TRUE(raw.Exec("UPDATE Kundeninfo SET Bemerkung = 'von nebenan' WHERE KdIn = " + std::to_string(kdIn)));
    SPostausgang now = loaded;
    now.stichwort = "";
    EXPECT_EQ(service.Update(kdIn, now, &loaded), 0);
    EXPECT_EQ(Entry(kdIn), "100|" + a + "|6|0|0|<NULL>|von nebenan")
        << "a key that was none and is none is not written";
    // A key taken away is written as -1.
    loaded = now;
    loaded.bemerkung = "von nebenan";
    now = loaded;
    now.pid = 0;
    EXPECT_EQ(service.Update(kdIn, now, &loaded), 0);
    EXPECT_EQ(Entry(kdIn), "100|" + a + "|-1|0|0|<NULL>|von nebenan");
    EXPECT_EQ(Scalar("SELECT Ausgang FROM Kundeninfo").substr(0, 10), "2020-05-04");

    // Without a loaded entry every value is written.
    now.pid = -1;
    EXPECT_EQ(service.Update(kdIn, now, nullptr), 0);
    EXPECT_EQ(Entry(kdIn), "100|" + a + "|-1|-1|-1|<NULL>|von nebenan");

    ASSERT_EQ(service.Delete(kdIn), 0);
    EXPECT_EQ(service.Update(kdIn, now, &now), 100) << "gone, though nothing was to be written";
    EXPECT_EQ(service.Update(kdIn, now, nullptr), 100);
    EXPECT_EQ(service.Delete(kdIn), 100);
}

KALVOR_INSTANTIATE_ENGINES(PostausgangServiceTest);

} // namespace
