#pragma once
// The order of version texts as Debian's package tools see it: an optional epoch before ":", the upstream
// version, an optional revision after the last "-"; digit runs compare as numbers, so "1.10" is newer than
// "1.9" and "1.0" equals "1.00", and "~" sorts before everything, even the end. A text that is no number
// at all still gets a place instead of reading as 0.

#include "platform/CString.h"

// Below 0 when a is older than b, 0 when both name the same version, above 0 when a is newer.
int CompareVersions(const CString& a, const CString& b);
