// The checks that rows refer to a key before a delete, or before a contract gets a record, on both
// engines: with the referring table watched and its rows hidden from the user, each check still finds
// them, and nothing is deleted or offered twice.
#include "kalvor/data/HierarchienService.h"
#include "kalvor/data/ProdukteService.h"
#include "kalvor/data/VertragsdatenService.h"

#include "data/DataServiceTest.h"

#include "dblib/SQLDatabaseSec.h"

#include <string>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

class HiddenReferencesTest : public kvtest::LoggedInTest {
protected:
    // Puts table under watch: the user may insert, and read, change and delete only the rows of the
    // keys shown; the others are hidden from him. Takes effect at the next LogIn.
    void ShowOnly(const std::string& table, const std::string& key, const std::vector<int>& shown)
    {
        ASSERT_EQ(WatchTable(admin, table, key), 0) << Describe(admin);
        const std::string rights = "Sec_" + table;
        Insert(rights, "Index_Sec" + table, "RefIndex, UID, Rechte", "-1, " + S(user.uid) + ", 'rwdn'");
        for (int row : shown)
            Insert(rights, "Index_Sec" + table, "RefIndex, UID, Rechte", S(row) + ", " + S(user.uid) + ", 'rwd'");
    }
};

TEST_P(HiddenReferencesTest, AProductUsedOnlyByAHiddenContractIsNotDeleted)
{
    const int benutzt = Produkt({.produkt = "Benutzt"});
    const int sichtbar = Vertrag({.vertragsnummer = "V-1"});
    Vertrag({.vertragsnummer = "V-2", .produkt = benutzt});
    ShowOnly("Vertragsdaten", "VtId", {sichtbar});
    LogIn();

    bool inUse = false;
    CProdukteService service;
    ASSERT_EQ(service.Delete(benutzt, &inUse), 0) << Describe(theDatabase);
    EXPECT_TRUE(inUse);
    EXPECT_EQ(Count("Produkte WHERE iSpId = " + S(benutzt)), "1");
}

TEST_P(HiddenReferencesTest, ALevelNamedOnlyByHiddenRecordsAndAdvisersIsInUse)
{
    const int stufe = Insert("Hierarchien", "HrId", "Bezeichnung", "'Agent'");
    const int sichtbarerBerater = Betreuer({.name = "Sichtbar"});
    Betreuer({.hierarchie = stufe, .name = "Verborgen"});
    Provision({.betreuer = sichtbarerBerater, .hierarchie = stufe});
    ShowOnly("Betreuer", "BeId", {sichtbarerBerater});
    ShowOnly("Provisionen", "PvId", {});
    LogIn();

    SHierarchieVerwendung used;
    CHierarchienService service;
    ASSERT_EQ(service.Verwendung(stufe, -1, &used), 0) << Describe(theDatabase);
    EXPECT_TRUE(used.provisionen);
    EXPECT_TRUE(used.betreuer);
}

TEST_P(HiddenReferencesTest, AContractWhoseRecordIsHiddenIsNotOfferedAgain)
{
    const int roth = Betreuer({.name = "Roth"}), abel = Betreuer({.name = "Abel"});
    const int verborgen = Vertrag({.vertragsnummer = "A-1", .betreuer = roth});
    const int ohne = Vertrag({.vertragsnummer = "B-2", .betreuer = roth});
    const int sichtbar = Vertrag({.vertragsnummer = "C-3", .betreuer = roth});
    Provision({.vertrag = verborgen, .betreuer = roth});
    Provision({.vertrag = ohne, .betreuer = abel}); // hidden too, but another adviser's
    const int gezeigt = Provision({.vertrag = sichtbar, .betreuer = roth});
    ShowOnly("Provisionen", "PvId", {gezeigt});
    LogIn();

    CVertragsdatenService service;
    std::vector<SProvisionsVertrag> rows;
    ASSERT_EQ(service.VertraegeFuerProvision(roth, rows), 0) << Describe(theDatabase);
    std::string offered;
    for (const SProvisionsVertrag& row : rows)
        offered += row.hatProvision ? "" : row.vertragsnummer + " ";
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(offered, "B-2 ");

    // Without an adviser a record of anybody counts, the hidden ones too.
    ASSERT_EQ(service.VertraegeFuerProvision(-1, rows), 0) << Describe(theDatabase);
    offered.clear();
    for (const SProvisionsVertrag& row : rows)
        offered += row.hatProvision ? "" : row.vertragsnummer + " ";
    EXPECT_EQ(offered, "");
}

KALVOR_INSTANTIATE_ENGINES(HiddenReferencesTest);

} // namespace
