#pragma once
// Windows-style private profile files (".ini"): sections in brackets holding "key=value" lines, read and
// written one value at a time, as Zelvar's connection profiles and Setup's patching of them need.
//
// Reading: section and key names compare case-free (TextCase), surrounding blanks of names and values
// are dropped; lines starting with ";" and lines without "=" are no keys. The first match counts.
// A text is read into a buffer of 1024 bytes with its terminating zero, so at most 1023 bytes come back
// (cut before a split UTF-8 character).
//
// Writing changes only the one value: every other line (other keys, comments, unknown sections) stays as
// it was, and a key keeps its spelling. A missing section is appended at the end, a missing key at the end
// of its section. An existing file is rewritten in place under an exclusive flock on it, so that it keeps the
// owner, group and mode its administrator gave it whoever writes it (a clerk's program cannot make a shared
// profile his own); the whole new content goes to "<file>.journal" first, which readers take for the file
// while it is there, so a crash leaves the old or the new content. Readers take the shared flock. A new file
// is created whole with mode 0660 (owner and office group). Something else than a regular file of its own at
// the name (a link, a pipe, a second name of another file: OpenRegularFile) is neither read, nor written
// through, nor waited for: reading, the file counts as unreadable; writing, it is replaced by a new file
// that holds only the value written. Names or values with a line break, keys with "=" and sections with "]" are
// refused: they would write other keys than the one asked for.

#include "platform/CString.h"

#include <string>
#include <string_view>
#include <vector>

// The text of the key, or defaultText when the file, the section or the key is missing.
CString GetPrivateProfileString(const CString& section, const CString& key, const CString& defaultText,
                                const std::string& file);

// The number at the start of the key's value (optional sign, decimal digits; 0 when there are none), or
// defaultValue when the file, the section or the key is missing.
int GetPrivateProfileInt(const CString& section, const CString& key, int defaultValue, const std::string& file);

// Sets the key's value, creating the file, the section and the key when missing. False when the file
// cannot be read or written, or the names or the value are refused.
bool WritePrivateProfileString(const CString& section, const CString& key, const CString& text,
                               const std::string& file);

// The lines of one profile file, for the functions above.
class CPrivateProfileText {
public:
    void Parse(std::string_view text);
    std::string Serialize() const;

    // Null when the section or the key is missing.
    const std::string* Find(std::string_view section, std::string_view key) const;
    void Set(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Line {
        std::string text;    // the line as it stands in the file, without its line break
        std::string section; // the section it belongs to ("" before the first one)
        std::string key;     // the trimmed key of a key line, else empty
        std::string value;   // the trimmed value of a key line
        bool isHeader = false;
        bool isKey = false;
    };
    std::vector<Line> m_lines;
};
