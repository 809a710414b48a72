#pragma once
// Sending one e-mail over SMTP through a mail account (platform/MailAccounts).
//
// The message is built as RFC 5322 in UTF-8: Date, Message-ID, From, To and Subject, the text as
// quoted-printable "text/plain; charset=UTF-8" and each attachment base64-encoded with its file name in
// RFC 2231 form. Display names and the subject are written as RFC 2047 encoded words whenever they hold
// anything beyond plain printable ASCII, so nothing typed reaches a header raw. An address must be one
// plain address "local@domain": no blank, CR, LF, comma, angle bracket or second "@".
//
// The server's certificate is always verified (against the account's CA file, else the system's store).
// A login is sent only over TLS: an account with the connection "keine" sends none. The password never
// reaches the log nor an error text: the log gets the SMTP dialogue with the login exchange masked and
// without the message itself.

#include "platform/MailAccounts.h"

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SMailAddress {
    std::string name; // may be empty
    std::string address;
};

struct SMailAttachment {
    std::string path;     // the file to send
    std::string fileName; // the name the recipient sees; empty: the path's last part
};

struct SOutgoingMail {
    std::vector<SMailAddress> to;
    std::string subject;
    std::string text;
    std::vector<SMailAttachment> attachments;
    bool readReceipt = false; // asks the recipient's program for a read notice to the sender
};

struct SSmtpLimits {
    long connectSeconds = 15;
    long sendSeconds = 60; // the whole exchange, connecting included
};

// One line of the SMTP dialogue, for the program log.
using MailLogSink = std::function<void(const std::string& line)>;

// True when the text is one plain address local@domain.
bool IsPlainMailAddress(std::string_view address);

// The text as a header value: as it stands when it is plain printable ASCII, otherwise RFC 2047 encoded
// words (UTF-8, base64) folded onto continuation lines.
std::string EncodeMailHeaderText(std::string_view text);
// "name <address>", the name encoded as needed; the address alone without a name.
std::string FormatMailbox(const SMailAddress& mailbox);
// The RFC 5322 date of the moment in the local time zone ("Tue, 15 Dec 2026 17:05:09 +0100").
std::string FormatMailDate(std::time_t moment);

// Sends the mail from the account's sender to every recipient. False with a German reason, which holds
// the server's own reply where it gave one.
bool SendSmtpMail(const SMailAccount& account, const std::string& password, const SOutgoingMail& mail,
                  std::string& error, const MailLogSink& log = {}, SSmtpLimits limits = {});
