#pragma once
// CKundeninfoPage: the list of outgoing letters and faxes (Kundeninfo). In the customer window it is the
// tab "Kundeninfo" with the entries of that customer (mode 1); the outgoing-mail book shows all entries
// with it (any other mode), taking it from the window registry as kKundeninfoPage.
//
// An entry belongs to a customer by his customer number. A customer without a number (or one that is
// gone) therefore has no entries of his own: his list is empty, it never shows the entries that belong
// to nobody.
//
// The list opens sorted by the day of going out; a click on the header of "Postausgang", "Stichwort",
// "Firma" or "Nachname" sorts by that column, a second click the other way round. After a new entry or a
// deletion the list is read again and an ascending order is restored. "Neu ..." and a double click on a
// row open the entry dialog; "Löschen" deletes the row last clicked, without asking.
//
// Object names: the window "KundeninfoPage", its grid "kundeninfo", the buttons "neu" and "loeschen".
#include "kalvor/shell/KundenPage.h"

class CFlexGrid;
class QPushButton;

class CKundeninfoPage : public CKundenPage {
public:
    // Given before the window is made: the customer, and 1 for the list of that customer alone.
    int m_nKdId = -1;
    int m_nMode = -1;

    // For a host outside the customer window: the same two values.
    void SetKunde(int kdId, int mode) override
    {
        m_nKdId = kdId;
        m_nMode = mode;
    }

    // Reads the entries into the grid.
    void FillKundeninfo();

protected:
    QWidget* OnCreate(QWidget* parent) override;
    void OnInitDialog() override;
    void OnDestroy() override;

private:
    void OnClick();
    void OnDblClick();
    void OnNeu();
    void OnLoeschen();
    // After a refill: the ascending order of the column that had it, if any.
    void Resort();
    // The entry key of the selected row; 0 when none.
    int SelectedKdIn() const;

    CFlexGrid* m_grid = nullptr;
    QPushButton* m_neu = nullptr;
    QPushButton* m_loeschen = nullptr;
};
