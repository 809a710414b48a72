#include "setup/app/KontoerstellungDlg.h"

#include <QLabel>
#include <QVBoxLayout>

CKontoerstellungDlg::CKontoerstellungDlg(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Diese Funktion ist noch nicht verfügbar."), this));
    layout->addStretch();
}

int CKontoerstellungDlg::AdministratorExists()
{
    return 0;
}

bool CKontoerstellungDlg::CreateAdministrator()
{
    return true;
}
