// The contract list on the tab "Verträge" of the customer window, on both engines: what a row shows, the
// header sort and the marks that stay with their contracts, and the contract operations the page starts:
// a new contract, an edit of a double-clicked row (also of one deleted meanwhile), a delete of the chosen
// row.
#include "fixtures/ContractsFixture.h"
#include "fixtures/SecondWorkstation.h"
#include "kalvor/data/KundenService.h"

#include "platform/TextFormat.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

using contractstest::S;

class VertraegePageTest : public contractstest::ContractsTest {};

TEST_P(VertraegePageTest, ListsTheContractsWithProductInsurerAndAnnualPremium)
{
    const int allianz = Firma({.firma1 = "Allgemeine", .firma2 = "Versicherung AG", .vgkz = 1});
    const int solo = Firma({.firma1 = "Solo", .vgkz = 1});
    const int hausrat = Produkt("Hausratversicherung");
    const int b = Contract("Vertragsnummer, iSpId, FiD, Beginn, Ende, Brutto, Zahlungsart",
                           "'B-2', " + S(hausrat) + ", " + S(allianz) + ", '2024-01-01', '2030-12-31', 10.5, '1/12'");
    const int a = Contract("Vertragsnummer, FiD, Brutto, Zahlungsart", "'A-1', " + S(solo) + ", 10.5, NULL");
    const int c = Contract("Vertragsnummer, iSpId, Brutto, Zahlungsart", "'C-3', 9999, 7.25, '1/2'");
    Insert("Vertragsdaten", "VtId", "KdId, Vertragsnummer", "0, 'fremd'");

    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Lines(grid), (std::vector<std::string>{
                               "A-1||||10,50|0,00|Solo",
                               "B-2|Hausratversicherung|01.01.2024|31.12.2030|10,50|126,00|Allgemeine / Versicherung AG",
                               "C-3||||7,25|14,50|",
                           }));
    EXPECT_EQ(grid->TextMatrix(0, CVertraegePage::kJahr).Str(), " Jahres-Beitrag");
    // The contract ids go with the rows, out of sight.
    EXPECT_EQ(grid->ColWidth(CVertraegePage::kKey), 0);
    EXPECT_EQ(grid->TextMatrix(1, CVertraegePage::kKey).Str() + " " + grid->TextMatrix(2, CVertraegePage::kKey).Str() +
                  " " + grid->TextMatrix(3, CVertraegePage::kKey).Str(),
              S(a) + " " + S(b) + " " + S(c));
    EXPECT_FALSE(PageButton("loeschen")->isEnabled());
}

TEST_P(VertraegePageTest, MarksAndSortingStayWithTheirContracts)
{
    for (const char* number : {"10", "9", "200"})
        Contract("Vertragsnummer", std::string("'") + number + "'");
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    const auto numbers = [grid] {
        std::string text;
        for (long row = 1; row < grid->Rows(); ++row)
            text += grid->TextMatrix(row, CVertraegePage::kNummer).Str() + " ";
        return text;
    };

    // A click in the first column marks the row; a click on another cell allows "Löschen".
    ClickCell(grid, 2, CVertraegePage::kMark); // "200" in the text order of the select
    EXPECT_TRUE(grid->IsMarked(2));
    EXPECT_FALSE(PageButton("loeschen")->isEnabled());
    ClickCell(grid, 1, CVertraegePage::kProdukt);
    EXPECT_TRUE(PageButton("loeschen")->isEnabled());

    // The header of the policy number sorts by number, descending first, then ascending.
    ClickHeader(grid, CVertraegePage::kNummer);
    EXPECT_EQ(numbers(), "200 10 9 ");
    EXPECT_TRUE(grid->IsMarked(1));
    ClickHeader(grid, CVertraegePage::kNummer);
    EXPECT_EQ(numbers(), "9 10 200 ");
    EXPECT_EQ(grid->MarkedRows(), std::vector<long>{3});
    // The header of the product sorts nothing.
    ClickHeader(grid, CVertraegePage::kProdukt);
    EXPECT_EQ(numbers(), "9 10 200 ");

    // A second click takes the mark away.
    ClickCell(grid, 3, CVertraegePage::kMark);
    EXPECT_TRUE(grid->MarkedRows().empty());
}

TEST_P(VertraegePageTest, NeuStoresAContractThatTheListThenShows)
{
    Contract("Vertragsnummer", "'A-1'");
    Contract("Vertragsnummer", "'A-2'");
    const int solo = Firma({.firma1 = "Solo", .vgkz = 1});
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);

    std::string shown;
    kvtest::WhenModal(
        [&shown](QWidget* editor) {
            shown = kvtest::Ui(editor).Text("versnummer") + " " + kvtest::Ui(editor).Text("kundennr");
            kvtest::Ui(editor).Choose("sparte", "Privathaftpflichtversicherung");
            kvtest::Ui(editor).Choose("gesellschaft", "Solo");
            kvtest::Ui(editor).Choose("zahlungsart", "1/4");
            Set(editor, "netto", "20"); // without tax the gross premium too
            kvtest::Ui(editor).Click("ok");
        },
        "CVersicherungsvertragDlg");
    kvtest::Click(PageButton("neu"));

    EXPECT_EQ(shown, "#4711#3 4711");
    const int vtId = std::stoi(Scalar("SELECT MAX(VtId) FROM Vertragsdaten"));
    EXPECT_EQ(Vertrag(vtId, "KdId, FiD, iSpId, Vertragsnummer, Zahlungsart"),
              S(kdId) + "|" + S(solo) + "|" + S(Produkt("Privathaftpflichtversicherung")) + "|#4711#" + S(3 + vtId) +
                  "|1/4");
    ASSERT_EQ(grid->Rows(), 4);
    EXPECT_EQ(grid->TextMatrix(1, CVertraegePage::kNummer).Str(), "#4711#" + S(3 + vtId));
    EXPECT_EQ(grid->TextMatrix(1, CVertraegePage::kJahr).Str(), "80,00");
}

// Another workstation deletes the customer while this one types a new contract of his: the editor's OK
// says so in one sentence, and the customer's window goes with it, asking for nothing (no name for an
// empty form) and writing nothing of him.
TEST_P(VertraegePageTest, TheWindowOfACustomerTheEditorFindsDeletedCloses)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    QPointer<QMdiSubWindow> window = document->GetFrame();
    CString unread;
    ASSERT_EQ(CKundenService(workstation2.db).DeleteKunde(kdId, &unread), 0) << kvtest::Describe(workstation2.db);
    const std::string before = Count("Kunden") + Count("Vertragsdaten") + Count("Persadr");
    {
        kvtest::ShownBoxes boxes;
        kvtest::WhenModal(
            [](QWidget* editor) {
                kvtest::Ui(editor).Choose("sparte", "Privathaftpflichtversicherung");
                kvtest::Ui(editor).Click("ok");
            },
            "CVersicherungsvertragDlg");
        kvtest::Click(PageButton("neu"));
        EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }));
        EXPECT_EQ(boxes.seen, "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n");
    }
    document = nullptr;
    EXPECT_EQ(Count("Kunden") + Count("Vertragsdaten") + Count("Persadr"), before);
    workstation2.db.Close();
}

TEST_P(VertraegePageTest, WhatDetailsZeigenStoredIsListedAlsoAfterAbbrechen)
{
    int runs = 0;
    linedialogs::Register(3, [&runs](SLineDetailsRequest&) { ++runs; });
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    kvtest::WhenModal(
        [](QWidget* editor) {
            Set(editor, "versnummer", "H-1");
            kvtest::Ui(editor).Choose("sparte", "Privathaftpflichtversicherung");
            kvtest::Ui(editor).Click("details");
            kvtest::Ui(editor).Click("abbrechen");
        },
        "CVersicherungsvertragDlg");
    kvtest::Click(PageButton("neu"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Lines(grid), std::vector<std::string>{"H-1|Privathaftpflichtversicherung|" +
                                                    DateToStr(COleDateTime::GetCurrentTime()).Str() +
                                                    "|01.01.2100|0,00|0,00|"});
}

TEST_P(VertraegePageTest, AnEditedRowShowsWhatAFillShows)
{
    const int firma = Firma({.firma1 = "Allgemeine", .firma2 = "Versicherung AG", .vgkz = 1});
    const int vtId = Contract("Vertragsnummer, iSpId, Brutto, Zahlungsart",
                              "'A-1', " + S(Produkt("Hausratversicherung")) + ", 10.5, '1/12'");
    Contract("Vertragsnummer", "'B-2'");
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    ClickHeader(grid, CVertraegePage::kNummer); // B-2 above A-1

    kvtest::WhenModal(
        [](QWidget* editor) {
            EXPECT_EQ(kvtest::Ui(editor).Text("versnummer"), "A-1");
            EXPECT_FALSE(List(editor, "sparte")->isEnabled());
            kvtest::Ui(editor).Choose("gesellschaft", "Allgemeine Versicherung AG");
            Set(editor, "netto", "12"); // without tax the gross premium too
            kvtest::Ui(editor).Click("ok");
        },
        "CVersicherungsvertragDlg");
    DoubleClickCell(grid, 2, CVertraegePage::kNummer);

    EXPECT_EQ(Vertrag(vtId, "FiD, CAST(Brutto AS INTEGER)"), S(firma) + "|12");
    EXPECT_EQ(Lines(grid), (std::vector<std::string>{
                               "B-2||||0,00|0,00|",
                               "A-1|Hausratversicherung|||12,00|144,00|Allgemeine / Versicherung AG",
                           }));
}

TEST_P(VertraegePageTest, LoeschenDeletesTheChosenContractWithAllItsLineRows)
{
    const int keep = Contract("Vertragsnummer, iSpId", "'A-1', " + S(Produkt("Hausratversicherung")));
    // The product says health, but rows of every line go: nothing may stay behind unreachable.
    const int gone = Contract("Vertragsnummer, iSpId", "'B-2', " + S(Produkt("Krankenversicherung")));
    LineRows(keep);
    LineRows(gone);
    Insert("Provisionen", "PvId", "VtId", S(gone));
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);

    // A click in the mark column chooses no contract to delete.
    ClickCell(grid, 2, CVertraegePage::kMark);
    EXPECT_FALSE(PageButton("loeschen")->isEnabled());
    ClickCell(grid, 2, CVertraegePage::kBeginn);
    kvtest::Click(PageButton("loeschen"));

    EXPECT_EQ(Count("Vertragsdaten WHERE VtId = " + S(gone)), "0");
    EXPECT_EQ(LineRowCount(gone), 0);
    EXPECT_EQ(LineRowCount(keep), static_cast<int>(kContractLineTables.size()));
    EXPECT_EQ(Count("Provisionen WHERE VtId = " + S(gone)), "1");
    EXPECT_EQ(Lines(grid), std::vector<std::string>{"A-1|Hausratversicherung|||0,00|0,00|"});
    EXPECT_FALSE(PageButton("loeschen")->isEnabled());
}

// A contract that another workstation deleted after the list was filled: its editor says so instead of
// showing empty fields, closes, and the list is filled anew.
TEST_P(VertraegePageTest, OpeningAContractDeletedMeanwhileSaysSoAndRefills)
{
    Contract("Vertragsnummer", "'A-1'");
    const int gone = Contract("Vertragsnummer", "'B-2'");
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(raw.Exec("DELETE FROM Vertragsdaten WHERE VtId = " + S(gone)));

    std::string box;
    kvtest::AnswerBox(QMessageBox::Ok, &box);
    DoubleClickCell(grid, 2, CVertraegePage::kNummer);
    EXPECT_EQ(box, "hinweisBox: Der Vertrag wurde inzwischen gelöscht.");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Lines(grid), std::vector<std::string>{"A-1||||0,00|0,00|"});
    EXPECT_EQ(Count("Vertragsdaten WHERE VtId = " + S(gone)), "0");
}

KALVOR_INSTANTIATE_ENGINES(VertraegePageTest);

} // namespace
