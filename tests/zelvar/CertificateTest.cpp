// Security certificates of the loaded profile: the file the main frame writes is what the certificate
// import takes (user and password of the profile), it is written whole or not at all, and by mail it goes
// as the attachment of the message the administrator addresses in the mail form, from a private file that
// is gone afterwards.
#include "zelvar/app/MainFrame.h"

#include "ZelvarWorld.h"
#include "dblib/Lodriner.h"
#include "fixtures/GuiTest.h"
#include "fixtures/SmtpSink.h"
#include "gui/MailComposeDlg.h"
#include "platform/MailAccounts.h"
#include "platform/PrivateFiles.h"
#include "platform/RegistryStore.h"
#include "platform/SecretBox.h"
#include "dblib/StoredPassword.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The tests put their settings below this key: Common\Version in SetUp and the sealed
// MAPI\Password in the mail test.
constexpr const char* kKalvor = "software\\Quorvex\\Kalvor";
// SetUp gives this key to the profile's only program, and Import reads User and Password back from
// it, so both must go on naming the same key.
constexpr const char* kDatabase = "software\\Quorvex\\Kalvor\\Database";
// Compared exactly, once with the text in the form and once with the text the server received, so
// the umlauts must come through both unchanged.
const std::string kBody = "Öffnen Sie die Anlage, um vom Büro auf die Datenbank zugreifen zu können. Das "
                          "Sicherheitszertifikat wird dann importiert. Bitte löschen Sie anschließend diese "
                          "EMail mit dem Sicherheitszertifikat.";

// The field offsets of a certificate of the profile below: name "Büro" (1 + 4 bytes), version (8 bytes),
// user "Jürgen" (4 + 6 × 4 bytes), then the password's digit count and its digits.
constexpr std::size_t kUserChars = 13 + 4;
// Counted in characters, not in UTF-8 bytes: "Jürgen" has six characters but seven bytes. The
// digit count therefore stands at 17 + 24 = 41 and the first digit at 45. Another name or user in
// SetUp moves these offsets.
constexpr std::size_t kDigitCount = kUserChars + 6 * 4;
constexpr std::size_t kDigits = kDigitCount + 4;

// Reads a 32-bit little-endian number whatever the byte order of the machine. A file too short for
// the offset makes at() throw, which fails the test instead of reading past the end.
std::int32_t Int32At(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    // Starts with the highest byte. The cast to unsigned char keeps a byte such as 0xFC from being
    // sign-extended over the bits already gathered: FC FF FF FF gives 0xFFFFFFFC, which is -4 once
    // signed.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return static_cast<std::int32_t>(value);
}

// Lists subfolders as well as files. A folder that does not exist gives an empty list, so a check
// for "empty" also holds where the folder was never made.
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    // The directory iterator promises no order; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// The mask drops the file type and keeps the permission bits. A path that cannot be examined gives
// 0, which matches none of the expected modes.
unsigned Mode(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

class CertificateTest : public zvtest::ZelvarWorldTest {
protected:
    void SetUp() override
    {
        ZelvarWorldTest::SetUp();
        // The installed version agrees with the 1.0 of the program entry added below, which the
        // certificate names.
        Set(std::string(kKalvor) + "\\Common", "Version", "1.00");
        theProfile.SetName("Büro");
        theProfile.SetVersion(1.0);
        theProfile.SetUser("Jürgen");
        theProfile.SetPassword("Geheim-ä");
        theProfile.AddProgram({1.0, "Kalvor", kDatabase});
        frame = std::make_unique<CMainFrame>();
        target = folder / "ziel";
        fs::create_directories(target);
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the frame goes while the profile it works on
        // is still filled.
        frame.reset();
        theProfile.Reset();
        ZelvarWorldTest::TearDown();
    }

    static void Set(const std::string& key, const std::string& name, const std::string& text)
    {
        // A failed ASSERT leaves only this helper, not the test that called it; the failure is
        // recorded all the same.
        ASSERT_TRUE(RegistryStore::ForScope(RegistryScope::Machine).Write(key, name, RegistryValue::String(text)).Ok());
    }

    static std::string Get(const std::string& key, const std::string& name)
    {
        RegistryValue value;
        RegistryStore::ForScope(RegistryScope::Machine).Read(key, name, value);
        return value.text;
    }

    // Imports the certificate at path as the target computer does; its user and plain password.
    static std::pair<std::string, std::string> Import(const fs::path& path)
    {
        CLodriner importer;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void.
        EXPECT_TRUE(importer.Import(CString(path.string()))) << importer.GetError().Str();
        EXPECT_EQ(Get(kDatabase, "User"), importer.GetUser().Str());
        return {importer.GetUser().Str(), importer.GetPassword().Str()};
    }

    QAction* Command(const char* name) const { return kvtest::Child<QAction>(frame.get(), name); }

    std::unique_ptr<CMainFrame> frame;
    fs::path target;
};

TEST_F(CertificateTest, TheImportTakesTheProfilesUserAndPassword)
{
    // An older file of that name is replaced, and the new one is readable by its owner alone.
    const fs::path file = target / "Büro.dbc";
    platformtest::WriteText(file, "alt");
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(frame->WriteCertificate(CString(file.string())));
    EXPECT_EQ(FilesIn(target), std::vector<std::string>{"Büro.dbc"}) << "no temporary file is left";
    // The old file had 0644, so this also shows that the replacement does not take over the mode
    // of the file it replaces.
    EXPECT_EQ(Mode(file), 0600u);

    const std::string bytes = platformtest::ReadText(file);
    // The second character: "J" stands at 17, "ü" at 21. As a signed byte 0xFC is 252 - 256 = -4,
    // and it is widened to four bytes with its sign.
    EXPECT_EQ(Int32At(bytes, kUserChars + 4), -4) << "ü (0xFC) goes out as a negative number";
    EXPECT_EQ(Import(file), std::make_pair(std::string("Jürgen"), std::string("Geheim-ä")));
    // The registry holds the password in its encoded form, so it is decoded before the comparison.
    EXPECT_EQ(DecodeStoredPassword(CString(Get(kDatabase, "Password"))), CString("Geheim-ä"));
}

TEST_F(CertificateTest, TwoCertificatesDifferOnlyInThePasswordDigitsAndAnEmptyPasswordHasNone)
{
    ASSERT_TRUE(frame->WriteCertificate(CString((target / "a.dbc").string())));
    ASSERT_TRUE(frame->WriteCertificate(CString((target / "b.dbc").string())));
    const std::string a = platformtest::ReadText(target / "a.dbc");
    const std::string b = platformtest::ReadText(target / "b.dbc");
    // Has to stop the test on failure, since the loop below indexes b by the length of a.
    ASSERT_EQ(a.size(), b.size());
    // With 90 digits of four bytes each the range runs from 45 up to, but not including, 45 + 360
    // = 405.
    const std::size_t digitsEnd = kDigits + 4 * static_cast<std::size_t>(Int32At(a, kDigitCount));
    EXPECT_EQ(Int32At(a, kDigitCount), 90) << "ten digits per byte of \"Geheim-ä\" (nine bytes in UTF-8)";
    EXPECT_NE(a, b) << "the password is scrambled anew";
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            EXPECT_TRUE(i >= kDigits && i < digitsEnd) << "byte " << i << " outside the password digits";

    // The frame was built in SetUp with the old password; the certificate follows the profile as
    // it stands when the command runs.
    theProfile.SetPassword("");
    ASSERT_TRUE(frame->WriteCertificate(CString((target / "leer.dbc").string())));
    const std::string empty = platformtest::ReadText(target / "leer.dbc");
    EXPECT_EQ(Int32At(empty, kDigitCount), 0);
    // With no digits the next field moves up to the place of the first digit. It is 1 because
    // SetUp adds one program.
    EXPECT_EQ(Int32At(empty, kDigits), 1) << "the program count follows at once";
    EXPECT_EQ(Import(target / "leer.dbc"), std::make_pair(std::string("Jürgen"), std::string()));
}

TEST_F(CertificateTest, AFileThatCannotBeWrittenIsToldAndLeavesNothing)
{
    const struct {
        const char* name;
        fs::path path;
        const char* reason;
    } cases[] = {
        {"missing folder", target / "fehlt" / "Büro.dbc", "Der Ordner ist nicht vorhanden."},
        {"a folder of that name", target, "Unter diesem Namen gibt es bereits einen Ordner."},
    };
    // Taken before the first attempt. In the second case the path is the target folder itself, so
    // a temporary file made next to it would land here and not in the target.
    const std::vector<std::string> beside = FilesIn(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::ShownBoxes boxes;
        EXPECT_FALSE(frame->WriteCertificate(CString(c.path.string())));
        EXPECT_EQ(boxes.seen, "dateiFehlerBox: Die Datei „" + c.path.string() + "“ konnte nicht geschrieben werden.\n\n"
                                  + c.reason + "\n");
        EXPECT_TRUE(FilesIn(target).empty());
        EXPECT_EQ(FilesIn(folder), beside) << "nothing beside the target folder either";
    }
}

TEST_F(CertificateTest, TheFileCommandWritesWhereTheAdministratorChose)
{
    ASSERT_TRUE(Command("zertifikatDatei")->isEnabled());
    ASSERT_TRUE(Command("zertifikatMail")->isEnabled());

    // A name typed without extension is taken as it is.
    const fs::path chosen = target / "zertifikat";
    QStringList filters;
    QString offered;
    // Has to be set up before the command is triggered, because trigger() returns only after the
    // file dialog has closed.
    kvtest::WhenModal(
        [&](QWidget* modal) {
            auto* chooser = static_cast<QFileDialog*>(modal);
            filters = chooser->nameFilters();
            offered = chooser->selectedFiles().value(0);
            kvtest::ChooseFile(chooser, QString::fromStdString(chosen.string()));
        },
        "QFileDialog");
    {
        kvtest::ShownBoxes boxes;
        Command("zertifikatDatei")->trigger();
        EXPECT_EQ(boxes.seen, "zertifikatErstelltBox: Das Sicherheitszertifikat wurde erfolgreich erstellt.\n");
    }
    EXPECT_EQ(filters, QStringList{"Datenbankzertifikate (*.dbc)"});
    // Only the end is compared: the suggested name is the profile's name with the extension, in
    // whatever folder the dialog opens.
    EXPECT_TRUE(offered.endsWith(QStringLiteral("/Büro.dbc"))) << offered.toStdString();
    EXPECT_EQ(FilesIn(target), std::vector<std::string>{"zertifikat"});
    EXPECT_EQ(Import(chosen).first, "Jürgen");

    // "Abbrechen" writes nothing and says nothing.
    kvtest::WhenModal([](QWidget* chooser) { static_cast<QDialog*>(chooser)->reject(); }, "QFileDialog");
    kvtest::ShownBoxes boxes;
    Command("zertifikatDatei")->trigger();
    EXPECT_EQ(boxes.seen, "");
    EXPECT_EQ(FilesIn(target), std::vector<std::string>{"zertifikat"});
}

// The office's mail account demands a login over STARTTLS; its password is the installation's stored one.
TEST_F(CertificateTest, TheMailCarriesTheCertificateAndItsFileIsGoneAfterwards)
{
    kvtest::SmtpSink sink;
    ASSERT_TRUE(sink.Start({.tls = true, .login = "makler:Post-Geheim", .refuse = {"weg@kern.example"}}));
    std::string error;
    ASSERT_TRUE(CMailAccountStore().Save({"Büro", "127.0.0.1", sink.Port(), MailConnection::StartTls, "makler",
                                          "buero@makler.example", sink.CertFile()},
                                         error))
        << error;
    // Sealed with the key file the application uses, and equal to the password in the sink's
    // login; with another one the server would refuse the login.
    Set(std::string(kKalvor) + "\\MAPI", "Password", SecretBox::Seal(MapiKeyFilePath(), "Post-Geheim"));
    const fs::path privateFolder = UserTempFolderPath();

    // The private file exists only while the command runs, so names and modes are gathered inside
    // the form's callback and checked afterwards.
    std::vector<std::string> during;
    unsigned fileMode = 0, folderMode = 0;
    std::string subject, text, attachments, refused;
    kvtest::WhenModal(
        [&](QWidget* form) {
            during = FilesIn(privateFolder);
            // Guards the access to during[0]. With any other number of files the modes stay 0 and
            // the ASSERT after the command reports the count.
            if (during.size() == 1) {
                fileMode = Mode(privateFolder / during[0]);
                folderMode = Mode(privateFolder);
            }
            kvtest::Ui ui(form);
            subject = ui.Text("betreff");
            text = ui.Get<QPlainTextEdit>("text")->toPlainText().toStdString();
            attachments = ui.Get<QLabel>("anlagen")->text().toStdString();
            // The server's refusal is shown; the administrator mends the address and sends again.
            ui.Edit("an")->setText(QStringLiteral("weg@kern.example"));
            ui.Click("senden");
            refused = ui.Get<QLabel>("fehler")->text().toStdString();
            ui.Edit("an")->setText(QStringLiteral("filiale@makler.example"));
            ui.Click("senden");
            // A form left open would keep trigger() from returning and hang the test, so it is
            // closed and the failure noted.
            if (form->isVisible()) {
                ADD_FAILURE() << "not sent: " << ui.Get<QLabel>("fehler")->text().toStdString();
                static_cast<QDialog*>(form)->reject();
            }
        },
        "CMailComposeDlg");
    kvtest::ShownBoxes boxes;
    Command("zertifikatMail")->trigger();

    EXPECT_EQ(boxes.seen, "");
    ASSERT_EQ(during.size(), 1u);
    // Twelve characters: "DB", six that vary, and ".dbc". The recipient sees the attachment's own
    // name instead, checked below.
    EXPECT_TRUE(during[0].size() == 12 && during[0].rfind("DB", 0) == 0 && during[0].ends_with(".dbc")) << during[0];
    EXPECT_EQ(fileMode, 0600u);
    EXPECT_EQ(folderMode, 0700u);
    EXPECT_EQ(subject, "Büro Version 1.00 Sicherheitszertifikat");
    EXPECT_EQ(text, kBody);
    EXPECT_NE(attachments.find("Büro_1.00.dbc"), std::string::npos) << attachments;
    EXPECT_NE(refused.find("abgelehnt"), std::string::npos) << refused;

    ASSERT_TRUE(sink.HasMessage(1));
    // The refused first attempt delivered nothing; only the second one counts as a message.
    EXPECT_FALSE(sink.HasMessage(2));
    EXPECT_EQ(sink.Part(1, "subject"), "Büro Version 1.00 Sicherheitszertifikat");
    EXPECT_EQ(sink.Part(1, "text"), kBody);
    EXPECT_EQ(sink.Part(1, "attachment-0.name"), "Büro_1.00.dbc");
    // Importing the received attachment shows that its bytes survived the encoding for the mail.
    EXPECT_EQ(Import(sink.Message(1) / "attachment-0.data"),
              std::make_pair(std::string("Jürgen"), std::string("Geheim-ä")));
    EXPECT_TRUE(FilesIn(privateFolder).empty());
}

TEST_F(CertificateTest, AMailThatIsNotSentLeavesNoFile)
{
    // The order matters: the account saved for the second case stays in the store, so the case
    // without one must come first.
    const struct {
        const char* name;
        bool account;
        const char* boxes;
    } cases[] = {
        {"no mail account", false, "mapiFehlerBox: Die MAPI-Schnittstelle konnte nicht initialisert werden.\n"},
        {"form cancelled", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.account) {
            std::string error;
            ASSERT_TRUE(CMailAccountStore().Save(
                {"Büro", "127.0.0.1", 1, MailConnection::None, "", "buero@makler.example", ""}, error));
            // Prepared only where an account exists; without one the command ends in the error box
            // and no form appears to answer it.
            kvtest::WhenModal([](QWidget* form) { kvtest::Ui(form).Click("abbrechen"); }, "CMailComposeDlg");
        }
        kvtest::ShownBoxes boxes;
        Command("zertifikatMail")->trigger();
        EXPECT_EQ(boxes.seen, c.boxes);
        EXPECT_TRUE(FilesIn(UserTempFolderPath()).empty());
        EXPECT_FALSE(QApplication::overrideCursor()) << "the wait cursor is gone";
    }
}

} // namespace
