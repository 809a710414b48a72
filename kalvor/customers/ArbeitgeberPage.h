#pragma once
// CArbeitgeberPage: the tab "Arbeitgeber" of the customer window, the customer's employer. Its function
// is still to come; until then the page says so, has no input and saves nothing, but it already takes
// the ids and answers the tab control and the document as the employer page will.
//
// Object name of the window: "ArbeitgeberPage".
#include "kalvor/customers/KundenPage.h"

class CArbeitgeberPage : public CKundenPage {
public:
    // Given by the tab control before the window is made; the employer id is read back after a save.
    int m_nKdId = -1;
    int m_nAgId = -1;

    // Whether the page may be left or the customer window closed; true, since there is nothing to check.
    bool CheckArbeitgeberEingabe() { return true; }
    // Saves the employer; nothing to save yet.
    void SaveArbeitgeber() {}

protected:
    QWidget* OnCreate(QWidget* parent) override;
};
