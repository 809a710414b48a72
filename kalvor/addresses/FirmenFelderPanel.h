#pragma once
// CFirmenFelderPanel: a company's names and how to reach it (Firma1, Firma2, Telefon, Fax, email), each
// behind its caption, as the employer page and the company dialog show them. The panel only shows and
// reads the texts; the host window decides when they are stored (on leaving the page, on leaving a
// field), so it reaches the edits for its own focus handling.
//
// Object names: "firma1", "firma2", "telefon", "fax", "email".
#include "gui/FormGrid.h"
#include "kalvor/data/FirmenService.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;

class CFirmenFelderPanel : public QWidget {
    Q_OBJECT
public:
    explicit CFirmenFelderPanel(QWidget* parent = nullptr);

    // The five texts of firma into the fields.
    void ShowFirma(const SFirmendaten& firma);
    // The five texts as shown, with the address id and kind the host keeps.
    SFirmendaten Firma(int id, int vgkz) const;

    // A further caption and field under the five, in the same columns (the insurers' VGKZ).
    void AddRow(QLabel* caption, QWidget* field);

    QLineEdit* Firma1() const { return m_firma1; }
    QLineEdit* Firma2() const { return m_firma2; }
    // The two names, and the three ways to reach the company.
    std::array<QLineEdit*, 2> NameEdits() const { return {m_firma1, m_firma2}; }
    std::array<QLineEdit*, 3> DetailEdits() const { return {m_telefon, m_fax, m_email}; }

private:
    CFormGrid m_form;
    QLineEdit* m_firma1;
    QLineEdit* m_firma2;
    QLineEdit* m_telefon;
    QLineEdit* m_fax;
    QLineEdit* m_email;
};
