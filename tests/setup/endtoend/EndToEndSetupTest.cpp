// Setup's steps of the end-to-end chain (see tests/setup/endtoend/CMakeLists.txt): the installation
// through the wizard as a user clicks it, and the uninstall. Each runs as a test of its own process in
// the chain's world; outside the chain they skip.
#include "setup/app/InstallationsmodiDlg.h"
#include "setup/app/KomplettinstallationDlg.h"
#include "setup/app/SetupDlg.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupWizard.h"

#include "fixtures/EndToEndWorld.h"
#include "fixtures/GuiTest.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace fs = std::filesystem;

// The wizard of one run of Setup, from the built installation sources.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        E2E_REQUIRE_WORLD();
        g_strSourceFolder = CString(KALVOR_E2E_SOURCES "/");
    }

    void TearDown() override
    {
        wizard.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CloseLog();
    }

    void Open()
    {
        wizard = std::make_unique<CSetupDlg>();
        ASSERT_TRUE(wizard->OnInitDialog());
        wizard->show();
        ASSERT_EQ(wizard->GetStep(), StepModeChoice);
    }

    kvtest::Ui Wizard() const { return kvtest::Ui(wizard.get()); }

    template <class Page>
    Page* Current() const
    {
        return qobject_cast<Page*>(wizard->GetCurrentPage());
    }

    std::unique_ptr<CSetupDlg> wizard;
};

TEST_F(EndToEnd, Install)
{
    Open();
    kvtest::Ui(Current<CInstallationsmodiDlg>()).Click("komplett");
    Wizard().Click("weiter");
    ASSERT_NE(Current<CKomplettinstallationDlg>(), nullptr);
    EXPECT_EQ(wizard->GetStep(), StepCompleteOptions);
}

}  // namespace
