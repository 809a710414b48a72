// The outgoing-mail tab on both engines: the customer's entries with company and person, sorted by the
// day they went out; "Neu ..." adds an entry through the entry dialog, a double click opens one, "Löschen"
// deletes the clicked one; a customer without a number sees none of the entries that belong to nobody, the
// outgoing-mail book sees them all.
#include "fixtures/CustomerWindowFixture.h"

#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/customers/KundeninfoPage.h"
#include "kalvor/shell/WindowRegistry.h"

#include <QDate>
#include <QDateEdit>
#include <QHeaderView>

#include <memory>

namespace {

using customerstest::CustomerWindowTest;

// Each test fills the tables first and then calls OpenGrid, which stores the window in document;
// Button reads that member, so it works only after OpenGrid has returned a grid.
class KundeninfoPageTest : public CustomerWindowTest {
protected:
    void SetUp() override
    {
        CustomerWindowTest::SetUp();
        // A skip or fatal failure inside the base SetUp only leaves that function, so it has to be
        // asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        firma = Insert("Firmen", "FId", "Firma1, VGkz", "'Stadtwerke', 0");
        person = Person("Erika", "Muster");
        ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Namenszusatz = 'von' WHERE pid = " + std::to_string(person)));
        // Entries refer to the customer by the number "100", not by kdId; kdId and pid are needed
        // to open his window.
        kdId = Customer("Hans", "Meier", "100", 0, &pid);
    }

    // An empty number or ausgang is stored as NULL, not as an empty text. The remark is derived
    // from the keyword: Entry("100", "2024-03-01", "Kündigung") stores '2024-03-01 00:00:00' and
    // 'B-Kündigung'.
    int Entry(const std::string& number, const std::string& ausgang, const std::string& stichwort, int fid = 0,
              int pidOf = 0, int adresse = 0)
    {
        return Insert("Kundeninfo", "KdIn", "KundenNr, Ausgang, Stichwort, fid, pid, id, Bemerkung",
                      (number.empty() ? std::string("NULL") : SqlLiteral(number)) + ", " +
                          (ausgang.empty() ? std::string("NULL") : "'" + ausgang + " 00:00:00'") + ", " +
                          SqlLiteral(stichwort) + ", " + std::to_string(fid) + ", " + std::to_string(pidOf) + ", " +
                          std::to_string(adresse) + ", 'B-" + stichwort + "'");
    }

    // Returns nullptr when no window opened, so callers assert on the result before they touch the
    // grid or a button.
    CFlexGrid* OpenGrid(int customer, int customerPid)
    {
        document = Open(customer, "Hans", "Meier", customerPid);
        if (!document)
            return nullptr;
        ChooseTab(document, CKundenTabCtrl::kKundeninfo);
        return kvtest::Child<CFlexGrid>(document->GetView(), "kundeninfo");
    }

    QPushButton* Button(const char* name)
    {
        return kvtest::Child<QPushButton>(document->GetView(), name);
    }

    // The data rows as "cell|cell|..." without the hidden key.
    static std::vector<std::string> Lines(CFlexGrid* grid)
    {
        std::vector<std::string> lines;
        // Row 0 holds the captions; data starts at row 1.
        for (long row = 1; row < grid->Rows(); ++row) {
            std::string line;
            for (long col = 0; col < 6; ++col)
                line += (col ? "|" : "") + grid->TextMatrix(row, col).Str();
            lines.push_back(line);
        }
        return lines;
    }

    // Grid rows count the caption row, model rows do not: grid row 2 is model row 1. The point is
    // in viewport coordinates, as the mouse events on grid->viewport() need it.
    static QPoint Cell(CFlexGrid* grid, long row)
    {
        return grid->visualRect(grid->model()->index(static_cast<int>(row - 1), 1)).center();
    }

    int firma = 0, person = 0, kdId = 0, pid = 0;
    CKalvorDoc* document = nullptr;
};

TEST_P(KundeninfoPageTest, ListsTheCustomersEntriesSortedByTheDayTheyWentOut)
{
    // Stored out of date order, with one entry of another number and one without any, so that both
    // the sorting and the filter show in the result.
    Entry("100", "2024-03-01", "Kündigung", firma);
    Entry("101", "2024-01-01", "fremd");
    Entry("", "2024-01-01", "niemandes");
    Entry("100", "2023-12-24", "Angebot", 0, person);
    Entry("100", "", "ohne Datum", firma, person);
    CFlexGrid* grid = OpenGrid(kdId, pid);
    ASSERT_NE(grid, nullptr);

    QStringList captions;
    for (long col = 0; col < grid->Cols(); ++col)
        captions << ToQ(grid->TextMatrix(0, col));
    EXPECT_EQ(captions.join("|"), "Postausgang|Stichwort|Firma|NaZuSatz|Nachname|Bemerkung|");
    EXPECT_EQ(grid->ColWidth(6), 0);
    // The entry without a date comes first. The other two prove sorting by date: as text,
    // "01.03.2024" would stand before "24.12.2023". A missing company or person leaves its cells
    // empty.
    EXPECT_EQ(Lines(grid), (std::vector<std::string>{
                               "|ohne Datum|Stadtwerke|von|Muster|B-ohne Datum",
                               "24.12.2023|Angebot||von|Muster|B-Angebot",
                               "01.03.2024|Kündigung|Stadtwerke|||B-Kündigung",
                           }));
    EXPECT_FALSE(Button("loeschen")->isEnabled());

    // The header sorts the other way round on a second click.
    QHeaderView* header = grid->horizontalHeader();
    const int x = header->sectionViewportPosition(0) + header->sectionSize(0) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->viewport()->height() / 2));
    // The list opened in ascending order, so this one click already turns it round and brings the
    // latest day to the top.
    EXPECT_EQ(grid->TextMatrix(1, 0).Str(), "01.03.2024");
    EXPECT_FALSE(Button("loeschen")->isEnabled());
}

TEST_P(KundeninfoPageTest, NeuAddsAnEntryOfTheCustomerThroughTheEntryDialog)
{
    Entry("100", "2024-03-01", "Kündigung");
    CFlexGrid* grid = OpenGrid(kdId, pid);
    ASSERT_NE(grid, nullptr);
    std::string shownNumber;
    // Set up before the click on "neu", because the modal dialog has to be answered while it is
    // open; the checks after the click rely on it being closed again.
    kvtest::WhenModal(
        [&shownNumber](QWidget* dialog) {
            shownNumber = kvtest::Child<QLineEdit>(dialog, "kundennummer")->text().toStdString();
            kvtest::TypeText(kvtest::Child<QLineEdit>(dialog, "stichwort"), QStringLiteral("Rückfrage"));
            kvtest::Click(kvtest::Child<QPushButton>(dialog, "ok"));
        },
        "CPostausgangDlg");
    kvtest::Click(Button("neu"));

    EXPECT_EQ(shownNumber, "100");
    EXPECT_EQ(Row("SELECT KundenNr, Stichwort FROM Kundeninfo WHERE Stichwort <> 'Kündigung'"), "100|Rückfrage");
    // Only the first ten characters, the date, are compared, so a time of day behind them does not
    // matter.
    EXPECT_EQ(Scalar("SELECT Ausgang FROM Kundeninfo WHERE Stichwort <> 'Kündigung'").substr(0, 10),
              QDate::currentDate().toString("yyyy-MM-dd").toStdString());
    // The caption row, the old entry and the new one. The new one is dated today and therefore
    // stands below 2024-03-01, in row 2.
    ASSERT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->TextMatrix(2, 1).Str(), "Rückfrage");

    // "Abbrechen" adds nothing.
    kvtest::WhenModal([](QWidget* dialog) { kvtest::Click(kvtest::Child<QPushButton>(dialog, "abbrechen")); },
                      "CPostausgangDlg");
    kvtest::Click(Button("neu"));
    EXPECT_EQ(Count("Kundeninfo"), "2");
}

TEST_P(KundeninfoPageTest, ADoubleClickOpensAnEntryAndLoeschenDeletesTheClickedOne)
{
    const int adresse = Adresse("'Markt 1', 'D', '50667', 'Köln'");
    // The letters went to Erika's own address, which the entry dialog shows with her.
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = " + std::to_string(adresse) + " WHERE pid = " + std::to_string(person)));
    Entry("100", "2024-01-10", "Angebot", 0, person, adresse);
    // The middle one by date, hence grid row 2; its neighbours show that neither the edit nor the
    // delete hits a wrong row.
    const int second = Entry("100", "2024-02-10", "Kündigung", 0, person, adresse);
    Entry("100", "2024-03-10", "Mahnung", 0, person, adresse);
    CFlexGrid* grid = OpenGrid(kdId, pid);
    ASSERT_NE(grid, nullptr);

    kvtest::WhenModal(
        [](QWidget* dialog) {
            QLineEdit* bemerkung = kvtest::Child<QLineEdit>(dialog, "bemerkung");
            EXPECT_EQ(bemerkung->text(), "B-Kündigung");
            // Without the selection the typed text would be added to "B-Kündigung" instead of
            // replacing it.
            bemerkung->selectAll();
            kvtest::TypeText(bemerkung, "per Einschreiben");
            kvtest::Click(kvtest::Child<QPushButton>(dialog, "ok"));
        },
        "CPostausgangDlg");
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, Cell(grid, 2));
    EXPECT_EQ(Scalar("SELECT Bemerkung FROM Kundeninfo WHERE KdIn = " + std::to_string(second)), "per Einschreiben");
    EXPECT_EQ(grid->TextMatrix(2, 5).Str(), "per Einschreiben");

    // The double click does not leave an entry chosen for deletion once the dialog is closed; a
    // fresh single click is needed.
    EXPECT_FALSE(Button("loeschen")->isEnabled());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, Cell(grid, 2));
    ASSERT_TRUE(Button("loeschen")->isEnabled());
    kvtest::Click(Button("loeschen"));
    EXPECT_EQ(Row("SELECT Stichwort FROM Kundeninfo ORDER BY KdIn"), "Angebot|Mahnung");
    EXPECT_EQ(Lines(grid).size(), 2u);
    // Another row now stands where the deleted one was: it goes only after a click on it.
    EXPECT_FALSE(Button("loeschen")->isEnabled());
}

TEST_P(KundeninfoPageTest, ACustomerWithoutNumberSeesNoEntriesThatBelongToNobody)
{
    Entry("", "2024-01-01", "niemandes");
    Entry("101", "2024-01-02", "fremd");
    int ohnePid = 0;
    const int ohne = Customer("Karl", "Ohne", "", 0, &ohnePid);
    // The case depends on this: customer and entry both have NULL as number, and that must not
    // count as a match.
    ASSERT_EQ(Kunde(ohne, "Kundennr"), "<NULL>");
    CFlexGrid* grid = OpenGrid(ohne, ohnePid);
    ASSERT_NE(grid, nullptr);
    // An empty result is shown as one row with the message in the first column, so the line has
    // five empty cells behind it.
    EXPECT_EQ(Lines(grid), std::vector<std::string>{"Keine Daten gefunden|||||"});
    ASSERT_TRUE(Close(document));

    // The outgoing-mail book lists every entry: the list as the registry gives it to the book.
    RegisterCustomerParts();
    // Declared before book, so that the page is destroyed before the window it was created in.
    kvtest::PanelHost host;
    std::unique_ptr<CKundenPage> book = MakePage(kKundeninfoPage);
    // With -1 as customer the page lists all entries, unlike a customer whose number is NULL; it
    // is set before Create.
    book->SetKunde(-1, 0);
    ASSERT_TRUE(book->Create(host.Window()));
    host.Show(book->GetWindow());
    CFlexGrid* all = kvtest::Child<CFlexGrid>(book->GetWindow(), "kundeninfo");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(Lines(all), (std::vector<std::string>{"01.01.2024|niemandes||||B-niemandes",
                                                    "02.01.2024|fremd||||B-fremd"}));
}

// TEST_P cases run only once they are instantiated with parameters, here the engines.
KALVOR_INSTANTIATE_ENGINES(KundeninfoPageTest);

} // namespace
