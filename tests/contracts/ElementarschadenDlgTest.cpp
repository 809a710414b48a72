// The natural-hazard add-on on both engines, run as the property dialogs run it: a new row with every
// column, the stored customer number and property that win over the opener's, the answers a "Nein"
// empties, the dates' range, a failed save that hands back nothing, and "Löschen".
#include "kalvor/contracts/ElementarschadenRun.h"

#include "fixtures/LineDialogsFixture.h"

#include <QComboBox>
#include <QDate>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

namespace {

QComboBox* RueckstArt(QWidget* dialog)
{
    return kvtest::Child<QComboBox>(dialog, "rueckstArt");
}

class ElementarschadenDlgTest : public contractstest::LineDialogTest {
protected:
    void SetUp() override
    {
        LineDialogTest::SetUp();
        m_nVtId = Vertrag({.vertragsnummer = std::string("WG-1")});
    }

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
        kvtest::WhenModal(std::move(action), "CElementarschadenDlg");
        return RunElementarschaden(request);
    }

    std::string Stored(const std::string& columns) { return LineDialogTest::Stored("Elementar", columns, m_nVtId); }

    int m_nVtId = 0;
};

TEST_P(ElementarschadenDlgTest, NewRowStartsTodayAndStoresEveryColumn)
{
    SElementarschadenRequest request = Request();
    const std::string today = QDate::currentDate().toString("dd.MM.yyyy").toStdString();
    const auto result = Run(request, [&](QWidget* dialog) {
        EXPECT_FALSE(kvtest::Child<QPushButton>(dialog, "loeschen")->isEnabled());
        EXPECT_EQ(Text(dialog, "antrag"), today);
        EXPECT_EQ(Text(dialog, "beginn"), today);
        EXPECT_EQ(RueckstArt(dialog)->currentIndex(), -1);
        EXPECT_EQ(Text(dialog, "grundStueck"), "Weg 1,D,12345,Ort");
        EXPECT_EQ(Text(dialog, "versnummer2"), "WG-1");
        EXPECT_TRUE(Edit(dialog, "versnummer2")->isReadOnly());
        Click(dialog, "vorSchadenJa");
        Type(dialog, "vorGefahr", "Hagel");
        Type(dialog, "vorAnzahl", "2 Schäden");
        Type(dialog, "vorEuro", "1500");
        Click(dialog, "ersatz");
        Type(dialog, "schaden", "Gebäude und Inhalt");
        Type(dialog, "beginn", "01.02.2027");
        Click(dialog, "ueberschwJa");
        Type(dialog, "ueberschwText1", "Bach");
        Type(dialog, "ueberschwText2", "100 m entfernt");
        Click(dialog, "erdfallNein");
        Click(dialog, "lawineNein");
        Click(dialog, "rueckstJa");
        RueckstArt(dialog)->setCurrentIndex(0); // the blank entry
        Type(dialog, "rueckstText", "Klappe");
        Type(dialog, "beitrag", "84,915");
        Click(dialog, "ok");
    });

    ASSERT_EQ(result, EElementarschadenResult::Saved);
    EXPECT_DOUBLE_EQ(request.beitrag, 84.92);
    EXPECT_EQ(Count("Elementar"), "1");
    EXPECT_EQ(Stored("Kundennr, Versnummer, GrundStueck, VorSchadenJa, VorSchadenNein, VorGefahr, VorAnzahl, Neu, "
                     "Ersatz, Schaden"),
              "K-NEU|WG-1|Weg 1,D,12345,Ort|1|0|Hagel|2|0|1|Gebäude und Inhalt");
    EXPECT_EQ(Stored("UeberschwJa, UeberschwText1, UeberschwText2, ErdfallJa, ErdfallNein, ErdfallText1, LawineNein, "
                     "SchneeJa, SchneeNein, RueckstJa, RueckstArt, RueckstText"),
              "1|Bach|100 m entfernt|0|1|<NULL>|1|0|0|1| |Klappe");
    EXPECT_EQ(Stored("Beitrag"), "84.92");
    EXPECT_EQ(Stored("Beginn").substr(0, 10), "2027-02-01");

    // Reopened: the blank entry again, the stored dates.
    SElementarschadenRequest again = Request();
    Run(again, [](QWidget* dialog) {
        EXPECT_EQ(RueckstArt(dialog)->currentIndex(), 0);
        EXPECT_EQ(Text(dialog, "beginn"), "01.02.2027");
        EXPECT_EQ(Text(dialog, "vorAnzahl"), "2");
        Click(dialog, "cancel");
    });
}

TEST_P(ElementarschadenDlgTest, StoredNumberAndPropertyWinTheOpenersPolicyNumberStays)
{
    Insert("Elementar", "iElId", "iVtId, Kundennr, Versnummer, Beitrag",
           std::to_string(m_nVtId) + ", 'K-ALT', 'ALT-1', 30");
    SElementarschadenRequest request = Request();
    const auto result = Run(request, [](QWidget* dialog) {
        EXPECT_EQ(Text(dialog, "kundennr"), "K-ALT");
        EXPECT_EQ(Text(dialog, "versnummer"), "WG-1");
        EXPECT_EQ(Text(dialog, "versnummer2"), "WG-1");
        // Stored NULL: the field shows empty, not the opener's text.
        EXPECT_EQ(Text(dialog, "grundStueck"), "");
        // No date was stored: none is invented.
        EXPECT_EQ(Text(dialog, "antrag"), "");
        Click(dialog, "ok");
    });
    ASSERT_EQ(result, EElementarschadenResult::Saved);
    EXPECT_DOUBLE_EQ(request.beitrag, 30.0);
    EXPECT_EQ(Stored("Kundennr, Versnummer, GrundStueck, Antrag"), "K-ALT|WG-1|<NULL>|<NULL>");
}

TEST_P(ElementarschadenDlgTest, NeinAnswersStoreWhatTheyEmptied)
{
    Insert("Elementar", "iElId",
           "iVtId, VorSchadenJa, VorGefahr, VorAnzahl, VorEuro, SchneeJa, SchneeText1, SchneeText2, RueckstJa, "
           "RueckstArt, RueckstText, ErdrutschJa, ErdrutschText1",
           std::to_string(m_nVtId) +
               ", 1, 'Sturm', 3, 900, 1, 'Dach', 'flach', 1, 'Hebeanlage', 'Klappe', 1, 'Hang'");
    SElementarschadenRequest request = Request();
    Run(request, [](QWidget* dialog) {
        EXPECT_EQ(RueckstArt(dialog)->currentText().toStdString(), "Hebeanlage");
        Click(dialog, "vorSchadenNein");
        Click(dialog, "schneeNein");
        Click(dialog, "rueckstNein");
        EXPECT_EQ(RueckstArt(dialog)->currentIndex(), -1);
        Click(dialog, "ok");
    });
    std::string stored = Stored("VorSchadenJa, VorSchadenNein, VorGefahr, VorAnzahl, VorEuro");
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
        Type(dialog, "antrag", "31.12.1969");
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        Click(dialog, "ok");
        EXPECT_TRUE(dialog->isVisible());
        Click(dialog, "cancel");
    });
    EXPECT_EQ(result, EElementarschadenResult::Cancelled);
    EXPECT_EQ(seen, "dataExchangeBox: Bitte geben Sie ein Datum zwischen 01.01.1970 und 01.01.2100 ein.");
    EXPECT_EQ(Count("Elementar"), "0");
}

TEST_P(ElementarschadenDlgTest, FailedSaveStaysOpenAndHandsBackNothing)
{
    ASSERT_TRUE(raw.Exec("ALTER TABLE Elementar RENAME COLUMN Beitrag TO Beitrag_alt")) << raw.LastError();
    SElementarschadenRequest request = Request();
    const auto result = Run(request, [](QWidget* dialog) {
        Type(dialog, "beitrag", "50");
        Click(dialog, "ok");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Text(dialog, "beitrag"), "50");
        Click(dialog, "cancel");
    });
    EXPECT_EQ(result, EElementarschadenResult::Cancelled);
    EXPECT_DOUBLE_EQ(request.beitrag, -1.0);
    EXPECT_EQ(kvtest::RecordedBoxes().size(), 1u);
    EXPECT_EQ(Count("Elementar"), "0");
}

TEST_P(ElementarschadenDlgTest, LoeschenHandsBackZero)
{
    Insert("Elementar", "iElId", "iVtId, Beitrag", std::to_string(m_nVtId) + ", 30");
    SElementarschadenRequest request = Request();
    const auto result = Run(request, [](QWidget* dialog) { Click(dialog, "loeschen"); });
    EXPECT_EQ(result, EElementarschadenResult::Deleted);
    EXPECT_DOUBLE_EQ(request.beitrag, 0.0);
    EXPECT_EQ(Count("Elementar"), "0");
}

KALVOR_INSTANTIATE_ENGINES(ElementarschadenDlgTest);

} // namespace
