#include "kalvor/customers/KundeninfoPage.h"

QWidget* CKundeninfoPage::OnCreate(QWidget* parent)
{
    return CreateNotAvailablePage(parent, "KundeninfoPage", QStringLiteral("Kundeninfo"));
}
