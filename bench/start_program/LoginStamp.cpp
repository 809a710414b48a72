// The start benchmark's program: Kalvor itself (the program's own sources), with this event filter added.
// Qt installs it while the application object is made, before the start runs, so the program carries no
// benchmark code of its own.
//
// KALVOR_BENCH_STAMP=1: writes "login-shown <ms since process start>" to stderr when the login dialog
// shows and cancels it, which ends the program. KALVOR_BENCH_STAMP=2: logs the first user in with
// KALVOR_BENCH_PASSWORD, writes "main-shown <ms since OK>" when the main frame shows and closes it,
// which ends the program. Without the variable the program runs as Kalvor does.
#include "gui/PasswordEdit.h"
#include "kalvor/shell/LoginDlg.h"
#include "kalvor/shell/MainFrame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMdiSubWindow> // completes a pointer that MainFrame.h keeps
#include <QPushButton>
#include <QTimer>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Milliseconds since this process started.
long long MillisecondsSinceProcessStart()
{
    // Field 22 of /proc/self/stat is the start in clock ticks after boot; the process's name before it
    // may hold blanks and brackets, so the fields are counted after its last ")".
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        unsigned long long ticks = 0;
        for (int i = 3; i <= 22 && (fields >> field); ++i)
            if (i == 22)
                ticks = std::strtoull(field.c_str(), nullptr, 10);
        timespec now {};
        const long perSecond = ::sysconf(_SC_CLK_TCK);
        if (ticks > 0 && perSecond > 0 && ::clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
            const long long nowMs = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
            return nowMs - static_cast<long long>(ticks * 1000 / static_cast<unsigned long long>(perSecond));
        }
    }
    return -1;
}

class LoginStamp : public QObject {
public:
    explicit LoginStamp(bool logIn) : m_logIn(logIn)
    {
        setParent(qApp);
        qApp->installEventFilter(this);
    }
    ~LoginStamp() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (!m_loginSeen) {
            if (auto* login = dynamic_cast<CLoginDlg*>(watched)) {
                m_loginSeen = true;
                // After the show's own events, so that the dialog has been laid out and painted once.
                QTimer::singleShot(0, login, [this, login] {
                    if (!m_logIn) {
                        std::fprintf(stderr, "login-shown %lld\n", MillisecondsSinceProcessStart());
                        std::fflush(stderr);
                        login->reject();
                        return;
                    }
                    auto* users = login->findChild<QListWidget*>(QStringLiteral("userList"));
                    auto* password = login->findChild<CPasswordEdit*>(QStringLiteral("password"));
                    auto* ok = login->findChild<QPushButton*>(QStringLiteral("ok"));
                    const char* text = std::getenv("KALVOR_BENCH_PASSWORD");
                    if (!users || !password || !ok || users->count() == 0) {
                        login->reject();
                        return;
                    }
                    users->setCurrentRow(0);
                    password->SetPassword(QString::fromUtf8(text ? text : ""));
                    m_ok.start();
                    ok->click();
                });
            }
        } else if (m_logIn && !m_mainSeen) {
            if (auto* frame = dynamic_cast<CMainFrame*>(watched)) {
                m_mainSeen = true;
                QTimer::singleShot(0, frame, [this, frame] {
                    std::fprintf(stderr, "main-shown %lld\n", static_cast<long long>(m_ok.elapsed()));
                    std::fflush(stderr);
                    frame->close();
                    deleteLater();
                });
            }
        }
        return false;
    }

private:
    bool m_logIn;
    bool m_loginSeen = false;
    bool m_mainSeen = false;
    QElapsedTimer m_ok;
};

void InstallLoginStamp()
{
    const char* bench = std::getenv("KALVOR_BENCH_STAMP");
    const std::string mode(bench ? bench : "");
    if (mode == "1" || mode == "2")
        new LoginStamp(mode == "2"); // owned by the application; lives on to the main frame
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallLoginStamp)
