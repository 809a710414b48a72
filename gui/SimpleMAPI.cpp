/*
 * Turns a subject, a text and the collected recipients and attachments into one SMTP message and
 * sends it on a worker thread while a local event loop keeps the windows painted. Load, Logon and
 * SendMail have to succeed in that order, since each checks the flags set by the ones before.
 * SendMail either sends at once or lets the mail form call back with the edited fields; both ways
 * end in Send. Addresses carry the "SMTP:" prefix inside the object and lose it for display and
 * for sending.
 */
#include "gui/SimpleMAPI.h"

#include "gui/BitteWartenDlg.h"
#include "gui/MailComposeDlg.h"
#include "gui/QtText.h"
#include "platform/SmtpMail.h"
#include "platform/WipeSecret.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QStringList>

#include <thread>
#include <utility>

namespace {

// One sink for the whole process, made at the first use, so it can be set before any CSimpleMAPI
// exists.
std::function<void(const std::string&)>& LogSink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}

std::string PlainAddress(const CString& stored)
{
    const std::string& text = stored.Str();
    return text.rfind("SMTP:", 0) == 0 ? text.substr(5) : text;
}

// "Name <address>", or the address alone where the name is only the stored address.
QString Shown(const SMailRecipient& recipient)
{
    const QString address = QString::fromStdString(PlainAddress(recipient.address));
    if (recipient.name.IsEmpty() || recipient.name == recipient.address)
        return address;
    return ToQ(recipient.name) + QStringLiteral(" <") + address + QStringLiteral(">");
}

// The recipients of the form's "An" field: entries separated by ";", each an address or
// "Name <address>". False with the reason when an entry is no plain address.
bool ParseRecipients(const QString& field, std::vector<SMailAddress>& recipients, std::string& error)
{
    // When an entry is refused, the entries before it stay in the list, so a caller must use the
    // list only after true.
    recipients.clear();
    for (QString entry : field.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        entry = entry.trimmed();
        // Blank entries, such as the one after a closing "; ", are skipped and are no error.
        if (entry.isEmpty())
            continue;
        SMailAddress recipient;
        const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
        if (open >= 0 && entry.endsWith(QLatin1Char('>'))) {
            QString name = entry.left(open).trimmed();
            if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
                name = name.mid(1, name.size() - 2);
            recipient.name = name.toStdString();
            recipient.address = entry.mid(open + 1, entry.size() - open - 2).trimmed().toStdString();
        } else {
            recipient.address = entry.toStdString();
        }
        if (!IsPlainMailAddress(recipient.address)) {
            error = "Die Empfängeradresse \"" + entry.toStdString() + "\" ist keine gültige EMail-Adresse.";
            return false;
        }
        recipients.push_back(std::move(recipient));
    }
    return true;
}

} // namespace

void SetMailLog(std::function<void(const std::string& line)> sink)
{
    LogSink() = std::move(sink);
}

CSimpleMAPI::CSimpleMAPI()
{
    Unload();
}

CSimpleMAPI::~CSimpleMAPI()
{
    // Ends an open session too, so the password is wiped before its string is freed.
    Unload();
}

bool CSimpleMAPI::Load()
{
    // Comes first so that a failed load leaves the object unloaded instead of with the old state.
    Unload();
    std::vector<SMailAccount> accounts;
    std::string error;
    if (!CMailAccountStore().List(accounts, error) || accounts.empty())
        return false;
    m_strDefaultProfile = CString(accounts.front().name);
    m_bLoaded = true;
    return true;
}

void CSimpleMAPI::Unload()
{
    // Logon sets the password together with this flag, so the flag tells whether there is
    // something to wipe.
    if (m_bSession)
        Logoff();
    m_recipients.clear();
    m_attachments.clear();
    m_strDefaultProfile = CString();
    m_strLastError = CString();
    m_bLoaded = false;
}

bool CSimpleMAPI::Logon(QWidget*, const CString& profile, const CString& password)
{
    if (!m_bLoaded)
        return false;
    // The default name comes from Load, which is one reason why Logon needs a loaded object.
    const std::string name = profile.IsEmpty() ? m_strDefaultProfile.Str() : profile.Str();
    std::string error;
    if (!CMailAccountStore().Find(name, m_account, error))
        return false;
    m_password = password.Str();
    m_bSession = true;
    return true;
}

void CSimpleMAPI::Logoff(QWidget*)
{
    m_bSession = false;
    m_account = SMailAccount();
    WipeSecret(m_password);
}

bool CSimpleMAPI::AddRecipient(const CString& name, const CString& address)
{
    if (!m_bLoaded)
        return false;
    const CString stored(std::string("SMTP:") + address.Str());
    m_recipients.push_back({name.IsEmpty() ? stored : name, stored});
    return true;
}

void CSimpleMAPI::ClearRecipients()
{
    m_recipients.clear();
}

bool CSimpleMAPI::AddAttachment(const CString& path, const CString& fileName)
{
    if (!m_bLoaded)
        return false;
    // Attachments stay until Unload; ClearRecipients does not touch them.
    m_attachments.push_back({path, fileName});
    return true;
}

bool CSimpleMAPI::SendMail(QWidget* parent, const CString& subject, const CString& text, bool showDialog,
                           bool readReceipt)
{
    // Cleared before the check, so a call without load or session returns false with an empty
    // error text.
    m_strLastError = CString();
    if (!m_bLoaded || !m_bSession)
        return false;
    // A copy of the members: what the user changes in the form reaches this message but not
    // m_recipients.
    SMailMessage message{subject, text, m_recipients, m_attachments, showDialog, readReceipt};
    std::string error;
    if (!showDialog) {
        if (Send(parent, message, error))
            return true;
        m_strLastError = CString(error);
        return false;
    }

    // The form calls this for each try to send. The captured references stay valid because exec()
    // returns before message goes out of scope. A failure is handed to the form through reason,
    // not to m_strLastError.
    CMailComposeDlg form(parent, [this, &message, parent](const QString& to, const QString& subject,
                                                           const QString& text, QString& reason) {
        std::vector<SMailAddress> recipients;
        std::string error;
        if (!ParseRecipients(to, recipients, error)) {
            reason = QString::fromStdString(error);
            return false;
        }
        // Replaced only after the whole field has parsed, and rebuilt from nothing, so a second
        // try does not add the recipients twice.
        message.recipients.clear();
        for (const SMailAddress& recipient : recipients)
            message.recipients.push_back(
                {CString(recipient.name), CString(std::string("SMTP:") + recipient.address)});
        message.subject = CString(subject.toStdString());
        message.text = CString(text.toStdString());
        if (Send(parent, message, error))
            return true;
        reason = QString::fromStdString(error);
        return false;
    });
    // Joined with "; " below, this gives the notation that ParseRecipients reads back.
    QStringList to;
    for (const SMailRecipient& recipient : m_recipients)
        to << Shown(recipient);
    QStringList files;
    for (const SMailFile& file : m_attachments)
        files << ToQ(file.fileName.IsEmpty() ? file.path : file.fileName);
    form.SetFields(to.join(QStringLiteral("; ")), ToQ(subject), ToQ(text), files);
    return form.exec() == QDialog::Accepted;
}

bool CSimpleMAPI::Send(QWidget* parent, const SMailMessage& message, std::string& error)
{
    SOutgoingMail mail;
    for (const SMailRecipient& recipient : message.recipients) {
        const std::string address = PlainAddress(recipient.address);
        // A name that only repeats the stored address is no name.
        const std::string name = recipient.name == recipient.address ? std::string() : recipient.name.Str();
        mail.to.push_back({name, address});
    }
    mail.subject = message.subject.Str();
    mail.text = message.text.Str();
    for (const SMailFile& file : message.attachments)
        mail.attachments.push_back({file.path.Str(), file.fileName.Str()});
    mail.readReceipt = message.readReceipt;

    CBitteWartenDlg wait(parent);
    wait.SetHeading(QStringLiteral("Die EMail wird gesendet..."));
    wait.SetMode(CBitteWartenDlg::kModeHeadingOnly);
    wait.Show();

    // The exchange runs beside the event loop, which keeps the windows painted meanwhile.
    std::vector<std::string> dialogue;
    // The worker writes sent, error and dialogue, and this thread reads them only after join(), so
    // they need no lock.
    bool sent = false;
    QEventLoop loop;
    std::thread sender([&] {
        sent = SendSmtpMail(m_account, m_password, mail, error,
                            [&dialogue](const std::string& line) { dialogue.push_back(line); });
        // Queued, so the quit is handled in the loop's own thread. If the sending ends before
        // exec() has begun, the event waits for the loop; a direct quit() would be lost and the
        // loop would run on.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Clicks and keys are held back, so the user cannot start another action while the worker
    // reads m_account and m_password.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    sender.join();
    // The lines were gathered on the worker but reach the sink here, so the sink is called in the
    // thread of SendMail's caller.
    if (!sent && LogSink())
        for (const std::string& line : dialogue)
            LogSink()(line);
    return sent;
}

bool CSimpleMAPI::GetProfiles(std::vector<CString>& names)
{
    if (!m_bLoaded)
        return false;
    // From here on a failed read leaves the list empty; when not loaded, the caller's list is not
    // touched.
    names.clear();
    std::vector<SMailAccount> accounts;
    std::string error;
    if (!CMailAccountStore().List(accounts, error))
        return false;
    for (const SMailAccount& account : accounts)
        names.push_back(CString(account.name));
    return true;
}

CString CSimpleMAPI::GetDefaultProfile()
{
    std::vector<CString> names;
    // Serves as a check that the accounts can still be read; the name returned is the one Load
    // noted, not the first of this new list.
    if (!GetProfiles(names))
        return CString();
    return m_strDefaultProfile;
}
