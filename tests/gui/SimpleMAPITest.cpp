// The e-mail sender: without a mail transport mail is not set up and nothing can be addressed; with one
// the recipients reach the mail form as given, the address itself standing in for a missing name.
#include "gui/SimpleMAPI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SimpleMAPITest, WithoutATransportMailIsNotSetUp)
{
    SetMailTransport({});
    CSimpleMAPI mail;
    EXPECT_FALSE(mail.Load());
    EXPECT_FALSE(mail.Logon(nullptr, "Profil", "Kennwort"));
    EXPECT_FALSE(mail.AddRecipient("Kern, Eva", "eva@kern.example"));
    EXPECT_TRUE(mail.Recipients().empty());
    std::vector<CString> profiles;
    EXPECT_FALSE(mail.GetProfiles(profiles));
    EXPECT_FALSE(mail.SendMail(nullptr, "", "", true, false));
}

TEST(SimpleMAPITest, TheMessageCarriesTheRecipientsToTheTransport)
{
    std::vector<SMailMessage> sent;
    SetMailTransport([&sent](QWidget*, const SMailMessage& message) {
        sent.push_back(message);
        return true;
    });
    CSimpleMAPI mail;
    ASSERT_TRUE(mail.Load());
    EXPECT_FALSE(mail.SendMail(nullptr, "", "", true, false)) << "not logged on";
    ASSERT_TRUE(mail.Logon(nullptr, "", ""));
    std::vector<CString> profiles{"alt"};
    EXPECT_TRUE(mail.GetProfiles(profiles));
    EXPECT_TRUE(profiles.empty());
    EXPECT_EQ(mail.GetDefaultProfile(), CString());

    EXPECT_TRUE(mail.AddRecipient("Kern, Eva", "eva@kern.example"));
    EXPECT_TRUE(mail.AddRecipient("", "info@mueller.example"));
    ASSERT_TRUE(mail.SendMail(nullptr, "Betreff", "Text", true, false));
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].recipients.size(), 2u);
    EXPECT_EQ(sent[0].recipients[0].name, CString("Kern, Eva"));
    EXPECT_EQ(sent[0].recipients[0].address, CString("SMTP:eva@kern.example"));
    EXPECT_EQ(sent[0].recipients[1].name, CString("SMTP:info@mueller.example"));
    EXPECT_EQ(sent[0].subject, CString("Betreff"));
    EXPECT_TRUE(sent[0].showDialog);
    EXPECT_EQ(mail.Recipients().size(), 2u) << "sending keeps the list";

    mail.Unload();
    EXPECT_FALSE(mail.IsLoaded());
    EXPECT_TRUE(mail.Recipients().empty());
    SetMailTransport({});
}

} // namespace
