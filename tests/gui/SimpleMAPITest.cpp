// The e-mail sender on the mail accounts of the installation: without an account mail is not set up;
// with accounts the profiles are their names, the logon connects to nothing, and a message reaches a
// loopback SMTP sink with its recipients and attachment, straight or through the mail form, which keeps
// what was typed when the server refuses and shows why.
#include "gui/MailComposeDlg.h"
#include "gui/SimpleMAPI.h"

#include "fixtures/GuiTest.h"
#include "fixtures/PrivateWorld.h"
#include "fixtures/SmtpSink.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fstream>

namespace {

using kvtest::SmtpSink;

// Drives CSimpleMAPI in the order it demands, Load, Logon, recipients and attachment, then
// SendMail, and reads what arrived from the parts the SMTP sink keeps. Accounts are saved through
// CMailAccountStore before Load, and those meant to receive mail point at the port of the test's
// own sink. Without the mail form SendMail reports by its result and GetLastError; with it, a
// handler set beforehand operates the form while SendMail is still running. The mail log is a
// callback set outside the sender, so it is taken back after each test.
class SimpleMAPITest : public platformtest::PrivateWorldTest {
protected:
    // One test sets a log callback that holds a local vector by reference. That vector is gone
    // when the test body returns, so the callback must not outlive the test.
    void TearDown() override { SetMailLog({}); }

    // A failed save ends only this helper, as ASSERT returns from the function it stands in; the
    // test is marked failed but runs on.
    void AddAccount(const std::string& name, int port)
    {
        std::string error;
        ASSERT_TRUE(CMailAccountStore().Save(
            {name, "127.0.0.1", port, MailConnection::None, "", "buero@makler.example", ""}, error))
            << error;
    }
};

TEST_F(SimpleMAPITest, WithoutAnAccountMailIsNotSetUp)
{
    CSimpleMAPI mail;
    EXPECT_FALSE(mail.Load());
    EXPECT_FALSE(mail.Logon(nullptr, "Profil", "Kennwort"));
    EXPECT_FALSE(mail.AddRecipient("Kern, Eva", "eva@kern.example"));
    EXPECT_FALSE(mail.AddAttachment("/etc/hostname"));
    EXPECT_TRUE(mail.Recipients().empty());
    std::vector<CString> profiles;
    EXPECT_FALSE(mail.GetProfiles(profiles));
    EXPECT_EQ(mail.GetDefaultProfile(), CString());
    EXPECT_FALSE(mail.SendMail(nullptr, "", "", false, false));
}

TEST_F(SimpleMAPITest, TheMessageReachesTheServerOfTheChosenAccount)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start({}));
    AddAccount("Büro", sink.Port());
    AddAccount("Filiale", 1); // nothing listens there: the logon must not care

    CSimpleMAPI mail;
    ASSERT_TRUE(mail.Load());
    EXPECT_FALSE(mail.SendMail(nullptr, "", "", false, false)) << "not logged on";
    // The entry "alt" is there to be overwritten: the result must be the two account names alone,
    // so GetProfiles replaces the list and does not append to it.
    std::vector<CString> profiles{"alt"};
    ASSERT_TRUE(mail.GetProfiles(profiles));
    EXPECT_EQ(profiles, (std::vector<CString>{"Büro", "Filiale"}));
    EXPECT_EQ(mail.GetDefaultProfile(), CString("Büro"));
    // An unknown profile is refused, while an empty one below selects the default account.
    EXPECT_FALSE(mail.Logon(nullptr, "Zentrale", ""));
    ASSERT_TRUE(mail.Logon(nullptr, "Filiale", ""));
    // This second logon replaces the one on "Filiale". If the first stayed in force, the message
    // would go to port 1 and not reach the sink.
    ASSERT_TRUE(mail.Logon(nullptr, "", "")) << "the default account";

    const std::string file = (sink.Folder() / "police.pdf").string();
    // The stream is a temporary, closed at the end of this statement, so the content is on disk
    // before the file is attached.
    std::ofstream(file) << "%PDF Police";
    EXPECT_TRUE(mail.AddRecipient("Kern, Eva", "eva@kern.example"));
    EXPECT_TRUE(mail.AddRecipient("", "info@mueller.example"));
    EXPECT_EQ(mail.Recipients()[1].name, CString("SMTP:info@mueller.example"));
    EXPECT_TRUE(mail.AddAttachment(CString(file), "Police Kern.pdf"));
    ASSERT_TRUE(mail.SendMail(nullptr, "Ihre Police", "Guten Tag, Frau Kern", false, false)) << mail.GetLastError().Str();
    ASSERT_TRUE(sink.HasMessage(1));
    // One line per recipient, name, blank and address; the empty name leaves the blank at the
    // start of the second line.
    EXPECT_EQ(sink.Part(1, "to"), "Kern, Eva <eva@kern.example>\n <info@mueller.example>");
    EXPECT_EQ(sink.Part(1, "subject"), "Ihre Police");
    // The display name given to AddAttachment goes out, not the file's own name police.pdf.
    EXPECT_EQ(sink.Part(1, "attachment-0.name"), "Police Kern.pdf");
    EXPECT_EQ(mail.Recipients().size(), 2u) << "sending keeps the list";

    // Unload drops the recipients and the logon together, so the SendMail after it fails like one
    // before any logon.
    mail.Unload();
    EXPECT_FALSE(mail.IsLoaded());
    EXPECT_TRUE(mail.Recipients().empty());
    EXPECT_FALSE(mail.SendMail(nullptr, "Ihre Police", "", false, false));
}

TEST_F(SimpleMAPITest, AFailedSendingIsToldAndLoggedWithoutTheMessageLost)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start({.tls = false, .login = "", .refuse = {"weg@kern.example"}}));
    AddAccount("Büro", sink.Port());
    std::vector<std::string> log;
    SetMailLog([&log](const std::string& line) { log.push_back(line); });
    CSimpleMAPI mail;
    ASSERT_TRUE(mail.Load());
    ASSERT_TRUE(mail.Logon(nullptr, "Büro", ""));

    // The first address is well formed and refused by the sink with 550. The second carries a line
    // break that would start a Bcc header of its own, and is rejected as an address.
    const struct {
        const char* address;
        const char* reason;
    } cases[] = {
        {"weg@kern.example", "Der EMail-Server hat den Empfänger abgelehnt.\n\nAntwort des Servers: 550"},
        {"eva@kern.example\r\nBcc: spion@boese.example", "ist keine gültige EMail-Adresse."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The list survives a sending, so without this the refused address would still be in the
        // second round and could give its error there.
        mail.ClearRecipients();
        mail.AddRecipient("", c.address);
        EXPECT_FALSE(mail.SendMail(nullptr, "Betreff", "Text", false, false));
        EXPECT_NE(mail.GetLastError().Str().find(c.reason), std::string::npos) << mail.GetLastError().Str();
    }
    EXPECT_FALSE(sink.HasMessage(1));
    ASSERT_FALSE(log.empty());
    // rfind with position 0 tests for a prefix. The refusal is still the last line logged although
    // the invalid address was tried after it.
    EXPECT_EQ(log.back().rfind("* Der EMail-Server hat den Empfänger abgelehnt.", 0), 0u) << log.back();
}

TEST_F(SimpleMAPITest, TheMailFormKeepsTheTextWhenTheServerRefusesAndSendsWhatWasTyped)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start({.tls = false, .login = "", .refuse = {"weg@kern.example"}}));
    AddAccount("Büro", sink.Port());
    CSimpleMAPI mail;
    ASSERT_TRUE(mail.Load());
    ASSERT_TRUE(mail.Logon(nullptr, "Büro", ""));
    mail.AddRecipient("Kern, Eva", "weg@kern.example");

    // Abbrechen sends nothing.
    kvtest::WhenModal([](QWidget* form) { kvtest::Click(kvtest::Child<QPushButton>(form, "abbrechen")); }, "CMailComposeDlg");
    EXPECT_FALSE(mail.SendMail(nullptr, "Ihre Police", "Guten Tag", true, false));

    std::string shown, reason, kept;
    // The handler runs inside SendMail, while the form is open; it only collects the texts, which
    // are compared once SendMail has returned.
    kvtest::WhenModal(
        [&](QWidget* form) {
            auto* to = kvtest::Child<QLineEdit>(form, "an");
            auto* text = kvtest::Child<QPlainTextEdit>(form, "text");
            shown = to->text().toStdString() + "|" + kvtest::Child<QLineEdit>(form, "betreff")->text().toStdString() +
                    "|" + text->toPlainText().toStdString();
            text->setPlainText(QStringLiteral("Guten Tag, Frau Kern,\nanbei Ihre Police."));
            // The refused attempt leaves the form open, so its label and text can be read right
            // after the click and the same form used for a second try.
            kvtest::Click(kvtest::Child<QPushButton>(form, "senden"));
            reason = kvtest::Child<QLabel>(form, "fehler")->text().toStdString();
            kept = text->toPlainText().toStdString();
            // The semicolon separates recipients; the comma in "Kern, Eva" belongs to the name, so
            // this gives two recipients and not three.
            to->setText(QStringLiteral("Kern, Eva <eva@kern.example>; info@mueller.example"));
            kvtest::Click(kvtest::Child<QPushButton>(form, "senden"));
        },
        "CMailComposeDlg");
    // The result is that of the last attempt: true, although the first click on "senden" was
    // refused.
    ASSERT_TRUE(mail.SendMail(nullptr, "Ihre Police", "Guten Tag", true, false));
    EXPECT_EQ(shown, "Kern, Eva <weg@kern.example>|Ihre Police|Guten Tag");
    EXPECT_NE(reason.find("Der EMail-Server hat den Empfänger abgelehnt."), std::string::npos) << reason;
    EXPECT_NE(reason.find("550"), std::string::npos) << reason;
    EXPECT_EQ(kept, "Guten Tag, Frau Kern,\nanbei Ihre Police.");
    ASSERT_TRUE(sink.HasMessage(1));
    EXPECT_FALSE(sink.HasMessage(2));
    EXPECT_EQ(sink.Part(1, "to"), "Kern, Eva <eva@kern.example>\n <info@mueller.example>");
    EXPECT_EQ(sink.Part(1, "text"), "Guten Tag, Frau Kern,\nanbei Ihre Police.");
    EXPECT_EQ(mail.Recipients().size(), 1u) << "the form changes the message, not the list";
}

} // namespace
