#include "kalvor/customers/AngehoerigePage.h"

QWidget* CAngehoerigePage::OnCreate(QWidget* parent)
{
    return CreateNotAvailablePage(parent, "AngehoerigePage", QStringLiteral("Angehörige"));
}
