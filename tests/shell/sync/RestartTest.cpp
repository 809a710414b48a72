// The restart: the old instance takes "KlvMutex" and then starts its own executable with the restart
// marker; an instance started so waits for the mutex before it uses the LAN server's port, a normal
// start never waits.
#include "SyncTestSupport.h"

#include "dblib/MessageSocket.h"
#include "kalvor/shell/DbServerSocket.h"

#include <QWidget>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

using namespace synctest;

// Points the mutex folder somewhere private for the test, and back afterwards.
class RuntimeFolder {
public:
    explicit RuntimeFolder(const fs::path& folder)
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            m_old = old;
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~RuntimeFolder()
    {
        if (m_old.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    }

private:
    std::string m_old;
};

bool MutexIsFree()
{
    CNamedMutex probe(CKalvorApp::kMutexName);
    const bool free = probe.TryLock();
    if (free)
        probe.Unlock();
    return free;
}

TEST(ProgramRestart, TheSuccessorIsItsOwnExecutableStartedWhileTheMutexIsHeld)
{
    RuntimeFolder runtime(fs::path(kvtest::TestFolder()) / "restart-runtime");
    CNamedMutex mutex(CKalvorApp::kMutexName);
    ASSERT_TRUE(mutex.IsValid()) << mutex.GetError();

    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    bool heldAtStart = false;
    SetProgramStarter([&](const std::string& path, const std::vector<std::string>& argv, std::string*) {
        started.emplace_back(path, argv);
        heldAtStart = !MutexIsFree();
        return true;
    });
    std::string error;
    ASSERT_TRUE(StartSuccessor(mutex, &error)) << error;
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, "/proc/self/exe");
    EXPECT_EQ(started[0].second,
              (std::vector<std::string>{fs::read_symlink("/proc/self/exe").string(), kRestartMarker}));
    EXPECT_TRUE(heldAtStart);
    // Kept until the shut-down gives it up.
    EXPECT_TRUE(mutex.IsLocked());
    EXPECT_FALSE(MutexIsFree());
    mutex.Unlock();

    // A start that fails gives the mutex back and says why.
    SetProgramStarter([](const std::string&, const std::vector<std::string>&, std::string* why) {
        *why = "kein Speicher";
        return false;
    });
    EXPECT_FALSE(StartSuccessor(mutex, &error));
    EXPECT_EQ(error, "kein Speicher");
    EXPECT_TRUE(MutexIsFree());
    SetProgramStarter({});

    // The main window closes once the event loop runs again.
    QWidget window;
    window.show();
    EndProgramLater(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 2000));

    QStringList arguments = {"-SYNCDLG", kRestartMarker};
    EXPECT_TRUE(TakeRestartMarker(arguments));
    EXPECT_EQ(arguments, QStringList{"-SYNCDLG"});
    EXPECT_FALSE(TakeRestartMarker(arguments));
}

// A port nobody listens on just now.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Whether this process could listen on the port of every interface, as the LAN server does.
bool PortIsFree(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return free;
}

class RestartedStartTest : public SyncWorld {};

TEST_P(RestartedStartTest, ARestartedInstanceWaitsForItsPredecessorAndANormalStartDoesNot)
{
    if (GetParam() != kvtest::Engine::SQLite)
        GTEST_SKIP() << "the wait does not depend on the engine";
    RuntimeFolder runtime(folder / "runtime");
    // A start on this computer's own database, without any dialog.
    theSettings.Remote.Enable = 0;
    theSettings.Common.AskMode = 1;
    SaveSettings();
    // Fritz Feld exists on the master only: the local start logs him in there.
    theSettings.Database.Server = CString(db.dsn);
    SaveSettings();

    // A restarted instance must wait until its predecessor lets go of the mutex; a normal start must not.
    // The predecessor holds the mutex for a while (restarted) or until the start has ended (normal start,
    // at most kHoldLimitMs), so the order of events decides, not a clock.
    constexpr int kHoldMs = 600;
    constexpr int kHoldLimitMs = 20000;
    for (const bool restarted : {true, false}) {
        SCOPED_TRACE(restarted ? "restarted" : "normal start");
        const int port = FreePort();
        auto predecessor = std::make_unique<CNamedMutex>(CKalvorApp::kMutexName, true);
        ASSERT_TRUE(predecessor->IsLocked());
        std::atomic<bool> portFreeWhileHeld{false};
        std::atomic<bool> released{false};
        std::atomic<bool> startEnded{false};
        std::thread shutDown([&] {
            if (restarted) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs));
            } else {
                for (int waited = 0; !startEnded && waited < kHoldLimitMs; waited += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            portFreeWhileHeld = PortIsFree(port);
            released = true; // before the unlock, so that a start that waited always sees it
            predecessor->Unlock();
        });

        CKalvorApp app;
        app.SetServerPort(port);
        app.SetResourceFile(QString::fromStdString((folder / "KALVRes.rcc").string()));
        app.SetLoginRunner([this] {
            ConnectProgram();
            return !HasFatalFailure();
        });
        QStringList arguments;
        if (restarted)
            arguments << kRestartMarker;
        const bool ok = app.InitInstance(arguments);
        const bool releasedBeforeTheStartEnded = released;
        startEnded = true;
        shutDown.join();
        EXPECT_TRUE(ok);
        EXPECT_TRUE(theServerSocket.IsListening());
        if (restarted) {
            EXPECT_TRUE(releasedBeforeTheStartEnded) << "the restarted instance did not wait for its predecessor";
            EXPECT_TRUE(portFreeWhileHeld) << "the port was taken before the predecessor was gone";
        } else {
            EXPECT_FALSE(releasedBeforeTheStartEnded) << "a normal start waited";
            EXPECT_FALSE(portFreeWhileHeld);
        }
        app.ExitInstance();
    }
}

KALVOR_INSTANTIATE_ENGINES(RestartedStartTest);

}  // namespace
