// The companies on both engines: insurers and other companies are listed apart, a company is found by
// what was typed, the company dialog writes every field while the employer page writes only what it
// showed and the user changed, and failed statements give their code (a failed read during a delete
// names its table and leaves everything as it was).
#include "kalvor/data/FirmenService.h"

#include "data/DataServiceTest.h"

#include <string>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

class FirmenServiceTest : public kvtest::LoggedInTest {
protected:
    std::string FirmaRow(int fid)
    {
        return Row("SELECT Firma1, Firma2, Telefon, Fax, email, id, VGkz FROM Firmen WHERE FId = " + S(fid));
    }

    CFirmenService service;
};

TEST_P(FirmenServiceTest, InsertedCompaniesAreListedByKindAndFoundByWhatWasTyped)
{
    const int adresse = Adresse("'Ring 1', 'D', '50667', 'Köln'");
    int insurer = -1, other = -1, second = -1;
    ASSERT_EQ(service.Insert({.firma1 = "Rheinische", .firma2 = "Leben AG", .telefon = "0221", .vgkz = 3}, &insurer), 0)
        << Describe(theDatabase);
    ASSERT_EQ(service.Insert({.firma1 = "Bäckerei O'Neill", .id = adresse}, &other), 0);
    ASSERT_EQ(service.Insert({.firma1 = "Bäckerei O'Neill", .fax = "0228"}, &second), 0);
    EXPECT_EQ(FirmaRow(insurer), "Rheinische|Leben AG|0221|<NULL>|<NULL>|0|3");
    EXPECT_EQ(FirmaRow(other), "Bäckerei O'Neill|<NULL>|<NULL>|<NULL>|<NULL>|" + S(adresse) + "|0");

    // A company of nothing is not written, unless the employer page insists.
    const std::string before = Count("Firmen");
    int none = -7;
    EXPECT_EQ(service.Insert({.vgkz = 2}, &none), 100);
    EXPECT_EQ(none, -7);
    EXPECT_EQ(Count("Firmen"), before);
    ASSERT_EQ(service.Insert({}, &none, true), 0);
    EXPECT_EQ(FirmaRow(none), "<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|0|0");

    SFirmendaten loaded;
    bool found = false;
    ASSERT_EQ(service.Load(insurer, loaded, &found), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(loaded, (SFirmendaten{.firma1 = "Rheinische", .firma2 = "Leben AG", .telefon = "0221", .vgkz = 3}));
    ASSERT_EQ(service.Load(none + 100, loaded, &found), 0);
    EXPECT_FALSE(found);

    std::vector<SFirmenEintrag> list;
    ASSERT_EQ(service.List(true, list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].fid, insurer);
    EXPECT_EQ(list[0].text, "Rheinische Leben AG");
    list.clear();
    ASSERT_EQ(service.List(false, list), 0);
    EXPECT_EQ(list.size(), 3u);
    list.clear();
    Insert("Firmen", "FId", "FId, Firma1, VGkz", "0, 'Schlüssel null', 0");
    ASSERT_EQ(service.ListAll(list), 0);
    EXPECT_EQ(list.size(), 4u) << "the row with key 0 is left out";
    for (const SFirmenEintrag& entry : list)
        EXPECT_NE(entry.fid, 0) << entry.text;

    const struct {
        SFirmendaten typed;
        int fid;
    } cases[] = {
        {{.firma1 = "Bäckerei O'Neill"}, second},              // the last of several
        {{.firma1 = "Bäckerei O'Neill", .id = adresse}, other}, // the address decides
        {{.firma1 = "Rheinische", .vgkz = 0}, insurer},         // the kind is not compared
        {{.firma1 = "Rheinische", .telefon = "0000"}, 0},
        {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(service.Find(c.typed), c.fid) << c.typed.firma1 << "/" << c.typed.id;
}

TEST_P(FirmenServiceTest, TheDialogAndTheEmployerPageWriteOnlyWhatTheirUserChanged)
{
    const int adresse = Adresse("'Ring 1', 'D', '50667', 'Köln'");
    const int fid = Firma({.firma1 = "Alt", .firma2 = "GmbH", .telefon = "1", .fax = "2", .adresse = adresse, .vgkz = 4});

    // The company dialog: an emptied field becomes NULL; no address keeps the stored one; a field the
    // user left as loaded stays as stored, also when it differs meanwhile (Fax).
    const SFirmendaten loaded{.firma1 = "Alt", .firma2 = "GmbH", .telefon = "1", .fax = "2", .id = adresse, .vgkz = 4};
    ASSERT_TRUE(raw.Exec("UPDATE Firmen SET Fax = 'nebenan' WHERE FId = " + S(fid)));
    SEditConflicts conflicts;
    ASSERT_EQ(service.Update(fid, {.firma1 = "Neu", .telefon = "3", .fax = "2", .vgkz = -1}, loaded, &conflicts), 0)
        << Describe(theDatabase);
    EXPECT_TRUE(conflicts.Empty());
    EXPECT_EQ(FirmaRow(fid), "Neu|<NULL>|3|nebenan|<NULL>|" + S(adresse) + "|0");

    // The employer page showed the company; another workstation changed the phone meanwhile.
    SFirmendaten shown;
    bool found = false;
    ASSERT_EQ(service.Load(fid, shown, &found), 0);
    ASSERT_TRUE(raw.Exec("UPDATE Firmen SET Telefon = 'nebenan', VGkz = 5 WHERE FId = " + S(fid)));
    SFirmendaten now = shown;
    now.firma2 = "KG";
    now.firma1.clear();
    now.vgkz = 0;
    ASSERT_EQ(service.UpdateChanged(fid, now, &shown), 0);
    EXPECT_EQ(FirmaRow(fid), "<NULL>|KG|nebenan|nebenan|<NULL>|" + S(adresse) + "|5");

    // Never shown: only what holds something, never an emptying, and never the address link, which goes
    // only over the link as read.
    const int other = Adresse("'Gasse 2', 'D', '53111', 'Bonn'");
    ASSERT_EQ(service.UpdateChanged(fid, {.firma1 = "Getippt", .id = other}, nullptr), 0);
    EXPECT_EQ(FirmaRow(fid), "Getippt|KG|nebenan|nebenan|<NULL>|" + S(adresse) + "|5");
    EXPECT_EQ(service.UpdateChanged(fid, {}, nullptr), 0) << "nothing to write";

    ASSERT_EQ(service.LinkAdresse(fid, other, adresse, nullptr), 0);
    EXPECT_EQ(Scalar("SELECT id FROM Firmen WHERE FId = " + S(fid)), S(other));
    EXPECT_EQ(service.Update(fid + 100, {.firma1 = "x"}, {}, nullptr), 100);
    EXPECT_EQ(service.UpdateChanged(fid + 100, {.firma1 = "x"}, nullptr), 100);
}

TEST_P(FirmenServiceTest, FailedStatementsGiveTheirCode)
{
    const int fid = Firma({.firma1 = "Alt", .vgkz = 1});
    ASSERT_TRUE(raw.Exec("DROP TABLE Firmen")) << raw.LastError();
    std::vector<SFirmenEintrag> list;
    EXPECT_EQ(service.List(true, list), kResultOdbcError);
    EXPECT_EQ(service.ListAll(list), kResultOdbcError);
    EXPECT_TRUE(list.empty());
    SFirmendaten firma;
    bool found = true;
    EXPECT_EQ(service.Load(fid, firma, &found), kResultOdbcError);
    EXPECT_FALSE(found);
    EXPECT_EQ(service.Find({.firma1 = "Alt"}), -1);

    datatest::ClearBoxes();
    int newFid = -5;
    EXPECT_EQ(service.Insert({.firma1 = "Neu"}, &newFid), kResultOdbcError);
    EXPECT_EQ(newFid, -5);
    EXPECT_EQ(service.Update(fid, {.firma1 = "Neu"}, {}, nullptr), kResultOdbcError);
    EXPECT_EQ(service.UpdateChanged(fid, {.firma1 = "Neu"}, nullptr), kResultOdbcError);
    EXPECT_EQ(service.LinkAdresse(fid, 3, 0, nullptr), kResultOdbcError);
    EXPECT_EQ(datatest::BoxesShown(), 4u) << "each failed write is shown";
}

TEST_P(FirmenServiceTest, ADeleteWhoseReadFailsNamesTheTableAndChangesNothing)
{
    const int fid = Firma({.firma1 = "Versicherer", .vgkz = 1});
    const int contract = Vertrag({.kunde = 1, .vertragsnummer = "V-1", .firma = fid});
    Insert("Persadr", "pid", "Nachname, FId", "'Kontakt', " + S(fid));
    // The employer rows are read after the contact persons and contracts were changed.
    ASSERT_TRUE(raw.Exec("DROP TABLE Arbeitgeber")) << raw.LastError();

    std::string failedRead;
    EXPECT_EQ(service.Delete(fid, 0, &failedRead), kResultOdbcError);
    EXPECT_EQ(failedRead, "Arbeitgeber");
    EXPECT_EQ(Count("Firmen WHERE FId = " + S(fid)), "1");
    EXPECT_EQ(Scalar("SELECT FiD FROM Vertragsdaten WHERE VtId = " + S(contract)), S(fid));
    EXPECT_EQ(Count("Persadr WHERE FId = " + S(fid)), "1");
}

KALVOR_INSTANTIATE_ENGINES(FirmenServiceTest);

} // namespace
