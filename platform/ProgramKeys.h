#pragma once
// Kalvor's key below the machine scope of the registry (and below a user's own scope for the TraceFile
// value). Kalvor reads and writes its settings there; the installer and the first run of a single-user
// installation write the values it starts with.
inline constexpr const char* kSettingsKey = "software\\Quorvex\\Kalvor";
