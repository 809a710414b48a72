/*
 * Joins the problem and its consequence, parted by a blank line, into one critical message box
 * that blocks until closed.
 */
#include "kalvor/shell/SettingsNotSavedBox.h"

#include <QMessageBox>

void ShowSettingsNotSaved(QWidget* parent, const CString& problem, const QString& consequence)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Fehler"),
                    QString::fromStdString(problem.Str()) + QStringLiteral("\n\n") + consequence, QMessageBox::Ok,
                    parent);
    box.setObjectName("settingsNotSavedBox");
    box.exec();
}
