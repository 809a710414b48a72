#pragma once
// CSimpleMAPI: the program's e-mail sender. A window that writes e-mail owns one object: it loads the
// mail layer (Load), logs on with the MAPI profile and password of the settings (Logon), collects the
// recipients (ClearRecipients, AddRecipient) and hands the message to the mail form (SendMail), where the
// user sees, edits and sends it. The windows decide from the setting MAPI\Enable whether to use it at all.
//
// A profile is a mail account of the installation (platform/MailAccounts): Load succeeds when at least one
// is set up, and the first one is the default profile. Logon only picks the account and keeps the
// password; the server is first reached when a message is sent (over SMTP, 15 s to connect, 60 s for
// the whole sending, under the wait box).
//
// Recipients are plain addresses, kept as "SMTP:" + address, with the display name given or, without
// one, that same text.
//
// With the dialog flag the message goes through the mail form (CMailComposeDlg): the user can change the
// recipients, the subject and the text, and a failed sending shows the server's reason there, with
// everything typed kept. Without it the message is sent as it stands, and GetLastError tells why it was
// not.
#include "platform/CString.h"
#include "platform/MailAccounts.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

struct SMailRecipient {
    CString name;
    CString address; // "SMTP:" + the e-mail address
};

struct SMailFile {
    CString path;     // the file sent along
    CString fileName; // the name the recipient sees
};

struct SMailMessage {
    CString subject;
    CString text;
    std::vector<SMailRecipient> recipients;
    std::vector<SMailFile> attachments;
    bool showDialog = true;   // the user writes and sends the message in the mail form
    bool readReceipt = false;
};

// Where the SMTP dialogue of a failed sending goes (the program log), the login masked. Without a sink,
// which is how the layer starts, it is dropped.
void SetMailLog(std::function<void(const std::string& line)> sink);

class CSimpleMAPI {
public:
    CSimpleMAPI();
    virtual ~CSimpleMAPI();
    CSimpleMAPI(const CSimpleMAPI&) = delete;
    CSimpleMAPI& operator=(const CSimpleMAPI&) = delete;

    // Releases what an earlier load held, then reads the mail accounts: true when one is set up.
    bool Load();
    // Logs off and forgets the recipients and attachments; the object is as new afterwards.
    void Unload();
    bool IsLoaded() const { return m_bLoaded; }

    // Picks the account of that name (the default one for an empty name) and keeps the password; only
    // when loaded. Connects to nothing. False when there is no such account.
    bool Logon(QWidget* parent, const CString& profile, const CString& password);
    // Ends the session, if any.
    void Logoff(QWidget* parent = nullptr);

    // Appends a recipient; false when not loaded.
    bool AddRecipient(const CString& name, const CString& address);
    void ClearRecipients();
    const std::vector<SMailRecipient>& Recipients() const { return m_recipients; }
    // Sends the file along with every later message, under the given name (the file's own without one).
    // False when not loaded.
    bool AddAttachment(const CString& path, const CString& fileName = CString());

    // Sends to the recipient list (which stays as it is); only when loaded and logged on. True when the
    // message was sent; false also when the user cancelled the form.
    bool SendMail(QWidget* parent, const CString& subject, const CString& text, bool showDialog, bool readReceipt);
    // Why the last SendMail failed, in German; empty after a sending or a cancelled form.
    CString GetLastError() const { return m_strLastError; }

    // The mail profiles: empties the list and fills in every known one. False when not loaded.
    bool GetProfiles(std::vector<CString>& names);
    // The default profile's name; empty when there is none.
    CString GetDefaultProfile();

private:
    // Sends under the wait box; false with the reason.
    bool Send(QWidget* parent, const SMailMessage& message, std::string& error);

    bool m_bLoaded = false;
    bool m_bSession = false;
    SMailAccount m_account;
    std::string m_password;
    std::vector<SMailRecipient> m_recipients;
    std::vector<SMailFile> m_attachments;
    CString m_strDefaultProfile;
    CString m_strLastError;
};
