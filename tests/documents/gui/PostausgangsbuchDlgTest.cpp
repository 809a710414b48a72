// The outgoing-mail book on both engines: the outgoing-mail list of every customer in "Postausgänge", and
// a new entry made there belongs to no customer.
#include "gui/FlexGrid.h"
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/documents/DocumentCommands.h"
#include "kalvor/documents/PostausgangsbuchDlg.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <set>
#include <string>

namespace {

class PostausgangsbuchDlgTest : public customerstest::CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before more set-up runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterCustomerParts(); // the outgoing-mail list
        RegisterDocumentParts(); // the entry dialog it opens
    }

    // A null number is stored as SQL NULL, an entry without a customer; the date is the same for
    // all entries.
    void Entry(const char* number, const char* stichwort)
    {
        Insert("Kundeninfo", "KdIn", "KundenNr, Stichwort, Ausgang",
               std::string(number ? SqlLiteral(number) : "NULL") + ", " + SqlLiteral(stichwort) +
                   ", '2024-03-01 00:00:00'");
    }

    // The keywords the book lists.
    static std::set<std::string> Listed(QWidget* book)
    {
        auto* box = kvtest::Child<QGroupBox>(book, "postausgaenge");
        auto* grid = kvtest::Child<CFlexGrid>(box, "kundeninfo");
        std::set<std::string> keywords;
        // Row 0 is passed over as the heading. A missing grid gives an empty set, and as a set the
        // result says nothing about order or duplicates.
        for (long row = 1; grid && row < grid->Rows(); ++row)
            keywords.insert(grid->TextMatrix(row, 1).Str());
        return keywords;
    }
};

TEST_P(PostausgangsbuchDlgTest, ListsTheEntriesOfEveryCustomerAndAddsOnesOfNobody)
{
    Entry("100", "Angebot");
    Entry("101", "Kündigung");
    Entry(nullptr, "ohne Kunde");

    std::set<std::string> listed, afterNeu;
    // The start value differs from both outcomes, so an entry dialog that did not come up fails
    // the comparison below.
    std::string numberShown = "?";
    CPostausgangsbuchDlg book;
    // The steps are registered before DoModal, which returns only when the book is closed. The
    // inner steps are likewise set before the click on "neu" opens the entry dialog.
    kvtest::WhenModal([&](QWidget* dialog) {
        listed = Listed(dialog);
        kvtest::WhenModal(
            [&numberShown](QWidget* entry) {
                numberShown = kvtest::Child<QLineEdit>(entry, "kundennummer")->isVisible() ? "shown" : "hidden";
                kvtest::TypeText(kvtest::Child<QLineEdit>(entry, "stichwort"), QStringLiteral("Rundschreiben"));
                kvtest::Click(kvtest::Child<QPushButton>(entry, "ok"));
            },
            "CPostausgangDlg");
        kvtest::Ui(dialog).Click("neu");
        afterNeu = Listed(dialog);
        kvtest::Ui(dialog).Click("schliessen");
    });
    book.DoModal();
    EXPECT_FALSE(book.isVisible()) << "closed with its button";

    EXPECT_EQ(listed, (std::set<std::string>{"Angebot", "Kündigung", "ohne Kunde"}));
    EXPECT_EQ(numberShown, "hidden");
    EXPECT_EQ(afterNeu, (std::set<std::string>{"Angebot", "Kündigung", "ohne Kunde", "Rundschreiben"}));
    // The list alone can't show whose entry it is; the stored customer number must be NULL.
    EXPECT_EQ(Scalar("SELECT KundenNr FROM Kundeninfo WHERE Stichwort = 'Rundschreiben'"), "<NULL>");
}

KALVOR_INSTANTIATE_ENGINES(PostausgangsbuchDlgTest);

} // namespace
