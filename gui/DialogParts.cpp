#include "gui/DialogParts.h"

#include "gui/DateField.h"
#include "gui/NumberEdit.h"
#include "gui/PasswordEdit.h"
#include "gui/QtText.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLineEdit* NewEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

CPasswordEdit* NewPasswordEdit(QWidget* parent, const char* name)
{
    auto* edit = new CPasswordEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* NewButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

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

CDateField* NewDateField(QWidget* parent, const QString& name)
{
    auto* field = new CDateField(parent);
    field->setObjectName(name);
    return field;
}

QComboBox* NewChoiceList(QWidget* parent, const char* name, const QStringList& entries)
{
    auto* list = NewCombo<QComboBox>(parent, name);
    list->addItems(entries);
    list->setCurrentIndex(-1);
    return list;
}

QLabel* NewLabel(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QLabel* NewNamedLabel(QWidget* parent, const QString& text, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

int Ask(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& text,
        QMessageBox::StandardButtons buttons)
{
    // The program's own name is the caption of its questions: each program sets it at start.
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, buttons, parent);
    box.setObjectName(objectName);
    return box.exec();
}

bool AskJaNein(QWidget* parent, const char* objectName, const QString& caption, const QString& text,
               QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(objectName);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nein"));
    return box.exec() == QMessageBox::Yes;
}

void ShowNotice(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& caption,
                const QString& text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(objectName);
    box.exec();
}
