// The windows' saves of a row their user edited, service by service, on both engines with two
// workstations (two connections) on one row that both loaded: edits of different columns are both kept;
// an edit of a column the other workstation changed meanwhile leaves the stored value and is reported
// by the field's caption.
#include "kalvor/data/ArbeitgeberService.h"
#include "kalvor/data/BetreuerService.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/data/MitversicherteService.h"
#include "kalvor/data/PortfoliosService.h"
#include "kalvor/data/PostausgangService.h"
#include "kalvor/data/ProdukteService.h"
#include "kalvor/data/ProvWerteService.h"
#include "kalvor/data/WiedervorlagenService.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/SecondWorkstation.h"
#include "DataServiceTest.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using datatest::BoxesShown;
using kvtest::Describe;

// Plays two workstations in one process: theDatabase is the first, workstation2.db the second. An
// edit is a Save function that copies the loaded row, changes one field and hands both versions to
// the service, which can then tell what the user changed from what is merely out of date. The
// table of edits pairs these functions with a seed, a query and the expected texts, and one loop
// runs them all: seed, first save, other save, compare. A second test saves rows that do not
// exist.
class ConcurrentEditsTest : public customerstest::CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone, so it has
        // to be checked here before db and userPid are used for the second login.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    }
    void TearDown() override
    {
        workstation2.db.Close(); // before the test's database goes
        CustomersTest::TearDown();
    }

    // The other workstation, logged in as the same user over a connection of its own. Its db is
    // handed to the second save of a round, while the first save gets theDatabase.
    kvtest::SecondWorkstation workstation2;
};

// One edit of the row key as a workstation's window saves it on db: the row as both loaded it, with one
// field changed; the service's code, its conflicts added to *conflicts.
using Save = std::function<short(CAppDatabase& db, int key, SEditConflicts* conflicts)>;

// A table's window save: its row as both workstations load it, three edits of it and how the row reads.
struct STableEdits {
    // Used for the trace and also for the DELETE that ends a round, so it must be the real name of
    // the table that seed fills.
    const char* table;
    std::function<int()> seed;
    Save firstA;  // this workstation changes field A
    Save otherB;  // the other, which loaded the row before, changes field B (null: the window has one field)
    Save otherA;  // the other changes field A to something else
    // Reads the row's compared columns as one text, joined by bars and with <NULL> for an empty
    // column. The two expected texts below must list the same columns in the same order.
    std::function<std::string(int key)> stored;
    // Left empty where otherB is null, as that round is skipped and the text is never compared.
    const char* afterFirstAndB; // stored after firstA and otherB
    const char* afterFirstA;    // stored after firstA and otherA: A as the first wrote it
    const char* captionA;       // how otherA's conflict names field A
};

TEST_P(ConcurrentEditsTest, EditsOfDifferentFieldsAreBothKeptAndOfOneFieldReported)
{
    // The row as both workstations loaded it. It has to repeat the values that the seed of the
    // Firmen entries inserts, or the saves would start from something that was never stored.
    const SFirmendaten firma{.firma1 = "Alt", .telefon = "1"};
    // Turns a field change into a Save. The inner function keeps its own copies of the loaded row
    // and of edit, so it stays valid after this helper has returned. edit is a plain function
    // pointer, so the lambdas passed in cannot capture anything.
    const auto firmaEdit = [firma](void (*edit)(SFirmendaten&)) -> Save {
        return [firma, edit](CAppDatabase& db, int fid, SEditConflicts* conflicts) {
            SFirmendaten now = firma;
            edit(now);
            return CFirmenService(db).Update(fid, now, firma, conflicts);
        };
    };
    // The seed leaves HrId out, so it is stored as NULL while the loaded row says 0. The level
    // edit further down is expected to save without a conflict, so the two must count as the same
    // value.
    const SBetreuer betreuer{.pid = 0, .hrId = 0, .vorname = "Anna", .name = "Alt"};
    const auto betreuerPerson = [betreuer](const char* name) -> Save {
        return [betreuer, name](CAppDatabase& db, int beId, SEditConflicts* conflicts) {
            SBetreuer loaded = betreuer;
            // The adviser's key travels inside the row and not as an argument of its own. It is
            // known only once the row is seeded, so it is set here, before the copy, and both
            // versions carry it.
            loaded.beId = beId;
            SBetreuer now = loaded;
            now.name = name;
            return CBetreuerService(db).UpdatePerson(now, loaded, conflicts);
        };
    };
    const SProduktParameter produkt{.produkt = "P", .iDtId = -1, .dividend = 1.5, .maxLfz = 10};
    const auto produktEdit = [produkt](void (*edit)(SProduktParameter&)) -> Save {
        return [produkt, edit](CAppDatabase& db, int iSpId, SEditConflicts* conflicts) {
            SProduktParameter now = produkt;
            edit(now);
            return CProdukteService(db).Update(iSpId, now, produkt, conflicts);
        };
    };
    // The key from the seed is ignored, because this service finds its row by the pair 7 and 3,
    // which the seed inserts together with the loaded value 1.5. The stored value is read back in
    // hundredths, so 2 appears as 200.
    const auto wert = [](double now) -> Save {
        return [now](CAppDatabase& db, int, SEditConflicts* conflicts) {
            return CProvWerteService(db).Update(7, 3, now, 1.5, conflicts);
        };
    };

    const SWiedervorlage wiedervorlage{.kdId = "100", .stWort = "Alt", .erledigenBis = COleDateTime(2026, 3, 1, 0, 0, 0)};
    const auto wiedervorlageEdit = [wiedervorlage](void (*edit)(SWiedervorlage&)) -> Save {
        return [wiedervorlage, edit](CAppDatabase& db, int wdId, SEditConflicts* conflicts) {
            SWiedervorlage now = wiedervorlage;
            edit(now);
            // The loaded row is passed by address. It points to the copy held by this Save, which
            // outlives the call.
            return CWiedervorlagenService(db).Update(wdId, now, &wiedervorlage, nullptr, conflicts);
        };
    };
    const SPostausgang postausgang{.kundennr = "100", .id = 5, .stichwort = "Alt", .ausgang = COleDateTime(2026, 3, 1, 0, 0, 0)};
    const auto postausgangEdit = [postausgang](void (*edit)(SPostausgang&)) -> Save {
        return [postausgang, edit](CAppDatabase& db, int kdIn, SEditConflicts* conflicts) {
            SPostausgang now = postausgang;
            edit(now);
            return CPostausgangService(db).Update(kdIn, now, &postausgang, conflicts);
        };
    };

    const SMitversicherte mitversichert{.iVtId = 3, .konto = "1", .bank = "Alt"};
    const auto mitversichertEdit = [mitversichert](void (*edit)(SMitversicherte&)) -> Save {
        return [mitversichert, edit](CAppDatabase& db, int mtId, SEditConflicts* conflicts) {
            SMitversicherte now = mitversichert;
            edit(now);
            return CMitversicherteService(db).Update(mtId, now, &mitversichert, conflicts);
        };
    };
    // The employer page shows the company and its employer row.
    const auto arbeitgeberFirma = [firma](void (*edit)(SFirmendaten&)) -> Save {
        // Companies are saved in two ways, by UpdateChanged here and by Update in firmaEdit above.
        // Firmen therefore has two entries in the table below, so that both ways are held to the
        // same rules.
        return [firma, edit](CAppDatabase& db, int fid, SEditConflicts* conflicts) {
            SFirmendaten now = firma;
            edit(now);
            return CFirmenService(db).UpdateChanged(fid, now, &firma, conflicts);
        };
    };
    const SArbeitgeber arbeitgeber{.fid = 4, .kontonr = "1", .bank = "Alt"};
    const auto arbeitgeberEdit = [arbeitgeber](void (*edit)(SArbeitgeber&)) -> Save {
        return [arbeitgeber, edit](CAppDatabase& db, int agId, SEditConflicts* conflicts) {
            SArbeitgeber now = arbeitgeber;
            edit(now);
            return CArbeitgeberService(db).UpdateArbeitgeber(agId, now, &arbeitgeber, conflicts);
        };
    };

    // Portfolios traced: the seed stores fund key 1 and 20. The first save makes it 30. If the
    // other then sets iFoId to 2, the row reads 2|30. If it sets 40 instead, its loaded 20 no
    // longer matches the stored 30, so 30 stays and the conflict names "Anteil in %".
    const SPortfolioRow anteil{.iFoId = 1, .prozent = 20};
    const auto anteilEdit = [anteil](void (*edit)(SPortfolioRow&)) -> Save {
        return [anteil, edit](CAppDatabase& db, int poId, SEditConflicts* conflicts) {
            SPortfolioRow now = anteil;
            edit(now);
            return CPortfoliosService(db).Update(poId, now, anteil, conflicts);
        };
    };

    // The seeds and queries capture the fixture by reference, which is fine as the array does not
    // outlive the test. The saves hold copies. A new entry needs a loaded row that matches its
    // seed, and two fields A and B that are stored in different columns.
    const STableEdits tables[] = {
        {"Portfolios", [&] { return Insert("Portfolios", "iPoId", "iVtId, iFoId, Prozent", "3, 1, 20"); },
         anteilEdit([](SPortfolioRow& p) { p.prozent = 30; }), anteilEdit([](SPortfolioRow& p) { p.iFoId = 2; }),
         anteilEdit([](SPortfolioRow& p) { p.prozent = 40; }),
         [&](int poId) { return Row("SELECT iFoId, Prozent FROM Portfolios WHERE iPoId = " + std::to_string(poId)); },
         "2|30", "1|30", "Anteil in %"},
        {"Mitversicherte",
         [&] { return Insert("Mitversicherte", "iMtId", "iVtId, Konto, Bank", "3, '1', 'Alt'"); },
         mitversichertEdit([](SMitversicherte& m) { m.konto = "2"; }),
         mitversichertEdit([](SMitversicherte& m) { m.geburt = COleDateTime(1980, 5, 6, 0, 0, 0); }),
         mitversichertEdit([](SMitversicherte& m) { m.konto = "9"; }),
         [&](int mtId) { return Row("SELECT Konto, Bank, Geburt FROM Mitversicherte WHERE iMtId = " + std::to_string(mtId)); },
         "2|Alt|1980-05-06 00:00:00", "2|Alt|<NULL>", "Kontonr."},
        {"Firmen", [&] { return Insert("Firmen", "FId", "Firma1, Telefon, VGkz", "'Alt', '1', 0"); },
         arbeitgeberFirma([](SFirmendaten& f) { f.telefon = "2"; }), arbeitgeberFirma([](SFirmendaten& f) { f.email = "a@b"; }),
         arbeitgeberFirma([](SFirmendaten& f) { f.telefon = ""; }),
         [&](int fid) { return Row("SELECT Telefon, email FROM Firmen WHERE FId = " + std::to_string(fid)); }, "2|a@b",
         "2|<NULL>", "Telefon"},
        {"Arbeitgeber", [&] { return Insert("Arbeitgeber", "AgID", "Fid, Kontonr, Bank", "4, '1', 'Alt'"); },
         arbeitgeberEdit([](SArbeitgeber& a) { a.bank = "Neu"; }), arbeitgeberEdit([](SArbeitgeber& a) { a.blz = "700"; }),
         arbeitgeberEdit([](SArbeitgeber& a) { a.bank = ""; }),
         [&](int agId) { return Row("SELECT Bank, BLZ FROM Arbeitgeber WHERE AgID = " + std::to_string(agId)); },
         "Neu|700", "Neu|<NULL>", "Bank"},
        {"Wiedervorlagen",
         [&] { return Insert("Wiedervorlagen", "WdId", "KdId, StWort, ErledigenBis", "'100', 'Alt', '2026-03-01 00:00:00'"); },
         wiedervorlageEdit([](SWiedervorlage& w) { w.stWort = "Neu"; }),
         wiedervorlageEdit([](SWiedervorlage& w) { w.erledigenBis = COleDateTime(2026, 4, 2, 0, 0, 0); }),
         wiedervorlageEdit([](SWiedervorlage& w) { w.stWort = "Anders"; }),
         [&](int wdId) { return Row("SELECT StWort, ErledigenBis FROM Wiedervorlagen WHERE WdId = " + std::to_string(wdId)); },
         "Neu|2026-04-02 00:00:00", "Neu|2026-03-01 00:00:00", "Stichwort"},
        {"Kundeninfo",
         [&] { return Insert("Kundeninfo", "KdIn", "KundenNr, id, Stichwort, Ausgang", "'100', 5, 'Alt', '2026-03-01 00:00:00'"); },
         postausgangEdit([](SPostausgang& p) { p.stichwort = "Neu"; }),
         postausgangEdit([](SPostausgang& p) { p.bemerkung = "Bemerkt"; }),
         postausgangEdit([](SPostausgang& p) { p.stichwort = "Anders"; }),
         [&](int kdIn) { return Row("SELECT Stichwort, Bemerkung FROM Kundeninfo WHERE KdIn = " + std::to_string(kdIn)); },
         "Neu|Bemerkt", "Neu|<NULL>", "Stichwort"},
        // The other window chose no recipient: it neither writes one nor is told about the one chosen here.
        {"Kundeninfo",
         [&] { return Insert("Kundeninfo", "KdIn", "KundenNr, id, Stichwort, Ausgang", "'100', 5, 'Alt', '2026-03-01 00:00:00'"); },
         postausgangEdit([](SPostausgang& p) { p.pid = 7; }),
         postausgangEdit([](SPostausgang& p) { p.bemerkung = "Bemerkt"; }),
         postausgangEdit([](SPostausgang& p) { p.pid = 8; }),
         [&](int kdIn) { return Row("SELECT pid, fid, wid, Bemerkung FROM Kundeninfo WHERE KdIn = " + std::to_string(kdIn)); },
         "7|0|0|Bemerkt", "7|0|0|<NULL>", "Empfänger"},
        {"Firmen", [&] { return Insert("Firmen", "FId", "Firma1, Telefon, VGkz", "'Alt', '1', 0"); },
         firmaEdit([](SFirmendaten& f) { f.firma1 = "Neu"; }), firmaEdit([](SFirmendaten& f) { f.telefon = "2"; }),
         firmaEdit([](SFirmendaten& f) { f.firma1 = "Anders"; }),
         [&](int fid) { return Row("SELECT Firma1, Telefon FROM Firmen WHERE FId = " + std::to_string(fid)); },
         "Neu|2", "Neu|1", "Firma1"},
        {"Betreuer", [&] { return Insert("Betreuer", "BeId", "pid, Vorname, Name", "0, 'Anna', 'Alt'"); },
         betreuerPerson("Neu"),
         [betreuer](CAppDatabase& db, int beId, SEditConflicts* conflicts) {
             // Field B is saved by another method than field A: UpdatePerson writes the name and
             // SetHierarchie the level. The loaded row here still has the old name, and the
             // expected Neu|5 shows that saving the level does not put it back.
             SBetreuer loaded = betreuer;
             loaded.beId = beId;
             SBetreuer now = loaded;
             now.hrId = 5;
             return CBetreuerService(db).SetHierarchie(now, loaded, conflicts);
         },
         betreuerPerson("Anders"),
         [&](int beId) { return Row("SELECT Name, HrId FROM Betreuer WHERE BeId = " + std::to_string(beId)); },
         "Neu|5", "Neu|<NULL>", "Name"},
        {"Produkte",
         [&] { return Insert("Produkte", "iSpId", "Produkt, iDtId, dividend, MaxLfz", "'P', -1, 1.5, 10"); },
         produktEdit([](SProduktParameter& p) { p.dividend = 2.25; }),
         produktEdit([](SProduktParameter& p) { p.maxLfz = 12; }),
         produktEdit([](SProduktParameter& p) { p.dividend = 3; }),
         [&](int iSpId) { return Row("SELECT Produkt, dividend, MaxLfz FROM Produkte WHERE iSpId = " + std::to_string(iSpId)); },
         "P|2.25|12", "P|2.25|10", "Provision"},
        {"ProvWerte", [&] { return Insert("ProvWerte", "WrId", "HrId, PrId, Wert", "7, 3, 1.5"); }, wert(2), nullptr,
         wert(2.5), [&](int) { return Row("SELECT CAST(Wert * 100 AS INTEGER) FROM ProvWerte WHERE HrId = 7 AND PrId = 3"); },
         "", "200",
         "Wert"},
    };
    for (const STableEdits& t : tables) {
        SCOPED_TRACE(t.table);
        // Both rounds begin with the same first save and differ in what the other workstation does
        // next. Each seeds its own row, as the first round's changes would otherwise be the second
        // round's starting values.
        for (const bool sameField : {false, true}) {
            SCOPED_TRACE(sameField ? "same field" : "different fields");
            // An entry without a field B has an empty function here, and calling it would throw,
            // so just the round on the same field is run.
            if (!sameField && !t.otherB)
                continue;
            const int key = t.seed();
            SEditConflicts first;
            // Nobody has touched the row since it was seeded, so the first save must go through
            // without a conflict. This is asserted because the second save means nothing if the
            // first did not happen.
            ASSERT_EQ(t.firstA(theDatabase, key, &first), kResultOk) << Describe(theDatabase);
            EXPECT_TRUE(first.Empty());
            SEditConflicts other;
            // The other save returns kResultOk in both rounds, even when its value was not
            // written. A caller learns of the lost edit from the conflicts alone and must look at
            // them after a successful save.
            ASSERT_EQ((sameField ? t.otherA : t.otherB)(workstation2.db, key, &other), kResultOk) << Describe(workstation2.db);
            EXPECT_EQ(t.stored(key), sameField ? t.afterFirstA : t.afterFirstAndB);
            // The whole list is compared, so a surplus caption fails as well. With different
            // fields the other's copy of field A is out of date too, but its user did not edit it,
            // so it must not be reported.
            EXPECT_EQ(other.captions, sameField ? std::vector<std::string>{t.captionA} : std::vector<std::string>{});
            // The rows of the next round start afresh.
            ASSERT_TRUE(raw.Exec(std::string("DELETE FROM ") + t.table)) << raw.LastError();
        }
    }
    // Checked once after all rounds: a conflict is handed to the caller and must not open an error
    // box by itself.
    EXPECT_EQ(BoxesShown(), 0u);
}

// A window's save of a row another workstation deleted meanwhile writes nothing and says so (100).
TEST_P(ConcurrentEditsTest, ASaveOfARowThatIsGoneIsToldApart)
{
    SEditConflicts conflicts;
    // The new row differs from the loaded one in firma1, so there is something to write and the
    // missing row must come to light. Had nothing changed, the call might have had no reason to
    // look for it.
    EXPECT_EQ(CFirmenService().Update(999, {.firma1 = "x"}, {}, &conflicts), kResultNoData);
    EXPECT_EQ(CProdukteService().Update(999, {.produkt = "x"}, {}, &conflicts), kResultNoData);
    EXPECT_EQ(CBetreuerService().UpdatePerson({.beId = 999, .name = "x"}, {.beId = 999}, &conflicts), kResultNoData);
    EXPECT_EQ(CProvWerteService().Update(1, 1, 2.0, 1.0, &conflicts), kResultNoData);
    // The one object is passed to all four calls and stays empty: a missing row is told by the
    // return code and not as a conflict of single fields.
    EXPECT_TRUE(conflicts.Empty());
    EXPECT_EQ(BoxesShown(), 0u);
}

KALVOR_INSTANTIATE_ENGINES(ConcurrentEditsTest);

} // namespace
