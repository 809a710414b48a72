// The liability line on both engines: the handlers on the form (variants, premiums, the total, dates that
// are picked, "Nein"), run through the registry as the contract editor runs it: a new row with a family
// variant, animal owner and water damage, read back and opened again; "Abbrechen" gives back the stored
// total; a premium another workstation stored meanwhile stays and is named; two workstations that open a
// contract without a row store one row; a write that fails in a later statement stores nothing and keeps
// the dialog open.
#include "kalvor/contracts/ContractCommands.h"
#include "kalvor/contracts/HaftpflichtversicherungDlg.h"

#include "kalvor/data/LineRowService.h"

#include "dblib/DriverFailureText.h"
#include "dblib/SQLDatabaseSec.h"

#include "fixtures/LineDialogsFixture.h"
#include "fixtures/LockWaits.h"
#include "fixtures/SecondWorkstation.h"

#include <QComboBox>
#include <QMessageBox>

#include <chrono>
#include <functional>

namespace {

using contractstest::LineDialogTest;

class HaftpflichtversicherungDlgTest : public LineDialogTest {
protected:
    void SetUp() override
    {
        LineDialogTest::SetUp();
        RegisterContractParts();
    }

    static SLineDetailsRequest Liability(int vtId, const char* versnummer = "HP-1", double premium = 99.5)
    {
        SLineDetailsRequest request = Request(3, vtId, "K-7", versnummer);
        request.premium = premium;
        return request;
    }

    static std::string Chosen(QWidget* dialog, const char* list)
    {
        return kvtest::Child<QComboBox>(dialog, list)->currentText().toStdString();
    }

    std::string StoredRow(const std::string& columns, int vtId) { return Stored("Haftpflicht", columns, vtId); }
};

TEST_P(HaftpflichtversicherungDlgTest, HandlersOnTheForm)
{
    CHaftpflichtversicherungDlg dialog;
    Open(dialog, Liability(21));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtbeitrag"), "99,50") << "the editor's premium";
    for (const char* date : {"vorAblauf", "faDat", "zuPersDat", "pruefung"})
        EXPECT_EQ(kvtest::Ui(&dialog).Text(date), "") << date << ": no date is invented";

    // A premium sets its variant and private liability, and the total becomes the sum.
    kvtest::Ui(&dialog).Type("faBeitrag", "40").Leave("faBeitrag");
    EXPECT_TRUE(Checked(&dialog, "familie"));
    EXPECT_TRUE(Checked(&dialog, "privathaftpflicht"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtbeitrag"), "40,00");
    kvtest::Ui(&dialog).Type("faName", "Anna Meier").Leave("faName");
    kvtest::Ui(&dialog).Type("faDat", "17.05.1980").Leave("faDat");

    // Switching to another variant keeps the partner; clearing "Familienähnlich" itself empties it.
    kvtest::Ui(&dialog).Click("singles");
    EXPECT_FALSE(Checked(&dialog, "familie"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("faName"), "Anna Meier");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("faDat"), "17.05.1980");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtbeitrag"), "40,00");
    kvtest::Ui(&dialog).Click("familie");
    EXPECT_FALSE(Checked(&dialog, "singles"));
    kvtest::Ui(&dialog).Click("familie");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("faName"), "");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("faDat"), "01.01.1900");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("faBeitrag"), "0,00");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtbeitrag"), "0,00");

    // A typed total stays until the next recalculation replaces it.
    kvtest::Ui(&dialog).Type("gesamtbeitrag", "500").Leave("gesamtbeitrag");
    kvtest::Ui(&dialog).Leave("tierGrund");
    kvtest::Ui(&dialog).Leave("anzHund");
    kvtest::Ui(&dialog).Leave("mietwert");
    EXPECT_FALSE(Checked(&dialog, "tiehaltung")) << "passing through empty details sets nothing";
    EXPECT_FALSE(Checked(&dialog, "grundBesitz"));
    kvtest::Ui(&dialog).Type("tierGrund", "Weide").Leave("tierGrund");
    EXPECT_TRUE(Checked(&dialog, "tiehaltung")) << "leaving a detail with something in it sets its box";
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtbeitrag"), "500,00");
    kvtest::Ui(&dialog).Type("tierBeitrag", "60").Leave("tierBeitrag");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtbeitrag"), "60,00");
    kvtest::Ui(&dialog).Type("tierBeitrag", "0").Leave("tierBeitrag");
    EXPECT_FALSE(Checked(&dialog, "tiehaltung"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("anzHund"), "0");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("tierGrund"), "");
    kvtest::Ui(&dialog).Leave("anzHund");
    EXPECT_FALSE(Checked(&dialog, "tiehaltung")) << "a count the clearing set to 0 is no detail";

    // A date answers "Ja" when a date is entered, not when the field is only passed through.
    kvtest::Ui(&dialog).Leave("vorAblauf");
    EXPECT_FALSE(Checked(&dialog, "vorVersJa"));
    kvtest::Ui(&dialog).Type("vorAblauf", "01.02.2020").Leave("vorAblauf");
    EXPECT_TRUE(Checked(&dialog, "vorVersJa"));
    kvtest::Ui(&dialog).Choose("vorGrund", "Vereinbarung");
    kvtest::Ui(&dialog).Type("vorGesell", "Alte Haftpflicht AG").Leave("vorGesell");
    kvtest::Ui(&dialog).Click("vorVersNein");
    EXPECT_FALSE(Checked(&dialog, "vorVersJa"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("vorGesell"), "");
    EXPECT_EQ(Chosen(&dialog, "vorGrund"), "");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("vorAblauf"), "01.01.1900");
    dialog.reject();
}

TEST_P(HaftpflichtversicherungDlgTest, NewRowStoredReadBackAndOpenedAgain)
{
    SLineDetailsRequest request = Liability(31, "HP-31");
    kvtest::WhenModal(
        [](QWidget* modal) {
            kvtest::Ui(modal).Type("faBeitrag", "80,10").Leave("faBeitrag");
            kvtest::Ui(modal).Type("faName", "Anna Meier").Leave("faName");
            kvtest::Ui(modal).Type("faDat", "17.05.1980").Leave("faDat");
            kvtest::Ui(modal).Choose("privatBed", "AHB");
            kvtest::Ui(modal).Click("tiehaltung");
            kvtest::Ui(modal).Type("anzHund", "2 Hunde").Leave("anzHund");
            kvtest::Ui(modal).Type("tierBeitrag", "45,5").Leave("tierBeitrag");
            kvtest::Ui(modal).Click("wasser");
            kvtest::Ui(modal).Type("anzObBehaelter", "1").Leave("anzObBehaelter");
            kvtest::Ui(modal).Type("wasserBeitrag", "12,25").Leave("wasserBeitrag");
            kvtest::Ui(modal).Click("vorSchadenNein");
            kvtest::Ui(modal).Click("ok");
        },
        "CHaftpflichtversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_DOUBLE_EQ(request.premium, 137.85);
    EXPECT_EQ(StoredRow("Kundennr, Versnummer, Privathaftpflicht, Familie, Singles, FaName, FaDat, PrivatBed", 31),
              "K-7|HP-31|1|1|0|Anna Meier|1980-05-17 00:00:00|AHB");
    EXPECT_EQ(StoredRow("Tiehaltung, AnzHund, AnzPferd, TierBeitrag, Wasser, AnzObBehaelter, AnzUiBehaelter, "
                        "WasserBeitrag, GesamtBeitrag",
                        31),
              "1|2|<NULL>|45.5|1|1|<NULL>|12.25|137.85");
    EXPECT_EQ(StoredRow("VorSchadenJa, VorSchadenNein, VorAnzahl, VorGrund, VorAblauf, ZuPersDat, Pruefung", 31),
              "0|1|0|<NULL>|<NULL>|<NULL>|<NULL>");

    // Opened again with a new policy number from the editor: the stored row is shown and its total
    // replaces the editor's premium; what another workstation wrote meanwhile in a group left alone stays.
    request = Liability(31, "HP-31-neu", 1.0);
    kvtest::WhenModal(
        [this](QWidget* modal) {
            EXPECT_TRUE(Checked(modal, "familie"));
            EXPECT_EQ(kvtest::Ui(modal).Text("faName"), "Anna Meier");
            EXPECT_EQ(kvtest::Ui(modal).Text("faDat"), "17.05.1980");
            EXPECT_EQ(Chosen(modal, "privatBed"), "AHB");
            EXPECT_EQ(kvtest::Ui(modal).Text("anzHund"), "2");
            EXPECT_EQ(kvtest::Ui(modal).Text("pruefung"), "");
            EXPECT_EQ(kvtest::Ui(modal).Text("gesamtbeitrag"), "137,85");
            EXPECT_EQ(kvtest::Ui(modal).Text("versnummer"), "HP-31-neu");
            ASSERT_TRUE(raw.Exec("UPDATE Haftpflicht SET TierGrund = 'Weide' WHERE iVtId = 31")) << raw.LastError();
            kvtest::Ui(modal).Type("wasserBeitrag", "20,5").Leave("wasserBeitrag");
            kvtest::Ui(modal).Click("ok");
        },
        "CHaftpflichtversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_DOUBLE_EQ(request.premium, 146.1);
    EXPECT_EQ(Count("Haftpflicht"), "1");
    EXPECT_EQ(StoredRow("Versnummer, TierGrund, WasserBeitrag, GesamtBeitrag", 31), "HP-31-neu|Weide|20.5|146.1");
}

TEST_P(HaftpflichtversicherungDlgTest, AbbrechenGivesBackTheStoredTotal)
{
    Insert("Haftpflicht", "iHaId", "iVtId, Kundennr, Versnummer, Privathaftpflicht, Familie, FaBeitrag, GesamtBeitrag",
           "41, 'K-7', 'HP-41', 1, 1, 77.7, 77.7");
    SLineDetailsRequest request = Liability(41, "HP-41");
    kvtest::WhenModal(
        [](QWidget* modal) {
            EXPECT_EQ(kvtest::Ui(modal).Text("gesamtbeitrag"), "77,70");
            kvtest::Ui(modal).Type("faBeitrag", "10").Leave("faBeitrag");
            EXPECT_EQ(kvtest::Ui(modal).Text("gesamtbeitrag"), "10,00");
            kvtest::Ui(modal).Click("cancel");
        },
        "CHaftpflichtversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_DOUBLE_EQ(request.premium, 77.7);
    EXPECT_EQ(StoredRow("FaBeitrag, GesamtBeitrag", 41), "77.7|77.7");
}

TEST_P(HaftpflichtversicherungDlgTest, ATypedTotalIsStoredAndHandedBackInWholeCents)
{
    SLineDetailsRequest request = Liability(42);
    kvtest::WhenModal(
        [](QWidget* modal) {
            kvtest::Ui(modal).Type("gesamtbeitrag", "12,345").Leave("gesamtbeitrag");
            kvtest::Ui(modal).Click("ok");
        },
        "CHaftpflichtversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_DOUBLE_EQ(request.premium, 12.35);
    EXPECT_EQ(StoredRow("GesamtBeitrag", 42), "12.35");
}

// Two workstations open one row; A stores an animal owner's premium, then B, opened before, a family
// premium: the stored total is that of the stored premiums, and B hands it back to the editor.
TEST_P(HaftpflichtversicherungDlgTest, TwoWindowsOfOneRowStoreTheTotalOfTheStoredPremiums)
{
    Insert("Haftpflicht", "iHaId", "iVtId, Kundennr, Versnummer, GesamtBeitrag", "43, 'K-7', 'HP-43', 0");
    CHaftpflichtversicherungDlg a;
    CHaftpflichtversicherungDlg b;
    Open(a, Liability(43, "HP-43"));
    Open(b, Liability(43, "HP-43"));
    kvtest::Ui(&a).Click("tiehaltung");
    kvtest::Ui(&a).Type("tierBeitrag", "20").Leave("tierBeitrag");
    kvtest::Ui(&a).Click("ok");
    ASSERT_EQ(a.result(), QDialog::Accepted);
    EXPECT_EQ(StoredRow("CAST(TierBeitrag AS INTEGER), CAST(GesamtBeitrag AS INTEGER)", 43), "20|20");

    kvtest::Ui(&b).Type("faBeitrag", "80").Leave("faBeitrag");
    EXPECT_EQ(kvtest::Ui(&b).Text("gesamtbeitrag"), "80,00");
    kvtest::Ui(&b).Click("ok");
    ASSERT_EQ(b.result(), QDialog::Accepted);
    EXPECT_EQ(StoredRow("Tiehaltung, CAST(TierBeitrag AS INTEGER), Familie, CAST(FaBeitrag AS INTEGER), "
                        "CAST(ROUND(GesamtBeitrag * 100) AS INTEGER)",
                        43),
              "1|20|1|80|10000");
    SLineDetailsRequest back = Liability(43);
    b.ToRequest(back);
    EXPECT_DOUBLE_EQ(back.premium, 100.0);
}

// Workstation B stores an animal owner's premium of 30 while C shows the row: C's 40 is not stored, C is
// told about that premium by its name and shows B's premium with its total; C's plot of land is stored,
// and so are the conditions C chose in place of a stored entry the list lacks (shown as none, and still no
// conflict); the next OK closes the dialog and hands the stored total back.
TEST_P(HaftpflichtversicherungDlgTest, APremiumAnotherWorkstationStoredMeanwhileStaysAndIsNamed)
{
    const int key = Insert("Haftpflicht", "iHaId", "iVtId, Kundennr, Versnummer, Tiehaltung, TierBeitrag, GesamtBeitrag, PrivatBed",
                           "44, 'K-7', 'HP-44', 1, 20, 20, 'PK-PP 4000'");
    CHaftpflichtversicherungDlg c;
    Open(c, Liability(44, "HP-44"));

    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    ASSERT_EQ(CLineRowService("Haftpflicht", b.db)
                  .Update(key, {{"TierBeitrag", SRowValue::Double(30)}, {"GesamtBeitrag", SRowValue::Double(30)}}),
              0)
        << kvtest::Describe(b.db);

    kvtest::Ui(&c).Type("tierBeitrag", "40").Leave("tierBeitrag");
    EXPECT_EQ(kvtest::Ui(&c).Text("gesamtbeitrag"), "40,00");
    kvtest::Ui(&c).Type("tierGrund", "Koppel").Leave("tierGrund");
    kvtest::Ui(&c).Choose("privatBed", "AHB");
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    kvtest::Ui(&c).Click("ok");
    EXPECT_EQ(seen, "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz geändert: "
                    "„Tierhalterhaftpflicht (Beitrag)“.\nIhre Eingaben in diesen Feldern wurden nicht gespeichert; es "
                    "gilt der Wert des anderen Arbeitsplatzes.");
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(kvtest::Ui(&c).Text("tierBeitrag"), "30,00");
    EXPECT_EQ(kvtest::Ui(&c).Text("gesamtbeitrag"), "30,00");
    EXPECT_EQ(kvtest::Ui(&c).Text("tierGrund"), "Koppel");
    EXPECT_EQ(StoredRow("CAST(TierBeitrag AS INTEGER), CAST(GesamtBeitrag AS INTEGER), TierGrund, PrivatBed", 44),
              "30|30|Koppel|AHB");

    kvtest::Ui(&c).Click("ok");
    EXPECT_EQ(c.result(), QDialog::Accepted);
    SLineDetailsRequest back = Liability(44);
    c.ToRequest(back);
    EXPECT_DOUBLE_EQ(back.premium, 30.0);
    b.db.Close();
}

// Workstations B and C open the details of a contract without a row. B stores its row first (prior
// insurer, policy number, plot of land); C then types another policy number and dogs: C's OK writes into
// B's row, never a second one. The policy number both typed is named and stays B's; what only one of them
// typed is kept from both.
TEST_P(HaftpflichtversicherungDlgTest, TwoWindowsOfAContractWithoutARowStoreOneRow)
{
    CHaftpflichtversicherungDlg c;
    Open(c, Liability(45, "PH-002"));

    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    int key = -1;
    ASSERT_EQ(CLineRowService("Haftpflicht", b.db)
                  .Insert(45, "K-7", "PH-002",
                          {{"VorVersJa", SRowValue::OptionalInt(1)},
                           {"VorVersNein", SRowValue::OptionalInt(0)},
                           {"VorGesell", SRowValue::Text("Alte Haftpflicht AG")},
                           {"VorVersNr", SRowValue::Text("VS-1")},
                           {"GrundBesitz", SRowValue::OptionalInt(1)},
                           {"GrundStueck", SRowValue::Text("Am Weiher 3")}},
                          &key),
              0)
        << kvtest::Describe(b.db);

    kvtest::Ui(&c).Type("vorVersNr", "VS-2").Leave("vorVersNr");
    kvtest::Ui(&c).Type("anzHund", "2").Leave("anzHund");
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    kvtest::Ui(&c).Click("ok");
    EXPECT_EQ(seen, "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz geändert: "
                    "„VS-Schein-Nr“.\nIhre Eingaben in diesen Feldern wurden nicht gespeichert; es gilt der Wert "
                    "des anderen Arbeitsplatzes.");
    EXPECT_EQ(Count("Haftpflicht"), "1");
    EXPECT_EQ(StoredRow("iHaId, VorVersJa, VorGesell, VorVersNr, GrundBesitz, GrundStueck, Tiehaltung, AnzHund", 45),
              std::to_string(key) + "|1|Alte Haftpflicht AG|VS-1|1|Am Weiher 3|1|2");
    ASSERT_TRUE(c.isVisible());
    EXPECT_EQ(kvtest::Ui(&c).Text("vorVersNr"), "VS-1");
    EXPECT_EQ(kvtest::Ui(&c).Text("vorGesell"), "Alte Haftpflicht AG");
    EXPECT_EQ(kvtest::Ui(&c).Text("anzHund"), "2");

    kvtest::Ui(&c).Click("ok");
    EXPECT_EQ(c.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Haftpflicht"), "1");
    b.db.Close();
}

// The total typed by hand against what another workstation stored meanwhile: a field that is no part of
// the total (the policy number) leaves a typed total alone, whoever typed it; a premium changed elsewhere
// keeps this user's typed total out, and he is told by the premium's name.
TEST_P(HaftpflichtversicherungDlgTest, ATypedTotalStaysUnlessAPremiumChangedElsewhere)
{
    const struct {
        const char* name;
        LineCells byB;
        std::function<void(QWidget*)> byC;
        const char* box;
        const char* stored;
        double premium;
    } cases[] = {
        {"B typed the total, C the policy number",
         {{"GesamtBeitrag", SRowValue::Double(99.5)}},
         [](QWidget* c) { kvtest::Ui(c).Type("vorVersNr", "VS-9").Leave("vorVersNr"); },
         "", "20|9950|VS-9", 99.5},
        {"B the policy number, C typed the total",
         {{"VorVersNr", SRowValue::Text("VS-8")}},
         [](QWidget* c) { kvtest::Ui(c).Type("gesamtbeitrag", "99,50").Leave("gesamtbeitrag"); },
         "", "20|9950|VS-8", 99.5},
        {"B a premium, C typed the total",
         {{"TierBeitrag", SRowValue::Double(30)}, {"GesamtBeitrag", SRowValue::Double(30)}},
         [](QWidget* c) { kvtest::Ui(c).Type("gesamtbeitrag", "99,50").Leave("gesamtbeitrag"); },
         "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz geändert: "
         "„Tierhalterhaftpflicht (Beitrag)“.\nIhre Eingaben in den Feldern, die damit zusammengehören, "
         "wurden deshalb nicht gespeichert: „Gesamtbeitrag“; es gelten die Werte des anderen Arbeitsplatzes.\n",
         "30|3000|<NULL>", 30.0},
    };
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    int vtId = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++vtId;
        const int key = Insert("Haftpflicht", "iHaId", "iVtId, Kundennr, Versnummer, Tiehaltung, TierBeitrag, GesamtBeitrag",
                               std::to_string(vtId) + ", 'K-7', 'HP-5', 1, 20, 20");
        CHaftpflichtversicherungDlg dialog;
        Open(dialog, Liability(vtId, "HP-5", 20.0));
        ASSERT_EQ(CLineRowService("Haftpflicht", b.db).Update(key, c.byB), 0) << kvtest::Describe(b.db);

        c.byC(&dialog);
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&dialog).Click("ok");
            EXPECT_EQ(boxes.seen, c.box);
        }
        EXPECT_EQ(StoredRow("CAST(TierBeitrag AS INTEGER), CAST(ROUND(GesamtBeitrag * 100) AS INTEGER), VorVersNr", vtId),
                  c.stored);
        if (dialog.isVisible()) {
            // After the box the window shows the row as stored, and the next OK hands its total back.
            EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtbeitrag"), "30,00");
            kvtest::Ui(&dialog).Click("ok");
        }
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        SLineDetailsRequest back = Liability(vtId);
        dialog.ToRequest(back);
        EXPECT_DOUBLE_EQ(back.premium, c.premium);
    }
    b.db.Close();
}

// Two windows of a contract without a row, both showing the contract's premium 80 as the total: the row
// the second one merges into keeps 80, the total both showed, not the sum of premiums nobody typed.
TEST_P(HaftpflichtversicherungDlgTest, TwoWindowsOfAContractWithoutARowKeepTheTotalBothShowed)
{
    CHaftpflichtversicherungDlg a;
    CHaftpflichtversicherungDlg c;
    Open(a, Liability(46, "PH-046", 80.0));
    Open(c, Liability(46, "PH-046", 80.0));
    EXPECT_EQ(kvtest::Ui(&c).Text("gesamtbeitrag"), "80,00");
    kvtest::Ui(&a).Type("vorVersNr", "VS-1").Leave("vorVersNr");
    kvtest::Ui(&a).Click("ok");
    ASSERT_EQ(a.result(), QDialog::Accepted);
    kvtest::Ui(&c).Type("anzHund", "2").Leave("anzHund");
    kvtest::Ui(&c).Click("ok");
    ASSERT_EQ(c.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Haftpflicht"), "1");
    EXPECT_EQ(StoredRow("VorVersNr, AnzHund, CAST(ROUND(GesamtBeitrag * 100) AS INTEGER)", 46), "VS-1|2|8000");
    SLineDetailsRequest back = Liability(46);
    c.ToRequest(back);
    EXPECT_DOUBLE_EQ(back.premium, 80.0);
}

// Two windows of a contract without a row, each with a premium of its own: the second merges into the
// row the first stored, and the total is that of both premiums.
TEST_P(HaftpflichtversicherungDlgTest, TwoWindowsOfAContractWithoutARowAddTheirPremiumsUp)
{
    CHaftpflichtversicherungDlg a;
    CHaftpflichtversicherungDlg c;
    Open(a, Liability(47, "PH-047", 0.0));
    Open(c, Liability(47, "PH-047", 0.0));
    kvtest::Ui(&a).Click("tiehaltung");
    kvtest::Ui(&a).Type("tierBeitrag", "50").Leave("tierBeitrag");
    kvtest::Ui(&a).Click("ok");
    ASSERT_EQ(a.result(), QDialog::Accepted);
    kvtest::Ui(&c).Type("faBeitrag", "10").Leave("faBeitrag");
    EXPECT_EQ(kvtest::Ui(&c).Text("gesamtbeitrag"), "10,00");
    {
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&c).Click("ok");
        EXPECT_EQ(boxes.seen, "");
    }
    ASSERT_EQ(c.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Haftpflicht"), "1");
    EXPECT_EQ(StoredRow("CAST(TierBeitrag AS INTEGER), CAST(FaBeitrag AS INTEGER), "
                        "CAST(ROUND(GesamtBeitrag * 100) AS INTEGER)",
                        47),
              "50|10|6000");
    SLineDetailsRequest back = Liability(47);
    c.ToRequest(back);
    EXPECT_DOUBLE_EQ(back.premium, 60.0);
}

TEST_P(HaftpflichtversicherungDlgTest, AFailureInALaterStatementStoresNothingAndKeepsTheDialogOpen)
{
    ASSERT_TRUE(raw.Exec("ALTER TABLE Haftpflicht RENAME COLUMN Pruefung TO Pruefung_weg")) << raw.LastError();
    SLineDetailsRequest request = Liability(51);
    bool stillOpen = false;
    std::string typed;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            kvtest::Ui(modal).Click("vorVersJa");
            kvtest::Ui(modal).Type("faBeitrag", "30").Leave("faBeitrag");
            kvtest::Ui(modal).Click("ok");
            stillOpen = modal->isVisible();
            typed = kvtest::Ui(modal).Text("faBeitrag");
            kvtest::Ui(modal).Click("cancel");
        },
        "CHaftpflichtversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(typed, "30,00");
    EXPECT_FALSE(kvtest::RecordedBoxes().empty()) << "the failed statement was shown";
    EXPECT_EQ(Count("Haftpflicht"), "0");
    EXPECT_DOUBLE_EQ(request.premium, 99.5) << "nothing stored: the editor's premium comes back";
}

// The save holds the contract while it writes the line row: that needs the right to read the contract,
// which a clerk who opened it has, not the right to change it.
TEST_P(HaftpflichtversicherungDlgTest, AClerkWhoMayOnlyReadTheContractStoresTheRow)
{
    ASSERT_EQ(WatchTable(admin, "Vertragsdaten", "VtId"), 0) << kvtest::Describe(admin);
    for (const int key : {-1, 71})
        Insert("Sec_Vertragsdaten", "Index_SecVertragsdaten", "RefIndex, UID, Rechte",
               std::to_string(key) + ", " + std::to_string(user.uid) + ", 'r'");
    LogIn();
    const std::string contract = Row("SELECT * FROM Vertragsdaten WHERE VtId = 71");
    SLineDetailsRequest request = Liability(71);
    bool stillOpen = false;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            kvtest::Ui(modal).Type("faBeitrag", "30").Leave("faBeitrag");
            kvtest::Ui(modal).Click("ok");
            stillOpen = modal->isVisible();
            if (stillOpen)
                kvtest::Ui(modal).Click("cancel");
        },
        "CHaftpflichtversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_FALSE(stillOpen);
    for (const CErrorRecord& box : kvtest::RecordedBoxes())
        ADD_FAILURE() << box.message.Str() << " " << box.systemText.Str();
    EXPECT_EQ(Count("Haftpflicht WHERE iVtId = 71 AND FaBeitrag = 30 AND GesamtBeitrag = 30"), "1");
    EXPECT_EQ(Row("SELECT * FROM Vertragsdaten WHERE VtId = 71"), contract);
}

// Another workstation holds the contract (its transaction open): the save waits no longer than the lock
// wait, says so with the busy database's sentence, stores nothing and keeps what was typed; once the
// other has finished, OK stores it.
TEST_P(HaftpflichtversicherungDlgTest, AContractHeldElsewhereEndsTheWaitAndKeepsTheInput)
{
    struct Restore {
        ~Restore() { theSyncDatabase.SetLockWait(CSQLDatabase::kLockWait); }
    } restore;
    theDatabase.Close();
    theSyncDatabase.SetLockWait(std::chrono::milliseconds(200));
    ASSERT_EQ(theDatabase.Connect(kvtest::ShortLockWaitSource(db), db.user, db.password), 0)
        << kvtest::Describe(theDatabase);
    LogIn();
    CSQLDatabase other;
    ASSERT_EQ(other.Connect(db.dsn, db.user, db.password), 0) << kvtest::Describe(other);
    other.SetTransactionMode(1);
    ASSERT_EQ(other.LockRows("Vertragsdaten", "VtId = 72"), 0) << kvtest::Describe(other);

    SLineDetailsRequest request = Liability(72);
    std::string typed;
    std::size_t boxes = 0;
    bool unbounded = false;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            kvtest::Ui(modal).Type("faBeitrag", "30").Leave("faBeitrag");
            {
                kvtest::LockWaitWatchdog watchdog(db);
                kvtest::Ui(modal).Click("ok");
                unbounded = watchdog.Fired();
            }
            boxes = kvtest::RecordedBoxes().size();
            typed = modal->isVisible() ? kvtest::Ui(modal).Text("faBeitrag") : "closed";
            EXPECT_EQ(Count("Haftpflicht"), "0");
            other.Rollback();
            kvtest::Ui(modal).Click("ok");
        },
        "CHaftpflichtversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_FALSE(unbounded) << "the save's wait for the other workstation's lock did not end by itself: the test "
                               "cancelled it after 30 s";
    EXPECT_EQ(typed, "30,00");
    ASSERT_EQ(boxes, 1u);
    EXPECT_NE(kvtest::RecordedBoxes().front().message.Str().find(DriverFailureSentence(DriverFailure::DatabaseBusy)),
              std::string::npos)
        << kvtest::RecordedBoxes().front().message.Str();
    EXPECT_EQ(Count("Haftpflicht WHERE iVtId = 72 AND FaBeitrag = 30 AND GesamtBeitrag = 30"), "1");
    other.Close();
}

TEST_P(HaftpflichtversicherungDlgTest, DatesAfterTodayAreRefusedAtSave)
{
    for (const char* date : {"vorAblauf", "faDat", "zuPersDat", "pruefung"}) {
        SCOPED_TRACE(date);
        CHaftpflichtversicherungDlg dialog;
        Open(dialog, Liability(61));
        kvtest::Ui(&dialog).Edit(date)->setText("01.01.2999");
        std::string seen;
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        kvtest::Ui(&dialog).Click("ok");
        EXPECT_NE(seen.find("dataExchangeBox: "), std::string::npos) << seen;
        EXPECT_NE(seen.find("01.01.1900"), std::string::npos) << seen;
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    }
    EXPECT_EQ(Count("Haftpflicht"), "0");
}

TEST_P(HaftpflichtversicherungDlgTest, AFailedFourthReadIsShownAndTheOtherGroupsLoad)
{
    Insert("Haftpflicht", "iHaId", "iVtId, FaName, ZuPersName, WasserBeitrag, GesamtBeitrag",
           "62, 'Anna Meier', 'Otto Meier', 5, 5");
    ASSERT_TRUE(raw.Exec("ALTER TABLE Haftpflicht RENAME COLUMN Pruefung TO Pruefung_weg")) << raw.LastError();
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    CHaftpflichtversicherungDlg dialog;
    Open(dialog, Liability(62));
    EXPECT_EQ(seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Haftpflicht Teil 4");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("faName"), "Anna Meier");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("zuPersName"), "Otto Meier");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("wasserBeitrag"), "0,00");
    dialog.reject();
}

KALVOR_INSTANTIATE_ENGINES(HaftpflichtversicherungDlgTest);

} // namespace
