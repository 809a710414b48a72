#pragma once
// Settings of the installation that are no texts of the sources' layout.

#include "platform/CString.h"

// The password Setup connects to the installation's database with, and which Zelvar's profile gets: empty
// for the prepared database (it has none); the office role's while the wizard installs on the office's
// database (taken from the settings the office's master wrote), until the installation has ended. The
// office role's password is kept here and nowhere else; ForgetDatabasePassword wipes it.
extern CString g_strDbPassword;

// Overwrites the password's bytes and empties it: the installation needs it no more.
void ForgetDatabasePassword();
