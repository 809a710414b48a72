// The PostgreSQL server stops under a logged-in customer window: one box names the server and the
// driver's text, the window keeps the contracts it shows and shows no empty customer, a reconnect that
// fails asks again, and once the server is back the program reconnects and the windows read again.
//
// The test stops its server, so it runs on a cluster of its own: the run's shared cluster serves the
// other tests meanwhile.
#include "fixtures/ContractsFixture.h"

#include "kalvor/customers/AdresslisteDlg.h"
#include "kalvor/shell/ConnectionLoss.h"
#include "kalvor/shell/ConnectionValues.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using kvtest::Engine;

// A cluster of its own from scripts/pg-cluster, and pg_ctl run as the cluster's owner for stopping and
// starting it again on its port with its data folder, log and socket as the script recorded them.
class PrivateCluster : public ::testing::Environment {
public:
    void SetUp() override
    {
        s_dir = kvtest::TestFolder() + "/pgprivate";
        ASSERT_EQ(std::system((Script() + " start " + s_dir + " >/dev/null").c_str()), 0);
        setenv("KALVOR_PG_INFO", (s_dir + "/info").c_str(), 1);
        auto info = kvtest::PostgresClusterInfo();
        s_port = info["port"];
        s_socket = info["socket"];
        s_data = info["data"];
        s_log = info["log"];
        ASSERT_FALSE(s_port.empty());
        ASSERT_FALSE(s_socket.empty());
        ASSERT_FALSE(s_data.empty());
        ASSERT_FALSE(s_log.empty());
    }

    void TearDown() override { std::system((Script() + " stop " + s_dir).c_str()); }

    // A fast stop, as an administrator stops the server: the sessions are cut (the program sees the link go)
    // and what was committed stays. An immediate stop would lose the latest commits of this cluster, which
    // runs with asynchronous commits.
    static bool Halt() { return s_halted = PgCtl("-m fast -w stop"); }
    static bool Resume()
    {
        if (!s_halted)
            return true;
        s_halted = false;
        return PgCtl("-l " + s_log + " -w -o \"-p " + s_port +
                     " -c listen_addresses=127.0.0.1 -c unix_socket_directories=" + s_socket + " -c fsync=off\" start");
    }
    static const std::string& Port() { return s_port; }

private:
    static std::string Script() { return std::string(KALVOR_SCHEMA_DIR) + "/../scripts/pg-cluster"; }
    static bool PgCtl(const std::string& arguments)
    {
        const std::string command =
            "PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1); "
            "if [ \"$(id -u)\" -eq 0 ]; then OWNER='runuser -u postgres --'; cd /; else OWNER=; fi; "
            "$OWNER \"$PGBIN/pg_ctl\" -D " + s_data + " " + arguments + " >/dev/null";
        return std::system(command.c_str()) == 0;
    }

    static inline std::string s_dir;
    static inline std::string s_port;
    static inline std::string s_socket;
    static inline std::string s_data;
    static inline std::string s_log;
    static inline bool s_halted = false;
};

[[maybe_unused]] ::testing::Environment* const g_cluster = ::testing::AddGlobalTestEnvironment(new PrivateCluster);

// Records every message box; answers the connection box with the next of the given steps (each may act
// before its button is clicked), any other box with OK.
class BoxAnswers : public QObject {
public:
    struct Step {
        std::function<void()> before;
        const char* button;
    };
    explicit BoxAnswers(std::vector<Step> steps) : m_steps(std::move(steps)) { qApp->installEventFilter(this); }
    ~BoxAnswers() override { qApp->removeEventFilter(this); }

    std::vector<std::string> seen; // "object name: text"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (!box || event->type() != QEvent::Show || event->spontaneous())
            return false;
        seen.push_back(box->objectName().toStdString() + ": " + box->text().toStdString());
        Step step{nullptr, nullptr};
        if (box->objectName() == "verbindungVerlorenBox" && m_next < m_steps.size())
            step = m_steps[m_next++];
        QMetaObject::invokeMethod(
            box,
            [box, step] {
                if (step.before)
                    step.before();
                if (step.button)
                    kvtest::Click(kvtest::Child<QAbstractButton>(box, step.button));
                else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
};

class ConnectionLossTest : public contractstest::ContractsTest {
protected:
    void SetUp() override
    {
        ContractsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetConnectDsn(CString(db.dsn));
        InstallConnectionLossBox();
        SetConnectionLossEnd([this] { ++ends; });
    }

    void TearDown() override
    {
        // A failed test may have left the server down.
        PrivateCluster::Resume();
        SetConnectionLossEnd(nullptr);
        theDatabase.SetLinkLostHandler(nullptr);
        SetConnectDsn(CString());
        ContractsTest::TearDown();
    }

    int ends = 0;
};

TEST_P(ConnectionLossTest, OneBoxKeepsTheWindowAndReconnectsOnceTheServerIsBack)
{
    Contract("Vertragsnummer", "'V-100'");
    CFlexGrid* grid = OpenContracts();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(Lines(grid).size(), 1u);
    EXPECT_EQ(grid->TextMatrix(1, CVertraegePage::kNummer).Str(), "V-100");

    BoxAnswers boxes({{nullptr, "erneutVerbinden"}, {[] { ASSERT_TRUE(PrivateCluster::Resume()); }, "erneutVerbinden"}});
    ASSERT_TRUE(PrivateCluster::Halt());

    // The list reads again (as after an edit) and keeps its contract; the customer data page that the
    // next tab makes shows no customer it could not read.
    Tabs(document)->CurrentPage()->Refresh();
    EXPECT_EQ(grid->TextMatrix(1, CVertraegePage::kNummer).Str(), "V-100");
    ChooseTab(document, CKundenTabCtrl::kKundendaten);
    QWidget* page = DataPage(document);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(kvtest::Child<QLabel>(page, "verbindungHinweis")->isVisible());
    EXPECT_FALSE(kvtest::Child<QLineEdit>(page, "nachname")->isEnabled());
    EXPECT_TRUE(ConnectionLost());

    // The first box while the server is down, the second after the failed reconnect; then it is back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ConnectionLost(); }, 60000));
    ASSERT_EQ(boxes.seen.size(), 2u) << ::testing::PrintToString(boxes.seen);
    const std::string server = "127.0.0.1:" + PrivateCluster::Port() + " (Datenquelle " + db.dsn + ")";
    EXPECT_EQ(boxes.seen[0].rfind("verbindungVerlorenBox: Die Verbindung zur Datenbank wurde getrennt.", 0), 0u)
        << boxes.seen[0];
    EXPECT_EQ(boxes.seen[1].rfind("verbindungVerlorenBox: Es konnte keine Verbindung zur Datenbank hergestellt", 0), 0u)
        << boxes.seen[1];
    for (const std::string& seen : boxes.seen) {
        EXPECT_NE(seen.find(server), std::string::npos) << seen;
        // The driver's own lines go into the log, not into the box.
        for (const char* english : {"[unixODBC]", "ERROR", "could not", "terminating", "closed"})
            EXPECT_EQ(seen.find(english), std::string::npos) << seen;
    }
    EXPECT_TRUE(kvtest::RecordedBoxes().empty());
    EXPECT_EQ(ends, 0);

    // The open page reads the customer now, and the contracts are there again.
    EXPECT_EQ(kvtest::Ui(page).Text("nachname"), "Meier");
    EXPECT_FALSE(kvtest::Child<QLabel>(page, "verbindungHinweis")->isVisible());
    EXPECT_TRUE(kvtest::Child<QLineEdit>(page, "nachname")->isEnabled());
    ChooseTab(document, CKundenTabCtrl::kVertraege);
    grid = kvtest::Child<CFlexGrid>(document->GetView(), "vertraege");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Lines(grid).size(), 1u);
    EXPECT_EQ(grid->TextMatrix(1, CVertraegePage::kNummer).Str(), "V-100");
    EXPECT_EQ(boxes.seen.size(), 2u);
}

TEST_P(ConnectionLossTest, EndingTheProgramIsTheBoxsOtherChoice)
{
    document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    BoxAnswers boxes({{nullptr, "beenden"}});
    ASSERT_TRUE(PrivateCluster::Halt());
    ChooseTab(document, CKundenTabCtrl::kVertraege);
    CFlexGrid* grid = kvtest::Child<CFlexGrid>(document->GetView(), "vertraege");
    ASSERT_NE(grid, nullptr);
    // No contracts could be read: the list says why instead of "Keine Daten gefunden", readable whole.
    EXPECT_EQ(grid->TextMatrix(1, CVertraegePage::kMark).Str(), "Die Verbindung zur Datenbank wurde getrennt.");
    kvtest::ExpectCellWhole(grid, grid->model()->index(0, CVertraegePage::kMark));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 30000));
    EXPECT_EQ(boxes.seen.size(), 1u) << ::testing::PrintToString(boxes.seen);
    EXPECT_TRUE(ConnectionLost());
}

// The connection is lost while the customer's window closes under the contract editor: the box comes up
// above the editor that the close ends, and keeps its buttons, so that "Kalvor beenden" can be chosen while
// the server is away. The window goes once the editor has returned.
TEST_P(ConnectionLossTest, TheBoxKeepsItsButtonsWhileAWindowClosesUnderItsDialogs)
{
    ASSERT_NE(OpenContracts(), nullptr);
    QPointer<QMdiSubWindow> window = document->GetFrame();
    // A box that the close answered comes back after each failed reconnect: the server is brought back
    // after a while, so that the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        ADD_FAILURE() << "the box could not be answered";
        PrivateCluster::Resume();
    });
    bool boxStayed = false;
    kvtest::WhenModal(
        [&](QWidget*) {
            document->CloseAsDeleted();
            ASSERT_TRUE(PrivateCluster::Halt());
            kvtest::WhenModal(
                [&](QWidget* box) {
                    kvtest::TurnTheLoop(); // the close's rounds run meanwhile
                    boxStayed = box->isVisible();
                    if (boxStayed)
                        kvtest::Click(kvtest::Child<QAbstractButton>(box, "beenden"));
                },
                "QMessageBox");
            guard.start(30000);
            Tabs(document)->CurrentPage()->Refresh(); // finds the link lost
            kvtest::TurnTheLoop();                    // the box comes up above the editor
        },
        "CVersicherungsvertragDlg");
    kvtest::Click(PageButton("neu"));
    guard.stop();
    EXPECT_TRUE(boxStayed);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }));
    document = nullptr;
}

// The address list reads the user's views.
class AddressListLossTest : public ConnectionLossTest {
protected:
    AddressListLossTest() { WithUserViews(); }
};

// Opened while the server is down, the address list says that it could not read (not that the office has
// no addresses), and it is read once "Erneut verbinden" has brought the connection back.
TEST_P(AddressListLossTest, TheAddressListIsReadAgainAfterReconnecting)
{
    BoxAnswers boxes({{[] { ASSERT_TRUE(PrivateCluster::Resume()); }, "erneutVerbinden"}});
    ASSERT_TRUE(PrivateCluster::Halt());
    CAdresslisteDlg dlg;
    dlg.show();
    CFlexGrid* grid = dlg.Grid();
    ASSERT_EQ(grid->Rows(), 2);
    const std::string notice = grid->TextMatrix(1, CAdresslisteDlg::kMark).Str();
    EXPECT_EQ(notice.rfind("Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: ", 0), 0u) << notice;
    kvtest::ExpectCellWhole(grid, grid->model()->index(0, CAdresslisteDlg::kMark));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !ConnectionLost(); }, 60000));
    const auto listed = [grid](const std::string& nachname) {
        for (long row = 1; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, CAdresslisteDlg::kNachname).Str() == nachname)
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed("Meier"); }, 10000));
    EXPECT_EQ(grid->TextMatrix(1, CAdresslisteDlg::kMark).Str(), "");
    EXPECT_EQ(grid->columnSpan(0, CAdresslisteDlg::kMark), 1) << "the rows are in their columns again";
    EXPECT_EQ(boxes.seen.size(), 1u) << ::testing::PrintToString(boxes.seen);
    EXPECT_TRUE(kvtest::RecordedBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, AddressListLossTest, ::testing::Values(Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<Engine>& info) { return kvtest::EngineName(info.param); });

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionLossTest, ::testing::Values(Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<Engine>& info) { return kvtest::EngineName(info.param); });

} // namespace
