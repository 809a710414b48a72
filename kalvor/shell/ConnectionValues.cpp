/*
 * Keeps one process-wide set of connection values in file-local strings. Each setter replaces one
 * value only, so code that switches databases must set all three and g_bNetworkMode, or the next
 * connect mixes two logins.
 */
#include "kalvor/shell/ConnectionValues.h"

#include "dblib/StoredPassword.h"

int g_bNetworkMode = 0;
int g_nLoggedInPid = -1;

namespace {

CString g_strConnectDsn;
CString g_strConnectUser;
CString g_strConnectPassword; // stored form

}  // namespace

void SetConnectDsn(const CString& dsn)
{
    g_strConnectDsn = dsn;
}

void SetConnectUser(const CString& user)
{
    g_strConnectUser = user;
}

void SetConnectPassword(const CString& plain)
{
    g_strConnectPassword = EncodeStoredPassword(plain);
}

CString GetDsnName()
{
    return g_strConnectDsn;
}

CString GetConnectUser()
{
    return g_strConnectUser;
}

CString GetConnectPassword()
{
    return DecodeStoredPassword(g_strConnectPassword);
}
