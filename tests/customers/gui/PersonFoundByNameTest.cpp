// Every window with the person panel, on both engines: a clerk types phone numbers and then the names of a
// person who is stored with other numbers, and saves. Whether the panel found him when the name field was
// left or only at the save (another workstation stored him in between), his stored numbers stay, and the
// clerk is told which of his entries were not taken; a field he left empty takes the stored value.
#include "kalvor/addresses/PersonDlg.h"
#include "kalvor/customers/AdressdatenDlg.h"
#include "kalvor/customers/MitversichertePersonDlg.h"

#include "fixtures/CustomerWindowFixture.h"
#include "fixtures/GuiTest.h"
#include "fixtures/LineDialogsFixture.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

namespace {

class PersonFoundByNameTest : public customerstest::CustomerWindowTest {
protected:
    // The co-insured person dialog stores rows of stored contracts only.
    void PrepareDatabase() override { contractstest::StoreNumberedContracts(raw, EngineUnderTest()); }
};

// A window that embeds the person panel: opens it shown and active, and saves it as its user does. Whether
// the window is meant to stay open after a save that told the user something.
struct SHost {
    const char* name;
    std::function<QWidget*()> open;
    std::function<void(QWidget*)> save;
    bool staysOpen;
};

TEST_P(PersonFoundByNameTest, TypedNumbersNeverReplaceAFoundPersonsStoredOnesWithoutAWord)
{
    std::unique_ptr<QDialog> dialog;
    CKalvorDoc* document = nullptr;
    const auto showDialog = [&dialog](QDialog* made) {
        dialog.reset(made);
        kvtest::ShowActive(made);
        return made;
    };
    const auto clickOk = [](QWidget* window) { kvtest::Ui(window).Click("ok"); };
    const SHost hosts[] = {
        {"PersonDlg", [&] { return showDialog(new CPersonDlg); }, clickOk, true},
        {"AdressdatenDlg", [&] { return showDialog(new CAdressdatenDlg); }, clickOk, true},
        {"MitversichertePersonDlg",
         [&] {
             auto* made = new CMitversichertePersonDlg;
             made->iVtId = 7;
             return showDialog(made);
         },
         clickOk, true},
        // A new customer is saved as his window closes; it closes after the box.
        {"KundendatenPage",
         [&] {
             document = OpenNew();
             return document ? DataPage(document) : nullptr;
         },
         [&](QWidget*) { EXPECT_TRUE(Close(document)); }, false},
    };
    int round = 0;
    for (const SHost& host : hosts) {
        for (const bool atSave : {false, true}) {
            SCOPED_TRACE(std::string(host.name) + (atSave ? ", found at the save" : ", found on leaving the name"));
            const std::string nachname = "Beispiel" + std::to_string(++round);
            const auto storeKarl = [&] {
                return Insert("Persadr", "pid", "Vorname, Nachname, TelefonPriv, TelefonGesch, Handy",
                              "'Karl', '" + nachname + "', '0301', '555', '0170'");
            };
            const int karl = atSave ? 0 : storeKarl();

            QWidget* window = host.open();
            ASSERT_NE(window, nullptr);
            kvtest::Ui ui(window);
            ui.Type("telefonGesch", "999").Type("handy", "0171 neu").Type("fax", "0302");
            ui.Type("vorname", "Karl").Type("nachname", QString::fromStdString(nachname)).Leave("nachname", "eMail");
            const int found = atSave ? storeKarl() : karl;
            EXPECT_EQ(ui.Text("telefonPriv"), atSave ? "" : "0301");
            EXPECT_EQ(ui.Text("telefonGesch"), "999") << "what the user typed stays until he saves";

            {
                kvtest::ShownBoxes boxes;
                host.save(window);
                EXPECT_EQ(boxes.seen, "gespeichertBeibehaltenBox: Diese Person war schon gespeichert. In diesen Feldern "
                                      "gilt der gespeicherte Wert, Ihre Eingaben wurden nicht übernommen: „Telefon "
                                      "Firma“, „Handy“.\n");
            }
            EXPECT_EQ(Row("SELECT TelefonPriv, TelefonGesch, Handy, Fax FROM Persadr WHERE pid = " +
                          std::to_string(found)),
                      "0301|555|0170|0302");
            EXPECT_EQ(Count("Persadr WHERE Nachname = '" + nachname + "'"), "1");
            if (host.staysOpen) {
                EXPECT_TRUE(window->isVisible()) << "the user sees the stored numbers before the window closes";
                EXPECT_EQ(ui.Text("telefonGesch"), "555");
                EXPECT_EQ(ui.Text("handy"), "0170");
                dialog.reset();
            }
        }
    }
}

KALVOR_INSTANTIATE_ENGINES(PersonFoundByNameTest);

} // namespace
