// Kalvor's step of the end-to-end chain: the installed program starts on the settings and the database that
// Setup wrote, and the administrator typed on Setup's account page logs in through the login dialog.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/shell/KalvorApp.h"
#include "kalvor/shell/MainFrame.h"

#include "fixtures/EndToEndDriver.h"
#include "fixtures/EndToEndWorld.h"
#include "gui/PasswordEdit.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(EndToEnd, KalvorLogin)
{
    E2E_REQUIRE_WORLD();
    bool listed = false;
    e2e::ModalAnswers answers({{"CLoginDlg", [&listed](QWidget* login) {
                                    auto* users = kvtest::Child<QListWidget>(login, "userList");
                                    const auto found = users->findItems(e2e::kAdminLastName, Qt::MatchContains);
                                    listed = found.size() == 1;
                                    if (listed)
                                        users->setCurrentItem(found.front());
                                    kvtest::TypeText(kvtest::Child<CPasswordEdit>(login, "password"),
                                                     e2e::kAdminPassword);
                                    kvtest::Child<QPushButton>(login, "ok")->click();
                                }}});
    CKalvorApp app;
    app.SetServerPort(0); // any free port: the chain must not take the office's
    const bool started = app.InitInstance({});
    EXPECT_TRUE(listed) << "the administrator is the one user to choose";
    ASSERT_TRUE(started) << answers.seen;
    ASSERT_NE(app.GetMainWnd(), nullptr);
    EXPECT_GT(theDatabase.GetUID(), 0);
    EXPECT_EQ(answers.seen, "CLoginDlg: \n") << "no box besides the login";
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
