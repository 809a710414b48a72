// The address panel on both engines: what the user types is found or stored once, an own address is
// changed in place, and an address that somebody else uses (or that a completion linked) is never changed
// under him.
#include "kalvor/addresses/AdressePanel.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class AdressePanelTest : public customerstest::CustomersTest {
protected:
    // The panel in a window of its own, shown and active, so that leaving a field is a real change of focus.
    CAdressePanel* Panel()
    {
        host = std::make_unique<kvtest::PanelHost>();
        return host->Show(new CAdressePanel(host->Window()));
    }

    void TearDown() override
    {
        host.reset(); // the panel dies with it
        CustomersTest::TearDown();
    }

    // Leaves the field by moving the focus out of the panel.
    void Leave() { host->Leave(); }

    std::string AdresseRow(int id) { return Row("SELECT Strasse, Land, Plz, Ort FROM Adressen WHERE id = " + std::to_string(id)); }

    std::unique_ptr<kvtest::PanelHost> host;
};

TEST_P(AdressePanelTest, TypedAddressIsFoundOrInsertedOnce)
{
    const int stored = Adresse("'Hauptstr. 1', 'D', '12345', 'Musterstadt'");
    CAdressePanel* panel = Panel();
    EXPECT_EQ(kvtest::Ui(panel).Edit("land")->text(), "D");
    panel->FindOrInsertAdresse();
    EXPECT_EQ(panel->GetAdresseId(), -1) << "a country alone is no address";
    EXPECT_FALSE(panel->IsModified());

    kvtest::Ui(panel).Type("strasse", "Lindenweg 4");
    kvtest::Ui(panel).Type("plz", "54321");
    kvtest::Ui(panel).Type("ort", QString::fromUtf8("Nürnberg"));
    EXPECT_TRUE(panel->IsModified());
    panel->FindOrInsertAdresse();
    const int id = panel->GetAdresseId();
    EXPECT_GT(id, stored);
    EXPECT_EQ(AdresseRow(id), "Lindenweg 4|D|54321|Nürnberg");

    panel->ClearAdresse();
    EXPECT_EQ(panel->GetAdresseId(), -1);
    EXPECT_EQ(kvtest::Ui(panel).Edit("strasse")->text(), "");
    EXPECT_EQ(kvtest::Ui(panel).Edit("land")->text(), "D");
    kvtest::Ui(panel).Type("strasse", "Lindenweg 4");
    kvtest::Ui(panel).Type("plz", "54321");
    kvtest::Ui(panel).Type("ort", QString::fromUtf8("Nürnberg"));
    panel->FindOrInsertAdresse();
    EXPECT_EQ(panel->GetAdresseId(), id);
    EXPECT_EQ(Count("Adressen"), "2");

    panel->LoadAdresse(stored);
    EXPECT_EQ(kvtest::Ui(panel).Edit("strasse")->text(), "Hauptstr. 1");
    EXPECT_EQ(kvtest::Ui(panel).Edit("ort")->text(), "Musterstadt");
    panel->LoadAdresse(0);
    EXPECT_EQ(kvtest::Ui(panel).Edit("strasse")->text(), "");
    EXPECT_EQ(panel->GetAdresseId(), -1);
}

TEST_P(AdressePanelTest, OwnAddressIsChangedInPlace)
{
    const int id = Adresse("'Alte Str. 1', 'D', '11111', 'Altstadt'");
    const int owner = Person("Otto", "Eigner", id);
    CAdressePanel* panel = Panel();
    panel->SetOwner({owner, -1, -1});
    panel->LoadAdresse(id);

    kvtest::Ui(panel).Type("strasse", "Neue Str. 2"); // leaving it finds no stored row: the address stays the owner's
    Leave();
    kvtest::Ui(panel).Type("plz", "22222");
    panel->UpdateAdresse(panel->GetAdresseId());
    EXPECT_EQ(panel->GetAdresseId(), id);
    EXPECT_EQ(AdresseRow(id), "Neue Str. 2|D|22222|Altstadt");
    EXPECT_EQ(Count("Adressen"), "1");
}

TEST_P(AdressePanelTest, EditOfAnAddressSharedWithAnotherPersonGetsItsOwnRow)
{
    const int shared = Adresse("'Ring 5', 'D', '33333', 'Ringstadt'");
    const int owner = Person("Otto", "Eigner", shared);
    const int other = Person("Anna", "Nachbar", shared);
    CAdressePanel* panel = Panel();
    panel->SetOwner({owner, -1, -1});
    panel->LoadAdresse(shared);

    kvtest::Ui(panel).Type("strasse", "Ring 7");
    Leave();
    panel->UpdateAdresse(panel->GetAdresseId());
    const int saved = panel->GetAdresseId();
    EXPECT_NE(saved, shared);
    EXPECT_EQ(AdresseRow(saved), "Ring 7|D|33333|Ringstadt");
    EXPECT_EQ(AdresseRow(shared), "Ring 5|D|33333|Ringstadt");
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + std::to_string(other)), std::to_string(shared));
}

TEST_P(AdressePanelTest, AddressAdoptedByCompletionIsOnlyLinked)
{
    const int own = Adresse("'Alte Str. 1', 'D', '11111', 'Altstadt'");
    const int theirs = Adresse("'Ring 5', 'A', '33333', 'Ringstadt'");
    const int owner = Person("Otto", "Eigner", own);
    const int other = Person("Anna", "Nachbar", theirs);
    CAdressePanel* panel = Panel();
    panel->SetOwner({owner, -1, -1});
    panel->LoadAdresse(own);

    // The user types the other person's address: leaving the street links her row.
    kvtest::Ui(panel).Type("land", "A");
    kvtest::Ui(panel).Type("plz", "33333");
    kvtest::Ui(panel).Type("ort", "Ringstadt");
    kvtest::Ui(panel).Type("strasse", "Ring 5");
    Leave();
    EXPECT_EQ(panel->GetAdresseId(), theirs);

    // Saved as completed, the row is shared and nothing is written.
    panel->UpdateAdresse(panel->GetAdresseId());
    EXPECT_EQ(panel->GetAdresseId(), theirs);
    EXPECT_EQ(Count("Adressen"), "2");
    EXPECT_EQ(AdresseRow(own), "Alte Str. 1|D|11111|Altstadt");
    // The host links its owner to the row the panel stored.
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = " + std::to_string(theirs) + " WHERE pid = " + std::to_string(owner)))
        << raw.LastError();

    // An edit after that is the owner's own address: a row of its own, hers unchanged.
    kvtest::Ui(panel).Type("plz", "33334");
    panel->UpdateAdresse(panel->GetAdresseId());
    const int saved = panel->GetAdresseId();
    EXPECT_NE(saved, theirs);
    EXPECT_NE(saved, own);
    EXPECT_EQ(AdresseRow(saved), "Ring 5|A|33334|Ringstadt");
    EXPECT_EQ(AdresseRow(theirs), "Ring 5|A|33333|Ringstadt");
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + std::to_string(other)), std::to_string(theirs));

    // A street that matches nothing gives the fields back to the row the owner saved last.
    kvtest::Ui(panel).Type("plz", "33333");
    kvtest::Ui(panel).Type("strasse", "Ring 5");
    Leave();
    ASSERT_EQ(panel->GetAdresseId(), theirs);
    kvtest::Ui(panel).Type("strasse", "Nirgendwo 1");
    Leave();
    EXPECT_EQ(panel->GetAdresseId(), saved);
}

TEST_P(AdressePanelTest, StreetOfOneStoredRowCompletesAnEmptyPanel)
{
    Adresse("'Ring 5', 'A', '33333', 'Ringstadt'");
    const int stored = Adresse("'Ring 5', 'D', '33333', 'Ringstadt'");
    CAdressePanel* panel = Panel();
    kvtest::Ui(panel).Type("strasse", "Ring 5");
    Leave();
    EXPECT_EQ(panel->GetAdresseId(), stored) << "the proposed country is searched along";
    EXPECT_EQ(kvtest::Ui(panel).Edit("land")->text(), "D");
    EXPECT_EQ(kvtest::Ui(panel).Edit("plz")->text(), "33333");
    EXPECT_EQ(kvtest::Ui(panel).Edit("ort")->text(), "Ringstadt");
}

TEST_P(AdressePanelTest, LeavingThePostalCodeFillsTheTownOfTheLastRowRead)
{
    Adresse("'A-Weg 1', 'D', '44444', 'Erststadt'");
    Adresse("'B-Weg 2', 'D', '44444', 'Zweitstadt'");
    CAdressePanel* panel = Panel();
    kvtest::Ui(panel).Type("plz", "44444");
    Leave();
    EXPECT_EQ(kvtest::Ui(panel).Edit("ort")->text(), "Zweitstadt");
    EXPECT_TRUE(kvtest::Ui(panel).Edit("ort")->hasFocus()) << "the town is next";
    EXPECT_EQ(kvtest::Ui(panel).Edit("ort")->selectedText(), "Zweitstadt");
}

TEST_P(AdressePanelTest, DeleteAsksOnlyWhenTheAddressIsUsed)
{
    const int unused = Adresse("'Leer 1', 'D', '55555', 'Leerdorf'");
    const int used = Adresse("'Voll 2', 'D', '66666', 'Volldorf'");
    const int person = Person("Otto", "Bewohner", used);
    CAdressePanel* panel = Panel();

    panel->DeleteAdresse(unused); // no question: a box would wait here
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE id = " + std::to_string(unused)), "0");

    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        kvtest::WhenModal(
            [&](QWidget* modal) {
                auto* box = static_cast<QMessageBox*>(modal);
                question = box->windowTitle() + "|" + box->text();
                box->button(answer)->click();
            },
            "QMessageBox");
        panel->DeleteAdresse(used);
        EXPECT_EQ(question, QString::fromUtf8(
                                "Kalvor|Die Adresse wird mehrfach benutzt, soll die Adresse überall gelöscht werden ?"));
        const bool deleted = answer == QMessageBox::Yes;
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE id = " + std::to_string(used)), deleted ? "0" : "1");
        EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + std::to_string(person)),
                  deleted ? "0" : std::to_string(used));
    }
}

KALVOR_INSTANTIATE_ENGINES(AdressePanelTest);

} // namespace
