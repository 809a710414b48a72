// The life line on both engines: the panel of the contract's kind shows, "OK" stores the Leben row and
// then the panel's row with the Leben key in one transaction, the total of riders and panel premium goes
// to the row and back to the contract editor, also when another workstation changed the panel meanwhile;
// the total follows its parts as they are typed; the options of the panels; the co-insured person gets the
// Leben key; "Löschen" takes every row of the life contract with it; a save that fails in a later
// statement stores nothing and keeps the dialog open.
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/data/LineRowService.h"
#include "kalvor/personal/LebensversicherungDlg.h"
#include "kalvor/personal/LifePanels.h"
#include "kalvor/personal/PersonalCommands.h"

#include "fixtures/LineDialogsFixture.h"
#include "fixtures/SecondWorkstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using contractstest::LineDialogTest;

class LebensversicherungDlgTest : public LineDialogTest {
protected:
    static void OpenLife(CLebensversicherungDlg& dialog, const SLineDetailsRequest& request)
    {
        dialog.FromLifeRequest(request);
        kvtest::ShowActive(&dialog);
    }

    static SLineDetailsRequest LifeRequest(int vtId, const char* produkt)
    {
        SLineDetailsRequest request = Request(7, vtId, "K-7", "LV-7");
        request.lebenVariante = LebenVarianteOf(produkt);
        return request;
    }

    int Leben(int vtId, const std::string& columns, const std::string& values)
    {
        return Insert("Leben", "iLbId", "iVtId, " + columns, std::to_string(vtId) + ", " + values);
    }
};

struct SKind {
    const char* produkt;
    const char* table;
    const char* panel;
};

const SKind kKinds[] = {
    {"Kapitallebensversicherung", "Kapital", "KapitalPanel"},
    {"Risikolebensversicherung", "Risiko", "RisikoPanel"},
    {"Rentenversicherung", "Rente", "RentePanel"},
};

TEST_P(LebensversicherungDlgTest, NewContractStoresLebenThenItsPanelRowWithTheTotal)
{
    RegisterPersonalParts();
    int vtId = 20;
    for (const SKind& kind : kKinds) {
        SCOPED_TRACE(kind.produkt);
        ++vtId;
        SLineDetailsRequest request = LifeRequest(vtId, kind.produkt);
        kvtest::WhenModal(
            [&kind](QWidget* modal) {
                for (const SKind& other : kKinds)
                    EXPECT_EQ(modal->findChild<QWidget*>(other.panel) != nullptr, &other == &kind) << other.panel;
                EXPECT_TRUE(Checked(modal, "aPerson"));
                EXPECT_FALSE(kvtest::Child<QWidget>(modal, "loeschen")->isEnabled());
                EXPECT_EQ(kvtest::Ui(modal).Text("zuschlagWann"), "") << "no date is invented";
                kvtest::Ui(modal).Type("tarif", "T-1").Leave("tarif");
                kvtest::Ui(modal).Type("laufDauer", "12").Leave("laufDauer");
                // The total follows each part as it is typed, before the field is left.
                kvtest::Ui(modal).Type("beitrag", "100,10");
                EXPECT_EQ(kvtest::Ui(modal).Text("gesamtBeitrag"), "100,10");
                kvtest::Ui(modal).Leave("beitrag");
                kvtest::Ui(modal).Type("beitragZusatz", "20,2");
                EXPECT_EQ(kvtest::Ui(modal).Text("gesamtBeitrag"), "120,30");
                kvtest::Ui(modal).Leave("beitragZusatz");
                EXPECT_EQ(kvtest::Ui(modal).Text("gesamtBeitrag"), "120,30");
                EXPECT_TRUE(kvtest::Child<QLineEdit>(modal, "gesamtBeitrag")->isReadOnly());
                kvtest::Ui(modal).Click("ok");
            },
            "CLebensversicherungDlg");
        ASSERT_TRUE(linedialogs::Run(request));
        EXPECT_DOUBLE_EQ(request.premium, 120.3) << "the life line takes no premium in";
        const std::string lbId = Scalar("SELECT iLbId FROM Leben WHERE iVtId = " + std::to_string(vtId));
        EXPECT_EQ(Stored("Leben", "Kundennr, Versnummer, APerson, BeitragZusatz, GesamtBeitrag, ZuschlagWann", vtId),
                  "K-7|LV-7|1|20.2|120.3|<NULL>");
        EXPECT_EQ(Stored(kind.table, "iLbId, Tarif, LaufDauer, Beitrag", vtId), lbId + "|T-1|12|100.1");

        // Reopened: both rows show; "Abbrechen" gives the stored total back.
        request.premium = 0.0;
        kvtest::WhenModal(
            [](QWidget* modal) {
                EXPECT_EQ(kvtest::Ui(modal).Text("tarif"), "T-1");
                EXPECT_EQ(kvtest::Ui(modal).Text("gesamtBeitrag"), "120,30");
                EXPECT_TRUE(kvtest::Child<QWidget>(modal, "loeschen")->isEnabled());
                kvtest::Ui(modal).Type("beitrag", "500").Leave("beitrag");
                kvtest::Ui(modal).Type("beitragZusatz", "1").Leave("beitragZusatz");
                kvtest::Ui(modal).Click("cancel");
            },
            "CLebensversicherungDlg");
        ASSERT_TRUE(linedialogs::Run(request));
        EXPECT_DOUBLE_EQ(request.premium, 120.3);
        EXPECT_EQ(Count("Leben WHERE iVtId = " + std::to_string(vtId)), "1");
        EXPECT_EQ(Count(std::string(kind.table) + " WHERE iVtId = " + std::to_string(vtId)), "1");
    }
}

// The riders of a life contract, opened from its dialog: confirmed, their sum enters the total; cancelled,
// nothing changes; deleted, they count 0.
TEST_P(LebensversicherungDlgTest, RidersEnterTheTotalOnlyWhenConfirmed)
{
    RegisterPersonalParts();
    SLineDetailsRequest request = LifeRequest(31, "Kapitallebensversicherung");
    kvtest::WhenModal(
        [](QWidget* life) {
            kvtest::Ui(life).Type("beitrag", "100").Leave("beitrag");
            const auto riders = [life](const std::function<void(QWidget*)>& inRiders) {
                kvtest::WhenModal([&inRiders](QWidget* modal) { inRiders(modal); }, "CZusatzVersicherungenDlg");
                kvtest::Ui(life).Click("zusatzVersicherungen");
            };
            riders([](QWidget* modal) {
                kvtest::Ui(modal).Type("BuzBeitrag", "30").Leave("BuzBeitrag");
                kvtest::Ui(modal).Click("ok");
            });
            EXPECT_EQ(kvtest::Ui(life).Text("beitragZusatz"), "30,00");
            EXPECT_EQ(kvtest::Ui(life).Text("gesamtBeitrag"), "130,00");
            riders([](QWidget* modal) {
                kvtest::Ui(modal).Type("BuzBeitrag", "70").Leave("BuzBeitrag");
                kvtest::Ui(modal).Click("cancel");
            });
            EXPECT_EQ(kvtest::Ui(life).Text("gesamtBeitrag"), "130,00");
            riders([](QWidget* modal) { kvtest::Ui(modal).Click("loeschen"); });
            EXPECT_EQ(kvtest::Ui(life).Text("gesamtBeitrag"), "100,00");
            kvtest::Ui(life).Click("ok");
        },
        "CLebensversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_DOUBLE_EQ(request.premium, 100.0);
    EXPECT_EQ(Count("ZusatzVers WHERE iVtId = 31"), "0");
    EXPECT_DOUBLE_EQ(std::stod(Scalar("SELECT BeitragZusatz FROM Leben WHERE iVtId = 31")), 0.0);
    EXPECT_DOUBLE_EQ(std::stod(Scalar("SELECT GesamtBeitrag FROM Leben WHERE iVtId = 31")), 100.0);
}

// Riders stored from the life dialog change the contract's premium: their total goes into the Leben row
// at once, with the total worked out from it and the panel's premium as stored (another workstation's 70,
// not the 50 shown at opening; a panel premium typed but not stored does not count). "Abbrechen"
// afterwards gives back that stored total.
TEST_P(LebensversicherungDlgTest, CancelAfterStoredRidersGivesBackTheStoredTotal)
{
    RegisterPersonalParts();
    const int lbId = Leben(32, "GesamtBeitrag, BeitragZusatz", "60, 10");
    const int kpId = Insert("Kapital", "iKpId", "iVtId, iLbId, Beitrag", "32, " + std::to_string(lbId) + ", 50");
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    SLineDetailsRequest request = LifeRequest(32, "Kapitallebensversicherung");
    kvtest::WhenModal(
        [&b, kpId](QWidget* life) {
            EXPECT_EQ(CLineRowService("Kapital", b.db).Update(kpId, {{"Beitrag", SRowValue::Double(70)}}), 0)
                << kvtest::Describe(b.db);
            kvtest::Ui(life).Type("beitrag", "500").Leave("beitrag");
            kvtest::WhenModal(
                [](QWidget* riders) {
                    kvtest::Ui(riders).Type("BuzBeitrag", "30").Leave("BuzBeitrag");
                    kvtest::Ui(riders).Click("ok");
                },
                "CZusatzVersicherungenDlg");
            kvtest::Ui(life).Click("zusatzVersicherungen");
            EXPECT_EQ(kvtest::Ui(life).Text("gesamtBeitrag"), "530,00") << "the premiums as typed";
            kvtest::Ui(life).Click("cancel");
        },
        "CLebensversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_DOUBLE_EQ(std::stod(Scalar("SELECT GesamtBeitrag FROM ZusatzVers WHERE iVtId = 32")), 30.0);
    EXPECT_EQ(Stored("Leben", "CAST(BeitragZusatz AS INTEGER), CAST(GesamtBeitrag AS INTEGER)", 32), "30|100");
    EXPECT_EQ(Stored("Kapital", "CAST(Beitrag AS INTEGER)", 32), "70");
    EXPECT_DOUBLE_EQ(request.premium, 100.0);
    b.db.Close();
}

// Workstation B stores the endowment panel's premium 150 and its total 170 while C shows the contract
// (riders 20, panel 100, total 120). C's riders premium 30 makes the stored total 180, handed back, and no
// box names the total; a field both changed is named alone, and "Abbrechen" then hands back the stored 180.
TEST_P(LebensversicherungDlgTest, TotalFollowsThePanelAnotherWorkstationChangedMeanwhile)
{
    const struct {
        const char* change;
        bool gesellschaftToo;
        const char* box;
    } cases[] = {
        {"riders premium", false, ""},
        {"riders premium and a field B changed too",
         true,
         "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00e4ndert: "
         "\u201eGesellschaft (Gibt oder gab es Lebensversicherung)\u201c.\nIhre Eingaben in diesen Feldern wurden "
         "nicht gespeichert; es gilt der Wert des anderen Arbeitsplatzes.\n"},
    };
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    int vtId = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ++vtId;
        const int lbId = Leben(vtId, "BeitragZusatz, GesamtBeitrag", "20, 120");
        const int kpId = Insert("Kapital", "iKpId", "iVtId, iLbId, Beitrag",
                                std::to_string(vtId) + ", " + std::to_string(lbId) + ", 100");
        CLebensversicherungDlg dialog;
        OpenLife(dialog, LifeRequest(vtId, "Kapitallebensversicherung"));
        EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtBeitrag"), "120,00");

        ASSERT_EQ(CLineRowService("Kapital", b.db).Update(kpId, {{"Beitrag", SRowValue::Double(150)}}), 0)
            << kvtest::Describe(b.db);
        LineCells byB{{"GesamtBeitrag", SRowValue::Double(170)}};
        if (c.gesellschaftToo)
            byB.push_back({"VorVersGesell", SRowValue::Text("B AG")});
        ASSERT_EQ(CLineRowService("Leben", b.db).Update(lbId, byB), 0) << kvtest::Describe(b.db);

        kvtest::Ui(&dialog).Type("beitragZusatz", "30").Leave("beitragZusatz");
        if (c.gesellschaftToo)
            kvtest::Ui(&dialog).Type("vorVersGesell", "C AG").Leave("vorVersGesell");
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&dialog).Click("ok");
            EXPECT_EQ(boxes.seen, c.box);
        }
        EXPECT_EQ(Stored("Leben", "CAST(BeitragZusatz AS INTEGER), CAST(GesamtBeitrag AS INTEGER)", vtId), "30|180");
        EXPECT_EQ(Stored("Kapital", "CAST(Beitrag AS INTEGER)", vtId), "150");
        if (c.gesellschaftToo) {
            ASSERT_TRUE(dialog.isVisible());
            EXPECT_EQ(kvtest::Ui(&dialog).Text("vorVersGesell"), "B AG");
            EXPECT_EQ(kvtest::Ui(&dialog).Text("beitrag"), "150,00");
            EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtBeitrag"), "180,00");
            kvtest::Ui(&dialog).Click("cancel");
        }
        ASSERT_FALSE(dialog.isVisible());
        SLineDetailsRequest back = LifeRequest(vtId, "Kapitallebensversicherung");
        dialog.ToRequest(back);
        EXPECT_DOUBLE_EQ(back.premium, 180.0);
    }
    b.db.Close();
}

// Riders 20, panel 100, total 120. Workstation B stores the panel's premium 150 and the total 170 while C
// shows the contract; C types the panel's premium 30 too (and the riders' 25). The box names each field
// once: the one both changed among the other's changes, as the screen names it, and beside it only C's
// entries that belong with it; none of C's premiums is stored, the total is that of the stored parts.
TEST_P(LebensversicherungDlgTest, APanelPremiumChangedOnBothSidesIsNamedOnce)
{
    const std::string changed = "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz "
                                "ge\u00e4ndert: \u201eBeitrag (Vertragsdaten)\u201c.\n";
    const struct {
        bool ridersToo;
        std::string box;
    } cases[] = {
        {false, changed + "Ihre Eingaben in diesen Feldern wurden nicht gespeichert; es gilt der Wert des anderen "
                          "Arbeitsplatzes.\n"},
        {true, changed + "Ihre Eingaben in den Feldern, die damit zusammengeh\u00f6ren, wurden deshalb nicht "
                         "gespeichert: \u201eBeitrag Zusatzversicherung\u201c; es gelten die Werte des anderen "
                         "Arbeitsplatzes.\n"},
    };
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    int vtId = 90;
    for (const auto& [ridersToo, box] : cases) {
        SCOPED_TRACE(ridersToo ? "the panel and the riders" : "the panel");
        ++vtId;
        const int lbId = Leben(vtId, "BeitragZusatz, GesamtBeitrag", "20, 120");
        const int kpId = Insert("Kapital", "iKpId", "iVtId, iLbId, Beitrag",
                                std::to_string(vtId) + ", " + std::to_string(lbId) + ", 100");
        CLebensversicherungDlg c;
        OpenLife(c, LifeRequest(vtId, "Kapitallebensversicherung"));

        ASSERT_EQ(CLineRowService("Kapital", b.db).Update(kpId, {{"Beitrag", SRowValue::Double(150)}}), 0)
            << kvtest::Describe(b.db);
        ASSERT_EQ(CLineRowService("Leben", b.db).Update(lbId, {{"GesamtBeitrag", SRowValue::Double(170)}}), 0)
            << kvtest::Describe(b.db);

        kvtest::Ui(&c).Type("beitrag", "30").Leave("beitrag");
        if (ridersToo)
            kvtest::Ui(&c).Type("beitragZusatz", "25").Leave("beitragZusatz");
        std::string seen;
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&c).Click("ok");
            seen = boxes.seen;
        }
        // The premium the panel shows and the part of the total it is are one field on the screen.
        EXPECT_EQ(seen, box);
        EXPECT_EQ(Stored("Kapital", "CAST(Beitrag AS INTEGER)", vtId), "150");
        EXPECT_EQ(Stored("Leben", "CAST(BeitragZusatz AS INTEGER), CAST(GesamtBeitrag AS INTEGER)", vtId), "20|170");
        if (c.isVisible())
            kvtest::Ui(&c).Click("cancel");
    }
    b.db.Close();
}

// Riders 20, panel 100, total 120. B stores the riders' premium 150 (total 250), then C, opened before,
// the panel's premium 30: both are stored and the total is theirs, 180, without a box.
TEST_P(LebensversicherungDlgTest, TwoWindowsMergeTheRidersAndThePanelIntoTheTotal)
{
    const int lbId = Leben(79, "BeitragZusatz, GesamtBeitrag", "20, 120");
    Insert("Kapital", "iKpId", "iVtId, iLbId, Beitrag", "79, " + std::to_string(lbId) + ", 100");
    CLebensversicherungDlg b;
    CLebensversicherungDlg c;
    OpenLife(b, LifeRequest(79, "Kapitallebensversicherung"));
    OpenLife(c, LifeRequest(79, "Kapitallebensversicherung"));
    kvtest::Ui(&b).Type("beitragZusatz", "150").Leave("beitragZusatz");
    kvtest::Ui(&b).Click("ok");
    ASSERT_FALSE(b.isVisible());
    EXPECT_EQ(Stored("Leben", "CAST(BeitragZusatz AS INTEGER), CAST(GesamtBeitrag AS INTEGER)", 79), "150|250");
    kvtest::Ui(&c).Type("beitrag", "30").Leave("beitrag");
    {
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&c).Click("ok");
        EXPECT_EQ(boxes.seen, "");
    }
    ASSERT_FALSE(c.isVisible());
    EXPECT_EQ(Stored("Leben", "CAST(BeitragZusatz AS INTEGER), CAST(GesamtBeitrag AS INTEGER)", 79), "150|180");
    EXPECT_EQ(Stored("Kapital", "CAST(Beitrag AS INTEGER)", 79), "30");
    SLineDetailsRequest back = LifeRequest(79, "Kapitallebensversicherung");
    c.ToRequest(back);
    EXPECT_DOUBLE_EQ(back.premium, 180.0);
}

// A save whose Leben row another workstation deleted meanwhile says so only after its transaction has
// ended: while the box is up, others can write. Nothing is stored and the dialog stays open.
TEST_P(LebensversicherungDlgTest, BoxOfAFailedSaveComesAfterItsTransaction)
{
    Leben(33, "Kundennr", "'K-33'");
    CLebensversicherungDlg dialog;
    OpenLife(dialog, LifeRequest(33, "Kapitallebensversicherung"));
    ASSERT_TRUE(raw.Exec("DELETE FROM Leben WHERE iVtId = 33"));
    kvtest::Ui(&dialog).Type("vorVersGesell", "Alte AG").Leave("vorVersGesell");
    std::string box;
    std::string others;
    contractstest::AnswerBoxAskingOthers(raw, GetParam(), &box, &others);
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(box, "tableErrorBox: Tabelle konnte nicht aktualisiert werden:\nTabelle: Leben");
    EXPECT_EQ(others, "free");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Count("Leben"), "0");
    EXPECT_EQ(Count("Kapital"), "0");
}

TEST_P(LebensversicherungDlgTest, TotalIsRidersPlusPanelRoundedOnce)
{
    RegisterPersonalParts();
    const struct {
        const char* panel;
        const char* riders;
        const char* shown;
        const char* stored;
        double premium;
    } cases[] = {
        {"0,1", "0,2", "0,30", "0.3", 0.3},
        {"33,335", "0,004", "33,34", "33.34", 33.34},
        // Each part may reach the limit of its field; the total is no typed field and holds nothing up.
        {"9999999", "5,5", "10.000.004,50", "10000004.5", 10000004.5},
    };
    int vtId = 90;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        SLineDetailsRequest request = LifeRequest(++vtId, "Kapitallebensversicherung");
        kvtest::WhenModal(
            [&c](QWidget* modal) {
                kvtest::Ui(modal).Type("beitrag", c.panel).Leave("beitrag");
                kvtest::Ui(modal).Type("beitragZusatz", c.riders).Leave("beitragZusatz");
                EXPECT_EQ(kvtest::Ui(modal).Text("gesamtBeitrag"), c.shown);
                kvtest::Ui(modal).Click("ok");
            },
            "CLebensversicherungDlg");
        ASSERT_TRUE(linedialogs::Run(request));
        EXPECT_EQ(Stored("Leben", "GesamtBeitrag", vtId), c.stored);
        EXPECT_DOUBLE_EQ(request.premium, c.premium);
    }
}

// Clicks on the options of a panel and the options set after each.
struct SOptionCase {
    int variante;
    std::vector<const char*> clicks;
    std::vector<const char*> set;
};

TEST_P(LebensversicherungDlgTest, OptionGroupsOfThePanels)
{
    const SOptionCase cases[] = {
        // Endowment: at most one; a second click clears.
        {1, {"invest"}, {"invest"}},
        {1, {"invest", "bonus"}, {"bonus"}},
        {1, {"invest", "ansammlung", "ansammlung"}, {}},
        // Term life: exactly the clicked one, a second click keeps it.
        {2, {"bonus", "verrechnung"}, {"verrechnung"}},
        {2, {"verrechnung", "verrechnung"}, {"verrechnung"}},
        {2, {"invest", "ansammlung"}, {"ansammlung"}},
        // Annuity: two groups of their own.
        {3, {"brente", "invest", "drente"}, {"invest", "drente"}},
        {3, {"bonus", "ansammlung", "drente", "drente"}, {"ansammlung", "drente"}},
    };
    const std::vector<const char*> all{"invest", "bonus", "ansammlung", "verrechnung", "brente", "drente"};
    for (const SOptionCase& c : cases) {
        std::unique_ptr<CLifePanel> panel;
        if (c.variante == 1)
            panel = std::make_unique<CKapitalPanel>();
        else if (c.variante == 2)
            panel = std::make_unique<CRisikoPanel>();
        else
            panel = std::make_unique<CRentePanel>();
        panel->LoadForContract(-1);
        kvtest::ShowActive(panel.get());
        std::string trace = std::to_string(c.variante) + ":";
        for (const char* click : c.clicks) {
            trace += std::string(" ") + click;
            kvtest::Ui(panel.get()).Click(click);
        }
        SCOPED_TRACE(trace);
        for (const char* option : all) {
            auto* box = panel->findChild<QCheckBox*>(option);
            if (!box)
                continue;
            const bool expected = std::find(c.set.begin(), c.set.end(), std::string_view(option)) != c.set.end();
            EXPECT_EQ(box->isChecked(), expected) << option;
        }
    }
}

TEST_P(LebensversicherungDlgTest, StoredRowsReadBackAndEmptiedFieldsBecomeNull)
{
    const int lbId = Leben(30, "Kundennr, Versnummer, APerson, ZuschlagJa, ZuschlagGesell, ZuschlagGrund, "
                               "BezugTod, Ueberschuss, DynHoehe, GesamtBeitrag, BeitragZusatz",
                           "'K-30', 'LV-alt', 0, 1, 'Alte AG', 'Gesundheit', 'sonstige', 'xyz', 3, 60.5, 10");
    Insert("Rente", "iReId", "iVtId, iLbId, Tarif, Garantiezins, Beitrag, Brente",
           "30, " + std::to_string(lbId) + ", 'R-9', '2,5', 50.25, 1");
    CLebensversicherungDlg dialog;
    OpenLife(dialog, LifeRequest(30, "Rentenversicherung"));
    EXPECT_FALSE(Checked(&dialog, "aPerson")) << "only a new contract starts with it ticked";
    EXPECT_EQ(kvtest::Ui(&dialog).Text("versnummer"), "LV-7") << "the editor's policy number wins";
    EXPECT_EQ(kvtest::Child<QComboBox>(&dialog, "bezugTod")->currentText().toStdString(), "Sonstige Vereinbarung");
    EXPECT_EQ(kvtest::Child<QComboBox>(&dialog, "ueberschuss")->currentIndex(), -1);
    EXPECT_EQ(kvtest::Ui(&dialog).Text("garantiezins"), "2,5");
    EXPECT_TRUE(Checked(&dialog, "brente"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtBeitrag"), "60,50") << "the stored total shows until it is formed again";

    kvtest::Ui(&dialog).Click("zuschlagNein");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("zuschlagGesell"), "");
    EXPECT_FALSE(Checked(&dialog, "zuschlagJa"));
    kvtest::Ui(&dialog).Type("dynHoehe", "0").Leave("dynHoehe");
    kvtest::Ui(&dialog).Type("tarif", "").Leave("tarif");
    kvtest::Ui(&dialog).Type("garantiezins", "").Leave("garantiezins");
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    // "OK" forms the total: riders 10 plus the panel's 50,25.
    EXPECT_EQ(Stored("Leben", "Versnummer, ZuschlagJa, ZuschlagNein, ZuschlagGesell, ZuschlagGrund, AblehnungWann, "
                              "DynHoehe, Ueberschuss, GesamtBeitrag",
                     30),
              "LV-7|0|1|<NULL>|<NULL>|<NULL>|0|xyz|60.25");
    EXPECT_EQ(Stored("Leben", "ZuschlagWann", 30).substr(0, 10), "1970-01-01");
    EXPECT_EQ(Stored("Rente", "iLbId, Tarif, Garantiezins, Brente", 30), std::to_string(lbId) + "|<NULL>|<NULL>|1");
}

TEST_P(LebensversicherungDlgTest, CoInsuredPersonGetsTheLebenKey)
{
    RegisterCustomerParts();
    CLebensversicherungDlg dialog;
    OpenLife(dialog, LifeRequest(40, "Kapitallebensversicherung"));
    kvtest::WhenModal(
        [](QWidget* modal) {
            kvtest::Ui(modal).Type("gelBeruf", "Koch").Leave("gelBeruf");
            kvtest::Ui(modal).Click("ok");
        },
        "CMitversichertePersonDlg");
    kvtest::Ui(&dialog).Click("mitversichertePerson");

    const std::string lbId = Scalar("SELECT iLbId FROM Leben WHERE iVtId = 40");
    EXPECT_EQ(Stored("Mitversicherte", "iLbId, Kundennr, Versnummer, GelBeruf", 40), lbId + "|K-7|LV-7|Koch");
    EXPECT_TRUE(kvtest::Child<QWidget>(&dialog, "loeschen")->isEnabled());

    // The Leben row stored by the button is updated by "OK", not stored twice; the panel row gets its key.
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Leben"), "1");
    EXPECT_EQ(Stored("Kapital", "iLbId", 40), lbId);
}

// Amounts too large to be shown (1e308, written by another program) stand in the life rows: each of the three
// buttons that store the rows before their dialog opens reports no change elsewhere, the amounts stay, and
// what the clerk enters in the dialog is stored.
TEST_P(LebensversicherungDlgTest, HugeStoredAmountsLetEverySubDialogStoreTheClerksEntries)
{
    RegisterCustomerParts();
    RegisterPersonalParts();
    const int fonds = Insert("Fonds", "iFoId", "Fonds", "'Aktien Welt'");
    const int lbId = Leben(42, "VorVersSumme, BeitragZusatz, GesamtBeitrag", "1e308, 0, 1e308");
    // And a term longer than the field takes.
    Insert("Kapital", "iKpId", "iVtId, iLbId, LaufDauer, VertrSumme, AblaufSumme, Beitrag",
           "42, " + std::to_string(lbId) + ", 5000, 1e308, 1e308, 1e308");
    CLebensversicherungDlg dialog;
    OpenLife(dialog, LifeRequest(42, "Kapitallebensversicherung"));
    const struct {
        const char* button;
        const char* subDialog;
        std::function<void(QWidget*)> enter;
    } subs[] = {
        {"mitversichertePerson", "CMitversichertePersonDlg",
         [](QWidget* sub) { kvtest::Ui(sub).Type("gelBeruf", "Koch").Leave("gelBeruf").Click("ok"); }},
        {"zusatzVersicherungen", "CZusatzVersicherungenDlg",
         [](QWidget* sub) { kvtest::Ui(sub).Type("BuzBeitrag", "30").Leave("BuzBeitrag").Click("ok"); }},
        {"portfolio", "CPortfolioDlg",
         [](QWidget* sub) {
             auto* list = kvtest::Child<QComboBox>(sub, "fondsListe");
             list->setCurrentIndex(list->findText("Aktien Welt"));
             kvtest::ReplaceText(kvtest::Child<QLineEdit>(sub, "anteil"), "40");
             kvtest::Ui(sub).Click("uebernehmen").Click("ok");
         }},
    };
    for (const auto& sub : subs) {
        SCOPED_TRACE(sub.button);
        kvtest::ShownBoxes shown;
        bool opened = false;
        kvtest::WhenModal(
            [&](QWidget* modal) {
                opened = true;
                sub.enter(modal);
            },
            sub.subDialog);
        kvtest::Ui(&dialog).Click(sub.button);
        EXPECT_TRUE(opened);
        EXPECT_EQ(shown.seen, "");
        if (!opened && QApplication::activeModalWidget())
            static_cast<QDialog*>(QApplication::activeModalWidget())->reject();
    }
    EXPECT_EQ(Stored("Mitversicherte", "GelBeruf", 42), "Koch");
    EXPECT_DOUBLE_EQ(std::stod(Stored("ZusatzVers", "BuzBeitrag", 42)), 30.0);
    EXPECT_EQ(Stored("Portfolios", "iFoId", 42), std::to_string(fonds));
    EXPECT_DOUBLE_EQ(std::stod(Stored("Portfolios", "Prozent", 42)), 40.0);

    // OK stores the dialog with the values it could not show or take kept as they are.
    kvtest::ShownBoxes shown;
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(shown.seen, "");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    if (dialog.isVisible())
        dialog.reject();
    for (const char* column : {"VertrSumme", "AblaufSumme"})
        EXPECT_EQ(std::stod(Stored("Kapital", column, 42)), 1e308) << column;
    EXPECT_EQ(Stored("Kapital", "LaufDauer", 42), "5000");
    EXPECT_EQ(std::stod(Stored("Leben", "VorVersSumme", 42)), 1e308);
}

TEST_P(LebensversicherungDlgTest, LoeschenTakesTheRowsOfTheLifeContract)
{
    RegisterPersonalParts();
    const int lbId = Leben(50, "Kundennr", "'K-50'");
    const std::string lb = std::to_string(lbId);
    Insert("Rente", "iReId", "iVtId, iLbId", "50, " + lb);
    Insert("Kapital", "iKpId", "iVtId", "50");
    Insert("Mitversicherte", "iMtId", "iVtId, iLbId", "50, " + lb);
    Insert("ZusatzVers", "iZuId", "iVtId", "50");
    Insert("Portfolios", "iPoId", "iVtId", "50");
    Insert("ZusatzVers", "iZuId", "iVtId", "51");
    SLineDetailsRequest request = LifeRequest(50, "Rentenversicherung");
    kvtest::WhenModal([](QWidget* modal) { kvtest::Ui(modal).Click("loeschen"); }, "CLebensversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    for (const char* table : {"Leben", "Rente", "Mitversicherte", "ZusatzVers", "Portfolios"})
        EXPECT_EQ(Count(std::string(table) + " WHERE iVtId = 50"), "0") << table;
    EXPECT_EQ(Count("Kapital WHERE iVtId = 50"), "1") << "another kind's table is not the contract's panel";
    EXPECT_EQ(Count("ZusatzVers WHERE iVtId = 51"), "1");
}

TEST_P(LebensversicherungDlgTest, FailedLaterStatementStoresNothingAndKeepsTheDialogOpen)
{
    struct SBreak {
        const char* table;
        const char* column;
    };
    // A later update group of Leben, and the panel's row written after Leben.
    const SBreak breaks[] = {{"Leben", "AblehnungGrund"}, {"Kapital", "Garantiezins"}};
    int vtId = 60;
    for (const SBreak& broken : breaks) {
        SCOPED_TRACE(broken.column);
        ++vtId;
        CLebensversicherungDlg dialog;
        OpenLife(dialog, LifeRequest(vtId, "Kapitallebensversicherung"));
        const std::string rename = std::string("ALTER TABLE ") + broken.table + " RENAME COLUMN " + broken.column;
        ASSERT_TRUE(raw.Exec(rename + " TO " + broken.column + "_alt")) << raw.LastError();
        kvtest::Ui(&dialog).Type("ablehnungGrund", "Vorerkrankung").Leave("ablehnungGrund");
        kvtest::Ui(&dialog).Type("garantiezins", "1,75").Leave("garantiezins");
        kvtest::Ui(&dialog).Type("beitrag", "30,25").Leave("beitrag");
        kvtest::Ui(&dialog).Click("ok");

        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Count("Leben WHERE iVtId = " + std::to_string(vtId)), "0");
        EXPECT_EQ(Count("Kapital WHERE iVtId = " + std::to_string(vtId)), "0");
        EXPECT_EQ(kvtest::Ui(&dialog).Text("ablehnungGrund"), "Vorerkrankung");
        EXPECT_FALSE(kvtest::Child<QWidget>(&dialog, "loeschen")->isEnabled());

        ASSERT_TRUE(raw.Exec(rename + "_alt TO " + broken.column)) << raw.LastError();
        kvtest::Ui(&dialog).Click("ok");
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        const std::string lbId = Scalar("SELECT iLbId FROM Leben WHERE iVtId = " + std::to_string(vtId));
        EXPECT_EQ(Stored("Leben", "AblehnungGrund, GesamtBeitrag", vtId), "Vorerkrankung|30.25");
        EXPECT_EQ(Stored("Kapital", "iLbId, Garantiezins, Beitrag", vtId), lbId + "|1,75|30.25");
    }
}

TEST_P(LebensversicherungDlgTest, PanelFieldFailingItsCheckKeepsTheDialogOpen)
{
    CLebensversicherungDlg dialog;
    OpenLife(dialog, LifeRequest(70, "Risikolebensversicherung"));
    kvtest::Ui(&dialog).Type("beitragEnde", "sechzig").Leave("beitragEnde");
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(seen, "dataExchangeBox: Bitte geben Sie eine ganze Zahl ein.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), kvtest::Ui(&dialog).Edit("beitragEnde"));
    EXPECT_EQ(Count("Leben"), "0");
    EXPECT_EQ(Count("Risiko"), "0");
}

TEST_P(LebensversicherungDlgTest, PanelRowThatCannotBeLookedForIsShownAndNothingIsSaved)
{
    ASSERT_TRUE(raw.Exec("ALTER TABLE Risiko RENAME COLUMN iVtId TO iVtId_alt")) << raw.LastError();
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    CLebensversicherungDlg dialog;
    OpenLife(dialog, LifeRequest(80, "Risikolebensversicherung"));
    EXPECT_EQ(seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Risiko");
    for (const char* button : {"ok", "loeschen", "mitversichertePerson", "zusatzVersicherungen", "portfolio"})
        EXPECT_FALSE(kvtest::Child<QWidget>(&dialog, button)->isEnabled()) << button;
    EXPECT_EQ(Count("Leben"), "0");
}

KALVOR_INSTANTIATE_ENGINES(LebensversicherungDlgTest);

} // namespace
