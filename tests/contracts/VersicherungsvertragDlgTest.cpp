// The contract editor on both engines, run as the list runs it: the premium computation, the policy
// numbers it makes up, what a save writes (the changed columns only, NULL for what is empty), the values
// it refuses, the dispatch to the line dialogs, and the delete with every line row in one transaction.
#include "fixtures/ContractsFixture.h"
#include "fixtures/SecondWorkstation.h"

#include "gui/QtText.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/personal/PersonalCommands.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/LineDialogs.h"
#include "kalvor/shell/Trace.h"
#include "platform/TextFormat.h"

#include <QLabel>
#include <QSignalSpy>

#include <cctype>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace {

using contractstest::S;

class VersicherungsvertragDlgTest : public contractstest::ContractsTest {
protected:
    // The editor of contract vtId (-1: a new one) of the customer, shown as its caller shows it.
    void OpenEditor(int vtId)
    {
        editor = std::make_unique<CVersicherungsvertragDlg>();
        editor->m_nKdId = kdId;
        editor->m_nVtId = vtId;
        kvtest::ShowActive(editor.get());
    }

    // Presses the button; the message box it opens is answered and returned as "name: text".
    std::string PressExpectingBox(const char* button)
    {
        std::string seen;
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        kvtest::Ui(editor.get()).Click(button);
        return seen;
    }

    // A contract of the product whose net and gross are 140 (no tax, paid yearly).
    int ContractAt140(const std::string& vertragsnummer, const char* produkt)
    {
        return Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto, Zahlungsart",
                        "'" + vertragsnummer + "', " + S(Produkt(produkt)) + ", 140, 0, 140, '1/1'");
    }

    // Workstation at reads contract vtId now; the step returned types the net and gross 105 there over what
    // it read and stores them (its conflicts into *conflicts when given).
    static std::function<void()> NetTypedAt(kvtest::SecondWorkstation& at, int vtId,
                                            SEditConflicts* conflicts = nullptr)
    {
        auto loaded = std::make_shared<SVertrag>();
        bool found = false;
        EXPECT_EQ(CVertragsdatenService(at.db).Load(vtId, *loaded, &found), 0);
        EXPECT_TRUE(found);
        return [&at, vtId, loaded, conflicts] {
            SVertrag now = *loaded;
            now.versicherungsbeitrag = now.brutto = 105;
            ASSERT_EQ(CVertragsdatenService(at.db).Update(vtId, now, *loaded, conflicts, nullptr, {},
                                                          {.nettoGetippt = true}), 0)
                << kvtest::Describe(at.db);
        };
    }

    std::unique_ptr<CVersicherungsvertragDlg> editor;
};

TEST_P(VersicherungsvertragDlgTest, CalcBeitragAddsTheSurchargeTakesTheDiscountsInTurnAndAddsTheTax)
{
    const struct {
        const char* netto;
        const char* zuschlag; // "": none chosen
        const char* nachlass1;
        const char* nachlass2;
        const char* steuer;
        const char* brutto;
    } cases[] = {
        {"100", "3 %", "10", "0", "19", "110,31"},
        {"100", "0%", "0", "0", "0", "100,00"},
        {"100", "", "10", "10", "0", "81,00"},   // 10 % and 10 % remove 19 %
        {"100", "5 %", "0", "0", "-10", "94,50"}, // negative percents as entered
        {"25.000", "", "2,5", "0", "0", "24.375,00"},
        {"10,125", "", "0", "0", "0", "10,13"},  // rounded up at the half cent
        {"100", "", "33,333", "0", "16", "77,34"}, // the discount as stored, 33,33, gives the gross
        {"0,365", "", "0", "0", "19", "0,44"},    // so does the net as stored: 0,37, not 0,365
    };
    OpenEditor(-1);
    for (const auto& c : cases) {
        Set(editor.get(), "netto", c.netto);
        List(editor.get(), "zuschlag")->setCurrentIndex(List(editor.get(), "zuschlag")->findText(c.zuschlag));
        Set(editor.get(), "nachlass1", c.nachlass1);
        Set(editor.get(), "nachlass2", c.nachlass2);
        Set(editor.get(), "steuer", c.steuer);
        editor->CalcBeitrag();
        EXPECT_EQ(kvtest::Ui(editor.get()).Text("brutto"), c.brutto) << c.netto << " " << c.zuschlag << " " << c.steuer;
    }

    // Typing an amount computes it at once, before the field is left; leaving computes it too.
    Set(editor.get(), "steuer", "0");
    kvtest::Ui(editor.get()).Type("netto", "300");
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("brutto"), "300,00");
    kvtest::ReplaceText(kvtest::Ui(editor.get()).Edit("netto"), "200");
    kvtest::LeaveField(kvtest::Ui(editor.get()).Edit("netto"), kvtest::Ui(editor.get()).Edit("bemerkung"));
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("brutto"), "200,00");
}

// The gross premium is the clerk's to type as well (the figure of the insurer's policy): typed, it is
// stored as typed until he changes a part again; a save that changes no part leaves the stored gross
// alone, also one that the parts do not give; and what the editor shows is what it stores, every part in
// cents.
TEST_P(VersicherungsvertragDlgTest, TheGrossPremiumIsStoredAsTypedOrAsItsPartsGiveIt)
{
    using Steps = std::function<void(kvtest::Ui&)>;
    const struct {
        const char* name;
        const char* columns; // of the stored contract
        const char* values;
        Steps edit;
        const char* shown;  // "Beitrag Brutto" before OK
        const char* stored; // net | discount 1 | tax | gross, amounts in cents
    } cases[] = {
        {"net empty, a remark", "Brutto", "250", [](kvtest::Ui& ui) { ui.Type("bemerkung", "Rückruf"); }, "250,00",
         "<NULL>|<NULL>|<NULL>|25000"},
        {"the insurer's figure, a remark and every field passed", "Versicherungsbeitrag, Steuer, Brutto", "100, 19, 125",
         [](kvtest::Ui& ui) {
             for (const char* field : {"netto", "nachlass1", "nachlass2", "steuer"})
                 ui.Leave(field, "bemerkung");
             ui.Type("bemerkung", "Rückruf");
         },
         "125,00", "10000|<NULL>|19|12500"},
        {"typed", "Versicherungsbeitrag, Steuer, Brutto", "100, 19, 119",
         [](kvtest::Ui& ui) { ui.Type("brutto", "125").Leave("brutto", "netto").Leave("netto", "bemerkung"); },
         "125,00", "10000|<NULL>|19|12500"},
        {"a part, then typed", "Versicherungsbeitrag, Steuer, Brutto", "100, 19, 119",
         [](kvtest::Ui& ui) {
             ui.Type("steuer", "16").Leave("steuer", "brutto").Type("brutto", "125,5").Leave("brutto", "bemerkung");
         },
         "125,50", "10000|<NULL>|16|12550"},
        {"typed, then a part", "Versicherungsbeitrag, Steuer, Brutto", "100, 19, 119",
         [](kvtest::Ui& ui) { ui.Type("brutto", "125").Type("steuer", "16").Leave("steuer", "bemerkung"); }, "116,00",
         "10000|<NULL>|16|11600"},
        {"a part typed back as stored", "Versicherungsbeitrag, Steuer, Brutto", "100, 19, 125",
         [](kvtest::Ui& ui) { ui.Type("netto", "200").Leave("netto", "bemerkung").Type("netto", "100"); }, "125,00",
         "10000|<NULL>|19|12500"},
        {"a discount of more decimals than cents", "Versicherungsbeitrag, Steuer, Brutto", "100, 16, 116",
         [](kvtest::Ui& ui) { ui.Type("nachlass1", "33,333").Leave("nachlass1", "bemerkung"); }, "77,34",
         "10000|3333|16|7734"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtId = Contract(std::string("Vertragsnummer, iSpId, ") + c.columns,
                                  "'A-1', " + S(Produkt("Hausratversicherung")) + ", " + c.values);
        OpenEditor(vtId);
        kvtest::Ui ui(editor.get());
        c.edit(ui);
        EXPECT_EQ(ui.Text("brutto"), c.shown);
        kvtest::ShownBoxes boxes;
        ui.Click("ok");
        EXPECT_EQ(boxes.seen, "");
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), CAST(ROUND(Nachlass1 * 100) AS INTEGER), "
                                "Steuer, CAST(ROUND(Brutto * 100) AS INTEGER)"),
                  c.stored);
    }
}

TEST_P(VersicherungsvertragDlgTest, AnAmountLeftIsShownAsAmountsAreUnlessThatWouldChangeIt)
{
    const struct {
        const char* field;
        const char* typed;
        const char* shown; // after leaving
    } cases[] = {
        {"netto", "25.000", "25.000,00"},
        {"netto", "1762,9", "1.762,90"},
        {"netto", "-0,5", "-0,50"},
        {"netto", "10,125", "10,125"},     // more decimals than shown: the save rounds it
        {"netto", "1.5", "1.5"},           // refused (below), kept as typed
        {"netto", "10000000000000", "10000000000000"},
        {"nachlass1", "2,5", "2,50"},
        {"steuer", "1000", "1.000"},       // whole percents
        {"steuer", "19,5", "19,5"},
    };
    OpenEditor(-1);
    for (const auto& c : cases) {
        kvtest::ShownBoxes boxes;
        kvtest::ReplaceText(kvtest::Ui(editor.get()).Edit(c.field), c.typed);
        kvtest::LeaveField(kvtest::Ui(editor.get()).Edit(c.field), kvtest::Ui(editor.get()).Edit("bemerkung"));
        EXPECT_EQ(kvtest::Ui(editor.get()).Text(c.field), c.shown) << c.field << " " << c.typed;
    }
    editor->reject();
}

// A text that is no amount is refused as its field is left, with the reason and the field's name, and the
// focus goes back to it; no gross premium is computed from it (none is shown while it stands).
TEST_P(VersicherungsvertragDlgTest, AnAmountFieldLeftWithNoAmountSaysWhyAndWhere)
{
    const struct {
        const char* field;
        const char* typed;
        const char* message;
    } cases[] = {
        {"netto", "1e307", "eingabeBox: Beitrag Netto: Bitte geben Sie eine Zahl ein.\n"},
        {"netto", "10000000000000",
         "eingabeBox: Beitrag Netto: Die Zahl ist zu groß. Bitte geben Sie eine Zahl unter 10.000.000.000.000 ein.\n"},
        {"netto", "1.5", "eingabeBox: Beitrag Netto: Der Punkt trennt nur Tausender"},
        {"nachlass2", "zehn", "eingabeBox: Nachlass in %: Bitte geben Sie eine Zahl ein.\n"},
        {"steuer", "19 %", "eingabeBox: Steuer in %: Bitte geben Sie eine Zahl ein.\n"},
        {"netto", "1.762,90", ""},
        {"steuer", "19,5", ""}, // a number: that the tax takes whole percents is said on saving
    };
    OpenEditor(-1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        QLineEdit* field = kvtest::Ui(editor.get()).Edit(c.field);
        QLineEdit* next = kvtest::Ui(editor.get()).Edit("bemerkung");
        kvtest::ShownBoxes boxes;
        kvtest::ReplaceText(field, c.typed);
        kvtest::LeaveField(field, next);
        EXPECT_EQ(*c.message ? boxes.seen.substr(0, std::string(c.message).size()) : boxes.seen, c.message);
        if (*c.message) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return editor->focusWidget() == field; }))
                << (editor->focusWidget() ? editor->focusWidget()->objectName().toStdString() : "none");
            EXPECT_EQ(kvtest::Ui(editor.get()).Text("brutto"), "");
            kvtest::ReplaceText(field, "0");
            kvtest::LeaveField(field, next);
        }
    }
    editor->reject();
}

// A new contract and one with its values, as the list opens them, on a laptop's screen.
TEST_P(VersicherungsvertragDlgTest, TheEditorStaysOnTheScreen)
{
    if (!kvtest::OnTestScreen())
        GTEST_SKIP() << "runs on a configured screen";
    OpenEditor(-1);
    kvtest::ExpectFitsScreen(editor.get());
    const int vtId = Contract("Vertragsnummer", "'A-1'");
    OpenEditor(vtId);
    kvtest::ExpectFitsScreen(editor.get());
}

TEST_P(VersicherungsvertragDlgTest, ANewContractIsStoredWithTheDefaultsAndOnlyAnUntouchedNumberIsRenumbered)
{
    Contract("Vertragsnummer", "'A-1'");
    Contract("Vertragsnummer", "'A-2'");
    OpenEditor(-1);
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("versnummer"), "#4711#3");
    EXPECT_EQ(List(editor.get(), "sparte")->currentIndex(), -1);
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("beginn"), DateToStr(COleDateTime::GetCurrentTime()).Str());
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("ende"), "01.01.2100");
    EXPECT_FALSE(kvtest::Child<QPushButton>(editor.get(), "loeschen")->isEnabled());

    // Without a product nothing is stored.
    EXPECT_EQ(PressExpectingBox("ok"),
              "spartenBox: Sie müssen eine Versicherungssparte auswählen oder auf Abbrechen klicken");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Count("Vertragsdaten"), "2");

    kvtest::Ui(editor.get()).Choose("sparte", "Hausratversicherung");
    Set(editor.get(), "beginn", "");
    kvtest::Ui(editor.get()).Click("ok");
    ASSERT_FALSE(editor->isVisible());
    const int vtId = editor->m_nVtId;
    EXPECT_EQ(Vertrag(vtId, "Vertragsnummer, Zahlungsart, Bemerkung, Beginn, Steuer"),
              "#4711#" + S(3 + vtId) + "|<NULL>|<NULL>|<NULL>|<NULL>");
    EXPECT_EQ(Vertrag(vtId, "Ende").substr(0, 10), "2100-01-01");

    // A number the user typed is his.
    OpenEditor(-1);
    Set(editor.get(), "versnummer", "VS-123/45");
    kvtest::Ui(editor.get()).Choose("sparte", "Hausratversicherung");
    kvtest::Ui(editor.get()).Click("ok");
    EXPECT_EQ(Vertrag(editor->m_nVtId, "Vertragsnummer"), "VS-123/45");
}

TEST_P(VersicherungsvertragDlgTest, TheTraceGetsTheStatementListsOfInsertAndUpdate)
{
    linedialogs::Register(2, [](SLineDetailsRequest&) {});
    g_bTrace = true;
    const CString file = OpenTraceFile();
    ASSERT_FALSE(file.IsEmpty());
    OpenEditor(-1);
    Set(editor.get(), "versnummer", "V-1");
    Set(editor.get(), "beginn", "");
    kvtest::Ui(editor.get()).Choose("sparte", "Hausratversicherung");
    kvtest::Ui(editor.get()).Click("details");
    Set(editor.get(), "bemerkung", "O'Neill");
    kvtest::Ui(editor.get()).Click("ok");
    CloseTraceFile();
    g_bTrace = false;

    std::ostringstream text;
    text << std::ifstream(file.Str()).rdbuf();
    const std::string insert = "Versicherungsvertrag: NewData vor InsertRecordset strFields = ";
    EXPECT_EQ(text.str(), insert + "KdId, iSpId, Vertragsnummer, Beginn, Ende\n" + insert + S(kdId) + ", " +
                              S(Produkt("Hausratversicherung")) + ", 'V-1', NULL, '01.01.2100'\n" +
                              "Versicherungsvertrag: EditData vor EditRecordset strFields = Bemerkung='O''Neill'\n");
}

TEST_P(VersicherungsvertragDlgTest, AnUpdateWritesOnlyWhatChangedAndEmptiedFieldsAsNull)
{
    const int aktiv = std::stoi(Scalar("SELECT VStId FROM VStati WHERE Vertragsstatus = 'Aktiv'"));
    const int vtId = Contract("Vertragsnummer, iSpId, VStId, Steuer, Bemerkung, Zahlungsart, Beginn, Versicherungsbeitrag",
                              "'A-1', " + S(Produkt("Hausratversicherung")) + ", " + S(aktiv) +
                                  ", 19, 'alt', '1/2', NULL, 100");
    OpenEditor(vtId);
    EXPECT_EQ(List(editor.get(), "status")->currentText(), "Aktiv");
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("steuer"), "19");
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("beginn"), "");
    EXPECT_EQ(List(editor.get(), "zahlungsart")->currentText(), "1/2");

    // Another workstation changes the contract meanwhile; what this editor leaves alone stays theirs.
    ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Vertragsnummer = 'B-1', Versicherungsbeitrag = 50 WHERE VtId = " +
                         S(vtId)));
    Set(editor.get(), "bemerkung", "");
    kvtest::Ui(editor.get()).Click("ok");
    ASSERT_FALSE(editor->isVisible());
    EXPECT_EQ(Vertrag(vtId, "Vertragsnummer, CAST(Versicherungsbeitrag AS INTEGER), Bemerkung, Steuer, VStId, Zahlungsart, Beginn"),
              "B-1|50|<NULL>|19|" + S(aktiv) + "|1/2|<NULL>");

    // Nothing changed: nothing is written.
    OpenEditor(vtId);
    ASSERT_TRUE(raw.Exec("UPDATE Vertragsdaten SET Steuer = 16 WHERE VtId = " + S(vtId)));
    kvtest::Ui(editor.get()).Click("ok");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Vertrag(vtId, "Steuer, Vertragsnummer"), "16|B-1");
}

// Two workstations edit one contract, B's editor opened before A stored: whatever each changes, the
// stored gross premium is worked out from the stored parts; a part both change keeps A's value, and B is
// told and shown it.
TEST_P(VersicherungsvertragDlgTest, TwoEditorsOfOneContractStoreAGrossPremiumThatMatchesTheStoredParts)
{
    const struct {
        const char* aField;
        const char* aText;
        const char* bField;
        const char* bText;
        const char* stored; // net premium | discount 1 | tax | gross premium in cents
    } cases[] = {
        {"netto", "100", "steuer", "16", "100|0|16|11600"},
        {"netto", "200", "steuer", "16", "200|0|16|23200"},
        {"nachlass1", "10", "netto", "200", "200|10|19|21420"},
        {"netto", "100", "netto", "200", "100|0|19|11900"}, // both: the stored value stays
    };
    for (const auto& c : cases) {
        const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto",
                                  "'A-1', " + S(Produkt("Hausratversicherung")) + ", 50, 19, 59.5");
        CVersicherungsvertragDlg a;
        CVersicherungsvertragDlg b;
        for (CVersicherungsvertragDlg* editor : {&a, &b}) {
            editor->m_nKdId = kdId;
            editor->m_nVtId = vtId;
            kvtest::ShowActive(editor);
        }
        kvtest::Ui(&a).Type(c.aField, c.aText).Leave(c.aField);
        kvtest::Ui(&a).Click("ok");
        ASSERT_FALSE(a.isVisible()) << c.aField;
        kvtest::Ui(&b).Type(c.bField, c.bText).Leave(c.bField);
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&b).Click("ok");
        if (std::string(c.aField) == c.bField) {
            EXPECT_NE(boxes.seen.find("konfliktBox"), std::string::npos) << boxes.seen;
            EXPECT_TRUE(b.isVisible());
            b.reject();
        }
        EXPECT_FALSE(b.isVisible()) << c.bField;
        EXPECT_EQ(Vertrag(vtId, "CAST(Versicherungsbeitrag AS INTEGER), CAST(COALESCE(Nachlass1, 0) AS INTEGER), Steuer, "
                                "CAST(ROUND(Brutto * 100) AS INTEGER)"),
                  c.stored)
            << c.aField << " " << c.aText << ", then " << c.bField << " " << c.bText;
    }
}

// Workstation B stores a net premium of 110 while C shows the contract: C's 120 is not stored, C is told
// about the net premium by its caption and sees B's value and the gross premium of it; C's remark is
// stored, and a second OK closes the editor.
TEST_P(VersicherungsvertragDlgTest, ANetPremiumAnotherWorkstationStoredMeanwhileStaysAndIsNamed)
{
    const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto",
                              "'A-1', " + S(Produkt("Hausratversicherung")) + ", 100, 19, 119");
    OpenEditor(vtId);

    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    SVertrag loaded, typed;
    bool found = false;
    CVertragsdatenService atB(b.db);
    ASSERT_EQ(atB.Load(vtId, loaded, &found), 0);
    typed = loaded;
    typed.versicherungsbeitrag = 110;
    typed.brutto = 130.9;
    ASSERT_EQ(atB.Update(vtId, typed, loaded, nullptr, nullptr, {}, {.nettoGetippt = true}), 0)
            << kvtest::Describe(b.db);

    kvtest::Ui(editor.get()).Type("netto", "120").Leave("netto").Type("bemerkung", "Rückruf");
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("brutto"), "142,80");
    EXPECT_EQ(PressExpectingBox("ok"),
              "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz geändert: „Beitrag "
              "Netto“.\nIhre Eingaben in diesen Feldern wurden nicht gespeichert; es gilt der Wert des anderen "
              "Arbeitsplatzes.");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("netto"), "110,00");
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("brutto"), "130,90");
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("bemerkung"), "Rückruf");
    EXPECT_EQ(Vertrag(vtId, "CAST(Versicherungsbeitrag AS INTEGER), CAST(ROUND(Brutto * 100) AS INTEGER), Bemerkung"),
              "110|13090|Rückruf");

    kvtest::ShownBoxes boxes;
    kvtest::Ui(editor.get()).Click("ok");
    EXPECT_EQ(boxes.seen, "");
    EXPECT_FALSE(editor->isVisible());
    b.db.Close();
}

// Workstation B changes the tax while this editor shows the contract; the gross this user types then is
// not stored: the box names B's tax beside it, the editor shows the stored contract, and OK closes it.
TEST_P(VersicherungsvertragDlgTest, AGrossPremiumTypedAgainstAPartChangedElsewhereIsNamedAndNotStored)
{
    const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto",
                              "'A-1', " + S(Produkt("Hausratversicherung")) + ", 100, 19, 119");
    OpenEditor(vtId);
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    SVertrag loaded;
    bool found = false;
    CVertragsdatenService atB(b.db);
    ASSERT_EQ(atB.Load(vtId, loaded, &found), 0);
    SVertrag typed = loaded;
    typed.steuer = 16;
    ASSERT_EQ(atB.Update(vtId, typed, loaded), 0) << kvtest::Describe(b.db);

    kvtest::Ui(editor.get()).Type("brutto", "125").Leave("brutto", "bemerkung");
    EXPECT_EQ(PressExpectingBox("ok"),
              "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz geändert: „Steuer in "
              "%“.\nIhre Eingaben in den Feldern, die damit zusammengehören, wurden deshalb nicht gespeichert: „Beitrag "
              "Brutto“; es gelten die Werte des anderen Arbeitsplatzes.");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("steuer") + " " + kvtest::Ui(editor.get()).Text("brutto"), "16 116,00");
    EXPECT_EQ(Vertrag(vtId, "Steuer, CAST(ROUND(Brutto * 100) AS INTEGER)"), "16|11600");

    kvtest::ShownBoxes boxes;
    kvtest::Ui(editor.get()).Click("ok");
    EXPECT_EQ(boxes.seen, "");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Vertrag(vtId, "Steuer, CAST(ROUND(Brutto * 100) AS INTEGER)"), "16|11600");
    b.db.Close();
}

// Both editors type the same gross premium, one of them also a new net premium: the gross is either
// side's figure, so nobody is told, in either order.
TEST_P(VersicherungsvertragDlgTest, TheSameGrossTypedInBothEditorsIsNoConflict)
{
    for (const bool netFirst : {true, false}) {
        SCOPED_TRACE(netFirst ? "the net's editor first" : "the net's editor second");
        const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto",
                                  "'A-1', " + S(Produkt("Hausratversicherung")) + ", 100, 19, 119");
        CVersicherungsvertragDlg a;
        CVersicherungsvertragDlg b;
        for (CVersicherungsvertragDlg* editor : {&a, &b}) {
            editor->m_nKdId = kdId;
            editor->m_nVtId = vtId;
            kvtest::ShowActive(editor);
        }
        const auto edit = [](CVersicherungsvertragDlg& editor, bool net) {
            if (net)
                kvtest::Ui(&editor).Type("netto", "110").Leave("netto");
            kvtest::Ui(&editor).Type("brutto", "150").Leave("brutto", "bemerkung");
        };
        edit(a, netFirst);
        kvtest::Ui(&a).Click("ok");
        ASSERT_FALSE(a.isVisible());
        edit(b, !netFirst);
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&b).Click("ok");
            EXPECT_EQ(boxes.seen, "");
        }
        EXPECT_FALSE(b.isVisible());
        EXPECT_EQ(Vertrag(vtId, "CAST(Versicherungsbeitrag AS INTEGER), CAST(ROUND(Brutto * 100) AS INTEGER)"), "110|15000");
        if (b.isVisible())
            b.reject();
    }
}

TEST_P(VersicherungsvertragDlgTest, GroupedAmountsAreStoredAsTheirValueAndShownGrouped)
{
    const int vtId = Contract("Vertragsnummer, iSpId", "'A-1', " + S(Produkt("Hausratversicherung")));
    OpenEditor(vtId);
    Set(editor.get(), "netto", "25.000");
    Set(editor.get(), "nachlass1", "2,5");
    Set(editor.get(), "steuer", "1.000");
    kvtest::Ui(editor.get()).Click("ok");
    ASSERT_FALSE(editor->isVisible());
    EXPECT_EQ(Vertrag(vtId, "CAST(Versicherungsbeitrag * 100 AS INTEGER), CAST(Nachlass1 * 10 AS INTEGER), Steuer"),
              "2500000|25|1000");

    OpenEditor(vtId);
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("netto"), "25.000,00");
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("nachlass1"), "2,50");
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("steuer"), "1.000");
    editor->reject();
}

TEST_P(VersicherungsvertragDlgTest, RefusedValuesKeepTheEditorOpenWithWhatWasTyped)
{
    const int vtId = Contract("Vertragsnummer, iSpId, VStId, Steuer, Beginn",
                              "'A-1', " + S(Produkt("Hausratversicherung")) + ", 2, 19, '2020-03-01'");
    const std::string before = Vertrag(vtId, "*");
    const struct {
        const char* field;
        const char* text;
        const char* message; // the box's text begins with it
    } cases[] = {
        {"status", "Unbekannt", "eingabeBox: Der Vertragsstatus „Unbekannt“ steht nicht in der Liste."},
        {"gesellschaft", "Niemand AG", "eingabeBox: Die Versicherungsgesellschaft „Niemand AG“ steht nicht"},
        {"steuer", "19,5", "eingabeBox: Die Steuer wird in ganzen Prozent angegeben."},
        {"steuer", "19.5", "eingabeBox: Der Punkt trennt nur Tausender"},
        {"netto", "1.5", "eingabeBox: Der Punkt trennt nur Tausender"},
        {"steuer", "abc", "eingabeBox: Feld \u201ESteuer in %\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 999999 ein."},
        {"netto", "zehn", "eingabeBox: Bitte geben Sie eine Zahl ein."},
        // A net whose gross (with the tax of 19 %) lies above the highest gross.
        {"netto", "9000000", "eingabeBox: Feld \u201EBeitrag Brutto\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 9999999 ein."},
        {"beginn", "31.12.1909", "eingabeBox: Bitte geben Sie für den Vertragsbeginn ein Datum zwischen"},
        {"ende", "02.01.2100", "eingabeBox: Bitte geben Sie für das Vertragsende ein Datum zwischen"},
        {"ende", "31.02.2020", "eingabeBox: Bitte geben Sie für das Vertragsende ein Datum zwischen"},
        // The contract begins on 01.03.2020.
        {"ende", "29.02.2020", "eingabeBox: Bitte geben Sie ein Datum zwischen 01.03.2020 und 01.01.2100 ein."},
    };
    for (const auto& c : cases) {
        OpenEditor(vtId);
        if (auto* list = editor->findChild<QComboBox*>(c.field))
            list->setEditText(c.text);
        else
            Set(editor.get(), c.field, c.text);
        for (const char* button : {"ok", "details"}) {
            const std::string seen = PressExpectingBox(button);
            EXPECT_EQ(seen.substr(0, std::string(c.message).size()), c.message) << c.field << " " << button;
            EXPECT_TRUE(editor->isVisible()) << c.field;
        }
        EXPECT_EQ(editor->findChild<QComboBox*>(c.field) ? List(editor.get(), c.field)->currentText().toStdString()
                                                         : kvtest::Ui(editor.get()).Text(c.field),
                  c.text);
        editor->reject();
    }
    EXPECT_EQ(Vertrag(vtId, "*"), before);
}

// A stub in place of a line's dialog: records what it was given, hands back a premium of its own.
struct SStub {
    std::vector<SLineDetailsRequest> received;
    double premium = 0.0;
    void Register(int lineCode)
    {
        linedialogs::Register(lineCode, [this](SLineDetailsRequest& request) {
            received.push_back(request);
            request.premium = premium;
        });
    }
};

// After a save the editor shows the contract as stored: workstation B set the tax to 0 meanwhile, this
// editor typed a net premium of 200 (and showed 238,00 with its 19 %); once "Details zeigen" has saved, it
// shows B's tax and the gross premium of the stored parts, and "OK" stores them as they are.
TEST_P(VersicherungsvertragDlgTest, AfterASaveTheEditorShowsTheStoredPartsAndTheirGrossPremium)
{
    SStub stub;
    stub.premium = 200;
    stub.Register(3);
    const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto",
                              "'RS-1', " + S(Produkt("Privathaftpflichtversicherung")) + ", 100, 19, 119");
    OpenEditor(vtId);
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    SVertrag loaded;
    bool found = false;
    CVertragsdatenService atB(b.db);
    ASSERT_EQ(atB.Load(vtId, loaded, &found), 0);
    SVertrag typed = loaded;
    typed.steuer = 0;
    ASSERT_EQ(atB.Update(vtId, typed, loaded), 0) << kvtest::Describe(b.db);

    kvtest::Ui(editor.get()).Type("netto", "200").Leave("netto");
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("brutto"), "238,00");
    kvtest::ShownBoxes boxes;
    kvtest::Ui(editor.get()).Click("details");
    ASSERT_EQ(stub.received.size(), 1u);
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("steuer") + " " + kvtest::Ui(editor.get()).Text("netto") + " " +
                  kvtest::Ui(editor.get()).Text("brutto"),
              "0 200,00 200,00");
    kvtest::Ui(editor.get()).Click("ok");
    EXPECT_EQ(boxes.seen, "");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Vertrag(vtId, "CAST(Versicherungsbeitrag AS INTEGER), Steuer, CAST(ROUND(Brutto * 100) AS INTEGER)"),
              "200|0|20000");
    b.db.Close();
}

// The gross premium and its parts are one group. B's editor saves first, C's (opened before) after it:
// changes of different parts merge without a box, and the gross is that of the stored parts; a gross one
// of them typed stays unless the other changed a part of it, and then nothing of the second's group is
// stored and he is told the other's fields and his own.
TEST_P(VersicherungsvertragDlgTest, TwoEditorsSaveTheGrossPremiumWithItsPartsAsOneGroup)
{
    using Action = std::function<void(QWidget*)>;
    const auto type = [](const char* field, const char* text) -> Action {
        return [field, text](QWidget* editor) { kvtest::Ui(editor).Type(field, text).Leave(field, "bemerkung"); };
    };
    const auto both = [](Action first, Action second) -> Action {
        return [first, second](QWidget* editor) {
            first(editor);
            second(editor);
        };
    };
    const struct {
        const char* name;
        const char* netto; // stored before both opened, with a tax of 19
        const char* brutto;
        Action byB;
        Action byC;
        const char* box; // C's
        const char* stored; // net | tax | gross, in cents
    } cases[] = {
        {"B the tax; C the net and a typed gross", "100", "119", type("steuer", "16"),
         both(type("netto", "200"), type("brutto", "300")),
         "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00e4ndert: "
         "\u201eSteuer in %\u201c.\nIhre Eingaben in den Feldern, die damit zusammengeh\u00f6ren, wurden deshalb "
         "nicht gespeichert: \u201eBeitrag Netto\u201c, \u201eBeitrag Brutto\u201c; es gelten die Werte des "
         "anderen Arbeitsplatzes.\n",
         "10000|16|11600"},
        {"B types the gross; C the net", "200", "238", type("brutto", "240"), type("netto", "300"),
         "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00e4ndert: "
         "\u201eBeitrag Brutto\u201c.\nIhre Eingaben in den Feldern, die damit zusammengeh\u00f6ren, wurden "
         "deshalb nicht gespeichert: \u201eBeitrag Netto\u201c; es gelten die Werte des anderen Arbeitsplatzes.\n",
         "20000|19|24000"},
        {"B the tax; C a net of a third cent", "100", "119", type("steuer", "16"), type("netto", "33,333"), "",
         "3333|16|3866"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto",
                                  "'A-1', " + S(Produkt("Hausratversicherung")) + ", " + c.netto + ", 19, " + c.brutto);
        CVersicherungsvertragDlg b;
        CVersicherungsvertragDlg cEditor;
        for (CVersicherungsvertragDlg* editor : {&b, &cEditor}) {
            editor->m_nKdId = kdId;
            editor->m_nVtId = vtId;
            kvtest::ShowActive(editor);
        }
        c.byB(&b);
        kvtest::Ui(&b).Click("ok");
        ASSERT_FALSE(b.isVisible());
        c.byC(&cEditor);
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&cEditor).Click("ok");
            EXPECT_EQ(boxes.seen, c.box);
        }
        EXPECT_EQ(Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), Steuer, "
                                "CAST(ROUND(Brutto * 100) AS INTEGER)"),
                  c.stored);
        if (cEditor.isVisible()) {
            // The editor shows the stored group.
            const std::string stored = c.stored;
            EXPECT_EQ(kvtest::Ui(&cEditor).Text("steuer"), stored.substr(stored.find('|') + 1, 2));
            cEditor.reject();
        }
    }
}

// The net premium that "Details zeigen" handed back is the line's: at OK it follows the line's row as
// stored then. Workstations B (this editor) and C have household contract HR-002 open in the editor and its
// details; B's line dialog stores its change first (total 150), C's after it (total 160), and whichever
// editor saves first, the contract's net is the row's 160 and nobody is told about "Beitrag Netto". Typed
// over afterwards, the net is the user's own over the premium his details left (150): C's change of that
// premium keeps it out, and B is told.
TEST_P(VersicherungsvertragDlgTest, TheNetPremiumTheDetailsHandBackFollowsTheLineRowAsStored)
{
    kvtest::SecondWorkstation c;
    ASSERT_TRUE(c.Open(db, user.pid, newUser.password));
    const struct SCase {
        const char* name;
        enum { Before, After, Never } c; // when C's editor saves
        const char* typed; // into "Beitrag Netto" after the details ("": nothing)
        const char* stored; // net | gross, in cents
        bool told;          // B's net, typed over the premium his details left, met C's change of it
    } cases[] = {
        {"B's OK first", SCase::After, "", "16000|19040", false},
        {"C's OK first", SCase::Before, "", "16000|19040", false},
        {"typed over", SCase::Never, "155", "13000|15470", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto, Zahlungsart",
                                  "'HR-002', " + S(Produkt("Hausratversicherung")) + ", 130, 19, 154.7, '1/1'");
        Insert("Hausrat", "iHsId", "iVtId, GesamtPraemie", S(vtId) + ", 130");
        const std::string row = "UPDATE Hausrat SET GesamtPraemie = %1 WHERE iVtId = " + S(vtId);
        const auto store = [&](const char* total) {
            ASSERT_TRUE(raw.Exec(QString::fromStdString(row).arg(total).toStdString()));
        };
        linedialogs::Register(2, [&](SLineDetailsRequest& request) {
            store("150"); // B's line dialog
            request.premium = 150;
            store("160"); // C's, opened before B's stored, after it
        });
        OpenEditor(vtId);
        SVertrag loaded;
        bool found = false;
        CVertragsdatenService atC(c.db);
        ASSERT_EQ(atC.Load(vtId, loaded, &found), 0);
        kvtest::ShownBoxes boxes;
        kvtest::Ui(editor.get()).Click("details");
        EXPECT_EQ(kvtest::Ui(editor.get()).Text("netto") + " " + kvtest::Ui(editor.get()).Text("brutto"), "150,00 178,50");
        if (*k.typed)
            kvtest::Ui(editor.get()).Type("netto", k.typed).Leave("netto", "bemerkung");
        SVertrag cNow = loaded;
        cNow.versicherungsbeitrag = 160;
        SEditConflicts cConflicts;
        const auto saveC = [&] {
            ASSERT_EQ(atC.Update(vtId, cNow, loaded, &cConflicts, nullptr, {}, {.nettoAusLinie = 2, .linienbeitrag = 160}), 0)
                << kvtest::Describe(c.db);
        };
        if (k.c == SCase::Before)
            saveC();
        kvtest::Ui(editor.get()).Click("ok");
        EXPECT_EQ(editor->isVisible(), k.told);
        if (k.told)
            editor->reject();
        if (k.c == SCase::After)
            saveC();
        EXPECT_EQ(boxes.seen, k.told ? "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz "
                                       "ge\u00E4ndert: \u201EGesamtbeitrag\u201C.\nIhre Eingaben in den Feldern, die damit "
                                       "zusammengeh\u00F6ren, wurden deshalb nicht gespeichert: \u201EBeitrag Netto\u201C; es "
                                       "gelten die Werte des anderen Arbeitsplatzes.\n"
                                     : "");
        EXPECT_EQ(cConflicts.Message(), "");
        EXPECT_EQ(Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), CAST(ROUND(Brutto * 100) AS INTEGER)"),
                  k.stored);
    }
    c.db.Close();
}

// The health line keeps no total: the net its details hand back is the sum of its stored contributions.
// Doctor 60 and dentist 40; C's details store the dentist 50 (C's editor holds 110), then B's, opened
// before, the doctor 90 (B's editor holds 130): the row gives 140, and in either order of the two OKs
// the contract's net is 140, without a box.
TEST_P(VersicherungsvertragDlgTest, TheHealthNetFollowsTheSumOfTheStoredContributions)
{
    kvtest::SecondWorkstation c;
    ASSERT_TRUE(c.Open(db, user.pid, newUser.password));
    for (const bool cFirst : {true, false}) {
        SCOPED_TRACE(cFirst ? "C's OK first" : "B's OK first");
        const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto, Zahlungsart",
                                  "'KV-1', " + S(Produkt("Krankenversicherung")) + ", 100, 0, 100, '1/1'");
        Insert("Krankheit", "iKrId", "iVtId, BeitragVPAArzt, BeitragVPAZahnarzt", S(vtId) + ", 60, 40");
        const std::string row = "UPDATE Krankheit SET %1 WHERE iVtId = " + S(vtId);
        linedialogs::Register(9, [&](SLineDetailsRequest& request) {
            ASSERT_TRUE(raw.Exec(QString::fromStdString(row).arg("BeitragVPAZahnarzt = 50").toStdString())); // C's
            ASSERT_TRUE(raw.Exec(QString::fromStdString(row).arg("BeitragVPAArzt = 90").toStdString()));      // B's
            request.premium = 130;
        });
        OpenEditor(vtId);
        SVertrag loaded;
        bool found = false;
        CVertragsdatenService atC(c.db);
        ASSERT_EQ(atC.Load(vtId, loaded, &found), 0);
        kvtest::ShownBoxes boxes;
        kvtest::Ui(editor.get()).Click("details");
        EXPECT_EQ(kvtest::Ui(editor.get()).Text("netto"), "130,00");
        SVertrag cNow = loaded;
        cNow.versicherungsbeitrag = 110;
        cNow.brutto = 110;
        SEditConflicts cConflicts;
        const auto saveC = [&] {
            ASSERT_EQ(atC.Update(vtId, cNow, loaded, &cConflicts, nullptr, {}, {.nettoAusLinie = 9, .linienbeitrag = 110}), 0)
                << kvtest::Describe(c.db);
        };
        if (cFirst)
            saveC();
        kvtest::Ui(editor.get()).Click("ok");
        EXPECT_FALSE(editor->isVisible());
        if (!cFirst)
            saveC();
        EXPECT_EQ(boxes.seen, "");
        EXPECT_EQ(cConflicts.Message(), "");
        EXPECT_EQ(Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), CAST(ROUND(Brutto * 100) AS INTEGER)"),
                  "14000|14000");
    }
    c.db.Close();
}

// Contributions that add up to 0 are the line's premium like any other: doctor 90 and dentist 40 (net 130);
// C's details set the doctor to 0 (C's editor holds 40), then B's the dentist to 0: B's editor shows 0, and
// in either order of the two OKs the contract's net and gross are 0, without a box.
TEST_P(VersicherungsvertragDlgTest, HealthContributionsAddingUpToZeroAreANetOfZero)
{
    kvtest::SecondWorkstation c;
    ASSERT_TRUE(c.Open(db, user.pid, newUser.password));
    for (const bool cFirst : {true, false}) {
        SCOPED_TRACE(cFirst ? "C's OK first" : "B's OK first");
        const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto, Zahlungsart",
                                  "'KV-2', " + S(Produkt("Krankenversicherung")) + ", 130, 0, 130, '1/1'");
        Insert("Krankheit", "iKrId", "iVtId, BeitragVPAArzt, BeitragVPAZahnarzt", S(vtId) + ", 90, 40");
        const std::string row = "UPDATE Krankheit SET %1 WHERE iVtId = " + S(vtId);
        linedialogs::Register(9, [&](SLineDetailsRequest& request) {
            ASSERT_TRUE(raw.Exec(QString::fromStdString(row).arg("BeitragVPAArzt = 0").toStdString()));     // C's
            ASSERT_TRUE(raw.Exec(QString::fromStdString(row).arg("BeitragVPAZahnarzt = 0").toStdString())); // B's
            request.premium = 0;
        });
        OpenEditor(vtId);
        SVertrag loaded;
        bool found = false;
        CVertragsdatenService atC(c.db);
        ASSERT_EQ(atC.Load(vtId, loaded, &found), 0);
        kvtest::ShownBoxes boxes;
        kvtest::Ui(editor.get()).Click("details");
        EXPECT_EQ(kvtest::Ui(editor.get()).Text("netto") + " " + kvtest::Ui(editor.get()).Text("brutto"), "0,00 0,00");
        SVertrag cNow = loaded;
        cNow.versicherungsbeitrag = 40;
        cNow.brutto = 40;
        SEditConflicts cConflicts;
        const auto saveC = [&] {
            ASSERT_EQ(atC.Update(vtId, cNow, loaded, &cConflicts, nullptr, {}, {.nettoAusLinie = 9, .linienbeitrag = 40}), 0)
                << kvtest::Describe(c.db);
        };
        if (cFirst)
            saveC();
        kvtest::Ui(editor.get()).Click("ok");
        EXPECT_FALSE(editor->isVisible());
        if (!cFirst)
            saveC();
        EXPECT_EQ(boxes.seen, "");
        EXPECT_EQ(cConflicts.Message(), "");
        EXPECT_EQ(Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), CAST(ROUND(Brutto * 100) AS INTEGER)"),
                  "0|0");
    }
    c.db.Close();
}

// Doctor 90, dentist 50, net and gross 140 with no tax. B's details set the doctor 50 (B's editor holds
// 100), C's, opened before, the dentist 90 (C's editor holds 180); this window is one of the two, the other
// workstation's editor saves on its own connection. Whichever OK comes first, the net is the stored
// contributions' 140 and so is the gross, and nobody is told of fields he did not type.
TEST_P(VersicherungsvertragDlgTest, TwoHealthDetailsChangingDifferentContributionsStoreTheirSumAsNetAndGross)
{
    kvtest::SecondWorkstation other;
    ASSERT_TRUE(other.Open(db, user.pid, newUser.password));
    for (const bool windowIsB : {true, false})
        for (const bool bFirst : {true, false}) {
            SCOPED_TRACE(std::string(windowIsB ? "the window is B" : "the window is C") +
                         (bFirst ? ", B's OK first" : ", C's OK first"));
            const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto, Zahlungsart",
                                      "'KV-3', " + S(Produkt("Krankenversicherung")) + ", 140, 0, 140, '1/1'");
            Insert("Krankheit", "iKrId", "iVtId, BeitragVPAArzt, BeitragVPAZahnarzt", S(vtId) + ", 90, 50");
            const std::string row = "UPDATE Krankheit SET %1 WHERE iVtId = " + S(vtId);
            const double windowHolds = windowIsB ? 100 : 180;
            const double otherHolds = windowIsB ? 180 : 100;
            linedialogs::Register(9, [&](SLineDetailsRequest& request) {
                // B's details store first, C's (opened before B's stored) after them.
                ASSERT_TRUE(raw.Exec(QString::fromStdString(row).arg("BeitragVPAArzt = 50").toStdString()));
                ASSERT_TRUE(raw.Exec(QString::fromStdString(row).arg("BeitragVPAZahnarzt = 90").toStdString()));
                request.premium = windowHolds;
            });
            OpenEditor(vtId);
            SVertrag loaded;
            bool found = false;
            CVertragsdatenService atOther(other.db);
            ASSERT_EQ(atOther.Load(vtId, loaded, &found), 0);
            kvtest::ShownBoxes boxes;
            kvtest::Ui(editor.get()).Click("details");
            const std::string shown = windowIsB ? "100,00" : "180,00";
            EXPECT_EQ(kvtest::Ui(editor.get()).Text("netto") + " " + kvtest::Ui(editor.get()).Text("brutto"),
                      shown + " " + shown);
            SVertrag otherNow = loaded;
            otherNow.versicherungsbeitrag = otherHolds;
            otherNow.brutto = otherHolds;
            SEditConflicts otherConflicts;
            const auto saveOther = [&] {
                ASSERT_EQ(atOther.Update(vtId, otherNow, loaded, &otherConflicts, nullptr, {},
                                         {.nettoAusLinie = 9, .linienbeitrag = otherHolds}),
                          0)
                    << kvtest::Describe(other.db);
            };
            if (windowIsB != bFirst)
                saveOther();
            kvtest::Ui(editor.get()).Click("ok");
            EXPECT_FALSE(editor->isVisible());
            if (windowIsB == bFirst)
                saveOther();
            EXPECT_EQ(boxes.seen, "");
            EXPECT_EQ(otherConflicts.Message(), "");
            EXPECT_EQ(Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), Steuer, "
                                    "CAST(ROUND(Brutto * 100) AS INTEGER)"),
                      "14000|0|14000");
            if (editor->isVisible())
                editor->reject();
        }
    other.db.Close();
}

// This editor's details store the liability premium 90 while workstation B types the net 85: the net is
// B's (typed over a part this user's dialog changed), and the box names B's net and says that this user's
// premium of the line is stored, not that something he typed was lost.
TEST_P(VersicherungsvertragDlgTest, ADetailsPremiumStoredBesideANetTypedElsewhereIsToldAsStored)
{
    const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto",
                              "'PH-1', " + S(Produkt("Privathaftpflichtversicherung")) + ", 80, 19, 95.2");
    Insert("Haftpflicht", "iHaId", "iVtId, Gesamtbeitrag", S(vtId) + ", 80");
    linedialogs::Register(3, [&](SLineDetailsRequest& request) {
        ASSERT_TRUE(raw.Exec("UPDATE Haftpflicht SET Gesamtbeitrag = 90 WHERE iVtId = " + S(vtId)));
        request.premium = 90;
    });
    OpenEditor(vtId);
    kvtest::Ui(editor.get()).Click("details");
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("netto"), "90,00");

    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    CVertragsdatenService atB(b.db);
    SVertrag loaded;
    bool found = false;
    ASSERT_EQ(atB.Load(vtId, loaded, &found), 0);
    SVertrag typed = loaded;
    typed.versicherungsbeitrag = 85;
    typed.brutto = 101.15;
    ASSERT_EQ(atB.Update(vtId, typed, loaded, nullptr, nullptr, {}, {.nettoGetippt = true}), 0)
            << kvtest::Describe(b.db);

    EXPECT_EQ(PressExpectingBox("ok"),
              "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: \u201EBeitrag "
              "Netto\u201C; es gelten die Werte des anderen Arbeitsplatzes.\nBereits gespeichert sind Ihre Eingaben in: "
              "\u201EGesamtbeitrag\u201C.");
    EXPECT_EQ(Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), CAST(ROUND(Brutto * 100) AS INTEGER)"),
              "8500|10115");
    EXPECT_EQ(Row("SELECT CAST(Gesamtbeitrag AS INTEGER) FROM Haftpflicht WHERE iVtId = " + S(vtId)), "90");
    if (editor->isVisible())
        editor->reject();
    b.db.Close();
}

// The box names the line's premium that this user's details stored as the line's window labels it.
TEST_P(VersicherungsvertragDlgTest, TheLinesPremiumIsNamedAsItsWindowLabelsIt)
{
    const struct {
        int lineCode;
        const char* produkt;
        const char* table;
        const char* key;
        const char* column; // the premium, or the one contribution of the health line
        const char* caption;
    } cases[] = {
        {1, "KFZ-Versicherung", "KFZ_Vertrag", "KfzId", "Gesamtbeitrag", "Gesamtbetrag"},
        {3, "Privathaftpflichtversicherung", "Haftpflicht", "iHaId", "Gesamtbeitrag", "Gesamtbeitrag"},
        {5, "Wohngeb\u00e4udeversicherung", "Wohngebaeude", "iWoId", "GesamtPraemie", "Gesamtpr\u00e4mie"},
        {7, "Kapitallebensversicherung", "Leben", "iLbId", "GesamtBeitrag", "Gesamt Beitrag"},
        {8, "Unfallversicherung", "Unfall", "iUfId", "GesamtPraemie", "Gesamtbeitrag  Netto"},
        {9, "Krankenversicherung", "Krankheit", "iKrId", "BeitragVPAArzt", "Gesamt Beitrag"},
    };
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto, Zahlungsart",
                                  "'X-1', " + S(Produkt(c.produkt)) + ", 80, 19, 95.2, '1/1'");
        Insert(c.table, c.key, std::string("iVtId, ") + c.column, S(vtId) + ", 80");
        linedialogs::Register(c.lineCode, [&](SLineDetailsRequest& request) {
            ASSERT_TRUE(raw.Exec(std::string("UPDATE ") + c.table + " SET " + c.column + " = 90 WHERE iVtId = " + S(vtId)));
            request.premium = 90;
        });
        OpenEditor(vtId);
        kvtest::Ui(editor.get()).Click("details");
        ASSERT_EQ(kvtest::Ui(editor.get()).Text("netto"), "90,00");

        CVertragsdatenService atB(b.db);
        SVertrag loaded;
        bool found = false;
        ASSERT_EQ(atB.Load(vtId, loaded, &found), 0);
        SVertrag typed = loaded;
        typed.versicherungsbeitrag = 85;
        typed.brutto = 101.15;
        ASSERT_EQ(atB.Update(vtId, typed, loaded, nullptr, nullptr, {}, {.nettoGetippt = true}), 0)
            << kvtest::Describe(b.db);

        EXPECT_EQ(PressExpectingBox("ok"),
                  "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: "
                  "\u201EBeitrag Netto\u201C; es gelten die Werte des anderen Arbeitsplatzes.\nBereits gespeichert sind "
                  "Ihre Eingaben in: \u201E" +
                      std::string(c.caption) + "\u201C.");
        if (editor->isVisible())
            editor->reject();
        linedialogs::Register(c.lineCode, nullptr);
    }
    b.db.Close();
}

// Workstation B types the net 105 over a net that C's editor has from the line (140) while C's details are
// open: C's change of the line's premium there is refused at the details' OK and told, nothing of it is
// stored, and the net stays B's 105. The other way round C's premium is stored, C's net follows it, and B's
// typed net is refused. For the health line (a contribution) and the liability line (its total).
TEST_P(VersicherungsvertragDlgTest, ADetailsPremiumChangedUnderANetTypedElsewhereIsRefusedAtTheDetailsOK)
{
    RegisterPersonalParts();
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    const struct {
        const char* product;
        const char* dialog;
        const char* table;
        const char* key;
        const char* seed;  // the line row's columns and values after iVtId: its premium 140
        const char* field; // what C types in the details
        const char* typed;
        const char* stored;  // the line's premium column(s) as seeded
        const char* changed; // and as C's details leave them
        const char* caption; // how the box names C's field
        const char* cNet;    // C's net from the premium he stored, in cents
    } lines[] = {
        {"Krankenversicherung", "CKrankenversicherungDlg", "Krankheit", "iKrId", "BeitragVPAArzt, BeitragVPBKur|90, 50",
         "beitragVPAArzt", "0", "90|50", "0|50", "Beim Arzt (VN / VP A, Beitrag in EUR)", "5000"},
        {"Privathaftpflichtversicherung", "CHaftpflichtversicherungDlg", "Haftpflicht", "iHaId", "GesamtBeitrag|140",
         "gesamtbeitrag", "200", "140", "200", "Gesamtbeitrag", "20000"},
    };
    // B's net stored before C opens the details (C's editor read the contract before it), while they are
    // open, or after C's details stored their premium.
    enum class EOrder { BeforeDetails, InDetails, After };
    for (const auto& line : lines)
        for (const EOrder order : {EOrder::BeforeDetails, EOrder::InDetails, EOrder::After}) {
            const bool bFirst = order != EOrder::After;
            SCOPED_TRACE(std::string(line.table) + (order == EOrder::BeforeDetails ? ", B's net before the details"
                                                    : bFirst                       ? ", B's net first"
                                                                                   : ", C's details first"));
            const int vtId = ContractAt140("D-1", line.product);
            const std::string seed = line.seed;
            const std::size_t bar = seed.find('|');
            const std::string columns = seed.substr(0, bar);
            Insert(line.table, line.key, "iVtId, " + columns, S(vtId) + ", " + seed.substr(bar + 1));
            const auto premium = [&] {
                std::string cells;
                std::size_t from = 0;
                for (std::size_t comma = 0; comma != std::string::npos; from = comma + 2) {
                    comma = columns.find(", ", from);
                    const std::string column = columns.substr(from, comma == std::string::npos ? comma : comma - from);
                    cells += (cells.empty() ? "" : "|") +
                             Scalar("SELECT CAST(ROUND(" + column + ") AS INTEGER) FROM " + line.table +
                                    " WHERE iVtId = " + S(vtId));
                }
                return cells;
            };
            SEditConflicts bConflicts;
            const auto saveB = NetTypedAt(b, vtId, &bConflicts);

            OpenEditor(vtId);
            if (order == EOrder::BeforeDetails)
                saveB();
            kvtest::ShownBoxes boxes;
            kvtest::WhenModal(
                [&](QWidget* modal) {
                    if (order == EOrder::InDetails)
                        saveB();
                    kvtest::Ui(modal).Type(line.field, line.typed).Leave(line.field);
                    kvtest::Ui(modal).Click("ok");
                    if (modal->isVisible()) // refused: the stored row is shown
                        kvtest::Ui(modal).Click("cancel");
                },
                line.dialog);
            kvtest::Ui(editor.get()).Click("details");
            if (bFirst) {
                EXPECT_NE(boxes.seen.find("konfliktBox"), std::string::npos) << boxes.seen;
                EXPECT_NE(boxes.seen.find(std::string("\u201E") + line.caption + "\u201C"), std::string::npos) << boxes.seen;
                EXPECT_NE(boxes.seen.find("\u201EBeitrag Netto\u201C"), std::string::npos) << boxes.seen;
                EXPECT_EQ(premium(), line.stored);
                EXPECT_EQ(kvtest::Ui(editor.get()).Text("netto"), "140,00");
            } else {
                EXPECT_EQ(boxes.seen, "");
                EXPECT_EQ(premium(), line.changed);
            }
            // The editor's OK takes the line's premium as the net: over B's typed net it is refused and told.
            boxes.seen.clear();
            kvtest::Ui(editor.get()).Click("ok");
            if (bFirst) {
                EXPECT_EQ(boxes.seen,
                          "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: "
                          "\u201EBeitrag Netto\u201C; es gelten die Werte des anderen Arbeitsplatzes.\n");
                editor->reject();
            } else {
                EXPECT_FALSE(editor->isVisible());
                EXPECT_EQ(boxes.seen, "");
                saveB();
            }
            EXPECT_EQ(bConflicts.Empty(), bFirst) << bConflicts.Message();
            EXPECT_EQ(Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), CAST(ROUND(Brutto * 100) AS INTEGER)"),
                      bFirst ? std::string("10500|10500") : std::string(line.cNet) + "|" + line.cNet);
        }
    b.db.Close();
}

// The life line's total counts the tariff panel's premium, which lies in the panel's own row. Workstation B
// types the net 105 while C's life details are open; C changes the panel's premium there: the details' OK is
// refused whole, the panel's row as much as the Leben row, so that the stored total stays its parts' (each
// tariff's panel; a contract with both rows, and one with none yet).
TEST_P(VersicherungsvertragDlgTest, ALifePanelPremiumChangedUnderANetTypedElsewhereIsRefusedWithTheLebenRow)
{
    RegisterPersonalParts();
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    const struct {
        const char* product;
        const char* table; // the tariff panel's
        const char* key;
    } tariffs[] = {
        {"Kapitallebensversicherung", "Kapital", "iKpId"},
        {"Risikolebensversicherung", "Risiko", "iRsId"},
        {"Rentenversicherung", "Rente", "iReId"},
    };
    for (const auto& tariff : tariffs)
        for (const bool rowsStored : {true, false}) {
            SCOPED_TRACE(std::string(tariff.table) + (rowsStored ? ", stored rows" : ", no rows yet"));
            const int vtId = ContractAt140("L-1", tariff.product);
            if (rowsStored) {
                const int lbId = Insert("Leben", "iLbId", "iVtId, BeitragZusatz, GesamtBeitrag", S(vtId) + ", 40, 140");
                Insert(tariff.table, tariff.key, "iVtId, iLbId, Beitrag", S(vtId) + ", " + S(lbId) + ", 100");
            }
            const std::string panelRows = std::string(" FROM ") + tariff.table + " WHERE iVtId = " + S(vtId);
            const auto stored = [&] {
                return Scalar("SELECT COUNT(*) FROM Leben WHERE iVtId = " + S(vtId)) + " " +
                       Scalar("SELECT COALESCE(CAST(SUM(GesamtBeitrag) AS INTEGER), 0) FROM Leben WHERE iVtId = " + S(vtId)) +
                       "|" + Scalar("SELECT COUNT(*)" + panelRows) + " " +
                       Scalar("SELECT COALESCE(CAST(SUM(Beitrag) AS INTEGER), 0)" + panelRows);
            };
            const std::string before = stored();

            OpenEditor(vtId);
            const auto saveB = NetTypedAt(b, vtId);
            kvtest::ShownBoxes boxes;
            kvtest::WhenModal(
                [&](QWidget* modal) {
                    saveB();
                    kvtest::Ui(modal).Type("beitrag", "200").Leave("beitrag");
                    kvtest::Ui(modal).Click("ok");
                    ASSERT_TRUE(modal->isVisible());
                    // Refused: stored rows are shown; a window that found none keeps what its user typed.
                    EXPECT_EQ(kvtest::Ui(modal).Text("beitrag") + " " + kvtest::Ui(modal).Text("gesamtBeitrag"),
                              rowsStored ? "100,00 140,00" : "200,00 200,00");
                    kvtest::Ui(modal).Click("cancel");
                },
                "CLebensversicherungDlg");
            kvtest::Ui(editor.get()).Click("details");
            EXPECT_EQ(boxes.seen,
                      "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: "
                      "\u201EBeitrag Netto\u201C.\nIhre Eingaben in den Feldern, die damit zusammengeh\u00F6ren, wurden "
                      "deshalb nicht gespeichert: "
                      "\u201EBeitrag (Vertragsdaten)\u201C; es gelten die Werte des "
                      "anderen Arbeitsplatzes.\n");
            EXPECT_EQ(stored(), before);
            editor->reject();
            EXPECT_EQ(Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER)"), "10500");
        }
    b.db.Close();
}

// Workstation B types the net 105 while C's household or building details are open and C changes a part
// there; the natural-hazard add-on's premium becomes 50, stored by C's add-on dialog or by another
// workstation's. C's details' OK is refused (his premium would move under B's net), and the line's total
// follows the add-on as stored all the same, so that it stays its parts'; B's net stays.
TEST_P(VersicherungsvertragDlgTest, ALineTotalFollowsTheAddOnAsStoredWhenTheDetailsAreRefused)
{
    RegisterPersonalParts();
    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    const struct {
        const char* product;
        const char* dialog;
        const char* table;
        const char* key;
        const char* columns; // the parts seeded beside the total 140 and the add-on's 30
        const char* values;
        const char* button;
        const char* part; // the part C changes: refused with the rest of his entries
        const char* captions; // how the windows name the total and the part (the box names the part alone)
        const char* stored;   // the part and the total after, in whole euros
    } lines[] = {
        {"Hausratversicherung", "CHausratversicherungDlg", "Hausrat", "iHsId", "HausratBeitrag, GlasBeitrag", "100, 10",
         "elementarschaeden", "GlasBeitrag", "Gesamtbeitrag|Haushalt-Glasversicherung (Jahres-Beitrag)", "10|160"},
        {"Wohngeb\u00e4udeversicherung", "CWohngebaeudeDlg", "Wohngebaeude", "iWoId", "PoolBeitrag", "110",
         "erweiterteElementar", "PoolBeitrag", "Gesamtpr\u00e4mie|Beitrag (Schwimmbecken)", "110|160"},
    };
    for (const auto& line : lines)
        for (const bool byC : {true, false})
            for (const bool netFirst : {true, false}) {
                SCOPED_TRACE(std::string(line.table) + (byC ? ", C's add-on" : ", another's add-on") +
                             (netFirst ? ", B's net first" : ", the add-on first"));
                const int vtId = ContractAt140("E-1", line.product);
                Insert(line.table, line.key, std::string("iVtId, ") + line.columns + ", GesamtPraemie",
                       S(vtId) + ", " + line.values + ", 140");
                const int elId = Insert("Elementar", "iElId", "iVtId, Beitrag", S(vtId) + ", 30");
                // C's add-on stored first moves the contract's net that nobody typed: B's net then comes too late.
                const bool bLate = byC && !netFirst;
                SEditConflicts bConflicts;
                const auto saveB = NetTypedAt(b, vtId, &bConflicts);

                OpenEditor(vtId);
                kvtest::ShownBoxes boxes;
                kvtest::WhenModal(
                    [&](QWidget* modal) {
                        if (netFirst)
                            saveB();
                        if (byC) {
                            kvtest::WhenModal(
                                [](QWidget* addOn) {
                                    kvtest::Ui(addOn).Type("beitrag", "50,00").Leave("beitrag");
                                    kvtest::Ui(addOn).Click("ok");
                                },
                                "CElementarschadenDlg");
                            kvtest::Ui(modal).Click(line.button);
                        } else {
                            ASSERT_EQ(CLineRowService("Elementar", b.db).Update(elId, {{"Beitrag", SRowValue::Double(50)}}), 0)
                                << kvtest::Describe(b.db);
                        }
                        if (!netFirst)
                            saveB();
                        std::string part = line.part;
                        part[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(part[0])));
                        kvtest::Ui(modal).Type(part.c_str(), "15").Leave(part.c_str());
                        kvtest::Ui(modal).Click("ok");
                        if (modal->isVisible())
                            kvtest::Ui(modal).Click("cancel");
                    },
                    line.dialog);
                kvtest::Ui(editor.get()).Click("details");
                if (bLate) {
                    EXPECT_FALSE(bConflicts.Empty());
                    EXPECT_EQ(boxes.seen, "");
                    editor->reject();
                    EXPECT_EQ(Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER)"),
                              Scalar(std::string("SELECT CAST(ROUND(GesamtPraemie * 100) AS INTEGER) FROM ") + line.table +
                                     " WHERE iVtId = " + S(vtId)));
                    continue;
                }
                const QStringList captions = QString::fromUtf8(line.captions).split('|');
                EXPECT_EQ(boxes.seen,
                          "konfliktBox: Die folgenden Felder wurden inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert: "
                          "\u201EBeitrag Netto\u201C.\nIhre Eingaben in den Feldern, die damit zusammengeh\u00F6ren, wurden "
                          "deshalb nicht gespeichert: \u201E" + captions[1].toStdString() +
                              "\u201C; es gelten die Werte des anderen Arbeitsplatzes.\n");
                EXPECT_EQ(Scalar("SELECT CAST(Beitrag AS INTEGER) FROM Elementar WHERE iVtId = " + S(vtId)) + "|" +
                              Scalar(std::string("SELECT CAST(") + line.part + " AS INTEGER) || '|' || " +
                                     "CAST(GesamtPraemie AS INTEGER) FROM " + line.table + " WHERE iVtId = " + S(vtId)),
                          std::string("50|") + line.stored);
                editor->reject();
                EXPECT_EQ(Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER)"), "10500");
            }
    b.db.Close();
}

// The add-on's dialog stores its premium (or deletes its row) at its own OK: the line's total follows it at
// once, whichever button then closes the household or building details; the editor takes the total as stored.
// A total its user typed stays.
TEST_P(VersicherungsvertragDlgTest, TheLineTotalFollowsTheAddOnAtOnceWhicheverButtonClosesTheDetails)
{
    RegisterPersonalParts();
    const struct {
        const char* product;
        const char* dialog;
        const char* table;
        const char* key;
        const char* columns; // the parts seeded beside the total and the add-on's 30
        const char* values;
        const char* button;
    } lines[] = {
        {"Hausratversicherung", "CHausratversicherungDlg", "Hausrat", "iHsId", "HausratBeitrag, GlasBeitrag", "100, 10",
         "elementarschaeden"},
        {"Wohngeb\u00e4udeversicherung", "CWohngebaeudeDlg", "Wohngebaeude", "iWoId", "PoolBeitrag", "110",
         "erweiterteElementar"},
    };
    const struct {
        const char* name;
        const char* total;   // as stored before: 140 is its parts'
        bool deleteAddOn;    // "Löschen" in the add-on's dialog, else its premium 50
        const char* closeBy; // the details' button
        const char* after;   // the total as stored after, in whole euros
        bool typed = false;  // the stored total is marked typed
    } cases[] = {
        {"add-on 50, cancelled", "140", false, "cancel", "160"},
        {"add-on 50, OK", "140", false, "ok", "160"},
        {"add-on deleted, cancelled", "140", true, "cancel", "110"},
        {"a typed total, cancelled", "150", false, "cancel", "150", true},
    };
    for (const auto& line : lines)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(line.table) + ", " + c.name);
            const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto, Zahlungsart",
                                      "'E-2', " + S(Produkt(line.product)) + ", " + c.total + ", 0, " + c.total +
                                          ", '1/1'");
            Insert(line.table, line.key, std::string("iVtId, ") + line.columns + ", GesamtPraemie, GesamtPraemieGetippt",
                   S(vtId) + ", " + line.values + ", " + c.total + (c.typed ? ", 1" : ", 0"));
            Insert("Elementar", "iElId", "iVtId, Beitrag", S(vtId) + ", 30");
            OpenEditor(vtId);
            kvtest::ShownBoxes boxes;
            kvtest::WhenModal(
                [&](QWidget* modal) {
                    kvtest::WhenModal(
                        [&](QWidget* addOn) {
                            if (c.deleteAddOn) {
                                kvtest::Ui(addOn).Click("loeschen");
                                return;
                            }
                            kvtest::Ui(addOn).Type("beitrag", "50,00").Leave("beitrag");
                            kvtest::Ui(addOn).Click("ok");
                        },
                        "CElementarschadenDlg");
                    kvtest::Ui(modal).Click(line.button);
                    kvtest::Ui(modal).Click(c.closeBy);
                },
                line.dialog);
            kvtest::Ui(editor.get()).Click("details");
            EXPECT_EQ(Scalar(std::string("SELECT CAST(GesamtPraemie AS INTEGER) FROM ") + line.table +
                             " WHERE iVtId = " + S(vtId)),
                      c.after);
            EXPECT_EQ(kvtest::Ui(editor.get()).Text("netto"), std::string(c.after) + ",00");
            EXPECT_EQ(boxes.seen, "");
            editor->reject();
        }
}

// A stored add-on moves the line's total and, with it, the contract's net and gross that nobody typed, in
// the same transaction: "Abbrechen" in the details and then in the editor leaves the contract at the line's
// total. The next details show that total and store it, never the editor's older net as a typed total.
TEST_P(VersicherungsvertragDlgTest, AnAddOnStoredInTheDetailsMovesTheContractWhicheverButtonClosesTheEditor)
{
    RegisterPersonalParts();
    const int vtId = ContractAt140("E-3", "Hausratversicherung");
    Insert("Hausrat", "iHsId", "iVtId, HausratBeitrag, GlasBeitrag, GesamtPraemie", S(vtId) + ", 100, 10, 140");
    Insert("Elementar", "iElId", "iVtId, Beitrag", S(vtId) + ", 30");
    const auto stored = [&] {
        return Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), CAST(ROUND(Brutto * 100) AS INTEGER)") +
               "|" + Scalar("SELECT CAST(ROUND(GesamtPraemie * 100) AS INTEGER) FROM Hausrat WHERE iVtId = " + S(vtId));
    };
    kvtest::ShownBoxes boxes;
    OpenEditor(vtId);
    kvtest::WhenModal(
        [&](QWidget* modal) {
            kvtest::WhenModal(
                [](QWidget* addOn) {
                    kvtest::Ui(addOn).Type("beitrag", "50,00").Leave("beitrag");
                    kvtest::Ui(addOn).Click("ok");
                },
                "CElementarschadenDlg");
            kvtest::Ui(modal).Click("elementarschaeden");
            kvtest::Ui(modal).Click("cancel");
        },
        "CHausratversicherungDlg");
    kvtest::Ui(editor.get()).Click("details");
    kvtest::Ui(editor.get()).Click("abbrechen");
    EXPECT_EQ(stored(), "16000|16000|16000");

    OpenEditor(vtId);
    kvtest::WhenModal(
        [&](QWidget* modal) {
            EXPECT_EQ(kvtest::Ui(modal).Text("gesamtPraemie"), "160,00");
            kvtest::Ui(modal).Click("ok");
        },
        "CHausratversicherungDlg");
    kvtest::Ui(editor.get()).Click("details");
    kvtest::Ui(editor.get()).Click("ok");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(stored(), "16000|16000|16000");
    EXPECT_EQ(boxes.seen, "");
}

// The editor takes back the line's premium as the details' save left the row, not as the dialog showed it:
// another workstation set the dentist's contribution to 0 while C's health details were open and showed it
// as 50; C's doctor 0 is merged with it, and C's editor shows and stores the net 0.
TEST_P(VersicherungsvertragDlgTest, TheEditorTakesThePremiumAsTheDetailsSaveLeftTheRow)
{
    RegisterPersonalParts();
    const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer, Brutto, Zahlungsart",
                              "'D-2', " + S(Produkt("Krankenversicherung")) + ", 140, 0, 140, '1/1'");
    Insert("Krankheit", "iKrId", "iVtId, BeitragVPAArzt, BeitragVPAZahnarzt", S(vtId) + ", 90, 50");
    OpenEditor(vtId);
    kvtest::ShownBoxes boxes;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            ASSERT_TRUE(raw.Exec("UPDATE Krankheit SET BeitragVPAZahnarzt = 0 WHERE iVtId = " + S(vtId)));
            kvtest::Ui(modal).Type("beitragVPAArzt", "0").Leave("beitragVPAArzt");
            EXPECT_EQ(kvtest::Ui(modal).Text("gesamtBeitrag"), "50,00");
            kvtest::Ui(modal).Click("ok");
        },
        "CKrankenversicherungDlg");
    kvtest::Ui(editor.get()).Click("details");
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("netto"), "0,00");
    kvtest::Ui(editor.get()).Click("ok");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(boxes.seen, "");
    EXPECT_EQ(Vertrag(vtId, "CAST(ROUND(Versicherungsbeitrag * 100) AS INTEGER), CAST(ROUND(Brutto * 100) AS INTEGER)"),
              "0|0");
}

TEST_P(VersicherungsvertragDlgTest, DetailsZeigenSavesAndOpensTheDialogOfTheProductsLine)
{
    SStub stub;
    stub.premium = 80;
    stub.Register(3);
    stub.Register(6);
    const int vtId = Contract("Vertragsnummer, iSpId, Versicherungsbeitrag, Steuer",
                              "'RS-1', " + S(Produkt("Privathaftpflichtversicherung")) + ", 100, 19");
    OpenEditor(vtId);
    Set(editor.get(), "bemerkung", "vor den Details");
    kvtest::Ui(editor.get()).Click("details");
    ASSERT_EQ(stub.received.size(), 1u);
    const SLineDetailsRequest& got = stub.received[0];
    EXPECT_EQ(got.lineCode, 3);
    EXPECT_EQ(got.vtId, vtId);
    EXPECT_EQ(got.kdId, kdId);
    EXPECT_EQ(got.kundennr + " " + got.versnummer, "4711 RS-1");
    EXPECT_EQ(got.premium, 100.0);
    // Saved before, and the premium that came back is the net premium, the gross one computed from it.
    EXPECT_EQ(Vertrag(vtId, "Bemerkung"), "vor den Details");
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("netto") + " " + kvtest::Ui(editor.get()).Text("brutto"), "80,00 95,20");
    EXPECT_TRUE(editor->isVisible());
    editor->reject();
    EXPECT_TRUE(editor->HasStored());

    // A new contract is inserted first: the line dialog gets its key.
    OpenEditor(-1);
    kvtest::Ui(editor.get()).Choose("sparte", "Schutzbrief");
    kvtest::Ui(editor.get()).Click("details");
    ASSERT_EQ(stub.received.size(), 2u);
    EXPECT_GT(stub.received[1].vtId, 0);
    EXPECT_EQ(stub.received[1].vtId, editor->m_nVtId);
    EXPECT_EQ(Vertrag(editor->m_nVtId, "KdId"), S(kdId));
    EXPECT_TRUE(kvtest::Child<QPushButton>(editor.get(), "loeschen")->isEnabled());
    editor->reject();
}

TEST_P(VersicherungsvertragDlgTest, LinesWithoutADialogSaySoAfterSaving)
{
    linedialogs::Register(3, nullptr);
    const struct {
        int code;
        const char* shown; // "name: text" of the box or stand-in
    } cases[] = {
        {0, "detailBox: Zu dieser Vertragsart wurde kein Detail zugeordnet"},
        {10, "detailBox: Zu dieser Vertragsart wurde kein Detail zugeordnet"},
        {3, "CDetailDlg: Diese Funktion ist noch nicht verfügbar."},
    };
    for (const auto& c : cases) {
        const std::string name = "Sparte " + S(c.code);
        Insert("Produkte", "iSpId", "Produkt, iDtId", SqlLiteral(name) + ", " + S(c.code));
        OpenEditor(-1);
        kvtest::Ui(editor.get()).Choose("sparte", ToQ(name));
        std::string seen;
        kvtest::WhenModal(
            [&seen](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    seen = box->objectName().toStdString() + ": " + box->text().toStdString();
                    box->button(QMessageBox::Ok)->click();
                } else {
                    seen = modal->objectName().toStdString() + ": " +
                           kvtest::Child<QLabel>(modal, "notice")->text().toStdString();
                    kvtest::Click(kvtest::Child<QPushButton>(modal, "ok"));
                }
            });
        kvtest::Ui(editor.get()).Click("details");
        EXPECT_EQ(seen, c.shown);
        EXPECT_GT(editor->m_nVtId, 0) << c.code;
        EXPECT_EQ(Count("Vertragsdaten WHERE VtId = " + S(editor->m_nVtId)), "1");
        editor->reject();
    }
}

TEST_P(VersicherungsvertragDlgTest, AFailedSaveOpensNoLineDialog)
{
    SStub stub;
    stub.Register(4);
    const int vtId = Contract("Vertragsnummer, iSpId", "'RS-1', " + S(Produkt("Rechtsschutzversicherung")));
    OpenEditor(-1);
    std::unique_ptr<CVersicherungsvertragDlg> neu = std::move(editor);
    kvtest::Ui(neu.get()).Choose("sparte", "Rechtsschutzversicherung");
    OpenEditor(vtId);
    ASSERT_TRUE(raw.Exec("DROP TABLE Vertragsdaten")) << raw.LastError();
    Set(editor.get(), "bemerkung", "getippt");
    EXPECT_EQ(PressExpectingBox("details"),
              "tableErrorBox: Tabelle konnte nicht aktualisiert werden:\nTabelle: Vertragsdaten");
    EXPECT_TRUE(stub.received.empty());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("bemerkung"), "getippt");
    EXPECT_FALSE(editor->HasStored());
    editor->reject();

    // A new contract that cannot be inserted has no key for a line row: no line dialog either.
    editor = std::move(neu);
    EXPECT_EQ(PressExpectingBox("details"),
              "tableErrorBox: Es konnten keine neuen Daten eingetragen werden\nTabelle: Vertragsdaten");
    EXPECT_TRUE(stub.received.empty());
    EXPECT_EQ(editor->m_nVtId, -1);
    EXPECT_FALSE(editor->HasStored());
    editor->reject();
}

// The product of a new contract is fixed once its line dialog has stored a row of it: another product would
// leave that row under the wrong line. Without a row the choice stays open.
TEST_P(VersicherungsvertragDlgTest, TheProductIsFixedOnceTheLineStoredARow)
{
    for (const bool storesRow : {true, false}) {
        SCOPED_TRACE(storesRow ? "row stored" : "no row");
        linedialogs::Register(6, [this, storesRow](SLineDetailsRequest& request) {
            if (storesRow)
                Insert("Schutzbrief", "iShId", "iVtId", S(request.vtId));
        });
        OpenEditor(-1);
        kvtest::Ui(editor.get()).Choose("sparte", "Schutzbrief");
        kvtest::Ui(editor.get()).Click("details");
        ASSERT_GT(editor->m_nVtId, 0);
        EXPECT_EQ(List(editor.get(), "sparte")->isEnabled(), !storesRow);
        EXPECT_EQ(List(editor.get(), "sparte")->currentText().toStdString(), "Schutzbrief");
        editor->reject();
    }
}

// Another workstation deletes the contract while its editor is open: a save, whether it changes something
// or not, says so, stores nothing, opens no line dialog and closes the editor, which hands the list -9.
TEST_P(VersicherungsvertragDlgTest, ASaveOfAContractDeletedMeanwhileSaysSoAndCloses)
{
    SStub stub;
    stub.Register(4);
    const struct {
        const char* button;
        const char* bemerkung; // nullptr: nothing changed
    } cases[] = {{"ok", "geändert"}, {"ok", nullptr}, {"details", "geändert"}, {"details", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.bemerkung ? " after a change" : " without a change"));
        const int vtId = Contract("Vertragsnummer, iSpId", "'RS-1', " + S(Produkt("Rechtsschutzversicherung")));
        OpenEditor(vtId);
        if (c.bemerkung)
            Set(editor.get(), "bemerkung", QString::fromUtf8(c.bemerkung));
        ASSERT_TRUE(raw.Exec("DELETE FROM Vertragsdaten WHERE VtId = " + S(vtId)));
        EXPECT_EQ(PressExpectingBox(c.button), "hinweisBox: Der Vertrag wurde inzwischen gelöscht.");
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_EQ(editor->m_nVtId, -9);
        EXPECT_EQ(Count("Vertragsdaten WHERE VtId = " + S(vtId)), "0");
    }
    EXPECT_TRUE(stub.received.empty());
}

// Another workstation deletes the customer while this one types a new contract of his: OK stores no
// contract, says so and closes the editor.
TEST_P(VersicherungsvertragDlgTest, ANewContractOfACustomerDeletedElsewhereIsNotStored)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    OpenEditor(-1);
    kvtest::Ui(editor.get()).Choose("sparte", "Hausratversicherung");
    CString unread;
    ASSERT_EQ(CKundenService(workstation2.db).DeleteKunde(kdId, &unread), 0) << kvtest::Describe(workstation2.db);
    const std::string before = Count("Vertragsdaten");
    EXPECT_EQ(PressExpectingBox("ok"), "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_EQ(Count("Vertragsdaten"), before);
    workstation2.db.Close();
}

// Another workstation deletes the customer with his contracts while this one edits one of them: a save,
// whether it changes something or not, says that the customer is gone, stores nothing and closes the
// editor, and the customer's window closes with him.
TEST_P(VersicherungsvertragDlgTest, ASaveOfAContractWhoseCustomerWasDeletedMeanwhileSaysSoAndClosesHisWindow)
{
    for (const char* bemerkung : {"geändert", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(bemerkung ? "after a change" : "without a change");
        int gerd = 0;
        kdId = Customer("Gerd", "Gelöscht", bemerkung ? "901" : "902", 0, &gerd);
        const int vtId = Contract("Vertragsnummer, iSpId", "'RS-1', " + S(Produkt("Rechtsschutzversicherung")));
        OpenEditor(vtId);
        if (bemerkung)
            Set(editor.get(), "bemerkung", QString::fromUtf8(bemerkung));
        kvtest::SecondWorkstation workstation2;
        ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
        CString unread;
        ASSERT_EQ(CKundenService(workstation2.db).DeleteKunde(kdId, &unread), 0) << kvtest::Describe(workstation2.db);
        workstation2.db.Close();
        ASSERT_EQ(Count("Vertragsdaten WHERE VtId = " + S(vtId)), "0");
        QSignalSpy closing(&AppEvents(), &CAppEvents::KundeAnderswoGeloescht);
        EXPECT_EQ(PressExpectingBox("ok"),
                  "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->m_nVtId, -9);
        ASSERT_EQ(closing.count(), 1);
        EXPECT_EQ(closing.at(0).at(0).toInt(), kdId);
        EXPECT_EQ(Count("Vertragsdaten WHERE VtId = " + S(vtId)), "0");
    }
}

TEST_P(VersicherungsvertragDlgTest, LebenVarianteFollowsTheProductsName)
{
    // The life line gets no premium in and gives its total back.
    SStub stub;
    stub.premium = 42.5;
    stub.Register(7);
    OpenEditor(Contract("Vertragsnummer, iSpId, Versicherungsbeitrag",
                        "'L-1', " + S(Produkt("Rentenversicherung")) + ", 100"));
    kvtest::Ui(editor.get()).Click("details");
    ASSERT_EQ(stub.received.size(), 1u);
    EXPECT_EQ(stub.received[0].premium, 0.0);
    EXPECT_EQ(stub.received[0].lebenVariante, 3);
    EXPECT_EQ(kvtest::Ui(editor.get()).Text("netto"), "42,50");
    editor->reject();
}

TEST_P(VersicherungsvertragDlgTest, LoeschenDeletesTheContractWithEveryLineRow)
{
    const int vtId = Contract("Vertragsnummer, iSpId", "'A-1', " + S(Produkt("KFZ-Versicherung")));
    const int other = Contract("Vertragsnummer", "'B-2'");
    LineRows(vtId);
    LineRows(other);
    OpenEditor(vtId);
    kvtest::Ui(editor.get()).Click("loeschen");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(editor->m_nVtId, -9);
    EXPECT_EQ(Count("Vertragsdaten WHERE VtId = " + S(vtId)), "0");
    EXPECT_EQ(LineRowCount(vtId), 0);
    EXPECT_EQ(LineRowCount(other), static_cast<int>(kContractLineTables.size()));
}

TEST_P(VersicherungsvertragDlgTest, ADeleteThatFailsHalfwayDeletesNothing)
{
    const int vtId = Contract("Vertragsnummer, iSpId", "'A-1', " + S(Produkt("KFZ-Versicherung")));
    LineRows(vtId);
    const std::string last = kContractLineTables.back().table;
    OpenEditor(vtId);
    ASSERT_TRUE(raw.Exec("DROP TABLE " + last)) << raw.LastError();
    EXPECT_EQ(PressExpectingBox("loeschen"), "tableErrorBox: Tabelle konnte nicht gelöscht werden\nTabelle: " + last);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->m_nVtId, vtId);
    EXPECT_EQ(Count("Vertragsdaten WHERE VtId = " + S(vtId)), "1");
    int remaining = 0;
    for (const SContractLineTable& line : kContractLineTables)
        if (line.table != last)
            remaining += std::stoi(Count(std::string(line.table) + " WHERE iVtId = " + S(vtId)));
    EXPECT_EQ(remaining, static_cast<int>(kContractLineTables.size()) - 1);
    editor->reject();
}

KALVOR_INSTANTIATE_ENGINES(VersicherungsvertragDlgTest);

} // namespace
