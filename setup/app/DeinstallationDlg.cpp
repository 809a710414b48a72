#include "setup/app/DeinstallationDlg.h"

#include "setup/app/SetupWizard.h"

#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

CDeinstallationDlg::CDeinstallationDlg(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("deinstallationSeite");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Kalvor entfernen"), this));
    layout->addStretch();
}

void CDeinstallationDlg::Uninstall()
{
    QMessageBox::information(this, QStringLiteral("Kalvor Setup"),
                             QStringLiteral("Diese Funktion ist noch nicht verfügbar."));
    if (g_pSetupDlg)
        g_pSetupDlg->EnableNext(true);
}
