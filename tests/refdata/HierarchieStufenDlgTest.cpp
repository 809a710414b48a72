// The hierarchy levels dialog on both engines: a level and its own value from the menu, the value of a
// level for one product, a new level for a product, the delete with its questions, and what is refused.
#include "kalvor/refdata/HierarchieStufenDlg.h"
#include "kalvor/refdata/RefdataCommands.h"
#include "kalvor/shell/CommandRegistry.h"
#include "kalvor/shell/TableErrorBox.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"
#include "gui/QtText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Button = QMessageBox::StandardButton;

// Drives the hierarchy levels dialog through its widgets and checks what reaches the database,
// which is read back over the fixture's own connection `raw`. A row of ProvWerte ties a level
// (HrId) to a product (PrId), and the product -1 marks the level's own value. The helpers insert
// such rows and turn rows, list entries and enabled controls into short strings, so that one
// comparison covers a whole state. Handlers for modal windows have to be set up before the click
// or command that opens the window, because that call does not return until the window is closed.
class HierarchieStufenDlgTest : public customerstest::CustomersTest {
protected:
    static std::string S(long value) { return std::to_string(value); }

    // Returns the new level's key. The name goes into the SQL text between single quotes, so it
    // must not contain one itself.
    int Stufe(const std::string& name) { return Insert("Hierarchien", "HrId", "Bezeichnung", "'" + name + "'"); }
    // `wert` is SQL text and takes a decimal point ("1.5"), while the dialog's field is typed with
    // a comma ("1,5"). A `prId` of -1 writes the level's own value.
    void Wert(int hrId, int prId, const std::string& wert)
    {
        Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(hrId) + ", " + S(prId) + ", " + wert);
    }
    // The level's values as "PrId=Wert" in the order of the products, the level's own row (-1) first.
    std::string Werte(int hrId)
    {
        std::string text;
        // Hundredths keep the comparison independent of how an engine writes a double: 2.5 becomes
        // 250. Rounding matters, since a product such as 1.15 * 100 can land just below 115. A
        // level without rows gives an empty string, which the tests use for "no value at all".
        for (const auto& row : raw.Query("SELECT PrId, Wert FROM ProvWerte WHERE HrId = " + S(hrId) + " ORDER BY PrId"))
            text += (text.empty() ? "" : " ") + row[0] + "=" + S(std::lround(std::stod(row[1]) * 100));
        return text;
    }

    static std::vector<std::string> Entries(QWidget* dialog)
    {
        std::vector<std::string> entries;
        auto* list = kvtest::Child<QComboBox>(dialog, "hierarchien");
        for (int row = 0; row < list->count(); ++row)
            entries.push_back(list->itemText(row).toStdString());
        return entries;
    }

    // Which controls are enabled, in the order list, name, value, Neu, Übernehmen, Löschen: "110111".
    static std::string Enabled(QWidget* dialog)
    {
        std::string flags;
        // The order of the names fixes what each digit means, so a control added here shifts the
        // expected strings of all the tests.
        for (const char* name : {"hierarchien", "bezeichnung", "wert", "neu", "uebernehmen", "loeschen"})
            flags += kvtest::Child<QWidget>(dialog, name)->isEnabled() ? '1' : '0';
        return flags;
    }

    // Answers the next message boxes in turn and records each as "object name: text".
    static void Answer(std::vector<Button> buttons, std::vector<std::string>* seen)
    {
        // Ends the chain: once the answers are used up no further handler is set, so a box beyond
        // those expected is not answered from here.
        if (buttons.empty())
            return;
        // The handler runs after this call has returned, so it holds its own copy of the answers.
        // `seen` is only a pointer, and the caller's vector has to outlive the boxes.
        kvtest::WhenModal(
            [buttons, seen](QWidget* modal) {
                auto* box = static_cast<QMessageBox*>(modal);
                seen->push_back(box->objectName().toStdString() + ": " + box->text().toStdString());
                // The handler for the next box is set before this one is clicked, because the
                // click lets the dialog go on and the next question may open at once.
                Answer(std::vector<Button>(buttons.begin() + 1, buttons.end()), seen);
                // The answer has to be a button the box really offers; QMessageBox::button returns
                // null for any other.
                box->button(buttons.front())->click();
            },
            "QMessageBox");
    }
};

// The product's value of 1.5 is there from the start as a witness: it must still read 150 at the
// end, while the level gets a separate row for -1.
TEST_P(HierarchieStufenDlgTest, TheMenuMakesALevelWithItsOwnValueAndChangesOnlyThatValue)
{
    const int agent = Stufe("Agent");
    const int produkt = Produkt({.produkt = "Hausrat"});
    Wert(agent, produkt, "1.5");
    RegisterRefdataParts();

    int makler = -1;
    // This body runs inside RunRegisteredCommand below, while the dialog is open. Captures by
    // reference are fine because the command returns before the test's locals go.
    kvtest::WhenModal([&](QWidget* modal) {
        kvtest::Ui ui(modal);
        EXPECT_EQ(Entries(modal), std::vector<std::string>{"Agent"});
        EXPECT_EQ(Enabled(modal), "100100") << "browsing: only the list and Neu";

        ui.Click("neu");
        // While a new level is typed, only the name, the value and "Übernehmen" are open; the
        // list, "Neu" and "Löschen" stay locked until it is stored.
        EXPECT_EQ(Enabled(modal), "011010");
        ui.Type("bezeichnung", QStringLiteral("Makler")).Type("wert", "2,5").Click("uebernehmen");
        // Read while the dialog is still open, which shows that "Übernehmen" writes at once and
        // does not wait for the dialog to close.
        makler = std::stoi(Scalar("SELECT HrId FROM Hierarchien WHERE Bezeichnung = 'Makler'"));
        EXPECT_EQ(Werte(makler), "-1=250");
        // Back to browsing with an empty form; the new level is listed.
        EXPECT_EQ(ui.Edit("bezeichnung")->text(), "");
        EXPECT_EQ(ui.Edit("wert")->text(), "0,00");
        EXPECT_EQ(Enabled(modal), "100100");
        EXPECT_EQ(Entries(modal), (std::vector<std::string>{"Agent", "Makler"}));

        // A level chosen without a product: its own value is written, never a product's.
        ui.Choose("hierarchien", "Agent");
        EXPECT_EQ(ui.Edit("bezeichnung")->text(), "Agent");
        // The name is the one locked control here: an existing level can get another value or be
        // deleted, but not be renamed.
        EXPECT_EQ(Enabled(modal), "101111");
        ui.Type("wert", "3").Click("uebernehmen");
        // Lets the blocked command return. Rejecting takes nothing back, as the values checked
        // below were stored by "Übernehmen".
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_TRUE(RunRegisteredCommand(32801));
    // The 3 typed for Agent became a new row for -1, giving 300, and the product's row kept its
    // 150.
    EXPECT_EQ(Werte(agent), "-1=300 " + S(produkt) + "=150");
    // Agent and Makler: changing Agent's value updated that level and did not add a third.
    EXPECT_EQ(Count("Hierarchien"), "2");
}

// The level has three values, for two products and its own, so a write that looked only at the
// level's key would show up in the neighbours.
TEST_P(HierarchieStufenDlgTest, OpenedForAProductItChangesOnlyThatProductsValue)
{
    const int agent = Stufe("Agent");
    Stufe("Makler");
    const int hausrat = Produkt({.produkt = "Hausrat"}), leben = Produkt({.produkt = "Leben"});
    Wert(agent, hausrat, "1.5");
    Wert(agent, leben, "2.5");
    Wert(agent, -1, "3");

    CHierarchieStufenDlg dialog;
    // The opener's choice is set before the dialog is shown, as the form is filled from these
    // members: 1.5 appears as "1,50".
    dialog.m_lHrId = agent;
    dialog.m_lPrId = hausrat;
    dialog.m_strBezeichnung = "Agent";
    dialog.m_dWert = 1.5;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    EXPECT_EQ(Enabled(&dialog), "001111") << "the list is locked on the product's level";
    EXPECT_EQ(kvtest::Child<QComboBox>(&dialog, "hierarchien")->currentText(), "Agent");
    EXPECT_EQ(ui.Edit("bezeichnung")->text(), "Agent");
    EXPECT_EQ(ui.Edit("wert")->text(), "1,50");

    ui.Type("wert", "1,75").Click("uebernehmen");
    // Only the middle value moves, from 150 to 175; the level's own 300 and the other product's
    // 250 are as inserted.
    EXPECT_EQ(Werte(agent), "-1=300 " + S(hausrat) + "=175 " + S(leben) + "=250");
    EXPECT_EQ(dialog.m_lHrId, agent);
    // After the store the dialog is back to browsing, and the list that was locked on the
    // product's level is free again.
    EXPECT_EQ(Enabled(&dialog), "100100");
    dialog.reject();
}

TEST_P(HierarchieStufenDlgTest, ANewLevelForAProductGetsExactlyOneValue)
{
    const int hausrat = Produkt({.produkt = "Hausrat"});
    CHierarchieStufenDlg dialog;
    // Only the product is given and no level, so the dialog starts with "Neu" available instead of
    // being locked on a level.
    dialog.m_lPrId = hausrat;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    ui.Click("neu").Type("bezeichnung", QStringLiteral("Geschäftsstelle")).Type("wert", "1,25").Click("uebernehmen");
    ASSERT_EQ(Count("Hierarchien"), "1");
    const int stufe = std::stoi(Scalar("SELECT HrId FROM Hierarchien"));
    EXPECT_EQ(dialog.m_lHrId, stufe);
    // The value is stored under the product alone. A row for -1 would appear in this string, and
    // the count below rules out a row under some other level.
    EXPECT_EQ(Werte(stufe), S(hausrat) + "=125");
    EXPECT_EQ(Count("ProvWerte"), "1");

    // The opener takes the name and value of the level chosen when "OK" closes the dialog.
    ui.Choose("hierarchien", QStringLiteral("Geschäftsstelle")).Click("ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ToQ(dialog.m_strBezeichnung), QStringLiteral("Geschäftsstelle"));
    EXPECT_DOUBLE_EQ(dialog.m_dWert, 1.25);
}

TEST_P(HierarchieStufenDlgTest, NothingIsStoredWithoutANameOrWithAValueOutOfRange)
{
    CHierarchieStufenDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    // The value 5 is within the range, so the empty name alone stops the store. The dialog drops
    // the entry and returns to browsing, and no box is expected.
    ui.Click("neu").Type("wert", "5").Click("uebernehmen");
    EXPECT_EQ(Count("Hierarchien"), "0");
    EXPECT_EQ(Count("ProvWerte"), "0");
    EXPECT_EQ(Enabled(&dialog), "100100");

    // One above the upper limit of 999999; the name is filled in this time, so only the value can
    // be refused.
    ui.Click("neu").Type("bezeichnung", "Agent").Type("wert", "1000000");
    std::vector<std::string> seen;
    Answer({QMessageBox::Ok}, &seen);
    ui.Click("uebernehmen");
    EXPECT_EQ(seen, std::vector<std::string>{"dataExchangeBox: Feld \u201EWert\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 999999 ein."});
    EXPECT_EQ(Count("Hierarchien"), "0");
    EXPECT_EQ(ui.Edit("bezeichnung")->text(), "Agent") << "the form keeps what was typed";

    // "OK" refuses the value too and leaves the dialog open.
    seen.clear();
    Answer({QMessageBox::Ok}, &seen);
    ui.Click("ok");
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    // The limit itself is accepted. The name typed before the two refusals is still in the form,
    // so only the value is entered again.
    ui.Type("wert", "999999").Click("uebernehmen");
    EXPECT_EQ(Count("ProvWerte WHERE Wert = 999999"), "1");
    dialog.reject();
}

TEST_P(HierarchieStufenDlgTest, AFailedStoreKeepsWhatWasTypedAndStoresNothingHalf)
{
    // Each case takes away a column the store needs: the level's insert fails, or the read of its value
    // after the level was inserted, which must take the level back with it.
    const struct {
        const char* table;
        const char* column;
        unsigned message;
    } cases[] = {
        {"Hierarchien", "Bezeichnung", kTextInsertFailed},
        {"ProvWerte", "Wert", kTextReadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        CHierarchieStufenDlg dialog;
        kvtest::ShowActive(&dialog);
        kvtest::Ui ui(&dialog);
        // The form is opened and filled while the tables are still whole, so the missing column is
        // met by the store and not by the dialog's start.
        ui.Click("neu").Type("bezeichnung", "Agent").Type("wert", "2");

        const std::string table = std::string("ALTER TABLE ") + c.table + " RENAME COLUMN ";
        ASSERT_TRUE(raw.Exec(table + c.column + " TO Weg")) << raw.LastError();
        std::vector<std::string> seen;
        Answer({QMessageBox::Ok}, &seen);
        ui.Click("uebernehmen");
        // The column gets its name back before anything is checked, so that the second
        // "Übernehmen" and the next case find the tables whole.
        ASSERT_TRUE(raw.Exec(table + "Weg TO " + c.column)) << raw.LastError();
        EXPECT_EQ(seen, std::vector<std::string>{"tableErrorBox: " + TableErrorText(c.message, c.table).toStdString()});
        EXPECT_EQ(Count("Hierarchien"), "0") << "no level without its value";
        EXPECT_EQ(ui.Edit("bezeichnung")->text(), "Agent");
        EXPECT_EQ(ui.Edit("wert")->text(), "2,00"); // as typed, shown as amounts are once left
        // No key of the level that was taken back may stay behind, or the next store would take
        // the form for an existing level.
        EXPECT_EQ(dialog.m_lHrId, -1);

        // The same form is sent again without typing: one level and one value of 200 show that the
        // failure left nothing half done in the dialog either.
        ui.Click("uebernehmen");
        ASSERT_EQ(Count("Hierarchien"), "1");
        EXPECT_EQ(Werte(std::stoi(Scalar("SELECT HrId FROM Hierarchien"))), "-1=200");
        // Both tables are emptied because the next case expects to count no levels after its
        // failure.
        ASSERT_TRUE(raw.Exec("DELETE FROM ProvWerte")) << raw.LastError();
        ASSERT_TRUE(raw.Exec("DELETE FROM Hierarchien")) << raw.LastError();
        dialog.reject();
    }
}

TEST_P(HierarchieStufenDlgTest, DeleteAsksFirstAndChangesNothingUnlessAllowed)
{
    const std::string provisionen =
        "provisionenBox: Die Hierarchiestufe wird in der Provisionsabrechnung benutzt, soll sie dennoch gelöscht werden ?";
    const std::string betreuer =
        "betreuerBox: Die Hierarchiestufe wird von einem Betreuer benutzt, soll sie dennoch gelöscht werden ?";
    const std::string werte = "provWerteBox: Soll die Hierarchiestufe aus den Provisionswerten gelöscht werden ?";
    // The order in which the boxes appear. A case that stops early must have seen exactly the
    // first `questions` of them.
    const std::vector<std::string> questions{provisionen, betreuer, werte};
    const struct {
        const char* name;
        std::vector<Button> answers;
        // How many boxes are expected, which equals the number of answers. "Nein" to either of the
        // first two ends the delete, while "Nein" to the third only keeps the values and still
        // deletes the level.
        size_t questions;
        bool deleted;
        bool valuesGone;
    } cases[] = {
        {"Ja3", {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes}, 3, true, true},
        {"JaJaNein", {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::No}, 3, true, false},
        {"Nein", {QMessageBox::No}, 1, false, false},
        {"JaNein", {QMessageBox::Yes, QMessageBox::No}, 2, false, false},
        {"JaAbbrechen", {QMessageBox::Yes, QMessageBox::Cancel}, 2, false, false},
        {"JaJaAbbrechen", {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Cancel}, 3, false, false},
    };
    const int produkt = Produkt({.produkt = "Hausrat"});
    const int bleibt = Stufe("Bleibt");
    // An adviser on a level that is never deleted, to show at the end that the deletes touch only
    // rows of the chosen level.
    Betreuer({.hierarchie = bleibt, .name = "Anders"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int stufe = Stufe(c.name);
        const int berater = Betreuer({.hierarchie = stufe, .name = "Berater"});
        const int provision = Provision({.hierarchie = stufe});
        Wert(stufe, produkt, "1.5");
        Wert(stufe, -1, "2");

        CHierarchieStufenDlg dialog;
        kvtest::ShowActive(&dialog);
        kvtest::Ui(&dialog).Choose("hierarchien", c.name);
        std::vector<std::string> seen;
        Answer(c.answers, &seen);
        kvtest::Ui(&dialog).Click("loeschen");
        EXPECT_EQ(seen, std::vector<std::string>(questions.begin(), questions.begin() + static_cast<long>(c.questions)));

        // Rows that used a deleted level stay but lose their reference, which becomes -1. After a
        // refused delete they still hold the level's key.
        const std::string level = c.deleted ? "-1" : S(stufe);
        EXPECT_EQ(Count("Hierarchien WHERE HrId = " + S(stufe)), c.deleted ? "0" : "1");
        EXPECT_EQ(Scalar("SELECT HrId FROM Betreuer WHERE BeId = " + S(berater)), level);
        EXPECT_EQ(Scalar("SELECT HrId FROM Provisionen WHERE PvId = " + S(provision)), level);
        // With "JaJaNein" the level is gone and yet its two values remain, so the level and its
        // values have to be checked separately.
        EXPECT_EQ(Werte(stufe), c.valuesGone ? "" : "-1=200 " + S(produkt) + "=150");
        // The list has to match the table in each case. Levels kept by earlier cases stay in it:
        // after "Nein" there are two, "Bleibt" and "Nein".
        EXPECT_EQ(Entries(&dialog).size(), static_cast<size_t>(std::stoi(Count("Hierarchien"))));
        dialog.reject();
    }
    EXPECT_EQ(Count("Betreuer WHERE HrId = " + S(bleibt)), "1") << "other levels' rows stay";
}

TEST_P(HierarchieStufenDlgTest, OkStoresATypedLevelAndALevelWithoutItsOwnValueShowsNone)
{
    const int agent = Stufe("Agent"), makler = Stufe("Makler");
    Wert(agent, -1, "1.5");
    const struct {
        const char* name;
        // Fills the form without "Übernehmen", so that the store can only come from "OK".
        std::function<void(kvtest::Ui&)> type;
        const char* level;
        const char* values;
    } cases[] = {
        {"a new level", [](kvtest::Ui& ui) { ui.Click("neu").Type("bezeichnung", "Direktor").Type("wert", "2,5"); },
         "Direktor", "-1=250"},
        {"the value of a chosen level", [](kvtest::Ui& ui) { ui.Choose("hierarchien", "Agent").Type("wert", "3"); },
         "Agent", "-1=300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHierarchieStufenDlg dialog;
        kvtest::ShowActive(&dialog);
        kvtest::Ui ui(&dialog);
        c.type(ui);
        ui.Click("ok");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const std::string hrId = Scalar(std::string("SELECT HrId FROM Hierarchien WHERE Bezeichnung = '") + c.level + "'");
        ASSERT_FALSE(hrId.empty());
        EXPECT_EQ(Werte(std::stoi(hrId)), c.values);
        // The opener reads the key and name from these members, so "OK" has to set them for a
        // newly inserted level as well as for a chosen one.
        EXPECT_EQ(dialog.m_lHrId, std::stoi(hrId));
        EXPECT_EQ(dialog.m_strBezeichnung.Str(), c.level);
    }

    // After a level with a value, one without a value of its own shows none, and "OK" stores none.
    CHierarchieStufenDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    ui.Choose("hierarchien", "Agent");
    // The 3 stored by the second case above. It has to stand in the field first, so that the next
    // choice has something to clear.
    EXPECT_EQ(ui.Edit("wert")->text(), "3,00");
    ui.Choose("hierarchien", "Makler");
    EXPECT_EQ(ui.Edit("wert")->text(), "");
    ui.Click("ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // An empty string means no row at all; a stored 0 would read "-1=0".
    EXPECT_EQ(Werte(makler), "");
    EXPECT_EQ(Werte(agent), "-1=300");
}

// The window shows a level without a value of its own; another workstation gives it one meanwhile. The
// value typed here does not overwrite it: the box names the field and the stored value is shown. Typed
// again on what is shown, it is stored.
TEST_P(HierarchieStufenDlgTest, AValueAnotherWorkstationGaveALevelShownWithoutOneIsNotOverwritten)
{
    const int agent = Stufe("Agent");
    CHierarchieStufenDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    ui.Choose("hierarchien", "Agent");
    EXPECT_EQ(ui.Edit("wert")->text(), "");
    // Written past the dialog, after it has already read the level as having no value.
    Wert(agent, -1, "2");
    {
        kvtest::ShownBoxes boxes;
        ui.Type("wert", "3").Click("uebernehmen");
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // text begins with the box's name.
        EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
        EXPECT_NE(boxes.seen.find("\u201EWert\u201C"), std::string::npos) << boxes.seen;
    }
    EXPECT_EQ(Werte(agent), "-1=200");
    EXPECT_EQ(ui.Edit("wert")->text(), "2,00");

    // The same entry goes through now, because the form was refreshed with the stored 2,00 and the
    // value it started from agrees with the table.
    ui.Type("wert", "3").Click("uebernehmen");
    EXPECT_EQ(Werte(agent), "-1=300");
}

// Parameterized tests run only when they are instantiated, so without this line none of the tests
// above would be executed.
KALVOR_INSTANTIATE_ENGINES(HierarchieStufenDlgTest);

} // namespace
