#pragma once
// Settings of the installation that are no texts of the sources' layout.

#include "platform/CString.h"

// The password of the prepared database that Setup connects with and stores (scrambled) for Kalvor.
// Empty: the embedded database has none.
extern CString g_strDbPassword;
