// The commission overview and the adviser choice that opens it, on both engines, with the rows read from
// the user's commission view: two advisers of one name, five records of the first (one not settled yet,
// two settled at a stored net of 10.004) on contracts of two insurers, one record of the second.
#include "kalvor/refdata/AuswahlBetreuerDlg.h"
#include "kalvor/refdata/ProvisionDlg.h"
#include "kalvor/refdata/ProvisionsauswertungDlg.h"
#include "kalvor/refdata/ProvisionsuebersichtDlg.h"

#include "gui/FlexGrid.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;
using Dlg = CProvisionsuebersichtDlg;

// Clicks its way through the commission overview, the adviser choice in front of it and the
// dialogs it opens, and compares the grid with the database. SetUp stores the rows first; Overview
// then shows a dialog that reads them for one adviser. A click that opens a modal dialog does not
// return until that dialog ends, so a test hands WhenModal a callback beforehand, which copies out
// what it needs and closes the dialog. Grid rows count the header as row 0, so the first record is
// row 1, while the Qt model behind the grid starts at 0.
class ProvisionsuebersichtTest : public customerstest::CustomersTest {
protected:
    // Called in the constructor because GoogleTest runs it before SetUp, so the choice of user
    // views is made by the time the base class sets up.
    ProvisionsuebersichtTest() { WithUserViews(); }

    static std::string S(int value) { return std::to_string(value); }
    // A failed ASSERT leaves just this helper; the caller runs on with the failure recorded. The
    // message carries the statement and the database's own error.
    void Exec(const std::string& sql) { ASSERT_TRUE(raw.Exec(sql)) << sql << ": " << raw.LastError(); }

    void SetUp() override
    {
        CustomersTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be asked for here before rows are inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        const int stufe = Insert("Hierarchien", "HrId", "Bezeichnung", "'Stufe A'");
        produkt = Produkt({.produkt = "Leben Plus", .provision = "Prozent", .art = "Leben", .dividend = 5.0,
                           .multiplikator = 12.0, .stornoReserve = 10.0});
        // Ties the level to the product with the value 1.0. Both advisers are on this level.
        Insert("ProvWerte", "WrId", "HrId, PrId, Wert", S(stufe) + ", " + S(produkt) + ", 1.0");
        // The two advisers are equal in each field given here, so nothing but the returned key
        // tells them apart. Code that looks an adviser up by name would mix up their records.
        a = Betreuer({.hierarchie = stufe, .vorname = "Bernd", .name = "Berater"});
        b = Betreuer({.hierarchie = stufe, .vorname = "Bernd", .name = "Berater"});
        // One insurer with a second name and one without, to cover both forms of the insurer
        // column.
        const int allsecur = Firma({.firma1 = "Allsecur", .firma2 = "Leben", .vgkz = 1});
        const int beta = Firma({.firma1 = "Beta Vers", .vgkz = 2});

        // Contract number, customer, insurer, kind, settled, net, reserve, open.
        struct Record {
            // The amounts and the date are kept as text and go into the SQL as written, so 10.004
            // reaches the database without a detour through a floating point number. A null date
            // means not settled.
            const char* nummer;
            kvtest::PersonRow kunde;
            int firma;
            const char* art;
            const char* abgerechnet;
            const char* netto;
            const char* reserve;
            const char* offen;
        };
        // The order of insertion (300, 100, 200, 050, 400) matches none of the orders the tests
        // expect, whether by number, customer, insurer or date. A list that merely showed the rows
        // as stored would fail.
        const Record records[] = {
            {"V-300", {.vorname = "Hans", .nachname = "Meier"}, allsecur, "Leben", nullptr, "1.5", "4", "7"},
            {"V-100", {.vorname = "Anna", .nachname = "Schmidt", .namenszusatz = "Dr."}, beta, "Hausrat", "2009-01-02",
             "10.004", "3", "9"},
            {"V-200", {.nachname = "Adler"}, allsecur, "Kfz", "2008-12-10", "10.004", "2", "6"},
            {"V-050", {.vorname = "Zoe", .nachname = "Zander"}, beta, "Unfall", "2010-06-01", "5", "1", "8"},
            {"V-400", {.vorname = "Karl", .nachname = "Kaiser"}, beta, "Haftpflicht", "2007-03-03", "3", "5", "5.5"},
        };
        for (const Record& r : records) {
            const int kunde = Kunde({.person = Person(r.kunde)});
            const int vertrag = Vertrag({.kunde = kunde, .vertragsnummer = r.nummer, .firma = r.firma,
                                         .produkt = produkt, .betreuer = a, .beitrag = 100.0});
            const int pvId = Provision({.vertrag = vertrag, .betreuer = a, .hierarchie = stufe, .art = r.art});
            // Sets the amounts after the record exists, so the expected texts do not depend on
            // what the helper stored. For a null date the column is left out of the statement and
            // keeps the value it had.
            Exec("UPDATE Provisionen SET ProvNetto = " + std::string(r.netto) + ", StornoReserve = " + r.reserve +
                 ", RestBetrag = " + r.offen +
                 (r.abgerechnet ? ", abgerechnet = '" + std::string(r.abgerechnet) + " 00:00:00'" : std::string()) +
                 " WHERE PvId = " + S(pvId));
            // Lets the tests name a record by its contract number and still check its key.
            recordOf[r.nummer] = pvId;
        }
        const int kundeB = Kunde({.person = Person("Berta", "Brandt")});
        const int vertragB = Vertrag({.kunde = kundeB, .vertragsnummer = "V-900", .firma = beta, .betreuer = b});
        recordOf["V-900"] = Provision({.vertrag = vertragB, .betreuer = b, .hierarchie = stufe});
        // A contract of the first adviser without a record, for a new one.
        Vertrag({.kunde = kundeB, .vertragsnummer = "V-600", .firma = beta, .produkt = produkt, .betreuer = a,
                 .beitrag = 50.0});
    }

    // The column's texts from the top.
    static Texts Column(const CFlexGrid* grid, long col = Dlg::kVertragsnummer)
    {
        Texts texts;
        // Starts at 1 to leave out the header row. A grid with the header alone gives an empty
        // list.
        for (long row = 1; row < grid->Rows(); ++row)
            texts.push_back(grid->TextMatrix(row, col).Str());
        return texts;
    }
    static Texts Line(const CFlexGrid* grid, long row)
    {
        Texts texts;
        // Goes over the key columns too: they have no width, but their text can be read like that
        // of the others.
        for (long col = 0; col < Dlg::kColumns; ++col)
            texts.push_back(grid->TextMatrix(row, col).Str());
        return texts;
    }
    static long RowOf(const CFlexGrid* grid, const std::string& nummer)
    {
        // Looked up afresh for each use, as a sort or a refill moves the records. A number that is
        // not listed is recorded as a failure, and row 1 is returned so that the caller can
        // finish.
        for (long row = 1; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, Dlg::kVertragsnummer).Str() == nummer)
                return row;
        ADD_FAILURE() << nummer << " is not listed";
        return 1;
    }

    static QPoint Cell(const CFlexGrid* grid, long row, long col)
    {
        // The model has no header row, hence the minus one: grid row 4 is model row 3. visualRect
        // answers in viewport coordinates, which is why the mouse events go to the viewport and
        // not to the grid.
        return grid->visualRect(grid->model()->index(static_cast<int>(row - 1), static_cast<int>(col))).center();
    }
    static void ClickRow(CFlexGrid* grid, const std::string& nummer)
    {
        // Clicks into the customer column, which is visible; a key column of width 0 would offer
        // no spot to hit.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, Cell(grid, RowOf(grid, nummer), Dlg::kKunde));
    }
    static void DoubleClickRow(CFlexGrid* grid, long row)
    {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, Cell(grid, row, Dlg::kKunde));
    }
    static void ClickHeader(CFlexGrid* grid, long col)
    {
        QHeaderView* header = grid->horizontalHeader();
        // Aims at the middle of the section, away from the edges where a resizable header would
        // take the press as a resize. A section that starts at 120 and is 80 wide is hit at 160.
        const int x = header->sectionViewportPosition(static_cast<int>(col)) +
                      header->sectionSize(static_cast<int>(col)) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->viewport()->height() / 2));
    }

    // The overview of adviser beId, shown.
    std::unique_ptr<Dlg> Overview(int beId)
    {
        auto dialog = std::make_unique<Dlg>();
        // The constructor takes no adviser, so the key has to be set before the dialog is shown.
        // The tests read the grid as soon as this helper returns.
        dialog->m_nBeId = beId;
        kvtest::ShowActive(dialog.get());
        return dialog;
    }

    // Keys of the product and the two advisers; they are 0 until SetUp has stored the rows.
    int produkt = 0;
    int a = 0;
    int b = 0;
    // Record key by contract number. Reading a number that was not stored through operator[]
    // yields 0 instead of an error.
    std::map<std::string, int> recordOf;
};

TEST_P(ProvisionsuebersichtTest, TheChoiceOffersEachAdviserAndOpensHisOwnOverview)
{
    // A third adviser without a first name. He sorts ahead of the two of one name and so puts them
    // at entries 1 and 2; his suffix follows the name directly, as "Adam, jun.".
    Betreuer({.name = "Adam", .namensZusatz = "jun."});
    CAuswahlBetreuerDlg choice;
    kvtest::ShowActive(&choice);
    auto* list = kvtest::Child<QComboBox>(&choice, "betreuer");
    Texts entries;
    for (int i = 0; i < list->count(); ++i)
        entries.push_back(list->itemText(i).toStdString());
    EXPECT_EQ(entries, (Texts{"Adam, jun.", "Berater, Bernd", "Berater, Bernd"}));
    EXPECT_FALSE(kvtest::Child<QPushButton>(&choice, "ok")->isEnabled()) << "nothing chosen yet";

    // Each of the two entries of one name opens the overview of its own adviser.
    Texts firstOverview;
    std::vector<int> shownAdvisers;
    // Chosen by index, since the two entries have the same text. A new dialog is made for each,
    // because "ok" ends the one before.
    for (int entry : {1, 2}) {
        CAuswahlBetreuerDlg dialog;
        kvtest::ShowActive(&dialog);
        kvtest::Child<QComboBox>(&dialog, "betreuer")->setCurrentIndex(entry);
        ASSERT_TRUE(kvtest::Child<QPushButton>(&dialog, "ok")->isEnabled());
        Texts numbers;
        QString heading;
        kvtest::WhenModal(
            [&](QWidget* modal) {
                // The cast is not checked at run time, so the callback relies on meeting the
                // dialog named in the second argument of WhenModal.
                auto* overview = static_cast<Dlg*>(modal);
                numbers = Column(overview->Grid());
                heading = kvtest::Child<QLineEdit>(overview, "betreuer")->text();
                // Ends the overview, which lets the click on "ok" below return.
                overview->accept();
            },
            "CProvisionsuebersichtDlg");
        kvtest::Ui(&dialog).Click("ok");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(heading, "Berater / Bernd");
        shownAdvisers.push_back(dialog.m_nBeId);
        // Which of the two comes first in the list is left open: the expected numbers follow from
        // the key the dialog holds.
        if (dialog.m_nBeId == a) {
            EXPECT_EQ(numbers, (Texts{"V-050", "V-100", "V-200", "V-300", "V-400"}));
        } else {
            EXPECT_EQ(numbers, (Texts{"V-900"}));
        }
    }
    // Had both entries led to the same adviser, the checks in the loop would still pass; the set
    // would then hold one key instead of two.
    EXPECT_EQ(std::set<int>(shownAdvisers.begin(), shownAdvisers.end()), (std::set<int>{a, b}));
}

TEST_P(ProvisionsuebersichtTest, AnUnreadableAdviserListIsReported)
{
    // The table stays and one of its columns loses its name, so reading the adviser list fails
    // although the table is there.
    Exec("ALTER TABLE Betreuer RENAME COLUMN HrId TO Weg");
    // Has to exist before the dialog is shown, as the message comes up while the list is being
    // filled.
    kvtest::ShownBoxes boxes;
    CAuswahlBetreuerDlg choice;
    kvtest::ShowActive(&choice);
    // Comparing the whole text also rules out a second message.
    EXPECT_EQ(boxes.seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Betreuer\n");
    EXPECT_EQ(kvtest::Child<QComboBox>(&choice, "betreuer")->count(), 0);
    EXPECT_FALSE(kvtest::Child<QPushButton>(&choice, "ok")->isEnabled());
}

TEST_P(ProvisionsuebersichtTest, TheOverviewShowsTheAdvisersRecordsWithHiddenKeys)
{
    auto dialog = Overview(a);
    CFlexGrid* grid = dialog->Grid();
    EXPECT_EQ(kvtest::Child<QLineEdit>(dialog.get(), "betreuer")->text(), "Berater / Bernd");
    // The header and the five records of this adviser; the record of the other one of the same
    // name must not be among them.
    ASSERT_EQ(grid->Rows(), 6);
    // The stored net of 10.004 is shown as 10,00 and the date 2009-01-02 as 02.01.2009. The last
    // three texts are the keys of record, contract and adviser.
    EXPECT_EQ(Line(grid, RowOf(grid, "V-100")),
              (Texts{"V-100", "Schmidt / Anna / Dr.", "Beta Vers", "Hausrat", "02.01.2009", "10,00", "3,00", "9,00",
                     S(recordOf["V-100"]), grid->TextMatrix(RowOf(grid, "V-100"), Dlg::kVtId).Str(), S(a)}));
    // Both separators of the customer stay; the insurer's second name follows his first; not settled: empty.
    EXPECT_EQ(Line(grid, RowOf(grid, "V-300")).at(1), "Meier / Hans / ");
    EXPECT_EQ(Line(grid, RowOf(grid, "V-300")).at(2), "Allsecur / Leben");
    EXPECT_EQ(Line(grid, RowOf(grid, "V-300")).at(4), "");
    // Without a first name and a suffix the two separators follow each other: "Adler", " / ",
    // nothing, " / ", nothing.
    EXPECT_EQ(Line(grid, RowOf(grid, "V-200")).at(1), "Adler /  / ");
    for (long col : {Dlg::kPvId, Dlg::kVtId, Dlg::kBtId})
        EXPECT_EQ(grid->ColWidth(col), 0) << col;

    // No adviser: the hint alone.
    auto none = Overview(-1);
    // The hint stands in the contract number column of a single row, so the grid has two rows with
    // its header.
    EXPECT_EQ(Column(none->Grid()), Texts{"Bitte erst Betreuer angeben"});
}

TEST_P(ProvisionsuebersichtTest, HeaderClicksSortByTextOrDateOrNotAtAll)
{
    // The columns clicked one after the other on a fresh overview, and the contract numbers then
    // expected from the top.
    struct Case {
        std::vector<long> clicks;
        Texts order;
    };
    const Texts ascending{"V-050", "V-100", "V-200", "V-300", "V-400"};
    const Texts descending{"V-400", "V-300", "V-200", "V-100", "V-050"};
    // The dates show that column 4 is not compared as text: "01.06.2010" would then come before
    // "03.03.2007" and put V-050 ahead of V-400. Clicks on columns 3, 5, 6 and 7 change nothing;
    // by kind, for example, V-400 (Haftpflicht) would come first. The last case shows that such a
    // click also keeps a descending order instead of resetting it.
    const Case cases[] = {
        {{}, ascending},
        {{0}, descending}, // the list starts sorted ascending by contract number
        {{0, 0}, ascending},
        {{1}, {"V-200", "V-400", "V-300", "V-100", "V-050"}}, // Adler, Kaiser, Meier, Schmidt, Zander
        {{1, 0}, ascending},                                   // the customer's click reset the number's order
        {{2}, {"V-200", "V-300", "V-050", "V-100", "V-400"}},  // Allsecur before Beta, equal ones kept
        // By date: not settled first, then 03.03.2007, 10.12.2008, 02.01.2009, 01.06.2010.
        {{4}, {"V-300", "V-400", "V-200", "V-100", "V-050"}},
        {{4, 4}, {"V-050", "V-100", "V-200", "V-400", "V-300"}},
        {{3}, ascending},
        {{5}, ascending},
        {{6}, ascending},
        {{7}, ascending},
        {{0, 7}, descending},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.clicks));
        // Opened anew for each case, so that the sort direction left by one does not reach the
        // next.
        auto dialog = Overview(a);
        for (long col : c.clicks)
            ClickHeader(dialog->Grid(), col);
        EXPECT_EQ(Column(dialog->Grid()), c.order);
    }
}

TEST_P(ProvisionsuebersichtTest, ADoubleClickOnASortedRowOpensThatRowsRecord)
{
    auto dialog = Overview(a);
    CFlexGrid* grid = dialog->Grid();
    ClickHeader(grid, Dlg::kAbgerechnet);
    // By date the rows are V-300, V-400, V-200, V-100. By contract number row 4 would be V-300, so
    // a record looked up by its place in the unsorted list would be the wrong one.
    ASSERT_EQ(grid->TextMatrix(4, Dlg::kVertragsnummer).Str(), "V-100");
    int pvId = 0;
    int beId = 0;
    QString betreuer;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            auto* record = static_cast<CProvisionDlg*>(modal);
            pvId = record->m_nPvId;
            beId = record->m_nBeId;
            betreuer = record->m_strBetreuer;
            // Even a cancelled record makes the overview read its list again, as the last check of
            // this test shows.
            record->reject();
        },
        "CProvisionDlg");
    DoubleClickRow(grid, 4);
    EXPECT_EQ(pvId, recordOf["V-100"]);
    EXPECT_EQ(beId, a);
    EXPECT_EQ(betreuer, "Berater / Bernd");
    // The order by date is gone after the refill; the list is back to ascending contract numbers.
    EXPECT_EQ(Column(grid), (Texts{"V-050", "V-100", "V-200", "V-300", "V-400"})) << "read and sorted again";
}

TEST_P(ProvisionsuebersichtTest, EvaluationsOpenForTheOverviewsAdviser)
{
    auto dialog = Overview(a);
    long btId = 0;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            // Read while the dialog is still open; done then ends it so that the click returns.
            btId = static_cast<CProvisionsauswertungDlg*>(modal)->m_nBtId;
            static_cast<QDialog*>(modal)->done(QDialog::Accepted);
        },
        "CProvisionsauswertungDlg");
    kvtest::Ui(dialog.get()).Click("auswertungen");
    EXPECT_EQ(btId, a);
}

TEST_P(ProvisionsuebersichtTest, DeleteTakesOnlyARowChosenSinceTheListWasFilled)
{
    auto dialog = Overview(a);
    CFlexGrid* grid = dialog->Grid();
    kvtest::Ui ui(dialog.get());
    // Asks the database anew at each call, so a row that vanished from the grid alone would not
    // count as deleted.
    const auto remaining = [&] { return Count("Provisionen WHERE BtId = " + S(a)); };

    ui.Click("loeschen");
    EXPECT_EQ(remaining(), "5") << "nothing chosen";

    ClickRow(grid, "V-200");
    ui.Click("loeschen");
    EXPECT_EQ(Count("Provisionen WHERE PvId = " + S(recordOf["V-200"])), "0");
    EXPECT_EQ(Column(grid), (Texts{"V-050", "V-100", "V-300", "V-400"}));

    // V-300 has moved into the row; a second press deletes nothing.
    ui.Click("loeschen");
    // V-200 was in row 3, and after the refill V-300 is there. The press must not take the old row
    // number as a choice.
    EXPECT_EQ(remaining(), "4");

    // A header click sorts other records into the selected row.
    ClickRow(grid, "V-100");
    // V-100 was chosen in row 2. By customer the order is Kaiser, Meier, Schmidt, Zander, so row 2
    // now holds V-300, which a delete by row would take.
    ClickHeader(grid, Dlg::kKunde);
    ui.Click("loeschen");
    EXPECT_EQ(remaining(), "4");

    // A new click makes a choice again, here in the list still sorted by customer. The refill
    // after the delete returns to the order by contract number.
    ClickRow(grid, "V-400");
    ui.Click("loeschen");
    EXPECT_EQ(Column(grid), (Texts{"V-050", "V-100", "V-300"}));
    // Three records of this adviser and one of the other.
    EXPECT_EQ(Count("Provisionen"), "4") << "the other adviser's record stays";
}

TEST_P(ProvisionsuebersichtTest, NewAddsARowOnlyWhenTheRecordIsStored)
{
    auto dialog = Overview(a);
    // Cancelling comes first and the list is checked after both rounds: a record stored by
    // "abbrechen" would make seven instead of six.
    for (const char* button : {"abbrechen", "ok"}) {
        SCOPED_TRACE(button);
        kvtest::WhenModal(
            [&](QWidget* modal) {
                auto* record = static_cast<CProvisionDlg*>(modal);
                EXPECT_EQ(record->m_nBeId, a);
                EXPECT_EQ(record->m_strBetreuer, "Berater / Bernd");
                // V-600 is this adviser's one contract without a record. It is chosen in both
                // rounds, so cancelling has a filled form to discard.
                kvtest::Ui(record).Choose("vertrag", "V-600").Click(button);
            },
            "CProvisionDlg");
        kvtest::Ui(dialog.get()).Click("neu");
    }
    EXPECT_EQ(Column(dialog->Grid()), (Texts{"V-050", "V-100", "V-200", "V-300", "V-400", "V-600"}));
    EXPECT_EQ(Count("Provisionen WHERE BtId = " + S(a)), "6");
}

// TEST_P bodies run just for the parameters instantiated here, one round for each engine.
KALVOR_INSTANTIATE_ENGINES(ProvisionsuebersichtTest);

} // namespace
