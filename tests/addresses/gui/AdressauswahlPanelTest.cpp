// The address chooser on both engines: a private person or a company (with one of its persons) is chosen
// and shows its address; the chooser reports only whom it shows; the shown address is stored when the
// host saves, never when the host is cancelled, and never over an address somebody else uses.
#include "kalvor/addresses/AdressauswahlPanel.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/addresses/PersonPanel.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"
#include "fixtures/SecondWorkstation.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace {

class AdressauswahlPanelTest : public customerstest::CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        alphaAdresse = Adresse("'Industriestr. 1', 'D', '10115', 'Berlin'");
        zoeAdresse = Adresse("'Gartenweg 3', 'D', '20095', 'Hamburg'");
        bertAdresse = Adresse("'Bergstr. 9', 'D', '80331', 'München'");
        alpha = Insert("Firmen", "FId", "Firma1, Firma2, id", "'Alpha AG', 'Versicherung', " + std::to_string(alphaAdresse));
        beta = Insert("Firmen", "FId", "Firma1, id", "'Beta GmbH', 0");
        zoe = Person("Zoe", "Zimmer", zoeAdresse);
        carl = Person("Carl", "Clever");
        bert = Insert("Persadr", "pid", "Vorname, Nachname, Namenszusatz, id, FId",
                      "'Bert', 'Bauer', 'Dr.', " + std::to_string(bertAdresse) + ", " + std::to_string(alpha));
        anna = Insert("Persadr", "pid", "Vorname, Nachname, FId", "'Anna', 'Alt', " + std::to_string(alpha));
    }

    void TearDown() override
    {
        host.reset(); // the panel dies with it
        CustomersTest::TearDown();
    }

    // The chooser in a host dialog with a field of its own, shown and active.
    CAdressauswahlPanel* Chooser()
    {
        host = std::make_unique<kvtest::PanelHost>(true);
        return host->Show(new CAdressauswahlPanel(host->Window()));
    }

    static QComboBox* List(QWidget* chooser, const char* name) { return kvtest::Child<QComboBox>(chooser, name); }

    // The entries of a list, "|"-joined.
    static std::string Entries(QWidget* chooser, const char* name)
    {
        QStringList entries;
        QComboBox* list = List(chooser, name);
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        return entries.join('|').toStdString();
    }
    static std::string Chosen(QWidget* chooser, const char* name) { return List(chooser, name)->currentText().toStdString(); }
    static std::string Shown(QWidget* chooser)
    {
        const kvtest::Ui ui(chooser);
        return ui.Text("strasse") + "|" + ui.Text("plz") + "|" + ui.Text("ort");
    }

    // Leaves the chooser for the host's own field.
    void Leave() { host->Leave(); }

    std::string AdresseRow(int id)
    {
        return Row("SELECT Strasse, Land, Plz, Ort FROM Adressen WHERE id = " + std::to_string(id));
    }
    std::string AdresseOf(const char* table, const char* key, int value)
    {
        return Scalar(std::string("SELECT id FROM ") + table + " WHERE " + key + " = " + std::to_string(value));
    }

    std::unique_ptr<kvtest::PanelHost> host;
    int alphaAdresse = 0, zoeAdresse = 0, bertAdresse = 0;
    int alpha = 0, beta = 0, zoe = 0, carl = 0, bert = 0, anna = 0;
};

TEST_P(AdressauswahlPanelTest, PrivatePersonIsChosenWithHisAddress)
{
    CAdressauswahlPanel* chooser = Chooser();
    EXPECT_TRUE(kvtest::Child<QRadioButton>(chooser, "privat")->isChecked());
    EXPECT_FALSE(List(chooser, "firmen")->isEnabled());
    EXPECT_FALSE(kvtest::Child<QLabel>(chooser, "firmenLabel")->isEnabled());
    EXPECT_EQ(Entries(chooser, "personen"), "|Alt, Anna|Dr. Bauer, Bert|Clever, Carl|Sachbearbeiterin, Ulla|Zimmer, Zoe");
    EXPECT_EQ(Entries(chooser, "firmen"), "|Alpha AG Versicherung|Beta GmbH");
    EXPECT_EQ(chooser->GetPid(), -1);
    EXPECT_EQ(chooser->GetFid(), -1);

    kvtest::Ui(chooser).Choose("personen", "Zimmer, Zoe");
    EXPECT_EQ(chooser->GetPid(), zoe);
    EXPECT_EQ(chooser->GetId(), zoeAdresse);
    EXPECT_EQ(Shown(chooser), "Gartenweg 3|20095|Hamburg");

    kvtest::Ui(chooser).Choose("personen", "Clever, Carl");
    EXPECT_EQ(chooser->GetPid(), carl);
    EXPECT_EQ(chooser->GetId(), -1);
    EXPECT_EQ(Shown(chooser), "||");

    kvtest::Ui(chooser).Choose("personen", "");
    EXPECT_EQ(chooser->GetPid(), -1);
    EXPECT_FALSE(chooser->HasEmpfaenger());
}

TEST_P(AdressauswahlPanelTest, CompanyIsChosenWithItsAddressAndItsPersons)
{
    CAdressauswahlPanel* chooser = Chooser();
    kvtest::Ui(chooser).Click("firma");
    EXPECT_TRUE(List(chooser, "firmen")->isEnabled());
    EXPECT_FALSE(List(chooser, "personen")->isEnabled()) << "open once a company is chosen";

    kvtest::Ui(chooser).Choose("firmen", "Alpha AG Versicherung");
    EXPECT_EQ(chooser->GetFid(), alpha);
    EXPECT_EQ(chooser->GetPid(), -1);
    EXPECT_EQ(chooser->GetId(), alphaAdresse);
    EXPECT_EQ(Shown(chooser), "Industriestr. 1|10115|Berlin");
    EXPECT_TRUE(List(chooser, "personen")->isEnabled());
    EXPECT_EQ(Entries(chooser, "personen"), "|Alt, Anna|Dr. Bauer, Bert");

    // One of its persons: the letter still goes to the company's address.
    kvtest::Ui(chooser).Choose("personen", "Dr. Bauer, Bert");
    EXPECT_EQ(chooser->GetPid(), bert);
    EXPECT_EQ(chooser->GetFid(), alpha);
    EXPECT_EQ(Shown(chooser), "Industriestr. 1|10115|Berlin");
    // No person of it: the company and its address stay.
    kvtest::Ui(chooser).Choose("personen", "");
    EXPECT_EQ(chooser->GetPid(), -1);
    EXPECT_EQ(chooser->GetFid(), alpha);
    EXPECT_EQ(Shown(chooser), "Industriestr. 1|10115|Berlin");

    kvtest::Ui(chooser).Choose("firmen", "Beta GmbH");
    EXPECT_EQ(chooser->GetFid(), beta);
    EXPECT_EQ(Shown(chooser), "||");
    EXPECT_EQ(List(chooser, "personen")->count(), 1) << "the empty entry alone";
    kvtest::Ui(chooser).Choose("firmen", "");
    EXPECT_EQ(chooser->GetFid(), -1);
    EXPECT_FALSE(List(chooser, "personen")->isEnabled());
}

TEST_P(AdressauswahlPanelTest, SelectEmpfaengerShowsTheStoredRecipient)
{
    CAdressauswahlPanel* chooser = Chooser();
    const struct {
        int pid, fid;
        int expectedPid, expectedFid;
        bool firma;
        std::string person, company, address;
    } cases[] = {
        {bert, alpha, bert, alpha, true, "Dr. Bauer, Bert", "Alpha AG Versicherung", "Industriestr. 1|10115|Berlin"},
        {zoe, -1, zoe, -1, false, "Zimmer, Zoe", "", "Gartenweg 3|20095|Hamburg"},
        {-1, beta, -1, beta, true, "", "Beta GmbH", "||"},
        // A person who is not one of the company's is not chosen with it.
        {zoe, alpha, -1, alpha, true, "", "Alpha AG Versicherung", "Industriestr. 1|10115|Berlin"},
        {carl, 0, carl, -1, false, "Clever, Carl", "", "||"},
        {-1, -1, -1, -1, false, "", "", "||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.person + " / " + c.company);
        chooser->SelectEmpfaenger(c.pid, c.fid);
        EXPECT_EQ(chooser->GetPid(), c.expectedPid);
        EXPECT_EQ(chooser->GetFid(), c.expectedFid);
        EXPECT_EQ(kvtest::Child<QRadioButton>(chooser, "firma")->isChecked(), c.firma);
        EXPECT_EQ(List(chooser, "firmen")->isEnabled(), c.firma);
        EXPECT_EQ(Chosen(chooser, "personen"), c.person);
        EXPECT_EQ(Chosen(chooser, "firmen"), c.company);
        EXPECT_EQ(Shown(chooser), c.address);
    }

    // A refill by the host keeps the recipient shown and reported.
    chooser->SelectEmpfaenger(bert, alpha);
    Insert("Firmen", "FId", "Firma1", "'Aaron KG'");
    chooser->FillEmpfaengerListen();
    EXPECT_EQ(Entries(chooser, "firmen"), "|Aaron KG|Alpha AG Versicherung|Beta GmbH");
    EXPECT_EQ(Chosen(chooser, "firmen"), "Alpha AG Versicherung");
    EXPECT_EQ(Chosen(chooser, "personen"), "Dr. Bauer, Bert");
    EXPECT_EQ(chooser->GetPid(), bert);
    EXPECT_EQ(chooser->GetFid(), alpha);
}

TEST_P(AdressauswahlPanelTest, SwitchingKindsKeepsOnlyWhatIsShown)
{
    CAdressauswahlPanel* chooser = Chooser();
    // A private person of a company brings the company along.
    kvtest::Ui(chooser).Choose("personen", "Dr. Bauer, Bert");
    EXPECT_EQ(Shown(chooser), "Bergstr. 9|80331|München");
    kvtest::Ui(chooser).Click("firma");
    EXPECT_EQ(chooser->GetFid(), alpha);
    EXPECT_EQ(chooser->GetPid(), bert);
    EXPECT_EQ(Chosen(chooser, "firmen"), "Alpha AG Versicherung");
    EXPECT_EQ(Chosen(chooser, "personen"), "Dr. Bauer, Bert");
    EXPECT_EQ(Shown(chooser), "Industriestr. 1|10115|Berlin");

    // Back to "Privat": nobody is chosen any more, and the host's save stores nobody.
    kvtest::Ui(chooser).Click("privat");
    EXPECT_EQ(chooser->GetPid(), -1);
    EXPECT_EQ(chooser->GetFid(), -1);
    EXPECT_EQ(Chosen(chooser, "personen"), "");
    EXPECT_EQ(Shown(chooser), "||");
    EXPECT_TRUE(List(chooser, "personen")->isEnabled());
    EXPECT_EQ(chooser->SaveEmpfaengerAdresse(), 100);
    EXPECT_EQ(AdresseOf("Persadr", "pid", bert), std::to_string(bertAdresse));
    EXPECT_EQ(Count("Adressen"), "3");

    // A private person without a company is not taken over as a company's person.
    kvtest::Ui(chooser).Choose("personen", "Zimmer, Zoe");
    kvtest::Ui(chooser).Click("firma");
    EXPECT_EQ(chooser->GetPid(), -1);
    EXPECT_EQ(chooser->GetFid(), -1);
    EXPECT_EQ(Shown(chooser), "||");
}

TEST_P(AdressauswahlPanelTest, HostSaveStoresTheShownAddressForTheRecipient)
{
    const int nachbar = Person("Nora", "Nachbar", zoeAdresse);
    CAdressauswahlPanel* chooser = Chooser();

    // A person without address gets the typed one.
    kvtest::Ui(chooser).Choose("personen", "Clever, Carl");
    kvtest::Ui(chooser).Type("strasse", "Neue Str. 1");
    kvtest::Ui(chooser).Type("plz", "50667");
    kvtest::Ui(chooser).Type("ort", QString::fromUtf8("Köln"));
    Leave();
    ASSERT_EQ(chooser->SaveEmpfaengerAdresse(), 0);
    const int carlAdresse = chooser->GetId();
    EXPECT_EQ(AdresseRow(carlAdresse), "Neue Str. 1|D|50667|Köln");
    EXPECT_EQ(AdresseOf("Persadr", "pid", carl), std::to_string(carlAdresse));

    // A company's address is the company's.
    kvtest::Ui(chooser).Click("firma");
    kvtest::Ui(chooser).Choose("firmen", "Beta GmbH");
    kvtest::Ui(chooser).Type("strasse", "Hafen 2");
    kvtest::Ui(chooser).Type("ort", "Kiel");
    ASSERT_EQ(chooser->SaveEmpfaengerAdresse(), 0);
    EXPECT_EQ(AdresseRow(chooser->GetId()), "Hafen 2|D|<NULL>|Kiel");
    EXPECT_EQ(AdresseOf("Firmen", "FId", beta), std::to_string(chooser->GetId()));

    // An address that a neighbour shares is not changed under her: the person gets a row of his own.
    kvtest::Ui(chooser).Click("privat");
    kvtest::Ui(chooser).Choose("personen", "Zimmer, Zoe");
    kvtest::Ui(chooser).Type("strasse", "Gartenweg 5");
    Leave();
    ASSERT_EQ(chooser->SaveEmpfaengerAdresse(), 0);
    EXPECT_NE(chooser->GetId(), zoeAdresse);
    EXPECT_EQ(AdresseRow(chooser->GetId()), "Gartenweg 5|D|20095|Hamburg");
    EXPECT_EQ(AdresseOf("Persadr", "pid", zoe), std::to_string(chooser->GetId()));
    EXPECT_EQ(AdresseRow(zoeAdresse), "Gartenweg 3|D|20095|Hamburg");
    EXPECT_EQ(AdresseOf("Persadr", "pid", nachbar), std::to_string(zoeAdresse));
}

// The chooser read a company without an address; another workstation then gives it one, and the user types
// another for it: the company keeps the other workstation's, the chooser shows it, and the user learns that
// his "Adresse" was not saved.
TEST_P(AdressauswahlPanelTest, ACompanysAddressFromAnotherWorkstationIsNamedNotOverwritten)
{
    const int hafen = Adresse("'Hafen 1', 'D', '24103', 'Kiel'");
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    CAdressauswahlPanel* chooser = Chooser();
    kvtest::Ui(chooser).Click("firma");
    kvtest::Ui(chooser).Choose("firmen", "Beta GmbH");
    ASSERT_EQ(workstation2.db.Update("Firmen", CString("id=" + std::to_string(hafen)), CString("FId=" + std::to_string(beta))), 0)
        << kvtest::Describe(workstation2.db);
    kvtest::Ui(chooser).Type("strasse", "Werft 7");
    kvtest::Ui(chooser).Type("ort", "Rostock");
    Leave();
    {
        kvtest::ShownBoxes boxes;
        ASSERT_EQ(chooser->SaveEmpfaengerAdresse(), 0);
        EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
        EXPECT_NE(boxes.seen.find("\u201EAdresse\u201C"), std::string::npos) << boxes.seen;
    }
    EXPECT_EQ(AdresseOf("Firmen", "FId", beta), std::to_string(hafen));
    EXPECT_EQ(chooser->GetId(), hafen);
    EXPECT_EQ(Shown(chooser), "Hafen 1|24103|Kiel");
    workstation2.db.Close();
}

// Two workstations choose Carl, whose address an earlier letter uses too, and each types a new street for
// him. The first save gives Carl its row; the second is told that his „Adresse" changed and stores no row:
// Carl keeps the first's address, the letter its own, and no address is left that nobody uses.
TEST_P(AdressauswahlPanelTest, TwoChoosersTypingOverASharedAddressTellTheSecond)
{
    const int abriss = Adresse("'Abrissweg 1', 'D', '10115', 'Berlin'");
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = " + std::to_string(abriss) + " WHERE pid = " + std::to_string(carl)))
        << raw.LastError();
    const int brief = Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort",
                             "'100', " + std::to_string(abriss) + ", " + std::to_string(carl) + ", 'alt'");
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    kvtest::PanelHost hostB(true);
    CAdressauswahlPanel* chooserB = hostB.Show(new CAdressauswahlPanel(hostB.Window(), workstation2.db));
    kvtest::Ui(chooserB).Choose("personen", "Clever, Carl");
    kvtest::Ui(chooserB).Type("strasse", "B-Weg 2");
    hostB.Leave();
    CAdressauswahlPanel* chooserC = Chooser();
    kvtest::Ui(chooserC).Choose("personen", "Clever, Carl");
    ASSERT_EQ(Shown(chooserC), "Abrissweg 1|10115|Berlin");
    kvtest::Ui(chooserC).Type("strasse", "C-Weg 3");
    Leave();

    {
        kvtest::ShownBoxes boxes;
        ASSERT_EQ(chooserB->SaveEmpfaengerAdresse(), 0);
        EXPECT_EQ(boxes.seen, "");
    }
    const int neu = chooserB->GetId();
    EXPECT_EQ(AdresseRow(neu), "B-Weg 2|D|10115|Berlin");
    {
        kvtest::ShownBoxes boxes;
        ASSERT_EQ(chooserC->SaveEmpfaengerAdresse(), 0);
        EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
        EXPECT_NE(boxes.seen.find("\u201EAdresse\u201C"), std::string::npos) << boxes.seen;
    }
    EXPECT_EQ(AdresseOf("Persadr", "pid", carl), std::to_string(neu));
    EXPECT_EQ(chooserC->GetId(), neu);
    EXPECT_EQ(Shown(chooserC), "B-Weg 2|10115|Berlin");
    EXPECT_EQ(AdresseOf("Kundeninfo", "KdIn", brief), std::to_string(abriss));
    EXPECT_EQ(AdresseRow(abriss), "Abrissweg 1|D|10115|Berlin");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE Strasse = 'C-Weg 3'"), "0");
    workstation2.db.Close();
}

// As above, but the second types the very address the first stored: what he wanted is stored, so he is
// told nothing, and one row holds it.
TEST_P(AdressauswahlPanelTest, TwoChoosersTypingTheSameNewAddressTellNobody)
{
    const int abriss = Adresse("'Abrissweg 1', 'D', '10115', 'Berlin'");
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = " + std::to_string(abriss) + " WHERE pid = " + std::to_string(carl)))
        << raw.LastError();
    Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort",
           "'100', " + std::to_string(abriss) + ", " + std::to_string(carl) + ", 'alt'");
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    kvtest::PanelHost hostB(true);
    CAdressauswahlPanel* chooserB = hostB.Show(new CAdressauswahlPanel(hostB.Window(), workstation2.db));
    CAdressauswahlPanel* chooserC = Chooser();
    for (auto [chooser, leave] : {std::pair<CAdressauswahlPanel*, std::function<void()>>{chooserB, [&] { hostB.Leave(); }},
                                  {chooserC, [this] { Leave(); }}}) {
        kvtest::Ui(chooser).Choose("personen", "Clever, Carl");
        kvtest::Ui(chooser).Type("strasse", "Neuweg 7");
        leave();
    }
    ASSERT_EQ(chooserB->SaveEmpfaengerAdresse(), 0);
    const int neu = chooserB->GetId();
    {
        kvtest::ShownBoxes boxes;
        ASSERT_EQ(chooserC->SaveEmpfaengerAdresse(), 0);
        EXPECT_EQ(boxes.seen, "");
    }
    EXPECT_EQ(chooserC->GetId(), neu);
    EXPECT_EQ(AdresseOf("Persadr", "pid", carl), std::to_string(neu));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE Strasse = 'Neuweg 7'"), "1");
    workstation2.db.Close();
}

// As above for Carl without an address: the chooser that saves second would make a row of its own for
// the street typed (no row is shown to save over); it is told instead, and no row is left that nobody uses.
TEST_P(AdressauswahlPanelTest, TwoChoosersTypingAnAddressForARecipientWithoutOneTellTheSecond)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    kvtest::PanelHost hostB(true);
    CAdressauswahlPanel* chooserB = hostB.Show(new CAdressauswahlPanel(hostB.Window(), workstation2.db));
    kvtest::Ui(chooserB).Choose("personen", "Clever, Carl");
    kvtest::Ui(chooserB).Type("strasse", "B-Weg 2").Type("plz", "10115").Type("ort", "Berlin");
    hostB.Leave();
    CAdressauswahlPanel* chooserC = Chooser();
    kvtest::Ui(chooserC).Choose("personen", "Clever, Carl");
    ASSERT_EQ(Shown(chooserC), "||");
    kvtest::Ui(chooserC).Type("strasse", "C-Weg 3").Type("plz", "10115").Type("ort", "Berlin");
    Leave();

    {
        kvtest::ShownBoxes boxes;
        ASSERT_EQ(chooserB->SaveEmpfaengerAdresse(), 0);
        EXPECT_EQ(boxes.seen, "");
    }
    const int neu = chooserB->GetId();
    EXPECT_EQ(AdresseRow(neu), "B-Weg 2|D|10115|Berlin");
    {
        kvtest::ShownBoxes boxes;
        ASSERT_EQ(chooserC->SaveEmpfaengerAdresse(), 0);
        EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
        EXPECT_NE(boxes.seen.find("\u201EAdresse\u201C"), std::string::npos) << boxes.seen;
    }
    EXPECT_EQ(AdresseOf("Persadr", "pid", carl), std::to_string(neu));
    EXPECT_EQ(chooserC->GetId(), neu);
    EXPECT_EQ(Shown(chooserC), "B-Weg 2|10115|Berlin");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE Strasse = 'C-Weg 3'"), "0") << "a row nobody uses";
    workstation2.db.Close();
}

TEST_P(AdressauswahlPanelTest, AddressAdoptedByCompletionIsOnlyLinked)
{
    CAdressauswahlPanel* chooser = Chooser();
    kvtest::Ui(chooser).Choose("personen", "Clever, Carl");
    // Carl moves in with Bert: leaving the street links Bert's row.
    kvtest::Ui(chooser).Type("strasse", "Bergstr. 9");
    Leave();
    EXPECT_EQ(Shown(chooser), "Bergstr. 9|80331|München");
    ASSERT_EQ(chooser->SaveEmpfaengerAdresse(), 0);
    EXPECT_EQ(chooser->GetId(), bertAdresse);
    EXPECT_EQ(AdresseOf("Persadr", "pid", carl), std::to_string(bertAdresse));

    // Correcting it afterwards gives Carl a row of his own; Bert's stays as it is.
    kvtest::Ui(chooser).Type("plz", "80333");
    Leave();
    ASSERT_EQ(chooser->SaveEmpfaengerAdresse(), 0);
    EXPECT_NE(chooser->GetId(), bertAdresse);
    EXPECT_EQ(AdresseRow(chooser->GetId()), "Bergstr. 9|D|80333|München");
    EXPECT_EQ(AdresseRow(bertAdresse), "Bergstr. 9|D|80331|München");
    EXPECT_EQ(AdresseOf("Persadr", "pid", bert), std::to_string(bertAdresse));
}

// Zoe moves in with Bert by the completion of his street: her old row goes in the same save while nobody
// else uses it, and stays for a neighbour or a letter that went there.
TEST_P(AdressauswahlPanelTest, AnAddressAdoptedByCompletionLeavesNoRowNobodyUses)
{
    const struct {
        const char* name;
        const char* user; // the table of another user of Zoe's row, or none
        std::string remaining;
    } cases[] = {
        {"nobody else", nullptr, "0"},
        {"a neighbour", "Persadr", "1"},
        {"a letter", "Kundeninfo", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int alt = Adresse("'Gartenweg 3', 'D', '20095', 'Hamburg'");
        ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = " + std::to_string(alt) + " WHERE pid = " + std::to_string(zoe)))
            << raw.LastError();
        if (c.user && std::string(c.user) == "Persadr")
            Person("Nora", "Nachbar", alt);
        else if (c.user)
            Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort",
                   "'100', " + std::to_string(alt) + ", " + std::to_string(zoe) + ", 'alt'");
        CAdressauswahlPanel* chooser = Chooser();
        kvtest::Ui(chooser).Choose("personen", "Zimmer, Zoe");
        kvtest::Ui(chooser).Type("strasse", "Bergstr. 9").Type("plz", "").Type("ort", "");
        Leave();
        ASSERT_EQ(Shown(chooser), "Bergstr. 9|80331|München");
        {
            kvtest::ShownBoxes boxes;
            ASSERT_EQ(chooser->SaveEmpfaengerAdresse(), 0);
            EXPECT_EQ(boxes.seen, "");
        }
        EXPECT_EQ(AdresseOf("Persadr", "pid", zoe), std::to_string(bertAdresse));
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE id = " + std::to_string(alt)), c.remaining);
        host.reset();
    }
}

TEST_P(AdressauswahlPanelTest, CancelledHostWritesNothing)
{
    const std::string before = Row("SELECT COUNT(*) FROM Adressen") + Row("SELECT id FROM Persadr ORDER BY pid") +
                                AdresseRow(zoeAdresse);
    CAdressauswahlPanel* chooser = Chooser();
    kvtest::Ui(chooser).Choose("personen", "Zimmer, Zoe");
    kvtest::Ui(chooser).Type("strasse", "Gartenweg 7");
    Leave(); // the focus leaves the chooser
    kvtest::Ui(chooser).Choose("personen", "Clever, Carl");
    kvtest::Ui(chooser).Type("strasse", "Irgendwo 1");
    Leave();
    host->Dialog()->reject();
    host.reset();
    EXPECT_EQ(Row("SELECT COUNT(*) FROM Adressen") + Row("SELECT id FROM Persadr ORDER BY pid") + AdresseRow(zoeAdresse),
              before);
}

TEST_P(AdressauswahlPanelTest, NewPersonAndNewCompanyAreOffered)
{
    CAdressauswahlPanel* chooser = Chooser();
    kvtest::Ui(chooser).Choose("personen", "Zimmer, Zoe");
    kvtest::WhenModal(
        [](QWidget* dialog) {
            auto* nachname = dialog->findChild<QLineEdit*>("nachname");
            ASSERT_NE(nachname, nullptr);
            nachname->setFocus();
            kvtest::TypeText(nachname, "Berger");
            dialog->findChild<QPushButton*>("ok")->click();
        },
        "CPersonDlg");
    kvtest::Ui(chooser).Click("neuePerson");
    const int berger = std::stoi(Scalar("SELECT pid FROM Persadr WHERE Nachname = 'Berger'"));
    EXPECT_EQ(chooser->GetPid(), berger);
    EXPECT_EQ(Chosen(chooser, "personen"), "Berger,");
    EXPECT_EQ(Entries(chooser, "personen"), "|Alt, Anna|Dr. Bauer, Bert|Berger,|Clever, Carl|Sachbearbeiterin, Ulla|Zimmer, Zoe");

    // A company made in the company dialog joins the list; the chosen company stays chosen.
    kvtest::Ui(chooser).Click("firma");
    kvtest::Ui(chooser).Choose("firmen", "Beta GmbH");
    kvtest::WhenModal([this](QWidget* dialog) {
        Insert("Firmen", "FId", "Firma1", "'Aaron KG'");
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    kvtest::Ui(chooser).Click("neueFirma");
    EXPECT_EQ(Entries(chooser, "firmen"), "|Aaron KG|Alpha AG Versicherung|Beta GmbH");
    EXPECT_EQ(Chosen(chooser, "firmen"), "Beta GmbH");
    EXPECT_EQ(chooser->GetFid(), beta);
}

TEST_P(AdressauswahlPanelTest, FailedReadIsShownAndThePersonsStillCome)
{
    ASSERT_TRUE(raw.Exec("DROP TABLE Firmen")) << raw.LastError();
    std::string shown;
    kvtest::WhenModal(
        [&shown](QWidget* box) {
            shown = box->windowTitle().toStdString() + ": " + static_cast<QMessageBox*>(box)->text().toStdString();
            static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        },
        "QMessageBox");
    CAdressauswahlPanel* chooser = Chooser();
    EXPECT_EQ(shown, "FEHLER: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Firmen");
    EXPECT_EQ(List(chooser, "firmen")->count(), 1) << "the empty entry alone";
    EXPECT_EQ(List(chooser, "personen")->count(), 6);
}

KALVOR_INSTANTIATE_ENGINES(AdressauswahlPanelTest);

} // namespace
