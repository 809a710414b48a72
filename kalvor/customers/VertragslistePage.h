#pragma once
// CVertragslistePage: the tab "Verträge" of the customer window (registered as kVertraegePage) until
// the contracts part of the program registers its contract page: the customer's contracts
// (Vertragsdaten) as a list to read, one row per contract with its policy number, insurer, start, end,
// premium and payment interval. It edits nothing.
// A customer who is not saved yet (customer id below 1) has no contracts; a failed read is shown and the
// list stays empty.
//
// Object names: the window "VertragslistePage", its grid "vertraege".
#include "kalvor/shell/KundenPage.h"

class CVertragslistePage : public CKundenPage {
public:
    // Given by the tab control before the window is made.
    int m_nKdId = -1;

    void SetKunde(int kdId, int) override { m_nKdId = kdId; }

protected:
    QWidget* OnCreate(QWidget* parent) override;
};
