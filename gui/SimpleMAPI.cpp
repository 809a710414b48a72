#include "gui/SimpleMAPI.h"

#include <utility>

namespace {

MailTransport& Transport()
{
    static MailTransport transport;
    return transport;
}

} // namespace

void SetMailTransport(MailTransport transport)
{
    Transport() = std::move(transport);
}

bool HasMailTransport()
{
    return static_cast<bool>(Transport());
}

CSimpleMAPI::CSimpleMAPI()
{
    Unload();
}

CSimpleMAPI::~CSimpleMAPI()
{
    Unload();
}

bool CSimpleMAPI::Load()
{
    Unload();
    m_bLoaded = HasMailTransport();
    return m_bLoaded;
}

void CSimpleMAPI::Unload()
{
    if (m_bSession)
        Logoff();
    m_recipients.clear();
    m_strDefaultProfile = CString();
    m_bLoaded = false;
}

bool CSimpleMAPI::Logon(QWidget*, const CString&, const CString&)
{
    if (!m_bLoaded)
        return false;
    m_bSession = true;
    return true;
}

void CSimpleMAPI::Logoff(QWidget*)
{
    m_bSession = false;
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

bool CSimpleMAPI::SendMail(QWidget* parent, const CString& subject, const CString& text, bool showDialog,
                           bool readReceipt)
{
    if (!m_bLoaded || !m_bSession || !Transport())
        return false;
    return Transport()(parent, SMailMessage{subject, text, m_recipients, showDialog, readReceipt});
}

bool CSimpleMAPI::GetProfiles(std::vector<CString>& names)
{
    if (!m_bLoaded)
        return false;
    names.clear();
    return true;
}

CString CSimpleMAPI::GetDefaultProfile()
{
    std::vector<CString> names;
    if (!GetProfiles(names))
        return CString();
    return m_strDefaultProfile;
}
