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
    EXPECT_NE(settings.rfind(realHome + "/", 0), 0u) << settings;
}

}  // namespace
