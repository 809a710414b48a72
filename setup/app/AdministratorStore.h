#pragma once
// The statements on the first administrator account: whether one exists, and making it.
#include "platform/CString.h"

class CSQLErrorInfo;
class ISQLDatabase;

// What the first administrator is made of. An empty salutation, first name or suffix is stored as NULL.
struct AdministratorEntries {
    CString strAnrede;
    CString strVorname;
    CString strZusatz;
    CString strNachname;
    CString strPassword; // as typed; only its stored login form reaches the database
    // The first login makes him choose a password of his own (a generated one-time password).
    bool bMustChangePassword = false;
};

// Whether the open database has a user in the administrators group (GID 1).
bool HasAdministrator(ISQLDatabase& database);

// Makes the administrator on the open database in one transaction: his person in persadr, his row in
// Sys_Users in the administrators group (GID 1) with the stored login form of the password, and on every
// watched table the rights rows of the administrators group. On failure everything is rolled back, error
// (when given) describes the failure and the result is false; pid (when given) gets the new person's key.
// The connection is left in transaction mode 1 and stays open.
bool CreateAdministratorAccount(ISQLDatabase& database, const AdministratorEntries& entries,
                                CSQLErrorInfo* error = nullptr, long* pid = nullptr);
