/*
 * Lays out five company text fields in a form grid and copies them to and from SFirmendaten,
 * keeping neither the address id nor the kind between calls.
 */
#include "kalvor/addresses/FirmenFelderPanel.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {

std::string FieldText(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

} // namespace

CFirmenFelderPanel::CFirmenFelderPanel(QWidget* parent)
    : QWidget(parent)
    , m_form(CFormGrid::On(this))
{
    // The fields sit in the host's frame as if laid out there directly: no margin of the panel's own.
    m_form.Layout()->setContentsMargins(0, 0, 0, 0);
    m_firma1 = NewEdit(this, "firma1");
    m_firma2 = NewEdit(this, "firma2");
    m_telefon = NewEdit(this, "telefon");
    m_fax = NewEdit(this, "fax");
    m_email = NewEdit(this, "email");
    m_form.AddRow(QStringLiteral("Firma1"), m_firma1);
    m_form.AddRow(QStringLiteral("Firma2"), m_firma2);
    m_form.AddRow(QStringLiteral("Telefon"), m_telefon);
    m_form.AddRow(QStringLiteral("Fax"), m_fax);
    m_form.AddRow(QStringLiteral("email:"), m_email);
}

// setText does not emit textEdited, so a host that listens to that signal hears the user's typing
// and not this call.
void CFirmenFelderPanel::ShowFirma(const SFirmendaten& firma)
{
    m_firma1->setText(ToQ(firma.firma1));
    m_firma2->setText(ToQ(firma.firma2));
    m_telefon->setText(ToQ(firma.telefon));
    m_fax->setText(ToQ(firma.fax));
    m_email->setText(ToQ(firma.email));
}

SFirmendaten CFirmenFelderPanel::Firma(int id, int vgkz) const
{
    // The values follow the member order of SFirmendaten. The five texts have the same type, so
    // two swapped ones would still compile and put, say, the fax in place of the phone.
    return SFirmendaten{FieldText(m_firma1), FieldText(m_firma2), FieldText(m_telefon), FieldText(m_fax), FieldText(m_email), id, vgkz};
}

void CFirmenFelderPanel::AddRow(QLabel* caption, QWidget* field)
{
    m_form.AddRow(caption, field);
}
