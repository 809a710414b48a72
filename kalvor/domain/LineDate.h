#pragma once
// The date of a line's values that holds none.
#include "platform/OleDateTime.h"

// A date or time that holds none (status null): stored as NULL, shown empty.
inline COleDateTime NoLineDate()
{
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    return none;
}
