// A service names the table of a failed call, for the window's error box, on both engines: each case breaks
// the table (or one column of it) that the call needs, and the call's failure must name that table, or the
// read group or name the windows have always shown for it.
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/AngehoerigeService.h"
#include "kalvor/data/ArbeitgeberService.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/LineRowService.h"
#include "kalvor/data/MitversicherteService.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/data/PostausgangService.h"
#include "kalvor/data/ProdukteService.h"
#include "kalvor/data/ReferenzlistenService.h"
#include "kalvor/data/VStatiService.h"
#include "kalvor/data/VertragsdatenService.h"

#include "fixtures/CustomersFixture.h"

#include <functional>
#include <string>

namespace {

using customerstest::CustomersTest;

class FailedTableTest : public CustomersTest {};

// Runs a call on a service of its own and hands back the call's code and the service's failure.
template <class Service, class Call>
std::function<SDataFailure()> On(Call call)
{
    return [call] {
        Service service;
        const short code = call(service);
        SDataFailure failure = service.LastFailure();
        EXPECT_EQ(failure.code, code) << "the failure keeps the call's code";
        return failure;
    };
}

TEST_P(FailedTableTest, AFailedReadOrWriteNamesItsTable)
{
    bool found = false;
    const struct {
        const char* table;
        const char* column; // the column taken away; nullptr: the whole table
        std::function<SDataFailure()> call;
        const char* named;
    } cases[] = {
        {"Kunden", nullptr, On<CKundenService>([&](auto& s) { SKunde k; return s.LoadKunde(1, k, &found); }),
         "Kunden"},
        {"Kunden", "Kundennr", On<CKundenService>([](auto& s) { CString n; return s.LoadKundennr(1, &n); }),
         "Kunden"},
        {"Kunden", nullptr,
         On<CKundenService>([](auto& s) { return s.UpdateKunde(1, SKunde{.pid = 1, .beruf = "Bäcker"}, nullptr); }),
         "Kunden"},
        {"Persadr", nullptr,
         On<CPersadrService>([](auto& s) { std::vector<SPersonEintrag> r; return s.ListPersonen(-1, r); }),
         "Persadr"},
        {"Persadr", "Handy", On<CPersadrService>([&](auto& s) { SPerson p; return s.Load(1, p, &found); }),
         "Persadr"},
        {"Mitversicherte", nullptr,
         On<CMitversicherteService>([&](auto& s) { int m = 0, p = 0; return s.Find(1, -1, &found, &m, &p); }),
         "Mitversicherte"},
        {"Arbeitsverhaeltnis", nullptr,
         On<CReferenzlistenService>([](auto& s) { std::vector<SReferenzEintrag> r; return s.Arbeitsverhaeltnisse(r); }),
         "Arbeitsverhaeltnis"},
        {"Angehoerige", nullptr, On<CAngehoerigeService>([](auto& s) {
             long key = -1;
             return s.Insert({{"PartnerName"}}, SAngehoerige{.values = {"Meier"}}, &key);
         }),
         "Angehoerige"},
        {"Arbeitgeber", nullptr,
         On<CArbeitgeberService>([](auto& s) { int a = -1; return s.FindArbeitgeber(1, -1, &a, nullptr); }),
         "Arbeitgeber"},
        {"Firmen", nullptr, On<CFirmenService>([](auto& s) { std::vector<SFirmenEintrag> r; return s.ListAll(r); }),
         "Firmen"},
        {"Vertragsdaten", nullptr,
         On<CVertragsdatenService>([](auto& s) { int vtId = -1; return s.Insert(SVertrag{.kdId = 1}, &vtId); }),
         "Vertragsdaten"},
        {"Produkte", nullptr, On<CProdukteService>([](auto& s) { std::vector<SProdukt> r; return s.List(r); }),
         "Produkte"},
        // The contract windows have always named the status list by its key.
        {"VStati", nullptr, On<CVStatiService>([](auto& s) { std::vector<SReferenzEintrag> r; return s.List(r); }),
         "VStId"},
        {"Adressen", nullptr, On<CAdressenService>([&](auto& s) { SAdresse a; return s.Load(1, a, &found); }),
         "Adressen"},
        {"Kundeninfo", nullptr, On<CPostausgangService>([](auto& s) {
             int key = -1;
             return s.Insert(SPostausgang{.kundennr = "1001", .stichwort = "Antrag"}, &key);
         }),
         "Kundeninfo"},
    };
    for (const auto& c : cases) {
        // The table or column is renamed out of the way and back, so that each case finds the others intact.
        const std::string table = c.table;
        const std::string away = c.column ? "ALTER TABLE " + table + " RENAME COLUMN " + c.column + " TO Weg"
                                          : "ALTER TABLE " + table + " RENAME TO Weg";
        const std::string back = c.column ? "ALTER TABLE " + table + " RENAME COLUMN Weg TO " + c.column
                                          : "ALTER TABLE Weg RENAME TO " + table;
        SCOPED_TRACE(away);
        ASSERT_TRUE(raw.Exec(away)) << raw.LastError();
        const SDataFailure failure = c.call();
        ASSERT_TRUE(raw.Exec(back)) << raw.LastError();
        EXPECT_NE(failure.code, kResultOk);
        EXPECT_EQ(failure.table, c.named);
    }
}

TEST_P(FailedTableTest, ALineTableNamesTheReadGroupThatFailed)
{
    const int key = Insert("Haftpflicht", "iHaId", "iVtId", "5");
    ASSERT_TRUE(raw.Exec("ALTER TABLE Haftpflicht RENAME COLUMN Kundennr TO Weg")) << raw.LastError();
    CLineRowService service("Haftpflicht");
    bool found = false;
    int foundKey = -1;
    ASSERT_EQ(service.Find(5, &found, &foundKey), kResultOk);
    EXPECT_EQ(service.LastFailure().table, "Haftpflicht");

    const struct {
        int group;
        const char* table;
    } cases[] = {{1, "Haftpflicht"}, {2, "Haftpflicht Teil 2"}, {3, "Haftpflicht Teil 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        LineCells cells = {{"Kundennr", SRowValue::Null(ERowValue::Text)}};
        EXPECT_NE(service.Load(key, cells, &found, c.group), kResultOk);
        EXPECT_EQ(service.LastFailure().table, c.table);
    }
}

TEST_P(FailedTableTest, ASucceedingCallNamesItsTableInPlaceOfAnEarlierFailure)
{
    // A window that finds a successful insert wanting (no new key) names the table as well.
    CKundenService service;
    SKunde kunde;
    bool found = false;
    ASSERT_TRUE(raw.Exec("ALTER TABLE Kunden RENAME COLUMN Beruf TO Weg")) << raw.LastError();
    ASSERT_NE(service.LoadKunde(1, kunde, &found), kResultOk);
    long kdId = -1;
    ASSERT_EQ(service.InsertKunde(SKunde{.pid = userPid, .kundennr = "1001"}, &kdId), kResultOk)
        << customerstest::Describe(theDatabase);
    EXPECT_EQ(service.LastFailure().code, kResultOk);
    EXPECT_EQ(service.LastFailure().table, "Kunden");
}

KALVOR_INSTANTIATE_ENGINES(FailedTableTest);

} // namespace
