// The riders of a life contract on both engines, opened as the life dialog opens them: what OK, "Abbrechen"
// and "Löschen" hand back, the total of the three premiums, the two exclusive disability boxes, the
// numbers that only the insert writes, and saves that are refused or fail.
#include "kalvor/personal/LifeSubDialogs.h"
#include "kalvor/personal/ZusatzVersicherungenDlg.h"

#include "fixtures/LineDialogsFixture.h"

#include <QDialog>

#include <cstdio>
#include <sstream>

namespace {

using contractstest::LineDialogTest;

class ZusatzVersicherungenDlgTest : public LineDialogTest {
protected:
    static SLifeSubDialogRequest Riders(int vtId, const char* kundennr, const char* versnummer)
    {
        SLifeSubDialogRequest request;
        request.vtId = vtId;
        request.kundennr = kundennr;
        request.versnummer = versnummer;
        request.beitrag = 77.0; // what the life dialog had: only a save or a delete changes it
        return request;
    }

    // Runs the riders as the life dialog does, with action on the open dialog.
    static ELifeSubDialogResult Run(SLifeSubDialogRequest& request, std::function<void(QWidget*)> action)
    {
        kvtest::WhenModal(std::move(action), "CZusatzVersicherungenDlg");
        return RunZusatzVersicherungen(request);
    }

    std::string Stored(int vtId, const std::string& columns) { return LineDialogTest::Stored("ZusatzVers", columns, vtId); }
    // Stored amounts with two decimals (the engines print doubles each their own way).
    std::string Amounts(int vtId, const std::string& columns)
    {
        std::string amounts;
        std::stringstream row(Stored(vtId, columns));
        for (std::string cell; std::getline(row, cell, '|');) {
            char text[64];
            std::snprintf(text, sizeof text, "%.2f", std::stod(cell));
            amounts += (amounts.empty() ? "" : "|") + std::string(text);
        }
        return amounts;
    }
};

TEST_P(ZusatzVersicherungenDlgTest, OkStoresEveryColumnAndHandsBackTheTotalCancelChangesNothing)
{
    SLifeSubDialogRequest request = Riders(21, "K-21", "LV-21");
    const ELifeSubDialogResult saved = Run(request, [](QWidget* dialog) {
        EXPECT_FALSE(kvtest::Child<QWidget>(dialog, "loeschen")->isEnabled());
        EXPECT_EQ(kvtest::Ui(dialog).Text("BfrEnde"), "0");
        EXPECT_EQ(kvtest::Ui(dialog).Text("GesamtBeitrag"), "0,00");
        kvtest::Ui(dialog).Click("ComfortBuz");
        kvtest::Ui(dialog).Click("LstgDynamik");
        kvtest::Ui(dialog).Type("BfrEnde", "65").Leave("BfrEnde");
        kvtest::Ui(dialog).Type("BuzDauer", "").Leave("BuzDauer");
        kvtest::Ui(dialog).Type("BuzRente", "12000").Leave("BuzRente");
        kvtest::Ui(dialog).Type("BuzBeitrag", "10,50").Leave("BuzBeitrag");
        kvtest::Ui(dialog).Type("UZVBeitrag", "4,25").Leave("UZVBeitrag");
        kvtest::Ui(dialog).Type("RisikoZusatz", "Ehepartner").Leave("RisikoZusatz");
        kvtest::Ui(dialog).Type("RisikoSumme", "25000000").Leave("RisikoSumme");
        kvtest::Ui(dialog).Type("RisikoEnde", "70").Leave("RisikoEnde");
        EXPECT_EQ(kvtest::Ui(dialog).Text("GesamtBeitrag"), "14,75");
        kvtest::Ui(dialog).Click("ok");
    });
    EXPECT_EQ(saved, ELifeSubDialogResult::Saved);
    EXPECT_DOUBLE_EQ(request.beitrag, 14.75);
    EXPECT_EQ(Stored(21, "Kundennr, Versnummer, StandardBuz, ComfortBuz, LstgDynamik, BfrEnde, BfrDauer, BuzDauer, "
                         "UZVEnde, RisikoZusatz, RisikoEnde, RisikoDauer"),
              "K-21|LV-21|0|1|1|65|0|<NULL>|0|Ehepartner|70|0");
    EXPECT_EQ(Amounts(21, "BuzRente, BuzBeitrag, UZVBeitrag, RisikoSumme, RisikoBeitrag, GesamtBeitrag"),
              "12000.00|10.50|4.25|25000000.00|0.00|14.75");

    // Reopened with the editor's newer numbers: they are shown, but the copies stay as the insert wrote
    // them. What "Abbrechen" leaves behind is neither stored nor handed back.
    SLifeSubDialogRequest later = Riders(21, "K-99", "LV-99");
    const ELifeSubDialogResult cancelled = Run(later, [](QWidget* dialog) {
        EXPECT_TRUE(kvtest::Child<QWidget>(dialog, "loeschen")->isEnabled());
        EXPECT_EQ(kvtest::Ui(dialog).Text("versnummer"), "LV-99");
        EXPECT_TRUE(Checked(dialog, "ComfortBuz"));
        EXPECT_EQ(kvtest::Ui(dialog).Text("BuzDauer"), "");
        EXPECT_EQ(kvtest::Ui(dialog).Text("RisikoSumme"), "25.000.000,00");
        kvtest::Ui(dialog).Type("RisikoBeitrag", "3").Leave("RisikoBeitrag");
        EXPECT_EQ(kvtest::Ui(dialog).Text("GesamtBeitrag"), "17,75");
        kvtest::Ui(dialog).Click("cancel");
    });
    EXPECT_EQ(cancelled, ELifeSubDialogResult::Cancelled);
    EXPECT_DOUBLE_EQ(later.beitrag, 77.0);
    EXPECT_EQ(Amounts(21, "RisikoBeitrag, GesamtBeitrag"), "0.00|14.75");

    const ELifeSubDialogResult changed = Run(later, [](QWidget* dialog) {
        kvtest::Ui(dialog).Type("RisikoZusatz", "").Leave("RisikoZusatz");
        kvtest::Ui(dialog).Type("BfrEnde", "").Leave("BfrEnde");
        kvtest::Ui(dialog).Click("ok");
    });
    EXPECT_EQ(changed, ELifeSubDialogResult::Saved);
    EXPECT_DOUBLE_EQ(later.beitrag, 14.75);
    EXPECT_EQ(Stored(21, "Kundennr, Versnummer, RisikoZusatz, BfrEnde, RisikoEnde"), "K-21|LV-21|<NULL>|<NULL>|70");
    EXPECT_EQ(Count("ZusatzVers"), "1");
}

// Two workstations open one row; A stores the accident rider's premium, then B, opened before, the
// disability rider's: the stored total is that of the stored premiums.
TEST_P(ZusatzVersicherungenDlgTest, TwoWindowsOfOneRowStoreTheTotalOfTheStoredPremiums)
{
    Insert("ZusatzVers", "iZuId", "iVtId, GesamtBeitrag", "22, 0");
    CZusatzVersicherungenDlg a;
    CZusatzVersicherungenDlg b;
    Open(a, Request(7, 22, "K-22", "LV-22"));
    Open(b, Request(7, 22, "K-22", "LV-22"));
    kvtest::Ui(&a).Type("UZVBeitrag", "4,25").Leave("UZVBeitrag");
    kvtest::Ui(&a).Click("ok");
    ASSERT_EQ(a.result(), QDialog::Accepted);
    kvtest::Ui(&b).Type("BuzBeitrag", "10,50").Leave("BuzBeitrag");
    EXPECT_EQ(kvtest::Ui(&b).Text("GesamtBeitrag"), "10,50");
    kvtest::Ui(&b).Click("ok");
    ASSERT_EQ(b.result(), QDialog::Accepted);
    EXPECT_EQ(Amounts(22, "UZVBeitrag, BuzBeitrag, GesamtBeitrag"), "4.25|10.50|14.75");
    EXPECT_DOUBLE_EQ(b.m_dBeitrag, 14.75);
}

TEST_P(ZusatzVersicherungenDlgTest, TheTotalAddsTheThreePremiumsWhenOneIsLeft)
{
    struct Case {
        const char* what;
        const char* buz;
        const char* uzv;
        const char* risiko;
        const char* shown;
        double handedBack;
    };
    const Case cases[] = {
        {"all three", "10,50", "4,25", "0,20", "14,95", 14.95},
        {"tenths that add up unevenly", "0,1", "0,2", "0,3", "0,60", 0.6},
        {"at the top of the range", "9999990", "4,50", "4,50", "9.999.999,00", 9999999.0},
        {"none", "0", "", "0", "0,00", 0.0},
    };
    int vtId = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLifeSubDialogRequest request = Riders(++vtId, "K-30", "");
        Run(request, [&c](QWidget* dialog) {
            // A total typed over the sum holds until a premium is left; the other amounts never change it.
            kvtest::Ui(dialog).Type("GesamtBeitrag", "1").Leave("GesamtBeitrag");
            kvtest::Ui(dialog).Type("BuzRente", "500").Leave("BuzRente");
            kvtest::Ui(dialog).Type("UZVSumme", "600").Leave("UZVSumme");
            EXPECT_EQ(kvtest::Ui(dialog).Text("GesamtBeitrag"), "1,00");
            kvtest::Ui(dialog).Type("BuzBeitrag", c.buz).Leave("BuzBeitrag");
            kvtest::Ui(dialog).Type("UZVBeitrag", c.uzv).Leave("UZVBeitrag");
            kvtest::Ui(dialog).Type("RisikoBeitrag", c.risiko).Leave("RisikoBeitrag");
            EXPECT_EQ(kvtest::Ui(dialog).Text("GesamtBeitrag"), c.shown);
            kvtest::Ui(dialog).Click("ok");
        });
        EXPECT_DOUBLE_EQ(request.beitrag, c.handedBack);
        EXPECT_DOUBLE_EQ(std::stod(Stored(vtId, "GesamtBeitrag")), c.handedBack);
        EXPECT_EQ(Stored(vtId, "Versnummer"), "<NULL>");
    }
}

TEST_P(ZusatzVersicherungenDlgTest, StandardAndComfortBuzExcludeEachOtherAndCanBothBeCleared)
{
    struct Case {
        const char* before; // the box set before the click: "", "StandardBuz" or "ComfortBuz"
        const char* click;
        bool standard;
        bool comfort;
    };
    const Case cases[] = {
        {"", "StandardBuz", true, false},
        {"", "ComfortBuz", false, true},
        {"StandardBuz", "ComfortBuz", false, true},
        {"ComfortBuz", "StandardBuz", true, false},
        {"StandardBuz", "StandardBuz", false, false},
        {"ComfortBuz", "ComfortBuz", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " then " + c.click);
        CZusatzVersicherungenDlg dialog;
        Open(dialog, Request(7, 40, "K-40", "LV-40"));
        // The contract's premium handed to line dialogs is no part of the riders' own total.
        EXPECT_EQ(kvtest::Ui(&dialog).Text("GesamtBeitrag"), "0,00");
        if (*c.before)
            kvtest::Ui(&dialog).Click(c.before);
        kvtest::Ui(&dialog).Click(c.click);
        EXPECT_EQ(Checked(&dialog, "StandardBuz"), c.standard);
        EXPECT_EQ(Checked(&dialog, "ComfortBuz"), c.comfort);
        EXPECT_EQ(dialog.m_bStandardBuz, c.standard ? 1 : 0);
        EXPECT_EQ(dialog.m_bComfortBuz, c.comfort ? 1 : 0);
        dialog.reject();
    }
}

TEST_P(ZusatzVersicherungenDlgTest, RefusedOrFailedSavesKeepTheDialogOpenAndHandNothingBack)
{
    SLifeSubDialogRequest request = Riders(50, "K-50", "LV-50");
    const ELifeSubDialogResult result = Run(request, [this](QWidget* dialog) {
        // A negative end age is refused before anything is written.
        kvtest::Ui(dialog).Type("UBuzEnde", "-5").Leave("UBuzEnde");
        std::string seen;
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        kvtest::Ui(dialog).Click("ok");
        EXPECT_EQ(seen, "dataExchangeBox: Bitte geben Sie eine Zahl zwischen 0 und 999 ein.");
        EXPECT_EQ(Count("ZusatzVers"), "0");
        kvtest::ShowActive(dialog); // back from the message box

        // The second statement fails: the insert and the first statement go back with it.
        ASSERT_TRUE(raw.Exec("ALTER TABLE ZusatzVers RENAME COLUMN RisikoBeitrag TO RisikoBeitrag_alt"))
            << raw.LastError();
        kvtest::Ui(dialog).Type("UBuzEnde", "60").Leave("UBuzEnde");
        kvtest::Ui(dialog).Type("RisikoBeitrag", "8").Leave("RisikoBeitrag");
        kvtest::Ui(dialog).Click("ok");
        EXPECT_EQ(kvtest::RecordedBoxes().size(), 1u);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Count("ZusatzVers"), "0");
        EXPECT_EQ(kvtest::Ui(dialog).Text("GesamtBeitrag"), "8,00");
        EXPECT_EQ(kvtest::Ui(dialog).Text("UBuzEnde"), "60");
        ASSERT_TRUE(raw.Exec("ALTER TABLE ZusatzVers RENAME COLUMN RisikoBeitrag_alt TO RisikoBeitrag"))
            << raw.LastError();
        kvtest::Ui(dialog).Click("cancel");
    });
    EXPECT_EQ(result, ELifeSubDialogResult::Cancelled);
    EXPECT_DOUBLE_EQ(request.beitrag, 77.0);
    EXPECT_EQ(Count("ZusatzVers"), "0");
}

TEST_P(ZusatzVersicherungenDlgTest, LoeschenDeletesTheRowAndHandsBackNothingToAdd)
{
    Insert("ZusatzVers", "iZuId", "iVtId, Kundennr, GesamtBeitrag", "60, 'K-60', 12.5");
    Insert("ZusatzVers", "iZuId", "iVtId, Kundennr, GesamtBeitrag", "61, 'K-61', 3");
    SLifeSubDialogRequest request = Riders(60, "K-60", "LV-60");
    const ELifeSubDialogResult result = Run(request, [](QWidget* dialog) {
        EXPECT_EQ(kvtest::Ui(dialog).Text("GesamtBeitrag"), "12,50");
        kvtest::Ui(dialog).Click("loeschen");
    });
    EXPECT_EQ(result, ELifeSubDialogResult::Deleted);
    EXPECT_DOUBLE_EQ(request.beitrag, 0.0);
    EXPECT_EQ(Row("SELECT iVtId FROM ZusatzVers"), "61");
}

KALVOR_INSTANTIATE_ENGINES(ZusatzVersicherungenDlgTest);

} // namespace
