#include "gui/PasswordEdit.h"

CPasswordEdit::CPasswordEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    // One star per character, whatever the style would draw (many draw a dot).
    setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

QString CPasswordEdit::GetPassword() const
{
    return text();
}

void CPasswordEdit::SetPassword(const QString& password)
{
    setText(password);
}
