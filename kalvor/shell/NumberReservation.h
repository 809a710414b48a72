#pragma once
// The count of customer numbers that the master reserves for a field copy, as the user types it. The
// reservation itself is CustomerNumberData's (ReserveCustomerNumbers, WriteBlockToCopy).
#include "kalvor/data/CustomerNumberData.h"

#include "platform/CString.h"

// The count as typed: blanks around digits only, 0 to kMaxReservedNumbers. False for anything else
// (a sign, letters, nothing).
bool ParseReservationCount(const CString& text, long* count);
