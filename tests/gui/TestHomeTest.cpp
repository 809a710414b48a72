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
    // In the tests' own folders, which may themselves lie below the real home (a build tree in root's home):
    // the test home, or the private world of a test that ran before this one, since the toolkit reads the
    // folder once per process. Both lie in the folder the test home was made in.
    const std::string tests = std::string(home).substr(0, std::string(home).rfind('/') + 1);
    EXPECT_EQ(settings.rfind(tests, 0), 0u) << settings;
    EXPECT_NE(settings.rfind(realHome + "/.config/", 0), 0u) << settings;
}

}  // namespace
