#include "gui/NumberEdit.h"

#include "platform/Amount.h"

CNumberEdit::CNumberEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Made before any connection of the owning dialog: the text is tidy when its own handlers read it.
    connect(this, &QLineEdit::editingFinished, this, &CNumberEdit::Reformat);
}

void CNumberEdit::Reformat()
{
    // Only a text that stands for exactly the amount it is then shown as: "25.000" becomes "25.000,00",
    // while "10,125" (more decimals than shown) and every refused text stay as typed for the save's check.
    double typed = 0;
    if (ReadAmount(text().toStdString(), &typed) != EAmountRead::Ok)
        return;
    const std::string shown = FormatAmount(typed, m_precision);
    double read = 0;
    if (ReadAmount(shown, &read) != EAmountRead::Ok || read != typed)
        return;
    const QString tidy = QString::fromStdString(shown);
    if (tidy != text())
        setText(tidy);
}
