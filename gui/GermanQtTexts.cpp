#include "gui/GermanQtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kGermanLocale = "de_DE.UTF-8";

} // namespace

void UseGermanLocale()
{
    // The C library's locale as the desktop set it, before the time locale below is changed: where the
    // German locale of the C library is not generated, the application's own setlocale(LC_ALL, "") then
    // fails and leaves this one in place instead of falling back to "C".
    std::setlocale(LC_ALL, "");
    // LC_ALL would win over LC_TIME: its value moves to LANG, where every other category still finds it.
    if (const char* all = std::getenv("LC_ALL"); all && *all) {
        const std::string value = all;
        setenv("LANG", value.c_str(), 1);
        unsetenv("LC_ALL");
    }
    setenv("LC_TIME", kGermanLocale, 1);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

bool InstallGermanQtTexts()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
