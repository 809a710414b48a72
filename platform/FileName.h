#pragma once
// File names that the user types or a register holds and that the program joins to a folder of its own:
// such a name must stay one entry of that folder.

#include <string_view>

// True when name (UTF-8) is a single entry name: not empty, not "." or "..", without "/" and without
// control characters (C0, DEL and C1).
bool IsSingleFileName(std::string_view name);
