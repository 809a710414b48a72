// The co-insured person dialog on both engines: a life contract's row is found by the contract, a health
// slot's by contract and key; "OK" stores address, person and row together, an empty birthday as NULL;
// a failed save is shown, stores nothing and keeps the dialog open; "Cancel" writes nothing.
#include "kalvor/customers/MitversichertePersonDlg.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/data/VertragsdatenService.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"
#include "fixtures/LineDialogsFixture.h"
#include "fixtures/SecondWorkstation.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_personBoxes;

void RecordPersonBox(const CErrorRecord& record)
{
    g_personBoxes.push_back(ErrorBoxText(record).Str());
}

class MitversichertePersonDlgTest : public customerstest::CustomersTest {
protected:
    // The dialog stores rows of stored contracts only: the tests name theirs by number.
    void PrepareDatabase() override { contractstest::StoreNumberedContracts(raw, EngineUnderTest()); }

    void SetUp() override
    {
        CustomersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_personBoxes.clear();
        deutsch = std::stoi(Scalar("SELECT NaID FROM Nationalitaeten WHERE Nationalitaet = 'deutsch'"));
    }

    int Mitversichert(const std::string& columns, const std::string& values)
    {
        return Insert("Mitversicherte", "iMtId", columns, values);
    }

    // Runs the dialog's opening as its caller does and waits until it is active.
    static void Open(CMitversichertePersonDlg* dialog) { kvtest::ShowActive(dialog); }

    static QComboBox* List(QWidget* dialog, const char* name) { return kvtest::Child<QComboBox>(dialog, name); }
    static std::string Chosen(QWidget* dialog, const char* name)
    {
        return List(dialog, name)->currentText().toStdString();
    }

    // Answers the next message box with the button and returns its "name: text".
    static void Answer(QMessageBox::StandardButton button, std::string* seen) { kvtest::AnswerBox(button, seen); }

    std::string MtRow(int iMtId, const std::string& columns)
    {
        return Row("SELECT " + columns + " FROM Mitversicherte WHERE iMtId = " + std::to_string(iMtId));
    }

    int deutsch = 0;
};

TEST_P(MitversichertePersonDlgTest, LifeContractShowsAndSavesItsLastRow)
{
    const int adresse = Adresse("'Am Hang 2', 'D', '01067', 'Dresden'");
    const int mia = Insert("Persadr", "pid", "Vorname, Nachname, id", "'Mia', 'Mitver', " + std::to_string(adresse));
    Mitversichert("iVtId, iLbId, Kundennr, GelBeruf", "7, 3, '1001', 'alt'");
    const int row = Mitversichert(
        "iVtId, iLbId, Kundennr, Versnummer, pid, id, NaID, Familie, Arbeit, Geburt, GelBeruf, Konto",
        "7, 3, '1001', 'LV-9', " + std::to_string(mia) + ", " + std::to_string(adresse) + ", " + std::to_string(deutsch) +
            ", 'ledig', 'Beamte(r)', '1980-05-17 00:00:00', 'Koch', '4711'");
    Mitversichert("iVtId, iLbId, GelBeruf", "8, 4, 'fremd'");

    CMitversichertePersonDlg dialog;
    dialog.iVtId = 7;
    dialog.iLbId = 3;
    dialog.m_strKundennr = "vom Aufrufer";
    Open(&dialog);
    EXPECT_EQ(dialog.iMtId, row);
    EXPECT_EQ(dialog.GetRowState(), kRowStateExisting);
    EXPECT_TRUE(kvtest::Child<QPushButton>(&dialog, "loeschen")->isEnabled());
    EXPECT_FALSE(kvtest::Ui(&dialog).Edit("kundennr")->isEnabled());
    EXPECT_EQ(kvtest::Ui(&dialog).Text("kundennr"), "1001");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("versnummer"), "LV-9");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("nachname"), "Mitver");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("strasse"), "Am Hang 2");
    EXPECT_EQ(Chosen(&dialog, "nationalitaet"), "deutsch");
    EXPECT_EQ(Chosen(&dialog, "familienstand"), "ledig");
    EXPECT_EQ(Chosen(&dialog, "arbeitsverhaeltnis"), "Beamte(r)");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("geburtstag"), "17.05.1980");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("gelBeruf"), "Koch");

    kvtest::Ui(&dialog).Type("derzBeruf", "Sous-Chef").Leave("derzBeruf", "funktion");
    kvtest::Ui(&dialog).Type("vorname", "Maria").Leave("vorname", "funktion");
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.iMtId, row);
    EXPECT_EQ(dialog.m_strVorname, "Maria");
    EXPECT_EQ(dialog.m_strNachname, "Mitver");
    EXPECT_EQ(MtRow(row, "iVtId, iLbId, Kundennr, Versnummer, pid, id, NaID, Familie, Arbeit, GelBeruf, DerzBeruf, Konto"),
              "7|3|1001|LV-9|" + std::to_string(mia) + "|" + std::to_string(adresse) + "|" + std::to_string(deutsch) +
                  "|ledig|Beamte(r)|Koch|Sous-Chef|4711");
    EXPECT_EQ(MtRow(row, "Geburt").substr(0, 10), "1980-05-17");
    // The loaded person is renamed in his own row.
    EXPECT_EQ(Row("SELECT Vorname FROM Persadr WHERE pid = " + std::to_string(mia)), "Maria");
    EXPECT_EQ(Count("Persadr"), "2");
    EXPECT_EQ(Count("Mitversicherte"), "3");
}

// Another workstation changes the account and the trade of the row shown; this one changes the account and
// the current job and presses OK: the job is stored, the account stays as the other stored it and is
// named in "konfliktBox", the dialog shows the stored row and stays open; the next OK changes nothing.
TEST_P(MitversichertePersonDlgTest, AnotherWorkstationsChangesOfTheRowShownAreKept)
{
    const int mia = Insert("Persadr", "pid", "Vorname, Nachname", "'Mia', 'Mitver'");
    const int row = Mitversichert("iVtId, iLbId, pid, GelBeruf, Konto", "7, 3, " + std::to_string(mia) + ", 'Koch', '4711'");
    CMitversichertePersonDlg dialog;
    dialog.iVtId = 7;
    dialog.iLbId = 3;
    Open(&dialog);
    kvtest::Ui ui(&dialog);
    ASSERT_EQ(dialog.iMtId, row);

    ASSERT_TRUE(raw.Exec("UPDATE Mitversicherte SET Konto = 'nebenan', Branche = 'Bau' WHERE iMtId = " +
                         std::to_string(row)));
    ui.Type("konto", "1234").Type("derzBeruf", "Sous-Chef");
    {
        kvtest::ShownBoxes boxes;
        ui.Click("ok");
        EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
        EXPECT_NE(boxes.seen.find("\u201EKontonr.\u201C"), std::string::npos) << boxes.seen;
    }
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ui.Text("konto"), "nebenan");
    EXPECT_EQ(ui.Text("branche"), "Bau");
    EXPECT_EQ(MtRow(row, "Konto, Branche, GelBeruf, DerzBeruf"), "nebenan|Bau|Koch|Sous-Chef");

    ui.Click("ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(MtRow(row, "Konto, Branche, GelBeruf, DerzBeruf"), "nebenan|Bau|Koch|Sous-Chef");
}

// The co-insured person's own fields go through the same check: a phone that another workstation changed
// meanwhile and this user too is named in the box and stays as stored; his other field is stored.
TEST_P(MitversichertePersonDlgTest, AnotherWorkstationsChangeOfThePersonShownIsNamedAndKept)
{
    const int mia = Insert("Persadr", "pid", "Vorname, Nachname, TelefonPriv", "'Mia', 'Mitver', '111'");
    const int row = Mitversichert("iVtId, iLbId, pid", "7, 3, " + std::to_string(mia));
    CMitversichertePersonDlg dialog;
    dialog.iVtId = 7;
    dialog.iLbId = 3;
    Open(&dialog);
    kvtest::Ui ui(&dialog);
    ASSERT_EQ(dialog.iMtId, row);

    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET TelefonPriv = '222' WHERE pid = " + std::to_string(mia)));
    ui.Type("telefonPriv", "333").Type("handy", "0170 1");
    {
        kvtest::ShownBoxes boxes;
        ui.Click("ok");
        EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
        EXPECT_NE(boxes.seen.find("\u201ETelefon Privat\u201C"), std::string::npos) << boxes.seen;
    }
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ui.Text("telefonPriv"), "222");
    EXPECT_EQ(raw.Scalar("SELECT TelefonPriv || '|' || Handy FROM Persadr WHERE pid = " + std::to_string(mia)), "222|0170 1");
}

// Another workstation moves the co-insured person to another address while the dialog shows his old one,
// and the user then edits that old one. Shared with a neighbour, the old row stays and the edit becomes a
// row of its own, whose link to the person is named as not saved; his alone, the old row is not written
// and the user is told his address changed. Either way he keeps the address the other workstation gave
// him, and the dialog shows it. A person found by his names is checked as one loaded by his key.
TEST_P(MitversichertePersonDlgTest, AnAddressEditedAfterAnotherWorkstationMovedThePersonIsNotWritten)
{
    const struct {
        const char* what;
        bool foundByName;
        bool shared;
        const char* box;
        bool oldRowGoes; // the co-insured row, its last user, follows him to the other address
    } cases[] = {
        {"found by name, shared address", true, true, "adresseGeaendertBox: ", false},
        {"found by name, his own address", true, false, "adresseGeaendertBox: ", false},
        {"loaded by key, his own address", false, false, "adresseGeaendertBox: ", true},
    };
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    int vertrag = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string n = std::to_string(vertrag);
        const int alt = Adresse("'Altweg " + n + "', 'D', '11111', 'Altdorf'");
        const int neu = Adresse("'Neuweg " + n + "', 'D', '22222', 'Neustadt'");
        const int kai = Person("Kai", "Umzug" + n, alt);
        if (c.shared)
            Person("Nora", "Nachbar", alt);
        CMitversichertePersonDlg dialog;
        dialog.iVtId = ++vertrag;
        dialog.iLbId = 1;
        if (c.foundByName) {
            dialog.m_strVorname = "Kai";
            dialog.m_strNachname = QString::fromStdString("Umzug" + n);
        } else {
            Mitversichert("iVtId, iLbId, pid, id", std::to_string(vertrag) + ", 1, " + std::to_string(kai) + ", " +
                                                       std::to_string(alt));
        }
        Open(&dialog);
        kvtest::Ui ui(&dialog);
        ASSERT_EQ(ui.Text("strasse"), "Altweg " + n);

        ASSERT_EQ(workstation2.db.Update("Persadr", CString("id=" + std::to_string(neu)),
                                         CString("pid=" + std::to_string(kai))),
                  0)
            << kvtest::Describe(workstation2.db);
        ui.Type("strasse", QString::fromStdString("Altweg " + n + "a")).Leave("strasse", "funktion");
        {
            kvtest::ShownBoxes boxes;
            ui.Click("ok");
            EXPECT_EQ(boxes.seen.rfind(c.box, 0), 0u) << boxes.seen;
        }
        // Not even a row of its own for the shared address: nobody would use it.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE Strasse = 'Altweg " + n + "a'"), "0");
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + std::to_string(kai)), std::to_string(neu));
        EXPECT_EQ(Row("SELECT Strasse FROM Adressen WHERE id = " + std::to_string(alt)), c.oldRowGoes ? "" : "Altweg " + n);
        EXPECT_EQ(ui.Text("strasse"), "Neuweg " + n);
        dialog.reject();
    }
    workstation2.db.Close();
}

TEST_P(MitversichertePersonDlgTest, HealthSlotIsFoundByContractAndKey)
{
    const int hans = Person("Hans", "Hanser");
    const int slot = Mitversichert("iVtId, iLbId, pid, Branche", "5, -1, " + std::to_string(hans) + ", 'Bau'");
    const int karlAdresse = Adresse("'Kastanienallee 1', 'D', '04109', 'Leipzig'");
    const int karl = Insert("Persadr", "pid", "Vorname, Namenszusatz, Nachname, id",
                            "'Karl', 'von', 'Kunz', " + std::to_string(karlAdresse));
    const struct {
        int vtId, mtId;
        bool found;
        std::string nachname, strasse, branche;
    } cases[] = {
        {5, slot, true, "Hanser", "", "Bau"},
        {6, slot, false, "Kunz", "Kastanienallee 1", ""}, // the key of another contract's row
        {5, -1, false, "Kunz", "Kastanienallee 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.vtId) + " / " + std::to_string(c.mtId));
        CMitversichertePersonDlg dialog;
        dialog.iVtId = c.vtId;
        dialog.iMtId = c.mtId;
        dialog.m_strVorname = "Karl";
        dialog.m_strNamenszusatz = "von";
        dialog.m_strNachname = "Kunz";
        Open(&dialog);
        EXPECT_EQ(dialog.GetRowState(), c.found ? kRowStateExisting : kRowStateNew);
        EXPECT_EQ(dialog.iMtId, c.found ? slot : -1);
        EXPECT_EQ(kvtest::Child<QPushButton>(&dialog, "loeschen")->isEnabled(), c.found);
        EXPECT_EQ(kvtest::Ui(&dialog).Text("nachname"), c.nachname);
        EXPECT_EQ(kvtest::Ui(&dialog).Text("strasse"), c.strasse);
        EXPECT_EQ(kvtest::Ui(&dialog).Text("branche"), c.branche);
    }

    // The stored person of the caller's names is the one linked, with his address.
    CMitversichertePersonDlg dialog;
    dialog.iVtId = 5;
    dialog.m_strVorname = "Karl";
    dialog.m_strNamenszusatz = "von";
    dialog.m_strNachname = "Kunz";
    Open(&dialog);
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_GT(dialog.iMtId, slot);
    EXPECT_EQ(MtRow(dialog.iMtId, "iVtId, iLbId, pid, id"),
              "5|-1|" + std::to_string(karl) + "|" + std::to_string(karlAdresse));
    EXPECT_EQ(Count("Persadr"), "3");
    EXPECT_EQ(Count("Adressen"), "1");
}

TEST_P(MitversichertePersonDlgTest, NewRowIsStoredWithPersonAddressAndData)
{
    CMitversichertePersonDlg dialog;
    dialog.iVtId = 9;
    dialog.m_strKundennr = "1002";
    dialog.m_strVersnummer = "KV-1";
    dialog.m_strVorname = "Jörg";
    dialog.m_strNachname = "Kühn";
    Open(&dialog);
    EXPECT_EQ(kvtest::Ui(&dialog).Text("kundennr"), "1002");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("geburtstag"), "") << "no birthday is known yet";
    kvtest::Ui(&dialog).Type("strasse", "Weg 1").Leave("strasse", "funktion");
    kvtest::Ui(&dialog).Type("plz", "12345").Leave("plz", "funktion");
    kvtest::Ui(&dialog).Type("ort", "Stadt").Leave("ort", "funktion");
    kvtest::Ui(&dialog).Choose("nationalitaet", QString::fromUtf8("österreichisch"));
    kvtest::Ui(&dialog).Choose("familienstand", "verheiratet");
    kvtest::Ui(&dialog).Choose("arbeitsverhaeltnis", QString::fromUtf8("Selbständig"));
    kvtest::Ui(&dialog).Type("geburtstag", "3.4.1985").Leave("geburtstag", "funktion");
    kvtest::Ui(&dialog).Type("gelBeruf", "Koch").Leave("gelBeruf", "funktion");
    kvtest::Ui(&dialog).Type("konto", "123").Leave("konto", "funktion");
    kvtest::Ui(&dialog).Click("ok");

    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_GT(dialog.iMtId, 0);
    EXPECT_EQ(dialog.m_strNachname, QString::fromUtf8("Kühn"));
    const std::string pid = Scalar("SELECT pid FROM Persadr WHERE Nachname = 'Kühn'");
    const std::string id = Scalar("SELECT id FROM Adressen WHERE Strasse = 'Weg 1'");
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + pid), id);
    const std::string naId = Scalar("SELECT NaID FROM Nationalitaeten WHERE Nationalitaet = 'österreichisch'");
    EXPECT_EQ(MtRow(dialog.iMtId, "iVtId, iLbId, Kundennr, Versnummer, pid, id, NaID, Familie, Arbeit, GelBeruf, Konto, "
                                  "BLZ"),
              "9|-1|1002|KV-1|" + pid + "|" + id + "|" + naId + "|verheiratet|Selbständig|Koch|123|<NULL>");
    EXPECT_EQ(MtRow(dialog.iMtId, "Geburt").substr(0, 10), "1985-04-03");
}

TEST_P(MitversichertePersonDlgTest, EmptyBirthdayStaysNullAndAWrongOneIsRefused)
{
    const struct {
        const char* stored;
        const char* typed; // null: the field is not touched
        const char* expected;
    } cases[] = {
        {"NULL", nullptr, "<NULL>"},
        {"'1970-01-02 00:00:00'", "", "<NULL>"},
        {"'1970-01-02 00:00:00'", nullptr, "1970-01-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + (c.typed ? c.typed : "untouched"));
        const int row = Mitversichert("iVtId, iLbId, Geburt", "11, -1, " + std::string(c.stored));
        CMitversichertePersonDlg dialog;
        dialog.iVtId = 11;
        dialog.iMtId = row;
        Open(&dialog);
        kvtest::Ui(&dialog).Type("branche", "Handel").Leave("branche", "funktion");
        if (c.typed)
            kvtest::Ui(&dialog).Type("geburtstag", c.typed).Leave("geburtstag", "funktion");
        kvtest::Ui(&dialog).Click("ok");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(MtRow(row, "Branche"), "Handel");
        EXPECT_EQ(MtRow(row, "Geburt").substr(0, 10), c.expected);
    }

    // A day that does not exist is no birthday: the dialog says so and stores nothing.
    CMitversichertePersonDlg dialog;
    dialog.iVtId = 12;
    dialog.m_strNachname = "Datum";
    Open(&dialog);
    kvtest::Ui(&dialog).Type("geburtstag", "31.02.2000").Leave("geburtstag", "funktion");
    std::string seen;
    Answer(QMessageBox::Ok, &seen);
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(seen, "geburtstagBox: Bitte ein gültiges Geburtsdatum angeben (TT.MM.JJJJ)!");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Mitversicherte WHERE iVtId = 12"), "0");
}

TEST_P(MitversichertePersonDlgTest, StoredEntriesTheListsNoLongerOfferSurviveASave)
{
    const int row = Mitversichert("iVtId, iLbId, NaID, Arbeit, Familie", "13, -1, 999, 'Gärtner', 'unbekannt'");
    {
        CMitversichertePersonDlg dialog;
        dialog.iVtId = 13;
        dialog.iMtId = row;
        Open(&dialog);
        EXPECT_EQ(List(&dialog, "arbeitsverhaeltnis")->currentIndex(), -1);
        kvtest::Ui(&dialog).Type("branche", "Garten").Leave("branche", "funktion");
        kvtest::Ui(&dialog).Click("ok");
    }
    EXPECT_EQ(MtRow(row, "NaID, Arbeit, Familie, Branche"), "999|Gärtner|unbekannt|Garten");

    // The user's choice is written, the empty entry as NULL.
    CMitversichertePersonDlg dialog;
    dialog.iVtId = 13;
    dialog.iMtId = row;
    Open(&dialog);
    kvtest::Ui(&dialog).Choose("arbeitsverhaeltnis", "");
    kvtest::Ui(&dialog).Choose("nationalitaet", "deutsch");
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(MtRow(row, "NaID, Arbeit, Familie"), std::to_string(deutsch) + "|<NULL>|unbekannt");
}

TEST_P(MitversichertePersonDlgTest, AddressAdoptedByCompletionIsNeverChangedUnderItsOwner)
{
    const int own = Adresse("'Alte Str. 1', 'D', '11111', 'Altstadt'");
    const int theirs = Adresse("'Ring 5', 'D', '33333', 'Ringstadt'");
    const int mia = Person("Mia", "Mitver", own);
    const int otto = Person("Otto", "Nachbar", theirs);
    const int row = Mitversichert("iVtId, iLbId, pid, id", "14, -1, " + std::to_string(mia) + ", " + std::to_string(own));

    CMitversichertePersonDlg dialog;
    dialog.iVtId = 14;
    dialog.iMtId = row;
    Open(&dialog);
    kvtest::Ui(&dialog).Type("plz", "33333").Leave("plz", "funktion");
    // completes Otto's address and links his row
    kvtest::Ui(&dialog).Type("strasse", "Ring 5").Leave("strasse", "funktion");
    ASSERT_EQ(kvtest::Ui(&dialog).Text("ort"), "Ringstadt");
    kvtest::Ui(&dialog).Type("plz", "33334").Leave("plz", "funktion");
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    const std::string saved = MtRow(row, "id");
    EXPECT_NE(saved, std::to_string(theirs));
    EXPECT_EQ(Row("SELECT Strasse, Plz, Ort FROM Adressen WHERE id = " + saved), "Ring 5|33334|Ringstadt");
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + std::to_string(mia)), saved);
    EXPECT_EQ(Row("SELECT Strasse, Plz, Ort FROM Adressen WHERE id = " + std::to_string(theirs)), "Ring 5|33333|Ringstadt");
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + std::to_string(otto)), std::to_string(theirs));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE id = " + std::to_string(own)), "0") << "nobody uses it";
}

// A new co-insured person: the user types an address and then the names of a stored person, and presses
// OK with the focus still in the last name, so that he is found only at the save. He moves to the typed
// address; his old row goes when nobody else uses it, and stays for the neighbour who does.
TEST_P(MitversichertePersonDlgTest, APersonFoundAtTheSaveLeavesNoAddressRowNobodyUses)
{
    int vertrag = 40;
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "his alone");
        const std::string n = std::to_string(++vertrag);
        const int alt = Adresse("'Altweg " + n + "', 'D', '11111', 'Altdorf'");
        const int karl = Person("Karl", "Beispiel" + n, alt);
        if (shared)
            Person("Nora", "Nachbar" + n, alt);
        CMitversichertePersonDlg dialog;
        dialog.iVtId = vertrag;
        Open(&dialog);
        kvtest::Ui ui(&dialog);
        ui.Type("strasse", QString::fromStdString("Neuweg " + n)).Leave("strasse", "funktion");
        ui.Type("plz", "22222").Leave("plz", "funktion");
        ui.Type("ort", "Neustadt").Leave("ort", "funktion");
        ui.Type("vorname", "Karl");
        ui.Type("nachname", QString::fromStdString("Beispiel" + n));
        dialog.findChild<QPushButton*>("ok")->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);

        const std::string neu = Scalar("SELECT id FROM Adressen WHERE Strasse = 'Neuweg " + n + "'");
        EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + std::to_string(karl)), neu);
        EXPECT_EQ(MtRow(dialog.iMtId, "pid, id"), std::to_string(karl) + "|" + neu);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE id = " + std::to_string(alt)), shared ? "1" : "0");
    }
}

// Mia corrects the postal code of her own address to that of a stored row equal in every other field and
// presses OK at once: she is linked to the stored row instead of her row being made a second copy of it,
// and her old row, which nobody uses any more, goes.
TEST_P(MitversichertePersonDlgTest, AnAddressTypedEqualToAStoredOneIsFoundNotMadeTwice)
{
    const int own = Adresse("'Ring 5', 'D', '33334', 'Ringstadt'");
    const int theirs = Adresse("'Ring 5', 'D', '33333', 'Ringstadt'");
    const int mia = Person("Mia", "Mitver", own);
    const int otto = Person("Otto", "Nachbar", theirs);
    const int row = Mitversichert("iVtId, iLbId, pid, id", "16, -1, " + std::to_string(mia) + ", " + std::to_string(own));

    CMitversichertePersonDlg dialog;
    dialog.iVtId = 16;
    dialog.iMtId = row;
    Open(&dialog);
    ASSERT_EQ(kvtest::Ui(&dialog).Text("plz"), "33334");
    kvtest::Ui(&dialog).Type("plz", "33333").Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE Strasse = 'Ring 5'"), "1");
    EXPECT_EQ(MtRow(row, "id"), std::to_string(theirs));
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + std::to_string(mia)), std::to_string(theirs));
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + std::to_string(otto)), std::to_string(theirs));
    EXPECT_EQ(Count("Adressen"), "1");
}

TEST_P(MitversichertePersonDlgTest, FailedSaveIsShownStoresNothingAndKeepsTheDialogOpen)
{
    // The row's last column cannot be written: the person and the address written before it go back.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Mitversicherte RENAME COLUMN Funktion TO Funktion_alt")) << raw.LastError();
    SetErrorBoxHandler(&RecordPersonBox);
    CMitversichertePersonDlg dialog;
    dialog.iVtId = 15;
    dialog.m_strNachname = "Pech";
    Open(&dialog);
    kvtest::Ui(&dialog).Type("strasse", "Unglücksweg 13").Leave("strasse", "funktion");
    kvtest::Ui(&dialog).Click("ok");

    ASSERT_EQ(g_personBoxes.size(), 1u);
    EXPECT_NE(g_personBoxes[0].find("Betroffene Tabellen: Mitversicherte"), std::string::npos) << g_personBoxes[0];
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.iMtId, -1);
    EXPECT_EQ(Count("Mitversicherte"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Persadr WHERE Nachname = 'Pech'"), "0");
    EXPECT_EQ(Count("Adressen"), "0");

    // Once the table can take it, the same input is stored as one person with one address.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Mitversicherte RENAME COLUMN Funktion_alt TO Funktion")) << raw.LastError();
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(g_personBoxes.size(), 1u);
    EXPECT_EQ(MtRow(dialog.iMtId, "pid"), Scalar("SELECT pid FROM Persadr WHERE Nachname = 'Pech'"));
    EXPECT_EQ(MtRow(dialog.iMtId, "id"), Scalar("SELECT id FROM Adressen WHERE Strasse = 'Unglücksweg 13'"));
    EXPECT_EQ(Count("Adressen"), "1");
}

TEST_P(MitversichertePersonDlgTest, CancelWritesNothingAndLoeschenAsksFirst)
{
    const int mia = Person("Mia", "Mitver");
    const int row = Mitversichert("iVtId, iLbId, pid, Branche", "16, -1, " + std::to_string(mia) + ", 'Bau'");
    const std::string before = MtRow(row, "*") + Row("SELECT * FROM Persadr ORDER BY pid");
    {
        CMitversichertePersonDlg dialog;
        dialog.iVtId = 16;
        dialog.iMtId = row;
        Open(&dialog);
        kvtest::Ui(&dialog).Type("branche", "Handel").Leave("branche", "funktion");
        kvtest::Ui(&dialog).Type("nachname", "Anders").Leave("nachname", "funktion");
        kvtest::Ui(&dialog).Type("strasse", "Neuweg 1").Leave("strasse", "funktion");
        kvtest::Ui(&dialog).Click("cancel");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(MtRow(row, "*") + Row("SELECT * FROM Persadr ORDER BY pid"), before);
    EXPECT_EQ(Count("Adressen"), "0");

    CMitversichertePersonDlg dialog;
    dialog.iVtId = 16;
    dialog.iMtId = row;
    Open(&dialog);
    std::string seen;
    Answer(QMessageBox::No, &seen);
    kvtest::Ui(&dialog).Click("loeschen");
    EXPECT_EQ(seen, "loeschenBox: Soll die mitversicherte Person aus diesem Vertrag gelöscht werden?");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Count("Mitversicherte"), "1");

    Answer(QMessageBox::Yes, &seen);
    kvtest::Ui(&dialog).Click("loeschen");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.iMtId, -1);
    EXPECT_EQ(dialog.m_strNachname, "");
    EXPECT_EQ(Count("Mitversicherte"), "0");
    EXPECT_EQ(Scalar("SELECT Nachname FROM Persadr WHERE pid = " + std::to_string(mia)), "Mitver")
        << "the person may be used elsewhere";
}

// The user types a person stored already with other numbers; OK stores the row and tells him which of his
// entries the stored person kept, and the dialog stays open. Cancelled then, it leaves no row that the
// contract does not know of; a second OK keeps the row.
TEST_P(MitversichertePersonDlgTest, ACancelAfterTheNoticeOfAStoredPersonLeavesNoRow)
{
    const int karl = Insert("Persadr", "pid", "Vorname, Nachname, Handy", "'Karl', 'Beispiel', '0170'");
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "OK again");
        CMitversichertePersonDlg dialog;
        dialog.iVtId = 16;
        Open(&dialog);
        kvtest::Ui ui(&dialog);
        ui.Type("handy", "0171").Type("vorname", "Karl").Type("nachname", "Beispiel").Leave("nachname", "eMail");
        std::string seen;
        Answer(QMessageBox::Ok, &seen);
        ui.Click("ok");
        EXPECT_EQ(seen, "gespeichertBeibehaltenBox: Diese Person war schon gespeichert. In diesem Feld gilt der "
                        "gespeicherte Wert, Ihre Eingabe wurde nicht übernommen: „Handy“.");
        ASSERT_TRUE(dialog.isVisible());
        ui.Click(cancel ? "cancel" : "ok");
        EXPECT_EQ(dialog.result(), cancel ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(Count("Mitversicherte"), cancel ? "0" : "1");
        EXPECT_EQ(Scalar("SELECT Handy FROM Persadr WHERE pid = " + std::to_string(karl)), "0170");
    }
}

// Another workstation deletes the co-insured row (as deleting the contract or its customer does), or his
// person, while the dialog shows it; this user types a phone number and presses OK: neither comes back, the
// user is told which is gone, and the dialog stays open.
TEST_P(MitversichertePersonDlgTest, ARowOrPersonDeletedElsewhereIsNotMadeAnew)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const struct {
        bool row; // the co-insured row is deleted, else his person
        const char* box;
    } cases[] = {
        {true, "geloeschtBox: Diese mitversicherte Person wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n"},
        {false, "personGeloeschtBox: Diese Person wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row ? "row" : "person");
        const int mia = Insert("Persadr", "pid", "Vorname, Nachname", "'Mia', 'Mitver'");
        const int row = Mitversichert("iVtId, iLbId, pid", "7, 3, " + std::to_string(mia));
        CMitversichertePersonDlg dialog;
        dialog.iVtId = 7;
        dialog.iLbId = 3;
        Open(&dialog);
        kvtest::Ui ui(&dialog);
        ASSERT_EQ(dialog.iMtId, row);
        if (c.row)
            ASSERT_EQ(CMitversicherteService(workstation2.db).Delete(row), 0) << kvtest::Describe(workstation2.db);
        else
            ASSERT_EQ(CPersadrService(workstation2.db).Delete(mia), 0) << kvtest::Describe(workstation2.db);
        const auto rows = [this] {
            return Row("SELECT COUNT(*) FROM Mitversicherte") + "/" + Row("SELECT COUNT(*) FROM Persadr") + "/" +
                   Row("SELECT COUNT(*) FROM Adressen");
        };
        const std::string before = rows();

        ui.Type("telefonPriv", "0361 1").Type("konto", "4711");
        {
            kvtest::ShownBoxes boxes;
            ui.Click("ok");
            EXPECT_EQ(boxes.seen, c.box);
        }
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(rows(), before);
        dialog.reject();
    }
    workstation2.db.Close();
}

// Another workstation deletes the contract while the dialog shows a new co-insured person or his stored
// row; this user presses OK: no row, person or address is written, the user is told that the contract is
// gone, and the dialog closes.
TEST_P(MitversichertePersonDlgTest, NothingIsStoredForAContractDeletedElsewhere)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const struct {
        bool stored;
        bool withCustomer; // the customer was deleted with his contract
        const char* box;
    } cases[] = {
        {false, false, "hinweisBox: Der Vertrag wurde inzwischen gelöscht.\n"},
        {true, false, "hinweisBox: Der Vertrag wurde inzwischen gelöscht.\n"},
        {false, true, "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n"},
    };
    for (const auto& c : cases) {
        const bool stored = c.stored;
        SCOPED_TRACE(std::string(stored ? "stored row" : "new row") + (c.withCustomer ? ", customer gone" : ""));
        const int vertrag = stored ? 31 : c.withCustomer ? 32 : 30;
        if (stored)
            Mitversichert("iVtId, iLbId, pid", std::to_string(vertrag) + ", 3, " + std::to_string(Person("Mia", "Mitver")));
        const int kdId = Insert("Kunden", "KdId", "Kundennr", "'K-" + std::to_string(vertrag) + "'");
        CMitversichertePersonDlg dialog;
        dialog.iVtId = vertrag;
        dialog.iLbId = 3;
        dialog.m_nKdId = kdId;
        dialog.m_strNachname = "Neu";
        Open(&dialog);
        ASSERT_EQ(dialog.GetRowState() == kRowStateNew, !stored);
        ASSERT_EQ(CVertragsdatenService(workstation2.db).Delete(vertrag), 0) << kvtest::Describe(workstation2.db);
        if (c.withCustomer)
            ASSERT_TRUE(raw.Exec("DELETE FROM Kunden WHERE KdId = " + std::to_string(kdId))) << raw.LastError();
        const auto rows = [this] {
            return Row("SELECT COUNT(*) FROM Mitversicherte") + "/" + Row("SELECT COUNT(*) FROM Persadr") + "/" +
                   Row("SELECT COUNT(*) FROM Adressen");
        };
        const std::string before = rows();

        kvtest::Ui ui(&dialog);
        ui.Type("strasse", "Neuweg 1").Leave("strasse", "funktion");
        ui.Type("konto", "4711");
        {
            kvtest::ShownBoxes boxes;
            ui.Click("ok");
            EXPECT_EQ(boxes.seen, c.box);
        }
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(rows(), before);
    }
    workstation2.db.Close();
}

KALVOR_INSTANTIATE_ENGINES(MitversichertePersonDlgTest);

} // namespace
