#pragma once
// Folders offered to the office's workstations as network shares of the local file server: the shares
// that a user may define himself ("usershares"), managed through the server's `net` tool. Without the
// tool (no file server installed) nothing can be shared and every call answers false.
//
// The tool runs from an argument vector, never through a shell: a folder, a name or a remark with blanks
// or quotes stays one argument and cannot change what runs.

#include <string>

namespace UserShare {

// The file server's management tool, looked up in PATH when it is run.
inline constexpr const char* kTool = "net";

// True when the tool can be found in PATH.
bool IsAvailable();

// Shares folder as name with the remark. Only the members of group get access, with full rights; guests
// get none. False with a German reason in error when the tool is missing or refuses.
bool Add(const std::string& name, const std::string& folder, const std::string& remark, const std::string& group,
         std::string* error);

// Removes the share of that name. False with a German reason when the tool is missing or refuses (also
// when there is no such share).
bool Delete(const std::string& name, std::string* error);

}  // namespace UserShare
