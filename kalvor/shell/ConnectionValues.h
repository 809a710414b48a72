#pragma once
// The connection values of the run: the data source, user and password that the login connects with,
// chosen by the start from the settings, and whether they name a network database. The password is
// held in the stored form of dblib/StoredPassword and turned back only when it is handed to a connect.

#include "platform/CString.h"

// The data source names of the two network databases: the master reached over the network and the
// field copy kept on a laptop. Any other name is a local data source.
inline constexpr const char* kRemoteDsn = "KALV_REMOTE";
inline constexpr const char* kLocalCopyDsn = "KALV_LOCAL";

void SetConnectDsn(const CString& dsn);
void SetConnectUser(const CString& user);
// Keeps EncodeStoredPassword(plain).
void SetConnectPassword(const CString& plain);

CString GetDsnName();
CString GetConnectUser();
// The plain password.
CString GetConnectPassword();

// 1 when the connection values name "KALV_REMOTE" or "KALV_LOCAL", 0 for the local data source; only the
// data source name tells master and field copy apart.
extern int g_bNetworkMode;

// The logged-in user's person (Persadr.pid), recorded by the login; -1 before a login.
extern int g_nLoggedInPid;
