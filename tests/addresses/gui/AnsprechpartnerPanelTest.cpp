// The contact persons panel on both engines: the persons of a company in name order with phone and
// remark, new and edited persons through the person dialog, and detaching an entry that leaves the
// others on their own persons.
#include "kalvor/addresses/AnsprechpartnerPanel.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

class AnsprechpartnerPanelTest : public customerstest::CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        host = std::make_unique<kvtest::PanelHost>();
        panel = host->Show(new CAnsprechpartnerPanel(host->Window()));
        fid = Insert("Firmen", "FId", "Firma1", "'Muster'");
    }

    void TearDown() override
    {
        host.reset();
        CustomersTest::TearDown();
    }

    int Contact(const std::string& columns, const std::string& values, int company)
    {
        return Insert("Persadr", "pid", columns + ", FId", values + ", " + std::to_string(company));
    }

    QListWidget* List() { return kvtest::Child<QListWidget>(panel, "ansprechpartnerListe"); }

    std::vector<std::string> Entries()
    {
        std::vector<std::string> entries;
        for (int row = 0; row < List()->count(); ++row)
            entries.push_back(List()->item(row)->text().toStdString());
        return entries;
    }

    void Select(int row) { List()->setCurrentRow(row); }

    // Fills the person dialog that the next call opens and presses one of its buttons.
    static void InPersonDlg(std::vector<std::pair<const char*, QString>> fields, const char* button)
    {
        kvtest::WhenModal(
            [fields, button](QWidget* dialog) {
                for (const auto& [name, text] : fields) {
                    auto* edit = kvtest::Child<QLineEdit>(dialog, name);
                    edit->setFocus();
                    edit->selectAll();
                    kvtest::TypeText(edit, text);
                }
                kvtest::Click(kvtest::Child<QPushButton>(dialog, button));
            },
            "CPersonDlg");
    }

    std::string FIdOf(int pid) { return Scalar("SELECT FId FROM Persadr WHERE pid = " + std::to_string(pid)); }

    std::unique_ptr<kvtest::PanelHost> host;
    CAnsprechpartnerPanel* panel = nullptr;
    int fid = -1;
};

TEST_P(AnsprechpartnerPanelTest, ListsTheMatchingPersonsByNameWithPhoneAndRemarkAfterTabs)
{
    const int adresse = Adresse("'Markt 1', 'D', '50667', 'Köln'");
    const int other = Insert("Firmen", "FId", "Firma1", "'Andere'");
    const int bernd = Contact("Vorname, Nachname", "'Bernd', 'Meier'", fid);
    Contact("Vorname, Nachname, Namenszusatz, Anrede, TelefonGesch, Bemerkung",
            "'Anna', 'Meier', 'Dr.', 'Frau', '0221-1', 'Chefin'", fid);
    Contact("Nachname, Bemerkung, id", "'Adam', 'nur vormittags', " + std::to_string(adresse), fid);
    Contact("Nachname, id", "'Zander', " + std::to_string(adresse), other);
    Person("Kein", "Kontakt", adresse);
    EXPECT_EQ(panel->Count(), -1);

    panel->FillAnsprechpartner(fid, -1, -1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Adam\tnur vormittags", "Meier, Anna, Dr., Frau\t 0221-1\tChefin",
                                                   "Meier, Bernd"}));
    EXPECT_EQ(panel->Count(), 3);
    EXPECT_EQ(panel->SelectedPosition(), -1);

    const struct {
        int fid, id, pid;
        std::vector<std::string> entries;
    } cases[] = {
        {-1, adresse, -1, {"Adam\tnur vormittags", "Kontakt, Kein", "Zander"}}, // everybody at the address
        {-1, -1, bernd, {"Meier, Bernd"}},
        {fid, adresse, -1, {}}, // fid with another filter: a -1 matches nothing
        {0, -1, -1, {}},        // no company has no contact persons, not every person without one
        {-1, -1, -1, {}},
    };
    for (const auto& c : cases) {
        panel->FillAnsprechpartner(c.fid, c.id, c.pid);
        EXPECT_EQ(Entries(), c.entries) << c.fid << " " << c.id << " " << c.pid;
        EXPECT_EQ(panel->Count(), static_cast<int>(c.entries.size()));
    }
}

TEST_P(AnsprechpartnerPanelTest, RemovingAnEntryDetachesItsPersonAndLeavesTheOthersOnTheirOwn)
{
    const int adam = Contact("Nachname", "'Adam'", fid);
    const int berg = Contact("Nachname", "'Berg'", fid);
    const int cramer = Contact("Nachname", "'Cramer'", fid);
    panel->FillAnsprechpartner(fid, -1, -1);

    panel->RemoveAnsprechpartner(); // nothing selected: nothing happens
    EXPECT_EQ(Entries().size(), 3u);

    Select(1);
    EXPECT_EQ(panel->SelectedPosition(), 1);
    panel->RemoveAnsprechpartner();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Adam", "Cramer"}));
    EXPECT_EQ(panel->Pids(), (std::vector<int>{adam, cramer}));
    EXPECT_EQ(panel->SelectedPosition(), -1);
    EXPECT_EQ(FIdOf(berg), "0");
    EXPECT_EQ(Count("Persadr"), "4"); // the user's own person and the three: nobody is deleted

    Select(1);
    panel->RemoveAnsprechpartner();
    EXPECT_EQ(FIdOf(cramer), "0");
    EXPECT_EQ(FIdOf(adam), std::to_string(fid));
    EXPECT_EQ(Entries(), std::vector<std::string>{"Adam"});
}

TEST_P(AnsprechpartnerPanelTest, NewAndEditedPersonsComeFromThePersonDialog)
{
    const int adam = Contact("Nachname", "'Adam'", fid);
    panel->FillAnsprechpartner(fid, -1, -1);

    // A new person becomes a contact person of the company and is listed.
    InPersonDlg({{"vorname", QStringLiteral("Jörg")}, {"nachname", QStringLiteral("Größer")}}, "ok");
    panel->NewAnsprechpartner(fid);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Adam", "Größer, Jörg"}));
    const std::string joerg = Scalar("SELECT pid FROM Persadr WHERE Nachname = 'Größer'");
    EXPECT_EQ(FIdOf(std::stoi(joerg)), std::to_string(fid));

    // Without a company the person is stored but belongs to nobody and is not listed.
    InPersonDlg({{"nachname", QStringLiteral("Ohnefirma")}}, "ok");
    panel->NewAnsprechpartner(-1);
    EXPECT_EQ(Scalar("SELECT FId FROM Persadr WHERE Nachname = 'Ohnefirma'"), "0");
    EXPECT_TRUE(Entries().empty());

    // An edit is shown after the refill, and the selection is gone.
    panel->FillAnsprechpartner(fid, -1, -1);
    Select(0);
    InPersonDlg({{"telefonGesch", QStringLiteral("0711-5")}}, "ok");
    panel->EditAnsprechpartner(fid);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Adam\t 0711-5", "Größer, Jörg"}));
    EXPECT_EQ(panel->SelectedPosition(), -1);

    // "Löschen " in the dialog deletes the person; his entry leaves the list without a refill, so a
    // person attached meanwhile is not listed yet.
    Contact("Nachname", "'Zwischendurch'", fid);
    Select(0);
    InPersonDlg({}, "loeschen");
    panel->EditAnsprechpartner(fid);
    EXPECT_EQ(Entries(), std::vector<std::string>{"Größer, Jörg"});
    EXPECT_EQ(panel->Pids(), std::vector<int>{std::stoi(joerg)});
    EXPECT_EQ(Count("Persadr WHERE pid = " + std::to_string(adam)), "0");

    // Closing the dialog changes nothing.
    Select(0);
    kvtest::WhenModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }, "CPersonDlg");
    panel->EditAnsprechpartner(fid);
    EXPECT_EQ(Entries(), std::vector<std::string>{"Größer, Jörg"});
}

KALVOR_INSTANTIATE_ENGINES(AnsprechpartnerPanelTest);

} // namespace
