/*
 * Builds, trims and joins byte strings held in one std::string. Null pointers are turned into
 * empty text before they reach it, since std::string must not be given one. The joining operators
 * that take a pointer or a character copy the left side and append through +=, so the null check
 * there serves them too.
 */
#include "platform/CString.h"

#include "platform/TextCase.h"

#include <utility>

namespace {
constexpr const char* kWhiteSpace = " \t\r\n\v\f";
}

CString::CString(const char* text) : m_text(text ? text : "") {}

// A length of zero or less gives the empty text; otherwise exactly that many bytes must be
// readable, as no terminator is looked for.
CString::CString(const char* text, int length)
    : m_text(text && length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string())
{
}

CString::CString(const std::string& text) : m_text(text) {}

CString::CString(std::string&& text) noexcept : m_text(std::move(text)) {}

void CString::MakeUpper()
{
    TextCase::MakeUpper(m_text);
}

void CString::TrimLeft(const char* set)
{
    const std::size_t first = m_text.find_first_not_of(set ? set : "");
    m_text.erase(0, first); // npos erases everything: the whole text consisted of set characters
}

void CString::TrimRight(const char* set)
{
    const std::size_t last = m_text.find_last_not_of(set ? set : "");
    // "ab  " has its last kept byte at 1, so erasing starts at 2; text made only of set characters
    // is erased from 0.
    m_text.erase(last == std::string::npos ? 0 : last + 1);
}

void CString::TrimLeft()
{
    TrimLeft(kWhiteSpace);
}

void CString::TrimRight()
{
    TrimRight(kWhiteSpace);
}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    if (text)
        m_text += text;
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_text += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.m_text + b.m_text);
}

CString operator+(const CString& a, const char* b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const char* a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, char b)
{
    CString result(a);
    result += b;
    return result;
}
