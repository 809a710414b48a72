// The first administrator account on both engines: whether one is needed, its creation with the
// administrators group's rights and a login with the typed password, a failed creation that leaves nothing
// behind, and the page's "Weiter >>" rule and Return key against a stand-in wizard.
#include "setup/app/KontoerstellungDlg.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupWizard.h"

#include "dblib/PasswordHash.h"
#include "dblib/Resultset.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "fixtures/GuiTest.h"
#include "fixtures/PreparedDatabaseTest.h"
#include "gui/PasswordEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::Describe;

// Drives the setup page that creates the first administrator against a prepared database, with a
// recording wizard in place of the real one. The page takes its data source, database user and
// wizard from setup's globals, so the fixture points these at the test's own objects and puts them
// back afterwards. Tests call the page's methods directly or type into its widgets by object name,
// then compare the wizard's recorded state and the rows in the database. The error box is modal,
// so its answer has to be arranged before the call that raises it.
class FakeWizard : public CSetupWizard {
public:
    // Counts the press and does nothing more, so a test can tell a mere request to go on from an
    // account actually being created.
    void PressNext() override { ++pressed; }
    void EnableNext(bool enable) override { nextEnabled = enable; }
    void SetNextText(const CString&) override {}
    void EnableCancel(bool enable) override { cancelEnabled = enable; }
    void OfferCleanup() override { ++cleanupOffers; }

    int pressed = 0;
    int cleanupOffers = 0;
    // Both flags start as true, so a test that finds them false knows the page itself switched the
    // buttons off.
    bool nextEnabled = true;
    bool cancelEnabled = true;
};

class KontoerstellungTest : public kvtest::PreparedDatabaseTest {
protected:
    void SetUp() override
    {
        PreparedDatabaseTest::SetUp();
        // A skip in the base's SetUp ends only that function, so it has to be asked for here
        // before the connection data in db is used.
        if (IsSkipped())
            return;
        savedSource = g_strDataSource;
        savedUser = g_strDbUser;
        g_strDataSource = CString(db.dsn);
        g_strDbUser = CString(db.user);
        // The global points into this fixture object; TearDown clears it so that it never outlives
        // the wizard.
        g_pSetupDlg = &wizard;
    }

    void TearDown() override
    {
        g_pSetupDlg = nullptr;
        g_strDataSource = savedSource;
        g_strDbUser = savedUser;
        // The flag is global and the error box test leaves it set; without the reset it would
        // carry over into the next test of the process.
        g_bErrorReported = false;
        PreparedDatabaseTest::TearDown();
    }

    // The page shown in a window of its own, as the wizard shows it.
    CKontoerstellungDlg* ShowPage()
    {
        return host.Show(new CKontoerstellungDlg(host.Window()));
    }

    // Gives group 1 its rights on a table. The TID is looked up in Sys_Tables, so the table must
    // be listed there; the tests call WatchTable on it first.
    void GroupRights(const std::string& table, const std::string& letters)
    {
        const std::string tid = Scalar("SELECT TID FROM Sys_Tables WHERE Name = '" + table + "'");
        Insert("Sys_TableSec", "TID", "GID, TID, Rechte", "1, " + tid + ", '" + letters + "'");
    }

    // Answers the error box and keeps its number and text.
    void ExpectErrorBox()
    {
        // Registered ahead of time because the box blocks its caller. Both texts are copied before
        // the click that closes the box.
        kvtest::WhenModal(
            [this](QWidget* box) {
                boxNumber = kvtest::Child<QLineEdit>(box, "fehlernummer")->text().toStdString();
                boxText = kvtest::Child<QPlainTextEdit>(box, "fehlertext")->toPlainText().toStdString();
                kvtest::Ui(box).Click("schliessen");
            },
            "CSetupFehlerDlg");
    }

    FakeWizard wizard;
    kvtest::PanelHost host;
    // Empty until a box has been answered; some assertions also print boxText to explain a
    // failure.
    std::string boxNumber, boxText;
    CString savedSource, savedUser;
};

TEST_P(KontoerstellungTest, AnAdministratorIsNeededOnlyWithoutAUserOfGroupOne)
{
    CKontoerstellungDlg page;
    // The result reads against the method's name: 1 means an administrator is still needed, 0 that
    // one exists, and -1 that the database could not be opened.
    EXPECT_EQ(page.AdministratorExists(), 1) << "the prepared database has no user";
    AddUser({.nachname = "Benutzer", .group = 2});
    EXPECT_EQ(page.AdministratorExists(), 1) << "a user of another group is no administrator";
    AddUser({.vorname = "Anna", .nachname = "Chef", .group = 1});
    EXPECT_EQ(page.AdministratorExists(), 0);
    EXPECT_EQ(Count("Sys_Users"), "2") << "the check writes nothing";
}

TEST_P(KontoerstellungTest, ADatabaseThatCannotBeOpenedShowsTheErrorBox)
{
    g_strDataSource = "KALV_Nirgends";
    ExpectErrorBox();
    CKontoerstellungDlg page;
    EXPECT_EQ(page.AdministratorExists(), -1);
    EXPECT_EQ(boxNumber, "1");
    EXPECT_NE(boxText.find("\n\n\nDie Installation wurde abgebrochen."), std::string::npos) << boxText;
    // A position of 0 would mean that the text starts with a line break, with no database message
    // in front. The check before it ensures that a line break exists at all.
    EXPECT_GT(boxText.find('\n'), 0u) << "the database's text comes first: " << boxText;
    EXPECT_TRUE(g_bErrorReported);
}

TEST_P(KontoerstellungTest, TheTypedAdministratorLogsInWithGroupOnesRightsOnEveryWatchedTable)
{
    const int kunde1 = Kunde({.kundennr = "K1"});
    const int kunde2 = Kunde({.kundennr = "K2"});
    ASSERT_EQ(WatchTable(admin, "Kunden", "KdId"), 0) << Describe(admin);
    ASSERT_EQ(WatchTable(admin, "Firmen", "FId"), 0) << Describe(admin);
    ASSERT_EQ(WatchTable(admin, "Persadr", "pid"), 0) << Describe(admin);
    GroupRights("Kunden", "nrwd");
    GroupRights("Firmen", "nr"); // no records: only his table-level row
    // Persons: no row for group 1, so no rights at all.
    const kvtest::TestUser other = AddUser({.nachname = "Benutzer", .group = 2});
    // A row of another user on one of the same customers, to show later that the creation adds
    // rows without clearing the table.
    Insert("Sec_Kunden", "UID", "UID, RefIndex, Rechte", std::to_string(other.uid) + ", " + std::to_string(kunde1) + ", 'r'");

    CKontoerstellungDlg* page = ShowPage();
    kvtest::Ui ui(page);
    EXPECT_EQ(ui.Get<QComboBox>("anrede")->currentText(), "Herr");
    // The title differs from the preselected "Herr", so the stored value must come from the box,
    // and the apostrophe in the surname would break a statement that did not quote it.
    ui.Choose("anrede", "Frau")
        .Type("vorname", "Anna")
        .Type("nachname", "O'Brien")
        .Type("passwort", "Geheim-Wort-7")
        .Type("bestaetigung", "Geheim-Wort-7");
    ASSERT_TRUE(wizard.nextEnabled);
    ASSERT_TRUE(page->CreateAdministrator()) << boxText;
    EXPECT_TRUE(wizard.nextEnabled);
    EXPECT_EQ(wizard.cleanupOffers, 0);
    EXPECT_TRUE(ui.Get<CPasswordEdit>("passwort")->GetPassword().isEmpty()) << "the password is not kept";

    const std::string pid = Scalar("SELECT pid FROM Persadr WHERE Nachname = 'O''Brien'");
    // The name suffix was never filled in and is expected as NULL, not as an empty string.
    EXPECT_EQ(Row("SELECT Anrede, Vorname, Namenszusatz FROM Persadr WHERE pid = " + pid), "Frau|Anna|<NULL>");
    EXPECT_EQ(Row("SELECT GID, MustChangePassword FROM Sys_Users WHERE pid = " + pid), "1|0");
    EXPECT_NE(Scalar("SELECT Password FROM Sys_Users WHERE pid = " + pid), "Geheim-Wort-7");
    const std::string his = " WHERE UID = " + Scalar("SELECT UID FROM Sys_Users WHERE pid = " + pid);
    // RefIndex -1 marks the table-level row, which carries all four letters. The rows for single
    // records lack the "n": "nrwd" for the group gives "rwd" on each of the two customers.
    EXPECT_EQ(Row("SELECT Rechte FROM Sec_Kunden" + his + " AND RefIndex = -1"), "nrwd");
    EXPECT_EQ(Count("Sec_Kunden" + his + " AND RefIndex IN (" + std::to_string(kunde1) + ", " + std::to_string(kunde2) +
                    ") AND Rechte = 'rwd'"),
              "2");
    EXPECT_EQ(Row("SELECT RefIndex, Rechte FROM Sec_Firmen" + his), "-1|nr");
    EXPECT_EQ(Count("Sec_Persadr" + his), "0");
    EXPECT_EQ(Count("Sec_Kunden WHERE UID = " + std::to_string(other.uid)), "1") << "other users keep their rows";

    // He logs in with what he typed (case counts) and reads the customers his rights give.
    CSQLDatabase inner;
    CSQLDatabaseSec sec(&inner);
    ASSERT_EQ(sec.Connect(db.dsn.c_str(), db.user.c_str(), db.password.c_str()), kResultOk) << Describe(sec);
    // Starts as true so that the later check proves that Login cleared it.
    bool mustChange = true;
    EXPECT_NE(sec.Login(std::stoi(pid), "geheim-wort-7", &mustChange, true), kResultOk);
    ASSERT_EQ(sec.Login(std::stoi(pid), "Geheim-Wort-7", &mustChange, true), kResultOk) << Describe(sec);
    EXPECT_FALSE(mustChange);
    CResultset rows;
    ASSERT_EQ(sec.Select("Kunden", "KdId", "", "", &rows), kResultOk) << Describe(sec);
    EXPECT_EQ(sec.GetRecordCount(&rows), 2);
    sec.Logout();
    sec.Close();
}

TEST_P(KontoerstellungTest, AFailedCreationLeavesNoPersonAndNoUser)
{
    // The order matters: Firmen is watched first, so its rights are written before the missing
    // Sec_Kunden makes the creation fail. Only then does the empty Sec_Firmen prove a rollback.
    ASSERT_EQ(WatchTable(admin, "Firmen", "FId"), 0) << Describe(admin);
    ASSERT_EQ(WatchTable(admin, "Kunden", "KdId"), 0) << Describe(admin);
    GroupRights("Firmen", "nrwd");
    GroupRights("Kunden", "nrwd");
    ASSERT_EQ(admin.DeleteTable("Sec_Kunden"), 0) << Describe(admin); // after Firmen in the catalogue
    // Taken as a baseline, so the later check does not depend on how many persons the prepared
    // database holds.
    const std::string persons = Count("Persadr");

    CKontoerstellungDlg* page = ShowPage();
    kvtest::Ui(page)
        .Type("vorname", "Anna")
        .Type("nachname", "Chef")
        .Type("passwort", "Geheim-Wort-7")
        .Type("bestaetigung", "Geheim-Wort-7");
    ExpectErrorBox();
    EXPECT_FALSE(page->CreateAdministrator());
    EXPECT_EQ(boxNumber, "1");
    EXPECT_NE(boxText.find("Die Installation wurde abgebrochen."), std::string::npos) << boxText;
    EXPECT_EQ(wizard.cleanupOffers, 1);
    EXPECT_FALSE(wizard.nextEnabled);
    EXPECT_EQ(Count("Persadr"), persons);
    EXPECT_EQ(Count("Sys_Users"), "0");
    EXPECT_EQ(Count("Sec_Firmen"), "0") << "the rows of the table before the failure are rolled back too";
}

TEST_P(KontoerstellungTest, NextNeedsBothNamesAndAConfirmedPasswordAndReturnPressesIt)
{
    CKontoerstellungDlg* page = ShowPage();
    EXPECT_FALSE(wizard.cancelEnabled) << "from the page on Setup only goes forward";
    EXPECT_FALSE(wizard.nextEnabled);

    struct Case {
        const char* vorname;
        const char* nachname;
        const char* passwort;
        const char* bestaetigung;
        bool enabled;
    };
    // The first case enables the button, so the second must actively switch it off. The last two
    // passwords differ from their confirmation only in case and by one extra character: "Wort-1"
    // matches neither "wort-1" nor "Wort-12".
    for (const Case& c : {Case{"Anna", "Chef", "Wort-1", "Wort-1", true},
                          Case{"", "Chef", "Wort-1", "Wort-1", false},
                          Case{"Anna", "", "Wort-1", "Wort-1", false},
                          Case{"Anna", "Chef", "", "", false},
                          Case{"Anna", "Chef", "Wort-1", "", false},
                          Case{"Anna", "Chef", "Wort-1", "wort-1", false},
                          Case{"Anna", "Chef", "Wort-1", "Wort-12", false}}) {
        SCOPED_TRACE(std::string(c.vorname) + "|" + c.nachname + "|" + c.passwort + "|" + c.bestaetigung);
        kvtest::Ui(page)
            .Type("vorname", c.vorname)
            .Type("nachname", c.nachname)
            .Type("passwort", c.passwort)
            .Type("bestaetigung", c.bestaetigung);
        EXPECT_EQ(wizard.nextEnabled, c.enabled);
    }

    // The last case left the button disabled, yet Return still reaches the wizard once: the page
    // passes the key on and leaves the decision to the wizard.
    QTest::keyClick(kvtest::Child<QLineEdit>(page, "nachname"), Qt::Key_Return);
    EXPECT_EQ(wizard.pressed, 1);
    EXPECT_EQ(Count("Sys_Users"), "0") << "Return only asks the wizard";
}

// Parameterized tests run only once instantiated; this runs each test above for the database
// engines.
KALVOR_INSTANTIATE_ENGINES(KontoerstellungTest);

} // namespace
