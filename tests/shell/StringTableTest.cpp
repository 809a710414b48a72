// The program's string table.
#include "kalvor/shell/StringTable.h"

#include <gtest/gtest.h>

namespace {

// Texts are compared to the last blank, including line breaks and double spaces. Id 0 yields the
// same text as 61219, so a failed lookup shows a message instead of an empty string.
TEST(StringTableTest, LoadStrReadsTheStringTable)
{
    EXPECT_EQ(LoadStr(61217), "FEHLER");
    EXPECT_EQ(LoadStr(61220), "Es konnten keine Daten aus der Tabelle gelesen werden: ");
    EXPECT_EQ(LoadStr(61222), "Tabelle konnte nicht gelöscht werden");
    EXPECT_EQ(LoadStr(61234), "Eingegebener Wert muss numerisch und > 0  sein");
    EXPECT_EQ(LoadStr(57600), "Erstellt ein neues Dokument.\nNeu");
    EXPECT_EQ(LoadStr(61219), "Text konnte nicht geladen werden!");
    EXPECT_EQ(LoadStr(0), "Text konnte nicht geladen werden!");
}

} // namespace
