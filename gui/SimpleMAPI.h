#pragma once
// CSimpleMAPI: the program's e-mail sender. A window that writes e-mail owns one object: it loads the
// mail layer (Load), logs on with the MAPI profile and password of the settings (Logon), collects the
// recipients (ClearRecipients, AddRecipient) and hands the message to the mail form (SendMail), where the
// user sees, edits and sends it. The windows decide from the setting MAPI\Enable whether to use it at all.
//
// The message leaves through the mail transport that the program installs with SetMailTransport. Until
// one is installed, mail is not set up on this computer: Load fails, and the windows keep their "EMail"
// buttons disabled and say why. No mail profiles are known, so GetProfiles lists none.
//
// Recipients are plain addresses, kept as "SMTP:" + address, with the display name given or, without
// one, that same text.
#include "platform/CString.h"

#include <functional>
#include <vector>

class QWidget;

struct SMailRecipient {
    CString name;
    CString address; // "SMTP:" + the e-mail address
};

struct SMailMessage {
    CString subject;
    CString text;
    std::vector<SMailRecipient> recipients;
    bool showDialog = true;   // the user writes and sends the message in the mail form
    bool readReceipt = false;
};

// Hands the message to the mail form over parent (may be null); true when it was sent.
using MailTransport = std::function<bool(QWidget* parent, const SMailMessage& message)>;

// Installs the program's mail transport; an empty function removes it.
void SetMailTransport(MailTransport transport);
bool HasMailTransport();

class CSimpleMAPI {
public:
    CSimpleMAPI();
    virtual ~CSimpleMAPI();
    CSimpleMAPI(const CSimpleMAPI&) = delete;
    CSimpleMAPI& operator=(const CSimpleMAPI&) = delete;

    // Releases what an earlier load held, then loads the mail layer: true when mail is set up.
    bool Load();
    // Logs off and forgets the recipients; the object is as new afterwards.
    void Unload();
    bool IsLoaded() const { return m_bLoaded; }

    // Opens a session; only when loaded. True on success.
    bool Logon(QWidget* parent, const CString& profile, const CString& password);
    // Ends the session, if any.
    void Logoff(QWidget* parent = nullptr);

    // Appends a recipient; false when not loaded.
    bool AddRecipient(const CString& name, const CString& address);
    void ClearRecipients();
    const std::vector<SMailRecipient>& Recipients() const { return m_recipients; }

    // Sends to the recipient list (which stays as it is); only when loaded and logged on. True when the
    // message was sent; false also when the user cancelled the form.
    bool SendMail(QWidget* parent, const CString& subject, const CString& text, bool showDialog, bool readReceipt);

    // The mail profiles: empties the list and fills in every known one. False when not loaded.
    bool GetProfiles(std::vector<CString>& names);
    // The default profile's name; empty when there is none.
    CString GetDefaultProfile();

private:
    bool m_bLoaded = false;
    bool m_bSession = false;
    std::vector<SMailRecipient> m_recipients;
    CString m_strDefaultProfile;
};
