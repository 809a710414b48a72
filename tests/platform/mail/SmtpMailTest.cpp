// Sending over SMTP to a loopback sink: what arrives is parsed back by Python's email package; TLS is
// verified and the login travels only over it; failures come back in German with the server's reply; no
// password reaches the log.
#include "platform/SmtpMail.h"

#include "fixtures/SmtpSink.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using kvtest::SmtpSink;

// Gives an account that reaches the sink on loopback. User and CA file stay unset, so a test that
// wants a login or a verified certificate must add them itself.
SMailAccount Account(const SmtpSink& sink, MailConnection connection = MailConnection::None)
{
    SMailAccount account;
    account.name = "Büro";
    account.server = "127.0.0.1";
    account.port = sink.Port();
    account.connection = connection;
    account.sender = "buero@makler.example";
    return account;
}

SOutgoingMail Mail(const std::string& to = "eva@kern.example")
{
    SOutgoingMail mail;
    mail.to = {{"Kern, Eva", to}};
    mail.subject = "Ihre Police";
    mail.text = "Guten Tag";
    return mail;
}

// A port on which nothing listens.
int ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is still 0 from the empty initializer, so the kernel picks a free one.
    // getsockname() has to read it back before close(), and it comes in network byte order, hence
    // the ntohs() on return.
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

TEST(SmtpMailTest, UmlautsInNamesSubjectTextAndAttachmentArriveIntact)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start({}));
    // The length is passed because the data holds a NUL byte; without it the string would end
    // after "Prämie". The byte 0xff is not valid UTF-8, so the attachment survives only if it is
    // carried as bytes and not as text.
    const std::string binary("Prämie\0\xff\x01 März\r\n", 16);
    const std::string file = (sink.Folder() / "anlage.bin").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the mail reads it.
    std::ofstream(file, std::ios::binary) << binary;

    SOutgoingMail mail;
    // The first name holds a comma, which separates addresses in a header, so an unprotected name
    // would be read back as two recipients. The second recipient has no name at all.
    mail.to = {{"Jörg Übelhör, Straßenbau", "joerg@uebel.example"}, {"", "info@mueller.example"}};
    // Long enough to be folded over several encoded words, with umlauts at the seams.
    mail.subject = "Grüße zur Übersicht Ihrer Verträge – Prämienänderung zum 1. März für Öl & Gas";
    // The equals sign is the escape character of quoted-printable, so "=Ende=" would be damaged by
    // an encoding that did not escape it.
    mail.text = "Sehr geehrter Herr Übelhör,\n\nanbei die Übersicht.\n=Ende= äöüß";
    mail.attachments = {{file, "Übersicht März.bin"}};
    std::string error;
    ASSERT_TRUE(SendSmtpMail(Account(sink), "", mail, error)) << error;

    ASSERT_TRUE(sink.HasMessage(1));
    EXPECT_EQ(sink.Part(1, "to"), "Jörg Übelhör, Straßenbau <joerg@uebel.example>\n <info@mueller.example>");
    EXPECT_EQ(sink.Part(1, "from"), "buero@makler.example");
    // The envelope decides who gets the mail, independently of the "To" header checked above, so
    // both addresses are looked for here as well.
    EXPECT_EQ(sink.Part(1, "envelope"), "joerg@uebel.example info@mueller.example");
    EXPECT_EQ(sink.Part(1, "subject"), mail.subject);
    EXPECT_EQ(sink.Part(1, "text"), mail.text);
    EXPECT_EQ(sink.Part(1, "attachment-0.name"), "Übersicht März.bin");
    EXPECT_EQ(sink.Part(1, "attachment-0.data"), binary);
    EXPECT_FALSE(sink.Part(1, "date").empty());
}

TEST(SmtpMailTest, StartTlsWithLoginKeepsThePasswordOutOfTheLog)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start({.tls = true, .login = "makler:Geheim-1234", .refuse = {}}));
    SMailAccount account = Account(sink, MailConnection::StartTls);
    account.user = "makler";
    // The sink's own certificate is named as the CA file, so that verification can succeed. The
    // failures test below shows the same connection refused without it.
    account.caFile = sink.CertFile();
    std::vector<std::string> log;
    const MailLogSink collect = [&log](const std::string& line) { log.push_back(line); };
    std::string error;
    ASSERT_TRUE(SendSmtpMail(account, "Geheim-1234", Mail(), error, collect)) << error;
    ASSERT_TRUE(sink.HasMessage(1));
    EXPECT_EQ(sink.Part(1, "text"), "Guten Tag");

    // A refused login: the reason is logged and shown, the password in neither.
    ASSERT_FALSE(SendSmtpMail(account, "Falsch-987", Mail(), error, collect));
    // The message carries both parts: the German reason and the server's own reply with its code,
    // 535.
    EXPECT_NE(error.find("Anmeldung abgelehnt"), std::string::npos) << error;
    EXPECT_NE(error.find("Antwort des Servers: 535"), std::string::npos) << error;

    // The lines are joined into one text, so that each search below covers the log of both
    // sendings.
    std::string all;
    for (const std::string& line : log)
        all += line + "\n";
    // The log must show the TLS start and the login. Otherwise the search for passwords would also
    // pass on a log that recorded nothing.
    EXPECT_NE(all.find("STARTTLS"), std::string::npos) << all;
    EXPECT_NE(all.find("AUTH"), std::string::npos) << all;
    for (const char* secret : {"Geheim-1234", "Falsch-987", "R2VoZWltLTEyMzQ", "RmFsc2gtOTg3",
                               "AG1ha2xlcgBHZWhlaW0tMTIzNA", "AG1ha2xlcgBGYWxzY2gtOTg3"})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret << "\n" << all;
    // The error still holds the text of the refused login, the last sending made.
    EXPECT_EQ(error.find("Falsch-987"), std::string::npos);
}

TEST(SmtpMailTest, FailuresAreToldInGermanWithTheServersReply)
{
    SmtpSink plain;
    ASSERT_TRUE(plain.Start({.tls = false, .login = "", .refuse = {"weg@kern.example"}}));
    SmtpSink secure;
    ASSERT_TRUE(secure.Start({.tls = true, .login = "makler:Geheim", .refuse = {}}));

    SMailAccount unreachable = Account(plain);
    unreachable.port = ClosedPort();
    SMailAccount untrusted = Account(secure, MailConnection::StartTls); // no CA file: the system store
    untrusted.user = "makler";
    SMailAccount unencrypted = Account(secure, MailConnection::None); // sends no login
    // A user is set although the connection is None. The login must be withheld all the same,
    // which the sink answers with 530 because it demands one.
    unencrypted.user = "makler";

    const struct {
        const char* what;
        SMailAccount account;
        std::string to;
        std::string expected;
    } cases[] = {
        {"unreachable", unreachable, "eva@kern.example", "ist nicht erreichbar"},
        {"refused recipient", Account(plain), "weg@kern.example", "hat den Empfänger abgelehnt"},
        {"refused recipient's reply", Account(plain), "weg@kern.example", "Antwort des Servers: 550"},
        {"untrusted certificate", untrusted, "eva@kern.example", "konnte nicht bestätigt werden"},
        {"no login without TLS", unencrypted, "eva@kern.example", "Antwort des Servers: 530"},
        {"recipient with CR/LF", Account(plain), "eva@kern.example\r\nBcc: spion@boese.example", "keine gültige EMail-Adresse"},
    };
    // Every case is sent with the password "Geheim", whether or not its account has a user, so
    // that its absence from the error text can be checked each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(SendSmtpMail(c.account, "Geheim", Mail(c.to), error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(error.find("Geheim"), std::string::npos);
    }
    // No case may have delivered anything. This also covers the recipient with CR/LF, whose second
    // line would otherwise add a header and a recipient.
    EXPECT_FALSE(plain.HasMessage(1));
    EXPECT_FALSE(secure.HasMessage(1));
}

TEST(SmtpMailTest, ARecipientMustBeOnePlainAddress)
{
    // An accepted address has exactly one "@" with text on both sides, no empty part between the
    // dots of the domain, and only ASCII. Blanks, line breaks, commas and angle brackets are
    // refused, since they could end the address or start another.
    const struct {
        const char* address;
        bool plain;
    } cases[] = {
        {"eva@kern.example", true},
        {"eva.kern+post@mail.kern.example", true},
        {"", false},
        {"eva", false},
        {"@kern.example", false},
        {"eva@", false},
        {"eva@kern@example", false},
        {"eva kern@kern.example", false},
        {"eva@kern.example\r\n", false},
        {"eva@kern.example\nBcc: x@y.example", false},
        {"eva@kern.example, x@y.example", false},
        {"Eva <eva@kern.example>", false},
        {"eva@kern..example", false},
        {"eva@kern.example.", false},
        {"jörg@uebel.example", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainMailAddress(c.address), c.plain) << c.address;
}

TEST(SmtpMailTest, HeadersHoldNothingTypedRaw)
{
    EXPECT_EQ(EncodeMailHeaderText("Ihre Police"), "Ihre Police");
    // The seven UTF-8 bytes of "Prämie" become twelve Base64 characters, the last two being
    // padding, inside the encoded-word frame.
    EXPECT_EQ(EncodeMailHeaderText("Prämie"), "=?UTF-8?B?UHLDpG1pZQ==?=");
    const std::string injected = EncodeMailHeaderText("Betreff\r\nBcc: spion@boese.example");
    // The line break is not cut out but encoded along with the rest, so no raw CR or LF can begin
    // a new header line.
    EXPECT_EQ(injected.find_first_of("\r\n"), std::string::npos) << injected;
    // rfind() with position 0 can only match at the start, so this checks the prefix.
    EXPECT_EQ(injected.rfind("=?UTF-8?B?", 0), 0u) << injected;
    EXPECT_EQ(FormatMailbox({"Eva Kern", "eva@kern.example"}), "Eva Kern <eva@kern.example>");
    // This name is plain ASCII and is encoded only for its comma, unlike "Eva Kern" above.
    EXPECT_EQ(FormatMailbox({"Kern, Eva", "eva@kern.example"}), "=?UTF-8?B?S2VybiwgRXZh?= <eva@kern.example>");
    EXPECT_EQ(FormatMailbox({"", "eva@kern.example"}), "eva@kern.example");
}

} // namespace
