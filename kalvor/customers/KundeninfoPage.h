#pragma once
// CKundeninfoPage: the outgoing-mail list; in the customer window the tab "Kundeninfo" with the
// customer's entries (mode 1). Its function is still to come; until then the page says so.
//
// Object name of the window: "KundeninfoPage".
#include "kalvor/customers/KundenPage.h"

class CKundeninfoPage : public CKundenPage {
public:
    // Given before the window is made: the customer, and 1 for the list of that customer alone.
    int m_nKdId = -1;
    int m_nMode = -1;

protected:
    QWidget* OnCreate(QWidget* parent) override;
};
