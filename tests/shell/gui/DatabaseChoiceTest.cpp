// The start's choice of the database: which data source, user and network mode the settings and the
// answers in the two dialogs lead to, what the user is told when the master cannot be reached, and the
// data source "KALV_REMOTE" that a successful connect writes.
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/DatabaseChoice.h"
#include "kalvor/shell/DatenbankWahlDlg.h"
#include "kalvor/shell/RemoteDatabase.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/VerbindenDlg.h"

#include "dblib/DataSources.h"
#include "platform/SharedFolder.h"

#include "../ShellTestSupport.h"
#include "fixtures/GuiTest.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The top-level dialogs shown while it lives, by class, in the order they appeared.
class ShownDialogs : public QObject {
public:
    // The filter sits on the application object, so it sees the events of every widget in the GUI
    // thread and no dialog has to be registered. It must be removed again in the destructor, since
    // the recorder lives on the test's stack.
    ShownDialogs() { qApp->installEventFilter(this); }
    ~ShownDialogs() override { qApp->removeEventFilter(this); }

    // Class names from the meta object, one entry for each show, so a dialog that is shown twice
    // is listed twice. The table test compares the whole list, order included.
    QStringList names;

protected:
    // Returns false on every path: the filter only watches, and the dialog still receives its show
    // event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Spontaneous shows come from the window system, for example when a window is restored,
        // and would count a dialog twice. The isWidgetType() test is what makes the static_cast
        // below valid.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // Both conditions matter: isWindow() leaves out dialogs embedded in another widget,
            // and the cast leaves out plain windows. Message boxes are QDialogs too and are
            // therefore listed.
            if (widget->isWindow() && qobject_cast<QDialog*>(widget))
                names << widget->metaObject()->className();
        }
        return false;
    }
};

// The entries of one data source in the process's private ODBC files ({} when it has none there).
std::map<std::string, std::string> DataSourceEntries(const std::string& name)
{
    // The two files are merged into one map. A key that stands in both ends up with the value from
    // user-odbc.ini, because that file is read second and the assignment overwrites.
    std::map<std::string, std::string> entries;
    for (const char* file : {"odbc.ini", "user-odbc.ini"}) {
        std::istringstream in(shelltest::ReadText(fs::path(kvtest::TestFolder()) / file));
        std::string line;
        bool inSection = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.front() == '[') {
                // The header must match as a whole line, so "[KALV_REMOTE]" does not also open a
                // section whose name merely begins the same way. Any other header closes the
                // section again.
                inSection = line == "[" + name + "]";
                continue;
            }
            // Splits at the first '=', so a value may contain further ones. Lines without '=' are
            // passed over.
            const auto eq = line.find('=');
            if (inSection && eq != std::string::npos) {
                // Strips blanks only, not tabs. For a text of nothing but blanks the first erase
                // empties it, and the second then starts at npos + 1 = 0, which is valid on an
                // empty string.
                auto trim = [](std::string text) {
                    text.erase(0, text.find_first_not_of(' '));
                    text.erase(text.find_last_not_of(' ') + 1);
                    return text;
                };
                entries[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
            }
        }
    }
    return entries;
}

// Waits (dispatching events) until the connect dialog has shown the outcome of its attempt.
bool WaitForFailure(QWidget* dialog)
{
    // The quit button becoming visible serves as the sign that the attempt has ended in failure.
    // The result is false if the button does not exist or does not appear within qWaitFor's
    // default time, so callers assert on it.
    auto* quit = kvtest::Child<QPushButton>(dialog, "quit");
    return quit && QTest::qWaitFor([quit] { return quit->isVisible(); });
}

// Has to be called before the click that opens the box: that click returns only once the box is
// closed, so an answer arranged afterwards would come too late.
void AnswerMessageBox(QMessageBox::StandardButton answer)
{
    kvtest::WhenModal([answer](QWidget* box) { static_cast<QMessageBox*>(box)->button(answer)->click(); },
                      "QMessageBox");
}

// A master's server in small: a listening loopback socket, which takes the connect dialog's connection
// (the kernel completes it) and is never asked for more.
class LoopbackServer {
public:
    // The port in the zeroed address is 0, so bind() lets the kernel pick a free one and
    // getsockname() reads back which it was. Tests running side by side therefore don't compete
    // for a fixed port.
    LoopbackServer()
    {
        // SOCK_CLOEXEC keeps the listening socket out of programs the process starts, which could
        // otherwise hold the port open after this object is gone.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_fd, 16) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no loopback server";
        // The kernel returns the port in network byte order, hence ntohs() before it becomes text.
        port = std::to_string(ntohs(address.sin_port));
    }
    ~LoopbackServer() { ::close(m_fd); }
    // The object owns the descriptor; a copy would close the same number a second time.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string port;

private:
    int m_fd = -1;
};

// Gives each test a complete setup in which the network connect can succeed: a listening master,
// an existing shared folder and separate credentials for the local and the network database. Tests
// for failures then spoil one part of it.
class DatabaseChoiceTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mountedShare = folder / "mnt" / "kalvor";
        // The shared folder is an ordinary directory here; its existence is enough for the connect
        // to accept it.
        fs::create_directories(mountedShare);

        theSettings.Database.Server = "KALVOR_BUERO";
        // Local and network credentials differ in both user and password, so the table test can
        // tell from the chosen values which pair was taken.
        SetDatabaseUser("buero");
        SetDatabasePassword("lokal-geheim");
        SetRemoteDatabase(("127.0.0.1:" + master.port + "/kalvor").c_str());
        SetRemoteUser("netz");
        SetRemotePassword("fern-geheim");
        theSettings.Remote.LocalLetter = mountedShare.c_str();
        theSettings.Common.MainDb = 1;

        // Values no choice produces: a choice that ends the start must leave them as they are.
        SetConnectDsn("VORHER");
        SetConnectUser("");
        SetConnectPassword("");
        // -1 differs from both modes a choice sets, 0 for local and 1 for network, so an untouched
        // value can be recognised.
        g_bNetworkMode = -1;
        g_strRemoteDrive.Empty();
        // Without this, a data source written by an earlier test could pass for the result of the
        // current one.
        RemoveDataSource(kRemoteDsn);
    }
    // A successful connect leaves the shared folder recorded as connected in the process; it is
    // released here so that the next test starts without one.
    void TearDown() override { CancelRemoteDrive(); }

    // Nothing is really unmounted: the setting is pointed at a folder that SetUp does not create.
    // It must be called before the connect starts.
    void UnmountShare() { theSettings.Remote.LocalLetter = (folder / "mnt" / "nas").c_str(); }

    // As a member it is already listening when SetUp builds the remote setting from its port, and
    // it stays open until the test object is destroyed.
    LoopbackServer master;
    fs::path mountedShare;
};

// ---- the decision table ----

enum class Choice { NotAsked, Local, Network, Cancel };
// ConnectsItself means that the test leaves the connect dialog alone: either it does not appear,
// or it connects and closes without a click. The other two are the answers given after a failure.
enum class Connect { ConnectsItself, WorkLocally, Quit };

// One line of the decision table: the settings and answers that go in, then the state and the
// dialogs that must come out. The rows are aggregates, so the order of the fields is the order of
// the values in kRows.
struct Row {
    const char* name;
    // As the rows show, with the network enabled askMode 0 asks, 1 starts locally and 2 goes to
    // the network; other values start locally. On the network, mainDb 1 leads to the master and 0
    // to the field copy.
    int enable, askMode, mainDb;
    Choice choice;
    bool shareMounted;
    Connect connect;
    // expected
    bool started;
    // Where the start is ended this is "VORHER", the value from SetUp, and networkMode is -1: the
    // choice must not have written anything.
    const char* dsn;
    int networkMode;
    QStringList shown;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in messages instead
// of the bytes of the struct.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// Must equal the server name that SetUp writes into the settings, since the local rows expect
// exactly that data source.
constexpr const char* kLocal = "KALVOR_BUERO";
// These strings have to stand above kRows: objects at namespace scope in one source file are
// initialised in order of definition, and the rows copy them.
const QString kWahl = "CDatenbankWahlDlg";
const QString kVerbinden = "CVerbindenDlg";
const QString kBox = "QMessageBox";

// Example, "MasterUnreachableWorkLocally": enable 1 and askMode 2 go to the network unasked, and
// mainDb 1 selects the master. The share is missing, so the connect dialog fails; "local" and Yes
// in the box then lead to KALVOR_BUERO with mode 0, after the connect dialog and the message box
// have been shown. The field copy rows expect no connect dialog at all.
const Row kRows[] = {
    {"Local", 0, 1, 1, Choice::NotAsked, true, Connect::ConnectsItself, true, kLocal, 0, {}},
    {"LocalThoughNetworkAllowed", 1, 1, 1, Choice::NotAsked, true, Connect::ConnectsItself, true, kLocal, 0, {}},
    // Combinations no program writes start on the local database.
    {"AskWithoutNetworkStartsLocal", 0, 0, 1, Choice::NotAsked, true, Connect::ConnectsItself, true, kLocal, 0, {}},
    {"NetworkWithoutNetworkStartsLocal", 0, 2, 1, Choice::NotAsked, true, Connect::ConnectsItself, true, kLocal, 0,
     {}},
    {"UnknownAskModeStartsLocal", 1, 3, 1, Choice::NotAsked, true, Connect::ConnectsItself, true, kLocal, 0, {}},
    {"NegativeAskModeStartsLocal", 1, -1, 0, Choice::NotAsked, true, Connect::ConnectsItself, true, kLocal, 0, {}},
    {"FieldCopy", 1, 2, 0, Choice::NotAsked, true, Connect::ConnectsItself, true, kLocalCopyDsn, 1, {}},
    {"Master", 1, 2, 1, Choice::NotAsked, true, Connect::ConnectsItself, true, kRemoteDsn, 1, {kVerbinden}},
    {"MasterUnreachableWorkLocally", 1, 2, 1, Choice::NotAsked, false, Connect::WorkLocally, true, kLocal, 0,
     {kVerbinden, kBox}},
    {"MasterUnreachableQuit", 1, 2, 1, Choice::NotAsked, false, Connect::Quit, false, "VORHER", -1, {kVerbinden}},
    {"AskedLocal", 1, 0, 1, Choice::Local, true, Connect::ConnectsItself, true, kLocal, 0, {kWahl}},
    {"AskedFieldCopy", 1, 0, 0, Choice::Network, true, Connect::ConnectsItself, true, kLocalCopyDsn, 1, {kWahl}},
    {"AskedMaster", 1, 0, 1, Choice::Network, true, Connect::ConnectsItself, true, kRemoteDsn, 1,
     {kWahl, kVerbinden}},
    {"AskedMasterUnreachableWorkLocally", 1, 0, 1, Choice::Network, false, Connect::WorkLocally, true, kLocal, 0,
     {kWahl, kVerbinden, kBox}},
    {"AskedThenCancelled", 1, 0, 1, Choice::Cancel, true, Connect::ConnectsItself, false, "VORHER", -1, {kWahl}},
};

class DatabaseChoiceTable : public DatabaseChoiceTest, public ::testing::WithParamInterface<Row> {};

TEST_P(DatabaseChoiceTable, LeadsToTheDataSourceUserAndNetworkMode)
{
    const Row& row = GetParam();
    theSettings.Remote.Enable = row.enable;
    theSettings.Common.AskMode = row.askMode;
    theSettings.Common.MainDb = row.mainDb;
    if (!row.shareMounted)
        UnmountShare();

    // The answers are arranged before ChooseDatabase runs, because it shows its dialogs modally
    // and returns only when they are closed.
    if (row.choice != Choice::NotAsked) {
        kvtest::WhenModal(
            [choice = row.choice](QWidget* dialog) {
                if (choice == Choice::Cancel) {
                    kvtest::Click(kvtest::Child<QPushButton>(dialog, "cancel"));
                    return;
                }
                kvtest::Click(kvtest::Child<QRadioButton>(dialog, choice == Choice::Network ? "network" : "local"));
                kvtest::Click(kvtest::Child<QPushButton>(dialog, "ok"));
            },
            "CDatenbankWahlDlg");
    }
    // For ConnectsItself no handler is set up, so those rows also prove that a successful connect
    // needs no click.
    if (row.connect != Connect::ConnectsItself) {
        kvtest::WhenModal(
            [connect = row.connect](QWidget* dialog) {
                ASSERT_TRUE(WaitForFailure(dialog));
                if (connect == Connect::Quit) {
                    kvtest::Click(kvtest::Child<QPushButton>(dialog, "quit"));
                    return;
                }
                // The answer to the confirmation is arranged first; the click on "local" opens
                // that box and does not return until it is answered.
                AnswerMessageBox(QMessageBox::Yes);
                kvtest::Click(kvtest::Child<QPushButton>(dialog, "local"));
            },
            "CVerbindenDlg");
    }

    // Created directly before the call, so that the list holds the dialogs of this choice and no
    // earlier ones.
    ShownDialogs shown;
    EXPECT_EQ(ChooseDatabase(nullptr), row.started);
    EXPECT_EQ(GetDsnName(), row.dsn);
    EXPECT_EQ(g_bNetworkMode, row.networkMode);
    EXPECT_EQ(shown.names, row.shown);
    if (row.started) {
        // The network databases are reached with the Remote credentials, the local one with its own.
        const bool local = GetDsnName() == kLocal;
        EXPECT_EQ(GetConnectUser(), local ? "buero" : "netz");
        EXPECT_EQ(GetConnectPassword(), local ? "lokal-geheim" : "fern-geheim");
    }
}

// The row names become part of the test names, so they must be unique and consist of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Rows, DatabaseChoiceTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

// ---- the connect ----

TEST_F(DatabaseChoiceTest, ConnectWritesTheMasterDataSourceAndRecordsTheSharedFolder)
{
    theSettings.Remote.Enable = 1;
    theSettings.Common.AskMode = 2;
    // The trailing slash is deliberate: the folder is expected to be recorded without it further
    // down, so the test also covers the trimming of the path.
    theSettings.Remote.LocalLetter = (mountedShare.string() + "/").c_str();

    ASSERT_TRUE(ChooseDatabase(nullptr));

    const auto entries = DataSourceEntries(kRemoteDsn);
    // at() throws for a missing key; asking count() first turns a missing entry into an empty text
    // and thus into an ordinary failed expectation.
    EXPECT_EQ(entries.count("Driver") ? entries.at("Driver") : "", kPostgresDriverName);
    EXPECT_EQ(entries.count("Servername") ? entries.at("Servername") : "", "127.0.0.1");
    EXPECT_EQ(entries.count("Port") ? entries.at("Port") : "", master.port);
    EXPECT_EQ(entries.count("Database") ? entries.at("Database") : "", "kalvor");
    EXPECT_EQ(entries.count("Username") ? entries.at("Username") : "", "netz");
    EXPECT_EQ(entries.count("Description") ? entries.at("Description") : "", kRemoteDsnDescription);
    EXPECT_EQ(entries.count("Password"), 0u) << "the password is passed to the connect, never stored";

    EXPECT_EQ(g_strRemoteDrive, mountedShare.c_str());
    EXPECT_TRUE(SharedFolder::IsConnected(mountedShare.string()));
    // Cancelled by hand and not left to TearDown, so that the test can check that the folder no
    // longer counts as connected.
    CancelRemoteDrive();
    EXPECT_FALSE(SharedFolder::IsConnected(mountedShare.string()));
}

// One way in which the master cannot be reached. The cases fall into two groups: the setting
// itself is refused, or the setting is accepted and the attempt fails later.
struct Unreachable {
    const char* name;
    const char* remoteDatabase;
    const char* sharedFolder; // relative to the test folder; nullptr: the setting holds "K:"
    std::string reason;       // the shown reason starts with it
    bool dataSourceRemoved;   // the attempt got past the setting
};

void PrintTo(const Unreachable& c, std::ostream* out)
{
    *out << c.name;
}

class UnreachableMaster : public DatabaseChoiceTest, public ::testing::WithParamInterface<Unreachable> {};

TEST_P(UnreachableMaster, TellsWhyAndStaysOffTheNetwork)
{
    const Unreachable& c = GetParam();
    theSettings.Remote.Enable = 1;
    theSettings.Common.AskMode = 2;
    SetRemoteDatabase(c.remoteDatabase);
    // Kept in a variable because the path is needed twice: for the setting, and for the "<share>"
    // placeholder in the expected reason.
    const std::string share = c.sharedFolder ? (folder / c.sharedFolder).string() : "K:";
    theSettings.Remote.LocalLetter = share.c_str();
    // Plants an older data source under the name the connect uses. Whether it is still there at
    // the end shows how far the attempt came.
    ASSERT_TRUE(CreatePostgresDataSource(kRemoteDsn, "ein früherer Hauptrechner", "alt.buero", "5432", "kalvor", ""));

    // The widgets can be read only while the dialog is open, so the handler copies their state out
    // and the expectations follow once ChooseDatabase has returned.
    QString title, reason;
    bool offersLocal = false;
    kvtest::WhenModal(
        [&](QWidget* dialog) {
            ASSERT_TRUE(WaitForFailure(dialog));
            QLabel* failed = kvtest::Child<QLabel>(dialog, "failedTitle");
            // A hidden label yields an empty title, so the comparison below fails even if the
            // label already holds the right text.
            title = failed->isVisible() ? failed->text() : QString();
            reason = kvtest::Child<QLabel>(dialog, "reason")->text();
            offersLocal = kvtest::Child<QPushButton>(dialog, "local")->isVisible();
            EXPECT_FALSE(kvtest::Child<QLabel>(dialog, "connected")->isVisible());
            kvtest::Click(kvtest::Child<QPushButton>(dialog, "quit"));
        },
        "CVerbindenDlg");

    EXPECT_FALSE(ChooseDatabase(nullptr));
    EXPECT_EQ(title, "Es konnte keine Verbindung hergestellt werden:");
    const QString expected = QString::fromStdString(c.reason).replace("<share>", QString::fromStdString(share));
    // Only the beginning is compared; whatever detail follows the reason is left open.
    EXPECT_TRUE(reason.startsWith(expected)) << reason.toStdString();
    EXPECT_TRUE(offersLocal);
    EXPECT_EQ(g_bNetworkMode, -1);
    EXPECT_EQ(GetDsnName(), "VORHER");
    EXPECT_TRUE(g_strRemoteDrive.IsEmpty());
    // A refused setting, such as port 70000, must leave the earlier data source in place. With a
    // valid setting the old entry must be gone after the failure, so that it cannot lead to the
    // former server.
    EXPECT_EQ(DataSourceEntries(kRemoteDsn).empty(), c.dataSourceRemoved);
}

// The first three cases fail on the text of the setting, the last three on the shared folder or
// the server. The reasons are raw strings where they contain backslashes, and adjacent literals
// are joined into one text.
const Unreachable kUnreachable[] = {
    {"OldFilePath", R"(\\hauptrechner\daten\kalvor.db)", "mnt/kalvor",
     R"(Die Netzwerk-Datenbank ist ungültig angegeben (\\hauptrechner\daten\kalvor.db). )"
     "Erwartet wird Rechner[:Port]/Datenbank, z. B. server.buero:5432/kalvor.",
     false},
    {"NotSet", "", "mnt/kalvor", "Die Netzwerk-Datenbank ist nicht eingestellt. Erwartet wird", false},
    {"PortOutOfRange", "server.buero:70000/kalvor", "mnt/kalvor",
     "Der Port der Netzwerk-Datenbank muss eine Zahl von 1 bis 65535 sein (server.buero:70000/kalvor).", false},
    {"ShareNotMounted", "server.buero/kalvor", "mnt/nas",
     "Der freigegebene Ordner ist nicht vorhanden oder nicht eingebunden (<share>).", true},
    {"DriveLetterSetting", "server.buero/kalvor", nullptr,
     "Der freigegebene Ordner muss mit vollständigem Pfad angegeben werden (K:).", true},
    // Nothing listens on port 1 of the loopback interface.
    {"ServerNotAnswering", "127.0.0.1:1/kalvor", "mnt/kalvor",
     "Der Datenbankserver ist nicht erreichbar. Auf dem Rechner 127.0.0.1 nimmt am Port 1 kein Datenbankserver", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnreachableMaster, ::testing::ValuesIn(kUnreachable),
                         [](const ::testing::TestParamInfo<Unreachable>& info) { return info.param.name; });

// Runs the connect dialog directly instead of through ChooseDatabase, which offers the local
// database. Here m_bOfferLocal keeps its initial value.
TEST_F(DatabaseChoiceTest, WithoutTheLocalOfferAFailureLeavesOnlyQuitting)
{
    UnmountShare();
    CVerbindenDlg dialog;
    dialog.m_strRemotePath = GetRemoteDatabase();
    // Both start with the opposite of what is expected, so the test also fails if the handler
    // never gets to read the buttons.
    bool localShown = true, quitShown = false;
    kvtest::WhenModal(
        [&](QWidget* shown) {
            ASSERT_TRUE(WaitForFailure(shown));
            localShown = kvtest::Child<QPushButton>(shown, "local")->isVisible();
            quitShown = kvtest::Child<QPushButton>(shown, "quit")->isVisible();
            kvtest::Click(kvtest::Child<QPushButton>(shown, "quit"));
        },
        "CVerbindenDlg");
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(localShown);
    EXPECT_TRUE(quitShown);
    EXPECT_TRUE(dialog.m_strDrive.IsEmpty());
}

TEST_F(DatabaseChoiceTest, NoToTheLocalDatabaseKeepsTheFailureOpen)
{
    UnmountShare();
    CVerbindenDlg dialog;
    dialog.m_strRemotePath = GetRemoteDatabase();
    dialog.m_bOfferLocal = true;
    QString question;
    bool stillOpen = false, failureStillShown = false;
    kvtest::WhenModal(
        [&](QWidget* shown) {
            ASSERT_TRUE(WaitForFailure(shown));
            // Arranged inside the outer handler, because the box appears above the connect dialog
            // that is already open.
            kvtest::WhenModal(
                [&](QWidget* box) {
                    // Title and text are joined with "|" so that one comparison covers both.
                    question = box->windowTitle() + "|" + static_cast<QMessageBox*>(box)->text();
                    static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
                },
                "QMessageBox");
            kvtest::Click(kvtest::Child<QPushButton>(shown, "local"));
            // The click on "local" has returned by now, so the box is closed and this reads the
            // state that No leaves behind.
            stillOpen = shown->isVisible();
            failureStillShown = kvtest::Child<QLabel>(shown, "failedTitle")->isVisible() &&
                                kvtest::Child<QPushButton>(shown, "local")->isVisible();
            // The dialog is still open after No, and exec() below returns only once it is closed.
            kvtest::Click(kvtest::Child<QPushButton>(shown, "quit"));
        },
        "CVerbindenDlg");
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(question, "Lokale Datenbank|Wollen Sie wirklich eine Verbindung zur lokalen Datenbank herstellen? Die "
                        "Änderungen die sie dann durchführen, können nicht mit der Hauptdatenbank synchronisiert werden!");
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(failureStillShown);
}

// ---- the choice dialog ----

TEST_F(DatabaseChoiceTest, ChoiceDialogOpensOnTheLocalDatabaseAndNamesBothDataSources)
{
    for (int mainDb : {1, 0}) {
        SCOPED_TRACE(mainDb);
        theSettings.Common.MainDb = mainDb;
        // One dialog object serves both runs, because the point is whether exec() resets the
        // selection left by the run before.
        CDatenbankWahlDlg dialog;
        for (int run = 0; run < 2; ++run) {
            bool localChecked = false;
            QString localDsn, networkDsn;
            // Set up anew for each run, since each exec() needs its own answer. The state is read
            // before "network" is clicked, as the click changes the very button that is checked.
            kvtest::WhenModal(
                [&](QWidget* shown) {
                    localChecked = kvtest::Child<QRadioButton>(shown, "local")->isChecked();
                    localDsn = kvtest::Child<QLabel>(shown, "localDsn")->text();
                    networkDsn = kvtest::Child<QLabel>(shown, "networkDsn")->text();
                    kvtest::Click(kvtest::Child<QRadioButton>(shown, "network"));
                    kvtest::Click(kvtest::Child<QPushButton>(shown, "ok"));
                },
                "CDatenbankWahlDlg");
            ASSERT_EQ(dialog.exec(), QDialog::Accepted);
            // The second run shows the local database again although the network was chosen before.
            EXPECT_TRUE(localChecked) << "run " << run;
            EXPECT_EQ(dialog.m_nChoice, 1);
            EXPECT_EQ(localDsn, "KALVOR_BUERO");
            // The names are written out instead of taken from the constants, so a changed constant
            // is noticed here.
            EXPECT_EQ(networkDsn, mainDb ? "KALV_REMOTE" : "KALV_LOCAL");
        }
    }
}

// ---- the setting that names the master ----

struct ParseCase {
    // Refused cases give only the text and false; the defaults fill the rest, which is not
    // compared for them.
    const char* text;
    bool valid;
    const char* server = "";
    int port = 0;
    const char* database = "";
};

// A plain TEST without the fixture: parsing needs neither settings nor a server.
TEST(RemoteDatabaseSetting, ParsesHostPortAndDatabaseAndRefusesEverythingElse)
{
    // The accepted cases show that a missing port becomes 5432, that surrounding blanks are
    // dropped, and that an IPv6 address needs brackets, which do not appear in the result. Among
    // the refused ones, 0 and 65536 lie just outside the range of 1 to 65535, and 054321 is
    // refused although 54321 itself would be in range.
    const ParseCase cases[] = {
        {"server.buero:5432/kalvor", true, "server.buero", 5432, "kalvor"},
        {"192.168.1.10/kalvor", true, "192.168.1.10", 5432, "kalvor"},
        {"  hauptrechner:6000/kalvor_buero  ", true, "hauptrechner", 6000, "kalvor_buero"},
        {"[fd00::5]:5433/kalvor", true, "fd00::5", 5433, "kalvor"},
        {"[::1]/kalvor-2", true, "::1", 5432, "kalvor-2"},
        {"hauptrechner:1/k", true, "hauptrechner", 1, "k"},
        {"hauptrechner:65535/k", true, "hauptrechner", 65535, "k"},
        {"", false},
        {R"(\\hauptrechner\daten\kalvor.db)", false},
        {"hauptrechner", false},
        {"hauptrechner/", false},
        {"/kalvor", false},
        {":5432/kalvor", false},
        {"hauptrechner:/kalvor", false},
        {"hauptrechner:0/kalvor", false},
        {"hauptrechner:65536/kalvor", false},
        {"hauptrechner:054321/kalvor", false},
        {"hauptrechner:54x/kalvor", false},
        {"hauptrechner:5432:1/kalvor", false},
        {"haupt rechner/kalvor", false},
        {"hauptrechner/kal/vor", false},
        {"hauptrechner/kalvor;Pwd=x", false}, // would reach the connect string
        {"hauptrechner/kälvor", false},
        {"fd00::5/kalvor", false},
        {"[fd00::5/kalvor", false},
        {"[fd00::5]:/kalvor", false},
        {"[fd00::5]x/kalvor", false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The outputs start with values that no case produces, so a refused text can be shown to
        // leave all three untouched.
        CString server = "unverändert", database = "unverändert", message;
        int port = -1;
        // ASSERT ends the test at the first wrong verdict, since the outputs could not be judged
        // after it; the trace names the text concerned.
        ASSERT_EQ(ParseRemoteDatabase(c.text, &server, &port, &database, &message), c.valid) << message.GetString();
        if (c.valid) {
            EXPECT_EQ(server, c.server);
            EXPECT_EQ(port, c.port);
            EXPECT_EQ(database, c.database);
            EXPECT_TRUE(message.IsEmpty());
        } else {
            EXPECT_EQ(server, "unverändert");
            EXPECT_EQ(port, -1);
            EXPECT_EQ(database, "unverändert");
            EXPECT_NE(message.Str().find("Netzwerk-Datenbank"), std::string::npos) << message.GetString();
        }
    }
}

}  // namespace
