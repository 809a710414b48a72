#pragma once
// Overwriting a secret (a password, a connection text holding one) in its own memory before the text is
// emptied. Assigning a new text of zeros does not do it: the old buffer of a long text is freed unchanged,
// and a short one is replaced inside the object only by chance of the library's layout. These overwrite
// the bytes where they lie, in a way the compiler may not leave out, and then empty the text.

#include <cstddef>
#include <string>

class CString;

void WipeSecret(std::string& text);
void WipeSecret(CString& text);
