// The motor line and its vehicle data on both engines, opened as the contract editor opens them: a new
// line stored in one save, the handlers' boxes, premiums and total in the window, updates of what
// changed only (emptied fields NULL), the premium given back, the vehicle data of a new line, both
// "Löschen", and failures that store nothing and keep the window open.
#include "kalvor/contracts/ContractCommands.h"
#include "kalvor/contracts/FahrzeugdatenDlg.h"
#include "kalvor/contracts/KfzVersicherungDlg.h"
#include "kalvor/shell/LineDialogs.h"
#include "platform/Amount.h"

#include "fixtures/LineDialogsFixture.h"

#include "fixtures/GuiTest.h"
#include "fixtures/LoggedInTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class KfzVersicherungDlgTest : public kvtest::LoggedInTest {
protected:
    void PrepareDatabase() override { contractstest::StoreNumberedContracts(raw, EngineUnderTest()); }

    void SetUp() override
    {
        LoggedInTest::SetUp();
        RegisterContractParts();
    }

    int Contract() { return Vertrag({.kunde = Kunde({.kundennr = "K-1"}), .vertragsnummer = "KFZ-1"}); }
    int MotorRow(int vtId, const std::string& columns, const std::string& values)
    {
        return Insert("KFZ_Vertrag", "KfzId", "iVtId, Kundennr, " + columns, std::to_string(vtId) + ", 'K-1', " + values);
    }
    std::string Stored(int vtId, const std::string& columns)
    {
        return Row("SELECT " + columns + " FROM KFZ_Vertrag WHERE iVtId = " + std::to_string(vtId));
    }
    double Amount(int vtId, const std::string& column) { return std::stod(Stored(vtId, column)); }

    // Runs the motor dialog of the contract through the line registry, as the editor does, with act
    // working in it while it is open. What the editor reads back.
    SLineDetailsRequest Run(int vtId, const std::function<void(QWidget*)>& act, double premium = 99.0)
    {
        SLineDetailsRequest request{.lineCode = 1, .vtId = vtId, .kundennr = "K-1", .versnummer = "KFZ-1",
                                    .premium = premium};
        WhileOpen("CKfzVersicherungDlg", act);
        EXPECT_TRUE(linedialogs::Run(request));
        return request;
    }
    // Opens the vehicle data from the motor dialog; act works in them.
    static void Vehicle(QWidget* motor, const std::function<void(QWidget*)>& act)
    {
        WhileOpen("CFahrzeugdatenDlg", act);
        kvtest::Ui(motor).Click("fahrzeugdaten");
        Activate(motor);
    }
    // Runs act in the dialog of the class once it is open; a dialog that act leaves open is cancelled.
    static void WhileOpen(const char* className, const std::function<void(QWidget*)>& act)
    {
        kvtest::WhenModal(
            [act](QWidget* dialog) {
                Activate(dialog);
                act(dialog);
                if (dialog->isVisible())
                    kvtest::Ui(dialog).Click("cancel");
            },
            className);
    }

    static void Activate(QWidget* dialog) { kvtest::Activate(dialog); }
    static bool Ticked(QWidget* dialog, const char* name)
    {
        return kvtest::Child<QAbstractButton>(dialog, name)->isChecked();
    }
};

TEST_P(KfzVersicherungDlgTest, NewLineIsStoredInOneSaveAndShownAgain)
{
    const int vtId = Contract();
    const SLineDetailsRequest back = Run(vtId, [](QWidget* dialog) {
        EXPECT_EQ(kvtest::Ui(dialog).Text("Gesamtbeitrag"), "99,00");
        EXPECT_FALSE(kvtest::Child<QPushButton>(dialog, "loeschen")->isEnabled());
        kvtest::Ui(dialog).Click("Privat");
        kvtest::Ui(dialog).Click("Garage");
        kvtest::Ui(dialog).Type("Vorversicherung", QStringLiteral("Alte Vers. AG / 123'4")).Leave("Vorversicherung");
        kvtest::Ui(dialog).Choose("Tarif", QStringLiteral("A-Tarif"));
        kvtest::Ui(dialog).Type("KH_akt", "2").Leave("KH_akt");
        kvtest::Ui(dialog).Type("Beitrag1", "300,10").Leave("Beitrag1");
        kvtest::Ui(dialog).Click("Vollkasko");
        kvtest::Ui(dialog).Type("VollkaskoEur", "500").Leave("VollkaskoEur");
        kvtest::Ui(dialog).Type("Beitrag2", "410,20").Leave("Beitrag2");
        kvtest::Ui(dialog).Type("Beitrag4", "40,30").Leave("Beitrag4");
        EXPECT_TRUE(Ticked(dialog, "KH_Plus"));
        EXPECT_EQ(kvtest::Ui(dialog).Text("Gesamtbeitrag"), "750,60");
        kvtest::Ui(dialog).Click("ok");
    });

    EXPECT_DOUBLE_EQ(back.premium, 750.60);
    EXPECT_EQ(Count("KFZ_Vertrag"), "1");
    // Lists without a choice, empty texts and dates never entered are NULL.
    EXPECT_EQ(Stored(vtId, "Kundennr, Versnummer, Privat, Garage, Gewerblich, Vorversicherung, Tarif, KH_akt, FV_akt, "
                           "KH_Plus, Vollkasko, Zweitfahrzeug, Verbleib, Wegfahrsperre, FKlasse, Fschein, "
                           "Verbleib_seit, Beitrag_bis"),
              "K-1|KFZ-1|1|1|0|Alte Vers. AG / 123'4|A-Tarif|2|<NULL>|1|1|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|"
              "<NULL>");
    EXPECT_DOUBLE_EQ(Amount(vtId, "VollkaskoEur"), 500.0);
    EXPECT_DOUBLE_EQ(Amount(vtId, "Beitrag2"), 410.20);
    EXPECT_DOUBLE_EQ(Amount(vtId, "Gesamtbeitrag"), 750.60);

    const SLineDetailsRequest again = Run(vtId, [](QWidget* dialog) {
        EXPECT_TRUE(kvtest::Child<QPushButton>(dialog, "loeschen")->isEnabled());
        EXPECT_EQ(kvtest::Ui(dialog).Text("Vorversicherung"), "Alte Vers. AG / 123'4");
        EXPECT_EQ(kvtest::Child<QComboBox>(dialog, "Tarif")->currentText().toStdString(), "A-Tarif");
        EXPECT_EQ(kvtest::Ui(dialog).Text("KH_akt"), "2");
        EXPECT_EQ(kvtest::Ui(dialog).Text("FV_akt"), "");
        EXPECT_EQ(kvtest::Ui(dialog).Text("Fschein"), "");
        EXPECT_EQ(kvtest::Ui(dialog).Text("Gesamtbeitrag"), "750,60");
    });
    EXPECT_DOUBLE_EQ(again.premium, 750.60);
}

TEST_P(KfzVersicherungDlgTest, HandlersSetBoxesAndPremiumsAndTheTotalFollows)
{
    const SLineDetailsRequest back = Run(Contract(), [](QWidget* dialog) {
        kvtest::Ui(dialog).Type("Beitrag2", "410,20").Leave("Beitrag2");
        EXPECT_TRUE(Ticked(dialog, "Vollkasko"));
        kvtest::Ui(dialog).Type("Beitrag3", "0").Leave("Beitrag3");
        EXPECT_EQ(kvtest::Ui(dialog).Text("Gesamtbeitrag"), "410,20");
        // A total typed over stands until a handler changes a premium.
        kvtest::Ui(dialog).Type("Gesamtbeitrag", "999").Leave("Gesamtbeitrag");
        kvtest::Ui(dialog).Click("Vollsowie");
        EXPECT_EQ(kvtest::Ui(dialog).Text("Gesamtbeitrag"), "999,00");
        // "mit 150 EUR SB" after a full-cover premium: partial cover, Beitrag2 0, and the total follows.
        kvtest::Ui(dialog).Click("Teilsb150");
        EXPECT_TRUE(Ticked(dialog, "Teilkasko"));
        EXPECT_FALSE(Ticked(dialog, "Vollkasko"));
        EXPECT_EQ(kvtest::Ui(dialog).Text("Beitrag2"), "0,00");
        EXPECT_EQ(kvtest::Ui(dialog).Text("Gesamtbeitrag"), "0,00");
        // "Ausschluß der SB bei Teilkasko" stays ticked when clicked again.
        kvtest::Ui(dialog).Click("VollAusschlussSB");
        kvtest::Ui(dialog).Click("VollAusschlussSB");
        EXPECT_TRUE(Ticked(dialog, "VollAusschlussSB"));
        EXPECT_TRUE(Ticked(dialog, "Vollkasko"));
        EXPECT_FALSE(Ticked(dialog, "Teilkasko"));
        // An immobiliser chosen: full cover.
        kvtest::Ui(dialog).Click("Teilkasko");
        kvtest::Ui(dialog).Choose("Wegfahrsperre", QStringLiteral("ja - Nachweis beigefügt"));
        EXPECT_TRUE(Ticked(dialog, "Vollkasko"));
        EXPECT_FALSE(Ticked(dialog, "Teilkasko"));
        kvtest::Ui(dialog).Type("Beitrag1", "100").Leave("Beitrag1");
        EXPECT_EQ(kvtest::Ui(dialog).Text("Gesamtbeitrag"), "100,00");
    });
    // "Abbrechen" gives back the premium as handed over, not the one computed meanwhile.
    EXPECT_DOUBLE_EQ(back.premium, 99.0);
    EXPECT_EQ(Count("KFZ_Vertrag"), "0");
}

TEST_P(KfzVersicherungDlgTest, UpdateWritesWhatChangedAndStoresEmptiedFieldsAsNull)
{
    const int vtId = Contract();
    MotorRow(vtId,
             "Versnummer, Kennz_alt, Typklasse, SFS_Klasse, Beitragssatz, KH_akt, SFHaftPflicht_akt, Beitrag1, "
             "Gesamtbeitrag, Fschein, Tarif, Hersteller, KW",
             "'ALT-1', 'AB-C 1', '15', 'SF 3', 70, 2, '5', 300, 300, '2001-05-06 00:00:00', 'Normaltarif', 'Opel', 55");
    Run(vtId, [this, vtId](QWidget* dialog) {
        EXPECT_EQ(kvtest::Ui(dialog).Text("versnummer"), "KFZ-1");
        // Meanwhile another workstation changes the tariff and the vehicle.
        ASSERT_TRUE(raw.Exec("UPDATE KFZ_Vertrag SET Tarif = 'B-Tarif', Hersteller = 'Fremd' WHERE iVtId = " +
                             std::to_string(vtId)));
        kvtest::Ui(dialog).Type("Kennz_alt", "").Leave("Kennz_alt");
        kvtest::Ui(dialog).Type("KH_akt", "").Leave("KH_akt");
        kvtest::Ui(dialog).Type("SFHaftPflicht_akt", "").Leave("SFHaftPflicht_akt");
        // Leaving the liability premium at 0 empties its six details.
        kvtest::Ui(dialog).Type("Beitrag1", "0").Leave("Beitrag1");
        EXPECT_EQ(kvtest::Ui(dialog).Text("Typklasse"), "");
        kvtest::Ui(dialog).Click("ok");
    });
    EXPECT_EQ(Stored(vtId, "Versnummer, Kennz_alt, KH_akt, SFHaftPflicht_akt, Typklasse, SFS_Klasse, Beitragssatz, "
                           "Tarif, Hersteller, KW"),
              "KFZ-1|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|B-Tarif|Fremd|55");
    EXPECT_EQ(Stored(vtId, "Fschein").substr(0, 10), "2001-05-06");
    EXPECT_DOUBLE_EQ(Amount(vtId, "Gesamtbeitrag"), 0.0);
}

// Another workstation took the liability premium off, with its total, while this window showed the row;
// this user takes it off too and puts the amount on the comprehensive cover, so that the total he sees is
// still the one shown at opening: the stored total follows the premiums as stored.
TEST_P(KfzVersicherungDlgTest, TotalFollowsPremiumsMovedAfterAnotherWorkstationChangedOne)
{
    const int vtId = Contract();
    MotorRow(vtId, "Beitrag1, Beitrag2, Gesamtbeitrag", "100, 0, 100");
    Run(vtId, [this, vtId](QWidget* dialog) {
        ASSERT_TRUE(raw.Exec("UPDATE KFZ_Vertrag SET Beitrag1 = 0, Gesamtbeitrag = 0 WHERE iVtId = " +
                             std::to_string(vtId)));
        kvtest::Ui(dialog).Type("Beitrag1", "0").Leave("Beitrag1");
        kvtest::Ui(dialog).Type("Beitrag2", "100").Leave("Beitrag2");
        EXPECT_EQ(kvtest::Ui(dialog).Text("Gesamtbeitrag"), "100,00");
        kvtest::Ui(dialog).Click("ok");
    });
    EXPECT_EQ(Stored(vtId, "CAST(Beitrag1 AS INTEGER), CAST(Beitrag2 AS INTEGER), CAST(Gesamtbeitrag AS INTEGER)"),
              "0|100|100");
}

// Another workstation typed the total by hand while this window showed the row; this user changes only
// the sum insured on death, which is no premium: the typed total stays and is handed back.
TEST_P(KfzVersicherungDlgTest, ATotalTypedElsewhereSurvivesAChangeOfASumInsured)
{
    const int vtId = Contract();
    MotorRow(vtId, "Beitrag1, Gesamtbeitrag", "100, 100");
    const SLineDetailsRequest back = Run(vtId, [this, vtId](QWidget* dialog) {
        ASSERT_TRUE(raw.Exec("UPDATE KFZ_Vertrag SET Gesamtbeitrag = 99.5 WHERE iVtId = " + std::to_string(vtId)));
        kvtest::Ui(dialog).Type("Tod", "5000").Leave("Tod");
        kvtest::Ui(dialog).Click("ok");
    }, 100.0);
    EXPECT_EQ(Stored(vtId, "CAST(Tod AS INTEGER), CAST(ROUND(Gesamtbeitrag * 100) AS INTEGER)"), "5000|9950");
    EXPECT_DOUBLE_EQ(back.premium, 99.5);
}

TEST_P(KfzVersicherungDlgTest, PremiumGivenBackAfterOkAndCancel)
{
    const struct {
        const char* storedTotal;
        bool ok;
        double premium;
    } cases[] = {
        {"NULL", false, 99.0}, // no stored total: the premium handed over stands
        {"NULL", true, 99.0},
        {"250.5", false, 250.5},
        {"250.5", true, 250.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.storedTotal) + (c.ok ? " OK" : " Abbrechen"));
        const int vtId = Contract();
        MotorRow(vtId, "Beitrag1, Gesamtbeitrag", std::string("250.5, ") + c.storedTotal);
        const SLineDetailsRequest back = Run(vtId, [&](QWidget* dialog) {
            kvtest::Ui(dialog).Type("Beitrag4", "0").Leave("Beitrag4"); // recomputes: 250.50
            EXPECT_EQ(kvtest::Ui(dialog).Text("Gesamtbeitrag"), "250,50");
            if (c.ok)
                kvtest::Ui(dialog).Click("ok");
            else
                kvtest::Ui(dialog).Type("Beitrag1", "10").Leave("Beitrag1");
        });
        EXPECT_DOUBLE_EQ(back.premium, c.ok ? 250.5 : c.premium);
    }
}

TEST_P(KfzVersicherungDlgTest, VehicleDataOfANewLineAreStored)
{
    const int vtId = Contract();
    Run(vtId, [](QWidget* motor) {
        kvtest::Ui(motor).Click("Privat");
        Vehicle(motor, [](QWidget* vehicle) {
            EXPECT_EQ(kvtest::Ui(vehicle).Text("versnummer"), "KFZ-1");
            kvtest::Ui(vehicle).Choose("FahrzArt", QStringLiteral("Kraftrad"));
            kvtest::Ui(vehicle).Type("Hersteller", QStringLiteral("Müller's Motorräder")).Leave("Hersteller");
            kvtest::Ui(vehicle).Type("KW", "85").Leave("KW");
            kvtest::Ui(vehicle).Type("Kilometer_akt", "120.000").Leave("Kilometer_akt");
            kvtest::Ui(vehicle).Type("Erstzulassung", "1.3.2015").Leave("Erstzulassung");
            kvtest::Ui(vehicle).Click("ok");
            EXPECT_FALSE(vehicle->isVisible());
        });
        EXPECT_TRUE(kvtest::Child<QPushButton>(motor, "loeschen")->isEnabled());
        kvtest::Ui(motor).Type("Beitrag1", "120").Leave("Beitrag1");
        kvtest::Ui(motor).Click("ok");
    });
    EXPECT_EQ(Count("KFZ_Vertrag"), "1");
    EXPECT_EQ(Stored(vtId, "Privat, KH_Plus, FahrzArt, Hersteller, KW, PS, Kilometer_akt, ZulDatum"),
              "1|1|Kraftrad|Müller's Motorräder|85|<NULL>|120000|<NULL>");
    EXPECT_EQ(Stored(vtId, "Erstzulassung").substr(0, 10), "2015-03-01");

    Run(vtId, [](QWidget* motor) {
        Vehicle(motor, [](QWidget* vehicle) {
            EXPECT_EQ(kvtest::Ui(vehicle).Text("Hersteller"), "Müller's Motorräder");
            EXPECT_EQ(kvtest::Child<QComboBox>(vehicle, "FahrzArt")->currentText().toStdString(), "Kraftrad");
            EXPECT_EQ(kvtest::Ui(vehicle).Text("ZulDatum"), "");
        });
    });
}

TEST_P(KfzVersicherungDlgTest, VehicleLoeschenEmptiesTheVehicleAndKeepsTheMotorColumns)
{
    const int vtId = Contract();
    MotorRow(vtId, "Privat, Beitrag1, FahrzArt, Hersteller, IdenNr, KW, Saison, Erstzulassung, ZulDatum",
             "1, 300, 'Kraftrad', 'VW', 'WVW123', 85, 1, '2015-03-01 00:00:00', '2016-04-02 00:00:00'");
    Run(vtId, [](QWidget* motor) {
        Vehicle(motor, [](QWidget* vehicle) {
            kvtest::Ui(vehicle).Click("loeschen");
            EXPECT_FALSE(vehicle->isVisible());
        });
    });
    EXPECT_EQ(Stored(vtId, "Privat, FahrzArt, Hersteller, IdenNr, KW, Saison"), "1|<NULL>|<NULL>|<NULL>|0|0");
    EXPECT_EQ(Stored(vtId, "Erstzulassung").substr(0, 10), "1930-01-01");
    EXPECT_EQ(Stored(vtId, "ZulDatum").substr(0, 10), "1930-01-01");
    EXPECT_DOUBLE_EQ(Amount(vtId, "Beitrag1"), 300.0);

    // The day stored on purpose before the field's range does not block the next save.
    Run(vtId, [](QWidget* motor) {
        Vehicle(motor, [](QWidget* vehicle) {
            kvtest::Ui(vehicle).Type("Hersteller", "Opel").Leave("Hersteller");
            kvtest::Ui(vehicle).Click("ok");
            EXPECT_FALSE(vehicle->isVisible());
        });
    });
    EXPECT_EQ(Stored(vtId, "Hersteller"), "Opel");
}

// The vehicle data belong to the motor row: when another workstation deleted it meanwhile, "OK" says so
// (after its transaction: the others can write while the box is up) and makes no row of its own, also
// when pressed again.
TEST_P(KfzVersicherungDlgTest, VehicleDataOfADeletedMotorRowAreReportedAndNotStored)
{
    const int vtId = Contract();
    MotorRow(vtId, "Privat", "1");
    std::vector<std::string> boxes;
    std::vector<std::string> others;
    Run(vtId, [&](QWidget* motor) {
        Vehicle(motor, [&](QWidget* vehicle) {
            ASSERT_TRUE(raw.Exec("DELETE FROM KFZ_Vertrag WHERE iVtId = " + std::to_string(vtId)));
            kvtest::Ui(vehicle).Type("Hersteller", "Opel").Leave("Hersteller");
            for (int press = 0; press < 2; ++press) {
                std::string box;
                std::string other;
                contractstest::AnswerBoxAskingOthers(raw, GetParam(), &box, &other);
                kvtest::Ui(vehicle).Click("ok");
                boxes.push_back(box);
                others.push_back(other);
            }
            EXPECT_TRUE(vehicle->isVisible());
        });
    });
    EXPECT_EQ(boxes, std::vector<std::string>(
                         2, "tableErrorBox: Tabelle konnte nicht aktualisiert werden:\nTabelle: KFZ_Vertrag"));
    EXPECT_EQ(others, std::vector<std::string>(2, "free"));
    EXPECT_EQ(Count("KFZ_Vertrag"), "0");
}

TEST_P(KfzVersicherungDlgTest, MotorLoeschenRemovesTheRowWithItsVehicleData)
{
    const int vtId = Contract();
    const int other = Contract();
    MotorRow(vtId, "Hersteller, KW", "'VW', 85");
    MotorRow(other, "Hersteller", "'Opel'");
    Run(vtId, [](QWidget* motor) { kvtest::Ui(motor).Click("loeschen"); });
    EXPECT_EQ(Count("KFZ_Vertrag WHERE iVtId = " + std::to_string(vtId)), "0");
    EXPECT_EQ(Stored(other, "Hersteller"), "Opel");
}

TEST_P(KfzVersicherungDlgTest, FailedThirdUpdateStatementStoresNothingAndKeepsTheDialogOpen)
{
    const int vtId = Contract();
    const SLineDetailsRequest back = Run(vtId, [this](QWidget* dialog) {
        // The insert and the first two statements can succeed, the third cannot.
        ASSERT_TRUE(raw.Exec("ALTER TABLE KFZ_Vertrag RENAME COLUMN Gesamtbeitrag TO Gesamtbeitrag_alt"));
        kvtest::Ui(dialog).Click("Privat");
        kvtest::Ui(dialog).Choose("Tarif", QStringLiteral("B-Tarif"));
        kvtest::Ui(dialog).Type("Beitrag1", "120").Leave("Beitrag1");
        kvtest::Ui(dialog).Click("ok");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Count("KFZ_Vertrag"), "0");
        EXPECT_EQ(kvtest::Ui(dialog).Text("Beitrag1"), "120,00");

        ASSERT_TRUE(raw.Exec("ALTER TABLE KFZ_Vertrag RENAME COLUMN Gesamtbeitrag_alt TO Gesamtbeitrag"));
        kvtest::Ui(dialog).Click("ok");
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_EQ(kvtest::RecordedBoxes().size(), 1u);
    EXPECT_EQ(Stored(vtId, "Privat, Tarif"), "1|B-Tarif");
    EXPECT_DOUBLE_EQ(Amount(vtId, "Gesamtbeitrag"), 120.0);
    EXPECT_DOUBLE_EQ(back.premium, 120.0);
}

TEST_P(KfzVersicherungDlgTest, FailedThirdLoadGroupIsReportedAsTeil4)
{
    const int vtId = Contract();
    MotorRow(vtId, "Privat, Tarif, Beitrag3", "1, 'A-Tarif', 80");
    ASSERT_TRUE(raw.Exec("ALTER TABLE KFZ_Vertrag RENAME COLUMN Beitrag3 TO Beitrag3_alt"));
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    Run(vtId, [](QWidget* dialog) {
        EXPECT_TRUE(Ticked(dialog, "Privat"));
        EXPECT_EQ(kvtest::Child<QComboBox>(dialog, "Tarif")->currentText().toStdString(), "A-Tarif");
    });
    EXPECT_EQ(seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: KFZ_Vertrag Teil 4");
}

TEST_P(KfzVersicherungDlgTest, InvalidEntriesAreRefusedAndNothingIsStored)
{
    const int vtId = Contract();
    MotorRow(vtId, "KW, PS, Hersteller", "85, 116, 'VW'");
    const struct {
        const char* field;
        const char* typed;
        std::string message;
    } vehicleCases[] = {
        {"KW", "-1", "Feld \u201EKW\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 999999999 ein."},
        {"KW", "85x", "Bitte geben Sie eine ganze Zahl ein."},
        {"ccm", "1,6", AmountRefusal(EAmountRead::Fraction)},
        {"ccm", "1.6", AmountRefusal(EAmountRead::Misplaced)},
        {"Kilometer_akt", "-100", "Feld \u201EAktueller Kilometerstand\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 999999999 ein."},
        {"ZulDatum", "31.12.2002", ""}, // before 1.1.2003: the range message
    };
    for (const auto& c : vehicleCases) {
        SCOPED_TRACE(c.field);
        Run(vtId, [&](QWidget* motor) {
            Vehicle(motor, [&](QWidget* vehicle) {
                kvtest::Ui(vehicle).Type("Hersteller", "Opel").Leave("Hersteller");
                kvtest::Ui(vehicle).Type(c.field, c.typed).Leave(c.field);
                std::string seen;
                kvtest::AnswerBox(QMessageBox::Ok, &seen);
                kvtest::Ui(vehicle).Click("ok");
                EXPECT_TRUE(vehicle->isVisible());
                if (!c.message.empty())
                    EXPECT_EQ(seen, "dataExchangeBox: " + c.message);
                else
                    EXPECT_NE(seen.find("01.01.2003"), std::string::npos) << seen;
            });
        });
    }
    EXPECT_EQ(Stored(vtId, "KW, PS, ccm, Kilometer_akt, Hersteller, ZulDatum"), "85|116|<NULL>|<NULL>|VW|<NULL>");

    // A failed vehicle update keeps the dialog open with what was typed.
    Run(vtId, [this](QWidget* motor) {
        Vehicle(motor, [this](QWidget* vehicle) {
            ASSERT_TRUE(raw.Exec("ALTER TABLE KFZ_Vertrag RENAME COLUMN IdenNr TO IdenNr_alt"));
            kvtest::Ui(vehicle).Type("IdenNr", "WVW999").Leave("IdenNr");
            kvtest::Ui(vehicle).Click("ok");
            EXPECT_TRUE(vehicle->isVisible());
            EXPECT_EQ(kvtest::Ui(vehicle).Text("IdenNr"), "WVW999");
        });
    });

    // A driving licence in the future is refused by the motor dialog.
    Run(vtId, [](QWidget* motor) {
        std::string seen;
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        kvtest::Ui(motor).Type("Fschein", "1.1.2099").Leave("Fschein");
        kvtest::Ui(motor).Click("ok");
        EXPECT_TRUE(motor->isVisible());
        EXPECT_NE(seen.find("01.01.1930"), std::string::npos) << seen;
    });
}

KALVOR_INSTANTIATE_ENGINES(KfzVersicherungDlgTest);

} // namespace
