// The currencies on both engines: a new currency is listed, its rate kept with six decimals; "Übernehmen"
// shows while the rate differs and Return stores it; a currency is deleted; a cancelled new currency, one
// without a name and one whose name exists in any case are not stored.
#include "kalvor/refdata/WaehrungDlg.h"

#include "gui/DialogParts.h"
#include "kalvor/refdata/NeueWaehrungDlg.h"

#include "fixtures/GuiTest.h"
#include "fixtures/LoggedInTest.h"

#include <QLineEdit>
#include <QScreen>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the currency dialog through its named widgets and checks each step twice: in the list,
// buttons and rate field on the screen, and in the table Waehrung by SQL. Tests put their rows
// into the table before Open shows the dialog, then work on it through New, Choose, Type and
// Click. Open returns with the dialog still up, so a test closes it with accept at its end.
class WaehrungDlgTest : public kvtest::LoggedInTest {
protected:
    static QListWidget* Liste(QWidget* dialog) { return kvtest::Child<QListWidget>(dialog, "waehrungen"); }
    static bool ApplyOffered(QWidget* dialog)
    {
        return kvtest::Child<QPushButton>(dialog, "uebernehmen")->isVisible();
    }

    // The texts come in row order, so comparing the whole vector checks the sorting as well as the
    // content.
    static std::vector<QString> Entries(QWidget* dialog)
    {
        std::vector<QString> entries;
        for (int row = 0; row < Liste(dialog)->count(); ++row)
            entries.push_back(Liste(dialog)->item(row)->text());
        return entries;
    }

    static std::unique_ptr<CWaehrungDlg> Open()
    {
        auto dialog = std::make_unique<CWaehrungDlg>();
        kvtest::ShowActive(dialog.get());
        return dialog;
    }

    // "Neu..." with name and rate typed; OK, or "Abbrechen" when cancel.
    static void New(QWidget* dialog, const QString& name, const QString& rate, bool cancel = false)
    {
        // The handler has to be in place before "neu" is clicked, because the modal dialog is
        // filled in and closed while that click is still running. It captures the arguments by
        // reference, which holds only until New returns.
        kvtest::WhenModal(
            [&](QWidget* modal) {
                kvtest::Ui(modal).Type("waehrung", name).Type("kurs", rate).Click(cancel ? "abbrechen" : "ok");
            },
            "CNeueWaehrungDlg");
        kvtest::Ui(dialog).Click("neu");
    }

    // A missing currency gives an empty text, which strtod turns into 0, so comparing with a real
    // rate fails. The name goes into the SQL as it is and must hold no apostrophe.
    double Rate(const std::string& name)
    {
        return std::strtod(Scalar("SELECT Faktor FROM Waehrung WHERE Waehrung = '" + name + "'").c_str(), nullptr);
    }
};

TEST_P(WaehrungDlgTest, NewCurrenciesAreListedAndTheirRatesKeepSixDecimals)
{
    // A nameless row is no currency to list.
    ASSERT_TRUE(raw.Exec("INSERT INTO Waehrung (Waehrung, Faktor, Faktor2) VALUES (NULL, 1, 0)"));
    {
        // The block destroys this dialog before the second Open, so the rate checked further down
        // comes from the table and not from what this dialog still held.
        std::unique_ptr<CWaehrungDlg> dialog = Open();
        EXPECT_TRUE(Entries(dialog.get()).empty());
        New(dialog.get(), "US-Dollar", "1,08");
        New(dialog.get(), "Kleinstwährung", "0,004567");
        // Sorted by name, not by time of entry: "Kleinstwährung" was added second and stands
        // first.
        EXPECT_EQ(Entries(dialog.get()), (std::vector<QString>{"Kleinstwährung", "US-Dollar"}));
        // Adding a currency leaves nothing selected, and without a selection there is nothing to
        // delete.
        EXPECT_TRUE(Liste(dialog.get())->selectedItems().isEmpty());
        EXPECT_FALSE(kvtest::Child<QPushButton>(dialog.get(), "loeschen")->isEnabled());
        dialog->accept();
    }
    EXPECT_DOUBLE_EQ(Rate("US-Dollar"), 1.08);
    EXPECT_DOUBLE_EQ(Rate("Kleinstwährung"), 0.004567);
    // Only the first character is compared, so "0", "0.0" and "0.000000" all pass, however an
    // engine writes its zero.
    EXPECT_EQ(Scalar("SELECT Faktor2 FROM Waehrung WHERE Waehrung = 'US-Dollar'").substr(0, 1), "0");

    std::unique_ptr<CWaehrungDlg> dialog = Open();
    kvtest::Ui(dialog.get()).Choose("waehrungen", "Kleinstwährung");
    EXPECT_EQ(kvtest::Ui(dialog.get()).Text("kurs"), "0,004567");
    EXPECT_TRUE(kvtest::Child<QPushButton>(dialog.get(), "loeschen")->isEnabled());
    dialog->accept();
}

TEST_P(WaehrungDlgTest, ApplyShowsWhileTheRateDiffersAndStoresItWithSixDecimals)
{
    Insert("Waehrung", "WaId", "Waehrung, Faktor, Faktor2", "'DM', 1.96, 0");
    std::unique_ptr<CWaehrungDlg> dialog = Open();
    kvtest::Ui ui(dialog.get());
    ui.Choose("waehrungen", "DM");
    EXPECT_FALSE(ApplyOffered(dialog.get()));
    // The rate is compared by value, not by text: against the stored 1.96, "1,9" differs and
    // offers the button, while "1,960000" is the same number and hides it again.
    ui.Type("kurs", "1,9");
    EXPECT_TRUE(ApplyOffered(dialog.get()));
    ui.Type("kurs", "1,960000");
    EXPECT_FALSE(ApplyOffered(dialog.get()));
    ui.Type("kurs", "1,95583");
    EXPECT_TRUE(ApplyOffered(dialog.get()));
    // Return in the rate field has to act as "Übernehmen" and must not reach the dialog as a
    // confirmation that closes it.
    QTest::keyClick(ui.Edit("kurs"), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(ApplyOffered(dialog.get()));
    EXPECT_DOUBLE_EQ(Rate("DM"), 1.95583);
    // After storing, the field is written anew with six decimals: the typed "1,95583" comes back
    // as "1,955830".
    EXPECT_EQ(ui.Text("kurs"), "1,955830");

    // Return with "Übernehmen" hidden stores nothing and does not close.
    QTest::keyClick(ui.Edit("kurs"), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());

    // "DM" is still selected after its rate was stored, so this deletes the only row.
    ui.Click("loeschen");
    EXPECT_EQ(Count("Waehrung"), "0");
    EXPECT_TRUE(Entries(dialog.get()).empty());
    EXPECT_FALSE(kvtest::Child<QPushButton>(dialog.get(), "loeschen")->isEnabled());
    dialog->accept();
}

TEST_P(WaehrungDlgTest, TheNewCurrencyDialogShowsItsWholeCaptionOnTheScreen)
{
    CNeueWaehrungDlg dialog;
    dialog.show();
    kvtest::ExpectFitsScreen(&dialog);
    dialog.reject();
}

TEST_P(WaehrungDlgTest, ANewCurrencyThatIsCancelledNamelessOrThereAlreadyIsNotStored)
{
    Insert("Waehrung", "WaId", "Waehrung, Faktor, Faktor2", "'US-Dollar', 1.08, 0");
    // Each case must leave the table and the list as they were, which is why all of them can share
    // one dialog and one seeded row. The field box holds the expected box name, a colon and the
    // message.
    const struct {
        const char* what;
        const char* name;
        bool cancel;
        const char* box;
    } cases[] = {
        {"cancelled", "Yen", true, "keineWaehrungBox: Es wurde keine neue Währung übernommen\n"},
        {"without a name", "", false,
         "keineWaehrungBox: Es wurde keine neue Währung übernommen: Die neue Währung hat keinen Namen.\n"},
        {"there in other case", "us-DOLLAR", false,
         "keineWaehrungBox: Es wurde keine neue Währung übernommen: Die Währung \"us-DOLLAR\" ist schon "
         "eingetragen.\n"},
    };
    std::unique_ptr<CWaehrungDlg> dialog = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case and before New, since the box comes up during that call and
        // texts of an earlier case must not mix in.
        kvtest::ShownBoxes boxes;
        // The rate "2,5" is a valid number in every case, so a refusal can only come from the name
        // or from cancelling.
        New(dialog.get(), QString::fromUtf8(c.name), "2,5", c.cancel);
        EXPECT_EQ(boxes.seen, c.box);
        EXPECT_EQ(Count("Waehrung"), "1");
        EXPECT_EQ(Entries(dialog.get()), std::vector<QString>{"US-Dollar"});
    }
    dialog->accept();
}

// A rate that is no number is refused by a box that names the field.
TEST_P(WaehrungDlgTest, ARateThatIsNoNumberIsRefusedNamingItsField)
{
    Insert("Waehrung", "WaId", "Waehrung, Faktor, Faktor2", "'DM', 1.96, 0");
    const std::string refusal = "dataExchangeBox: Feld \u201EKurs zum EURO\u201C:\nBitte geben Sie eine Zahl ein.\n";
    std::unique_ptr<CWaehrungDlg> dialog = Open();
    kvtest::Ui ui(dialog.get());
    ui.Choose("waehrungen", "DM");
    {
        kvtest::ShownBoxes boxes;
        ui.Type("kurs", "zwei").Click("uebernehmen");
        EXPECT_EQ(boxes.seen, refusal);
    }
    // The refused text must not reach the table, neither as 0 nor as any other rate.
    EXPECT_DOUBLE_EQ(Rate("DM"), 1.96);

    EXPECT_EQ(Count("Waehrung"), "1");
    dialog->accept();
}

// The TEST_P bodies run only through an instantiation, which gives them the engines as parameters.
KALVOR_INSTANTIATE_ENGINES(WaehrungDlgTest);

} // namespace
