// The household-contents dialog on both engines, opened as the contract editor opens it: its row
// inserted and updated, the answer pairs and their stored values, the reason list's blank entry, the
// natural-hazard add-on's premium in the total across reopening, also when another workstation changed
// it meanwhile, a failed save, and "Löschen".
#include "kalvor/contracts/ContractCommands.h"
#include "kalvor/contracts/HausratversicherungDlg.h"
#include "kalvor/data/LineRowService.h"
#include "kalvor/shell/LineDialogs.h"
#include "platform/Amount.h"

#include "fixtures/LineDialogsFixture.h"
#include "fixtures/SecondWorkstation.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A row as the fixture reads it, whole amounts without the ".0" that one engine's driver adds.
std::string Plain(std::string row)
{
    for (std::size_t at = row.find(".0"); at != std::string::npos; at = row.find(".0", at)) {
        const std::size_t end = at + 2;
        if (end == row.size() || row[end] == '|')
            row.erase(at, 2);
        else
            ++at;
    }
    return row;
}

class HausratversicherungDlgTest : public contractstest::LineDialogTest {
protected:
    void SetUp() override
    {
        LineDialogTest::SetUp();
        RegisterContractParts();
        m_nVtId = Vertrag({.vertragsnummer = std::string("HR-1")});
    }

    SLineDetailsRequest Request(double premium = 0.0) const
    {
        SLineDetailsRequest request = LineDialogTest::Request(2, m_nVtId, "K-7", "HR-1");
        request.premium = premium;
        return request;
    }

    // The dialog shown for the contract, not modal, so that the test can type into it.
    void Open(CHausratversicherungDlg& dialog, double premium = 0.0) { LineDialogTest::Open(dialog, Request(premium)); }

    std::string Stored(const std::string& columns) { return Plain(LineDialogTest::Stored("Hausrat", columns, m_nVtId)); }

    int m_nVtId = 0;
};

TEST_P(HausratversicherungDlgTest, NewRowThroughTheRegistryIsStoredAndShownAgain)
{
    SLineDetailsRequest request = Request(99.0);
    kvtest::WhenModal(
        [](QWidget* dialog) {
            EXPECT_FALSE(kvtest::Child<QPushButton>(dialog, "loeschen")->isEnabled());
            // No expiry is invented.
            EXPECT_EQ(kvtest::Ui(dialog).Text("vorAblauf"), "");
            kvtest::Ui(dialog).Type("vorGesell", "Alte Versicherung AG").Leave("vorGesell");
            EXPECT_TRUE(Checked(dialog, "vorVersJa"));
            kvtest::Child<QComboBox>(dialog, "vorGrund")->setCurrentIndex(0); // the blank entry
            kvtest::Ui(dialog).Click("vorSchadenNein");
            kvtest::Ui(dialog).Click("blitz");
            kvtest::Ui(dialog).Click("tarif2");
            kvtest::Ui(dialog).Type("tarifSatz", "12").Leave("tarifSatz");
            kvtest::Ui(dialog).Type("wertSatz", "-3").Leave("wertSatz");
            kvtest::Ui(dialog).Type("fahrradSatz", "5abc").Leave("fahrradSatz");
            kvtest::Ui(dialog).Type("seniorSatz", "x").Leave("seniorSatz");
            EXPECT_EQ(kvtest::Ui(dialog).Text("gesamtSatz"), "14");
            EXPECT_TRUE(Checked(dialog, "wertsachen"));
            EXPECT_TRUE(Checked(dialog, "fahrrad"));
            kvtest::Ui(dialog).Type("versSumme", "60000").Leave("versSumme");
            kvtest::Ui(dialog).Type("hausratBeitrag", "84,915").Leave("hausratBeitrag");
            kvtest::Ui(dialog).Type("glasBeitrag", "0").Leave("glasBeitrag");
            EXPECT_TRUE(Checked(dialog, "glas"));
            kvtest::Ui(dialog).Type("mobiliarBeitrag", "12,5").Leave("mobiliarBeitrag");
            EXPECT_EQ(kvtest::Ui(dialog).Text("gesamtPraemie"), "97,42");
            kvtest::Ui(dialog).Click("ok");
        },
        "CHausratversicherungDlg");
    ASSERT_TRUE(linedialogs::Run(request));

    EXPECT_DOUBLE_EQ(request.premium, 97.42);
    EXPECT_EQ(Count("Hausrat"), "1");
    EXPECT_EQ(Stored("Kundennr, Versnummer, VorVersJa, VorVersNein, VorSchadenJa, VorSchadenNein, VorAnzahl, VorEuro, "
                     "VorGesell, VorAblauf, VorGrund, VorGefahr"),
              "K-7|HR-1|1|0|0|1|0|0|Alte Versicherung AG|<NULL>| |<NULL>");
    EXPECT_EQ(Stored("Blitz, Diebstahl, Tarif1, Tarif2, TarifSatz, Wertsachen, WertMax, WertSatz, FahrradSatz, "
                     "SeniorNachl, SeniorSatz, GesamtSatz, VersSumme"),
              "1|0|0|1|12|1|<NULL>|-3|5|1|0|14|60000");
    EXPECT_EQ(Stored("Glas, GlasBeitrag, Mobiliar, MobiliarBeitrag, HausratBeitrag, GesamtPraemie"),
              "1|0|1|12.5|84.92|97.42");

    CHausratversicherungDlg again;
    Open(again, 97.42);
    EXPECT_EQ(again.m_nRowState, kRowStateExisting);
    EXPECT_EQ(kvtest::Child<QComboBox>(&again, "vorGrund")->currentIndex(), 0);
    EXPECT_EQ(kvtest::Ui(&again).Text("hausratBeitrag"), "84,92");
    EXPECT_EQ(kvtest::Ui(&again).Text("gesamtSatz"), "14");
}

TEST_P(HausratversicherungDlgTest, NeinOfThePreviousInsuranceStoresTheFixedExpiryAndNoTexts)
{
    Insert("Hausrat", "iHsId",
           "iVtId, VorVersJa, VorAblauf, VorGesell, VorVersNr, VorGrund, VorGefahr, VorVonWem, GesamtPraemie",
           std::to_string(m_nVtId) + ", 1, '2020-06-30 00:00:00', 'Alt AG', 'VS-9', 'Vereinbarung', 'Feuer', 'B AG', 80");
    CHausratversicherungDlg dialog;
    SLineDetailsRequest typedNet = Request(50.0);
    typedNet.premiumTyped = true; // the editor's net, typed by its clerk
    LineDialogTest::Open(dialog, typedNet);
    EXPECT_EQ(kvtest::Ui(&dialog).Text("vorAblauf"), "30.06.2020");
    EXPECT_EQ(kvtest::Child<QComboBox>(&dialog, "vorGrund")->currentText().toStdString(), "Vereinbarung");
    // The stored total is not shown: the editor's premium is.
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "50,00");
    kvtest::Ui(&dialog).Click("vorVersNein");
    kvtest::Ui(&dialog).Click("ok");

    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The total shown, the editor's premium, is stored.
    EXPECT_EQ(Stored("VorVersJa, VorVersNein, VorGesell, VorVersNr, VorGrund, VorGefahr, VorVonWem, GesamtPraemie"),
              "0|1|<NULL>|<NULL>|<NULL>|<NULL>|B AG|50");
    EXPECT_EQ(Stored("VorAblauf").substr(0, 10), "1900-01-01");
}

// Premiums typed with half cents are taken and shown in cents, and the total adds them so:
// 200,00 + 10,13 + 50,01 is 260,14 and a further 100,01 makes it 360,15, shown, stored and handed back.
TEST_P(HausratversicherungDlgTest, TheTotalAddsThePremiumsAsShown)
{
    CHausratversicherungDlg dialog;
    Open(dialog);
    kvtest::Ui(&dialog).Type("hausratBeitrag", "200").Leave("hausratBeitrag");
    kvtest::Ui(&dialog).Type("glasBeitrag", "10,125").Leave("glasBeitrag");
    kvtest::Ui(&dialog).Type("mobiliarBeitrag", "50,005").Leave("mobiliarBeitrag");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("glasBeitrag"), "10,13");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("mobiliarBeitrag"), "50,01");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "260,14");
    kvtest::Ui(&dialog).Type("kunstGlasBeitrag", "100,005").Leave("kunstGlasBeitrag");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("kunstGlasBeitrag"), "100,01");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "360,15");
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("CAST(ROUND(GlasBeitrag * 100) AS INTEGER), CAST(ROUND(MobiliarBeitrag * 100) AS INTEGER), "
                     "CAST(ROUND(KunstGlasBeitrag * 100) AS INTEGER), CAST(ROUND(GesamtPraemie * 100) AS INTEGER)"),
              "1013|5001|10001|36015");
    SLineDetailsRequest back = Request();
    dialog.ToRequest(back);
    EXPECT_DOUBLE_EQ(back.premium, 360.15);
}

TEST_P(HausratversicherungDlgTest, AddOnPremiumStaysInTheTotalUntilTheAddOnIsDeleted)
{
    CHausratversicherungDlg dialog;
    Open(dialog);
    kvtest::Ui(&dialog).Type("hausratBeitrag", "100").Leave("hausratBeitrag");
    kvtest::WhenModal(
        [](QWidget* addOn) {
            EXPECT_EQ(kvtest::Ui(addOn).Text("versnummer2"), "HR-1");
            kvtest::Ui(addOn).Type("beitrag", "50,00").Leave("beitrag");
            kvtest::Ui(addOn).Click("ok");
        },
        "CElementarschadenDlg");
    kvtest::Ui(&dialog).Click("elementarschaeden");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("elementarBeitrag"), "50,00");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "150,00");
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("GesamtPraemie"), "150");
    EXPECT_EQ(Plain(Row("SELECT Beitrag, Versnummer FROM Elementar WHERE iVtId = " + std::to_string(m_nVtId))),
              "50|HR-1");

    CHausratversicherungDlg again;
    Open(again, 150.0);
    EXPECT_EQ(kvtest::Ui(&again).Text("elementarBeitrag"), "50,00");
    kvtest::Ui(&again).Type("hausratBeitrag", "110").Leave("hausratBeitrag");
    EXPECT_EQ(kvtest::Ui(&again).Text("gesamtPraemie"), "160,00");

    // The add-on cancelled: nothing changes.
    kvtest::WhenModal([](QWidget* addOn) { kvtest::Ui(addOn).Click("cancel"); }, "CElementarschadenDlg");
    kvtest::Ui(&again).Click("elementarschaeden");
    EXPECT_EQ(kvtest::Ui(&again).Text("gesamtPraemie"), "160,00");

    kvtest::WhenModal([](QWidget* addOn) { kvtest::Ui(addOn).Click("loeschen"); }, "CElementarschadenDlg");
    kvtest::Ui(&again).Click("elementarschaeden");
    EXPECT_EQ(kvtest::Ui(&again).Text("elementarBeitrag"), "0,00");
    EXPECT_EQ(kvtest::Ui(&again).Text("gesamtPraemie"), "110,00");
    EXPECT_EQ(Count("Elementar"), "0");
}

// Workstation B changes the natural-hazard add-on from 30 to 50 and stores its total 150 while C shows the
// household row (premium 100, total 130): whatever C changes, the total C stores and hands back is the sum
// of the parts as stored, and no box names it.
TEST_P(HausratversicherungDlgTest, TotalFollowsTheAddOnAnotherWorkstationChangedMeanwhile)
{
    const struct {
        const char* change;
        std::function<void(QWidget*)> byC;
        const char* stored;
        double premium;
    } cases[] = {
        {"household premium typed", [](QWidget* c) { kvtest::Ui(c).Type("hausratBeitrag", "110").Leave("hausratBeitrag"); },
         "110|160", 160.0},
        {"a box ticked", [](QWidget* c) { kvtest::Ui(c).Click("blitz"); }, "100|150", 150.0},
    };
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    int vtId = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ++vtId;
        const int hsId = Insert("Hausrat", "iHsId", "iVtId, HausratBeitrag, GesamtPraemie", std::to_string(vtId) + ", 100, 130");
        const int elId = Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 30");
        SLineDetailsRequest request = LineDialogTest::Request(2, vtId, "K-7", "HR-1");
        request.premium = 130.0;
        CHausratversicherungDlg dialog;
        LineDialogTest::Open(dialog, request);
        EXPECT_EQ(kvtest::Ui(&dialog).Text("elementarBeitrag"), "30,00");

        ASSERT_EQ(CLineRowService("Elementar", b.db).Update(elId, {{"Beitrag", SRowValue::Double(50)}}), 0)
            << kvtest::Describe(b.db);
        ASSERT_EQ(CLineRowService("Hausrat", b.db).Update(hsId, {{"GesamtPraemie", SRowValue::Double(150)}}), 0)
            << kvtest::Describe(b.db);

        c.byC(&dialog);
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&dialog).Click("ok");
        EXPECT_EQ(boxes.seen, "");
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Plain(LineDialogTest::Stored("Hausrat", "HausratBeitrag, GesamtPraemie", vtId)), c.stored);
        dialog.ToRequest(request);
        EXPECT_DOUBLE_EQ(request.premium, c.premium);
    }
    b.db.Close();
}

// Household premium 100, add-on 30, total 130; C types the total 999 while workstation B changes the row.
// A peril B ticks is no part of the total: C's 999 is stored and handed back, no box. An add-on B changed
// (with his total) is a part: C's total is not stored, C is told by the add-on's name and shows B's total,
// which the next OK hands back.
TEST_P(HausratversicherungDlgTest, ATypedTotalStaysUnlessAPartChangedElsewhere)
{
    const struct {
        const char* change;
        std::function<void(CAppDatabase&, int hsId, int elId)> byB;
        const char* box;
        const char* stored;
        double premium;
    } cases[] = {
        {"a peril ticked",
         [](CAppDatabase& d, int hsId, int) {
             ASSERT_EQ(CLineRowService("Hausrat", d).Update(hsId, {{"Blitz", SRowValue::OptionalInt(1)}}), 0)
                 << kvtest::Describe(d);
         },
         "", "1|100|999", 999.0},
        {"the add-on changed",
         [](CAppDatabase& d, int hsId, int elId) {
             ASSERT_EQ(CLineRowService("Elementar", d).Update(elId, {{"Beitrag", SRowValue::Double(50)}}), 0)
                 << kvtest::Describe(d);
             ASSERT_EQ(CLineRowService("Hausrat", d).Update(hsId, {{"GesamtPraemie", SRowValue::Double(150)}}), 0)
                 << kvtest::Describe(d);
         },
         "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz geändert: "
         "„Elementarschäden“.\nIhre Eingaben in den Feldern, die damit zusammengehören, wurden deshalb nicht "
         "gespeichert: „Gesamtbeitrag“; es gelten die Werte des anderen Arbeitsplatzes.\n",
         "0|100|150", 150.0},
    };
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    int vtId = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ++vtId;
        const int hsId = Insert("Hausrat", "iHsId", "iVtId, HausratBeitrag, GesamtPraemie", std::to_string(vtId) + ", 100, 130");
        const int elId = Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 30");
        SLineDetailsRequest request = LineDialogTest::Request(2, vtId, "K-7", "HR-1");
        request.premium = 130.0;
        CHausratversicherungDlg dialog;
        LineDialogTest::Open(dialog, request);
        c.byB(b.db, hsId, elId);

        kvtest::Ui(&dialog).Type("gesamtPraemie", "999").Leave("gesamtPraemie");
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&dialog).Click("ok");
            EXPECT_EQ(boxes.seen, c.box);
        }
        EXPECT_EQ(Plain(LineDialogTest::Stored("Hausrat", "Blitz, HausratBeitrag, GesamtPraemie", vtId)), c.stored);
        if (dialog.isVisible()) {
            EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "150,00");
            EXPECT_EQ(kvtest::Ui(&dialog).Text("elementarBeitrag"), "50,00");
            kvtest::Ui(&dialog).Click("ok");
        }
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        dialog.ToRequest(request);
        EXPECT_DOUBLE_EQ(request.premium, c.premium);
    }
    b.db.Close();
}

// Household premium 200, glass 20, add-on 30: total 250. B stores the glass premium 25, then C, opened
// before, the household premium 210: both are stored and the total is that of the stored premiums with the
// add-on, no box.
TEST_P(HausratversicherungDlgTest, TwoWindowsChangingDifferentPremiumsStoreTheTotalOfBoth)
{
    Insert("Hausrat", "iHsId", "iVtId, HausratBeitrag, Glas, GlasBeitrag, GesamtPraemie",
           std::to_string(m_nVtId) + ", 200, 1, 20, 250");
    Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(m_nVtId) + ", 30");
    CHausratversicherungDlg b;
    CHausratversicherungDlg c;
    Open(b, 250.0);
    Open(c, 250.0);
    EXPECT_EQ(kvtest::Ui(&c).Text("elementarBeitrag"), "30,00");
    kvtest::Ui(&b).Type("glasBeitrag", "25").Leave("glasBeitrag");
    kvtest::Ui(&b).Click("ok");
    ASSERT_EQ(b.result(), QDialog::Accepted);
    kvtest::Ui(&c).Type("hausratBeitrag", "210").Leave("hausratBeitrag");
    {
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&c).Click("ok");
        EXPECT_EQ(boxes.seen, "");
    }
    ASSERT_EQ(c.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("HausratBeitrag, GlasBeitrag, GesamtPraemie"), "210|25|265");
    SLineDetailsRequest back = Request();
    c.ToRequest(back);
    EXPECT_DOUBLE_EQ(back.premium, 265.0);
}

TEST_P(HausratversicherungDlgTest, LoeschenRemovesTheHouseholdRowOnly)
{
    Insert("Hausrat", "iHsId", "iVtId, HausratBeitrag", std::to_string(m_nVtId) + ", 80");
    Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(m_nVtId) + ", 20");
    CHausratversicherungDlg dialog;
    Open(dialog, 100.0);
    EXPECT_EQ(kvtest::Ui(&dialog).Text("elementarBeitrag"), "20,00");
    kvtest::Ui(&dialog).Click("loeschen");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Hausrat"), "0");
    EXPECT_EQ(Count("Elementar"), "1");
}

TEST_P(HausratversicherungDlgTest, FailedLaterGroupStoresNothingAndKeepsTheDialogOpen)
{
    CHausratversicherungDlg dialog;
    Open(dialog);
    ASSERT_TRUE(raw.Exec("ALTER TABLE Hausrat RENAME COLUMN HausratBeitrag TO HausratBeitrag_alt")) << raw.LastError();
    kvtest::Ui(&dialog).Click("vorVersJa");
    kvtest::Ui(&dialog).Type("hausratBeitrag", "120").Leave("hausratBeitrag");
    kvtest::Ui(&dialog).Click("ok");

    EXPECT_EQ(kvtest::RecordedBoxes().size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Count("Hausrat"), "0");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("hausratBeitrag"), "120,00");
    // "Abbrechen" then gives back the premium as handed over, not the computed one.
    kvtest::Ui(&dialog).Click("cancel");
    SLineDetailsRequest back;
    dialog.ToRequest(back);
    EXPECT_DOUBLE_EQ(back.premium, 0.0);
}

TEST_P(HausratversicherungDlgTest, ExpiryOutsideItsRangeIsRefused)
{
    CHausratversicherungDlg dialog;
    Open(dialog);
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    kvtest::Ui(&dialog).Type("vorAblauf", "31.12.1899").Leave("vorAblauf");
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(seen, "dataExchangeBox: Bitte geben Sie ein Datum zwischen 01.01.1900 und 01.01.2100 ein.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Count("Hausrat"), "0");
}

TEST_P(HausratversicherungDlgTest, GroupedAmountsAreStoredWholeAndAFractionalRateIsRefused)
{
    CHausratversicherungDlg dialog;
    Open(dialog);
    kvtest::Ui(&dialog).Type("versSumme", "25.000").Leave("versSumme");
    kvtest::Ui(&dialog).Type("hausratBeitrag", "1.234,56").Leave("hausratBeitrag");
    {
        // Refused on leaving the rate, and again on OK.
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&dialog).Type("tarifSatz", "1,5").Leave("tarifSatz");
        kvtest::Ui(&dialog).Click("ok");
        const std::string refusal = "dataExchangeBox: " + AmountRefusal(EAmountRead::Fraction) + "\n";
        EXPECT_EQ(boxes.seen, refusal + refusal);
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Count("Hausrat"), "0") << "a rate of 1,5 per mille is not stored as 1";

    kvtest::Ui(&dialog).Type("tarifSatz", "2").Leave("tarifSatz");
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("VersSumme, HausratBeitrag, TarifSatz"), "25000|1234.56|2");

    CHausratversicherungDlg again;
    Open(again);
    EXPECT_EQ(kvtest::Ui(&again).Text("versSumme"), "25.000,00");
    EXPECT_EQ(kvtest::Ui(&again).Text("hausratBeitrag"), "1.234,56");
}

// Household 100, glass 10, add-on 30, total 140. B's own add-on dialog stores the add-on 50; C (opened
// before) stores the glass 20; then B's OK. The add-on B's dialog stored is B's change: merged, without a
// box, with what else B changed.
TEST_P(HausratversicherungDlgTest, AnAddOnThisWindowsDialogStoredMergesWithTheOthersChange)
{
    const struct {
        const char* name;
        const char* mobiliar; // B types it too; null: not
        const char* stored;   // glass | furniture | total, in cents
    } cases[] = {
        {"the add-on alone", nullptr, "2000|0|17000"},
        {"the add-on and the furniture", "35,49", "2000|3549|20549"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtId = Vertrag({.vertragsnummer = std::string("HR-2")});
        Insert("Hausrat", "iHsId", "iVtId, HausratBeitrag, GlasBeitrag, GesamtPraemie", std::to_string(vtId) + ", 100, 10, 140");
        Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 30");
        SLineDetailsRequest request = LineDialogTest::Request(2, vtId, "K-7", "HR-2");
        request.premium = 140.0;
        CHausratversicherungDlg b;
        CHausratversicherungDlg cDialog;
        LineDialogTest::Open(b, request);
        LineDialogTest::Open(cDialog, request);
        kvtest::WhenModal(
            [](QWidget* addOn) {
                kvtest::Ui(addOn).Type("beitrag", "50,00").Leave("beitrag");
                kvtest::Ui(addOn).Click("ok");
            },
            "CElementarschadenDlg");
        kvtest::Ui(&b).Click("elementarschaeden");
        if (c.mobiliar)
            kvtest::Ui(&b).Type("mobiliarBeitrag", c.mobiliar).Leave("mobiliarBeitrag");
        kvtest::Ui(&cDialog).Type("glasBeitrag", "20").Leave("glasBeitrag");
        kvtest::Ui(&cDialog).Click("ok");
        ASSERT_EQ(cDialog.result(), QDialog::Accepted);
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&b).Click("ok");
            EXPECT_EQ(boxes.seen, "");
        }
        ASSERT_EQ(b.result(), QDialog::Accepted);
        EXPECT_EQ(LineDialogTest::Stored("Hausrat",
                                         "CAST(ROUND(GlasBeitrag * 100) AS INTEGER), CAST(ROUND(COALESCE(MobiliarBeitrag, 0) * 100) AS INTEGER), "
                                         "CAST(ROUND(GesamtPraemie * 100) AS INTEGER)",
                                         vtId),
                  c.stored);
    }
}

// The add-on's dialog stores its premium at its OK and the stored total follows it each time, for one clerk
// storing it twice and for a second window that stores it after another one did; the household window's
// buttons then name nothing nobody typed. A first row stored over an add-on changed meanwhile has its parts'
// total.
TEST_P(HausratversicherungDlgTest, TheStoredTotalFollowsEveryAddOnTheDialogsStore)
{
    const auto addOn = [](const char* premium) {
        kvtest::WhenModal(
            [premium](QWidget* dialog) {
                kvtest::Ui(dialog).Type("beitrag", premium).Leave("beitrag");
                kvtest::Ui(dialog).Click("ok");
            },
            "CElementarschadenDlg");
    };
    const auto total = [this](int vtId) {
        return LineDialogTest::Stored("Hausrat", "CAST(ROUND(GesamtPraemie * 100) AS INTEGER)", vtId);
    };
    for (const char* closeBy : {"cancel", "ok"}) {
        SCOPED_TRACE(closeBy);
        const int vtId = Vertrag({.vertragsnummer = std::string("HR-3")});
        Insert("Hausrat", "iHsId", "iVtId, HausratBeitrag, GlasBeitrag, GesamtPraemie", std::to_string(vtId) + ", 100, 10, 140");
        Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 30");
        SLineDetailsRequest request = LineDialogTest::Request(2, vtId, "K-7", "HR-3");
        request.premium = 140.0;

        // One clerk stores the add-on twice.
        CHausratversicherungDlg alone;
        LineDialogTest::Open(alone, request);
        kvtest::ShownBoxes boxes;
        addOn("50,00");
        kvtest::Ui(&alone).Click("elementarschaeden");
        EXPECT_EQ(total(vtId), "16000");
        addOn("40,00");
        kvtest::Ui(&alone).Click("elementarschaeden");
        EXPECT_EQ(total(vtId), "15000");
        kvtest::Ui(&alone).Click(closeBy);
        EXPECT_EQ(total(vtId), "15000");
        EXPECT_EQ(boxes.seen, "");

        // Two windows opened on 150: C stores 50, then B 70 through his own dialog.
        CHausratversicherungDlg b, cDialog;
        request.premium = 150.0;
        LineDialogTest::Open(b, request);
        LineDialogTest::Open(cDialog, request);
        addOn("50,00");
        kvtest::Ui(&cDialog).Click("elementarschaeden");
        EXPECT_EQ(total(vtId), "16000");
        addOn("70,00");
        kvtest::Ui(&b).Click("elementarschaeden");
        EXPECT_EQ(total(vtId), "18000");
        kvtest::Ui(&b).Click(closeBy);
        EXPECT_EQ(total(vtId), "18000");
        EXPECT_EQ(boxes.seen.find("Gesamtbeitrag"), std::string::npos) << boxes.seen;
        cDialog.reject();
    }

    // A first row: the window shows the add-on's 30; another workstation stores 50 before the OK.
    kvtest::SecondWorkstation other;
    ASSERT_TRUE(other.Open(db, user.pid, newUser.password));
    const int vtId = Vertrag({.vertragsnummer = std::string("HR-4")});
    const int elId = Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 30");
    CHausratversicherungDlg first;
    LineDialogTest::Open(first, LineDialogTest::Request(2, vtId, "K-7", "HR-4"));
    kvtest::Ui(&first).Type("hausratBeitrag", "100").Leave("hausratBeitrag");
    EXPECT_EQ(kvtest::Ui(&first).Text("gesamtPraemie"), "130,00");
    ASSERT_EQ(CLineRowService("Elementar", other.db).Update(elId, {{"Beitrag", SRowValue::Double(50)}}), 0)
        << kvtest::Describe(other.db);
    kvtest::Ui(&first).Click("ok");
    EXPECT_EQ(total(vtId), "15000");
    other.db.Close();
}

// Rates that sum to 0 or less give no total rate: what a window shows there is typed. Two windows typing
// different total rates: the later one is told and his rate is not stored, in either order.
TEST_P(HausratversicherungDlgTest, TotalRatesTypedWhereTheRatesGiveNoneAreNotLostSilently)
{
    const struct {
        const char* name;
        const char* rates; // TarifSatz, WertSatz
    } cases[] = {{"no rates", "NULL, NULL"}, {"rates of 5 and -5", "'5', '-5'"}};
    for (const auto& c : cases)
        for (const bool sevenFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (sevenFirst ? ", 7 first" : ", 8 first"));
            const int vtId = Vertrag({.vertragsnummer = std::string("HR-3")});
            Insert("Hausrat", "iHsId", "iVtId, TarifSatz, WertSatz", std::to_string(vtId) + ", " + c.rates);
            SLineDetailsRequest request = LineDialogTest::Request(2, vtId, "K-7", "HR-3");
            CHausratversicherungDlg first;
            CHausratversicherungDlg second;
            LineDialogTest::Open(first, request);
            LineDialogTest::Open(second, request);
            const char* firstRate = sevenFirst ? "7" : "8";
            const char* secondRate = sevenFirst ? "8" : "7";
            kvtest::Ui(&first).Type("gesamtSatz", firstRate).Leave("gesamtSatz");
            kvtest::Ui(&first).Click("ok");
            ASSERT_EQ(first.result(), QDialog::Accepted);
            kvtest::Ui(&second).Type("gesamtSatz", secondRate).Leave("gesamtSatz");
            {
                kvtest::ShownBoxes boxes;
                kvtest::Ui(&second).Click("ok");
                EXPECT_NE(boxes.seen.find("\u201eGesamt-Beitragssatz\u201c"), std::string::npos) << boxes.seen;
            }
            EXPECT_EQ(LineDialogTest::Stored("Hausrat", "CAST(GesamtSatz AS INTEGER)", vtId), firstRate);
            if (second.isVisible())
                kvtest::Ui(&second).Click("cancel");
        }
}

// Household 100, add-on 7, total 107. B stores the household premium 110 (total 117); C's add-on dialog then
// stores 9 and C types the total 130, which is refused (B changed a part of it). The add-on C's dialog stored
// stays, the total follows the stored parts (119), and C's box says that his add-on is stored.
TEST_P(HausratversicherungDlgTest, ARefusedTotalLeavesTheTotalOfTheStoredPartsAndSaysWhatIsStored)
{
    const int vtId = Vertrag({.vertragsnummer = std::string("HR-4")});
    Insert("Hausrat", "iHsId", "iVtId, HausratBeitrag, GesamtPraemie", std::to_string(vtId) + ", 100, 107");
    Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 7");
    SLineDetailsRequest request = LineDialogTest::Request(2, vtId, "K-7", "HR-4");
    request.premium = 107.0;
    CHausratversicherungDlg b;
    CHausratversicherungDlg cDialog;
    LineDialogTest::Open(b, request);
    LineDialogTest::Open(cDialog, request);
    kvtest::Ui(&b).Type("hausratBeitrag", "110").Leave("hausratBeitrag");
    kvtest::Ui(&b).Click("ok");
    ASSERT_EQ(b.result(), QDialog::Accepted);
    kvtest::WhenModal(
        [](QWidget* addOn) {
            kvtest::Ui(addOn).Type("beitrag", "9,00").Leave("beitrag");
            kvtest::Ui(addOn).Click("ok");
        },
        "CElementarschadenDlg");
    kvtest::Ui(&cDialog).Click("elementarschaeden");
    kvtest::Ui(&cDialog).Type("gesamtPraemie", "130").Leave("gesamtPraemie");
    {
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&cDialog).Click("ok");
        EXPECT_NE(boxes.seen.find("Bereits gespeichert sind Ihre Eingaben in: "), std::string::npos) << boxes.seen;
        EXPECT_NE(boxes.seen.find("\u201eGesamtbeitrag\u201c; es gelten"), std::string::npos) << boxes.seen;
    }
    EXPECT_EQ(Plain(LineDialogTest::Stored("Hausrat", "HausratBeitrag, GesamtPraemie", vtId)), "110|119");
    EXPECT_EQ(Plain(Row("SELECT Beitrag FROM Elementar WHERE iVtId = " + std::to_string(vtId))), "9");
    if (cDialog.isVisible())
        kvtest::Ui(&cDialog).Click("cancel");
}

KALVOR_INSTANTIATE_ENGINES(HausratversicherungDlgTest);

} // namespace
