/*
 * Checks a mail and its account, builds the message and sends it through libcurl, and explains a
 * failure in German. SendSmtpMail drives everything: it refuses bad input before any connection is
 * made, formats the headers with the encoding helpers, and hands libcurl the addresses, headers
 * and MIME parts. During the transfer OnDebug feeds the SMTP lines to a Dialogue, which logs them
 * with the login masked and keeps the server's first refusal. FailureText and the end of
 * SendSmtpMail turn that record into the error text.
 */
#include "platform/SmtpMail.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>

namespace {

// These characters have a meaning of their own in an address header. An address that holds one is
// refused, not quoted.
constexpr std::string_view kSpecialsInAddress = ",<>;:\"()[]\\";

bool IsPrintableAscii(std::string_view text)
{
    // Taken as unsigned, the bytes of a UTF-8 sequence lie above 0x7E and fail; as a signed char
    // they would be negative. Tab, CR and LF fail as well, and an empty text passes.
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

std::string Base64(std::string_view bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes form a 24-bit number that is cut into four digits of 6 bits: "Man" is
        // 0x4D616E, giving 19, 22, 5 and 46, thus "TWFu". The casts keep bytes from 0x80 up from
        // being sign-extended over their neighbours.
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
    }
    // One or two bytes left over are filled up with zero bits and padded to four digits: "M" gives
    // "TQ==" and "Ma" gives "TWE=".
    if (i + 1 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
    }
    return out;
}

// RFC 2047 encoded words of at most 45 bytes each (72 characters), never splitting a UTF-8 sequence,
// folded onto continuation lines.
std::string EncodedWords(std::string_view text)
{
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + 45);
        // A cut in front of a continuation byte moves back to the start of its character. If a
        // two-byte "ü" lies at offsets 44 and 45, end goes from 45 to 44 and the "ü" opens the
        // next word. Stopping at start + 1 takes at least one byte per round, so the loop also
        // ends on text that is not valid UTF-8.
        while (end < text.size() && end > start + 1 && ((unsigned char)text[end] & 0xC0) == 0x80)
            --end;
        // A reader drops the white space between two encoded words, so the fold adds no blank to
        // the text.
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(text.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

// A display name may stand as it is when it holds only letters, digits, blanks and the atom characters.
bool IsPlainPhrase(std::string_view name)
{
    static constexpr std::string_view atext = "!#$%&'*+-/=?^_`{|}~ ";
    // A name with "=?" could be taken for an encoded word, although both characters are allowed
    // singly. Names over 60 bytes are encoded because only that form gets folded.
    if (name.find("=?") != std::string_view::npos || name.size() > 60)
        return false;
    // Dot and comma are not in the list, so a name such as "Dr. Meier" is encoded and needs no
    // quoting.
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              atext.find(c) != std::string_view::npos))
            return false;
    return true;
}

// RFC 2231 form of a parameter value: UTF-8 with every byte but the attribute characters as %HH.
std::string ExtendedParameter(std::string_view value)
{
    // The percent sign, the apostrophe and the asterisk are left out because they belong to the
    // syntax of the extended form. "Büro 1.pdf" becomes "UTF-8''B%C3%BCro%201.pdf".
    static constexpr std::string_view attrChars = "!#$&+-.^_`|~";
    std::string out = "UTF-8''";
    char hex[4];
    for (unsigned char c : value) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            attrChars.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CR, LF and CR LF each count as one line end; skipping the LF after a CR keeps a pair
        // from becoming two.
        if (text[i] == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string MessageId(const std::string& sender)
{
    unsigned char random[16];
    if (sodium_init() < 0)
        return {};
    randombytes_buf(random, sizeof random);
    std::string id = "<";
    char hex[3];
    for (unsigned char c : random) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        id += hex;
    }
    // The 32 random digits make the identifier unique and the sender's domain follows them. The
    // sender must already have passed IsPlainMailAddress, so that it holds exactly one "@".
    return id + "@" + sender.substr(sender.find('@') + 1) + ">";
}

// The name is pasted into the URL, where characters such as "/", "@" or "?" would change its
// meaning, so just the characters of host names and bracketed IPv6 addresses pass.
bool IsHostName(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    if (host.front() == '[' && host.back() == ']') {
        for (char c : host.substr(1, host.size() - 2))
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'))
                return false;
        // An empty pair of brackets holds no address.
        return host.size() > 2;
    }
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '_'))
            return false;
    return true;
}

// What the transfer saw of the SMTP dialogue: the server's first refusal and the command it refused, for
// the error text; and the lines for the log, with the login masked.
struct Dialogue {
    // Must be set before the first line arrives, since Log follows it unchecked. The sink it
    // points to may be empty, and then nothing is logged.
    const MailLogSink* log = nullptr;
    std::string lastCommand;
    std::string reply;          // the reply being received (lines of a multi-line reply joined)
    std::string refusal;        // the server's first reply of class 4 or 5
    std::string refusedCommand; // the command it answered
    // Set by an AUTH command and cleared by the first complete reply outside class 3.
    bool inLogin = false;

    void Log(const std::string& line) const
    {
        if (*log)
            (*log)(line);
    }

    // Joins the lines of a reply until one has no "-" after its code. "550-No such" and "550 user"
    // together give the refusal "550 No such user".
    void Received(std::string_view line)
    {
        Log("< " + std::string(line));
        if (line.size() < 3)
            return;
        if (!reply.empty())
            reply += ' ';
        reply += line.size() > 4 ? std::string(line.substr(4)) : std::string();
        if (line.size() > 3 && line[3] == '-')
            return;
        const std::string complete = std::string(line.substr(0, 3)) + " " + reply;
        reply.clear();
        // The first refusal is the reason; what follows it (the QUIT of the closing) is not.
        if ((line[0] == '4' || line[0] == '5') && refusal.empty()) {
            refusal = complete;
            refusedCommand = lastCommand;
        }
        // A reply of class 3 asks for more login data, so the client's next line must still be
        // masked.
        if (line[0] != '3')
            inLogin = false;
    }

    void Sent(std::string_view line)
    {
        std::string_view verb = line.substr(0, line.find(' '));
        // This test comes first because a line within the login can be nothing but the encoded
        // secret. Leaving early also keeps lastCommand at AUTH, so a refused login is put down to
        // that command.
        if (inLogin) {
            Log("> ***");
            return;
        }
        std::string upper(verb);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == "AUTH") {
            // "AUTH <mechanism>" and nothing of what follows it: the initial response holds the secret.
            inLogin = true;
            // The minimum matters for a bare "AUTH": verb.size() + 1 is 5 while the line has 4
            // characters, and substr would throw.
            std::string_view rest = line.substr(std::min(line.size(), verb.size() + 1));
            Log("> AUTH " + std::string(rest.substr(0, rest.find(' '))) + " ***");
        } else {
            Log("> " + std::string(line));
        }
        // Stored in capitals and without arguments, since FailureText compares it with "RCPT" and
        // "MAIL".
        lastCommand = upper;
    }
};

void ForEachLine(const char* data, std::size_t size, const std::function<void(std::string_view)>& each)
{
    // The data comes with a length and need not end in NUL. Empty lines are skipped, and a last
    // line without a line feed is still passed on.
    std::string_view text(data, size);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            each(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

int OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user)
{
    auto* dialogue = static_cast<Dialogue*>(user);
    switch (type) {
    case CURLINFO_HEADER_IN:
        ForEachLine(data, size, [dialogue](std::string_view line) { dialogue->Received(line); });
        break;
    case CURLINFO_HEADER_OUT:
        ForEachLine(data, size, [dialogue](std::string_view line) { dialogue->Sent(line); });
        break;
    case CURLINFO_TEXT:
        ForEachLine(data, size, [dialogue](std::string_view line) { dialogue->Log("* " + std::string(line)); });
        break;
    default: // the message itself and the encrypted bytes stay out of the log
        break;
    }
    // libcurl expects 0 from this callback.
    return 0;
}

// One deleter serves all three kinds of handle; the pointer's type selects the matching release
// call.
struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void AppendTo(std::unique_ptr<curl_slist, CurlDeleter>& list, const std::string& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    // curl_slist_append returns the head of the list, usually the same pointer as before. Without
    // the release, reset would free the very list it is taking over. A null result leaves the old
    // list owned and unchanged.
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

std::string FailureText(CURLcode code, const Dialogue& dialogue, const SMailAccount& account)
{
    const std::string server = account.server + ":" + std::to_string(account.EffectivePort());
    // Codes that name a cause of their own come first. For the others the command the server
    // refused decides, and a general sentence remains when that says nothing either.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return "Der EMail-Server \"" + account.server + "\" ist nicht bekannt.";
    case CURLE_COULDNT_CONNECT:
        return "Der EMail-Server " + server + " ist nicht erreichbar.";
    case CURLE_OPERATION_TIMEDOUT:
        return "Der EMail-Server " + server + " antwortet nicht (Zeitüberschreitung).";
    case CURLE_LOGIN_DENIED:
        return "Der EMail-Server hat die Anmeldung abgelehnt.";
    case CURLE_USE_SSL_FAILED:
        return "Der EMail-Server " + server + " bietet keine verschlüsselte Verbindung (STARTTLS) an.";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return "Das Zertifikat des EMail-Servers " + server + " konnte nicht bestätigt werden.";
    case CURLE_SSL_CONNECT_ERROR:
        return "Die verschlüsselte Verbindung zum EMail-Server " + server + " kam nicht zustande.";
    default:
        break;
    }
    if (dialogue.refusedCommand == "RCPT")
        return "Der EMail-Server hat den Empfänger abgelehnt.";
    if (dialogue.refusedCommand == "MAIL")
        return "Der EMail-Server hat den Absender abgelehnt.";
    return "Die EMail konnte nicht gesendet werden.";
}

} // namespace

bool IsPlainMailAddress(std::string_view address)
{
    const std::size_t at = address.find('@');
    // The first "@" needs text on both sides and no second one after it: "a@b" passes, "@b", "a@"
    // and "a@b@c" do not. The domain is therefore not empty when front and back are called below.
    if (at == 0 || at == std::string_view::npos || at + 1 >= address.size() || address.size() > 254 ||
        address.find('@', at + 1) != std::string_view::npos)
        return false;
    // Bytes from 0x7F up are refused, so an address with an umlaut fails.
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7F || kSpecialsInAddress.find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    const std::string_view domain = address.substr(at + 1);
    return domain.front() != '.' && domain.back() != '.' && domain.find("..") == std::string_view::npos;
}

std::string EncodeMailHeaderText(std::string_view text)
{
    // Text that holds "=?" is encoded although it is plain ASCII, because a reader might decode
    // it. A long text is encoded to get it folded: 80 ASCII characters become two words of 45 and
    // 35 bytes.
    if (IsPrintableAscii(text) && text.size() <= 76 && text.find("=?") == std::string_view::npos)
        return std::string(text);
    return EncodedWords(text);
}

std::string FormatMailbox(const SMailAddress& mailbox)
{
    // The address is written unchecked in both forms, so it has to pass IsPlainMailAddress
    // beforehand.
    if (mailbox.name.empty())
        return mailbox.address;
    const std::string name = IsPlainPhrase(mailbox.name) ? mailbox.name : EncodedWords(mailbox.name);
    return name + " <" + mailbox.address + ">";
}

std::string FormatMailDate(std::time_t moment)
{
    // The header needs English names; taken from these tables they do not depend on the locale.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&moment, &local);
    const long offset = local.tm_gmtoff / 60;
    // The sign is split off so that hours and minutes both come out positive: -12600 seconds are
    // -210 minutes, which gives "-0330".
    const long magnitude = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday], local.tm_mday,
                  months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

bool SendSmtpMail(const SMailAccount& account, const std::string& password, const SOutgoingMail& mail,
                  std::string& error, const MailLogSink& log, SSmtpLimits limits)
{
    if (mail.to.empty()) {
        error = "Die EMail hat keinen Empfänger.";
        return false;
    }
    for (const SMailAddress& recipient : mail.to) {
        if (!IsPlainMailAddress(recipient.address)) {
            std::string shown;
            // Line breaks in the refused address become blanks, so it cannot break up the error
            // text.
            for (char c : recipient.address)
                shown += (c == '\r' || c == '\n') ? ' ' : c;
            error = "Die Empfängeradresse \"" + shown + "\" ist keine gültige EMail-Adresse.";
            return false;
        }
    }
    if (!IsPlainMailAddress(account.sender)) {
        error = "Das EMail-Konto \"" + account.name + "\" hat keine gültige Absenderadresse.";
        return false;
    }
    if (!IsHostName(account.server) || account.EffectivePort() > 65535) {
        error = "Für das EMail-Konto \"" + account.name + "\" ist kein gültiger Server eingetragen.";
        return false;
    }
    for (const SMailAttachment& attachment : mail.attachments) {
        // Opening each file beforehand gives an error that names the attachment. libcurl opens it
        // again by its path when it builds the message.
        if (!std::ifstream(attachment.path, std::ios::binary)) {
            error = "Die Anlage \"" + attachment.path + "\" kann nicht gelesen werden.";
            return false;
        }
    }

    static std::once_flag initialized;
    // The global setup must be done once before the first handle, even when several threads send
    // at the same time.
    std::call_once(initialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::unique_ptr<curl_mime, CurlDeleter> mime(curl ? curl_mime_init(curl.get()) : nullptr);
    if (!curl || !mime) {
        error = "Die EMail konnte nicht gesendet werden: zu wenig Speicher.";
        return false;
    }
    CURL* handle = curl.get();

    const bool tls = account.connection == MailConnection::Tls;
    const std::string url =
        std::string(tls ? "smtps://" : "smtp://") + account.server + ":" + std::to_string(account.EffectivePort());
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, limits.sendSeconds);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate matches the host name; the option above checks only
    // who issued it.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account.caFile.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, account.caFile.c_str());
    // Such a connection starts in the clear. CURLUSESSL_ALL makes the transfer fail when the
    // server offers no STARTTLS, instead of going on unencrypted.
    if (account.connection == MailConnection::StartTls)
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // Credentials only where the connection is encrypted before they are sent.
    if (account.connection != MailConnection::None && !account.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, account.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.c_str());
    }

    const std::string from = "<" + account.sender + ">";
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    // libcurl keeps a pointer to a list and does not copy it, so this one and the header lists
    // must live until the transfer is over.
    std::unique_ptr<curl_slist, CurlDeleter> recipients;
    std::string toHeader;
    for (const SMailAddress& recipient : mail.to) {
        AppendTo(recipients, "<" + recipient.address + ">");
        // Each further recipient goes on a continuation line of its own, which keeps a long To
        // header folded.
        toHeader += (toHeader.empty() ? "" : ",\r\n ") + FormatMailbox(recipient);
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());

    std::unique_ptr<curl_slist, CurlDeleter> headers;
    AppendTo(headers, "Date: " + FormatMailDate(std::time(nullptr)));
    AppendTo(headers, "From: " + FormatMailbox({"", account.sender}));
    AppendTo(headers, "To: " + toHeader);
    AppendTo(headers, "Subject: " + EncodeMailHeaderText(mail.subject));
    AppendTo(headers, "Message-ID: " + MessageId(account.sender));
    if (mail.readReceipt)
        AppendTo(headers, "Disposition-Notification-To: " + account.sender);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    // Quoted-printable keeps a line break only in the form CR LF, so the text is converted first.
    const std::string text = WithCrLf(mail.text);
    curl_mimepart* body = curl_mime_addpart(mime.get());
    curl_mime_data(body, text.data(), text.size());
    curl_mime_type(body, "text/plain; charset=UTF-8");
    curl_mime_encoder(body, "quoted-printable");
    std::vector<std::unique_ptr<curl_slist, CurlDeleter>> partHeaders;
    for (const SMailAttachment& attachment : mail.attachments) {
        std::string name = attachment.fileName;
        // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole path serves as
        // the name. "/a/b.pdf" gives "b.pdf".
        if (name.empty())
            name = attachment.path.substr(attachment.path.find_last_of('/') + 1);
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_filedata(part, attachment.path.c_str());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
        partHeaders.emplace_back();
        AppendTo(partHeaders.back(), "Content-Disposition: attachment; filename*=" + ExtendedParameter(name));
        // The 0 leaves the list with partHeaders. When that vector grows it moves only the owning
        // pointers, so the list libcurl refers to stays where it is.
        curl_mime_headers(part, partHeaders.back().get(), 0);
    }
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime.get());

    Dialogue dialogue;
    dialogue.log = &log;
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &dialogue);
    // libcurl calls the debug function only in verbose mode. It is on even without a log, because
    // the server's refusal is collected there.
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, curlError);

    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OK)
        return true;
    error = FailureText(code, dialogue, account);
    // The server's own words come before libcurl's description, which is used only when no refusal
    // was seen.
    if (!dialogue.refusal.empty())
        error += "\n\nAntwort des Servers: " + dialogue.refusal;
    else if (curlError[0] != '\0')
        error += "\n\n(" + std::string(curlError) + ")";
    dialogue.Log("* " + error);
    return false;
}
