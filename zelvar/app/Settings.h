#pragma once
// Zelvar's settings below "software\Quorvex\Zelvar" of the machine's registry: ProfilePath (the folder
// of the profiles; the user's home folder when missing), DefaultProfile (empty when missing) and
// DefaultGroup (2 when missing). Texts are stored as they are, an empty one as an empty value.
#include "platform/CString.h"

// Reads the three values into g_strProfilePath, g_strDefaultProfile and g_nDefaultGroup; a missing or
// unreadable value takes its default and is not written back. True, but false when the store refuses
// this account because it is not in the office's group (GetSettingsRefusal says so).
bool LoadSettings();
// Why the last LoadSettings was refused the store, naming the office's group and what the administrator
// does about it; empty when it was not refused.
CString GetSettingsRefusal();
// Writes the three values in that order; false at the first that cannot be written, with problem (when
// given) saying in German which file could not be written and why.
bool SaveSettings(CString* problem = nullptr);

// Whether path is a folder this user may enter.
bool CanEnterFolder(const CString& path);
// Makes path the process's current folder, where the file dialogs open and relative names land; false,
// changing nothing, when it is no folder this user may enter.
bool EnterFolder(const CString& path);
// folder + "/" + file name.
CString JoinPath(const CString& folder, const CString& name);
