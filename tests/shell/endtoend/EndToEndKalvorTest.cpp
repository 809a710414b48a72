// Kalvor's step of the end-to-end chain: the installed program starts on the settings and the database that
// Setup wrote, the administrator typed on Setup's account page logs in through the login dialog, and a new
// customer's folder is made in the installation's "Dokumente".
#include "kalvor/customers/CustomerFolder.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/shell/KalvorApp.h"
#include "kalvor/shell/MainFrame.h"

#include "fixtures/EndToEndDriver.h"
#include "fixtures/EndToEndWorld.h"
#include "gui/PasswordEdit.h"

#include <QFileInfo>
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
                                    kvtest::Click(kvtest::Child<QPushButton>(login, "ok"));
                                }}});
    CKalvorApp app;
    app.SetServerPort(0); // any free port: the chain must not take the office's
    const bool started = app.InitInstance({});
    EXPECT_TRUE(listed) << "the administrator is the one user to choose";
    ASSERT_TRUE(started) << answers.seen;
    ASSERT_NE(app.GetMainWnd(), nullptr);
    EXPECT_GT(theDatabase.GetUID(), 0);
    EXPECT_EQ(answers.seen, "CLoginDlg: \n") << "no box besides the login";

    // What the customer page does for a new customer: the folder appears below the installation's.
    EXPECT_EQ(DocumentsFolderPath().toStdString(), (e2e::Root() / "opt" / "Kalvor" / "Dokumente").string());
    EXPECT_TRUE(CreateCustomerFolder(QStringLiteral("Muster"), QStringLiteral("Anna"), QStringLiteral("1001")));
    EXPECT_TRUE(QFileInfo(CustomerFolderPath(QStringLiteral("Muster"), QStringLiteral("Anna"), QStringLiteral("1001")))
                    .isDir());
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
