// Zelvar's step of the end-to-end chain: the installed rights program loads the profile Setup shipped and
// connected, the administrator typed on Setup's account page logs in, and a security certificate that
// Zelvar writes is imported by lodrin, which enters the profile's database login for Kalvor.
#include "zelvar/app/MainFrame.h"
#include "zelvar/app/ZelvarApp.h"
#include "zelvar/app/ZelvarGlobals.h"
#include "zelvar/lodrin/Lodrin.h"

#include "fixtures/EndToEndDriver.h"
#include "fixtures/EndToEndWorld.h"
#include "gui/PasswordEdit.h"
#include "platform/Registry.h"
#include "zelvar/app/IconListBox.h"
#include "zelvar/app/LoginDlg.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Walks through the whole program in one process: start with profile choice and login, writing the
// certificate, exit, then the import by lodrin. The dialogs are answered by handlers registered
// per class name, which also record what was shown. The profile's database user links the two
// halves: it is noted before Zelvar exits and must stand in the registry after the import.
TEST(EndToEnd, ZelvarLoginAndCertificate)
{
    E2E_REQUIRE_WORLD();
    // Lives outside the block because the login handler writes it; it stays false if the login
    // never appears, so the check below fails then too.
    bool listed = false;
    {
        // Must be in place before InitInstance, which does not return while a dialog waits for its
        // answer.
        e2e::ModalAnswers answers(
            {{"LadeProfilDlg",
              [](QWidget* dialog) {
                  auto* profiles = kvtest::Child<CIconListBox>(dialog, "profile");
                  const auto found = profiles->findItems("Kalvor", Qt::MatchExactly);
                  ASSERT_EQ(found.size(), 1) << "the shipped profile";
                  profiles->setCurrentItem(found.front());
                  kvtest::Ui(dialog).Click("ok");
              }},
             {"CLoginDlg", [&listed](QWidget* login) {
                  auto* users = kvtest::Child<QListWidget>(login, "userList");
                  const auto found = users->findItems(e2e::kAdminLastName, Qt::MatchContains);
                  listed = found.size() == 1;
                  if (listed)
                      users->setCurrentItem(found.front());
                  kvtest::TypeText(kvtest::Child<CPasswordEdit>(login, "password"), e2e::kAdminPassword);
                  kvtest::Click(kvtest::Child<QPushButton>(login, "ok"));
              }}});
        const auto login = [] {
            return RunLogin(theApp.GetMainWnd(), [](const CString& path) { theApp.OpenDocumentFile(path); });
        };
        const bool started = theApp.InitInstance(login);
        EXPECT_TRUE(listed) << "the administrator is the one user to choose";
        ASSERT_TRUE(started) << answers.seen;
        // The profile choice may be skipped, but the login has to appear exactly once and last.
        EXPECT_TRUE(answers.seen == "CLoginDlg: \n" || answers.seen == "LadeProfilDlg: \nCLoginDlg: \n")
            << "no box besides the profile choice and the login: " << answers.seen;
    }
    ASSERT_NE(theApp.GetMainWnd(), nullptr);
    EXPECT_EQ(theProfile.GetName(), "Kalvor");

    const fs::path certificate = e2e::World() / "certificates" / "Kalvor.dbc";
    fs::create_directories(certificate.parent_path());
    ASSERT_TRUE(theApp.GetMainWnd()->WriteCertificate(CString(certificate.string())));
    // Copied before ExitInstance, so that the final comparison does not depend on what the exit
    // leaves in theProfile.
    const std::string user = theProfile.GetUser().Str();
    theApp.ExitInstance();

    // lodrin as a user starts it on the file: the import and its box.
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Kalvor");
    // Emptied first, so that a value left by an earlier step cannot pass for the imported one.
    registry.WriteString("Database", "User", "");
    {
        e2e::ModalAnswers answers({{"QMessageBox", e2e::ModalAnswers::Press(QMessageBox::Ok)}});
        EXPECT_EQ(RunLodrin({certificate.string()}), 0) << answers.seen;
        EXPECT_EQ(answers.seen.rfind("QMessageBox: Das Sicherheitszertifikat \"Kalvor\" wurde importiert.", 0), 0u)
            << answers.seen;
    }
    EXPECT_EQ(registry.ReadString("Database", "User").Str(), user);
}

}  // namespace
