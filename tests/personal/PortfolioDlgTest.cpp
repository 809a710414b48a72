// The fund portfolio of a life contract on both engines: rows added, changed by their key and deleted at
// once, the warning when the shares pass 100 %, the fund a changed row keeps, and a new row that needs a
// fund.
#include "kalvor/personal/LifeSubDialogs.h"
#include "kalvor/personal/PortfolioDlg.h"
#include "kalvor/shell/AppEvents.h"

#include "gui/FlexGrid.h"

#include "fixtures/GuiTest.h"
#include "fixtures/LoggedInTest.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stores shares, opens the dialog on a contract and reads its grid back as text. The tests work
// with different contract numbers, so the rows of one portfolio do not turn up in another.
class PortfolioDlgTest : public kvtest::LoggedInTest {
protected:
    void PrepareDatabase() override
    {
        // The keys are kept because the tests build their expected rows from them. The funds are
        // not added in name order, so a grid sorted by name can be told from one in key order.
        aktien = Insert("Fonds", "iFoId", "Fonds", "'Aktien Welt'");
        renten = Insert("Fonds", "iFoId", "Fonds", "'Renten Euro'");
        immo = Insert("Fonds", "iFoId", "Fonds", "'Immobilien'");
        // The contracts the portfolios belong to: a share is stored only for a contract that is there.
        for (const int vtId : {5, 10, 20, 30, 40, 50})
            Insert("Vertragsdaten", "VtId", "VtId", std::to_string(vtId));
    }

    // Adds a share past the dialog and returns its key. Versnummer is left out and reads back as
    // <NULL>; foId is not checked here, so a fund that does not exist can be given.
    int Anteil(int vtId, int foId, int prozent)
    {
        return Insert("Portfolios", "iPoId", "iVtId, iFoId, Prozent, Kundennr",
                      std::to_string(vtId) + ", " + std::to_string(foId) + ", " + std::to_string(prozent) + ", 'K-1'");
    }

    static std::unique_ptr<CPortfolioDlg> Open(int vtId, std::string* warning = nullptr)
    {
        auto dialog = std::make_unique<CPortfolioDlg>();
        // The dialog gets its contract after construction, so these fields must be set before it
        // is shown and reads the portfolio.
        dialog->m_nVtId = vtId;
        dialog->m_strKundennr = "K-1";
        dialog->m_strVersnummer = "LV-1";
        // Prepared before the dialog is shown, because the warning about the shares comes up
        // during opening. Without a pointer no answer is prepared.
        if (warning)
            kvtest::AnswerBox(QMessageBox::Ok, warning);
        kvtest::ShowActive(dialog.get());
        return dialog;
    }

    static CFlexGrid* Grid(QWidget* dialog) { return kvtest::Child<CFlexGrid>(dialog, "grid"); }
    static QPushButton* Button(QWidget* dialog, const char* name) { return kvtest::Child<QPushButton>(dialog, name); }

    // The grid's rows as "fund:share".
    static std::vector<std::string> Shown(QWidget* dialog)
    {
        std::vector<std::string> rows;
        CFlexGrid* grid = Grid(dialog);
        // Row 0 is the heading, so the data begins at 1. A row whose fund has no name gives ":5".
        for (long row = 1; row < grid->Rows(); ++row)
            rows.push_back(grid->TextMatrix(row, 0).Str() + ":" + grid->TextMatrix(row, 1).Str());
        return rows;
    }

    static void ChooseFonds(QWidget* dialog, const QString& name)
    {
        auto* list = kvtest::Child<QComboBox>(dialog, "fondsListe");
        const int index = list->findText(name);
        // A fatal assertion ends this helper but not the test that called it.
        ASSERT_GE(index, 0) << name.toStdString();
        // Qt signals the change only if the index really differs, so choosing the fund already
        // shown tells the dialog nothing.
        list->setCurrentIndex(index);
    }
    static void TypeAnteil(QWidget* dialog, const QString& text)
    {
        kvtest::ReplaceText(kvtest::Child<QLineEdit>(dialog, "anteil"), text);
    }

    static QPoint CellCentre(CFlexGrid* grid, long row, long col = 0)
    {
        // The grid counts its heading as row 0 and the model does not: grid row 3 is model row 2.
        // The point is in viewport coordinates, so clicks must be sent to the viewport.
        return grid->visualRect(grid->model()->index(static_cast<int>(row - 1), static_cast<int>(col))).center();
    }
    // Double-clicks the grid row that shows fund.
    static void TakeRow(QWidget* dialog, const std::string& fund)
    {
        CFlexGrid* grid = Grid(dialog);
        for (long row = 1; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, 0).Str() == fund) {
                // The first row with this fund is taken; later ones of the same name are not
                // reached.
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, row));
                return;
            }
        ADD_FAILURE() << "no row " << fund;
    }

    // One contract's rows in key order, with the columns joined by "|", as in "1|40|K-1|<NULL>"
    // for fund key 1.
    std::string Stored(int vtId)
    {
        return Row("SELECT iFoId, Prozent, Kundennr, Versnummer FROM Portfolios WHERE iVtId = " + std::to_string(vtId) +
                   " ORDER BY iPoId");
    }

    int aktien = 0, renten = 0, immo = 0;
};

TEST_P(PortfolioDlgTest, SharesAboveAHundredAreStoredAndReported)
{
    // The 50 here and the 60 typed below make 110, which is over the limit.
    Anteil(5, aktien, 50);
    SLifeSubDialogRequest request;
    request.vtId = 5;
    request.kundennr = "K-5";
    request.versnummer = "LV-5";
    std::string warning;
    std::vector<std::string> shown;
    kvtest::WhenModal(
        [&](QWidget* dialog) {
            // "Löschen" is ready without a click as soon as the portfolio has a row, while
            // "Übernehmen" waits for input.
            EXPECT_TRUE(Button(dialog, "loeschen")->isEnabled());
            EXPECT_FALSE(Button(dialog, "uebernehmen")->isEnabled());
            ChooseFonds(dialog, "Renten Euro");
            TypeAnteil(dialog, "60");
            // The box comes up during the click, so its answer must be ready first. The warning
            // does not hold back the storing: the new row is in the grid afterwards.
            kvtest::AnswerBox(QMessageBox::Ok, &warning);
            kvtest::Click(Button(dialog, "uebernehmen"));
            shown = Shown(dialog);
            EXPECT_FALSE(Button(dialog, "uebernehmen")->isEnabled());
            EXPECT_EQ(Grid(dialog)->ColWidth(2), 0);
            kvtest::Click(Button(dialog, "ok"));
        },
        "CPortfolioDlg");
    // Returns once the handler above has clicked "ok", so the captured texts can be checked from
    // here on.
    RunPortfolio(request);
    EXPECT_EQ(warning, "portfolioBox: Die Anteile des Portfolios übersteigen 100 % ! Bitte korrigieren!");
    EXPECT_EQ(shown, (std::vector<std::string>{"Aktien Welt:50", "Renten Euro:60"}));
    // Picks the new row by its share. It carries the customer and contract numbers of the request,
    // not the "K-1" of the row added beforehand.
    EXPECT_EQ(Row("SELECT iFoId, Prozent, Kundennr, Versnummer FROM Portfolios WHERE iVtId = 5 AND Prozent = 60"),
              std::to_string(renten) + "|60|K-5|LV-5");

    // Opening the portfolio again reports it again.
    warning.clear();
    std::unique_ptr<CPortfolioDlg> dialog = Open(5, &warning);
    EXPECT_EQ(warning, "portfolioBox: Die Anteile des Portfolios übersteigen 100 % ! Bitte korrigieren!");
}

// Another workstation deletes the contract while its portfolio is open, alone or with its customer: a new
// share is not stored for a contract that is gone; the user is told which went, the window closes, and a
// customer gone closes his own window too.
TEST_P(PortfolioDlgTest, ANewShareOfAContractDeletedElsewhereIsNotStored)
{
    const struct {
        int vtId;
        bool withCustomer;
        const char* box;
    } cases[] = {
        {10, false, "hinweisBox: Der Vertrag wurde inzwischen gelöscht."},
        {20, true, "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vtId);
        const int kdId = Insert("Kunden", "KdId", "Kundennr", "'K-" + std::to_string(c.vtId) + "'");
        std::unique_ptr<CPortfolioDlg> dialog = Open(c.vtId);
        // The customer's key is set before the click on "Übernehmen", the step that has to find
        // out whether he is still there.
        dialog->m_nKdId = kdId;
        // Deleted past the dialog and after it was opened, so the window still shows a contract
        // that is gone.
        ASSERT_TRUE(raw.Exec("DELETE FROM Vertragsdaten WHERE VtId = " + std::to_string(c.vtId))) << raw.LastError();
        if (c.withCustomer)
            ASSERT_TRUE(raw.Exec("DELETE FROM Kunden WHERE KdId = " + std::to_string(kdId))) << raw.LastError();
        ChooseFonds(dialog.get(), "Immobilien");
        TypeAnteil(dialog.get(), "30");
        std::string seen;
        // A new spy for each case, in place before the click, since it counts only signals sent
        // after it was made.
        QSignalSpy closing(&AppEvents(), &CAppEvents::KundeAnderswoGeloescht);
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        kvtest::Click(Button(dialog.get(), "uebernehmen"));
        EXPECT_EQ(seen, c.box);
        // The dialog has closed itself, which is why this test does not call accept().
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(Count("Portfolios WHERE iVtId = " + std::to_string(c.vtId)), "0");
        EXPECT_EQ(closing.count(), c.withCustomer ? 1 : 0);
    }
}

TEST_P(PortfolioDlgTest, ATakenRowIsChangedByItsKeyAndKeepsItsFundUnlessAnotherIsChosen)
{
    struct Case {
        const char* what;
        const char* fonds; // chosen in the list after the double click; null: none
        const char* anteil; // typed; null: none
        std::string expected;
    };
    // Whatever is not entered stays as it was: the row starts as "Renten Euro:20", so a new fund
    // alone gives "Immobilien:20" and a new share alone "Renten Euro:25".
    const Case cases[] = {
        {"another fund chosen", "Immobilien", nullptr, "Immobilien:20"},
        {"another fund and share", "Immobilien", "35", "Immobilien:35"},
        {"only the share typed", nullptr, "25", "Renten Euro:25"},
    };
    // Raised before use, so the cases run on 11, 12 and 13. PrepareDatabase adds no such
    // contracts: changing a row that exists works without one, unlike adding a row.
    int vtId = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++vtId;
        const int first = Anteil(vtId, aktien, 30);
        const int taken = Anteil(vtId, renten, 20);
        std::unique_ptr<CPortfolioDlg> dialog = Open(vtId);
        TakeRow(dialog.get(), "Renten Euro");
        // The double click notes the row's key and puts its share into the field; the key decides
        // which row is changed.
        EXPECT_EQ(dialog->m_nSelectedKey, taken);
        EXPECT_EQ(kvtest::Child<QLineEdit>(dialog.get(), "anteil")->text(), "20");
        if (c.fonds)
            ChooseFonds(dialog.get(), c.fonds);
        if (c.anteil)
            TypeAnteil(dialog.get(), c.anteil);
        // Return presses "Übernehmen", now the default button.
        QTest::keyClick(kvtest::Child<QLineEdit>(dialog.get(), "anteil"), Qt::Key_Return);

        // The changed row stays second under either fund, because both names sort after "Aktien
        // Welt".
        EXPECT_EQ(Shown(dialog.get()), (std::vector<std::string>{"Aktien Welt:30", c.expected}));
        EXPECT_EQ(Row("SELECT iFoId, Prozent FROM Portfolios WHERE iPoId = " + std::to_string(first)),
                  std::to_string(aktien) + "|30");
        // Still two rows: the taken one was changed in place, not added again.
        EXPECT_EQ(Count("Portfolios WHERE iVtId = " + std::to_string(vtId)), "2");
        // -1 stands for no row taken; storing lets go of the key.
        EXPECT_EQ(dialog->m_nSelectedKey, -1);
        dialog->accept();
    }
}

// Another workstation changes the share of the row this one has taken: a fund chosen here is stored beside
// it; a share typed here leaves the other's, and the user is told and sees it.
TEST_P(PortfolioDlgTest, ATakenRowKeepsWhatAnotherWorkstationChangedMeanwhile)
{
    // The row is read with 20 and set to 40 elsewhere. A fund chosen here meets no other change,
    // so both are kept: "Immobilien:40". A typed 25 collides with the 40, which stays.
    const struct {
        const char* fonds;  // chosen here; null: none
        const char* anteil; // typed here; null: none
        std::string stored;
        const char* shown;
        const char* box;    // what the conflict box names; "" for none
    } cases[] = {
        {"Immobilien", nullptr, std::to_string(immo) + "|40", "Immobilien:40", ""},
        {nullptr, "25", std::to_string(renten) + "|40", "Renten Euro:40", "\u201EAnteil in %\u201C."},
    };
    int vtId = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ++vtId;
        const int taken = Anteil(vtId, renten, 20);
        std::unique_ptr<CPortfolioDlg> dialog = Open(vtId);
        TakeRow(dialog.get(), "Renten Euro");
        // Has to come after the row is taken, so that the dialog works from 20 while the table
        // already holds 40.
        ASSERT_TRUE(raw.Exec("UPDATE Portfolios SET Prozent = 40 WHERE iPoId = " + std::to_string(taken))) << raw.LastError();
        if (c.fonds)
            ChooseFonds(dialog.get(), c.fonds);
        if (c.anteil)
            TypeAnteil(dialog.get(), c.anteil);
        kvtest::ShownBoxes boxes;
        Button(dialog.get(), "uebernehmen")->click();
        EXPECT_EQ(Row("SELECT iFoId, Prozent FROM Portfolios WHERE iPoId = " + std::to_string(taken)), c.stored);
        EXPECT_EQ(Shown(dialog.get()), std::vector<std::string>{c.shown});
        if (*c.box == '\0') {
            EXPECT_EQ(boxes.seen, "");
        } else {
            // rfind with start 0 matches at the very beginning only, so this checks that the first
            // box shown was the conflict box.
            EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
            EXPECT_NE(boxes.seen.find(c.box), std::string::npos) << boxes.seen;
        }
        dialog->accept();
    }
}

TEST_P(PortfolioDlgTest, ANewRowWithoutAFundAsksForOneAndStoresNothing)
{
    // The portfolio cannot be read: the grid says so, and its one row has no key.
    Anteil(20, aktien, 40);
    // Without its column the read fails while the dialog opens. The name is put back right after,
    // so that later statements work while the dialog still shows the failed read.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Portfolios RENAME COLUMN Prozent TO Prozent_alt")) << raw.LastError();
    std::unique_ptr<CPortfolioDlg> dialog = Open(20);
    ASSERT_TRUE(raw.Exec("ALTER TABLE Portfolios RENAME COLUMN Prozent_alt TO Prozent")) << raw.LastError();
    // The message fills the first column and the share is empty, hence the colon at the end.
    EXPECT_EQ(Shown(dialog.get()), std::vector<std::string>{"Keine Daten gefunden:"});
    EXPECT_FALSE(Button(dialog.get(), "loeschen")->isEnabled());

    // Double-clicking the message row takes no key, so what is typed next counts as a new row.
    TakeRow(dialog.get(), "Keine Daten gefunden");
    TypeAnteil(dialog.get(), "10");
    // A share alone is enough to enable the button; the missing fund is noticed on the click.
    ASSERT_TRUE(Button(dialog.get(), "uebernehmen")->isEnabled());
    std::string asked;
    kvtest::AnswerBox(QMessageBox::Ok, &asked);
    kvtest::Click(Button(dialog.get(), "uebernehmen"));
    EXPECT_EQ(asked, "fondsFehltBox: Bitte wählen Sie den Fonds aus der Liste aus.");
    // The row added at the start is still the only one, and the typed share stays in the field for
    // another try.
    EXPECT_EQ(Stored(20), std::to_string(aktien) + "|40|K-1|<NULL>");
    EXPECT_EQ(kvtest::Child<QLineEdit>(dialog.get(), "anteil")->text(), "10");

    // With a fund chosen the row is added.
    ChooseFonds(dialog.get(), "Immobilien");
    TypeAnteil(dialog.get(), "10");
    kvtest::Click(Button(dialog.get(), "uebernehmen"));
    // Storing reads the portfolio again, so the row that could not be read at opening appears too.
    // 40 and 10 stay under 100, so no warning comes.
    EXPECT_EQ(Shown(dialog.get()), (std::vector<std::string>{"Aktien Welt:40", "Immobilien:10"}));
    dialog->accept();
}

TEST_P(PortfolioDlgTest, TheFundHeaderSortsAndLoeschenDeletesTheSelectedRow)
{
    Anteil(30, immo, 10);
    Anteil(30, aktien, 20);
    const int ohneFonds = Anteil(30, 999, 5); // its fund is gone from the list
    Anteil(30, renten, 30);
    std::unique_ptr<CPortfolioDlg> dialog = Open(30);
    CFlexGrid* grid = Grid(dialog.get());
    // Sorted by fund from the start, not in the order of adding; the empty name comes first.
    EXPECT_EQ(Shown(dialog.get()),
              (std::vector<std::string>{":5", "Aktien Welt:20", "Immobilien:10", "Renten Euro:30"}));

    QHeaderView* header = grid->horizontalHeader();
    // Aims at the middle of the heading, because a press near its edge would begin to resize the
    // column instead of sorting.
    const QPoint fundHeader(header->sectionViewportPosition(0) + header->sectionSize(0) / 2,
                            header->viewport()->height() / 2);
    // The grid is already in ascending order, so the first click turns it round and the second one
    // turns it back.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, fundHeader);
    EXPECT_EQ(Shown(dialog.get()),
              (std::vector<std::string>{"Renten Euro:30", "Immobilien:10", "Aktien Welt:20", ":5"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, fundHeader);
    EXPECT_EQ(Shown(dialog.get()),
              (std::vector<std::string>{":5", "Aktien Welt:20", "Immobilien:10", "Renten Euro:30"}));
    EXPECT_EQ(grid->ColWidth(2), 0);

    // A click on a row chooses it for "Löschen".
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, 3, 1));
    EXPECT_EQ(grid->ColWidth(2), 0);
    kvtest::Click(Button(dialog.get(), "loeschen"));
    EXPECT_EQ(Shown(dialog.get()), (std::vector<std::string>{":5", "Aktien Welt:20", "Renten Euro:30"}));
    EXPECT_EQ(Count("Portfolios WHERE iFoId = " + std::to_string(immo)), "0");
    // The deletion leaves no row chosen, so a second click cannot remove the next one by accident.
    EXPECT_FALSE(Button(dialog.get(), "loeschen")->isEnabled());
    // Looked up by its key, as this row has no fund name to find it by.
    EXPECT_EQ(Count("Portfolios WHERE iPoId = " + std::to_string(ohneFonds)), "1");
    dialog->accept();
}

TEST_P(PortfolioDlgTest, AContractNotStoredGetsNoRows)
{
    // With -1 for the contract the fund list is locked, so no row can be put together that would
    // belong to no contract.
    std::unique_ptr<CPortfolioDlg> dialog = Open(-1);
    EXPECT_FALSE(kvtest::Child<QComboBox>(dialog.get(), "fondsListe")->isEnabled());
    dialog->accept();
    // Contract 40 exists but has no shares: an empty portfolio alone does not lock the list.
    std::unique_ptr<CPortfolioDlg> stored = Open(40);
    EXPECT_TRUE(kvtest::Child<QComboBox>(stored.get(), "fondsListe")->isEnabled());
    stored->accept();
}

// Each test above runs once per engine, with PrepareDatabase filling the tables for it.
KALVOR_INSTANTIATE_ENGINES(PortfolioDlgTest);

} // namespace
