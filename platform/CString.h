#pragma once
// CString: the text type of the programs' windows and dialogs, reduced to what the library's interfaces use.
// Texts are UTF-8 (the ANSI code page on Linux); positions and lengths are byte counts.

#include <compare>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* text);          // a null pointer gives the empty text
    CString(const char* text, int length);
    CString(const std::string& text);
    CString(std::string&& text) noexcept;

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    // The zero-terminated text; valid until the object changes.
    operator const char*() const { return m_text.c_str(); }
    const char* GetString() const { return m_text.c_str(); }
    const std::string& Str() const { return m_text; }

    // ASCII letters and ä ö ü become upper case (TextCase); the length stays.
    void MakeUpper();

    // Remove leading (trailing) characters that occur in the set; without a set, white space.
    void TrimLeft(const char* set);
    void TrimRight(const char* set);
    void TrimLeft();
    void TrimRight();

    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend CString operator+(const CString& a, char b);

    // Byte-wise comparison, case-sensitive (as strcmp).
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b)
    {
        return a.m_text.compare(b.m_text) <=> 0;
    }
    friend std::strong_ordering operator<=>(const CString& a, const char* b)
    {
        return a.m_text.compare(b ? b : "") <=> 0;
    }

private:
    std::string m_text;
};
