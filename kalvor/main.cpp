// Kalvor: the office program of the insurance broker.
#include "gui/GermanQtTexts.h"
#include "gui/QtText.h"
#include "kalvor/contracts/ContractCommands.h"
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/documents/DocumentCommands.h"
#include "kalvor/personal/PersonalCommands.h"
#include "kalvor/refdata/RefdataCommands.h"
#include "kalvor/shell/ConnectionLoss.h"
#include "kalvor/shell/FehlerDlg.h"
#include "kalvor/shell/KalvorApp.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Set before the QApplication exists, so that the application object already starts under this
    // locale.
    UseGermanLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvor"));
    // The caption of the program's questions and notices.
    QGuiApplication::setApplicationDisplayName(ToQ(LoadStr(kTextAppTitle)));
    InstallGermanQtTexts();
    InstallErrorBox();
    InstallConnectionLossBox();
    RegisterCustomerParts();
    RegisterRefdataParts();
    RegisterDocumentParts();
    RegisterContractParts();
    RegisterPersonalParts();

    QStringList arguments = QApplication::arguments();
    // Qt puts the program's own name first in the list; InitInstance gets only what follows it.
    // removeFirst needs a list that is not empty.
    if (!arguments.isEmpty())
        arguments.removeFirst();
    // The event loop runs only after a successful start. ExitInstance runs either way and gives
    // the exit code; what exec() returns is not used.
    if (theApp.InitInstance(arguments))
        app.exec();
    return theApp.ExitInstance();
}
