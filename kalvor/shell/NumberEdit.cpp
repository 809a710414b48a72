/*
 * Builds the line edit by handing its parent to QLineEdit.
 */
#include "kalvor/shell/NumberEdit.h"

CNumberEdit::CNumberEdit(QWidget* parent)
    : QLineEdit(parent)
{
}
