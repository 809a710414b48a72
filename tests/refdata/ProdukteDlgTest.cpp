// The products dialog on both engines: a new product with its parameters stored and shown again, products
// of equal names kept apart by their keys, emptied texts stored as no value, a write that fails keeping
// the form, the levels' values given through the levels dialog, the delete (refused while a contract has
// the product, else with the product's values), and "Abbrechen" taking back a product inserted in the
// same run.
#include "kalvor/refdata/HierarchieStufenDlg.h"
#include "kalvor/refdata/ProdukteDlg.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

namespace {

// Works the products dialog the way a user does and compares the rows of Produkte and ProvWerte
// with what was typed. A product's row is inserted when its name is left, later edits update it by
// the key held in `m_lId`, and the values per level come from the levels dialog opened on top. The
// tests follow that path through storing, failing, deleting and cancelling. Most checks read the
// tables over the fixture's connection `raw`, so they see what was really written and not what the
// form shows.
class ProdukteDlgTest : public customerstest::CustomersTest {
protected:
    void SetUp() override
    {
        // The base class goes first, as the next line already uses its connection.
        CustomersTest::SetUp();
        // The tests compare whole lists and the total count of products, so they have to start
        // from an empty table.
        ASSERT_TRUE(raw.Exec("DELETE FROM Produkte")) << raw.LastError(); // the delivered products
    }

    static std::string S(long value) { return std::to_string(value); }

    // Reads a list box or a combo box, whichever has the name. A name that fits neither gives an
    // empty vector, just like an empty list, so a check for "empty" depends on the name being
    // right.
    static std::vector<std::string> Entries(QWidget* dialog, const char* name)
    {
        std::vector<std::string> entries;
        if (auto* list = dialog->findChild<QListWidget*>(name)) {
            for (int row = 0; row < list->count(); ++row)
                entries.push_back(list->item(row)->text().toStdString());
        } else if (auto* combo = dialog->findChild<QComboBox*>(name)) {
            for (int row = 0; row < combo->count(); ++row)
                entries.push_back(combo->itemText(row).toStdString());
        }
        return entries;
    }

    // An empty result means that the combo box shows no entry or one without text.
    static std::string Current(QWidget* dialog, const char* combo)
    {
        return kvtest::Child<QComboBox>(dialog, combo)->currentText().toStdString();
    }

    // The product's columns, the doubles in hundredths so that both engines write them alike.
    std::string Spalten(int iSpId)
    {
        // Row joins the columns with "|" and writes a missing value as "<NULL>". The order here is
        // the order in the expected strings, so a typed 12,5 for Pauschale is the 1250 in eighth
        // place.
        return Row("SELECT Produkt, iDtId, GrundlagenText, StornoHaftung, Provision, CAST(dividend * 100 AS INTEGER), "
                   "CAST(multiplikator AS INTEGER), CAST(Pauschale * 100 AS INTEGER), "
                   "CAST(StornoReserve * 100 AS INTEGER), Art, MaxLfz FROM Produkte WHERE iSpId = " + S(iSpId));
    }

    int Stufe(const std::string& name) { return Insert("Hierarchien", "HrId", "Bezeichnung", "'" + name + "'"); }
    // `wert` is SQL text with a decimal point. A `prId` of -1 stands for the level's value without
    // a product.
    int Wert(int hrId, int prId, const std::string& wert)
    {
        return Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(hrId) + ", " + S(prId) + ", " + wert);
    }
};

TEST_P(ProdukteDlgTest, ANewProductIsStoredWithItsParametersAndShownAgain)
{
    CProdukteDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    EXPECT_FALSE(ui.Get("produkt")->isEnabled()) << "no product yet";
    EXPECT_FALSE(ui.Get("uebernehmen")->isVisible());

    // Collects the text of every box until it goes out of scope, so comparing the same string
    // again further down shows that no box has come since.
    kvtest::ShownBoxes boxes;
    ui.Click("neuesProdukt");
    // Leaving the name empty stores nothing.
    ui.Type("produkt", "").Leave("produkt", "grundlagenText");
    EXPECT_EQ(boxes.seen, "fehlerBox: Bitte ersten Namen des neuen Produkts angeben\n");
    EXPECT_EQ(Count("Produkte"), "0");

    // The row is there as soon as the name is left.
    ui.Type("produkt", QStringLiteral("Hausrat Spezial")).Leave("produkt", "grundlagenText");
    ASSERT_EQ(Count("Produkte"), "1");
    // The key is noted now, because the form is cleared by "Übernehmen" and the row still has to
    // be found afterwards.
    const int iSpId = dialog.m_lId;
    ASSERT_GT(iSpId, 0);
    EXPECT_TRUE(ui.Get("uebernehmen")->isVisible());

    // Several entries are stored in another form than they are typed: the line as its number 2,
    // "monatlich" as the factor 12 and "10 Jahre" as the bare number 10.
    ui.Choose("detailMaske", "Hausratversicherung")
        .Type("grundlagenText", "Jahresbeitrag")
        .Type("stornoHaftung", "24 Monate")
        .Choose("einheit", "Prozent")
        .Type("provision", "5")
        .Choose("zahlGrundlage", "monatlich")
        .Type("pauschale", "12,5")
        .Type("stornoReserve", "10")
        .Type("versArt", "Sach")
        .Type("maxLaufzeit", "10 Jahre")
        .Click("uebernehmen");
    EXPECT_EQ(boxes.seen, "fehlerBox: Bitte ersten Namen des neuen Produkts angeben\n") << "no box since";
    // Provision 5 gives 500, Pauschale 12,5 gives 1250 and StornoReserve 10 gives 1000, all in
    // hundredths; the factor 12 and the 10 years are stored as they are.
    EXPECT_EQ(Spalten(iSpId), "Hausrat Spezial|2|Jahresbeitrag|24 Monate|Prozent|500|12|1250|1000|Sach|10");
    // Still one row: "Übernehmen" updated the product that was inserted when its name was left.
    EXPECT_EQ(Count("Produkte"), "1");
    EXPECT_FALSE(ui.Get("produkt")->isEnabled()) << "the form is cleared";
    EXPECT_EQ(Entries(&dialog, "produkte"), std::vector<std::string>{"Hausrat Spezial====> Hausratversicherung"});

    ui.Choose("produkte", "Hausrat Spezial====> Hausratversicherung");
    EXPECT_EQ(ui.Text("produkt"), "Hausrat Spezial");
    EXPECT_EQ(ui.Text("provision"), "5,00");
    EXPECT_EQ(ui.Text("stornoReserve"), "10,00");
    // The unit typed after the number was not stored, so it does not come back.
    EXPECT_EQ(ui.Text("maxLaufzeit"), "10");
    EXPECT_EQ(Current(&dialog, "einheit"), "Prozent");
    EXPECT_EQ(Current(&dialog, "zahlGrundlage"), "monatlich");
    EXPECT_EQ(Current(&dialog, "detailMaske"), "Hausratversicherung");
    EXPECT_EQ(Current(&dialog, "auswahl"), "Hausrat Spezial");

    // "Abbrechen" keeps what "Übernehmen" took.
    ui.Click("abbrechen");
    EXPECT_EQ(Count("Produkte"), "1");
}

TEST_P(ProdukteDlgTest, ProductsOfEqualNamesKeepTheirOwnKeys)
{
    // The two products share a name and differ only in their line and key, so whatever goes by the
    // name alone would mix them up.
    const int kfz = Produkt({.produkt = "Gleich", .sparte = 1});
    const int hausrat = Produkt({.produkt = "Gleich", .sparte = 2});
    const int mitZeichen = Produkt({.produkt = "Tarif A=B"});
    CProdukteDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    // The list does not follow the order of insertion: the KFZ product was inserted first but
    // comes after the Hausrat one. A product without a line is listed by its bare name.
    EXPECT_EQ(Entries(&dialog, "produkte"),
              (std::vector<std::string>{"Gleich====> Hausratversicherung", "Gleich====> KFZ-Versicherung", "Tarif A=B"}));

    // The second "Gleich" of the names' list is the second key.
    auto* auswahl = ui.Get<QComboBox>("auswahl");
    // Both entries read "Gleich", so the entry is looked up by the key stored with it; a choice by
    // text could not tell them apart.
    const int second = auswahl->findData(hausrat);
    ASSERT_GE(second, 0);
    auswahl->setCurrentIndex(second);
    // QComboBox emits `activated` only when a user picks an entry, not on setCurrentIndex, so the
    // signal is sent by hand.
    emit auswahl->activated(second);
    EXPECT_EQ(dialog.m_lId, hausrat);
    EXPECT_EQ(Current(&dialog, "detailMaske"), "Hausratversicherung");
    ui.Type("versArt", "Sach").Click("uebernehmen");
    EXPECT_EQ(Scalar("SELECT Art FROM Produkte WHERE iSpId = " + S(hausrat)), "Sach");
    EXPECT_EQ(Row("SELECT Art, iDtId FROM Produkte WHERE iSpId = " + S(kfz)), "<NULL>|1");

    // A name with "=" is the product's whole name.
    ui.Choose("produkte", "Tarif A=B");
    // The entries put "====>" between name and line, so a name holding "=" has to be kept whole
    // and not cut at that sign.
    EXPECT_EQ(dialog.m_lId, mitZeichen);
    EXPECT_EQ(ui.Text("produkt"), "Tarif A=B");
    EXPECT_EQ(Current(&dialog, "detailMaske"), "") << "a product without a line shows none";
}

TEST_P(ProdukteDlgTest, EmptiedTextsAreStoredAsNoValueAndAFactorOfNoEntryStays)
{
    // Inserted directly because the dialog offers no entry for the factor 2.
    const int iSpId = Insert("Produkte", "iSpId",
                             "Produkt, iDtId, GrundlagenText, StornoHaftung, Provision, dividend, multiplikator, "
                             "Pauschale, StornoReserve, Art, MaxLfz",
                             "'Leben Plus', 7, 'Beitragssumme', '5 Jahre', 'Promille', 40, 2, 0, 0, 'Leben', 30");
    CProdukteDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    ui.Choose("produkte", "Leben Plus====> Lebensversicherung");
    EXPECT_EQ(Current(&dialog, "einheit"), "Promille");
    EXPECT_EQ(Current(&dialog, "zahlGrundlage"), "") << "factor 2 has no entry";

    ui.Type("grundlagenText", "").Type("stornoHaftung", "").Type("versArt", "").Type("maxLaufzeit", "");
    ui.Click("uebernehmen");
    // The emptied texts and the emptied duration become NULL. The factor keeps its 2 although the
    // combo box showed nothing, and the amounts of 0 remain 0 and do not turn into NULL.
    EXPECT_EQ(Spalten(iSpId), "Leben Plus|7|<NULL>|<NULL>|Promille|4000|2|0|0|<NULL>|<NULL>");

    // The empty unit is chosen as an entry: no unit.
    ui.Choose("produkte", "Leben Plus====> Lebensversicherung").Choose("einheit", "").Click("uebernehmen");
    EXPECT_EQ(Scalar("SELECT Provision FROM Produkte WHERE iSpId = " + S(iSpId)), "<NULL>");
}

TEST_P(ProdukteDlgTest, AFailedWriteKeepsWhatWasTyped)
{
    const int iSpId = Produkt({.produkt = "Alt"});
    CProdukteDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    ui.Choose("produkte", "Alt");
    ui.Type("versArt", "Sach");

    // The table disappears only after the product has been loaded and edited, so the write is the
    // step that fails.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Produkte RENAME TO Produkte_weg")) << raw.LastError();
    {
        kvtest::ShownBoxes boxes;
        ui.Click("uebernehmen");
        EXPECT_EQ(boxes.seen, "tableErrorBox: Tabelle konnte nicht aktualisiert werden:\nTabelle: Produkte\n");
    }
    // The table is put back before the second try and the read of the stored row.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Produkte_weg RENAME TO Produkte")) << raw.LastError();
    EXPECT_EQ(ui.Text("versArt"), "Sach");
    // The key has to survive the failure, since the next "Übernehmen" uses it to update the same
    // row.
    EXPECT_EQ(dialog.m_lId, iSpId);

    ui.Click("uebernehmen");
    EXPECT_EQ(Scalar("SELECT Art FROM Produkte WHERE iSpId = " + S(iSpId)), "Sach");
}

TEST_P(ProdukteDlgTest, AProductGoesWithItsValuesUnlessAContractHasIt)
{
    const int agent = Stufe("Agent"), makler = Stufe("Makler");
    const int benutzt = Produkt({.produkt = "Benutzt"}), frei = Produkt({.produkt = "Frei"});
    // The contract is what blocks the delete of "Benutzt"; its value for Agent would not.
    Vertrag({.vertragsnummer = "V-1", .produkt = benutzt});
    Wert(agent, benutzt, "1.5");
    Wert(agent, frei, "2");
    Wert(makler, frei, "0"); // a value of 0 is no value
    Wert(makler, -1, "3");   // the level's value without a product

    CProdukteDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    ui.Choose("produkte", "Benutzt");
    // The list writes amounts with a point ("1.50"), unlike the edit fields, which show a comma.
    EXPECT_EQ(Entries(&dialog, "hierarchieWerte"), std::vector<std::string>{"Agent====> 1.50"});
    {
        kvtest::ShownBoxes boxes;
        ui.Click("loeschen");
        EXPECT_EQ(boxes.seen, "fehlerBox: Dieses Produkt kann nicht gelöscht werden, es gibt noch Vertragsdaten mit "
                              "diesem Produkt\n");
    }
    EXPECT_EQ(Count("Produkte WHERE iSpId = " + S(benutzt)), "1");
    // The refusal has to come before anything is removed: the product's value is still there along
    // with the product.
    EXPECT_EQ(Count("ProvWerte WHERE PrId = " + S(benutzt)), "1");

    ui.Choose("produkte", "Frei");
    // Makler's 0 for this product is in the table but not in the list.
    EXPECT_EQ(Entries(&dialog, "hierarchieWerte"), std::vector<std::string>{"Agent====> 2.00"});
    ui.Click("loeschen");
    EXPECT_EQ(Count("Produkte WHERE iSpId = " + S(frei)), "0");
    // The row with 0 goes too, although the list never showed it.
    EXPECT_EQ(Count("ProvWerte WHERE PrId = " + S(frei)), "0");
    // Of the four values inserted, Agent's for "Benutzt" and Makler's for -1 are left.
    EXPECT_EQ(Count("ProvWerte"), "2") << "other products' values and the level's own stay";
    EXPECT_EQ(Entries(&dialog, "produkte"), std::vector<std::string>{"Benutzt"});
}

TEST_P(ProdukteDlgTest, TheLevelsDialogGivesAndChangesTheProductsValues)
{
    Stufe("Agent");
    const int makler = Stufe("Makler");
    const int andere = Produkt({.produkt = "Andere"});
    const int iSpId = Produkt({.produkt = "Hausrat"});
    // The same level has a value for another product, so a write or delete by the level alone
    // would be noticed.
    Wert(makler, andere, "4");
    CProdukteDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    ui.Choose("produkte", "Hausrat");
    EXPECT_TRUE(Entries(&dialog, "hierarchieWerte").empty());

    long openedFor = 0;
    // Set up before the click on "neuWert", which does not return until the levels dialog is
    // closed.
    kvtest::WhenModal(
        [&](QWidget* levels) {
            // Noted here and compared after the click, because the levels dialog is open only
            // while this handler runs.
            openedFor = static_cast<CHierarchieStufenDlg*>(levels)->m_lPrId;
            kvtest::Ui(levels).Choose("hierarchien", "Makler").Type("wert", "1,5").Click("uebernehmen").Click("ok");
        },
        "CHierarchieStufenDlg");
    ui.Click("neuWert");
    EXPECT_EQ(openedFor, iSpId);
    // The list is read anew once the levels dialog closes, without the product being chosen again.
    EXPECT_EQ(Entries(&dialog, "hierarchieWerte"), std::vector<std::string>{"Makler====> 1.50"});
    EXPECT_EQ(Row("SELECT HrId, CAST(Wert * 100 AS INTEGER) FROM ProvWerte WHERE PrId = " + S(iSpId)),
              S(makler) + "|150");

    // "Bearbeiten..." opens the dialog on the chosen level with its value.
    std::string shown;
    kvtest::WhenModal(
        [&](QWidget* levels) {
            const auto* opened = static_cast<CHierarchieStufenDlg*>(levels);
            // Read before anything is typed, so it shows what the products dialog handed over: the
            // level's key, its name and the value.
            shown = S(opened->m_lHrId) + " " + opened->m_strBezeichnung.Str() + " " + kvtest::Ui(levels).Text("wert");
            kvtest::Ui(levels).Type("wert", "2,5").Click("uebernehmen").Click("ok");
        },
        "CHierarchieStufenDlg");
    ui.Choose("hierarchieWerte", "Makler====> 1.50").Click("bearbeitenWert");
    EXPECT_EQ(shown, S(makler) + " Makler 1,50");
    EXPECT_EQ(Entries(&dialog, "hierarchieWerte"), std::vector<std::string>{"Makler====> 2.50"});

    ui.Choose("hierarchieWerte", "Makler====> 2.50").Click("loeschenWert");
    EXPECT_TRUE(Entries(&dialog, "hierarchieWerte").empty());
    // Makler's 4 for the other product is what remains, so the delete went by level and product
    // together.
    EXPECT_EQ(Row("SELECT PrId FROM ProvWerte"), S(andere)) << "only this product's value goes";
}

TEST_P(ProdukteDlgTest, CancellingTakesBackAProductInsertedInTheSameRun)
{
    const int alt = Produkt({.produkt = "Alt"});
    const int agent = Stufe("Agent");
    CProdukteDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    ui.Click("neuesProdukt");
    ui.Type("produkt", "Neu").Leave("produkt", "grundlagenText");
    // Taken before another product is chosen, as `m_lId` follows the product shown.
    const int neu = dialog.m_lId;
    ASSERT_GT(neu, 0);
    // The new product gets a value, so that taking it back has to remove this row as well.
    Wert(agent, neu, "1.5");
    // Choosing another product does not take the new one.
    ui.Choose("produkte", "Alt");

    ui.Click("abbrechen");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // "Übernehmen" was never clicked for this product, which is what lets "Abbrechen" remove it;
    // in the first test the product had been taken and stayed.
    EXPECT_EQ(Count("Produkte WHERE iSpId = " + S(neu)), "0");
    EXPECT_EQ(Count("ProvWerte"), "0");
    EXPECT_EQ(Count("Produkte WHERE iSpId = " + S(alt)), "1") << "a product that was there stays";
}

TEST_P(ProdukteDlgTest, WhatWasTypedIsStoredBeforeTheFormShowsAnotherProductOrCloses)
{
    const int erstes = Produkt({.produkt = "Erstes"});
    Produkt({.produkt = "Zweites"});
    const struct {
        const char* way;
        // The way of leaving the form. None of them clicks "Übernehmen", so the store has to come
        // from the leaving itself.
        std::function<void(kvtest::Ui&)> leave;
        // The name shown afterwards: empty for the blank form of a new product, null when the
        // dialog closes instead.
        const char* shownAfter;
    } ways[] = {
        {"another product in the list", [](kvtest::Ui& ui) { ui.Choose("produkte", "Zweites"); }, "Zweites"},
        {"another product in the combo box", [](kvtest::Ui& ui) { ui.Choose("auswahl", "Zweites"); }, "Zweites"},
        {"Neues Produkt", [](kvtest::Ui& ui) { ui.Click("neuesProdukt"); }, ""},
        {"OK", [](kvtest::Ui& ui) { ui.Click("ok"); }, nullptr},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // Each way has to do its own store, so what the previous one wrote is cleared first.
        ASSERT_TRUE(raw.Exec("UPDATE Produkte SET Art = NULL, StornoHaftung = NULL")) << raw.LastError();
        CProdukteDlg dialog;
        kvtest::ShowActive(&dialog);
        kvtest::Ui ui(&dialog);
        ui.Choose("produkte", "Erstes").Type("versArt", "Sach").Type("stornoHaftung", "24 Monate");
        way.leave(ui);
        // Two fields are checked, so a store of only the field edited last would not pass.
        EXPECT_EQ(Row("SELECT Art, StornoHaftung FROM Produkte WHERE iSpId = " + S(erstes)), "Sach|24 Monate");
        if (way.shownAfter)
            EXPECT_EQ(ui.Text("produkt"), way.shownAfter);
        else
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        dialog.reject();
    }

    // A new product typed but never left is stored by "OK" as well.
    CProdukteDlg dialog;
    kvtest::ShowActive(&dialog);
    // The name is never left through Leave, so "OK" has to insert the product and store its other
    // fields in one go.
    kvtest::Ui(&dialog).Click("neuesProdukt").Type("produkt", "Drittes").Type("versArt", "Leben").Click("ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Scalar("SELECT Art FROM Produkte WHERE Produkt = 'Drittes'"), "Leben");
}

TEST_P(ProdukteDlgTest, AStoreThatFailsBeforeAnotherProductKeepsTheOneShown)
{
    const int erstes = Produkt({.produkt = "Erstes"});
    Produkt({.produkt = "Zweites"});
    CProdukteDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    ui.Choose("produkte", "Erstes").Type("versArt", "Sach");

    // Only the column Art is taken away, once "Erstes" is already loaded, so storing it fails
    // before "Zweites" can be shown.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Produkte RENAME COLUMN Art TO Weg")) << raw.LastError();
    {
        kvtest::ShownBoxes boxes;
        ui.Choose("produkte", "Zweites");
        EXPECT_EQ(boxes.seen, "tableErrorBox: Tabelle konnte nicht aktualisiert werden:\nTabelle: Produkte\n");
    }
    ASSERT_TRUE(raw.Exec("ALTER TABLE Produkte RENAME COLUMN Weg TO Art")) << raw.LastError();
    // The key, the fields and the combo box have to agree on "Erstes"; if the key had moved on,
    // the next store would write this form into the other product.
    EXPECT_EQ(dialog.m_lId, erstes);
    EXPECT_EQ(ui.Text("produkt"), "Erstes");
    EXPECT_EQ(ui.Text("versArt"), "Sach");
    EXPECT_EQ(Current(&dialog, "auswahl"), "Erstes");

    // With the column back, "OK" stores the entry that was kept, without it being typed again.
    ui.Click("ok");
    EXPECT_EQ(Scalar("SELECT Art FROM Produkte WHERE iSpId = " + S(erstes)), "Sach");
}

// Runs the tests above once per engine; without it they would be compiled but not executed.
KALVOR_INSTANTIATE_ENGINES(ProdukteDlgTest);

} // namespace
