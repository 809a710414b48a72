// The employer page in the customer window on both engines: a chosen or typed company becomes the
// customer's employer when the tab is left and is shown again when the customer is reopened; a save
// writes only what the page showed and the user changed, so a shared company keeps the phone, fax and
// e-mail the page did not show; deleting the employer data unlinks this customer only; the contact-person
// buttons.
#include "fixtures/CustomerWindowFixture.h"

#include "kalvor/addresses/AnsprechpartnerPanel.h"
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/ArbeitgeberService.h"
#include "kalvor/data/FirmenService.h"

#include "fixtures/SecondWorkstation.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

namespace {

using customerstest::CustomerWindowTest;

class ArbeitgeberPageTest : public CustomerWindowTest {
protected:
    static QWidget* Page(CKalvorDoc* document)
    {
        return kvtest::Child<QWidget>(document->GetView(), "ArbeitgeberPage");
    }

    static std::vector<std::string> Contacts(CKalvorDoc* document)
    {
        auto* list = kvtest::Child<QListWidget>(Page(document), "ansprechpartnerListe");
        std::vector<std::string> entries;
        for (int row = 0; row < list->count(); ++row)
            entries.push_back(list->item(row)->text().toStdString());
        return entries;
    }

    CKalvorDoc* OpenOnEmployerTab(int kdId, const char* vorname, const char* nachname, int pid)
    {
        const int agId = std::stoi(Scalar("SELECT AgId FROM Kunden WHERE KdId = " + std::to_string(kdId)));
        CKalvorDoc* document = Open(kdId, vorname, nachname, pid, agId);
        if (document)
            ChooseTab(document, CKundenTabCtrl::kArbeitgeber);
        return document;
    }

    std::string AgIdOf(int kdId) { return Scalar("SELECT AgId FROM Kunden WHERE KdId = " + std::to_string(kdId)); }
    std::string Firma(int fid)
    {
        return Row("SELECT Firma1, Firma2, Telefon, Fax, email, id, VGkz FROM Firmen WHERE FId = " +
                   std::to_string(fid));
    }
    std::string Arbeitgeber(const std::string& agId)
    {
        return Row("SELECT Fid, Kontonr, BLZ, Bank FROM Arbeitgeber WHERE AgID = " + agId);
    }

    // The company "Muster GmbH" with address, phone, fax, e-mail and a contact person.
    void MusterGmbH()
    {
        musterAdresse = Adresse("'Industriestr. 1', 'D', '70173', 'Stuttgart'");
        muster = Insert("Firmen", "FId", "Firma1, Firma2, Telefon, Fax, email, id, VGkz",
                        "'Muster', 'GmbH', '0711-1', '0711-2', 'info@muster.de', " + std::to_string(musterAdresse) +
                            ", 0");
        Insert("Persadr", "pid", "Vorname, Nachname, TelefonGesch, FId",
               "'Eva', 'Kontakt', '0711-3', " + std::to_string(muster));
    }

    int musterAdresse = -1;
    int muster = -1;
};

// Another workstation gives the customer another employer while this one shows his employer tab; this one
// changes the bank of the employer it shows and leaves: the bank goes into the shown employer row, and the
// customer's link, which this user did not touch, stays the other's.
TEST_P(ArbeitgeberPageTest, ALinkTheUserDidNotTouchIsNotWritten)
{
    MusterGmbH();
    const int agMuster = Insert("Arbeitgeber", "AgID", "Fid, Bank", std::to_string(muster) + ", 'Alt'");
    const int baeckerei = Insert("Firmen", "FId", "Firma1, VGkz", "'Bäckerei', 0");
    const int agBaeckerei = Insert("Arbeitgeber", "AgID", "Fid", std::to_string(baeckerei));
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid, "AgId", std::to_string(agMuster));
    CKalvorDoc* document = OpenOnEmployerTab(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);

    ASSERT_TRUE(raw.Exec("UPDATE Kunden SET AgId = " + std::to_string(agBaeckerei) + " WHERE KdId = " + std::to_string(kdId)));
    kvtest::Ui(Page(document)).Type("bank", "Neu").Leave("bank", "blz");
    ChooseTab(document, CKundenTabCtrl::kVertraege);

    EXPECT_EQ(Arbeitgeber(std::to_string(agMuster)), std::to_string(muster) + "|<NULL>|<NULL>|Neu");
    EXPECT_EQ(AgIdOf(kdId), std::to_string(agBaeckerei));
    // The next visit shows the customer's employer as stored.
    ChooseTab(document, CKundenTabCtrl::kArbeitgeber);
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("firma1")->text(), QStringLiteral("Bäckerei"));
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(AgIdOf(kdId), std::to_string(agBaeckerei));
}

// Another workstation deletes the customer's employer company (with its address and employer rows), or
// only the company's address, while this one shows the employer tab; this user types a phone number and
// leaves: no company, address or employer row comes back, the user is told which one is gone, and the
// customer keeps what the other workstation left him.
TEST_P(ArbeitgeberPageTest, ACompanyOrItsAddressDeletedElsewhereIsNotMadeAnew)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const struct {
        bool firma; // the company goes, else only its address
        const char* box;
    } cases[] = {
        {true, "firmaGeloeschtBox: Diese Firma wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n"},
        {false, "adresseGeloeschtBox: Diese Adresse wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firma ? "company" : "address");
        MusterGmbH();
        const int agMuster = Insert("Arbeitgeber", "AgID", "Fid", std::to_string(muster));
        int pid = 0;
        const int kdId = Customer("Hans", "Meier", "100", 0, &pid, "AgId", std::to_string(agMuster));
        CKalvorDoc* document = OpenOnEmployerTab(kdId, "Hans", "Meier", pid);
        ASSERT_NE(document, nullptr);
        if (c.firma)
            ASSERT_EQ(CFirmenService(workstation2.db).Delete(muster, musterAdresse), 0) << kvtest::Describe(workstation2.db);
        else
            ASSERT_EQ(CAdressenService(workstation2.db).Delete(musterAdresse), 0) << kvtest::Describe(workstation2.db);
        const auto rows = [&] {
            return Row("SELECT COUNT(*) FROM Firmen") + "/" + Row("SELECT COUNT(*) FROM Adressen") + "/" +
                   Row("SELECT COUNT(*) FROM Arbeitgeber") + "/" + AgIdOf(kdId);
        };
        const std::string before = rows();

        kvtest::Ui(Page(document)).Type("telefon", "0711-9").Leave("telefon", "bank");
        {
            kvtest::ShownBoxes boxes;
            ChooseTab(document, CKundenTabCtrl::kVertraege);
            EXPECT_EQ(boxes.seen, c.box);
        }
        EXPECT_EQ(rows(), before);
        ASSERT_TRUE(Close(document));
        EXPECT_EQ(rows(), before);
    }
    workstation2.db.Close();
}

// The employer's company given an address typed equal to another stored row moves to that row: the row it
// leaves goes with the save while nobody else uses it, and stays while a contact person still lives there.
TEST_P(ArbeitgeberPageTest, TheAddressRowTheCompanyMovesOffGoesWhileNobodyElseUsesIt)
{
    const int hafen = Adresse("'Hafen 1', 'D', '24103', 'Kiel'");
    Person("Nora", "Nachbar", hafen);
    const struct {
        bool shared;
        const char* firma;
        const char* kundennr;
    } cases[] = {{false, "Erste", "100"}, {true, "Zweite", "101"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shared ? "the old row is shared" : "the old row is the company's alone");
        const int old = Adresse(c.shared ? "'Teilweg 2', 'D', '20095', 'Hamburg'" : "'Markt 1', 'D', '50667', 'Köln'");
        const int fid =
            Insert("Firmen", "FId", "Firma1, id, VGkz", std::string("'") + c.firma + "', " + std::to_string(old) + ", 0");
        if (c.shared)
            Person("Bernd", "Geteilt", old);
        const int agId = Insert("Arbeitgeber", "AgID", "Fid", std::to_string(fid));
        int pid = 0;
        const int kdId = Customer("Hans", c.firma, c.kundennr, 0, &pid, "AgId", std::to_string(agId));
        CKalvorDoc* document = OpenOnEmployerTab(kdId, "Hans", c.firma, pid);
        ASSERT_NE(document, nullptr);
        kvtest::Ui(Page(document)).Type("strasse", "Hafen 1").Leave("strasse", "bank");
        kvtest::Ui(Page(document)).Type("plz", "24103").Leave("plz", "bank");
        kvtest::Ui(Page(document)).Type("ort", "Kiel").Leave("ort", "bank");
        ChooseTab(document, CKundenTabCtrl::kVertraege);
        EXPECT_EQ(Scalar("SELECT id FROM Firmen WHERE FId = " + std::to_string(fid)), std::to_string(hafen));
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE id = " + std::to_string(old)), c.shared ? "1" : "0");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE Strasse = 'Hafen 1'"), "1");
        ASSERT_TRUE(Close(document));
    }
}

// Two workstations give Becker, who has none, his first employer: the other one stores "Firma B GmbH"
// first; this one has typed "Firma C GmbH" with its address and bank and leaves the tab. This user is told
// that „Arbeitgeber" was changed elsewhere, and nothing of what he typed is stored: no company, address or
// employer row that nobody would be linked to (nor offered in the address list and the company choosers).
TEST_P(ArbeitgeberPageTest, AFirstEmployerGivenElsewhereStoresNothingOfTheRefusedOne)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    int pid = 0;
    const int kdId = Customer("Bernd", "Becker", "100", 0, &pid);
    CKalvorDoc* document = OpenOnEmployerTab(kdId, "Bernd", "Becker", pid);
    ASSERT_NE(document, nullptr);
    kvtest::Ui(Page(document)).Type("firma1", "Firma C GmbH").Leave("firma1", "bank");
    kvtest::Ui(Page(document)).Type("strasse", "C-Str. 1").Leave("strasse", "bank");
    kvtest::Ui(Page(document)).Type("bank", "C-Bank").Leave("bank", "kontonr");

    SFirmendaten firmaB;
    firmaB.firma1 = "Firma B GmbH";
    int fidB = 0;
    ASSERT_EQ(CFirmenService(workstation2.db).Insert(firmaB, &fidB), 0) << kvtest::Describe(workstation2.db);
    int agB = 0;
    ASSERT_EQ(CArbeitgeberService(workstation2.db).InsertArbeitgeber(SArbeitgeber{fidB}, &agB), 0)
        << kvtest::Describe(workstation2.db);
    SEditConflicts none;
    ASSERT_EQ(CArbeitgeberService(workstation2.db).LinkKunde(kdId, agB, 0, &none), 0) << kvtest::Describe(workstation2.db);
    const auto rows = [&] {
        return Row("SELECT COUNT(*) FROM Firmen") + "/" + Row("SELECT COUNT(*) FROM Adressen") + "/" +
               Row("SELECT COUNT(*) FROM Arbeitgeber") + "/" + AgIdOf(kdId);
    };
    const std::string before = rows();
    EXPECT_EQ(before, "1/0/1/" + std::to_string(agB));

    {
        kvtest::ShownBoxes boxes;
        ChooseTab(document, CKundenTabCtrl::kVertraege);
        EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
        EXPECT_NE(boxes.seen.find("\u201EArbeitgeber\u201C"), std::string::npos) << boxes.seen;
    }
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Firmen WHERE Firma1 = 'Firma C GmbH'"), "0");
    // The page shows the employer as stored.
    ChooseTab(document, CKundenTabCtrl::kArbeitgeber);
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("firma1")->text(), QStringLiteral("Firma B GmbH"));
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(rows(), before);
    workstation2.db.Close();
}

// The company is found by its typed names (the page never shows its values), and saved once by "Neu...";
// another workstation then gives it another address, and this user types an address and leaves: the
// company keeps the other workstation's address, the user is told that "Adresse" was changed, and no row is
// left of the address he typed.
TEST_P(ArbeitgeberPageTest, AnAddressOfACompanyFoundByItsNamesIsLinkedOnlyOverTheLinkAsRead)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    MusterGmbH();
    const int moved = Adresse("'Hafenstr. 5', 'D', '20457', 'Hamburg'");
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid);
    CKalvorDoc* document = OpenOnEmployerTab(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    kvtest::Ui page(Page(document));
    page.Type("firma1", "Muster").Leave("firma1", "bank");
    page.Type("firma2", "GmbH").Leave("firma2", "bank");
    kvtest::WhenModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); }, "CPersonDlg");
    page.Click("neuAnsprechpartner");
    ASSERT_EQ(AgIdOf(kdId), Scalar("SELECT AgID FROM Arbeitgeber WHERE Fid = " + std::to_string(muster)));

    ASSERT_EQ(CFirmenService(workstation2.db).LinkAdresse(muster, moved, musterAdresse, nullptr), 0)
        << kvtest::Describe(workstation2.db);
    page.Type("strasse", "Neuweg 1").Leave("strasse", "bank");
    page.Type("plz", "10115").Leave("plz", "bank");
    page.Type("ort", "Berlin").Leave("ort", "bank");
    {
        kvtest::ShownBoxes boxes;
        ChooseTab(document, CKundenTabCtrl::kVertraege);
        EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
        EXPECT_NE(boxes.seen.find("\u201EAdresse\u201C"), std::string::npos) << boxes.seen;
    }
    EXPECT_EQ(Scalar("SELECT id FROM Firmen WHERE FId = " + std::to_string(muster)), std::to_string(moved));
    // The row made for the refused link goes with it: nobody would use it.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE Strasse = 'Neuweg 1'"), "0");
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(Scalar("SELECT id FROM Firmen WHERE FId = " + std::to_string(muster)), std::to_string(moved));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE Strasse = 'Neuweg 1'"), "0");
    workstation2.db.Close();
}

// Another workstation deletes the customer's employer company while this one shows it; the contact-person
// buttons find it gone when they save first: the user is told, and no person dialog opens for it.
TEST_P(ArbeitgeberPageTest, ContactPersonButtonsDoNothingForACompanyDeletedElsewhere)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    MusterGmbH();
    const int agMuster = Insert("Arbeitgeber", "AgID", "Fid", std::to_string(muster));
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid, "AgId", std::to_string(agMuster));
    CKalvorDoc* document = OpenOnEmployerTab(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(Contacts(document).size(), 1u);
    ASSERT_EQ(CFirmenService(workstation2.db).Delete(muster, musterAdresse, nullptr, CFirmenService::EContacts::Detach), 0)
        << kvtest::Describe(workstation2.db);
    const std::string persons = Row("SELECT COUNT(*) FROM Persadr");

    // A person dialog that opens all the same is counted and closed.
    int dialogs = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&dialogs] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->inherits("CPersonDlg")) {
            ++dialogs;
            qobject_cast<QDialog*>(modal)->reject();
        }
    });
    watch.start(10);
    for (const char* button : {"neuAnsprechpartner", "bearbeitenAnsprechpartner"}) {
        SCOPED_TRACE(button);
        kvtest::Child<QListWidget>(Page(document), "ansprechpartnerListe")->setCurrentRow(0);
        kvtest::ShownBoxes boxes;
        kvtest::Ui(Page(document)).Click(button);
        EXPECT_EQ(boxes.seen, "firmaGeloeschtBox: Diese Firma wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n");
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Row("SELECT COUNT(*) FROM Persadr"), persons);
    EXPECT_EQ(Count("Firmen"), "0");
    workstation2.db.Close();
}

TEST_P(ArbeitgeberPageTest, AChosenCompanyBecomesTheEmployerWhenTheTabIsLeftAndShowsAgain)
{
    MusterGmbH();
    const std::string storedFirma = Firma(muster);
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid);
    CKalvorDoc* document = OpenOnEmployerTab(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);

    kvtest::Ui(Page(document)).Choose("firmen", "Muster GmbH");
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("firma1")->text(), "Muster");
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("telefon")->text(), "0711-1");
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("email")->text(), "info@muster.de");
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("strasse")->text(), "Industriestr. 1");
    EXPECT_EQ(Contacts(document), std::vector<std::string>{"Kontakt, Eva\t 0711-3"});
    kvtest::Ui(Page(document)).Type("kontonr", "4711").Leave("kontonr", "bank");
    kvtest::Ui(Page(document)).Type("blz", "60050101").Leave("blz", "bank");
    ChooseTab(document, CKundenTabCtrl::kVertraege);

    const std::string agId = AgIdOf(kdId);
    ASSERT_NE(agId, "0");
    EXPECT_EQ(Arbeitgeber(agId), std::to_string(muster) + "|4711|60050101|<NULL>");
    EXPECT_EQ(std::to_string(Tabs(document)->GetAgId()), agId);
    EXPECT_EQ(Firma(muster), storedFirma);
    EXPECT_EQ(Count("Firmen"), "1");
    EXPECT_EQ(Count("Adressen"), "1");
    ASSERT_TRUE(Close(document));

    CKalvorDoc* again = OpenOnEmployerTab(kdId, "Hans", "Meier", pid);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(kvtest::Child<QComboBox>(Page(again), "firmen")->currentText(), "Muster GmbH");
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("firma2")->text(), "GmbH");
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("fax")->text(), "0711-2");
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("ort")->text(), "Stuttgart");
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("kontonr")->text(), "4711");
    EXPECT_EQ(Contacts(again), std::vector<std::string>{"Kontakt, Eva\t 0711-3"});

    // A second customer of the same company shares the employer row and its bank account.
    int pid2 = 0;
    const int kdId2 = Customer("Erika", "Muster", "101", 0, &pid2);
    CKalvorDoc* second = OpenOnEmployerTab(kdId2, "Erika", "Muster", pid2);
    ASSERT_NE(second, nullptr);
    kvtest::Ui(Page(second)).Choose("firmen", "Muster GmbH");
    EXPECT_EQ(kvtest::Ui(Page(second)).Edit("kontonr")->text(), "4711");
    kvtest::Ui(Page(second)).Type("bank", "Landesbank").Leave("bank", "kontonr");
    ChooseTab(second, CKundenTabCtrl::kVertraege);
    EXPECT_EQ(AgIdOf(kdId2), agId);
    EXPECT_EQ(Arbeitgeber(agId), std::to_string(muster) + "|4711|60050101|Landesbank");
    EXPECT_EQ(Count("Arbeitgeber"), "1");
}

TEST_P(ArbeitgeberPageTest, ATypedCompanyIsInsertedWithItsAddressAndEmployerRow)
{
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid);
    CKalvorDoc* document = OpenOnEmployerTab(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);

    // Bank data alone make no employer.
    kvtest::Ui(Page(document)).Type("kontonr", "999").Leave("kontonr", "bank");
    ChooseTab(document, CKundenTabCtrl::kVertraege);
    EXPECT_EQ(Count("Arbeitgeber"), "0");
    EXPECT_EQ(AgIdOf(kdId), "0");

    ChooseTab(document, CKundenTabCtrl::kArbeitgeber);
    kvtest::Ui(Page(document)).Type("firma1", QStringLiteral("Bäckerei Groß")).Leave("firma1", "bank");
    kvtest::Ui(Page(document)).Type("telefon", "030-1").Leave("telefon", "bank");
    kvtest::Ui(Page(document)).Type("strasse", "Brotweg 2").Leave("strasse", "bank");
    kvtest::Ui(Page(document)).Type("plz", "10115").Leave("plz", "bank");
    kvtest::Ui(Page(document)).Type("ort", "Berlin").Leave("ort", "bank");
    kvtest::Ui(Page(document)).Type("bank", "Sparkasse").Leave("bank", "kontonr");
    ChooseTab(document, CKundenTabCtrl::kVertraege);

    ASSERT_EQ(Count("Firmen"), "1");
    const int fid = std::stoi(Scalar("SELECT FId FROM Firmen"));
    const std::string adresse = Scalar("SELECT id FROM Adressen");
    EXPECT_EQ(Firma(fid), QStringLiteral("Bäckerei Groß|<NULL>|030-1|<NULL>|<NULL>|").toStdString() + adresse + "|0");
    EXPECT_EQ(Row("SELECT Strasse, Land, Plz, Ort FROM Adressen"), "Brotweg 2|D|10115|Berlin");
    const std::string agId = AgIdOf(kdId);
    EXPECT_EQ(Arbeitgeber(agId), std::to_string(fid) + "|<NULL>|<NULL>|Sparkasse");

    // Coming back and leaving again writes nothing new.
    ChooseTab(document, CKundenTabCtrl::kArbeitgeber);
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("firma1")->text(), QStringLiteral("Bäckerei Groß"));
    ChooseTab(document, CKundenTabCtrl::kVertraege);
    EXPECT_EQ(Count("Firmen"), "1");
    EXPECT_EQ(Count("Arbeitgeber"), "1");
    EXPECT_EQ(Count("Adressen"), "1");
}

TEST_P(ArbeitgeberPageTest, ASharedCompanyKeepsWhatThePageDidNotShow)
{
    MusterGmbH();
    const int agId = Insert("Arbeitgeber", "AgID", "Fid, Kontonr, BLZ, Bank", std::to_string(muster) + ", '1', '2', 'B'");
    int otherPid = 0;
    Customer("Erika", "Andere", "101", 0, &otherPid, "AgId", std::to_string(agId));
    const std::string storedFirma = Firma(muster);
    const std::string storedArbeitgeber = Arbeitgeber(std::to_string(agId));

    // The company typed by its names alone is the stored one, taken as it is: its phone, fax, e-mail,
    // address and the employer's bank account stay.
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid);
    CKalvorDoc* document = OpenOnEmployerTab(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    kvtest::Ui(Page(document)).Type("firma1", "Muster").Leave("firma1", "bank");
    kvtest::Ui(Page(document)).Type("firma2", "GmbH").Leave("firma2", "bank");
    ChooseTab(document, CKundenTabCtrl::kVertraege);
    EXPECT_EQ(AgIdOf(kdId), std::to_string(agId));
    EXPECT_EQ(Firma(muster), storedFirma);
    EXPECT_EQ(Arbeitgeber(std::to_string(agId)), storedArbeitgeber);
    EXPECT_EQ(Count("Firmen"), "1");
    EXPECT_EQ(Count("Arbeitgeber"), "1");

    // On the company as shown, only what the user changed is written: a fax changed meanwhile by
    // another workstation stays, the changed phone and the emptied e-mail are stored.
    ChooseTab(document, CKundenTabCtrl::kArbeitgeber);
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("fax")->text(), "0711-2");
    ASSERT_TRUE(raw.Exec("UPDATE Firmen SET Fax = '0711-99' WHERE FId = " + std::to_string(muster)));
    kvtest::Ui(Page(document)).Type("telefon", "0711-10").Leave("telefon", "bank");
    kvtest::Ui(Page(document)).Type("email", "").Leave("email", "bank");
    ChooseTab(document, CKundenTabCtrl::kVertraege);
    EXPECT_EQ(Firma(muster), "Muster|GmbH|0711-10|0711-99|<NULL>|" + std::to_string(musterAdresse) + "|0");
    EXPECT_EQ(Arbeitgeber(std::to_string(agId)), storedArbeitgeber);
}

TEST_P(ArbeitgeberPageTest, DeletingTheEmployerDataUnlinksOnlyThisCustomer)
{
    MusterGmbH();
    const std::string muster_ = std::to_string(muster);
    const int shared = Insert("Arbeitgeber", "AgID", "Fid, Kontonr", muster_ + ", '1'");
    int pidA = 0, pidB = 0;
    const int kdA = Customer("Anna", "A", "101", 0, &pidA, "AgId", std::to_string(shared));
    const int kdB = Customer("Bernd", "B", "102", 0, &pidB, "AgId", std::to_string(shared));

    CKalvorDoc* document = OpenOnEmployerTab(kdA, "Anna", "A", pidA);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("kontonr")->text(), "1");
    kvtest::Ui(Page(document)).Click("arbeitgeberLoeschen");
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("firma1")->text(), "");
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("kontonr")->text(), "");
    EXPECT_TRUE(Contacts(document).empty());
    EXPECT_FALSE(kvtest::Child<QPushButton>(Page(document), "arbeitgeberLoeschen")->isEnabled());
    EXPECT_EQ(AgIdOf(kdA), "0");
    EXPECT_EQ(AgIdOf(kdB), std::to_string(shared));
    EXPECT_EQ(Arbeitgeber(std::to_string(shared)), muster_ + "|1|<NULL>|<NULL>"); // B is still employed there
    ChooseTab(document, CKundenTabCtrl::kVertraege);
    EXPECT_EQ(Tabs(document)->GetAgId(), -1);
    EXPECT_EQ(AgIdOf(kdA), "0");
    ASSERT_TRUE(Close(document));

    // The last customer of the row takes it with him; company, address and contact persons stay.
    document = OpenOnEmployerTab(kdB, "Bernd", "B", pidB);
    ASSERT_NE(document, nullptr);
    kvtest::Ui(Page(document)).Click("arbeitgeberLoeschen");
    EXPECT_EQ(AgIdOf(kdB), "0");
    EXPECT_EQ(Count("Arbeitgeber"), "0");
    EXPECT_EQ(Count("Firmen"), "1");
    EXPECT_EQ(Count("Adressen"), "1");
    EXPECT_EQ(Count("Persadr WHERE FId = " + muster_), "1");
}

TEST_P(ArbeitgeberPageTest, ContactPersonButtons)
{
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid);
    CKalvorDoc* document = OpenOnEmployerTab(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);

    // Without a selected contact person "Bearbeiten..." and "Löschen" only say so.
    for (const char* button : {"bearbeitenAnsprechpartner", "loeschenAnsprechpartner"}) {
        QString caption;
        QString text;
        kvtest::WhenModal(
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                caption = box->windowTitle();
                text = box->text();
                box->button(QMessageBox::Ok)->click();
            },
            "QMessageBox");
        kvtest::Ui(Page(document)).Click(button);
        EXPECT_EQ(caption, "HINWEIS") << button;
        EXPECT_EQ(text, QStringLiteral("Bitte erst Ansprechpartner auswählen")) << button;
    }
    EXPECT_EQ(Count("Firmen"), "0");

    // "Neu..." stores the typed company first and makes the new person its contact.
    kvtest::Ui(Page(document)).Type("firma1", "Neue Firma").Leave("firma1", "bank");
    kvtest::WhenModal(
        [](QWidget* dialog) {
            for (const auto& [name, text] : {std::pair<const char*, const char*>{"vorname", "Nina"},
                                             {"nachname", "Neumann"},
                                             {"telefonGesch", "0711-9"}}) {
                auto* edit = kvtest::Child<QLineEdit>(dialog, name);
                edit->setFocus();
                kvtest::TypeText(edit, text);
            }
            kvtest::Click(kvtest::Child<QPushButton>(dialog, "ok"));
        },
        "CPersonDlg");
    kvtest::Ui(Page(document)).Click("neuAnsprechpartner");
    ASSERT_EQ(Count("Firmen"), "1");
    const std::string fid = Scalar("SELECT FId FROM Firmen");
    EXPECT_EQ(Scalar("SELECT FId FROM Persadr WHERE Nachname = 'Neumann'"), fid);
    EXPECT_EQ(Contacts(document), std::vector<std::string>{"Neumann, Nina\t 0711-9"});
    EXPECT_EQ(Arbeitgeber(AgIdOf(kdId)), fid + "|<NULL>|<NULL>|<NULL>");

    // Edit the selected contact person.
    auto* list = kvtest::Child<QListWidget>(Page(document), "ansprechpartnerListe");
    list->setCurrentRow(0);
    kvtest::WhenModal(
        [](QWidget* dialog) {
            auto* edit = kvtest::Child<QLineEdit>(dialog, "telefonGesch");
            edit->setFocus();
            edit->selectAll();
            kvtest::TypeText(edit, "0711-8");
            kvtest::Click(kvtest::Child<QPushButton>(dialog, "ok"));
        },
        "CPersonDlg");
    kvtest::Ui(Page(document)).Click("bearbeitenAnsprechpartner");
    EXPECT_EQ(Contacts(document), std::vector<std::string>{"Neumann, Nina\t 0711-8"});

    // Detach him: he stays a person, no longer the company's contact.
    list->setCurrentRow(0);
    kvtest::Ui(Page(document)).Click("loeschenAnsprechpartner");
    EXPECT_TRUE(Contacts(document).empty());
    EXPECT_EQ(Scalar("SELECT FId FROM Persadr WHERE Nachname = 'Neumann'"), "0");
    EXPECT_EQ(Count("Firmen"), "1");
}

KALVOR_INSTANTIATE_ENGINES(ArbeitgeberPageTest);

} // namespace
