#include "platform/WipeSecret.h"

#include "platform/CString.h"

#include <sodium.h>

void WipeSecret(std::string& text)
{
    // The whole buffer, also what an earlier, longer content left behind the current end: growing the text
    // up to its capacity never moves it.
    text.resize(text.capacity());
    sodium_memzero(text.data(), text.size());
    text.clear();
}

void WipeSecret(CString& text)
{
    // CString gives no writable access to its text; the object itself is not const, so this may change it.
    WipeSecret(const_cast<std::string&>(text.Str()));
}
