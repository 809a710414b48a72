// Zelvar on what the first run of `make run` made: started from another folder (the source checkout), it
// works in the profile folder, where its certificate's save dialog opens, and the certificate it writes
// is taken by the certificate import of the Kalvor installed beside it.
#include "zelvar/app/MainFrame.h"
#include "zelvar/app/ZelvarApp.h"
#include "zelvar/app/ZelvarGlobals.h"

#include "setup/firstrun/FirstRunWorld.h"

#include "dblib/Lodriner.h"
#include "fixtures/GuiTest.h"
#include "platform/Process.h"
#include "platform/Registry.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class ZelvarFirstRunTest : public firstruntest::FirstRunWorld {
protected:
    void SetUp() override
    {
        FirstRunWorld::SetUp();
        started = fs::current_path();
    }
    void TearDown() override
    {
        fs::current_path(started);
        theProfile.Reset();
        FirstRunWorld::TearDown();
    }

    fs::path started;
};

TEST_F(ZelvarFirstRunTest, ItsCertificateIsSavedInTheProfileFolderAndImportedByItsKalvor)
{
    const RunResult firstRun = Process::RunAndWait({KALVOR_FIRSTRUN_PROGRAM, "--sources", sources.string()});
    ASSERT_EQ(firstRun.outcome, RunResult::Exited) << firstRun.error;
    ASSERT_EQ(firstRun.exitCode, 0) << firstRun.output;
    // The programs' settings, as `make run` hands them over.
    const fs::path installDir = dataHome / "kalvor";
    setenv("KALVOR_REGISTRY", (installDir / "registry").c_str(), 1);
    const fs::path profiles = installDir / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles";

    // Started from the checkout, Zelvar loads the first run's profile without asking.
    const fs::path checkout = folder / "checkout";
    fs::create_directories(checkout);
    fs::current_path(checkout);
    CZelvarApp app;
    ASSERT_TRUE(app.LoadStartProfile());
    EXPECT_FALSE(app.ProfileDialogRan());
    EXPECT_EQ(theProfile.GetName(), "Kalvor");
    EXPECT_EQ(fs::current_path(), profiles);

    CMainFrame frame;
    QString offered;
    kvtest::WhenModal(
        [&offered](QWidget* modal) {
            auto* chooser = static_cast<QFileDialog*>(modal);
            offered = chooser->selectedFiles().value(0);
            kvtest::ChooseFile(chooser, offered); // the name it offers
        },
        "QFileDialog");
    {
        kvtest::ShownBoxes boxes;
        kvtest::Child<QAction>(&frame, "zertifikatDatei")->trigger();
        EXPECT_EQ(boxes.seen, "zertifikatErstelltBox: Das Sicherheitszertifikat wurde erfolgreich erstellt.\n");
    }
    const fs::path certificate = profiles / "Kalvor.dbc";
    EXPECT_EQ(offered.toStdString(), certificate.string());
    ASSERT_TRUE(fs::is_regular_file(certificate));
    EXPECT_FALSE(fs::exists(checkout / "Kalvor.dbc"));

    // Kalvor's import finds its own version and enters the profile's login.
    CRegistry kalvor;
    kalvor.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Kalvor");
    kalvor.WriteString("Database", "User", "jemand");
    ASSERT_EQ(kalvor.TakeError(), 0);
    CLodriner importer;
    EXPECT_TRUE(importer.Import(CString(certificate.string()))) << importer.GetError().Str();
    EXPECT_EQ(kalvor.ReadString("Database", "User"), CString("admin"));
}

}  // namespace
