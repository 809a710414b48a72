#pragma once
// Small parts of the contract dialogs' forms, each with the object name the tests find it by.
#include <QString>

class CNumberEdit;
class QCheckBox;
class QWidget;

QCheckBox* NewCheck(QWidget* parent, const QString& text, const QString& name);
// An amount field, its figures to the right.
CNumberEdit* NewAmount(QWidget* parent, const char* name);
