// The natural-hazard add-on on both engines, run as the property dialogs run it: a new row with every
// column, the stored customer number and property that win over the opener's, the answers a "Nein"
// empties, the dates' range, a failed save that hands back nothing, and "Löschen".
#include "kalvor/contracts/ElementarschadenRun.h"

#include "fixtures/LineDialogsFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QDate>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Index -1 of this list means nothing is chosen, while index 0 is its blank entry. The tests
// compare the index because both would read as blank text.
QComboBox* RueckstArt(QWidget* dialog)
{
    return kvtest::Child<QComboBox>(dialog, "rueckstArt");
}

// Each test gets a contract without a natural-hazard row. A test that needs a stored row inserts
// it itself, then runs the add-on on the contract's id and reads the table back.
class ElementarschadenDlgTest : public contractstest::LineDialogTest {
protected:
    void SetUp() override
    {
        LineDialogTest::SetUp();
        m_nVtId = Vertrag({.vertragsnummer = std::string("WG-1")});
    }

    // Builds what the opener hands over. The customer number differs from the K-ALT that a test
    // stores, so the field shows which side won. The premium of -1 is a marker: a run that hands
    // nothing back leaves it, a deletion turns it into 0 and a save into the stored amount.
    SElementarschadenRequest Request() const
    {
        SElementarschadenRequest request;
        request.vtId = m_nVtId;
        request.kundennr = "K-NEU";
        request.versnummer = "WG-1";
        request.grundstueck = "Weg 1,D,12345,Ort";
        request.beitrag = -1.0;
        return request;
    }

    // Runs the add-on with action on its window.
    EElementarschadenResult Run(SElementarschadenRequest& request, std::function<void(QWidget*)> action)
    {
        // The action has to be registered first, because the next call returns only after the
        // dialog has ended. So every action must end the dialog itself, with OK, cancel or the
        // delete button.
        kvtest::WhenModal(std::move(action), "CElementarschadenDlg");
        return RunElementarschaden(request);
    }

    // Hides the base method of the same name, hence the qualified call. The result joins the
    // columns with "|" and writes NULL as <NULL>, which keeps it apart from an empty text.
    std::string Stored(const std::string& columns) { return LineDialogTest::Stored("Elementar", columns, m_nVtId); }

    int m_nVtId = 0;
};

TEST_P(ElementarschadenDlgTest, NewRowStartsTodayAndStoresEveryColumn)
{
    SElementarschadenRequest request = Request();
    const std::string today = QDate::currentDate().toString("dd.MM.yyyy").toStdString();
    const auto result = Run(request, [&](QWidget* dialog) {
        // Without a stored row there is nothing to delete.
        EXPECT_FALSE(kvtest::Child<QPushButton>(dialog, "loeschen")->isEnabled());
        EXPECT_EQ(kvtest::Ui(dialog).Text("antrag"), today);
        EXPECT_EQ(kvtest::Ui(dialog).Text("beginn"), today);
        EXPECT_EQ(RueckstArt(dialog)->currentIndex(), -1);
        EXPECT_EQ(kvtest::Ui(dialog).Text("grundStueck"), "Weg 1,D,12345,Ort");
        EXPECT_EQ(kvtest::Ui(dialog).Text("versnummer2"), "WG-1");
        EXPECT_TRUE(kvtest::Ui(dialog).Edit("versnummer2")->isReadOnly());
        kvtest::Ui(dialog).Click("vorSchadenJa");
        kvtest::Ui(dialog).Type("vorGefahr", "Hagel").Leave("vorGefahr");
        // Text after the number is dropped on the way to the column: "2 Schäden" is stored as 2
        // and shown as 2 when the dialog opens again.
        kvtest::Ui(dialog).Type("vorAnzahl", "2 Schäden").Leave("vorAnzahl");
        kvtest::Ui(dialog).Type("vorEuro", "1500").Leave("vorEuro");
        kvtest::Ui(dialog).Click("ersatz");
        kvtest::Ui(dialog).Type("schaden", "Gebäude und Inhalt").Leave("schaden");
        kvtest::Ui(dialog).Type("beginn", "01.02.2027").Leave("beginn");
        kvtest::Ui(dialog).Click("ueberschwJa");
        kvtest::Ui(dialog).Type("ueberschwText1", "Bach").Leave("ueberschwText1");
        kvtest::Ui(dialog).Type("ueberschwText2", "100 m entfernt").Leave("ueberschwText2");
        kvtest::Ui(dialog).Click("erdfallNein");
        kvtest::Ui(dialog).Click("lawineNein");
        kvtest::Ui(dialog).Click("rueckstJa");
        RueckstArt(dialog)->setCurrentIndex(0); // the blank entry
        kvtest::Ui(dialog).Type("rueckstText", "Klappe").Leave("rueckstText");
        // Typed with a decimal comma and half a cent too many: 84,915 becomes 84.92, both in the
        // row and in the request.
        kvtest::Ui(dialog).Type("beitrag", "84,915").Leave("beitrag");
        kvtest::Ui(dialog).Click("ok");
    });

    ASSERT_EQ(result, EElementarschadenResult::Saved);
    EXPECT_DOUBLE_EQ(request.beitrag, 84.92);
    EXPECT_EQ(Count("Elementar"), "1");
    EXPECT_EQ(Stored("Kundennr, Versnummer, GrundStueck, VorSchadenJa, VorSchadenNein, VorGefahr, VorAnzahl, Neu, "
                     "Ersatz, Schaden"),
              "K-NEU|WG-1|Weg 1,D,12345,Ort|1|0|Hagel|2|0|1|Gebäude und Inhalt");
    // The snow question was left unanswered, so both of its columns are 0; an answered one has a
    // single 1. The blank list entry is stored as one space, not as NULL.
    EXPECT_EQ(Stored("UeberschwJa, UeberschwText1, UeberschwText2, ErdfallJa, ErdfallNein, ErdfallText1, LawineNein, "
                     "SchneeJa, SchneeNein, RueckstJa, RueckstArt, RueckstText"),
              "1|Bach|100 m entfernt|0|1|<NULL>|1|0|0|1| |Klappe");
    EXPECT_EQ(Stored("Beitrag"), "84.92");
    // Only the date is compared; whatever time follows it is cut off.
    EXPECT_EQ(Stored("Beginn").substr(0, 10), "2027-02-01");

    // Reopened: the blank entry again, the stored dates.
    SElementarschadenRequest again = Request();
    Run(again, [](QWidget* dialog) {
        // The stored space selects the blank entry again. An index of -1 here would mean that the
        // choice was lost.
        EXPECT_EQ(RueckstArt(dialog)->currentIndex(), 0);
        EXPECT_EQ(kvtest::Ui(dialog).Text("beginn"), "01.02.2027");
        EXPECT_EQ(kvtest::Ui(dialog).Text("vorAnzahl"), "2");
        kvtest::Ui(dialog).Click("cancel");
    });
}

// The hazard questions wrap and are read whole, to their last line.
TEST_P(ElementarschadenDlgTest, TheQuestionsAreShownWholeOnTheScreen)
{
    SElementarschadenRequest request = Request();
    // Counts the labels checked. If the wording changed and no label matched, the loop alone would
    // pass without having checked anything.
    int questions = 0;
    Run(request, [&](QWidget* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text().startsWith("Sind Vorkehrungen gegen")) {
                SCOPED_TRACE(label->text().toStdString());
                kvtest::ExpectTextWhole(label);
                ++questions;
            }
        kvtest::Ui(dialog).Click("cancel");
    });
    EXPECT_EQ(questions, 2);
}

TEST_P(ElementarschadenDlgTest, StoredNumberAndPropertyWinTheOpenersPolicyNumberStays)
{
    // GrundStueck and Antrag are left out and so are NULL, which lets the test see whether the
    // dialog fills them from the request or with today's date.
    Insert("Elementar", "iElId", "iVtId, Kundennr, Versnummer, Beitrag",
           std::to_string(m_nVtId) + ", 'K-ALT', 'ALT-1', 30");
    SElementarschadenRequest request = Request();
    const auto result = Run(request, [](QWidget* dialog) {
        EXPECT_EQ(kvtest::Ui(dialog).Text("kundennr"), "K-ALT");
        EXPECT_EQ(kvtest::Ui(dialog).Text("versnummer"), "WG-1");
        EXPECT_EQ(kvtest::Ui(dialog).Text("versnummer2"), "WG-1");
        // Stored NULL: the field shows empty, not the opener's text.
        EXPECT_EQ(kvtest::Ui(dialog).Text("grundStueck"), "");
        // No date was stored: none is invented.
        EXPECT_EQ(kvtest::Ui(dialog).Text("antrag"), "");
        kvtest::Ui(dialog).Click("ok");
    });
    ASSERT_EQ(result, EElementarschadenResult::Saved);
    // Nobody typed a premium: the 30 comes from the stored row and replaces the marker of -1.
    EXPECT_DOUBLE_EQ(request.beitrag, 30.0);
    // OK without typing replaces ALT-1 by the opener's WG-1 and leaves the NULL columns NULL.
    EXPECT_EQ(Stored("Kundennr, Versnummer, GrundStueck, Antrag"), "K-ALT|WG-1|<NULL>|<NULL>");
}

TEST_P(ElementarschadenDlgTest, NeinAnswersStoreWhatTheyEmptied)
{
    // The landslide answer is stored too but never touched below, to show that a "Nein" empties
    // only its own question.
    Insert("Elementar", "iElId",
           "iVtId, VorSchadenJa, VorGefahr, VorAnzahl, VorEuro, SchneeJa, SchneeText1, SchneeText2, RueckstJa, "
           "RueckstArt, RueckstText, ErdrutschJa, ErdrutschText1",
           std::to_string(m_nVtId) +
               ", 1, 'Sturm', 3, 900, 1, 'Dach', 'flach', 1, 'Hebeanlage', 'Klappe', 1, 'Hang'");
    SElementarschadenRequest request = Request();
    Run(request, [](QWidget* dialog) {
        EXPECT_EQ(RueckstArt(dialog)->currentText().toStdString(), "Hebeanlage");
        kvtest::Ui(dialog).Click("vorSchadenNein");
        kvtest::Ui(dialog).Click("schneeNein");
        kvtest::Ui(dialog).Click("rueckstNein");
        // Back to no choice rather than to the blank entry, so the column becomes NULL and not a
        // space.
        EXPECT_EQ(RueckstArt(dialog)->currentIndex(), -1);
        kvtest::Ui(dialog).Click("ok");
    });
    std::string stored = Stored("VorSchadenJa, VorSchadenNein, VorGefahr, VorAnzahl, VorEuro");
    // "Nein" clears the hazard to NULL and the count to 0 but leaves the amount of 900. Either
    // spelling of that number is accepted, since the test runs on both engines.
    EXPECT_TRUE(stored == "0|1|<NULL>|0|900.0" || stored == "0|1|<NULL>|0|900") << stored;
    EXPECT_EQ(Stored("SchneeJa, SchneeNein, SchneeText1, SchneeText2, RueckstJa, RueckstNein, RueckstArt, RueckstText, "
                     "ErdrutschJa, ErdrutschText1"),
              "0|1|<NULL>|<NULL>|0|1|<NULL>|<NULL>|1|Hang");
}

TEST_P(ElementarschadenDlgTest, DateOutsideItsRangeIsRefused)
{
    SElementarschadenRequest request = Request();
    std::string seen;
    const auto result = Run(request, [&](QWidget* dialog) {
        // One day before the earliest date allowed. The refusal comes with OK, not on leaving the
        // field.
        kvtest::Ui(dialog).Type("antrag", "31.12.1969").Leave("antrag");
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        kvtest::Ui(dialog).Click("ok");
        EXPECT_TRUE(dialog->isVisible());
        kvtest::Ui(dialog).Click("cancel");
    });
    EXPECT_EQ(result, EElementarschadenResult::Cancelled);
    EXPECT_EQ(seen, "dataExchangeBox: Bitte geben Sie ein Datum zwischen 01.01.1970 und 01.01.2100 ein.");
    EXPECT_EQ(Count("Elementar"), "0");
}

TEST_P(ElementarschadenDlgTest, FailedSaveStaysOpenAndHandsBackNothing)
{
    // With the column renamed, a statement that names Beitrag fails, and so the save does.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Elementar RENAME COLUMN Beitrag TO Beitrag_alt")) << raw.LastError();
    SElementarschadenRequest request = Request();
    const auto result = Run(request, [](QWidget* dialog) {
        kvtest::Ui(dialog).Type("beitrag", "50").Leave("beitrag");
        kvtest::Ui(dialog).Click("ok");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(kvtest::Ui(dialog).Text("beitrag"), "50,00"); // kept, shown as amounts are once left
        kvtest::Ui(dialog).Click("cancel");
    });
    EXPECT_EQ(result, EElementarschadenResult::Cancelled);
    EXPECT_DOUBLE_EQ(request.beitrag, -1.0);
    // The failure is told once in the whole run; cancelling afterwards adds no second box.
    EXPECT_EQ(kvtest::RecordedBoxes().size(), 1u);
    EXPECT_EQ(Count("Elementar"), "0");
}

TEST_P(ElementarschadenDlgTest, LoeschenHandsBackZero)
{
    Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(m_nVtId) + ", 30");
    SElementarschadenRequest request = Request();
    // Deleting ends the dialog by itself; no OK or cancel follows.
    const auto result = Run(request, [](QWidget* dialog) { kvtest::Ui(dialog).Click("loeschen"); });
    EXPECT_EQ(result, EElementarschadenResult::Deleted);
    EXPECT_DOUBLE_EQ(request.beitrag, 0.0);
    EXPECT_EQ(Count("Elementar"), "0");
}

// Runs each TEST_P above on both engines; a new one for this fixture needs no further
// registration.
KALVOR_INSTANTIATE_ENGINES(ElementarschadenDlgTest);

} // namespace
