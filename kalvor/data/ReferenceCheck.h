#pragma once
// The check before a delete, or before a second row where one is allowed, whether any row refers to a
// key. It must see every row, also those the user's rights views hide: a product deleted under a contract
// that the user cannot read would leave that contract without its product.
#include "kalvor/data/AppDatabase.h"

#include <string>

// Whether a row of table matches where, counting the rows the user's rights hide (the rights layer's
// SelectTest). That test answers "yes" when it cannot be made; the same question through the user's
// views then tells a failed read from a row. 0 with *found; else the failed read's code, with *found
// true (a reference may exist).
short AnyRowAtAll(CAppDatabase& db, const char* table, const char* column, const std::string& where, bool* found);
