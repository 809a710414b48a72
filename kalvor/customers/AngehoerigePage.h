#pragma once
// CAngehoerigePage: the tab "Angehörige" of the customer window, the customer's partner and children.
// Its function is still to come; until then the page says so and saves nothing, but it already takes
// the ids as the relatives page will, and the tab control reads its relatives id back after each visit.
//
// Object name of the window: "AngehoerigePage".
#include "kalvor/customers/KundenPage.h"

class CAngehoerigePage : public CKundenPage {
public:
    // Given by the tab control before the window is made; the relatives id is read back after a visit.
    int m_nPid = -1;
    int m_nAnId = -1;
    int m_nKdId = -1;

protected:
    QWidget* OnCreate(QWidget* parent) override;
};
