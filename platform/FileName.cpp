/*
 * Rejects the special whole names first, then scans the bytes once for separators and control
 * characters.
 */
#include "platform/FileName.h"

bool IsSingleFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare below 0x20.
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c < 0x20 || c == 0x7f)
            return false;
        // U+0080 to U+009F, the C1 controls, as UTF-8.
        if (c == 0xc2 && i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xe0) == 0x80)
            return false;
    }
    return true;
}
