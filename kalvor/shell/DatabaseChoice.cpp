#include "kalvor/shell/DatabaseChoice.h"

#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/DatenbankWahlDlg.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/VerbindenDlg.h"

namespace {

enum AskMode { kAsk = 0, kLocal = 1, kNetwork = 2 };

void SetConnection(int networkMode, const CString& dsn, const CString& user, const CString& password)
{
    g_bNetworkMode = networkMode;
    SetConnectDsn(dsn);
    SetConnectUser(user);
    SetConnectPassword(password);
}

void UseLocalDatabase()
{
    SetConnection(0, GetDatabaseServer(), GetDatabaseUser(), GetDatabasePassword());
}

}  // namespace

bool ChooseDatabase(QWidget* parent)
{
    const bool networkAllowed = theSettings.Remote.Enable != 0;
    int askMode = theSettings.Common.AskMode;

    if (networkAllowed && askMode == kAsk) {
        CDatenbankWahlDlg choice(parent);
        if (choice.exec() != QDialog::Accepted)
            return false;
        askMode = choice.m_nChoice == 1 ? kNetwork : kLocal;
    }

    if (!networkAllowed || askMode != kNetwork) {
        UseLocalDatabase();
        return true;
    }

    if (theSettings.Common.MainDb == 0) {
        SetConnection(1, kLocalCopyDsn, GetRemoteUser(), GetRemotePassword());
        return true;
    }

    CVerbindenDlg connect(parent);
    connect.m_strRemotePath = GetRemoteDatabase();
    connect.m_bOfferLocal = true;
    if (connect.exec() != QDialog::Accepted)
        return false;
    // An empty drive: the master could not be reached and the user chose to work locally. Nothing of the
    // network may stay behind then, or the program would treat the local database as a field copy.
    if (connect.m_strDrive.IsEmpty())
        UseLocalDatabase();
    else
        SetConnection(1, kRemoteDsn, GetRemoteUser(), GetRemotePassword());
    return true;
}
