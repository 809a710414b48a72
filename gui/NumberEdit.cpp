#include "gui/NumberEdit.h"

CNumberEdit::CNumberEdit(QWidget* parent)
    : QLineEdit(parent)
{
}
