#pragma once
// The kind of a life contract, told by its product's name.
#include <string>

// 2 term life when the name begins with "Risiko", 3 annuity when it begins with "Rente", else 1 endowment
// (case does not matter).
int LebenVarianteOf(const std::string& produkt);
