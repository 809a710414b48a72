#include "kalvor/domain/LebenVariante.h"

namespace {

// Whether name begins with prefix (upper-case ASCII), whatever the case of its letters.
bool BeginsWith(const std::string& name, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i == name.size())
            return false;
        char c = name[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

int LebenVarianteOf(const std::string& produkt)
{
    if (BeginsWith(produkt, "RISIKO"))
        return 2;
    if (BeginsWith(produkt, "RENTE"))
        return 3;
    return 1;
}
