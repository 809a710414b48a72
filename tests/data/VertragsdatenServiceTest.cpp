// The contracts on both engines: a new contract is inserted with the editor's provisional policy number
// and then given the number of its new key, the list reads product and insurer in one go, an update
// writes only what the editor changed and leaves a field another workstation changed meanwhile as stored
// (the gross premium following the stored parts), and a delete takes the contract with its rows in every contract
// line table, never another contract's, and nothing at all when one of its steps fails. The commission record
// dialog reads an adviser's contracts with whether each has his record in one go.
#include "kalvor/data/ContractLineTables.h"
#include "kalvor/data/VertragsdatenService.h"

#include "kalvor/data/KundenService.h"
#include "kalvor/data/LineRowService.h"

#include "kalvor/data/RowChange.h"
#include "kalvor/domain/Premium.h"
#include "kalvor/domain/Totals.h"

#include "data/DataServiceTest.h"
#include "fixtures/SecondWorkstation.h"
#include "kalvor/data/TypedMarks.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

class VertragsdatenServiceTest : public kvtest::LoggedInTest {
protected:
    // A row in every contract line table for contract vtId.
    void LineRows(int vtId)
    {
        for (const SContractLineTable& line : kContractLineTables)
            Insert(line.table, line.key, "iVtId", S(vtId));
    }
    // The line tables that hold rows of contract vtId, "Table:count" each.
    std::string LineRowsOf(int vtId)
    {
        std::string text;
        for (const SContractLineTable& line : kContractLineTables)
            if (const std::string n = Count(std::string(line.table) + " WHERE iVtId = " + S(vtId)); n != "0")
                text += std::string(text.empty() ? "" : " ") + line.table + ":" + n;
        return text;
    }

    CVertragsdatenService service;
};

TEST_P(VertragsdatenServiceTest, NewContractTakesTheNumberOfItsKeyAndReadsBackWithItsNames)
{
    const int kdId = Kunde({.person = Person("Eva", "Roth"), .kundennr = "4711"});
    Vertrag({.kunde = kdId, .vertragsnummer = "A-1"});
    Vertrag({.kunde = kdId, .vertragsnummer = "Z-9"});
    const int insurer = Firma({.firma1 = "Rheinische", .firma2 = "Versicherung AG", .vgkz = 1});
    const int product = Insert("Produkte", "iSpId", "Produkt, iDtId", "'Hausrat Plus', 2");

    SVertrag row;
    row.kdId = kdId;
    row.vStId = 2;
    row.fiD = insurer;
    row.iSpId = product;
    row.vertragsnummer = "#4711#3"; // the editor's provisional number: customer number and contract count
    row.versicherungsbeitrag = 100.5;
    row.brutto = 119.25; // what the editor showed; the parts give 100,50 less 2,5 % plus 19 %
    row.beginn = COleDateTime(2026, 1, 1, 0, 0, 0);
    row.ende = COleDateTime(2036, 12, 31, 0, 0, 0);
    row.steuer = 19;
    row.zahlungsweise = "1/12";
    row.zahlungsart = "Lastschrift";
    row.bemerkung = "Keller mit O'Brien-Pumpe";
    row.nachlass1 = 2.5;
    std::string traced;
    const auto trace = [&traced](const CString& list, const CString& values) { traced = list.Str() + " / " + values.Str(); };
    int vtId = -1;
    ASSERT_EQ(service.Insert(row, &vtId, trace), 0) << Describe(theDatabase);
    ASSERT_GT(vtId, 0);
    EXPECT_NE(traced.find("Vertragsnummer"), std::string::npos) << traced;
    EXPECT_NE(traced.find("'#4711#3'"), std::string::npos) << traced;
    EXPECT_EQ(Row("SELECT Vertragsnummer, Ratenzahlungszuschlag, Nachlass2 FROM Vertragsdaten WHERE VtId = " + S(vtId)),
              "#4711#3|<NULL>|<NULL>")
        << "empty texts and zero discounts are not written";

    // The number follows the new key: the count of contracts grows by it.
    const std::string number = "#4711#" + S(2 + vtId);
    ASSERT_EQ(service.SetVertragsnummer(vtId, number), 0);
    SVertrag loaded;
    bool found = false;
    ASSERT_EQ(service.Load(vtId, loaded, &found), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(loaded.vertragsnummer, number);
    EXPECT_EQ(loaded.kdId, kdId);
    EXPECT_EQ(loaded.vStId, 2);
    EXPECT_EQ(loaded.fiD, insurer);
    EXPECT_EQ(loaded.iSpId, product);
    EXPECT_DOUBLE_EQ(loaded.versicherungsbeitrag, 100.5);
    EXPECT_DOUBLE_EQ(loaded.brutto, 116.61);
    EXPECT_EQ(loaded.beginn, row.beginn);
    EXPECT_EQ(loaded.ende, row.ende);
    EXPECT_EQ(loaded.steuer, 19);
    EXPECT_EQ(loaded.zahlungsweise + "|" + loaded.zahlungsart + "|" + loaded.bemerkung + "|" + loaded.ratenzahlungszuschlag,
              "1/12|Lastschrift|Keller mit O'Brien-Pumpe|");
    EXPECT_DOUBLE_EQ(loaded.nachlass1, 2.5);
    EXPECT_DOUBLE_EQ(loaded.nachlass2, 0.0);

    // A contract without anything: only the policy number and the dates are named, all NULL.
    int bare = -1;
    ASSERT_EQ(service.Insert(SVertrag{}, &bare), 0) << Describe(theDatabase);
    EXPECT_EQ(Row("SELECT KdId, FiD, iSpId, Vertragsnummer, Beginn, Brutto FROM Vertragsdaten WHERE VtId = " + S(bare)),
              "0|0|0|<NULL>|<NULL>|<NULL>");
    ASSERT_EQ(service.Load(bare, loaded, &found), 0);
    EXPECT_EQ(loaded.beginn.GetStatus(), COleDateTime::null);
    EXPECT_EQ(loaded.vertragsnummer, "");

    // The list: by policy number, with product and insurer; a contract without either reads "".
    std::vector<SVertragslistenZeile> lines;
    ASSERT_EQ(service.ListZeilen(kdId, lines), 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].vertragsnummer + " " + lines[1].vertragsnummer + " " + lines[2].vertragsnummer,
              number + " A-1 Z-9");
    EXPECT_EQ(lines[0].vtId, vtId);
    EXPECT_EQ(lines[0].produkt + "|" + lines[0].firma1 + "|" + lines[0].firma2 + "|" + lines[0].zahlungsart,
              "Hausrat Plus|Rheinische|Versicherung AG|Lastschrift");
    EXPECT_EQ(lines[0].beginn, row.beginn);
    EXPECT_DOUBLE_EQ(lines[0].brutto, 116.61);
    EXPECT_EQ(lines[1].produkt + "|" + lines[1].firma1, "|");
    EXPECT_EQ(lines[1].beginn.GetStatus(), COleDateTime::null);

    SVertragslistenZeile line;
    ASSERT_EQ(service.LoadZeile(vtId, line, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(line.produkt, "Hausrat Plus");
    ASSERT_EQ(service.LoadZeile(vtId + 100, line, &found), 0);
    EXPECT_FALSE(found);
    ASSERT_EQ(service.Load(vtId + 100, loaded, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(loaded.vertragsnummer, "") << "a missing contract leaves the row untouched";
}

TEST_P(VertragsdatenServiceTest, UpdateWritesOnlyWhatTheEditorChanged)
{
    const int vtId = Insert("Vertragsdaten", "VtId", "KdId, Vertragsnummer, Bemerkung, Versicherungsbeitrag, Brutto, iSpId, Beginn",
                            "5, 'V-1', 'alt', 50, 50, 3, '2020-02-01 00:00:00'");
    SVertrag loaded;
    bool found = false;
    ASSERT_EQ(service.Load(vtId, loaded, &found), 0);
    ASSERT_TRUE(found);

    // Another workstation changes the remark meanwhile; this editor the gross shown, the date and the number.
    ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Bemerkung = 'von nebenan' WHERE VtId = " + S(vtId)));
    SVertrag now = loaded;
    now.brutto = 75.5;
    now.beginn = NullDate();
    now.vertragsnummer = "V-2";
    now.iSpId = 0; // no product chosen: the stored one stays
    std::string traced;
    const auto trace = [&traced](const CString& list, const CString&) { traced = list.Str(); };
    ASSERT_EQ(service.Update(vtId, now, loaded, nullptr, nullptr, trace), 0) << Describe(theDatabase);
    EXPECT_EQ(traced.find("Bemerkung"), std::string::npos) << traced;
    EXPECT_EQ(Row("SELECT Vertragsnummer, Bemerkung, iSpId, Beginn FROM Vertragsdaten WHERE VtId = " + S(vtId)),
              "V-2|von nebenan|3|<NULL>");
    SVertrag stored;
    ASSERT_EQ(service.Load(vtId, stored, &found), 0);
    EXPECT_DOUBLE_EQ(stored.brutto, 50) << "the gross premium shown is not stored: it follows the parts";

    // Nothing differs: nothing is sent.
    traced = "none";
    EXPECT_EQ(service.Update(vtId, now, now, nullptr, nullptr, trace), 0);
    EXPECT_EQ(traced, "none");

    EXPECT_EQ(service.Update(vtId + 100, now, loaded), 100) << "a contract deleted meanwhile";
}

// Two workstations edit one contract: B stores first, C had loaded it before. What only one of them
// changed is kept from both; a field both changed keeps B's value and is named to C by its caption; the
// gross premium always follows the stored parts.
TEST_P(VertragsdatenServiceTest, AFieldBothWorkstationsChangedKeepsTheStoredValueAndIsNamed)
{
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    using Edit = void (*)(SVertrag&);
    const struct {
        const char* name;
        Edit bEdit;
        Edit cEdit;
        const char* stored; // net | tax | payment mode | begin | remark | gross in cents
        const char* conflicts;
    } cases[] = {
        {"net premium", [](SVertrag& v) { v.versicherungsbeitrag = 110; },
         [](SVertrag& v) { v.versicherungsbeitrag = 120, v.bemerkung = "von C"; },
         "110|19|1/1|2020-01-01 00:00:00|von C|13090", "Beitrag Netto"},
        {"tax", [](SVertrag& v) { v.steuer = 16; }, [](SVertrag& v) { v.steuer = 7; }, "100|16|1/1|2020-01-01 00:00:00|<NULL>|11600",
         "Steuer in %"},
        {"payment mode", [](SVertrag& v) { v.zahlungsart = "1/12"; }, [](SVertrag& v) { v.zahlungsart = "1/4"; },
         "100|19|1/12|2020-01-01 00:00:00|<NULL>|11900", "Zahlungsart"},
        {"begin", [](SVertrag& v) { v.beginn = COleDateTime(2021, 3, 1, 0, 0, 0); },
         [](SVertrag& v) { v.beginn = COleDateTime(2022, 4, 1, 0, 0, 0); }, "100|19|1/1|2021-03-01 00:00:00|<NULL>|11900",
         "Vertragsbeginn"},
        {"different parts", [](SVertrag& v) { v.steuer = 16; }, [](SVertrag& v) { v.versicherungsbeitrag = 200; },
         "200|16|1/1|2020-01-01 00:00:00|<NULL>|23200", ""},
        {"the same value", [](SVertrag& v) { v.versicherungsbeitrag = 110; },
         [](SVertrag& v) { v.versicherungsbeitrag = 110, v.zahlungsart = "1/2"; }, "110|19|1/2|2020-01-01 00:00:00|<NULL>|13090", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtId = Insert("Vertragsdaten", "VtId", "Vertragsnummer, Versicherungsbeitrag, Steuer, Brutto, Zahlungsart, Beginn",
                                "'V-1', 100, 19, 119, '1/1', '2020-01-01 00:00:00'");
        SVertrag loaded;
        bool found = false;
        ASSERT_EQ(service.Load(vtId, loaded, &found), 0);
        ASSERT_TRUE(found);
        // Each editor shows the gross premium of its own parts.
        const auto typed = [&loaded](Edit edit) {
            SVertrag now = loaded;
            edit(now);
            now.brutto = Bruttobeitrag({now.versicherungsbeitrag, now.ratenzahlungszuschlag, now.nachlass1,
                                        now.nachlass2, static_cast<double>(now.steuer)});
            return now;
        };
        SEditConflicts bConflicts, cConflicts;
        ASSERT_EQ(CVertragsdatenService(b.db).Update(vtId, typed(c.bEdit), loaded, &bConflicts), 0) << Describe(b.db);
        EXPECT_TRUE(bConflicts.Empty());
        ASSERT_EQ(service.Update(vtId, typed(c.cEdit), loaded, &cConflicts), 0) << Describe(theDatabase);
        std::string named;
        for (const std::string& caption : cConflicts.captions)
            named += (named.empty() ? "" : ", ") + caption;
        EXPECT_EQ(named, c.conflicts);
        EXPECT_EQ(Row("SELECT CAST(Versicherungsbeitrag AS INTEGER), Steuer, Zahlungsart, Beginn, Bemerkung, "
                      "CAST(ROUND(Brutto * 100) AS INTEGER) FROM Vertragsdaten WHERE VtId = " +
                      S(vtId)),
                  c.stored);
    }
    b.db.Close();
}

// The gross premium is no field of its own: whoever changed which part (surcharge, discounts, tax, net),
// it is worked out under the lock from the parts as stored, rounded to cents first, and written with them;
// what an editor showed as gross is never compared and never named. C saves first, B had loaded the
// contract (net 100,00, tax 19 %, gross 119,00) before.
TEST_P(VertragsdatenServiceTest, TheGrossPremiumFollowsTheStoredPartsWhoeverChangedThem)
{
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    using Edit = void (*)(SVertrag&);
    const struct {
        const char* name;
        Edit cEdit; // null: C does not save
        Edit bEdit;
        long gross; // in cents
    } cases[] = {
        {"net by both, a discount by B", [](SVertrag& v) { v.versicherungsbeitrag = 200; },
         [](SVertrag& v) { v.versicherungsbeitrag = 200, v.nachlass1 = 50; }, 11900},
        {"net by both, the tax by B", [](SVertrag& v) { v.versicherungsbeitrag = 200; },
         [](SVertrag& v) { v.versicherungsbeitrag = 200, v.steuer = 0; }, 20000},
        {"the surcharge elsewhere", [](SVertrag& v) { v.ratenzahlungszuschlag = "3 %"; },
         [](SVertrag& v) { v.nachlass2 = 10; }, 11031},
        {"discount 1 elsewhere", [](SVertrag& v) { v.nachlass1 = 10; }, [](SVertrag& v) { v.versicherungsbeitrag = 200; },
         21420},
        {"discount 2 elsewhere", [](SVertrag& v) { v.nachlass2 = 10; }, [](SVertrag& v) { v.steuer = 16; }, 10440},
        {"the tax elsewhere", [](SVertrag& v) { v.steuer = 0; }, [](SVertrag& v) { v.versicherungsbeitrag = 200; }, 20000},
        {"the net elsewhere", [](SVertrag& v) { v.versicherungsbeitrag = 200; }, [](SVertrag& v) { v.nachlass1 = 50; },
         11900},
        // One workstation alone: the gross of the net as it is stored, not as it was typed.
        {"an unrounded net", nullptr, [](SVertrag& v) { v.versicherungsbeitrag = 0.365; }, 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtId = Insert("Vertragsdaten", "VtId", "Vertragsnummer, Versicherungsbeitrag, Steuer, Brutto",
                                "'V-1', 100, 19, 119");
        SVertrag loaded;
        bool found = false;
        ASSERT_EQ(service.Load(vtId, loaded, &found), 0);
        ASSERT_TRUE(found);
        // Each editor shows the gross premium of its own parts as typed.
        const auto typed = [&loaded](Edit edit) {
            SVertrag now = loaded;
            edit(now);
            now.brutto = Bruttobeitrag({now.versicherungsbeitrag, now.ratenzahlungszuschlag, now.nachlass1,
                                        now.nachlass2, static_cast<double>(now.steuer)});
            return now;
        };
        SEditConflicts cConflicts, bConflicts;
        if (c.cEdit) {
            ASSERT_EQ(service.Update(vtId, typed(c.cEdit), loaded, &cConflicts), 0) << Describe(theDatabase);
            EXPECT_TRUE(cConflicts.Empty());
        }
        SVertrag stored;
        ASSERT_EQ(CVertragsdatenService(b.db).Update(vtId, typed(c.bEdit), loaded, &bConflicts, &stored), 0)
            << Describe(b.db);
        EXPECT_EQ(bConflicts.Message(), "");
        EXPECT_EQ(Row("SELECT CAST(ROUND(Brutto * 100) AS INTEGER) FROM Vertragsdaten WHERE VtId = " + S(vtId)),
                  std::to_string(c.gross));
        EXPECT_EQ(CentAmount(stored.brutto) * 100, static_cast<double>(c.gross)) << "the row as stored is handed back";
    }
    EXPECT_EQ(Row("SELECT Versicherungsbeitrag FROM Vertragsdaten WHERE Brutto < 1"), "0.37");
    b.db.Close();
}

// The gross premium may be typed (the figure of the insurer's policy): a typed gross is stored as typed,
// also in a new contract, unless another workstation changed it or one of its parts since it was read,
// which the box names; a save that changes no part leaves the stored gross alone, also one the parts do
// not give. B stores first, C had loaded the contract (net 100,00, tax 19 %, gross 125,00) before.
TEST_P(VertragsdatenServiceTest, ATypedGrossPremiumIsStoredUnlessItOrAPartChangedElsewhere)
{
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    using Edit = void (*)(SVertrag&);
    const struct {
        const char* name;
        Edit bEdit; // null: B does not save
        bool bTyped;
        Edit cEdit;
        bool cTyped;
        const char* stored; // tax | remark | gross in cents
        const char* message; // C's box
    } cases[] = {
        {"a remark", nullptr, false, [](SVertrag& v) { v.bemerkung = "C"; }, false, "19|C|12500", ""},
        {"typed", nullptr, false, [](SVertrag& v) { v.brutto = 130; }, true, "19|<NULL>|13000", ""},
        {"typed, a remark elsewhere", [](SVertrag& v) { v.bemerkung = "B"; }, false, [](SVertrag& v) { v.brutto = 130; },
         true, "19|B|13000", ""},
        {"typed elsewhere, a remark here", [](SVertrag& v) { v.brutto = 140; }, true, [](SVertrag& v) { v.bemerkung = "C"; },
         false, "19|C|14000", ""},
        {"typed, a part elsewhere", [](SVertrag& v) { v.steuer = 16, v.brutto = 116; }, false,
         [](SVertrag& v) { v.bemerkung = "C", v.brutto = 130; }, true, "16|C|11600",
         "Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: \u201ESteuer in %\u201C.\n"
         "Ihre Eingaben in den Feldern, die damit zusammengeh\u00F6ren, wurden deshalb nicht gespeichert: "
         "\u201EBeitrag Brutto\u201C; es gelten die Werte des anderen Arbeitsplatzes."},
        // B types the gross back to the figure both read while he changes the tax: typed all the same.
        {"typed back elsewhere beside a part, a part here", [](SVertrag& v) { v.steuer = 16; }, true,
         [](SVertrag& v) { v.nachlass1 = 10; }, false, "16|<NULL>|12500",
         "Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: \u201ESteuer in %\u201C, "
         "\u201EBeitrag Brutto\u201C.\nIhre Eingaben in den Feldern, die damit zusammengeh\u00F6ren, wurden deshalb nicht "
         "gespeichert: \u201E1. Nachlass in %\u201C; es gelten die Werte des anderen Arbeitsplatzes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtId = Insert("Vertragsdaten", "VtId", "Vertragsnummer, Versicherungsbeitrag, Steuer, Brutto",
                                "'V-1', 100, 19, 125");
        SVertrag loaded;
        bool found = false;
        ASSERT_EQ(service.Load(vtId, loaded, &found), 0);
        ASSERT_TRUE(found);
        SEditConflicts bConflicts, cConflicts;
        if (c.bEdit) {
            SVertrag now = loaded;
            c.bEdit(now);
            ASSERT_EQ(CVertragsdatenService(b.db).Update(vtId, now, loaded, &bConflicts, nullptr, {}, {.bruttoGetippt = c.bTyped}), 0)
                << Describe(b.db);
            EXPECT_TRUE(bConflicts.Empty());
        }
        SVertrag now = loaded;
        c.cEdit(now);
        SVertrag stored;
        ASSERT_EQ(service.Update(vtId, now, loaded, &cConflicts, &stored, {}, {.bruttoGetippt = c.cTyped}), 0)
            << Describe(theDatabase);
        EXPECT_EQ(cConflicts.Message(), c.message);
        EXPECT_EQ(Row("SELECT Steuer, Bemerkung, CAST(ROUND(Brutto * 100) AS INTEGER) FROM Vertragsdaten WHERE VtId = " + S(vtId)),
                  c.stored);
        EXPECT_EQ(S(std::lround(stored.brutto * 100)),
                  Scalar("SELECT CAST(ROUND(Brutto * 100) AS INTEGER) FROM Vertragsdaten WHERE VtId = " + S(vtId)))
            << "the contract as stored is handed back";
    }

    // A new contract: the typed gross, else the gross of its parts.
    SVertrag row;
    row.versicherungsbeitrag = 100;
    row.steuer = 19;
    row.brutto = 125;
    for (const bool typed : {true, false}) {
        int vtId = -1;
        ASSERT_EQ(service.Insert(row, &vtId, {}, {.bruttoGetippt = typed}), 0) << Describe(theDatabase);
        EXPECT_EQ(Scalar("SELECT CAST(ROUND(Brutto * 100) AS INTEGER) FROM Vertragsdaten WHERE VtId = " + S(vtId)),
                  typed ? "12500" : "11900");
    }
    b.db.Close();
}

// The net premium that "Details zeigen" handed back, and that the user did not type over, is no value of
// his: at the save it follows the total of the line's row as stored then (converted as the hand-over
// converts it), under the contract's lock, whichever workstation stored the row last and whichever editor
// saves first; and nobody is told about "Beitrag Netto". B's line dialog stored its row first, C's after;
// each editor shows what its own dialog handed back.
TEST_P(VertragsdatenServiceTest, ANetPremiumHandedBackByTheLineFollowsTheLineRowAsStored)
{
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    const struct {
        const char* name;
        int lineCode;
        const char* table;
        const char* key;
        const char* column;
        const char* zahlungsart;
        double before, bTotal, cTotal; // the line row's total at first, after B's dialog, after C's
        double netto;                  // the contract's net, before and after
    } cases[] = {
        {"household contents", 2, "Hausrat", "iHsId", "GesamtPraemie", "1/1", 130, 150, 160, 160},
        {"household contents, monthly", 2, "Hausrat", "iHsId", "GesamtPraemie", "1/12", 1560, 1800, 1920, 160},
        {"life", 7, "Leben", "iLbId", "GesamtBeitrag", "1/1", 150, 170, 180, 180},
    };
    for (const auto& c : cases) {
        for (const bool bFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (bFirst ? ", B's OK first" : ", C's OK first"));
            const int vtId = Insert("Vertragsdaten", "VtId", "Vertragsnummer, Versicherungsbeitrag, Steuer, Brutto, Zahlungsart",
                                    "'HR-002', " + S(static_cast<long>(c.before) / ZahlungenImJahr(c.zahlungsart)) + ", 19, 0, '" + c.zahlungsart + "'");
            Insert(c.table, c.key, "iVtId, " + std::string(c.column), S(vtId) + ", " + S(static_cast<long>(c.before)));
            SVertrag loaded;
            bool found = false;
            ASSERT_EQ(service.Load(vtId, loaded, &found), 0);
            ASSERT_TRUE(found);
            const auto handedBack = [&](double total) {
                SVertrag now = loaded;
                now.versicherungsbeitrag = NettobeitragNachDetails(c.lineCode, loaded.versicherungsbeitrag, total, c.zahlungsart);
                return now;
            };
            ASSERT_TRUE(raw.Exec("UPDATE " + std::string(c.table) + " SET " + c.column + " = " + S(static_cast<long>(c.bTotal)) + " WHERE iVtId = " + S(vtId)));
            const SVertrag bNow = handedBack(c.bTotal);
            ASSERT_TRUE(raw.Exec("UPDATE " + std::string(c.table) + " SET " + c.column + " = " + S(static_cast<long>(c.cTotal)) + " WHERE iVtId = " + S(vtId)));
            const SVertrag cNow = handedBack(c.cTotal);
            SEditConflicts bConflicts, cConflicts;
            const auto saveB = [&] {
                ASSERT_EQ(CVertragsdatenService(b.db).Update(vtId, bNow, loaded, &bConflicts, nullptr, {},
                                                             {.nettoAusLinie = c.lineCode, .linienbeitrag = c.bTotal}),
                          0)
                    << Describe(b.db);
            };
            const auto saveC = [&] {
                ASSERT_EQ(service.Update(vtId, cNow, loaded, &cConflicts, nullptr, {},
                                         {.nettoAusLinie = c.lineCode, .linienbeitrag = c.cTotal}),
                          0)
                    << Describe(theDatabase);
            };
            if (bFirst) {
                saveB();
                saveC();
            } else {
                saveC();
                saveB();
            }
            EXPECT_EQ(bConflicts.Message() + cConflicts.Message(), "");
            EXPECT_EQ(Row("SELECT CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), CAST(ROUND(Brutto * 100) AS INTEGER) "
                          "FROM Vertragsdaten WHERE VtId = " + S(vtId)),
                      S(std::lround(c.netto * 100)) + "|" + S(std::lround(c.netto * 119)));
        }
    }
    b.db.Close();
}

// The health line's premium is the sum of its contributions as stored, 0 included, and the gross (tax 0)
// is worked out from the net as it will be stored: two editors whose "Details zeigen" changed different
// contributions store the sum of both in either order without a box. A net typed on one side whose line
// another editor's dialog changed is stored or its user told.
TEST_P(VertragsdatenServiceTest, AHealthNetFollowsTheSumOfItsStoredContributionsZeroIncluded)
{
    constexpr int kKrankheit = 9;
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    const struct {
        const char* name;
        double arzt, zahnarzt;               // at first
        std::optional<double> bArzt;         // B's dialog stores the doctor's contribution
        std::optional<double> bTypedNet;     // or B types the net
        double cZahnarzt;                    // C's dialog stores the dentist's
        const char* stored;                  // net | gross in cents
        bool cTold;
    } cases[] = {
        {"different contributions", 90, 50, 50, {}, 90, "14000|14000", false},
        {"contributions adding up to 0", 90, 40, 0, {}, 0, "0|0", false},
        {"a net typed by B, the last contribution set to 0 by C", 0, 40, {}, 105, 0, "10500|10500", true},
    };
    for (const auto& c : cases)
        for (const bool bFirst : {true, false}) {
            if (c.bTypedNet && !bFirst)
                continue; // B's typed net is stored before C's dialog
            SCOPED_TRACE(std::string(c.name) + (bFirst ? ", B's OK first" : ", C's OK first"));
            const double net = c.arzt + c.zahnarzt;
            const int vtId = Insert("Vertragsdaten", "VtId", "Vertragsnummer, Versicherungsbeitrag, Steuer, Brutto, Zahlungsart",
                                    "'KV-1', " + S(static_cast<long>(net)) + ", 0, " + S(static_cast<long>(net)) + ", '1/1'");
            Insert("Krankheit", "iKrId", "iVtId, BeitragVPAArzt, BeitragVPAZahnarzt",
                   S(vtId) + ", " + S(static_cast<long>(c.arzt)) + ", " + S(static_cast<long>(c.zahnarzt)));
            SVertrag loaded;
            bool found = false;
            ASSERT_EQ(service.Load(vtId, loaded, &found), 0);
            const auto editor = [&](double line) {
                SVertrag now = loaded;
                now.versicherungsbeitrag = NettobeitragNachDetails(kKrankheit, loaded.versicherungsbeitrag, line, "1/1");
                now.brutto = now.versicherungsbeitrag;
                return now;
            };
            SVertrag bNow = loaded;
            SBeitragsherkunft bHerkunft;
            double bArzt = c.arzt;
            if (c.bArzt) {
                bArzt = *c.bArzt;
                ASSERT_TRUE(raw.Exec("UPDATE Krankheit SET BeitragVPAArzt = " + S(static_cast<long>(bArzt)) + " WHERE iVtId = " + S(vtId)));
                bNow = editor(bArzt + c.zahnarzt);
                bHerkunft = {.nettoAusLinie = kKrankheit, .linienbeitrag = bArzt + c.zahnarzt};
            } else {
                bNow.versicherungsbeitrag = bNow.brutto = *c.bTypedNet;
                bHerkunft.nettoGetippt = true;
            }
            SEditConflicts bConflicts, cConflicts;
            const auto saveB = [&] {
                ASSERT_EQ(CVertragsdatenService(b.db).Update(vtId, bNow, loaded, &bConflicts, nullptr, {}, bHerkunft), 0)
                    << Describe(b.db);
            };
            if (c.bTypedNet)
                saveB();
            // C's dialog, opened before B's stored anything, changes the dentist's contribution; the row
            // keeps B's doctor.
            ASSERT_TRUE(raw.Exec("UPDATE Krankheit SET BeitragVPAZahnarzt = " + S(static_cast<long>(c.cZahnarzt)) +
                                 " WHERE iVtId = " + S(vtId)));
            const SVertrag cNow = editor(c.arzt + c.cZahnarzt);
            const auto saveC = [&] {
                ASSERT_EQ(service.Update(vtId, cNow, loaded, &cConflicts, nullptr, {},
                                         {.nettoAusLinie = kKrankheit, .linienbeitrag = c.arzt + c.cZahnarzt}),
                          0)
                    << Describe(theDatabase);
            };
            if (c.bTypedNet)
                saveC();
            else if (bFirst) {
                saveB();
                saveC();
            } else {
                saveC();
                saveB();
            }
            EXPECT_EQ(bConflicts.Message(), "");
            EXPECT_EQ(!cConflicts.Empty(), c.cTold) << cConflicts.Message();
            EXPECT_EQ(Row("SELECT CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), CAST(ROUND(Brutto * 100) AS INTEGER) "
                          "FROM Vertragsdaten WHERE VtId = " + S(vtId)),
                      c.stored);
        }
    b.db.Close();
}

// The line's premium is the part below the contract's net: a save of the line's details that changes it is
// refused whole while the contract's net or gross, changed at another workstation since the editor read the
// contract, is typed there; its user is told, naming his premium's field and the contract's. A net or gross
// changed elsewhere to what its parts give is no such value: the save is stored. Either way the save hands
// back the premium as stored before and after it.
TEST_P(VertragsdatenServiceTest, ALineSaveThatChangesThePremiumUnderANetOrGrossTypedElsewhereIsRefused)
{
    const struct {
        int lineCode;
        const char* table;
        const char* column; // the field the details change: the total, or health's doctor contribution
    } lines[] = {
        {1, "KFZ_Vertrag", "Gesamtbeitrag"}, {2, "Hausrat", "GesamtPraemie"}, {3, "Haftpflicht", "GesamtBeitrag"},
        {5, "Wohngebaeude", "GesamtPraemie"}, {7, "Leben", "GesamtBeitrag"}, {8, "Unfall", "GesamtPraemie"},
        {9, "Krankheit", "BeitragVPAArzt"},
    };
    const struct {
        const char* name;
        const char* read;      // net | gross | their marks as the editor read them, the line's premium being 140
        const char* elsewhere; // what another workstation then stored of the contract
        const char* theirs;    // the contract's field named; "": the save is stored
    } cases[] = {
        {"net typed elsewhere", "140, 140, 0, 0", "Versicherungsbeitrag = 105, Brutto = 105, VersicherungsbeitragGetippt = 1",
         "Beitrag Netto"},
        {"gross typed elsewhere", "140, 140, 0, 0", "Brutto = 130, BruttoGetippt = 1", "Beitrag Brutto"},
        {"net handed back elsewhere", "105, 105, 1, 0", "Versicherungsbeitrag = 140, Brutto = 140, VersicherungsbeitragGetippt = 0",
         ""},
        {"gross worked out elsewhere", "140, 140, 0, 0", "Steuer = 19, Brutto = 166.6", ""},
        // The gross typed back to its figure while its tax changed there: typed there as it now stands.
        {"gross kept typed over a changed tax", "140, 140, 0, 0", "Steuer = 19, BruttoGetippt = 1", "Beitrag Brutto"},
        // A gross already typed when the editor read it, only its tax changed there: nobody typed it anew.
        {"gross typed before, tax changed elsewhere", "140, 130, 0, 1", "Steuer = 19", ""},
    };
    const auto joined = [](const std::vector<std::string>& captions) {
        std::string text;
        for (const std::string& caption : captions)
            text += (text.empty() ? "" : ", ") + caption;
        return text;
    };
    for (const auto& line : lines)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(line.table) + ": " + c.name);
            const int vtId = Insert("Vertragsdaten", "VtId",
                                    "Vertragsnummer, Versicherungsbeitrag, Brutto, VersicherungsbeitragGetippt, "
                                    "BruttoGetippt, Steuer, Zahlungsart",
                                    std::string("'L-1', ") + c.read + ", 0, '1/1'");
            CLineRowService rows(line.table);
            // The premium 140 over no parts was typed (a health contribution is a part, not a total).
            const bool total = std::string(line.table) != "Krankheit";
            const int key = Insert(line.table, rows.Table().key,
                                   std::string("iVtId, ") + line.column + (total ? ", " + TypedMarkOf(line.column) : ""),
                                   S(vtId) + ", 140" + (total ? ", 1" : ""));
            SVertrag read;
            bool found = false;
            ASSERT_EQ(service.Load(vtId, read, &found), 0);
            ASSERT_TRUE(raw.Exec(std::string("UPDATE Vertragsdaten SET ") + c.elsewhere + " WHERE VtId = " + S(vtId)));

            SLineSave save;
            save.vtId = vtId;
            save.key = key;
            save.columns = {{line.column, SRowValue::Double(200), SRowValue::Double(140), SRowValue::Double(140),
                             SRowValue::Double(0), "Betrag"}};
            save.columns[0].typed = true;
            save.columns[0].typedRead = total;
            save.updateGroups = {1};
            save.inInsert = {false};
            save.lineCode = line.lineCode;
            save.contractRead = read;
            SLineSaved saved;
            ASSERT_EQ(rows.Save(save, &saved), 0) << Describe(theDatabase);
            const bool refused = *c.theirs != '\0';
            EXPECT_EQ(saved.refused, refused);
            EXPECT_EQ(joined(saved.conflicts.captions), refused ? "Betrag" : "");
            EXPECT_EQ(joined(saved.conflicts.elsewhereCaptions), c.theirs);
            EXPECT_EQ(Scalar(std::string("SELECT CAST(ROUND(") + line.column + " * 100) AS INTEGER) FROM " + line.table +
                             " WHERE iVtId = " + S(vtId)),
                      refused ? "14000" : "20000");
            EXPECT_EQ(saved.premiumBefore, std::optional<double>(140));
            EXPECT_EQ(saved.premiumAfter, std::optional<double>(refused ? 140 : 200));
        }
}

// The editor has no adviser field: a contract takes its customer's adviser when it is stored without
// one, so that the commission record dialog offers it to him.
TEST_P(VertragsdatenServiceTest, AContractStoredWithoutAnAdviserTakesItsCustomers)
{
    const int roth = Betreuer({.name = "Roth"}), abel = Betreuer({.name = "Abel"});
    const int mitBetreuer = Kunde({.person = Person("Eva", "Ost"), .kundennr = "4711"});
    const int ohneBetreuer = Kunde({.person = Person("Udo", "West"), .kundennr = "4712"});
    ASSERT_TRUE(raw.Exec("UPDATE Kunden SET BeId = " + S(roth) + " WHERE KdId = " + S(mitBetreuer)));
    const auto adviser = [this](int vtId) { return Scalar("SELECT BeId FROM Vertragsdaten WHERE VtId = " + S(vtId)); };

    const struct {
        const char* name;
        int kunde;
        int beId;
        std::string stored;
    } inserts[] = {
        {"customer's adviser", mitBetreuer, 0, S(roth)},
        {"its own adviser", mitBetreuer, abel, S(abel)},
        {"customer without adviser", ohneBetreuer, 0, "0"},
        {"no customer", 0, 0, "0"},
    };
    for (const auto& c : inserts) {
        SCOPED_TRACE(c.name);
        SVertrag row;
        row.kdId = c.kunde;
        row.beId = c.beId;
        row.vertragsnummer = c.name;
        int vtId = 0;
        ASSERT_EQ(service.Insert(row, &vtId), 0) << Describe(theDatabase);
        EXPECT_EQ(adviser(vtId), c.stored);
    }

    // Stored before contracts carried an adviser: a save gets it, also one that changes nothing else; once
    // the contract has one, the customer's new adviser does not move it.
    const int alt = Vertrag({.kunde = mitBetreuer, .vertragsnummer = "ALT"});
    SVertrag loaded;
    bool found = false;
    ASSERT_EQ(service.Load(alt, loaded, &found), 0);
    ASSERT_EQ(loaded.beId, 0);
    ASSERT_EQ(service.Update(alt, loaded, loaded), 0) << Describe(theDatabase);
    EXPECT_EQ(adviser(alt), S(roth));
    ASSERT_TRUE(raw.Exec("UPDATE Kunden SET BeId = " + S(abel) + " WHERE KdId = " + S(mitBetreuer)));
    SVertrag now = loaded;
    now.bemerkung = "geändert";
    ASSERT_EQ(service.Update(alt, now, loaded), 0) << Describe(theDatabase);
    EXPECT_EQ(adviser(alt), S(roth));
}

TEST_P(VertragsdatenServiceTest, DeleteTakesTheContractWithAllItsLineRowsAndNoOtherContractsRows)
{
    const int vtId = Vertrag({.kunde = 1, .vertragsnummer = "A-1"});
    const int other = Vertrag({.kunde = 1, .vertragsnummer = "B-2"});
    LineRows(vtId);
    Insert("Hausrat", "iHsId", "iVtId", S(other));
    Insert("Leben", "iLbId", "iVtId", S(other));
    Insert("Portfolios", "iPoId", "iVtId", S(other));
    // A co-insured person of the contract whom nothing else uses goes with it.
    const int address = Adresse("'Weg 1', 'D', '50667', 'Köln'");
    const int person = Person("Mia", "Mit", address);
    Insert("Mitversicherte", "iMtId", "iVtId, pid, id", S(vtId) + ", " + S(person) + ", " + S(address));
    Insert("Provisionen", "PvId", "VtId, BtId", S(vtId) + ", 1");

    std::string failedTable = "unset";
    ASSERT_EQ(service.Delete(vtId, &failedTable), 0) << Describe(theDatabase);
    EXPECT_EQ(failedTable, "unset");
    EXPECT_EQ(Count("Vertragsdaten WHERE VtId = " + S(vtId)), "0");
    EXPECT_EQ(LineRowsOf(vtId), "");
    EXPECT_EQ(LineRowsOf(other), "Leben:1 Portfolios:1 Hausrat:1");
    EXPECT_EQ(Count("Vertragsdaten WHERE VtId = " + S(other)), "1");
    EXPECT_EQ(Count("Persadr WHERE pid = " + S(person)), "0");
    EXPECT_EQ(Count("Adressen WHERE id = " + S(address)), "0");
    EXPECT_EQ(Count("Provisionen WHERE VtId = " + S(vtId)), "1") << "commission records stay";

    EXPECT_EQ(service.Delete(vtId), 0) << "a contract that is gone already";
    EXPECT_TRUE(datatest::BoxesShown() == 0);
}

// Every table that hangs on a contract (by iVtId or VtId) or on a customer (by KdId, AnId or his number),
// after the contract's delete and after the customer's: nothing of theirs is left but what the delete
// leaves on purpose (commission records, outgoing-mail entries, the person and the employer).
TEST_P(VertragsdatenServiceTest, NoRowOfADeletedContractOrCustomerRemainsInATableThatHangsOnIt)
{
    for (const bool customerDeleted : {false, true}) {
        SCOPED_TRACE(customerDeleted ? "customer deleted" : "contract deleted");
        const std::string n = customerDeleted ? "2" : "1";
        const int person = Person("Lena", "Loeschtest" + n);
        const int company = Insert("Firmen", "FId", "Firma1", "'Arbeit " + n + " GmbH'");
        const int employer = Insert("Arbeitgeber", "AgID", "Fid", S(company));
        const int kdId = Kunde({.person = person, .kundennr = "L-" + n, .arbeitgeber = employer});
        const int relatives = Insert("Angehoerige", "AnId", "PartnerName", "'Partner'");
        ASSERT_TRUE(raw.Exec("UPDATE Kunden SET AnId = " + S(relatives) + " WHERE KdId = " + S(kdId)))
            << raw.LastError();
        const int vtId = Vertrag({.kunde = kdId, .vertragsnummer = "V-" + n});
        LineRows(vtId);
        Insert("Portfolios", "iPoId", "iVtId, Prozent", S(vtId) + ", 60");
        Insert("Wiedervorlagen", "WdId", "KdId, StWort", "'L-" + n + "', 'Termin'");
        Insert("Provisionen", "PvId", "VtId, BtId", S(vtId) + ", 1");
        Insert("Kundeninfo", "KdIn", "KundenNr, pid, Stichwort", "'L-" + n + "', " + S(person) + ", 'Brief'");

        if (customerDeleted) {
            CString unreadTable;
            ASSERT_EQ(CKundenService().DeleteKunde(kdId, &unreadTable), 0) << Describe(theDatabase);
        } else {
            ASSERT_EQ(service.Delete(vtId), 0) << Describe(theDatabase);
        }

        const struct {
            std::string rows;
            bool goes; // with the contract's delete; the customer's takes these and his own
            bool customersOwn;
        } tables[] = {
            {"Vertragsdaten WHERE VtId = " + S(vtId), true, false},
            {"Provisionen WHERE VtId = " + S(vtId), false, false},
            {"Kunden WHERE KdId = " + S(kdId), false, true},
            {"Angehoerige WHERE AnId = " + S(relatives), false, true},
            {"Wiedervorlagen WHERE KdId = 'L-" + n + "'", false, true},
            {"Kundeninfo WHERE KundenNr = 'L-" + n + "'", false, false},
            {"Persadr WHERE pid = " + S(person), false, false},
            {"Arbeitgeber WHERE AgID = " + S(employer), false, false},
            {"Firmen WHERE FId = " + S(company), false, false},
        };
        EXPECT_EQ(LineRowsOf(vtId), "") << "every line table, the fund shares among them";
        for (const auto& table : tables) {
            const bool gone = table.goes || (customerDeleted && table.customersOwn);
            EXPECT_EQ(Count(table.rows), gone ? "0" : "1") << table.rows;
        }
        EXPECT_EQ(datatest::BoxesShown(), 0u);
    }
}

TEST_P(VertragsdatenServiceTest, ADeleteThatFailsAtAnyTableDeletesNothingAndNamesTheTable)
{
    for (const char* dropped : {"Hausrat", "Vertragsdaten"}) {
        SCOPED_TRACE(dropped);
        datatest::ClearBoxes();
        const int vtId = Vertrag({.kunde = 1, .vertragsnummer = "A-1"});
        LineRows(vtId);
        const std::string before = LineRowsOf(vtId);
        ASSERT_TRUE(raw.Exec(std::string("ALTER TABLE ") + dropped + " RENAME TO Weg")) << raw.LastError();

        std::string failedTable;
        EXPECT_EQ(service.Delete(vtId, &failedTable), kResultOdbcError);
        EXPECT_EQ(failedTable, dropped);
        ASSERT_EQ(datatest::BoxesShown(), 1u);
        EXPECT_NE(kvtest::RecordedBoxes()[0].systemText.Str().find(dropped), std::string::npos);

        ASSERT_TRUE(raw.Exec(std::string("ALTER TABLE Weg RENAME TO ") + dropped)) << raw.LastError();
        EXPECT_EQ(LineRowsOf(vtId), before);
        EXPECT_EQ(Count("Vertragsdaten WHERE VtId = " + S(vtId)), "1");
    }
}

TEST_P(VertragsdatenServiceTest, AFailingStatementGivesItsCode)
{
    const int vtId = Vertrag({.kunde = 7, .vertragsnummer = "A-1"});
    ASSERT_TRUE(raw.Exec("DROP TABLE Vertragsdaten")) << raw.LastError();
    SVertrag row;
    row.vertragsnummer = "unverändert";
    bool found = true;
    EXPECT_EQ(service.Load(vtId, row, &found), kResultOdbcError);
    EXPECT_FALSE(found);
    EXPECT_EQ(row.vertragsnummer, "unverändert");
    std::vector<SVertragslistenZeile> lines;
    EXPECT_EQ(service.ListZeilen(7, lines), kResultOdbcError);
    std::vector<long> keys;
    EXPECT_EQ(service.VertraegeOfKunde(7, &keys), kResultOdbcError);
    EXPECT_TRUE(keys.empty());

    datatest::ClearBoxes();
    int newId = -5;
    EXPECT_EQ(service.Insert(row, &newId), kResultOdbcError);
    EXPECT_EQ(newId, -5);
    SVertrag changed = row;
    changed.bemerkung = "neu";
    EXPECT_EQ(service.Update(vtId, changed, row), kResultOdbcError);
    EXPECT_EQ(service.SetVertragsnummer(vtId, "X"), kResultOdbcError);
    EXPECT_EQ(datatest::BoxesShown(), 3u) << "each failed write is shown";
}

TEST_P(VertragsdatenServiceTest, TheRecordDialogsContractChoiceIsOneRead)
{
    const int roth = Betreuer({.name = "Roth"}), abel = Betreuer({.name = "Abel"});
    const int mit = Vertrag({.vertragsnummer = "A-1", .betreuer = roth});
    const int ohne = Vertrag({.vertragsnummer = "B-2", .betreuer = roth});
    const int fremd = Vertrag({.vertragsnummer = "C-3", .betreuer = abel});
    Provision({.vertrag = mit, .betreuer = roth});
    Provision({.vertrag = mit, .betreuer = roth});
    Provision({.vertrag = ohne, .betreuer = abel}); // another adviser's record does not count for Roth

    std::vector<SProvisionsVertrag> rows;
    ASSERT_EQ(service.VertraegeFuerProvision(roth, rows), 0) << Describe(theDatabase);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].vtId, mit);
    EXPECT_TRUE(rows[0].hatProvision);
    EXPECT_EQ(rows[1].vtId, ohne);
    EXPECT_FALSE(rows[1].hatProvision);

    // Without an adviser: every contract, and a record of anybody counts.
    ASSERT_EQ(service.VertraegeFuerProvision(-1, rows), 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].hatProvision && rows[1].hatProvision);
    EXPECT_EQ(rows[2].vtId, fremd);
    EXPECT_FALSE(rows[2].hatProvision);

    ASSERT_TRUE(raw.Exec("DROP TABLE Provisionen")) << raw.LastError();
    EXPECT_NE(service.VertraegeFuerProvision(roth, rows), 0);
    EXPECT_EQ(service.LastFailure().table, "Vertragsdaten");
    EXPECT_TRUE(rows.empty());
}

KALVOR_INSTANTIATE_ENGINES(VertragsdatenServiceTest);

} // namespace
