// lodrin with a file: a certificate as Zelvar writes it puts its user and password into Kalvor's database
// settings and says so in an information box; a damaged one writes nothing and says why in a warning. And
// the profile Setup ships is one Zelvar loads, icon and all.
#include "zelvar/lodrin/Lodrin.h"

#include "ZelvarWorld.h"
#include "dblib/Lodriner.h"
#include "dblib/StoredPassword.h"
#include "fixtures/GuiTest.h"
#include "platform/Registry.h"
#include "zelvar/app/ProgrammProfil.h"

#include <QIcon>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using platformtest::WriteText;

constexpr const char* kKalvorDatabaseKey = "software\\Quorvex\\Kalvor\\Database";

class LodrinTest : public zvtest::ZelvarWorldTest {
protected:
    void SetUp() override
    {
        ZelvarWorldTest::SetUp();
        // Kalvor is installed in the version the certificate names.
        CRegistry kalvor;
        kalvor.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Kalvor");
        kalvor.WriteString("Common", "Version", "1.00");
        ASSERT_EQ(kalvor.TakeError(), 0);
        certificate = folder / "Büro.dbc";
        WriteText(certificate, WriteCertificate("Büro", 1.0, "Jürgen", EncodeStoredPassword("Geheim 1ä"),
                                                {{"Kalvor", 1.0, kKalvorDatabaseKey}}));
    }

    static CString Setting(const char* name)
    {
        CRegistry kalvor;
        kalvor.SetKey(HKEY_LOCAL_MACHINE, kKalvorDatabaseKey);
        const CString value = kalvor.ReadString("", name);
        return kalvor.TakeError() ? CString("fehlt") : value;
    }

    fs::path certificate;
};

TEST_F(LodrinTest, ACertificateFillsKalvorsLoginAndTheBoxSaysWho)
{
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    EXPECT_EQ(RunLodrin({certificate.string()}), 0);
    EXPECT_NE(seen.find("\"Büro\" wurde importiert"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\"Jürgen\""), std::string::npos) << seen;
    EXPECT_EQ(Setting("User").Str(), "Jürgen");
    EXPECT_EQ(DecodeStoredPassword(Setting("Password")).Str(), "Geheim 1ä");
}

TEST_F(LodrinTest, ADamagedCertificateWritesNothingAndTheBoxSaysWhy)
{
    std::string bytes = platformtest::ReadText(certificate);
    bytes.resize(bytes.size() - 3);
    WriteText(certificate, bytes);

    CString message;
    EXPECT_FALSE(ImportCertificateFile(CString(certificate.string()), message));
    EXPECT_NE(message.Str().find("konnte nicht importiert werden"), std::string::npos) << message.Str();
    EXPECT_NE(message.Str().find("beschädigt"), std::string::npos) << message.Str();
    EXPECT_EQ(Setting("User").Str(), "fehlt");

    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    EXPECT_EQ(RunLodrin({certificate.string()}), 1);
    EXPECT_NE(seen.find("beschädigt"), std::string::npos) << seen;
}

TEST_F(LodrinTest, TheShippedProfileLoadsWithItsIcon)
{
    // As Setup leaves it: the shipped file with the connection filled in.
    for (const char* name : {"KALV_Profile.ini", "KALV_Profile.xpm"})
        fs::copy_file(fs::path(KALVOR_ZELVAR_RES) / name, profiles / name);
    const std::string path = (profiles / "KALV_Profile.ini").string();
    CProgrammProfil profile;
    ASSERT_TRUE(profile.Load(CString(path), true));
    EXPECT_EQ(profile.GetName().Str(), "Kalvor");
    EXPECT_DOUBLE_EQ(profile.GetVersion(), 1.0);
    EXPECT_TRUE(profile.GetSavePassword());
    EXPECT_TRUE(profile.GetSynchronisation());
    ASSERT_EQ(profile.GetProgramCount(), 1);
    ProgrammEintrag program;
    ASSERT_TRUE(profile.GetProgram(0, program));
    EXPECT_EQ(program.Name.Str(), "Kalvor");
    EXPECT_DOUBLE_EQ(program.Version, 1.0);
    EXPECT_EQ(program.RegPath.Str(), kKalvorDatabaseKey);
    EXPECT_FALSE(QIcon((profiles / profile.GetIcon().Str()).c_str()).pixmap(32, 32).isNull());
}

}  // namespace
