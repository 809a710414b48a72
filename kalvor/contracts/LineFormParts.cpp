/*
 * Creates a check box or a right-aligned number field under a given parent, which then owns it,
 * and sets its object name.
 */
#include "kalvor/contracts/LineFormParts.h"

#include "gui/NumberEdit.h"

#include <QCheckBox>

QCheckBox* NewCheck(QWidget* parent, const QString& text, const QString& name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

CNumberEdit* NewAmount(QWidget* parent, const char* name)
{
    auto* edit = new CNumberEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}
