// "Summe..." on the tab "Verträge", on both engines: the totals of the marked contracts (annual premiums
// as the list shows them, the sums of their life tariff rows), the proposal added to them, and totals
// beyond the proposal's range that still add up. A contract counts one tariff row per table: the one its
// windows show, also when two workstations typed a sum into a contract without a row at once, and in an
// older database that holds two rows of one contract.
#include "kalvor/data/LineRowService.h"
#include "kalvor/shell/LineRecord.h"

#include "fixtures/ContractsFixture.h"
#include "fixtures/SecondWorkstation.h"

#include <QCoreApplication>

#include <functional>

namespace {

using contractstest::S;

class SummenDlgTest : public contractstest::ContractsTest {
protected:
    // Presses "Summe..." and runs check in the sums dialog, which it then closes with OK.
    void Summe(const std::function<void(QWidget*)>& check)
    {
        bool ran = false;
        kvtest::WhenModal(
            [&](QWidget* dialog) {
                ran = true;
                kvtest::ShowActive(dialog);
                check(dialog);
                if (dialog->isVisible())
                    kvtest::Ui(dialog).Click("ok");
                EXPECT_FALSE(dialog->isVisible()) << "OK left the sums open";
            },
            "CSummenDlg");
        kvtest::Click(PageButton("summe"));
        EXPECT_TRUE(ran);
    }

    // The fields' texts, blank-separated.
    static std::string Texts(QWidget* dialog, std::initializer_list<const char*> names)
    {
        std::string texts;
        for (const char* name : names)
            texts += (texts.empty() ? "" : " ") + kvtest::Ui(dialog).Text(name);
        return texts;
    }
    static std::string Totals(QWidget* dialog)
    {
        return Texts(dialog, {"summeBeitraege", "versicherungssumme", "ablaufsumme"});
    }
    static std::string NewTotals(QWidget* dialog)
    {
        return Texts(dialog, {"neuBeitrag", "neuVersicherungssumme", "neuAblaufsumme"});
    }

    int Kapital(int vtId, const std::string& ablauf, const std::string& summe)
    {
        return Insert("Kapital", "iKpId", "iVtId, AblaufSumme, VertrSumme", S(vtId) + ", " + ablauf + ", " + summe);
    }
    int Risiko(int vtId, const std::string& ablauf, const std::string& summe)
    {
        return Insert("Risiko", "iRsId", "iVtId, AblaufSumme, VertrSumme", S(vtId) + ", " + ablauf + ", " + summe);
    }
};

TEST_P(SummenDlgTest, SumsTheMarkedContractsAndAddsTheProposal)
{
    Contract("Vertragsnummer, Brutto, Zahlungsart", "'A', 50, '1/12'");
    Contract("Vertragsnummer, Brutto, Zahlungsart", "'B', 300, '1/1'");
    // A life contract without a payment frequency: no premium, but the sums of its tariff rows.
    const int leben = Contract("Vertragsnummer, Brutto, Zahlungsart", "'C', 80, ''");
    Kapital(leben, "300", "400");
    Risiko(leben, "0", "500");
    Insert("Rente", "iReId", "iVtId", S(leben)); // no sums stored: adds nothing
    // Not marked: none of it counts.
    const int other = Contract("Vertragsnummer, Brutto, Zahlungsart", "'D', 1000, '1/1'");
    Kapital(other, "7000", "7000");
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    for (long row = 1; row <= 3; ++row)
        ClickCell(grid, row, CVertraegePage::kMark);

    Summe([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Summen");
        EXPECT_EQ(Totals(dialog), "900,00 900,00 300,00");
        EXPECT_EQ(Texts(dialog, {"vorschlagBeitrag", "vorschlagVersicherungssumme", "vorschlagAblaufsumme"}),
                  "0,00 0,00 0,00");
        EXPECT_EQ(NewTotals(dialog), "0,00 0,00 0,00");

        // Leaving a total works out the new totals; leaving a proposal does not.
        kvtest::Ui(dialog).Leave("summeBeitraege");
        EXPECT_EQ(NewTotals(dialog), "900,00 900,00 300,00");
        kvtest::Ui(dialog).Type("vorschlagBeitrag", "100").Leave("vorschlagBeitrag");
        kvtest::Ui(dialog).Type("vorschlagVersicherungssumme", "50000,5").Leave("vorschlagVersicherungssumme");
        EXPECT_EQ(NewTotals(dialog), "900,00 900,00 300,00");
        kvtest::Ui(dialog).Click("addieren");
        EXPECT_EQ(NewTotals(dialog), "1.000,00 50.900,50 300,00");
        kvtest::Ui(dialog).Type("ablaufsumme", "1200").Leave("ablaufsumme");
        EXPECT_EQ(NewTotals(dialog), "1.000,00 50.900,50 1.200,00");
    });
}

// A proposal typed with a half cent counts as it is shown, in the new sum as well.
TEST_P(SummenDlgTest, AProposalCountsAsItIsShown)
{
    Contract("Vertragsnummer, Brutto, Zahlungsart", "'A', 5.95, '1/1'");
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    ClickCell(grid, 1, CVertraegePage::kMark);
    Summe([](QWidget* dialog) {
        kvtest::Ui(dialog).Type("vorschlagBeitrag", "100,005");
        kvtest::Ui(dialog).Click("addieren");
        EXPECT_EQ(kvtest::Ui(dialog).Text("summeBeitraege"), "5,95");
        EXPECT_EQ(kvtest::Ui(dialog).Text("vorschlagBeitrag"), "100,01");
        EXPECT_EQ(kvtest::Ui(dialog).Text("neuBeitrag"), "105,96");
    });
}

TEST_P(SummenDlgTest, AddsTheContractsMarkedNowWhereverTheSortMovedThem)
{
    Contract("Vertragsnummer, Brutto, Zahlungsart", "'10', 1, '1/1'");
    Risiko(Contract("Vertragsnummer, Brutto, Zahlungsart", "'9', 20.125, '1/1'"), "0", "3000");
    Contract("Vertragsnummer, Brutto, Zahlungsart", "'200', 300.125, '1/1'");
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);

    // No row marked: nothing is added.
    Summe([](QWidget* dialog) {
        EXPECT_EQ(Totals(dialog), "0,00 0,00 0,00");
        EXPECT_EQ(NewTotals(dialog), "0,00 0,00 0,00");
    });

    // Sorted by number, descending: 200, 10, 9. The first and the last row are marked.
    ClickHeader(grid, CVertraegePage::kNummer);
    ClickCell(grid, 1, CVertraegePage::kMark);
    ClickCell(grid, 3, CVertraegePage::kMark);
    ASSERT_EQ(grid->TextMatrix(3, CVertraegePage::kNummer).Str(), "9");
    // Each premium counts as the list shows it: 300.13 and 20.13.
    EXPECT_EQ(grid->TextMatrix(3, CVertraegePage::kJahr).Str(), "20,13");
    Summe([](QWidget* dialog) { EXPECT_EQ(Totals(dialog), "320,26 3.000,00 0,00"); });
}

TEST_P(SummenDlgTest, TotalsBeyondTheRangeStillAddButAProposalMustFit)
{
    const int vtId = Contract("Vertragsnummer", "'A'");
    Risiko(vtId, "0", "9000000");
    Kapital(vtId, "0", "3000000.25");
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    ClickCell(grid, 1, CVertraegePage::kMark);

    Summe([](QWidget* dialog) {
        EXPECT_EQ(Totals(dialog), "0,00 12.000.000,25 0,00");
        std::string seen;
        kvtest::Ui(dialog).Click("addieren");
        EXPECT_EQ(NewTotals(dialog), "0,00 12.000.000,25 0,00");

        // A proposal outside the range is refused and nothing is worked out; OK keeps the dialog open.
        kvtest::ReplaceText(kvtest::Ui(dialog).Edit("vorschlagVersicherungssumme"), "10000000");
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        kvtest::Ui(dialog).Click("addieren");
        EXPECT_EQ(seen, "dataExchangeBox: Feld \u201EVersicherungssumme\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 9999999 ein.");
        EXPECT_EQ(NewTotals(dialog), "0,00 12.000.000,25 0,00");
        seen.clear();
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        kvtest::Ui(dialog).Click("ok");
        EXPECT_EQ(seen, "dataExchangeBox: Feld \u201EVersicherungssumme\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 9999999 ein.");
        EXPECT_TRUE(dialog->isVisible());

        // A total may be changed to any number, but it must be one.
        kvtest::ReplaceText(kvtest::Ui(dialog).Edit("vorschlagVersicherungssumme"), "1");
        kvtest::ReplaceText(kvtest::Ui(dialog).Edit("summeBeitraege"), "zwölf");
        seen.clear();
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        kvtest::Ui(dialog).Click("addieren");
        EXPECT_EQ(seen, "dataExchangeBox: Feld \u201ESumme Beiträge\u201C:\nBitte geben Sie eine Zahl ein.");
        kvtest::ShowActive(dialog); // back from the box
        kvtest::Ui(dialog).Type("summeBeitraege", "10000000").Leave("summeBeitraege");
        EXPECT_EQ(NewTotals(dialog), "10.000.000,00 12.000.001,25 0,00");
    });
}

// Workstations B and C open the capital tariff of a life contract without a row; B stores 50.000 as the sum
// insured, then C stores 80.000: C's save goes into B's row, which keeps B's sum and names the field to C.
TEST_P(SummenDlgTest, TwoWorkstationsTypingASumIntoAContractWithoutARowCountOnce)
{
    const int vtId = Contract("Vertragsnummer", "'L-1'");
    double summe = 0.0;
    CLineRecord c("Kapital", nullptr);
    c.Fields().Amount("VertrSumme", summe).Caption("Versicherungssumme");
    c.m_nVtId = vtId;
    ASSERT_TRUE(c.CheckExists());
    ASSERT_TRUE(c.IsNewRow());
    c.RememberShown();

    kvtest::SecondWorkstation b;
    ASSERT_TRUE(b.Open(db, user.pid, newUser.password));
    int key = -1;
    ASSERT_EQ(CLineRowService("Kapital", b.db).Insert(vtId, "", "", {{"VertrSumme", SRowValue::Double(50000)}}, &key),
              0)
        << kvtest::Describe(b.db);
    b.db.Close();

    summe = 80000;
    ASSERT_TRUE(c.SaveRow());
    EXPECT_EQ(c.m_nKey, key);
    EXPECT_EQ(c.Conflicts().captions, std::vector<std::string>{"Versicherungssumme"});
    EXPECT_EQ(Count("Kapital"), "1");

    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    ClickCell(grid, 1, CVertraegePage::kMark);
    Summe([](QWidget* dialog) { EXPECT_EQ(Totals(dialog), "0,00 50.000,00 0,00"); });
}

// Made before the saves looked again under the contract's lock: two rows of one contract in a table. The
// sums are those of the newest, the row the tariff's window shows.
TEST_P(SummenDlgTest, OfTwoRowsOfAContractTheNewestCounts)
{
    const int vtId = Contract("Vertragsnummer", "'L-2'");
    Kapital(vtId, "100", "50000");
    const int newest = Kapital(vtId, "200", "80000");
    bool found = false;
    int key = -1;
    ASSERT_EQ(CLineRowService("Kapital").Find(vtId, &found, &key), 0);
    EXPECT_EQ(key, newest);
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    ClickCell(grid, 1, CVertraegePage::kMark);
    Summe([](QWidget* dialog) { EXPECT_EQ(Totals(dialog), "0,00 80.000,00 200,00"); });
}

KALVOR_INSTANTIATE_ENGINES(SummenDlgTest);

} // namespace
