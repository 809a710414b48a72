// German texts for system error numbers: the errors a user meets have sentences of their own, every other
// known number a German fallback, and numbers the system does not know (database codes) none at all.
#include "platform/SystemMessage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

TEST(SystemMessageTest, ErrorsAUserMeetsAreWordedInGerman)
{
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {ENOENT, "Die Datei oder der Ordner wurde nicht gefunden."},
        {EACCES, "Zugriff verweigert."},
        {EPERM, "Zugriff verweigert."},
        {ENOSPC, "Auf dem Datenträger ist nicht genügend Speicherplatz vorhanden."},
        {EROFS, "Das Dateisystem ist schreibgeschützt."},
        {EMFILE, "Es sind zu viele Dateien geöffnet."},
        {ENFILE, "Es sind zu viele Dateien geöffnet."},
        {EXDEV, "Die Datei kann nicht auf ein anderes Dateisystem verschoben werden."},
        {ECONNREFUSED, "Die Verbindung wurde abgelehnt."},
        {ETIMEDOUT, "Die Zeit für die Verbindung ist abgelaufen."},
        {EADDRINUSE, "Die Adresse wird bereits verwendet."},
        {EWOULDBLOCK, "Die Ressource ist vorübergehend nicht verfügbar."},
        // A known number without a sentence of its own.
        {EDOM, "Systemfehler 33."},
        // No error, and numbers the system does not know: no text rather than "Unknown error".
        {0, ""},
        {-1, ""},
        {-9999, ""},
        {99999, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemMessageText(c.number), c.text) << c.number;
}

TEST(SystemMessageTest, NoNumberGetsTheCLibrarysEnglishText)
{
    for (int number = 1; number < 200; ++number) {
        const char* english = strerrordesc_np(number);
        if (!english)
            continue;
        const std::string text = SystemMessageText(number);
        EXPECT_NE(text, english) << number;
        EXPECT_FALSE(text.empty()) << number;
        EXPECT_EQ(text.back(), '.') << number;
    }
}
