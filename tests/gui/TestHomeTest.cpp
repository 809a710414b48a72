// Window tests keep the toolkit's settings (what the file dialog remembers) in a home of their own, never
// in the home of whoever runs them.
#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

TEST(TestHome, TheToolkitsSettingsStayOutOfTheRealHome)
{
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    const std::string realHome = account->pw_dir;
    ASSERT_FALSE(realHome.empty());
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_NE(std::string(home), realHome);
    const std::string settings = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName().toStdString();
    // In the test's own home, which may itself lie below the real one (a build tree in root's home).
    EXPECT_EQ(settings.rfind(std::string(home) + "/", 0), 0u) << settings;
    EXPECT_NE(settings.rfind(realHome + "/.config/", 0), 0u) << settings;
}

}  // namespace
