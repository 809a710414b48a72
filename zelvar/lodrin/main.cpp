// lodrin: imports security certificates and registers their file type (see Lodrin.h).
#include "gui/GermanQtTexts.h"
#include "zelvar/lodrin/Lodrin.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Registering needs no window: Setup starts lodrin on machines that may have no display at all.
    if (arguments.empty() || (arguments.size() == 1 && arguments.front() == "-unregister"))
        return RunLodrin(arguments);
    UseGermanLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lodrin"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Lodrin"));
    InstallGermanQtTexts();
    return RunLodrin(arguments);
}
