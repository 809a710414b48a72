#include "kalvor/customers/ArbeitgeberPage.h"

QWidget* CArbeitgeberPage::OnCreate(QWidget* parent)
{
    return CreateNotAvailablePage(parent, "ArbeitgeberPage", QStringLiteral("Arbeitgeber"));
}
