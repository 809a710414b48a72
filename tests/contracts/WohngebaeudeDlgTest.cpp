// The residential-building dialog on both engines: a new contract's property from the customer's
// address, a building typed, saved, reopened and read back, the extended natural-hazard premium from the
// add-on's row (also when another workstation changed it meanwhile), clearing the building cover, "Nein" of the previous insurance, a failed save, "Abbrechen"
// and "Löschen".
#include "kalvor/contracts/ContractCommands.h"
#include "kalvor/contracts/WohngebaeudeDlg.h"
#include "kalvor/data/LineRowService.h"
#include "kalvor/shell/LineDialogs.h"

#include "fixtures/LineDialogsFixture.h"
#include "fixtures/SecondWorkstation.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

namespace {

// Drives the building dialog through its widgets and checks what it shows, what it leaves in the
// Wohngebaeude row and which premium it hands back. A test inserts a contract and, where needed, a
// building row and an Elementar row, opens the dialog with a request for that contract, types and
// clicks, then reads the row again. The premium leaves in two ways, as GesamtPraemie in the row
// and in the request through ToRequest or linedialogs::Run. Tests of concurrent work depend on
// their order: the window opens first, the other side stores, then this window's OK has to merge.
class WohngebaeudeDlgTest : public contractstest::LineDialogTest {
protected:
    // Both lists go into the SQL text behind iVtId, so they must be non-empty and in the same
    // order, and texts need their own quotes. The key returned is the iWoId that StoredRow
    // expects.
    int Building(int vtId, const std::string& columns, const std::string& values)
    {
        return Insert("Wohngebaeude", "iWoId", "iVtId, " + columns, std::to_string(vtId) + ", " + values);
    }
    // The columns of the row as "a|b|c", numbers in their shortest form ("45", not "45.0"): the engines
    // write doubles differently.
    std::string StoredRow(int key, const std::string& columns)
    {
        std::stringstream cells(Row("SELECT " + columns + " FROM Wohngebaeude WHERE iWoId = " + std::to_string(key)));
        std::string cell, row;
        bool first = true;
        while (std::getline(cells, cell, '|')) {
            char* end = nullptr;
            // strtod stops at the first character that belongs to no number, so only a cell read
            // to its end is rewritten: "45.0" becomes "45", while "V-77" and a date with dashes
            // stay as they are.
            const double number = std::strtod(cell.c_str(), &end);
            // An empty cell would pass the end test too, since strtod reads nothing and leaves end
            // at the terminator, and would turn into "0".
            if (!cell.empty() && *end == '\0') {
                std::ostringstream shortest;
                // The stream's default precision is six significant digits: 1500.5 passes
                // unchanged, but 12345.67 would come out as 12345.7, so expected numbers have to
                // stay within six.
                shortest << number;
                cell = shortest.str();
            }
            row += (first ? "" : "|") + cell;
            first = false;
        }
        return row;
    }

    // What the contract editor hands over for a building contract.
    static SLineDetailsRequest BuildingRequest(int vtId, int kdId = -1, double premium = 0.0)
    {
        // "K-5" and "WG-1" are fixed, whatever the contract row holds; a saved building takes them
        // over as Kundennr and Versnummer. A kdId of -1 stands for no customer, and premium is the
        // total the window shows at opening.
        SLineDetailsRequest request = Request(5, vtId, "K-5", "WG-1");
        request.kdId = kdId;
        request.premium = premium;
        return request;
    }
    static std::string Chosen(QWidget* dialog, const char* name)
    {
        return kvtest::Child<QComboBox>(dialog, name)->currentText().toStdString();
    }
};

TEST_P(WohngebaeudeDlgTest, NewContractTakesTheCustomersAddressAsTheProperty)
{
    // The address is joined with commas as street, country, postcode, town. A missing part keeps
    // its place, so "Weg 2" and "Ulm" alone give "Weg 2,,,Ulm"; without any address or customer
    // the field stays empty instead of showing ",,,".
    const int full = Kunde({.person = Person("Anna", "Haus", Adresse("'Hauptstr. 1', 'D', '24103', 'Kiel'"))});
    const int partial = Kunde({.person = Person("Bert", "Teil", Adresse(kvtest::AdresseRow{.strasse = "Weg 2", .ort = "Ulm"}))});
    const int homeless = Kunde({.person = Person("Carl", "Ohne")});
    const int nobody = Kunde({.kundennr = "K-0"});
    const struct {
        int kdId;
        const char* property;
    } cases[] = {
        {full, "Hauptstr. 1,D,24103,Kiel"},
        {partial, "Weg 2,,,Ulm"},
        {homeless, ""},
        {nobody, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kdId);
        CWohngebaeudeDlg dialog;
        Open(dialog, BuildingRequest(Vertrag({.kunde = c.kdId > 0 ? c.kdId : 0}), c.kdId));
        EXPECT_EQ(kvtest::Ui(&dialog).Text("grundStueck"), c.property);
        EXPECT_FALSE(dialog.LoeschenButton()->isEnabled());
        EXPECT_EQ(kvtest::Ui(&dialog).Text("vorAblauf"), ""); // no date is invented
    }
    EXPECT_TRUE(kvtest::RecordedBoxes().empty());

    // A stored row keeps its own property, whatever the customer's address is now.
    const int vtId = Vertrag({.kunde = full});
    Building(vtId, "GrundStueck", "'Am Deich 4,D,25999,Kampen'");
    CWohngebaeudeDlg dialog;
    Open(dialog, BuildingRequest(vtId, full));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("grundStueck"), "Am Deich 4,D,25999,Kampen");
    // The form starts at its first question: a Return at the opening presses no button.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "vorVersJa");
}

// A full round trip: linedialogs::Run opens the window, the lambda fills it and presses OK, SQL
// reads the row, and a second window must show the same values from that row.
TEST_P(WohngebaeudeDlgTest, BuildingIsTypedSavedAndReadBackAfterReopening)
{
    RegisterContractParts();
    const int kdId = Kunde({.person = Person("Anna", "Haus", Adresse("'Hauptstr. 1', 'D', '24103', 'Kiel'"))});
    const int vtId = Vertrag({.kunde = kdId});
    SLineDetailsRequest request = BuildingRequest(vtId, kdId, 12.0);
    // Run does not return while the window is open, so the typing has to be arranged beforehand.
    // The click on "ok" at its end is what lets Run return.
    kvtest::WhenModal(
        [](QWidget* dialog) {
            kvtest::Ui(dialog).Click("vorVersJa");
            kvtest::Ui(dialog).Type("vorGesell", "Alte Gebäude AG").Leave("vorGesell");
            kvtest::Ui(dialog).Type("vorVersNr", "V-77").Leave("vorVersNr");
            kvtest::Ui(dialog).Type("vorAblauf", "31.12.2020").Leave("vorAblauf");
            kvtest::Ui(dialog).Choose("vorGrund", "Vereinbarung");
            kvtest::Ui(dialog).Click("vorSchadenJa");
            // Number fields keep the leading number of what is typed: "2 Schäden" is stored as 2,
            // "1987abc" below as 1987. The comma is the decimal sign, so "1500,5" becomes 1500.5.
            kvtest::Ui(dialog).Type("vorAnzahl", "2 Schäden").Leave("vorAnzahl");
            kvtest::Ui(dialog).Type("vorEuro", "1500,5").Leave("vorEuro");
            kvtest::Ui(dialog).Type("baujahr", "1987abc").Leave("baujahr");
            kvtest::Ui(dialog).Type("leitungswasserzone", "II").Leave("leitungswasserzone");
            kvtest::Ui(dialog).Choose("haustyp", "Zweifamilienhaus");
            EXPECT_TRUE(Checked(dialog, "gebaeude"));
            kvtest::Ui(dialog).Type("hausqm", "33,3").Leave("hausqm");
            kvtest::Ui(dialog).Type("grundBeitrag", "2,55").Leave("grundBeitrag");
            // 33.3 times 2.55 is 84.915, rounded to 84,92. The rounded amount goes into the total
            // and the row.
            EXPECT_EQ(kvtest::Ui(dialog).Text("zwischenBeitrag"), "84,92");
            // mitSB and ohneSB exclude each other: the second click takes the first back, so the
            // row holds 0 and 1.
            kvtest::Ui(dialog).Click("mitSB");
            kvtest::Ui(dialog).Click("ohneSB");
            kvtest::Ui(dialog).Click("komfort");
            kvtest::Ui(dialog).Click("garage");
            kvtest::Ui(dialog).Type("garageAnz", "2").Leave("garageAnz");
            kvtest::Ui(dialog).Type("garageBeitrag", "45").Leave("garageBeitrag");
            // No click on "pool" comes before this: typing its premium ticks the cover by itself.
            kvtest::Ui(dialog).Type("poolBeitrag", "30").Leave("poolBeitrag");
            EXPECT_TRUE(Checked(dialog, "pool"));
            // 84.92 + 45 + 30 = 159.92; the garage count of 2 does not multiply the 45.
            EXPECT_EQ(kvtest::Ui(dialog).Text("gesamtPraemie"), "159,92");
            kvtest::Ui(dialog).Click("ok");
        },
        "CWohngebaeudeDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_DOUBLE_EQ(request.premium, 159.92);

    ASSERT_EQ(Count("Wohngebaeude"), "1");
    const std::string key = Scalar("SELECT iWoId FROM Wohngebaeude");
    const int row = std::stoi(key);
    EXPECT_EQ(StoredRow(row, "iVtId, Kundennr, Versnummer, VorVersJa, VorVersNein, VorGesell, VorVersNr, VorGrund"),
              std::to_string(vtId) + "|K-5|WG-1|1|0|Alte Gebäude AG|V-77|Vereinbarung");
    // Unanswered fields are stored in two ways: the text VorGefahr as NULL, the two buttons of the
    // refusal question both as 0.
    EXPECT_EQ(StoredRow(row, "VorSchadenJa, VorAnzahl, VorEuro, VorGefahr, VorAblehnungJa, VorAblehnungNein"),
              "1|2|1500.5|<NULL>|0|0");
    EXPECT_EQ(StoredRow(row, "Gebaeude, Baujahr, Leitungswasserzone, Sturmzone, Haustyp, MitSB, OhneSB, Komfort, Luxus"),
              "1|1987|II|<NULL>|Zweifamilienhaus|0|1|1|0");
    EXPECT_EQ(StoredRow(row, "Hausqm, GrundBeitrag, ZwischenBeitrag, GesamtPraemie"), "33.3|2.55|84.92|159.92");
    EXPECT_EQ(StoredRow(row, "Garage, GarageAnz, GarageBeitrag, Pool, PoolBeitrag, Zuleitung, ZuleitungBeitrag"),
              "1|2|45|1|30|0|0");
    EXPECT_EQ(StoredRow(row, "GrundStueck"), "Hauptstr. 1,D,24103,Kiel");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Wohngebaeude WHERE VorAblauf = '2020-12-31 00:00:00'"), "1");

    // The request carries the contract's key and none for the building, so m_nKey equal to row
    // shows that the window found the row through the contract.
    CWohngebaeudeDlg dialog;
    Open(dialog, BuildingRequest(vtId, kdId, 159.92));
    EXPECT_EQ(dialog.m_nKey, row);
    EXPECT_TRUE(dialog.LoeschenButton()->isEnabled());
    EXPECT_TRUE(Checked(&dialog, "vorVersJa"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("vorAblauf"), "31.12.2020");
    EXPECT_EQ(Chosen(&dialog, "vorGrund"), "Vereinbarung");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("vorAnzahl"), "2");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("baujahr"), "1987");
    EXPECT_EQ(Chosen(&dialog, "haustyp"), "Zweifamilienhaus");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("zwischenBeitrag"), "84,92");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "159,92");
    EXPECT_TRUE(Checked(&dialog, "ohneSB"));
    EXPECT_FALSE(Checked(&dialog, "mitSB"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("garageAnz"), "2");
    EXPECT_TRUE(kvtest::RecordedBoxes().empty());
}

TEST_P(WohngebaeudeDlgTest, ExtendedPremiumComesFromTheAddOnAndStaysInTheTotal)
{
    const int vtId = Vertrag({.vertragsnummer = "WG-1"});
    // The row's total is the sum of its parts and the add-on, 200 + 20 + 60 = 280. The request
    // says 275, so the opening check can tell which of the two the field takes.
    const int row = Building(vtId, "Gebaeude, Baujahr, Hausqm, GrundBeitrag, ZwischenBeitrag, PoolBeitrag, GesamtPraemie",
                             "1, 1990, 100, 2, 200, 20, 280");
    Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 60");

    CWohngebaeudeDlg dialog;
    SLineDetailsRequest request = BuildingRequest(vtId, -1, 275.0);
    Open(dialog, request);
    // The contract's premium is shown, nothing is recomputed on opening.
    EXPECT_EQ(kvtest::Ui(&dialog).Text("erweiterterBeitrag"), "60,00");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "275,00");

    // Leaving a changed part starts the recalculation: 110 times 2 is 220, and the handed-over 275
    // gives way to the sum.
    kvtest::Ui(&dialog).Type("hausqm", "110").Leave("hausqm");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "300,00"); // 220 + 20 + 60

    // Without the extended cover the building is still covered.
    kvtest::Ui(&dialog).Type("erweiterterBeitrag", "0").Leave("erweiterterBeitrag");
    EXPECT_TRUE(Checked(&dialog, "gebaeude"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "240,00");
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    dialog.ToRequest(request);
    EXPECT_DOUBLE_EQ(request.premium, 240.0);
    EXPECT_EQ(StoredRow(row, "Gebaeude, Baujahr, Hausqm, ZwischenBeitrag, GesamtPraemie"), "1|1990|110|220|240");
}

TEST_P(WohngebaeudeDlgTest, CancelledAddOnChangesNothing)
{
    const int vtId = Vertrag({.vertragsnummer = "WG-1"});
    const int row = Building(vtId, "Hausqm, GrundBeitrag, ZwischenBeitrag, GesamtPraemie", "100, 2, 200, 260");
    Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 60");
    const std::string before = StoredRow(row, "*");

    CWohngebaeudeDlg dialog;
    Open(dialog, BuildingRequest(vtId, -1, 260.0));
    // Leaves an unsaved change in the window: had the add-on button saved the building first, the
    // row would hold 110. The typed area outlasts the cancelled add-on, hence the later 220 + 60 =
    // 280.
    kvtest::Ui(&dialog).Type("hausqm", "110").Leave("hausqm");
    kvtest::WhenModal([](QWidget* addOn) { static_cast<QDialog*>(addOn)->reject(); });
    kvtest::Ui(&dialog).Click("erweiterteElementar");
    // The building's row is not saved before the add-on runs, and a cancelled add-on gives nothing back.
    EXPECT_EQ(StoredRow(row, "*"), before);
    EXPECT_EQ(kvtest::Ui(&dialog).Text("erweiterterBeitrag"), "60,00");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "280,00");
    EXPECT_TRUE(dialog.isVisible());
}

// Workstation B raises the add-on's premium from 60 to 80 (its building total 300) while C shows the
// building (total 280): C's answer alone stores the total of the parts as stored, handed back, no box.
TEST_P(WohngebaeudeDlgTest, TotalFollowsTheAddOnAnotherWorkstationChangedMeanwhile)
{
    const int vtId = Vertrag({.vertragsnummer = "WG-1"});
    const int row = Building(vtId, "ZwischenBeitrag, PoolBeitrag, GesamtPraemie", "200, 20, 280");
    const int elId = Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 60");
    CWohngebaeudeDlg dialog;
    SLineDetailsRequest request = BuildingRequest(vtId, -1, 280.0);
    Open(dialog, request);

    // A second connection with its own login, so its updates do not pass through the open window,
    // which goes on showing 280.
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    // Update returns 0 on success. The add-on and the building are raised together because the
    // stored total must fit the parts: 200 + 20 + 80 = 300.
    ASSERT_EQ(CLineRowService("Elementar", b.db).Update(elId, {{"Beitrag", SRowValue::Double(80)}}), 0)
        << kvtest::Describe(b.db);
    ASSERT_EQ(CLineRowService("Wohngebaeude", b.db).Update(row, {{"GesamtPraemie", SRowValue::Double(300)}}), 0)
        << kvtest::Describe(b.db);

    // This answer is no part of the premium. It gives the window something to save without
    // touching an amount, so the 300 stored afterwards cannot come from typing here.
    kvtest::Ui(&dialog).Click("vorVersJa");
    {
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&dialog).Click("ok");
        EXPECT_EQ(boxes.seen, "");
    }
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(StoredRow(row, "VorVersJa, GesamtPraemie"), "1|300");
    dialog.ToRequest(request);
    EXPECT_DOUBLE_EQ(request.premium, 300.0);
    b.db.Close();
}

TEST_P(WohngebaeudeDlgTest, ClearingTheBuildingCoverStoresAnEmptyBuilding)
{
    const int vtId = Vertrag({.vertragsnummer = "WG-1"});
    // The parts add up to the stored total: 200 basic, 40 garage, 25 Elementar and 60 from the
    // add-on's row make 325.
    const int row = Building(vtId,
                             "Gebaeude, Baujahr, Leitungswasserzone, Sturmzone, Bauart, Haustyp, MitSB, Komfort, Hausqm, "
                             "GrundBeitrag, ZwischenBeitrag, Garage, GarageAnz, GarageBeitrag, Elementar, "
                             "ElementarBeitrag, GesamtPraemie, GrundStueck",
                             "1, 1990, 'II', 'I', 'massiv', 'Einfamilienhaus', 1, 1, 100, 2, 200, 1, 2, 40, 1, 25, "
                             "325, 'Weg 1,D,1,Ort'");
    Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 60");

    CWohngebaeudeDlg dialog;
    Open(dialog, BuildingRequest(vtId, -1, 325.0));
    // The row has the cover ticked, so this click clears it. Year and house type empty at once,
    // and of the total just the add-on's 60 is left, since that lives in a row of its own.
    kvtest::Ui(&dialog).Click("gebaeude");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("baujahr"), "");
    EXPECT_EQ(Chosen(&dialog, "haustyp"), "");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "60,00");
    kvtest::Ui(&dialog).Click("ok");

    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Cleared texts and the year become NULL, flags and amounts become 0. Two values outlast the
    // clearing, as the last comparison shows: the garage count and the property.
    EXPECT_EQ(StoredRow(row, "Gebaeude, Baujahr, Leitungswasserzone, Sturmzone, Bauart, Haustyp, MitSB, Komfort"),
              "0|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|0|0");
    EXPECT_EQ(StoredRow(row, "Hausqm, GrundBeitrag, ZwischenBeitrag, Garage, GarageBeitrag, Elementar, ElementarBeitrag"),
              "0|0|0|0|0|0|0");
    EXPECT_EQ(StoredRow(row, "GarageAnz, GrundStueck, GesamtPraemie"), "2|Weg 1,D,1,Ort|60");
}

TEST_P(WohngebaeudeDlgTest, NeinOfThePreviousInsuranceStoresTheFixedDateAndNoTexts)
{
    const int vtId = Vertrag({.vertragsnummer = "WG-1"});
    const int row =
        Building(vtId, "VorVersJa, VorAblauf, VorGesell, VorVersNr, VorGefahr, VorGrund, VorAblehnung, GesamtPraemie",
                 "1, '2020-05-01 00:00:00', 'Alt AG', 'V-1', 'Sturm', 'Vereinbarung', 'Jemand', 80");
    CWohngebaeudeDlg dialog;
    // The row says 80, the request 50. No part of the premium changes in this test, so the 50 has
    // to reach the row without any recalculation.
    SLineDetailsRequest typedNet = BuildingRequest(vtId, -1, 50.0);
    typedNet.premiumTyped = true; // the editor's net, typed by its clerk
    Open(dialog, typedNet);
    EXPECT_EQ(Chosen(&dialog, "vorGrund"), "Vereinbarung");
    // The click replaces the stored 2020-05-01 with the fixed date at once; the four texts of the
    // previous insurance become NULL in the row. VorAblehnung belongs to another question and
    // keeps what is typed.
    kvtest::Ui(&dialog).Click("vorVersNein");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("vorAblauf"), "01.01.1900");
    // Typing alone answers no question.
    kvtest::Ui(&dialog).Type("vorAblehnung", "Andere AG").Leave("vorAblehnung");
    EXPECT_FALSE(Checked(&dialog, "vorAblehnungJa"));
    kvtest::Ui(&dialog).Click("ok");

    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(StoredRow(row, "VorVersJa, VorVersNein, VorGesell, VorVersNr, VorGefahr, VorGrund, VorAblehnung"),
              "0|1|<NULL>|<NULL>|<NULL>|<NULL>|Andere AG");
    EXPECT_EQ(StoredRow(row, "VorAblehnungJa, VorAblehnungNein"), "0|0");
    // The total shown, the contract's premium, is stored.
    EXPECT_EQ(StoredRow(row, "GesamtPraemie"), "50");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Wohngebaeude WHERE VorAblauf = '1900-01-01 00:00:00'"), "1");
}

TEST_P(WohngebaeudeDlgTest, ExpiryOutsideItsRangeIsRefusedAtSave)
{
    CWohngebaeudeDlg dialog;
    Open(dialog, BuildingRequest(Vertrag({.vertragsnummer = "WG-1"})));
    // One day below the lower limit. Leaving the field accepts the date; the check comes with OK.
    kvtest::Ui(&dialog).Type("vorAblauf", "31.12.1899").Leave("vorAblauf");
    std::string seen;
    // The answer is arranged before the click, as the message box blocks until it is closed. Its
    // text is kept so that the limit it names can be checked.
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_NE(seen.find("01.01.1900"), std::string::npos) << seen;
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Count("Wohngebaeude"), "0");
}

TEST_P(WohngebaeudeDlgTest, FailedLastGroupStoresNothingAndKeepsTheDialogOpen)
{
    const int vtId = Vertrag({.vertragsnummer = "WG-1"});
    CWohngebaeudeDlg dialog;
    Open(dialog, BuildingRequest(vtId));
    // The rename comes after Open, so loading still finds the column and the save that writes
    // GrundStueck fails. The values typed next belong to several groups: one stored before the
    // failing group would leave a row behind unless the save is undone as a whole.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Wohngebaeude RENAME COLUMN GrundStueck TO GrundStueck_alt")) << raw.LastError();
    kvtest::Ui(&dialog).Click("vorVersJa");
    kvtest::Ui(&dialog).Type("grundBeitrag", "2").Leave("grundBeitrag");
    kvtest::Ui(&dialog).Type("hausqm", "100").Leave("hausqm");
    kvtest::Ui(&dialog).Type("grundStueck", "Weg 9").Leave("grundStueck");
    kvtest::Ui(&dialog).Click("ok");

    EXPECT_EQ(kvtest::RecordedBoxes().size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    // The state must still be new after the failure, or the next OK would try to update a row that
    // does not exist.
    EXPECT_EQ(dialog.m_nRowState, kRowStateNew);
    EXPECT_EQ(Count("Wohngebaeude"), "0");

    ASSERT_TRUE(raw.Exec("ALTER TABLE Wohngebaeude RENAME COLUMN GrundStueck_alt TO GrundStueck")) << raw.LastError();
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(StoredRow(dialog.m_nKey, "VorVersJa, ZwischenBeitrag, GesamtPraemie, GrundStueck"), "1|200|200|Weg 9");
}

TEST_P(WohngebaeudeDlgTest, CancelGivesThePremiumBackAsHandedOverAndLoeschenKeepsTheAddOn)
{
    const int vtId = Vertrag({.vertragsnummer = "WG-1"});
    // Three totals are in play: 99 in the row, 260 as the sum of the parts with the add-on, and
    // 120 in the request, which is the one shown.
    const int row = Building(vtId, "Hausqm, GrundBeitrag, ZwischenBeitrag, GesamtPraemie", "100, 2, 200, 99");
    Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 60");
    const std::string before = StoredRow(row, "*");
    {
        CWohngebaeudeDlg dialog;
        SLineDetailsRequest request = BuildingRequest(vtId, -1, 120.0);
        Open(dialog, request);
        EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "120,00");
        kvtest::Ui(&dialog).Type("hausqm", "300").Leave("hausqm");
        EXPECT_EQ(kvtest::Ui(&dialog).Text("gesamtPraemie"), "660,00");
        kvtest::Ui(&dialog).Click("cancel");
        // After a cancel the request must get the 120 from the opening and not the displayed 660
        // (300 times 2 plus 60), or the contract would carry a premium that no building row holds.
        dialog.ToRequest(request);
        EXPECT_DOUBLE_EQ(request.premium, 120.0);
    }
    EXPECT_EQ(StoredRow(row, "*"), before);

    CWohngebaeudeDlg dialog;
    Open(dialog, BuildingRequest(vtId, -1, 120.0));
    // Deleting closes the window as accepted and removes the building row alone; the add-on's row
    // hangs on the contract and stays.
    kvtest::Ui(&dialog).Click("loeschen");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Wohngebaeude"), "0");
    EXPECT_EQ(Count("Elementar"), "1");
}

// Area 100 at a rate of 2: basic premium 200, with a pool of 20 a total of 220. Workstation B stores a
// change, then C, opened before, his: the basic premium is area times rate of the stored parts, unless
// one of them typed it; a typed basic premium stays against a change that is no part of it and is kept
// out, with a box, by a change of one.
TEST_P(WohngebaeudeDlgTest, TheBasicPremiumAndTheTotalMergeTwoWindowsChanges)
{
    using Action = std::function<void(QWidget*)>;
    // Builds an action that plays one field change on whichever window it is given later. It
    // captures bare pointers, which stay valid because the texts passed in are literals.
    const auto type = [](const char* field, const char* text) -> Action {
        return [field, text](QWidget* dialog) { kvtest::Ui(dialog).Type(field, text).Leave(field); };
    };
    // The totals worked through: 120 x 3 = 360 plus 20 is 380. A typed 250 plus the new pool of 30
    // is 280. In the third case the area is a part of the basic premium, so 120 x 2 = 240 replaces
    // the typed 250 and the total is 260.
    const struct {
        const char* name;
        Action byB;
        Action byC;
        const char* box; // "" none, else a caption the box names
        const char* stored; // area | rate | basic | pool | total
        double premium;
    } cases[] = {
        {"B the area, C the rate", type("hausqm", "120"), type("grundBeitrag", "3"), "", "120|3|360|20|380", 380},
        {"B the pool, C typed the basic premium", type("poolBeitrag", "30"), type("zwischenBeitrag", "250"), "",
         "100|2|250|30|280", 280},
        {"B the area, C typed the basic premium", type("hausqm", "120"), type("zwischenBeitrag", "250"),
         "\u201eGesamtbeitrag (Versicherungsschutz)\u201c", "120|2|240|20|260", 260},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtId = Vertrag({.vertragsnummer = "WG-1"});
        const int row = Building(vtId, "Gebaeude, Hausqm, GrundBeitrag, ZwischenBeitrag, Pool, PoolBeitrag, GesamtPraemie",
                                 "1, 100, 2, 200, 1, 20, 220");
        // Both windows load the row before either stores, so cDialog still holds area 100, rate 2
        // and pool 20 after b has saved. Opened later, it would read b's change and have nothing
        // to merge.
        CWohngebaeudeDlg b;
        CWohngebaeudeDlg cDialog;
        Open(b, BuildingRequest(vtId, -1, 220.0));
        Open(cDialog, BuildingRequest(vtId, -1, 220.0));
        c.byB(&b);
        kvtest::Ui(&b).Click("ok");
        ASSERT_EQ(b.result(), QDialog::Accepted);
        c.byC(&cDialog);
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&cDialog).Click("ok");
            if (*c.box)
                EXPECT_NE(boxes.seen.find(c.box), std::string::npos) << boxes.seen;
            else
                EXPECT_EQ(boxes.seen, "");
        }
        EXPECT_EQ(StoredRow(row, "Hausqm, GrundBeitrag, ZwischenBeitrag, PoolBeitrag, GesamtPraemie"), c.stored);
        // In the third case the window stays open after the box, and a second OK is needed to
        // finish. The 240,00 checked here fits that case alone.
        if (cDialog.isVisible()) {
            // The window shows the stored group, and the next OK hands its total back.
            EXPECT_EQ(kvtest::Ui(&cDialog).Text("zwischenBeitrag"), "240,00");
            kvtest::Ui(&cDialog).Click("ok");
        }
        ASSERT_EQ(cDialog.result(), QDialog::Accepted);
        SLineDetailsRequest back = BuildingRequest(vtId);
        cDialog.ToRequest(back);
        EXPECT_DOUBLE_EQ(back.premium, c.premium);
    }
}

// Area 85 times rate 3 gives the basic premium 255, pool 20, add-on 60, total 335. One window stores the
// rate 2,55, the other (opened before) the area 100: the basic premium comes out as read (255), and the total
// still is its parts' (335), in either order.
TEST_P(WohngebaeudeDlgTest, ABasicPremiumMergedAsReadStillGivesTheTotalOfTheParts)
{
    // Rate first stores 85 x 2.55 = 216.75 with a total of 296.75; area first stores 100 x 3 = 300
    // with a total of 380. After the second save both end at 100 x 2.55 = 255, the value read at
    // opening. A merge that took this for "unchanged" and kept the total in between would store
    // 296.75 or 380 instead of 335.
    for (const bool rateFirst : {true, false}) {
        SCOPED_TRACE(rateFirst ? "rate first" : "area first");
        const int vtId = Vertrag({.vertragsnummer = "WG-1"});
        const int row = Building(vtId, "Gebaeude, Hausqm, GrundBeitrag, ZwischenBeitrag, Pool, PoolBeitrag, GesamtPraemie",
                                 "1, 85, 3, 255, 1, 20, 335");
        Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 60");
        CWohngebaeudeDlg first;
        CWohngebaeudeDlg second;
        Open(first, BuildingRequest(vtId, -1, 335.0));
        Open(second, BuildingRequest(vtId, -1, 335.0));
        const auto edit = [](QWidget* dialog, bool rate) {
            if (rate)
                kvtest::Ui(dialog).Type("grundBeitrag", "2,55").Leave("grundBeitrag");
            else
                kvtest::Ui(dialog).Type("hausqm", "100").Leave("hausqm");
        };
        edit(&first, rateFirst);
        kvtest::Ui(&first).Click("ok");
        ASSERT_EQ(first.result(), QDialog::Accepted);
        edit(&second, !rateFirst);
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&second).Click("ok");
            EXPECT_EQ(boxes.seen, "");
        }
        ASSERT_EQ(second.result(), QDialog::Accepted);
        EXPECT_EQ(StoredRow(row, "Hausqm, GrundBeitrag, ZwischenBeitrag, PoolBeitrag, GesamtPraemie"), "100|2.55|255|20|335");
    }
}

// Area 100 times rate 2 gives the basic premium 200, pool 20, add-on 60, total 280. This window's own add-on
// dialog stores the add-on 80; then the other workstation stores another part with the total of the parts as
// stored (its window reads the add-on's row at its OK); then this window's OK. The add-on its dialog stored is this user's change: merged without a box, with what else he
// changed, and the total is that of the stored parts.
TEST_P(WohngebaeudeDlgTest, AnAddOnThisWindowsDialogStoredMergesWithAPartChangedElsewhere)
{
    kvtest::SecondWorkstation c;
    ASSERT_TRUE(c.Open(db, user.pid, newUser.password));
    // byC goes past the dialog, so its cells must bring a fitting total themselves. The expected
    // total is basic + pool + 80: in the fourth case 110 x 3 = 330 and 330 + 20 + 80 = 430, though
    // the other side stored 300 and 400 for its area of 100. In the last case
    // ZwischenBeitragGetippt = 1 marks the 250 as typed, so 100 x 2 does not replace it.
    const struct {
        const char* name;
        const char* hausqm; // typed here too; null: not
        LineCells byC;      // the other workstation's change, with the total of the stored parts
        const char* stored; // area | basic | pool | total
    } cases[] = {
        {"the add-on alone; C the pool", nullptr,
         {{"PoolBeitrag", SRowValue::Double(30)}, {"GesamtPraemie", SRowValue::Double(310)}}, "100|200|30|310"},
        {"the add-on and the area; C the pool", "110",
         {{"PoolBeitrag", SRowValue::Double(30)}, {"GesamtPraemie", SRowValue::Double(310)}}, "110|220|30|330"},
        {"the add-on alone; C the area", nullptr,
         {{"Hausqm", SRowValue::Double(120)}, {"ZwischenBeitrag", SRowValue::Double(240)},
          {"GesamtPraemie", SRowValue::Double(340)}},
         "120|240|20|340"},
        {"the add-on and the area; C the rate", "110",
         {{"GrundBeitrag", SRowValue::Double(3)}, {"ZwischenBeitrag", SRowValue::Double(300)},
          {"GesamtPraemie", SRowValue::Double(400)}},
         "110|330|20|430"},
        {"the add-on alone; C types the basic premium", nullptr,
         {{"ZwischenBeitrag", SRowValue::Double(250)}, {"ZwischenBeitragGetippt", SRowValue::Int(1)},
          {"GesamtPraemie", SRowValue::Double(350)}},
         "100|250|20|350"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const int vtId = Vertrag({.vertragsnummer = "WG-1"});
        const int row = Building(vtId, "Gebaeude, Hausqm, GrundBeitrag, ZwischenBeitrag, Pool, PoolBeitrag, GesamtPraemie",
                                 "1, 100, 2, 200, 1, 20, 280");
        Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(vtId) + ", 60");
        CWohngebaeudeDlg b;
        SLineDetailsRequest request = BuildingRequest(vtId, -1, 280.0);
        Open(b, request);
        kvtest::WhenModal(
            [](QWidget* addOn) {
                kvtest::Ui(addOn).Type("beitrag", "80,00").Leave("beitrag");
                kvtest::Ui(addOn).Click("ok");
            },
            "CElementarschadenDlg");
        kvtest::Ui(&b).Click("erweiterteElementar");
        EXPECT_EQ(Stored("Elementar", "CAST(Beitrag AS INTEGER)", vtId), "80");
        if (k.hausqm)
            kvtest::Ui(&b).Type("hausqm", k.hausqm).Leave("hausqm");
        // Has to come after the add-on is stored and before this window's OK: the totals in byC
        // already count the 80.
        ASSERT_EQ(CLineRowService("Wohngebaeude", c.db).Update(row, k.byC), 0) << kvtest::Describe(c.db);
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&b).Click("ok");
            EXPECT_EQ(boxes.seen, "");
        }
        EXPECT_EQ(b.result(), QDialog::Accepted);
        // A failed expectation does not end the loop, so a window left open is closed before the
        // next case.
        if (b.isVisible())
            b.reject();
        const std::string stored = k.stored;
        EXPECT_EQ(StoredRow(row, "Hausqm, ZwischenBeitrag, PoolBeitrag, GesamtPraemie"), stored);
        EXPECT_EQ(Stored("Elementar", "CAST(Beitrag AS INTEGER)", vtId), "80");
        b.ToRequest(request);
        // The last cell of the expected text is the total: "110|330|20|430" gives 430, which the
        // request must carry as well.
        EXPECT_DOUBLE_EQ(request.premium, std::stod(stored.substr(stored.rfind('|') + 1)));
    }
    c.db.Close();
}

} // namespace

// TEST_P bodies run only once their suite is instantiated; without this line none of the tests
// above would run.
KALVOR_INSTANTIATE_ENGINES(WohngebaeudeDlgTest);
