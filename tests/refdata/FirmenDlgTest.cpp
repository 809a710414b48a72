// The company dialog on both engines: a new company with its address and a contact person, a stored
// company loaded by its key and edited, the insurers' list of the menu command, and "Löschen" with the
// answers to its two questions.
#include "gui/DialogParts.h"
#include "kalvor/data/AdressenService.h"
#include "kalvor/refdata/FirmenDlg.h"
#include "kalvor/refdata/RefdataCommands.h"
#include "kalvor/shell/CommandRegistry.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"
#include "fixtures/SecondWorkstation.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Drives the company dialog through its widgets and checks the outcome in the database tables. A
// test prepares rows, sets the dialog's FId to a stored company or leaves it unset for a new one,
// shows the dialog, types or clicks, and then reads the tables through the fixture's connection.
// The dialog writes as fields are left, when another company is chosen and when it closes, so
// closing is itself a step under test. Handlers for modal windows must be armed before the click
// or command that opens them, because that call returns only once the window is closed. Insurer,
// Open and Delete run in that order for the delete tests and share the keys kept in the fields.
class FirmenDlgTest : public customerstest::CustomersTest {
protected:
    std::string S(int value) { return std::to_string(value); }

    static void Show(QWidget* dialog) { kvtest::ShowActive(dialog); }

    // Looks for a list of that name first, then for a combo box. A name that matches neither gives
    // an empty vector, the same as a widget without entries, so an expectation of "empty" does not
    // show that the widget exists.
    static std::vector<std::string> Entries(QWidget* dialog, const char* name)
    {
        std::vector<std::string> entries;
        if (auto* list = dialog->findChild<QListWidget*>(name)) {
            for (int row = 0; row < list->count(); ++row)
                entries.push_back(list->item(row)->text().toStdString());
        } else if (auto* combo = dialog->findChild<QComboBox*>(name)) {
            for (int row = 0; row < combo->count(); ++row)
                entries.push_back(combo->itemText(row).toStdString());
        }
        return entries;
    }

    // The company's row joined with "|", a NULL column reading "<NULL>". This overload hides the
    // inherited Firma that inserts a company, which is why the tests here write
    // PreparedDatabaseTest::Firma when they need that one.
    std::string Firma(int fid)
    {
        return Row("SELECT Firma1, Firma2, Telefon, Fax, email, id, VGkz FROM Firmen WHERE FId = " + S(fid));
    }

    // Answers the coming message boxes in turn, recording each as "object name: text".
    static void AnswerBoxes(std::vector<QMessageBox::StandardButton> buttons, std::vector<std::string>* seen)
    {
        // Ends the recursion: with no answers left no further handler is armed.
        if (buttons.empty())
            return;
        // The lambda copies the remaining buttons, since it runs after this call has returned, but
        // keeps only the pointer to the record, so that vector must outlive the last box. For
        // {Yes, No} the first box gets Yes and the handler for the second is armed with {No}.
        kvtest::WhenModal(
            [buttons, seen](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                seen->push_back(box->objectName().toStdString() + ": " + box->text().toStdString());
                // The next handler is armed before the click, because the click closes this box
                // and lets the dialog go on to its next question. The other way round, that
                // question could open with nobody to answer it.
                AnswerBoxes(std::vector<QMessageBox::StandardButton>(buttons.begin() + 1, buttons.end()), seen);
                box->button(buttons.front())->click();
            },
            "QMessageBox");
    }

    // Answers the person dialog that "neuAnsprechpartner" opens: a contact with the surname "Kontakt".
    static void AnswerContactKontakt()
    {
        // Only arms the handler and returns at once; the contact is typed later, inside the click
        // on "neuAnsprechpartner". Call it before that click.
        kvtest::WhenModal(
            [](QWidget* person) {
                auto* edit = kvtest::Child<QLineEdit>(person, "nachname");
                edit->setFocus();
                kvtest::TypeText(edit, "Kontakt");
                kvtest::Click(kvtest::Child<QPushButton>(person, "ok"));
            },
            "CPersonDlg");
    }

    // An insurer at its own address with three contact persons: one at his own address, one at an
    // address he shares with a person who is nobody's contact, one who is a customer's person (employed
    // by the insurer). A contract, an outgoing letter, a resubmission and a co-insured person refer to
    // the insurer or its address.
    void Insurer()
    {
        // Rows are inserted in the order of their references: the address before the company, the
        // company before its contacts, the employer row before the customer, the customer before
        // the contract.
        adresse = Adresse("'Versicherungsplatz 1', 'D', '80331', 'München'");
        fid = PreparedDatabaseTest::Firma({.firma1 = "Allgemeine", .adresse = adresse, .vgkz = 1});
        ownAddress = Adresse("'Eigenweg 1', 'D', '10115', 'Berlin'");
        own = Person({.vorname = "Anna", .nachname = "Eigen", .adresse = ownAddress, .firma = fid});
        sharedAddress = Adresse("'Teilweg 2', 'D', '20095', 'Hamburg'");
        sharing = Person({.vorname = "Bernd", .nachname = "Geteilt", .adresse = sharedAddress, .firma = fid});
        // Has no company, so this person is no contact, yet keeps the address in use when the
        // contact who shares it is deleted.
        neighbour = Person("Nora", "Nachbar", sharedAddress);
        // Has no address of his own. What protects him from the delete is the customer row below
        // that names him.
        customer = Person({.vorname = "Karl", .nachname = "Kunde", .firma = fid});
        agId = Insert("Arbeitgeber", "AgID", "Fid, Kontonr", S(fid) + ", '1'");
        kdId = Kunde({.person = customer, .kundennr = "100", .arbeitgeber = agId});
        const int vtId = Vertrag({.kunde = kdId, .firma = fid});
        // Refers to both the insurer and its address, so the delete has two columns to clear in
        // this one row.
        Insert("Kundeninfo", "KdIn", "KundenNr, fid, id", "'100', " + S(fid) + ", " + S(adresse));
        Insert("Wiedervorlagen", "WdId", "KdId, Fid", "'100', " + S(fid));
        Insert("Mitversicherte", "iMtId", "iVtId, id", S(vtId) + ", " + S(adresse));
    }

    // Every row of the tables a company delete may touch, all columns, in key order.
    std::string Tables()
    {
        // The text is meant for comparing before and after, not for reading single values. The
        // fixed key order keeps equal contents equal as text, whatever order an engine would
        // return the rows in.
        std::string text;
        for (const char* query :
             {"SELECT * FROM Firmen ORDER BY FId", "SELECT * FROM Persadr ORDER BY pid",
              "SELECT * FROM Adressen ORDER BY id", "SELECT * FROM Arbeitgeber ORDER BY AgID",
              "SELECT * FROM Kunden ORDER BY KdId", "SELECT * FROM Kundeninfo ORDER BY KdIn",
              "SELECT * FROM Vertragsdaten ORDER BY VtId", "SELECT * FROM Mitversicherte ORDER BY iMtId",
              "SELECT * FROM Wiedervorlagen ORDER BY WdId"}) {
            // The query heads its rows, so a row missing from one table cannot be made up for by
            // the same row in another.
            text += std::string(query) + "\n";
            for (const auto& row : raw.Query(query)) {
                for (const std::string& value : row)
                    text += value + "|";
                text += "\n";
            }
        }
        return text;
    }

    // The insurer shown in its dialog, as the menu opens it and the list chooses it.
    void Open(CFirmenDlg& dialog)
    {
        // Mode and key are set before the dialog is shown, because showing it is what loads the
        // company.
        dialog.m_nMode = 1;
        dialog.FId = fid;
        Show(&dialog);
        // Three contacts are own, sharing and customer; neighbour does not count. ASSERT leaves
        // only this function, and only works in one that returns void, so after a failure here
        // Delete still goes on to its click.
        ASSERT_EQ(Entries(&dialog, "ansprechpartnerListe").size(), 3u);
        ASSERT_TRUE(kvtest::Ui(&dialog).Get<QPushButton>("loeschen")->isEnabled());
    }

    // Opens the insurer (Open) and clicks "Löschen", answering the boxes in turn; the boxes as AnswerBoxes
    // records them.
    std::vector<std::string> Delete(CFirmenDlg& dialog, std::vector<QMessageBox::StandardButton> answers)
    {
        Open(dialog);
        std::vector<std::string> seen;
        // Armed after Open, so the answers go to the boxes of the click alone. The click returns
        // after the last box is closed, which makes the record complete on return. Give one answer
        // for each box expected: the record lives only until this function ends.
        AnswerBoxes(std::move(answers), &seen);
        kvtest::Ui(&dialog).Click("loeschen");
        return seen;
    }

    // Keys of the rows Insurer stores; -1 until it has run.
    int adresse = -1, fid = -1, ownAddress = -1, own = -1, sharedAddress = -1, sharing = -1, neighbour = -1;
    int customer = -1, agId = -1, kdId = -1;
};

// Compared whole with what AnswerBoxes records: object name, colon, text. The blank at the end
// belongs to the dialog's text and must stay.
const char* const kContactsQuestion = "ansprechpartnerFrage: Sollen die Daten der Ansprechpartner mitgelöscht werden ? ";
const char* const kCompanyQuestion =
    "loeschenFrage: Sind Sie sicher, dass Sie alle Firmendaten aus Ihrem System entfernen möchten?";

TEST_P(FirmenDlgTest, ANewCompanyIsStoredWithItsAddressAndContactPerson)
{
    // Kind 3 must not show up in the list of a dialog opened without a mode, while kind 0 must.
    // The second row also shows that an entry is made of both name columns.
    Insert("Firmen", "FId", "Firma1, VGkz", "'Versicherer', 3");
    Insert("Firmen", "FId", "Firma1, Firma2, VGkz", "'Alt', 'KG', 0");
    CFirmenDlg dialog;
    Show(&dialog);
    EXPECT_EQ(kvtest::Child<QLabel>(&dialog, "firmenGruppe")->text(), "Firmendaten");
    EXPECT_EQ(Entries(&dialog, "firmen"), std::vector<std::string>{"Alt KG"});
    EXPECT_FALSE(kvtest::Ui(&dialog).Get("vgkz")->isVisible());

    // A company is stored as soon as its name is left.
    kvtest::Ui(&dialog).Type("firma1", QStringLiteral("Bäckerei Groß")).Leave("firma1", "fax");
    // Two prepared companies and the new one. The same count at the end of the test shows that the
    // later edits changed this row instead of inserting another.
    ASSERT_EQ(Count("Firmen"), "3");
    const int fid = dialog.FId;
    ASSERT_GT(fid, 0);
    // The dialog now treats the company as stored, and what is typed next goes to the row with
    // this key.
    EXPECT_EQ(dialog.GetRowState(), kRowStateExisting);
    kvtest::Ui(&dialog).Type("telefon", "030-1").Leave("telefon", "fax");
    kvtest::Ui(&dialog).Type("strasse", "Brotweg 2").Leave("strasse", "fax");
    kvtest::Ui(&dialog).Type("plz", "10115").Leave("plz", "fax");
    kvtest::Ui(&dialog).Type("ort", "Berlin").Leave("ort", "fax");

    AnswerContactKontakt();
    kvtest::Click(kvtest::Child<QPushButton>(&dialog, "neuAnsprechpartner"));
    EXPECT_EQ(Entries(&dialog, "ansprechpartnerListe"), std::vector<std::string>{"Kontakt"});
    // The contact carries the key the company got a moment ago, so the company had to be stored
    // before the person dialog opened.
    EXPECT_EQ(Scalar("SELECT FId FROM Persadr WHERE Nachname = 'Kontakt'"), S(fid));

    kvtest::Click(kvtest::Child<QPushButton>(&dialog, "ok"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::string adresse = Scalar("SELECT id FROM Adressen");
    // Fields that were not typed in stay NULL and do not become empty strings. The kind is 0, as
    // for the listed "Alt KG".
    EXPECT_EQ(Firma(fid), QStringLiteral("Bäckerei Groß|<NULL>|030-1|<NULL>|<NULL>|").toStdString() + adresse + "|0");
    // The country was not typed: "D" comes from the dialog.
    EXPECT_EQ(Row("SELECT Strasse, Land, Plz, Ort FROM Adressen"), "Brotweg 2|D|10115|Berlin");
    EXPECT_EQ(Count("Firmen"), "3");
}

TEST_P(FirmenDlgTest, AnEmptyNewCompanyIsNeverStored)
{
    // Leaving the name field stores a company and so does closing the dialog; with an empty name
    // neither may leave a row. The address table is checked too, because an address is stored
    // separately from its company.
    CFirmenDlg dialog;
    Show(&dialog);
    kvtest::Ui(&dialog).Type("firma1", "").Leave("firma1", "fax");
    dialog.reject();
    EXPECT_EQ(Count("Firmen"), "0");
    EXPECT_EQ(Count("Adressen"), "0");
}

TEST_P(FirmenDlgTest, AStoredCompanyIsLoadedByItsKeyAndEdited)
{
    const int adresse = Adresse("'Markt 1', 'D', '50667', 'Köln'");
    const int fid = Insert("Firmen", "FId", "Firma1, Firma2, Telefon, Fax, email, id, VGkz",
                           "'Muster', 'GmbH', '0221-1', '0221-2', 'info@muster.de', " + S(adresse) + ", 0");
    Insert("Persadr", "pid", "Vorname, Nachname, FId", "'Eva', 'Kontakt', " + S(fid));

    CFirmenDlg dialog;
    // A key set before showing selects the company; without it the dialog would start with a new
    // one.
    dialog.FId = fid;
    Show(&dialog);
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("firma1")->text(), "Muster");
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("email")->text(), "info@muster.de");
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("ort")->text(), QStringLiteral("Köln"));
    EXPECT_EQ(kvtest::Child<QComboBox>(&dialog, "firmen")->currentText(), "Muster GmbH");
    EXPECT_EQ(Entries(&dialog, "ansprechpartnerListe"), std::vector<std::string>{"Kontakt, Eva"});
    // The dialog holds the key of the address row it loaded, which is what lets the later edit
    // change that row.
    EXPECT_EQ(dialog.m_nId, adresse);

    kvtest::Ui(&dialog).Type("fax", "0221-9").Leave("fax", "email");
    kvtest::Ui(&dialog).Type("strasse", "Markt 2").Leave("strasse", "fax");
    dialog.reject(); // the dialog stores whichever way it closes
    // Phone, e-mail and second name were loaded but not edited and must come back unchanged.
    EXPECT_EQ(Firma(fid), "Muster|GmbH|0221-1|0221-9|info@muster.de|" + S(adresse) + "|0");
    // The company's own address is changed in place.
    EXPECT_EQ(Row("SELECT Strasse FROM Adressen"), "Markt 2");
    EXPECT_EQ(Count("Adressen"), "1");
}

// A company given an address typed equal to another stored row moves to that row: the row it leaves goes
// with the save while nobody else uses it, and stays while a contact person still lives there.
TEST_P(FirmenDlgTest, TheAddressRowACompanyMovesOffGoesWhileNobodyElseUsesIt)
{
    // Nora lives here from the start, so the row the companies move to exists before either of
    // them types it.
    const int hafen = Adresse("'Hafen 1', 'D', '24103', 'Kiel'");
    Person("Nora", "Nachbar", hafen);
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "the old row is shared" : "the old row is the company's alone");
        // Each round has its own old row. In the first the company is its sole user and the row
        // must be gone; in the second Bernd lives there too and it must stay.
        const int old = Adresse(shared ? "'Teilweg 2', 'D', '20095', 'Hamburg'" : "'Markt 1', 'D', '50667', 'Köln'");
        const int fid = PreparedDatabaseTest::Firma({.firma1 = shared ? "Zweite" : "Erste", .adresse = old});
        if (shared)
            Person("Bernd", "Geteilt", old);

        CFirmenDlg dialog;
        dialog.FId = fid;
        Show(&dialog);
        // The typed address equals the stored one only once street, postcode and town have all
        // been changed. After the street alone it would be "Hafen 1, 50667 Köln", which matches no
        // row, so the move shows only after the last field.
        kvtest::Ui(&dialog).Type("strasse", "Hafen 1").Leave("strasse", "fax");
        kvtest::Ui(&dialog).Type("plz", "24103").Leave("plz", "fax");
        kvtest::Ui(&dialog).Type("ort", "Kiel").Leave("ort", "fax");
        dialog.reject();
        EXPECT_EQ(Row("SELECT id FROM Firmen WHERE FId = " + S(fid)), S(hafen));
        EXPECT_EQ(Count("Adressen WHERE id = " + S(old)), shared ? "1" : "0");
        // Moving means sharing the existing row: after the second round Nora and both companies
        // use one "Hafen 1".
        EXPECT_EQ(Count("Adressen WHERE Strasse = 'Hafen 1'"), "1");
    }
}

// Another workstation changes the phone of the company shown: this one's edit of the fax keeps it. Then the
// other changes the fax as well: this one's next fax is not stored, "konfliktBox" names the field, and the
// field shows what is stored.
TEST_P(FirmenDlgTest, AnotherWorkstationsChangeOfTheCompanyShownIsKept)
{
    // The fixture's own connection plays the other workstation here: it writes straight to the
    // table, behind the back of the open dialog.
    const int fid = Insert("Firmen", "FId", "Firma1, Telefon, Fax, VGkz", "'Muster', '0221-1', '0221-2', 0");
    CFirmenDlg dialog;
    dialog.FId = fid;
    Show(&dialog);
    kvtest::Ui ui(&dialog);

    ASSERT_TRUE(raw.Exec("UPDATE Firmen SET Telefon = 'nebenan' WHERE FId = " + S(fid))) << raw.LastError();
    ui.Type("fax", "0221-9").Leave("fax", "email");
    // The dialog still held "0221-1" as phone when it saved the fax. Writing the whole row from
    // its fields would have put the old number back.
    EXPECT_EQ(Row("SELECT Telefon, Fax FROM Firmen WHERE FId = " + S(fid)), "nebenan|0221-9");

    // The dialog last saw "0221-9" in this field, so its next save meets a value it does not know.
    // The first change was to a field the user left alone, this one is to the field he edits.
    ASSERT_TRUE(raw.Exec("UPDATE Firmen SET Fax = 'dort' WHERE FId = " + S(fid))) << raw.LastError();
    {
        kvtest::ShownBoxes boxes;
        ui.Type("fax", "0221-7").Leave("fax", "email");
        // rfind from position 0 compared with 0 means "starts with": the conflict box must be the
        // first one shown.
        EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
        EXPECT_NE(boxes.seen.find("\u201EFax\u201C"), std::string::npos) << boxes.seen;
    }
    EXPECT_EQ(ui.Edit("fax")->text(), "dort");
    EXPECT_EQ(ui.Edit("telefon")->text(), "nebenan");
    // Closing saves as well; the refused "0221-7" must not reach the table by that way.
    dialog.reject();
    EXPECT_EQ(Row("SELECT Firma1, Telefon, Fax FROM Firmen WHERE FId = " + S(fid)), "Muster|nebenan|dort");
}

// Another workstation deletes the address of the company shown; this user types over it and closes: the
// address is not stored again, the company keeps no address, and the user is told.
TEST_P(FirmenDlgTest, AnAddressDeletedElsewhereIsNotStoredAgain)
{
    // A second connection with its own login, because this delete goes through the address service
    // and not through plain SQL.
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const int adresse = Adresse("'Markt 1', 'D', '50667', 'Köln'");
    const int fid = Insert("Firmen", "FId", "Firma1, Fax, id, VGkz", "'Muster', '0221-2', " + S(adresse) + ", 0");
    CFirmenDlg dialog;
    dialog.FId = fid;
    Show(&dialog);
    kvtest::Ui ui(&dialog);
    // Must come after the dialog is shown: the dialog has loaded the address and still shows it
    // when the row disappears.
    ASSERT_EQ(CAdressenService(workstation2.db).Delete(adresse), 0) << kvtest::Describe(workstation2.db);
    // Taken after the delete, so it records the company as the other workstation left it. Company
    // and number of addresses are compared together, which catches both a new address row and a
    // changed reference.
    const std::string before = Firma(fid) + "/" + Count("Adressen");
    {
        // The scope covers leaving the field and closing, so the message counts whichever of the
        // two brings it up.
        kvtest::ShownBoxes boxes;
        ui.Type("strasse", "Markt 2").Leave("strasse", "fax");
        dialog.reject();
        EXPECT_EQ(boxes.seen.rfind("adresseGeloeschtBox: Diese Adresse wurde inzwischen an einem anderen Arbeitsplatz "
                                   "gelöscht.\n",
                                   0),
                  0u)
            << boxes.seen;
    }
    EXPECT_EQ(Firma(fid) + "/" + Count("Adressen"), before);
    workstation2.db.Close();
}

// The company shown has no address; another workstation gives it one, and this user types another and
// closes: the company keeps the other's, the user is told, and no row is left of the address he typed.
TEST_P(FirmenDlgTest, AnAddressTypedForACompanyGivenOneElsewhereLeavesNoRow)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    // Stored without an address, and that is the state the dialog loads and later compares with.
    const int fid = Insert("Firmen", "FId", "Firma1, VGkz", "'Muster', 0");
    CFirmenDlg dialog;
    dialog.FId = fid;
    Show(&dialog);
    kvtest::Ui ui(&dialog);
    const int hafen = Adresse("'Hafen 1', 'D', '24103', 'Kiel'");
    // Done after the dialog is shown, so the dialog still believes that the company has no
    // address.
    ASSERT_EQ(workstation2.db.Update("Firmen", CString("id=" + S(hafen)), CString("FId=" + S(fid))), 0)
        << kvtest::Describe(workstation2.db);
    {
        kvtest::ShownBoxes boxes;
        ui.Type("strasse", "Werft 7").Leave("strasse", "fax");
        dialog.reject();
        EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
        EXPECT_NE(boxes.seen.find("\u201EAdresse\u201C"), std::string::npos) << boxes.seen;
    }
    // The first writer wins: the reference set elsewhere is not replaced by the one typed here.
    EXPECT_EQ(Row("SELECT id FROM Firmen WHERE FId = " + S(fid)), S(hafen));
    // An address needs its row before a company can refer to it, so a refused reference could
    // leave that row behind with no user. None may remain.
    EXPECT_EQ(Row("SELECT COUNT(*) FROM Adressen WHERE Strasse = 'Werft 7'"), "0");
    workstation2.db.Close();
}

TEST_P(FirmenDlgTest, AContactIsAddedToACompanyRightAfterNeu)
{
    const int muster = Insert("Firmen", "FId", "Firma1, VGkz", "'Muster', 0");
    CFirmenDlg dialog;
    dialog.FId = muster;
    Show(&dialog);
    EXPECT_EQ(kvtest::Child<QGroupBox>(&dialog, "ansprechpartner")->title(), "Ansprechpartner");
    kvtest::ExpectCaptionWhole(&dialog);
    // The window with its frame must fit into the part of the screen that is free for windows.
    EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
    EXPECT_GE(kvtest::Child<QComboBox>(&dialog, "firmen")->width(), 200) << "room for a company's name";
    kvtest::Ui(&dialog).Click("neu");
    // The button must work although "Neu" has only emptied the dialog and no row exists yet for a
    // contact to refer to.
    ASSERT_TRUE(kvtest::Child<QPushButton>(&dialog, "neuAnsprechpartner")->isEnabled());

    // The name is typed without a Leave, unlike in the other tests: the click on the contact
    // button has to get the company stored first, or the contact would have no key to carry.
    kvtest::Ui(&dialog).Type("firma1", "Neue Firma");
    AnswerContactKontakt();
    kvtest::Ui(&dialog).Click("neuAnsprechpartner");
    const std::string neue = Scalar("SELECT FId FROM Firmen WHERE Firma1 = 'Neue Firma'");
    EXPECT_EQ(Scalar("SELECT FId FROM Persadr WHERE Nachname = 'Kontakt'"), neue);
    EXPECT_EQ(Entries(&dialog, "ansprechpartnerListe"), std::vector<std::string>{"Kontakt"});
    dialog.reject();
}

TEST_P(FirmenDlgTest, AnAddressTypedIsStoredBeforeAnotherCompanyIsShown)
{
    const int adresse = Adresse("'Markt 1', 'D', '50667', 'Köln'");
    const int muster = Insert("Firmen", "FId", "Firma1, id, VGkz", "'Muster', " + S(adresse) + ", 0");
    Insert("Firmen", "FId", "Firma1, VGkz", "'Zweite', 0");

    CFirmenDlg dialog;
    dialog.FId = muster;
    Show(&dialog);
    // The street is typed and another company chosen straight away, without a Leave. The pending
    // address has to be written while the first company is still the current one; after the switch
    // it would be lost or land with "Zweite".
    kvtest::Ui(&dialog).Type("strasse", "Markt 2").Choose("firmen", "Zweite");
    EXPECT_EQ(Row("SELECT Strasse FROM Adressen WHERE id = " + S(adresse)), "Markt 2");
    EXPECT_EQ(Scalar("SELECT id FROM Firmen WHERE FId = " + S(muster)), S(adresse));
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("firma1")->text(), "Zweite");
    // "Zweite" has no address, so the field must be emptied and not keep what was typed for the
    // company before.
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("strasse")->text(), "");
    dialog.reject();
    EXPECT_EQ(Count("Adressen"), "1") << "the company chosen after it gets no copy of the address";
}

TEST_P(FirmenDlgTest, TheMenuCommandOpensTheInsurers)
{
    // One company of each sort: this one belongs in the menu command's list, the one with kind 0
    // does not.
    Insert("Firmen", "FId", "Firma1, VGkz", "'Versicherer', 3");
    Insert("Firmen", "FId", "Firma1, VGkz", "'Arbeitgeber', 0");
    // Registers the command that is run by its number further down.
    RegisterRefdataParts();
    QString gruppe;
    std::vector<std::string> entries;
    // The handler runs inside RunRegisteredCommand, while these locals still exist, so it may
    // capture them by reference. The values are checked after the command has returned.
    kvtest::WhenModal(
        [&](QWidget* modal) {
            gruppe = kvtest::Child<QLabel>(modal, "firmenGruppe")->text();
            entries = Entries(modal, "firmen");
            EXPECT_TRUE(kvtest::Ui(modal).Edit("vgkz")->isVisible());
            // A new insurer is one: typed right away, it is stored with kind 1, not among the others.
            kvtest::Ui(modal).Type("firma1", "Neuversicherer").Leave("firma1", "fax");
            static_cast<QDialog*>(modal)->accept();
        },
        "CFirmenDlg");
    EXPECT_TRUE(RunRegisteredCommand(32776));
    EXPECT_EQ(gruppe, "Versicherungsgesellschaften");
    EXPECT_EQ(entries, std::vector<std::string>{"Versicherer"});
    // Kind 1, although the insurer already listed has kind 3: the menu's list holds both, and a
    // new entry gets 1.
    EXPECT_EQ(Scalar("SELECT VGkz FROM Firmen WHERE Firma1 = 'Neuversicherer'"), "1");
}

TEST_P(FirmenDlgTest, ANewInsurerFromTheMenuIsThereWhenTheDialogOpensAgain)
{
    RegisterRefdataParts();
    // Both start with the opposite of what is expected, so the checks fail if the handler never
    // runs.
    bool deleteAtStart = true, deleteOnceStored = false;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            kvtest::Ui ui(modal);
            deleteAtStart = ui.Get<QPushButton>("loeschen")->isEnabled();
            ui.Type("firma1", "Neue Leben").Leave("firma1", "fax");
            deleteOnceStored = ui.Get<QPushButton>("loeschen")->isEnabled();
            ui.Type("strasse", "Lebensallee 5").Leave("strasse", "fax");
            ui.Type("plz", "50667").Leave("plz", "fax");
            ui.Type("ort", QStringLiteral("Köln")).Leave("ort", "fax");
            // Armed from inside the handler of the company dialog, just before the click that
            // opens the person dialog on top of it.
            kvtest::WhenModal(
                [](QWidget* person) {
                    kvtest::Ui(person).Type("vorname", "Vera").Type("nachname", "Vertreterin").Click("ok");
                },
                "CPersonDlg");
            ui.Click("neuAnsprechpartner");
            ui.Click("ok");
        },
        "CFirmenDlg");
    EXPECT_TRUE(RunRegisteredCommand(32776));
    EXPECT_FALSE(deleteAtStart);
    EXPECT_TRUE(deleteOnceStored);
    EXPECT_EQ(Scalar("SELECT VGkz FROM Firmen WHERE Firma1 = 'Neue Leben'"), "1");

    std::vector<std::string> shown;
    // A second dialog from the same command: whatever it shows was read back from the database,
    // not kept from the first.
    kvtest::WhenModal(
        [&](QWidget* modal) {
            kvtest::Ui ui(modal);
            ui.Choose("firmen", "Neue Leben");
            for (const char* field : {"firma1", "strasse", "plz", "ort"})
                shown.push_back(ui.Text(field));
            for (const std::string& entry : Entries(modal, "ansprechpartnerListe"))
                shown.push_back(entry);
            static_cast<QDialog*>(modal)->reject();
        },
        "CFirmenDlg");
    EXPECT_TRUE(RunRegisteredCommand(32776));
    EXPECT_EQ(shown, (std::vector<std::string>{"Neue Leben", "Lebensallee 5", "50667",
                                               QStringLiteral("Köln").toStdString(), "Vertreterin, Vera"}));
    // Choosing the company and closing the dialog again stored no second one.
    EXPECT_EQ(Count("Firmen"), "1");
}

TEST_P(FirmenDlgTest, DeletingWithTheContactsLeavesNothingThatRefersToTheCompany)
{
    Insurer();
    CFirmenDlg dialog;
    // Yes to the contacts, Yes to the company, Ok to the note. The third box comes because one of
    // the contacts is a customer and could only be detached.
    const std::vector<std::string> seen = Delete(dialog, {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Ok});
    EXPECT_EQ(seen, (std::vector<std::string>{kContactsQuestion, kCompanyQuestion,
                                              "hinweisBox: Folgende Ansprechpartner sind Kunden oder Benutzer und "
                                              "wurden nur von der Firma gelöst: Karl Kunde"}));

    // The contact persons go with their own address; an address another person lives at stays.
    EXPECT_EQ(Count("Persadr WHERE pid IN (" + S(own) + ", " + S(sharing) + ")"), "0");
    EXPECT_EQ(Count("Adressen WHERE id = " + S(ownAddress)), "0");
    // The neighbour shows both halves of the rule: his reference still names the shared address,
    // and the next line shows that the row is still there.
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + S(neighbour)), S(sharedAddress));
    EXPECT_EQ(Count("Adressen WHERE id = " + S(sharedAddress)), "1");
    // The customer stays a customer, no longer the company's contact.
    EXPECT_EQ(Scalar("SELECT FId FROM Persadr WHERE pid = " + S(customer)), "0");
    EXPECT_EQ(Scalar("SELECT pid FROM Kunden WHERE KdId = " + S(kdId)), S(customer));

    // The company and its address go, and no row refers to either.
    EXPECT_EQ(Count("Firmen"), "0");
    EXPECT_EQ(Count("Adressen WHERE id = " + S(adresse)), "0");
    // Each entry is a table with its condition and completes the count query. The company's key,
    // its address's key and the key of its employer row are searched for separately, since each
    // was referred to from other tables.
    for (const std::string& reference :
         {"Vertragsdaten WHERE FiD = " + S(fid), "Kundeninfo WHERE fid = " + S(fid), "Wiedervorlagen WHERE Fid = " + S(fid),
          "Persadr WHERE FId = " + S(fid), "Arbeitgeber WHERE Fid = " + S(fid), "Kunden WHERE AgId = " + S(agId),
          "Kundeninfo WHERE id = " + S(adresse), "Mitversicherte WHERE id = " + S(adresse)})
        EXPECT_EQ(Count(reference), "0") << reference;

    // The dialog holds no company, and the deleted one is not listed.
    EXPECT_TRUE(Entries(&dialog, "firmen").empty());
    EXPECT_EQ(kvtest::Ui(&dialog).Text("firma1"), "");
    EXPECT_FALSE(kvtest::Ui(&dialog).Get<QPushButton>("loeschen")->isEnabled());
    EXPECT_TRUE(kvtest::Ui(&dialog).Get<QPushButton>("neu")->isEnabled());
    // Closing stores what the dialog holds; the company just deleted must not come back that way.
    dialog.reject();
    EXPECT_EQ(Count("Firmen"), "0");
}

TEST_P(FirmenDlgTest, NeinToTheContactsKeepsThemDetached)
{
    Insurer();
    CFirmenDlg dialog;
    // Two answers are enough: no contact was to be deleted, so there is no note about any that
    // were only detached.
    const std::vector<std::string> seen = Delete(dialog, {QMessageBox::No, QMessageBox::Yes});
    EXPECT_EQ(seen, (std::vector<std::string>{kContactsQuestion, kCompanyQuestion}));
    EXPECT_EQ(Count("Firmen"), "0");
    // One value for each of the three contacts: they still exist, and 0 means no company.
    EXPECT_EQ(Row("SELECT FId FROM Persadr WHERE pid IN (" + S(own) + ", " + S(sharing) + ", " + S(customer) +
                  ") ORDER BY pid"),
              "0|0|0");
    EXPECT_EQ(Count("Adressen WHERE id IN (" + S(ownAddress) + ", " + S(sharedAddress) + ")"), "2");
}

TEST_P(FirmenDlgTest, AnythingButJaToTheCompanyQuestionChangesNothing)
{
    Insurer();
    const std::string before = Tables();
    // Cancel at the first question must end the delete without a second one, hence the single
    // answer. "Yes, No" and "Yes, Cancel" show that agreeing to lose the contacts deletes none of
    // them before the company question is answered.
    const std::vector<std::vector<QMessageBox::StandardButton>> answers = {
        {QMessageBox::Cancel},
        {QMessageBox::Yes, QMessageBox::No},
        {QMessageBox::Yes, QMessageBox::Cancel},
        {QMessageBox::No, QMessageBox::Cancel},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.size() == 1 ? "Abbrechen to the contacts" : "Nein or Abbrechen to the company");
        // A new dialog each round, loaded from the tables the round before had to leave unchanged.
        CFirmenDlg dialog;
        const std::vector<std::string> seen = Delete(dialog, answer);
        // As many boxes as answers: the dialog asked no fewer questions than the case provides
        // for.
        EXPECT_EQ(seen.size(), answer.size());
        EXPECT_EQ(Tables(), before);
        // Still listed and shown.
        EXPECT_EQ(kvtest::Child<QComboBox>(&dialog, "firmen")->currentText(), "Allgemeine");
        EXPECT_EQ(kvtest::Ui(&dialog).Text("firma1"), "Allgemeine");
        EXPECT_EQ(Entries(&dialog, "ansprechpartnerListe").size(), 3u);
        EXPECT_TRUE(kvtest::Ui(&dialog).Get<QPushButton>("loeschen")->isEnabled());
        dialog.reject();
    }
    // The checks in the loop run before each dialog closes. This one shows that the last close,
    // which also saves, wrote nothing different.
    EXPECT_EQ(Tables(), before);
}

// Runs every test above once on each engine.
KALVOR_INSTANTIATE_ENGINES(FirmenDlgTest);

} // namespace
