// The person panel and the person dialog on both engines: a stored person is found by his names while the
// user types, a loaded person is saved into his own row whatever his names become, a new person with a
// stored name is that person, and a save that fails is shown and loses nothing.
#include "kalvor/addresses/PersonDlg.h"
#include "kalvor/addresses/PersonPanel.h"
#include "kalvor/shell/FehlerDlg.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class PersonPanelTest : public customerstest::CustomersTest {
protected:
    void TearDown() override
    {
        host.reset();
        CustomersTest::TearDown();
    }

    // Shows the window and makes it active, so that leaving a field is a real change of focus.
    static void Activate(QWidget* window)
    {
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }

    int Person(const std::string& columns, const std::string& values) { return Insert("Persadr", "pid", columns, values); }
    std::string PersonRow(int pid, const std::string& columns = "Vorname, Nachname, TelefonGesch, Handy")
    {
        return Row("SELECT " + columns + " FROM Persadr WHERE pid = " + std::to_string(pid));
    }

    std::unique_ptr<kvtest::PanelHost> host;
};

TEST_P(PersonPanelTest, LeavingANameFindsTheStoredPersonAndFillsOnlyEmptyFields)
{
    const int erika = Person("Anrede, Vorname, Nachname, TelefonPriv, Handy", "'Frau', 'Erika', 'Muster', '111', '0170'");
    host = std::make_unique<kvtest::PanelHost>();
    auto* panel = host->Show(new CPersonPanel(host->Window()));

    kvtest::Ui(panel).Type("vorname", "Erika ");
    kvtest::Ui(panel).Type("nachname", "Muster");
    kvtest::Ui(panel).Type("handy", "0999"); // leaves the last name: the blank after the first name still hides her
    EXPECT_EQ(panel->GetPid(), -1);
    EXPECT_EQ(kvtest::Ui(panel).Edit("telefonPriv")->text(), "");

    kvtest::LeaveField(kvtest::Ui(panel).Edit("vorname"), kvtest::Ui(panel).Edit("fax"));
    EXPECT_EQ(panel->GetPid(), erika);
    EXPECT_EQ(kvtest::Ui(panel).Edit("vorname")->text(), "Erika");
    EXPECT_EQ(kvtest::Ui(panel).Edit("anrede")->text(), "Frau");
    EXPECT_EQ(kvtest::Ui(panel).Edit("telefonPriv")->text(), "111");
    EXPECT_EQ(kvtest::Ui(panel).Edit("handy")->text(), "0999") << "what the user typed stays";
}

TEST_P(PersonPanelTest, ALoadedPersonIsSavedIntoHisOwnRowWhateverHisNames)
{
    const struct {
        const char* what;
        const char* vorname; // the new names
        const char* nachname;
        bool namesakeOfAnother; // the new names are those of the stored person "Karl Beispiel"
    } cases[] = {
        {"same names as a namesake stored after him", "Hans", "Muster", false},
        {"renamed to a name nobody has", "Hans", "Neumann", false},
        {"renamed to another stored person's name", "Karl", "Beispiel", true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(++round);
        const int hans = Person("Vorname, Nachname, TelefonGesch", "'Hans', 'Muster', '1-" + tag + "'");
        const int namesake = Person("Vorname, Nachname, TelefonGesch", "'Hans', 'Muster', '2-" + tag + "'");
        const int karl = Person("Vorname, Nachname, TelefonGesch", "'Karl', 'Beispiel', '3-" + tag + "'");
        const std::string persons = Count("Persadr");

        CPersonDlg dialog;
        dialog.m_nPid = hans;
        Activate(&dialog);
        EXPECT_EQ(kvtest::Ui(&dialog).Edit("telefonGesch")->text().toStdString(), "1-" + tag);
        kvtest::Ui(&dialog).Type("vorname", c.vorname);
        kvtest::Ui(&dialog).Type("nachname", c.nachname);
        kvtest::Ui(&dialog).Type("telefonGesch", "neu");
        kvtest::Ui(&dialog).Click("ok");

        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_nPid, hans);
        EXPECT_EQ(dialog.m_strNachname, c.nachname);
        EXPECT_EQ(Count("Persadr"), persons) << "no second row";
        EXPECT_EQ(PersonRow(hans), std::string(c.vorname) + "|" + c.nachname + "|neu|<NULL>");
        EXPECT_EQ(PersonRow(namesake), "Hans|Muster|2-" + tag + "|<NULL>");
        EXPECT_EQ(PersonRow(karl), "Karl|Beispiel|3-" + tag + "|<NULL>");
    }
}

TEST_P(PersonPanelTest, ANewPersonWithAStoredNameIsThatPerson)
{
    const int karl = Person("Vorname, Nachname, Handy, id", "'Karl', 'Beispiel', '0170', 9");
    const struct {
        const char* what;
        const char* vornameAtSave; // after the lookup has found Karl
        bool isKarl;
    } cases[] = {
        {"the names as found", "Karl", true},
        {"first name changed after the lookup", "Karla", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int persons = std::stoi(Count("Persadr"));
        CPersonDlg dialog;
        Activate(&dialog);
        kvtest::Ui(&dialog).Type("vorname", "Karl");
        kvtest::Ui(&dialog).Type("nachname", "Beispiel");
        kvtest::Ui(&dialog).Type("telefonGesch", "555"); // leaving the last name finds Karl
        EXPECT_EQ(kvtest::Ui(&dialog).Edit("handy")->text(), "0170");
        kvtest::Ui(&dialog).Type("vorname", c.vornameAtSave);
        kvtest::Ui(&dialog).Click("ok");

        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        if (c.isKarl) {
            EXPECT_EQ(dialog.m_nPid, karl);
            EXPECT_EQ(std::stoi(Count("Persadr")), persons);
            EXPECT_EQ(PersonRow(karl), "Karl|Beispiel|555|0170");
        } else {
            EXPECT_GT(dialog.m_nPid, karl);
            EXPECT_EQ(std::stoi(Count("Persadr")), persons + 1);
            EXPECT_EQ(PersonRow(dialog.m_nPid, "Vorname, Nachname, TelefonGesch, Handy, id"), "Karla|Beispiel|555|0170|0")
                << "shown fields are saved, the address of the person found is not";
            EXPECT_EQ(PersonRow(karl), "Karl|Beispiel|555|0170") << "the person found first is left as he was";
        }
    }
}

// The user types a stored person's names and saves while the focus is still in the last-name field (as
// a key does, which moves no focus), so that the dialog never filled the fields from his row: the save
// finds him by his names and fills only his empty fields; his stored numbers stay.
TEST_P(PersonPanelTest, APersonFoundOnlyAtTheSaveKeepsWhatIsStored)
{
    const int karl = Person("Vorname, Nachname, TelefonGesch, Handy", "'Karl', 'Beispiel', '444', '0170'");
    const std::string persons = Count("Persadr");
    CPersonDlg dialog;
    Activate(&dialog);
    kvtest::Ui(&dialog).Type("telefonPriv", "123");
    kvtest::Ui(&dialog).Type("vorname", "Karl");
    kvtest::Ui(&dialog).Type("nachname", "Beispiel");
    ASSERT_TRUE(kvtest::Ui(&dialog).Edit("nachname")->hasFocus());
    dialog.findChild<QPushButton*>("ok")->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nPid, karl);
    EXPECT_EQ(Count("Persadr"), persons);
    EXPECT_EQ(PersonRow(karl, "Vorname, Nachname, TelefonPriv, TelefonGesch, Handy"), "Karl|Beispiel|123|444|0170");
}

// As above, but the user typed numbers of his own where Karl has stored ones: they are not written over
// what he never saw, and he is told which fields kept their stored values; the window shows them and stays
// open until he confirms with another OK.
TEST_P(PersonPanelTest, APersonFoundOnlyAtTheSaveNamesTheFieldsThatKeptTheirStoredValues)
{
    const int karl = Person("Vorname, Nachname, TelefonGesch, Handy", "'Karl', 'Beispiel', '444', '0170'");
    CPersonDlg dialog;
    Activate(&dialog);
    kvtest::Ui(&dialog).Type("telefonGesch", "555");
    kvtest::Ui(&dialog).Type("handy", "0170");
    kvtest::Ui(&dialog).Type("fax", "999");
    kvtest::Ui(&dialog).Type("vorname", "Karl");
    kvtest::Ui(&dialog).Type("nachname", "Beispiel");
    ASSERT_TRUE(kvtest::Ui(&dialog).Edit("nachname")->hasFocus());
    {
        kvtest::ShownBoxes boxes;
        dialog.findChild<QPushButton*>("ok")->click();
        EXPECT_EQ(boxes.seen, "gespeichertBeibehaltenBox: Diese Person war schon gespeichert. In diesem Feld gilt der "
                              "gespeicherte Wert, Ihre Eingabe wurde nicht übernommen: „Telefon Firma“.\n");
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("telefonGesch")->text(), "444");
    EXPECT_EQ(PersonRow(karl, "TelefonGesch, Fax, Handy"), "444|999|0170");

    kvtest::ShownBoxes none;
    dialog.findChild<QPushButton*>("ok")->click();
    EXPECT_EQ(none.seen, "");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nPid, karl);
}

TEST_P(PersonPanelTest, DialogSavesANewPersonAndDeletesHim)
{
    CPersonDlg created;
    Activate(&created);
    EXPECT_EQ(created.windowTitle(), "PERSON");
    kvtest::Ui(&created).Type("anrede", "Herr");
    kvtest::Ui(&created).Type("vorname", QString::fromUtf8("Jörg"));
    kvtest::Ui(&created).Type("nachname", "O'Brien");
    kvtest::Ui(&created).Type("eMail", "jo@example.org");
    kvtest::Ui(&created).Click("ok");
    ASSERT_EQ(created.result(), QDialog::Accepted);
    const int pid = created.m_nPid;
    EXPECT_GT(pid, userPid);
    EXPECT_EQ(created.m_strVorname, QString::fromUtf8("Jörg"));
    EXPECT_EQ(created.m_strNachname, "O'Brien");
    EXPECT_EQ(PersonRow(pid, "Anrede, Vorname, Nachname, Namenszusatz, eMail, FId"),
              "Herr|Jörg|O'Brien|<NULL>|jo@example.org|0");
    Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(pid) + ", '7'");

    CPersonDlg shown;
    shown.m_nPid = pid;
    Activate(&shown);
    EXPECT_EQ(shown.m_strNachname, "O'Brien");
    EXPECT_EQ(kvtest::Ui(&shown).Edit("eMail")->text(), "jo@example.org");
    kvtest::Ui(&shown).Click("loeschen");
    EXPECT_EQ(shown.result(), QDialog::Accepted);
    EXPECT_EQ(shown.m_nPid, -1);
    EXPECT_EQ(shown.m_strNachname, "");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Persadr WHERE pid = " + std::to_string(pid)), "0");
    EXPECT_EQ(Scalar("SELECT pid FROM Kunden WHERE Kundennr = '7'"), "0");
}

TEST_P(PersonPanelTest, FailedSaveIsShownAndTheDialogKeepsTheInput)
{
    // The user may read the person but not change him.
    const int pid = Person("Vorname, Nachname, TelefonGesch", "'Lena', 'Lesbar', '1'");
    ASSERT_EQ(WatchTable(admin, "Persadr", "pid"), 0) << customerstest::Describe(admin);
    Insert("Sec_Persadr", "Index_SecPersadr", "RefIndex, UID, Rechte", "-1, " + std::to_string(userUid) + ", 'r'");
    Insert("Sec_Persadr", "Index_SecPersadr", "RefIndex, UID, Rechte",
           std::to_string(pid) + ", " + std::to_string(userUid) + ", 'r'");
    LogIn();
    InstallErrorBox();

    CPersonDlg dialog;
    dialog.m_nPid = pid;
    Activate(&dialog);
    ASSERT_EQ(kvtest::Ui(&dialog).Edit("nachname")->text(), "Lesbar");
    kvtest::Ui(&dialog).Type("telefonGesch", "2");
    QString caption;
    kvtest::WhenModal(
        [&](QWidget* box) {
            caption = box->windowTitle();
            EXPECT_TRUE(static_cast<CFehlerDlg*>(box)->MessageText().contains("Persadr"))
                << static_cast<CFehlerDlg*>(box)->MessageText().toStdString();
            kvtest::Ui(box).Click("close");
        },
        "CFehlerDlg");
    kvtest::Ui(&dialog).Click("ok");

    EXPECT_EQ(caption, "Kalvor Warnung");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("telefonGesch")->text(), "2");
    EXPECT_EQ(PersonRow(pid, "Vorname, Nachname, TelefonGesch"), "Lena|Lesbar|1");
    dialog.reject();
    EXPECT_EQ(dialog.m_nPid, pid);
}

KALVOR_INSTANTIATE_ENGINES(PersonPanelTest);

} // namespace
