// The commission record dialog on both engines: a new record for one of the adviser's contracts computed
// and stored, a stored record reopened, recomputed, paid out and deleted, and what is refused.
#include "kalvor/refdata/ProvisionDlg.h"

#include "kalvor/data/KundenService.h"
#include "kalvor/data/VertragsdatenService.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/SecondWorkstation.h"
#include "fixtures/GuiTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The points stay hidden, as the program has them: what the dialog computed, read where no user looks.
std::string HiddenPunkte(const kvtest::Ui& ui)
{
    // The points never appear in a visible field, so the widget is found by its object name and
    // its text read directly. It stays empty, not "0", when nothing was computed.
    return ui.Get<QLineEdit>("punkte")->text().toStdString();
}

// Each test starts from the same master data and then works on two sides: it drives the dialog
// through its widgets and checks the database with direct SQL. Changes made through `raw` go past
// the dialog, so they also serve to put a record into a state that the window does not know yet.
class ProvisionDlgTest : public customerstest::CustomersTest {
protected:
    // Ids go into SQL text and are compared with results that come back as text, so they are
    // needed as strings.
    static std::string S(int value) { return std::to_string(value); }

    // A level with the value 1.5 for a monthly product of 5 percent and a reserve of 10 percent, an
    // adviser of that level, and his contract with a premium of 100 that began before 2004.
    void SetUp() override
    {
        CustomersTest::SetUp();
        // The order follows the references: levels and product first, then the values that join
        // them, then the adviser who carries a level, and last the contract that carries product
        // and adviser.
        stufe = Insert("Hierarchien", "HrId", "Bezeichnung", "'Stufe A'");
        zweiteStufe = Insert("Hierarchien", "HrId", "Bezeichnung", "'Stufe B'");
        produkt = Produkt({.produkt = "Leben Plus", .grundlagenText = "Monatsbeitrag", .provision = "Prozent",
                           .art = "Leben", .dividend = 5.0, .multiplikator = 12.0, .stornoReserve = 10.0});
        // This value turns points into money. For the contract below, 100 at 5 percent times 12
        // gives 60 points for a term of one; 60 times 1.5 is a gross of 90, 10 percent of it, 9,
        // is the reserve, and 81 is the net. Most of the expected amounts in these tests are
        // multiples of these.
        Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(stufe) + ", " + S(produkt) + ", 1.5");
        // The second level exists for the difference calculation, which pays only the gap between
        // two levels: 1.5 less 1.2 leaves 0.3 per point. A record computed at this level alone has
        // a gross of 60 times 1.2, that is 72.
        Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(zweiteStufe) + ", " + S(produkt) + ", 1.2");
        betreuer = Betreuer({.hierarchie = stufe, .vorname = "Bernd", .name = "Berater"});
        vertrag = Vertrag({.vertragsnummer = "V-100", .produkt = produkt, .betreuer = betreuer, .beitrag = 100.0,
                           .zahlungsart = "monatlich", .beginn = "1999-03-01"});
    }

    // The dialog on the adviser's record pvId (-1: a new record), shown and active as the list opens it.
    void Open(CProvisionDlg& dialog, int pvId = -1)
    {
        // Both ids have to be set before the window is shown, because showing it is what loads the
        // record and fills the lists.
        dialog.m_nPvId = pvId;
        dialog.m_nBeId = betreuer;
        // Qt gives keyboard focus only inside the active window, and the dialog computes and
        // stores when a field loses focus. In an inactive window the Leave steps of the tests
        // would have no effect.
        kvtest::ShowActive(&dialog);
    }

    // Returns the rows in list order, so a comparison also checks the sorting and an empty first
    // row.
    static std::vector<std::string> Entries(QWidget* dialog, const char* name)
    {
        std::vector<std::string> entries;
        auto* combo = kvtest::Child<QComboBox>(dialog, name);
        // A combo box that is not found gives an empty list instead of a crash.
        for (int row = 0; combo && row < combo->count(); ++row)
            entries.push_back(combo->itemText(row).toStdString());
        return entries;
    }

    // The stored amounts of a record, as numbers: basis, gross, reserve, net, payout, open.
    std::vector<double> Amounts(int pvId)
    {
        // One query per column keeps the order of the result fixed by the list here. The values
        // come back as text and are parsed, so a stored 7.2 equals the literal 7.2 however many
        // zeros an engine appends.
        std::vector<double> amounts;
        for (const char* column :
             {"BerGrundlage", "ProvBrutto", "StornoReserve", "ProvNetto", "Auszahlung", "RestBetrag"})
            amounts.push_back(std::atof(Scalar(std::string("SELECT ") + column + " FROM Provisionen WHERE PvId = " +
                                               S(pvId)).c_str()));
        return amounts;
    }

    // The shown amounts: gross, reserve, net, open.
    static std::vector<std::string> Shown(QWidget* dialog)
    {
        // The payout and the basis are left out and are read separately by the tests that need
        // them. The texts are in German notation, so 1230.5 reads "1.230,50".
        kvtest::Ui ui(dialog);
        return {ui.Text("provBrutto"), ui.Text("stornoReserve"), ui.Text("provNetto"), ui.Text("restBetrag")};
    }

    // Ids of the rows made in SetUp, valid for one test only, since each test gets its own fixture
    // object.
    int stufe = 0;
    int zweiteStufe = 0;
    int produkt = 0;
    int betreuer = 0;
    int vertrag = 0;
};

using Texts = std::vector<std::string>;

// Follows a new record from the offered contracts through computing to OK, and checks at each
// stage whether the change is in the form only or in the table as well.
TEST_P(ProvisionDlgTest, ANewRecordIsComputedForAContractWithoutRecordAndStored)
{
    // Each extra contract tests one condition of the list: V-050 is his and already has his
    // record, V-070 belongs to the other adviser, and V-200 is his but has a record of the other
    // adviser only. With V-100 from SetUp, two of the four may be offered.
    const int andererBetreuer = Betreuer({.hierarchie = stufe, .name = "Anders"});
    const int erfasst = Vertrag({.vertragsnummer = "V-050", .produkt = produkt, .betreuer = betreuer, .beitrag = 10.0});
    Provision({.vertrag = erfasst, .betreuer = betreuer, .hierarchie = stufe});
    Vertrag({.vertragsnummer = "V-070", .produkt = produkt, .betreuer = andererBetreuer, .beitrag = 10.0});
    const int vonAnderen = Vertrag({.vertragsnummer = "V-200", .produkt = produkt, .betreuer = betreuer});
    Provision({.vertrag = vonAnderen, .betreuer = andererBetreuer, .hierarchie = stufe});

    CProvisionDlg dialog;
    dialog.m_strBetreuer = "Berater, Bernd";
    Open(dialog);
    kvtest::Ui ui(&dialog);
    // Neither the contract with his record nor another adviser's contract; a record of another adviser
    // does not count.
    EXPECT_EQ(Entries(&dialog, "vertrag"), (Texts{"V-100", "V-200"}));
    // The empty first row stands for no difference calculation and is what the box shows until a
    // level is chosen.
    EXPECT_EQ(Entries(&dialog, "differenz"), (Texts{"", "Stufe A", "Stufe B"}));
    EXPECT_EQ(ui.Text("hierarchie"), "Stufe A");
    // A new record has no row yet that could be deleted.
    EXPECT_FALSE(ui.Get<QWidget>("loeschen")->isEnabled());

    // Choosing the contract is enough to compute: its premium becomes the basis, and the term that
    // is still empty counts as one, which gives the gross of 90.
    ui.Choose("vertrag", "V-100");
    EXPECT_EQ(ui.Text("berGrundlage"), "100,00");
    EXPECT_EQ(ui.Text("produkt"), "Leben Plus");
    EXPECT_EQ(ui.Text("art"), "Leben");
    EXPECT_EQ(ui.Get<QLabel>("grundlagenText")->text(), "Monatsbeitrag");
    EXPECT_EQ(ui.Text("abschluss"), "01.03.1999") << "a beginning before 2004 is taken as it is";
    EXPECT_EQ(Shown(&dialog), (Texts{"90,00", "9,00", "81,00", "90,00"}));

    // Typing alone does not compute; moving the focus away does. Two terms double the 60 points to
    // 120, and 120 times 1.5 is 180.
    ui.Type("laufzeit", "2").Leave("laufzeit", "auszahlung");
    EXPECT_EQ(Shown(&dialog), (Texts{"180,00", "18,00", "162,00", "180,00"}));
    EXPECT_EQ(HiddenPunkte(ui), "120");

    // The difference to a level of 1.2 changes the form only; leaving the term computes without it.
    ui.Choose("differenz", "Stufe B");
    // 120 points times the gap of 0.3 give 36, with 3.60 as reserve and 32.40 as net.
    EXPECT_EQ(Shown(&dialog), (Texts{"36,00", "3,60", "32,40", "36,00"}));
    ui.Leave("laufzeit", "auszahlung");
    EXPECT_EQ(Shown(&dialog), (Texts{"180,00", "18,00", "162,00", "180,00"}));
    // The two are the records inserted at the start of this test; all the computing so far has
    // added none.
    EXPECT_EQ(Count("Provisionen"), "2") << "a new record is stored by OK only";

    ui.Click("ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The dialog was opened with -1 here. After OK the member holds the id of the inserted row,
    // and that is how the new record is found below.
    ASSERT_GT(dialog.m_nPvId, 0);
    const std::string pv = S(dialog.m_nPvId);
    // Row joins the columns of the result with "|". The points are stored although the window
    // hides them, and the level is the adviser's own, not the one tried as a difference.
    EXPECT_EQ(Row("SELECT VtId, BtId, HrId, Laufzeit, Punkte FROM Provisionen WHERE PvId = " + pv),
              S(vertrag) + "|" + S(betreuer) + "|" + S(stufe) + "|2|120");
    // Nothing has been paid, so the open amount equals the gross, not the net.
    EXPECT_EQ(Amounts(dialog.m_nPvId), (std::vector<double>{100, 180, 18, 162, 0, 180}));
    // Only the first ten characters are compared, so a time part after the date plays no role.
    EXPECT_EQ(Scalar("SELECT Abschluss FROM Provisionen WHERE PvId = " + pv).substr(0, 10), "1999-03-01");
    // The contract began in 1999, and this column still gets the first day of 2004, while
    // Abschluss above keeps the earlier date.
    EXPECT_EQ(Scalar("SELECT abgerechnet FROM Provisionen WHERE PvId = " + pv).substr(0, 10), "2004-01-01");
    EXPECT_EQ(Scalar("SELECT Art FROM Provisionen WHERE PvId = " + pv), "Leben");
}

// A stored record behaves differently from a new one: what it holds is shown without computing,
// its contract is fixed, and a field that is left writes to the table at once, without OK.
TEST_P(ProvisionDlgTest, AStoredRecordKeepsItsBasisAndIsWrittenWholePaidOutAndDeleted)
{
    // Written at another level than the adviser's today, from a premium that has been raised since.
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .hierarchie = zweiteStufe,
                                .berGrundlage = 100.0, .provBrutto = 72.0, .provNetto = 64.8, .laufzeit = 1});
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET StornoReserve = 7.2, RestBetrag = 72, Auszahlung = 0, Punkte = 60 "
                "WHERE PvId = " + S(pvId))) << raw.LastError();
    // If the dialog took the basis from the contract again, it would show 150 and not the stored
    // 100.
    ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Versicherungsbeitrag = 150 WHERE VtId = " + S(vertrag))) << raw.LastError();

    CProvisionDlg dialog;
    Open(dialog, pvId);
    kvtest::Ui ui(&dialog);
    EXPECT_EQ(ui.Text("berGrundlage"), "100,00");
    EXPECT_EQ(Shown(&dialog), (Texts{"72,00", "7,20", "64,80", "72,00"}));
    EXPECT_EQ(ui.Text("laufzeit"), "1");
    EXPECT_EQ(ui.Text("vertragsnummer"), "V-100");
    EXPECT_EQ(ui.Text("produkt"), "Leben Plus");
    // The contract of a stored record cannot be exchanged; its number is shown in a field of its
    // own.
    EXPECT_FALSE(ui.Get<QWidget>("vertrag")->isEnabled());
    EXPECT_TRUE(ui.Get<QWidget>("loeschen")->isEnabled());

    // Leaving the term computes at the adviser's level and writes every field at once.
    ui.Type("laufzeit", "2").Leave("laufzeit", "auszahlung");
    // OK has not been pressed. The row already has the new term and points, and its level has
    // moved from the second to the adviser's present one.
    EXPECT_EQ(Row("SELECT HrId, Laufzeit, Punkte FROM Provisionen WHERE PvId = " + S(pvId)),
              S(stufe) + "|2|120");
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{100, 180, 18, 162, 0, 180}));

    // An emptied term counts once and is stored as none.
    ui.Type("laufzeit", "").Leave("laufzeit", "auszahlung");
    // The ten characters are exactly "<NULL>|60|". The gross after them is cut off, because its
    // text form may differ, and is checked through the shown amounts.
    EXPECT_EQ(Row("SELECT Laufzeit, Punkte, ProvBrutto FROM Provisionen WHERE PvId = " + S(pvId)).substr(0, 10),
              "<NULL>|60|");
    EXPECT_EQ(Shown(&dialog), (Texts{"90,00", "9,00", "81,00", "90,00"}));

    // The payout field works as an entry for one payment: 30 is booked when it is left, and 90
    // less 30 stays open.
    ui.Type("auszahlung", "30").Leave("auszahlung", "laufzeit");
    EXPECT_EQ(ui.Text("restBetrag"), "60,00");
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{100, 90, 9, 81, 30, 60}));
    // Now 20 is added to the 30 already paid. The field then shows the sum, 50, and 40 stays open.
    ui.Type("auszahlung", "20").Leave("auszahlung", "laufzeit");
    EXPECT_EQ(ui.Text("auszahlung"), "50,00") << "a further payment adds to the first";
    EXPECT_EQ(ui.Text("restBetrag"), "40,00");
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{100, 90, 9, 81, 50, 40}));

    // Deleting closes the dialog as accepted, like OK, so the result alone does not tell the two
    // apart.
    ui.Click("loeschen");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Count("Provisionen"), "0");
}

// Without a stored row the payout cannot be booked at once; it waits in the form and goes into the
// table with the other amounts.
TEST_P(ProvisionDlgTest, APayoutOnANewRecordIsStoredWithIt)
{
    CProvisionDlg dialog;
    Open(dialog);
    kvtest::Ui ui(&dialog);
    ui.Choose("vertrag", "V-100");
    ui.Type("laufzeit", "2").Leave("laufzeit", "auszahlung");
    ui.Type("auszahlung", "30").Leave("auszahlung", "laufzeit");
    // The gross of 180 less the 30 typed, worked out before the record exists.
    EXPECT_EQ(ui.Text("restBetrag"), "150,00");
    ui.Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Amounts(dialog.m_nPvId), (std::vector<double>{100, 180, 18, 162, 30, 150}));
}

// A product's name is read whole, from its first letter.
TEST_P(ProvisionDlgTest, TheProductIsShownWholeOnTheScreen)
{
    const int rechtsschutz = Produkt({.produkt = "Rechtsschutzversicherung", .provision = "Prozent", .dividend = 5.0,
                                      .multiplikator = 12.0});
    Vertrag({.vertragsnummer = "RS-1", .produkt = rechtsschutz, .betreuer = betreuer, .beitrag = 10.0});
    CProvisionDlg dialog;
    Open(dialog);
    kvtest::Ui ui(&dialog);
    ui.Choose("vertrag", "RS-1");
    EXPECT_EQ(ui.Text("produkt"), "Rechtsschutzversicherung");
    // The text compared above is complete even if the field is too narrow to show it, so the
    // visible width needs this check of its own.
    kvtest::ExpectTextWhole(ui.Get<QLineEdit>("produkt"));
}

// V-100 is chosen first so that there are figures to clear. Amounts left over from it would
// otherwise be stored for a contract they do not belong to.
TEST_P(ProvisionDlgTest, AContractWithoutProductComputesNothingAndKeepsNoFigureOfTheContractBefore)
{
    const int ohneProdukt = Vertrag({.vertragsnummer = "V-300", .betreuer = betreuer, .beitrag = 80.0});
    CProvisionDlg dialog;
    Open(dialog);
    kvtest::Ui ui(&dialog);
    ui.Choose("vertrag", "V-100");
    EXPECT_EQ(Shown(&dialog), (Texts{"90,00", "9,00", "81,00", "90,00"}));
    {
        // Collects the boxes shown while it lives, each as its name, a colon, the text and a line
        // break. It has to exist before the step that raises the box.
        kvtest::ShownBoxes boxes;
        ui.Choose("vertrag", "V-300");
        EXPECT_EQ(boxes.seen, "hinweisBox: Für diesen Vertrag ist kein Produkt hinterlegt. Die Provision kann nicht "
                              "berechnet werden.\n");
    }
    // The basis comes from the contract, not from the product, so the premium of 80 is still taken
    // over.
    EXPECT_EQ(ui.Text("berGrundlage"), "80,00");
    EXPECT_EQ(Shown(&dialog), (Texts{"0,00", "0,00", "0,00", "0,00"}));
    // Empty means not computed, which the record below keeps as NULL; a 0 would look like a
    // result.
    EXPECT_EQ(HiddenPunkte(ui), "");
    EXPECT_EQ(ui.Text("produkt"), "");
    EXPECT_EQ(ui.Text("art"), "");

    // The missing product prevents the calculation but not the storing: the record is created with
    // its basis and with zero amounts.
    ui.Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Row("SELECT VtId, Punkte, Art FROM Provisionen WHERE PvId = " + S(dialog.m_nPvId)),
              S(ohneProdukt) + "|<NULL>|<NULL>");
    EXPECT_EQ(Amounts(dialog.m_nPvId), (std::vector<double>{80, 0, 0, 0, 0, 0}));
}

// The caption comes from the product, and messages about the basis field use it too. It must fall
// back to the general word both when the contract is changed and when a stored record is opened.
TEST_P(ProvisionDlgTest, AProductWithoutBasisTextKeepsTheBasisCaption)
{
    const int ohneText = Produkt({.produkt = "Sach Basis", .provision = "Prozent", .dividend = 5.0});
    const int vtId = Vertrag({.vertragsnummer = "V-400", .produkt = ohneText, .betreuer = betreuer, .beitrag = 40.0});
    {
        CProvisionDlg dialog;
        Open(dialog);
        kvtest::Ui ui(&dialog);
        // This choice sets the caption to the other product's text, so the next one shows that it
        // is really reset.
        ui.Choose("vertrag", "V-100");
        EXPECT_EQ(ui.Get<QLabel>("grundlagenText")->text().toStdString(), "Monatsbeitrag");
        ui.Choose("vertrag", "V-400");
        EXPECT_EQ(ui.Get<QLabel>("grundlagenText")->text().toStdString(), "Berechnungsgrundlage");
    }
    CProvisionDlg dialog;
    // The record is inserted while the arguments are evaluated, so it is in the table before the
    // dialog is shown. Here the caption is set by loading and not by a choice.
    Open(dialog, Provision({.vertrag = vtId, .betreuer = betreuer, .hierarchie = stufe, .berGrundlage = 40.0}));
    EXPECT_EQ(kvtest::Ui(&dialog).Get<QLabel>("grundlagenText")->text().toStdString(), "Berechnungsgrundlage");
}

// A new choice first reads the fields. If one of them is refused, the list must go back to the
// earlier contract, or the window would name one contract and store another.
TEST_P(ProvisionDlgTest, AContractChoiceThatTheFieldsRefuseKeepsTheContractChosenBefore)
{
    Vertrag({.vertragsnummer = "V-200", .produkt = produkt, .betreuer = betreuer, .beitrag = 50.0});
    CProvisionDlg dialog;
    Open(dialog);
    kvtest::Ui ui(&dialog);
    ui.Choose("vertrag", "V-100");
    {
        kvtest::ShownBoxes boxes;
        // The field is not left explicitly, so it is the contract choice that has to find the
        // value, one above the limit of 999999.
        ui.Type("berGrundlage", "1000000");
        ui.Choose("vertrag", "V-200");
        EXPECT_EQ(boxes.seen, "dataExchangeBox: Feld \u201EMonatsbeitrag\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 999999 ein.\n");
    }
    // The list and the number field must agree on the contract, since the list has already moved
    // when the refusal comes.
    EXPECT_EQ(ui.Get<QComboBox>("vertrag")->currentText().toStdString(), "V-100");
    EXPECT_EQ(ui.Text("vertragsnummer"), "V-100");

    // With a valid basis the calculation runs again for V-100, and OK stores that contract with
    // the usual 90, 9 and 81.
    ui.Type("berGrundlage", "100,00").Leave("berGrundlage", "auszahlung");
    ui.Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Scalar("SELECT VtId FROM Provisionen WHERE PvId = " + S(dialog.m_nPvId)), S(vertrag));
    EXPECT_EQ(Amounts(dialog.m_nPvId), (std::vector<double>{100, 90, 9, 81, 0, 90}));
}

// After a failed load the fields hold nothing of the record. Storing them would overwrite good
// data with blanks, so the dialog locks OK and closes itself.
TEST_P(ProvisionDlgTest, ARecordThatCouldNotBeReadIsClosedAndNotWritten)
{
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .hierarchie = stufe, .berGrundlage = 100.0,
                                .provBrutto = 90.0, .provNetto = 81.0, .laufzeit = 1, .art = "Leben"});
    const std::string stored = "SELECT * FROM Provisionen WHERE PvId = " + S(pvId);
    // The whole row is kept as text, so a change in any column would show in the comparison at the
    // end.
    const std::string before = Row(stored);
    ASSERT_TRUE(raw.Exec("ALTER TABLE Provisionen RENAME TO ProvisionenAlt")) << raw.LastError();

    CProvisionDlg dialog;
    dialog.m_nPvId = pvId;
    dialog.m_nBeId = betreuer;
    {
        kvtest::ShownBoxes boxes;
        // Loading happens inside show(), so the error box has been recorded when this call
        // returns.
        dialog.show();
        EXPECT_EQ(boxes.seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: "
                              "Provisionen\n");
    }
    // The table is back before the user can answer: what the window shows is still not the record.
    ASSERT_TRUE(raw.Exec("ALTER TABLE ProvisionenAlt RENAME TO Provisionen")) << raw.LastError();
    EXPECT_FALSE(kvtest::Ui(&dialog).Get("ok")->isEnabled()) << "nothing to press that could store it";
    // The dialog closes only once the event loop runs. Until then it is still open, which is why
    // the locked OK button is checked before this wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isHidden(); }));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Row(stored), before);
}

// "1.000" typed for 10,00 on a gross of 270,00 of which 230,50 were paid: 0 starts the payouts anew and the
// next entry is the whole payout; a negative entry is refused and says how to correct.
TEST_P(ProvisionDlgTest, AMistypedPayoutIsCorrectedInTheWindow)
{
    // A basis of 150 over two terms gives 180 points, and 180 times 1.5 is the gross of 270.
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .hierarchie = stufe, .berGrundlage = 150.0,
                                .provBrutto = 270.0, .provNetto = 243.0, .laufzeit = 2});
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET StornoReserve = 27, Auszahlung = 230.5, RestBetrag = 39.5 "
                         "WHERE PvId = " + S(pvId))) << raw.LastError();
    CProvisionDlg dialog;
    Open(dialog, pvId);
    kvtest::Ui ui(&dialog);
    // Reads both fields anew at each call, because they change after each payout.
    const auto paidAndOpen = [&] { return Texts{ui.Text("auszahlung"), ui.Text("restBetrag")}; };

    {
        kvtest::ShownBoxes boxes;
        // A text that is no number is refused before anything is added to the 230.50.
        ui.Type("auszahlung", "zehn").Leave("auszahlung", "laufzeit");
        EXPECT_EQ(boxes.seen, "dataExchangeBox: Feld \u201EAuszahlung\u201C:\nBitte geben Sie eine Zahl ein.\n");
    }
    // The point groups thousands, so this is one thousand: 230.50 and 1000 make 1230.50, and 270
    // less that is -960.50. Paying more than the gross is accepted and leaves a negative open
    // amount.
    ui.Type("auszahlung", "1.000").Leave("auszahlung", "laufzeit");
    EXPECT_EQ(paidAndOpen(), (Texts{"1.230,50", "-960,50"}));
    {
        kvtest::ShownBoxes boxes;
        // Subtracting 990 would give just the wanted 240.50, but the way to correct is through 0,
        // and the message has to say so.
        ui.Type("auszahlung", "-990").Leave("auszahlung", "laufzeit");
        EXPECT_EQ(boxes.seen, "auszahlungBox: Eine Auszahlung kann nicht negativ sein; der bisher ausgezahlte Betrag "
                              "bleibt unverändert.\nUm eine falsch eingegebene Auszahlung zu berichtigen, geben Sie 0 "
                              "ein: Dann ist wieder der ganze Provisionsbetrag offen, und der danach eingegebene "
                              "Betrag gilt als gesamte Auszahlung.\n");
    }
    EXPECT_EQ(paidAndOpen(), (Texts{"1.230,50", "-960,50"}));
    // The row still has the mistaken payout, so the refused entry has reached neither the window
    // nor the table.
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{150, 270, 27, 243, 1230.5, -960.5}));

    // Zero is not added like other amounts; it sets the paid sum back, and the full 270 is open
    // again.
    ui.Type("auszahlung", "0").Leave("auszahlung", "laufzeit");
    EXPECT_EQ(paidAndOpen(), (Texts{"0,00", "270,00"}));
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{150, 270, 27, 243, 0, 270}));
    // The 230.50 paid before and the 10 that were meant, entered as one sum, since the payouts now
    // start from nothing.
    ui.Type("auszahlung", "240,50").Leave("auszahlung", "laufzeit");
    EXPECT_EQ(paidAndOpen(), (Texts{"240,50", "29,50"}));
    ui.Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{150, 270, 27, 243, 240.5, 29.5}));
}

// The rule is checked from both sides: a payout lowers the open amount, and a new basis or term
// recomputes the gross while what was paid stays.
TEST_P(ProvisionDlgTest, TheOpenAmountIsGrossLessPaidWheneverEitherChanges)
{
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .hierarchie = stufe, .berGrundlage = 100.0,
                                .provBrutto = 90.0, .provNetto = 81.0});
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET StornoReserve = 9, Auszahlung = 0, RestBetrag = 90 WHERE PvId = " +
                         S(pvId))) << raw.LastError();
    CProvisionDlg dialog;
    Open(dialog, pvId);
    kvtest::Ui ui(&dialog);
    // The open amount counts from the gross: 90 less 30 is 60, where the net of 81 would give 51.
    ui.Type("auszahlung", "30").Leave("auszahlung", "laufzeit");
    EXPECT_EQ(Shown(&dialog), (Texts{"90,00", "9,00", "81,00", "60,00"}));

    // Twice the basis gives a gross of 180. The 30 paid earlier are kept and taken off again,
    // which leaves 150.
    ui.Type("berGrundlage", "200").Leave("berGrundlage", "laufzeit");
    EXPECT_EQ(Shown(&dialog), (Texts{"180,00", "18,00", "162,00", "150,00"}));
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{200, 180, 18, 162, 30, 150}));

    // The second term doubles the gross to 360, and the payments of 30 and 20 add up to 50, so 310
    // stay open.
    ui.Type("laufzeit", "2").Leave("laufzeit", "auszahlung");
    ui.Type("auszahlung", "20").Leave("auszahlung", "laufzeit");
    EXPECT_EQ(Shown(&dialog), (Texts{"360,00", "36,00", "324,00", "310,00"}));
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{200, 360, 36, 324, 50, 310}));
}

// Without the level there is no value per point. A stored record then keeps what it has, while a
// new one, which has nothing to keep, may not be stored.
TEST_P(ProvisionDlgTest, AnAdviserLevelThatCannotBeReadComputesNothingAndStoresNoLevel)
{
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .hierarchie = zweiteStufe,
                                .berGrundlage = 100.0, .provBrutto = 72.0, .provNetto = 64.8});
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET StornoReserve = 7.2, Auszahlung = 0, RestBetrag = 72 WHERE PvId = " +
                         S(pvId))) << raw.LastError();
    // V-100 already has the record above and is not offered for a new one, so the second part
    // needs another contract.
    Vertrag({.vertragsnummer = "V-200", .produkt = produkt, .betreuer = betreuer, .beitrag = 50.0});
    // With the table renamed, reading the adviser fails, while contracts, products and records can
    // still be read.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Betreuer RENAME TO BetreuerAlt")) << raw.LastError();
    const std::string readError =
        "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Betreuer\n";
    const std::string notComputed = "hinweisBox: Die Hierarchiestufe des Betreuers konnte nicht gelesen werden. Die "
                                    "Provision kann nicht berechnet werden.\n";
    {
        // A stored record keeps the level and the amounts it was written with.
        CProvisionDlg dialog;
        kvtest::ShownBoxes boxes;
        Open(dialog, pvId);
        kvtest::Ui ui(&dialog);
        // Leaving the term asks for a calculation even though nothing was typed, and this one has
        // to be refused without touching the shown amounts.
        ui.Leave("laufzeit", "auszahlung");
        EXPECT_EQ(boxes.seen, readError + notComputed);
        EXPECT_EQ(Shown(&dialog), (Texts{"72,00", "7,20", "64,80", "72,00"}));
        ui.Click("ok");
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        // The level is still the one the record was written with; neither the unknown level nor an
        // empty one has replaced it.
        EXPECT_EQ(Scalar("SELECT HrId FROM Provisionen WHERE PvId = " + S(pvId)), S(zweiteStufe));
        EXPECT_EQ(Amounts(pvId), (std::vector<double>{100, 72, 7.2, 64.8, 0, 72}));
    }
    {
        // A new one is computed from no level and not stored.
        CProvisionDlg dialog;
        kvtest::ShownBoxes boxes;
        Open(dialog);
        kvtest::Ui ui(&dialog);
        ui.Choose("vertrag", "V-200");
        // Nothing was computed for this contract, so the amounts are zero and not those of some
        // assumed level.
        EXPECT_EQ(Shown(&dialog), (Texts{"0,00", "0,00", "0,00", "0,00"}));
        ui.Click("ok");
        // The boxes add up in order: the failed read, the refused calculation, and now the refusal
        // to store.
        EXPECT_EQ(boxes.seen, readError + notComputed +
                                  "hinweisBox: Die Hierarchiestufe des Betreuers konnte nicht gelesen werden. Die "
                                  "Provision kann nicht gespeichert werden.\n");
        EXPECT_TRUE(dialog.isVisible());
        // The one record is the stored one from the start of the test.
        EXPECT_EQ(Count("Provisionen"), "1");
    }
}

// Three refusals in one window: no contract, a term that makes too many points, and a basis
// outside its range. After them the dialog is still open and the table empty.
TEST_P(ProvisionDlgTest, RefusedInputStoresNothingAndKeepsTheDialogOpen)
{
    CProvisionDlg dialog;
    Open(dialog);
    kvtest::Ui ui(&dialog);
    {
        kvtest::ShownBoxes boxes;
        ui.Click("ok");
        EXPECT_EQ(boxes.seen, "hinweisBox: Bitte wählen Sie zuerst einen Versicherungsvertrag aus.\n");
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Count("Provisionen"), "0");

    ui.Choose("vertrag", "V-100");
    {
        // A term that makes the points too large for their column computes nothing.
        kvtest::ShownBoxes boxes;
        // 60 points times 99,999,999 are 5,999,999,940.
        ui.Type("laufzeit", "99999999").Leave("laufzeit", "auszahlung");
        EXPECT_NE(boxes.seen.find("punkteBox: Die Punkte dieser Provision"), std::string::npos) << boxes.seen;
        // These are still the amounts from choosing the contract, where the empty term counted as
        // one.
        EXPECT_EQ(Shown(&dialog), (Texts{"90,00", "9,00", "81,00", "90,00"}));
    }
    {
        kvtest::ShownBoxes boxes;
        ui.Type("berGrundlage", "1000000").Leave("berGrundlage", "auszahlung");
        ui.Click("ok");
        const std::string refusal =
            "dataExchangeBox: Feld \u201EMonatsbeitrag\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 999999 ein.\n";
        // The same refusal comes twice, once when the field is left and once more from OK, which
        // reads the fields again before storing.
        EXPECT_EQ(boxes.seen, refusal + refusal);
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Count("Provisionen"), "0");
}

// Another workstation books 50 on the record this one shows with 150 paid, and changes its term; this one
// then books 100 and presses OK: both payouts count, the field shows what is stored, and OK writes only
// what this user changed. A date both changed is reported by its caption and shown as stored.
// Another workstation deletes the chosen contract's customer, or the contract alone, before OK: no record
// is stored for it, the user is told which went, once, and the dialog closes.
TEST_P(ProvisionDlgTest, ANewRecordOfAContractDeletedElsewhereIsNotStored)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    // Deleting the customer and deleting only the contract lead to different messages, while the
    // rest of the expected outcome is the same.
    const struct {
        const char* name;
        bool customerGoes;
        const char* told;
    } cases[] = {
        {"customer", true, "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht."},
        {"contract", false, "hinweisBox: Der Vertrag wurde inzwischen gelöscht."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own customer and contract, named after it, so deleting them leaves the
        // contract from SetUp alone and the second case does not depend on the first.
        const int kunde = Kunde({.kundennr = std::string("K-") + c.name});
        const int seiner = Vertrag({.kunde = kunde, .vertragsnummer = std::string("V-") + c.name, .produkt = produkt,
                                    .betreuer = betreuer, .beitrag = 50.0});
        CProvisionDlg dialog;
        Open(dialog);
        kvtest::Ui ui(&dialog);
        // The contract has to be chosen before it is deleted, because the dialog must still hold
        // it when OK is pressed.
        ui.Choose("vertrag", QString("V-") + c.name);
        CString unread;
        // The macros of GoogleTest are built to stand in an if and else without braces, so the
        // else belongs to this if.
        if (c.customerGoes)
            ASSERT_EQ(CKundenService(workstation2.db).DeleteKunde(kunde, &unread), kResultOk)
                << kvtest::Describe(workstation2.db);
        else
            ASSERT_EQ(CVertragsdatenService(workstation2.db).Delete(seiner), kResultOk)
                << kvtest::Describe(workstation2.db);
        std::string seen;
        // Has to be prepared before the click: the box opens while the click is still being
        // handled and waits for its answer.
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        ui.Click("ok");
        EXPECT_EQ(seen, c.told);
        EXPECT_FALSE(dialog.isVisible());
        // Rejected although OK was pressed, since no record came into being.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(Count("Provisionen"), "0");
    }
}

TEST_P(ProvisionDlgTest, TwoWorkstationsPayingOutAndEditingOneRecordLoseNothing)
{
    // Five terms are 300 points and a gross of 450; with 150 paid, 300 stay open.
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .hierarchie = stufe, .berGrundlage = 100.0,
                                .provBrutto = 450.0, .provNetto = 405.0, .laufzeit = 5});
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET StornoReserve = 45, Auszahlung = 150, RestBetrag = 300, "
                         "abgerechnet = '2026-01-31 00:00:00' WHERE PvId = " + S(pvId))) << raw.LastError();
    CProvisionDlg dialog;
    Open(dialog, pvId);
    kvtest::Ui ui(&dialog);
    EXPECT_EQ(ui.Text("auszahlung"), "150,00");

    // A second connection with its own login stands for the other workstation, so its changes
    // reach the dialog only through the database.
    CSQLDatabaseSync otherSync;
    CAppDatabase other(&otherSync);
    ASSERT_EQ(other.Connect(db.dsn, db.user, db.password), kResultOk) << kvtest::Describe(other);
    ASSERT_EQ(other.Login(userPid, kPassword, nullptr, false), kResultOk) << kvtest::Describe(other);
    // The table now has 200 as paid, while the window still shows 150.
    ASSERT_EQ(CProvisionenService(other).BookAuszahlung(pvId, 50), kResultOk);
    // This column is changed behind the dialog and not touched in it, so OK further down must
    // leave it alone.
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET Art = 'Sach' WHERE PvId = " + S(pvId))) << raw.LastError();

    // The 100 are added to the stored 200. Adding them to the shown 150 would give 250 and lose
    // the other payment.
    ui.Type("auszahlung", "100").Leave("auszahlung", "differenz");
    EXPECT_EQ(ui.Text("auszahlung"), "300,00");
    EXPECT_EQ(ui.Text("restBetrag"), "150,00");
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{100, 450, 45, 405, 300, 150}));

    // The window was loaded with 31 January. The stored date now differs from that, so a third
    // date typed here meets a change it has not seen.
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET abgerechnet = '2026-02-28 00:00:00' WHERE PvId = " + S(pvId)))
        << raw.LastError();
    {
        kvtest::ShownBoxes boxes;
        ui.Type("abgerechnet", "15.03.2026").Leave("abgerechnet", "differenz");
        // A search that may only match at position 0 checks how the text begins; the caption is
        // looked for separately, so the rest of the wording stays open.
        EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
        EXPECT_NE(boxes.seen.find("\u201EAbgerechnet am\u201C"), std::string::npos) << boxes.seen;
    }
    // The stored date wins, and the one typed here is dropped from the field as well.
    EXPECT_EQ(ui.Text("abgerechnet"), "28.02.2026");
    EXPECT_EQ(Scalar("SELECT abgerechnet FROM Provisionen WHERE PvId = " + S(pvId)).substr(0, 10), "2026-02-28");

    ui.Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The dialog was loaded before this value was set. Writing all its fields would have put the
    // old one back.
    EXPECT_EQ(Scalar("SELECT Art FROM Provisionen WHERE PvId = " + S(pvId)), "Sach");
    EXPECT_EQ(Scalar("SELECT abgerechnet FROM Provisionen WHERE PvId = " + S(pvId)).substr(0, 10), "2026-02-28");
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{100, 450, 45, 405, 300, 150}));
    other.Close();
}

// Another workstation changes the term of the record this one shows; this one types a basis: the box names
// the term the other changed beside the basis that was not stored, by the caption the window shows for it
// (the product's), and the window shows the other's calculation.
TEST_P(ProvisionDlgTest, ACalculationChangedElsewhereIsNamedByTheFieldTheOtherChanged)
{
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .hierarchie = stufe, .berGrundlage = 100.0,
                                .provBrutto = 450.0, .provNetto = 405.0, .laufzeit = 5});
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET StornoReserve = 45, Auszahlung = 0, RestBetrag = 450 WHERE PvId = " +
                         S(pvId))) << raw.LastError();
    CProvisionDlg dialog;
    Open(dialog, pvId);
    kvtest::Ui ui(&dialog);

    kvtest::SecondWorkstation other;
    ASSERT_TRUE(other.Open(db, userPid, kPassword));
    CProvisionenService atOther(other.db);
    SProvision loaded;
    bool found = false;
    // Loaded after the dialog, but before any change, so both start from the same state.
    ASSERT_EQ(atOther.Load(pvId, loaded, &found), kResultOk);
    // Changed as a copy, because Update takes the new state together with the one that was loaded.
    SProvision now = loaded;
    now.laufzeit = 2;
    now.provBrutto = 180;
    now.stornoReserve = 18;
    now.provNetto = 162;
    ASSERT_EQ(atOther.Update(pvId, now, loaded, nullptr), kResultOk) << kvtest::Describe(other.db);

    {
        kvtest::ShownBoxes boxes;
        // The dialog still assumes five terms here, while the table already has two.
        ui.Type("berGrundlage", "200").Leave("berGrundlage", "auszahlung");
        EXPECT_EQ(boxes.seen, "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz "
                              "ge\u00E4ndert: \u201ELaufzeit\u201C.\nIhre Eingaben in den Feldern, die damit "
                              "zusammengeh\u00F6ren, wurden deshalb nicht gespeichert: \u201EMonatsbeitrag\u201C; es "
                              "gelten die Werte des anderen Arbeitsplatzes.\n");
    }
    // Term and basis come from the stored record together; the 200 typed here are gone from the
    // window.
    EXPECT_EQ(ui.Text("laufzeit") + " " + ui.Text("berGrundlage"), "2 100,00");
    EXPECT_EQ(Shown(&dialog), (Texts{"180,00", "18,00", "162,00", "180,00"}));
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{100, 180, 18, 162, 0, 180}));
    other.db.Close();
}

// This workstation applies a difference level to a record whose points were never stored; another changes
// its term meanwhile. OK names the term and the amounts, not the hidden points; the window then shows the
// stored record with no difference chosen, and a further OK stores it as shown. The difference chosen
// again is computed on the stored term and stored.
TEST_P(ProvisionDlgTest, AfterAConflictTheWindowShowsTheStoredRecordWithoutADifference)
{
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .hierarchie = stufe, .berGrundlage = 100.0,
                                .provBrutto = 450.0, .provNetto = 405.0, .laufzeit = 5});
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET StornoReserve = 45, Auszahlung = 0, RestBetrag = 450 WHERE PvId = " +
                         S(pvId))) << raw.LastError();
    CProvisionDlg dialog;
    Open(dialog, pvId);
    kvtest::Ui ui(&dialog);
    // Five terms make 300 points, and the gap of 0.3 turns them into 90. Only the form changes, so
    // the table still has 450.
    ui.Choose("differenz", "Stufe B");
    EXPECT_EQ(Shown(&dialog), (Texts{"90,00", "9,00", "81,00", "90,00"}));

    kvtest::SecondWorkstation other;
    ASSERT_TRUE(other.Open(db, userPid, kPassword));
    CProvisionenService atOther(other.db);
    SProvision loaded;
    bool found = false;
    ASSERT_EQ(atOther.Load(pvId, loaded, &found), kResultOk);
    SProvision now = loaded;
    now.laufzeit = 2;
    // The points are written as well this time, where the record had none before. They are hidden,
    // so the message below must not list them.
    now.punkte = 120;
    now.provBrutto = 180;
    now.stornoReserve = 18;
    now.provNetto = 162;
    ASSERT_EQ(atOther.Update(pvId, now, loaded, nullptr), kResultOk) << kvtest::Describe(other.db);

    {
        kvtest::ShownBoxes boxes;
        ui.Click("ok");
        EXPECT_EQ(boxes.seen, "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz "
                              "ge\u00E4ndert: \u201ELaufzeit\u201C.\nIhre Eingaben in den Feldern, die damit "
                              "zusammengeh\u00F6ren, wurden deshalb nicht gespeichert: \u201EProvisionsbetrag\u201C, "
                              "\u201EStornoreserve\u201C, \u201EAuszahlungsbetrag\u201C; es gelten die Werte des "
                              "anderen Arbeitsplatzes.\n");
    }
    // The conflict keeps the window open, so the user sees what is stored now before deciding
    // again.
    ASSERT_TRUE(dialog.isVisible());
    // A level left in the list would suggest that the shown amounts were a difference, while they
    // are the full ones of the other workstation.
    EXPECT_EQ(ui.Get<QComboBox>("differenz")->currentText().toStdString(), "");
    EXPECT_EQ(ui.Text("laufzeit"), "2");
    EXPECT_EQ(Shown(&dialog), (Texts{"180,00", "18,00", "162,00", "180,00"}));

    EXPECT_EQ(Amounts(pvId), (std::vector<double>{100, 180, 18, 162, 0, 180}));

    // The difference chosen again applies to the stored term, and OK stores what the window shows.
    ui.Choose("differenz", "Stufe B");
    // Now computed on the stored term of two: 120 points times 0.3 are 36. The first attempt, with
    // five terms, gave 90.
    EXPECT_EQ(Shown(&dialog), (Texts{"36,00", "3,60", "32,40", "36,00"}));
    ui.Click("ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Amounts(pvId), (std::vector<double>{100, 36, 3.6, 32.4, 0, 36}));
    // The difference changes the amounts only; term and points stay as the other workstation wrote
    // them.
    EXPECT_EQ(Row("SELECT Laufzeit, Punkte FROM Provisionen WHERE PvId = " + S(pvId)), "2|120");
    other.db.Close();
}

// A basis whose commission the record cannot hold (a gross above 99.999) is refused when it is left,
// naming the fields, before anything is stored; so are a term and a difference level; "Abbrechen" then
// leaves nothing new.
TEST_P(ProvisionDlgTest, ABasisWhoseCommissionLeavesTheRangeIsRefusedAndNothingIsStored)
{
    const int pvId = Provision({.vertrag = vertrag, .betreuer = betreuer, .hierarchie = stufe, .berGrundlage = 100.0,
                                .provBrutto = 270.0, .provNetto = 243.0, .laufzeit = 3});
    ASSERT_TRUE(raw.Exec("UPDATE Provisionen SET StornoReserve = 27, Auszahlung = 0, RestBetrag = 270 WHERE PvId = " +
                         S(pvId))) << raw.LastError();
    const std::string before = Row("SELECT * FROM Provisionen");
    const int hoheStufe = Insert("Hierarchien", "HrId", "Bezeichnung", "'Stufe C'");
    // A level above the adviser's own makes the gap negative: 1.5 less 2 is -0.5 per point.
    Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(hoheStufe) + ", " + S(produkt) + ", 2");
    {
        CProvisionDlg dialog;
        Open(dialog, pvId);
        kvtest::Ui ui(&dialog);
        kvtest::ShownBoxes boxes;
        // Fifty thousand over three terms are 90,000 points, and times 1.5 that is 135,000.
        ui.Type("berGrundlage", "50.000").Leave("berGrundlage", "auszahlung");
        EXPECT_EQ(boxes.seen, "bereichBox: Feld \u201EMonatsbeitrag\u201C: Mit dieser Berechnungsgrundlage ergäbe "
                              "sich der Betrag 135.000,00 für das Feld \u201EProvisionsbetrag\u201C.\nBitte geben Sie "
                              "eine Zahl zwischen 0 und 99999 ein.\nDie Berechnungsgrundlage wurde nicht übernommen; es "
                              "ist nichts gespeichert.\n");
        EXPECT_EQ(ui.Text("berGrundlage"), "100,00");
        EXPECT_EQ(Shown(&dialog), (Texts{"270,00", "27,00", "243,00", "270,00"}));
        EXPECT_EQ(Row("SELECT * FROM Provisionen"), before);

        // A term or a difference level that would do the same is named as the cause, not the basis.
        boxes.seen.clear();
        // 100 at 1200 terms gives 72,000 points and a gross of 108,000.
        ui.Type("laufzeit", "1200").Leave("laufzeit", "auszahlung");
        EXPECT_EQ(boxes.seen, "bereichBox: Feld \u201ELaufzeit\u201C: Mit dieser Laufzeit ergäbe sich der Betrag "
                              "108.000,00 für das Feld \u201EProvisionsbetrag\u201C.\nBitte geben Sie eine Zahl "
                              "zwischen 0 und 99999 ein.\nDie Laufzeit wurde nicht übernommen; es ist nichts "
                              "gespeichert.\n");
        EXPECT_EQ(ui.Text("laufzeit"), "3");
        EXPECT_EQ(Row("SELECT * FROM Provisionen"), before);
        boxes.seen.clear();
        // The record has 180 points, and 180 times -0.5 is -90, so this refusal is about the lower
        // end of the range.
        ui.Choose("differenz", "Stufe C");
        EXPECT_EQ(boxes.seen, "bereichBox: Feld \u201EDifferenzberechnung\u201C: Mit dieser Stufe der "
                              "Differenzberechnung ergäbe sich der Betrag -90,00 für das Feld "
                              "\u201EProvisionsbetrag\u201C.\nBitte geben Sie eine Zahl zwischen 0 und 99999 "
                              "ein.\nDie Stufe der Differenzberechnung wurde nicht übernommen; es ist nichts "
                              "gespeichert.\n");
        // The list returns to its empty row, in step with the amounts, which are again those
        // without a difference.
        EXPECT_EQ(ui.Get<QComboBox>("differenz")->currentText(), "");
        EXPECT_EQ(Shown(&dialog), (Texts{"270,00", "27,00", "243,00", "270,00"}));
        ui.Click("abbrechen");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Row("SELECT * FROM Provisionen"), before);
    {
        // The same has to hold for a record not stored yet. V-100 has one already, so a further
        // contract is needed to begin a new one.
        Vertrag({.vertragsnummer = "V-300", .produkt = produkt, .betreuer = betreuer, .beitrag = 100.0});
        CProvisionDlg dialog;
        Open(dialog);
        kvtest::Ui ui(&dialog);
        ui.Choose("vertrag", "V-300");
        kvtest::ShownBoxes boxes;
        // Three terms are accepted, which makes the basis that follows the cause of the refusal,
        // as in the first part.
        ui.Type("laufzeit", "3").Leave("laufzeit", "auszahlung");
        ui.Type("berGrundlage", "50.000").Leave("berGrundlage", "auszahlung");
        EXPECT_NE(boxes.seen.find("bereichBox: "), std::string::npos) << boxes.seen;
        ui.Click("abbrechen");
    }
    // Still only the record made at the start; the cancelled one was never inserted.
    EXPECT_EQ(Count("Provisionen"), "1");
    EXPECT_EQ(Row("SELECT * FROM Provisionen"), before);
}

// Whether a contract already has a record cannot be told here. Offering all of them could lead to
// a second record for the same contract, so the list stays empty.
TEST_P(ProvisionDlgTest, WhenTheRecordsCannotBeCheckedNoContractIsOffered)
{
    // With V-100 there are two contracts that would both be offered if the records could be read.
    Vertrag({.vertragsnummer = "V-101", .produkt = produkt, .betreuer = betreuer, .beitrag = 10.0});
    ASSERT_TRUE(raw.Exec("ALTER TABLE Provisionen RENAME TO ProvisionenAlt")) << raw.LastError();
    CProvisionDlg dialog;
    kvtest::ShownBoxes boxes;
    Open(dialog);
    // The box names the table of the list that could not be filled, not the one that was renamed.
    EXPECT_EQ(boxes.seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: "
                          "Vertragsdaten\n");
    EXPECT_EQ(Entries(&dialog, "vertrag"), Texts{});
}

// Tests written with TEST_P run only once they are instantiated with parameters; this does it for
// the database engines.
KALVOR_INSTANTIATE_ENGINES(ProvisionDlgTest);

} // namespace
