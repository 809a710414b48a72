#include "kalvor/shell/ConnectionLoss.h"

#include "dblib/DataSources.h"
#include "dblib/DatabaseErrorText.h"
#include "dblib/SQLErrorInfo.h"
#include "gui/WindowClose.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/ConnectionValues.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

std::function<void()> g_end;
std::function<void()> g_restore;
bool g_boxPending = false;

// The server as the data source of the login names it: host and port for a server, the file for the
// embedded engine, the data source's name in any case.
QString ServerText()
{
    const std::string dsn = GetDsnName().Str();
    const QString host = QString::fromStdString(GetDataSourceValue(dsn, "Servername"));
    const QString port = QString::fromStdString(GetDataSourceValue(dsn, "Port"));
    const QString file = QString::fromStdString(GetDataSourceValue(dsn, "Database"));
    QString where = !host.isEmpty() ? host + (port.isEmpty() ? QString() : QStringLiteral(":") + port) : file;
    const QString source = QStringLiteral("Datenquelle ") + QString::fromStdString(dsn);
    return where.isEmpty() ? source : where + QStringLiteral(" (") + source + QStringLiteral(")");
}

void EndProgram()
{
    if (g_end) {
        g_end();
        return;
    }
    // Leaves every event loop, a modal one included; the start's caller then runs the shut-down.
    QCoreApplication::exit(0);
}

void RunBox()
{
    CSQLErrorInfo record = theDatabase.LinkLostRecord();
    bool reconnectFailed = false;
    for (;;) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Verbindung getrennt"),
                        ConnectionLossText(record, reconnectFailed), QMessageBox::NoButton, nullptr);
        box.setObjectName("verbindungVerlorenBox");
        QPushButton* again = box.addButton(QStringLiteral("Erneut verbinden"), QMessageBox::AcceptRole);
        again->setObjectName("erneutVerbinden");
        QPushButton* end = box.addButton(QStringLiteral("Kalvor beenden"), QMessageBox::DestructiveRole);
        end->setObjectName("beenden");
        box.setDefaultButton(again);
        // Escape or closing the box tries again: ending the program takes the button.
        box.setEscapeButton(again);
        // A window that closes meanwhile must not answer it: only the user can end the program here.
        KeepForItsUser(&box);
        box.exec();
        if (box.clickedButton() == end) {
            g_boxPending = false;
            EndProgram();
            return;
        }
        if (theDatabase.Reconnect() == kResultOk) {
            if (g_restore)
                g_restore();
            // Lost again while restoring: this box goes on asking.
            if (theDatabase.LinkLost()) {
                record = theDatabase.LinkLostRecord();
                reconnectFailed = true;
                continue;
            }
            g_boxPending = false;
            emit AppEvents().Wiederverbunden();
            return;
        }
        theDatabase.LoadDiagnostics(&record);
        reconnectFailed = true;
    }
}

void OnLinkLost()
{
    if (g_boxPending)
        return;
    g_boxPending = true;
    // Shown once the call that found the loss has returned: the window that made it goes on with what it
    // has, and the reconnect does not happen under its feet.
    QTimer::singleShot(0, qApp, &RunBox);
}

} // namespace

void InstallConnectionLossBox()
{
    theDatabase.SetLinkLostHandler(&OnLinkLost);
}

bool ConnectionLost()
{
    return theDatabase.LinkLost();
}

QString ConnectionLossText(const CSQLErrorInfo& record, bool reconnectFailed)
{
    QString text = reconnectFailed ? QStringLiteral("Es konnte keine Verbindung zur Datenbank hergestellt werden. ")
                                   : QStringLiteral("Die Verbindung zur Datenbank wurde getrennt.");
    text += QStringLiteral("\n\nServer: ") + ServerText();
    // The driver's own lines, often English, go into the log; the user reads their German sentence.
    text += QStringLiteral("\n\n") + QString::fromStdString(DatabaseErrorSentence(record.text));
    if (IsLogFileOpen()) // a closed log would put its own failure into the error record
        WriteLogLine("Verbindung zur Datenbank: %s", record.text.c_str());
    text += QStringLiteral("\n\nOhne die Verbindung kann Kalvor keine Daten lesen oder speichern. Was noch nicht "
                           "gespeichert ist, geht beim Beenden verloren.");
    return text;
}

void SetReconnectRestore(std::function<void()> restore)
{
    g_restore = std::move(restore);
}

void SetConnectionLossEnd(std::function<void()> end)
{
    g_end = std::move(end);
}
