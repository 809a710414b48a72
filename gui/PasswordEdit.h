#pragma once
// CPasswordEdit: a one-line edit that shows one "*" per character and hands out the text as typed. The
// text is the edit's own, masked by its echo mode, so inserting or deleting in the middle, pasting and
// typing over a selection all reach the password. Copying and cutting out of it are refused (the echo
// mode's rule). The owning dialog gives it its object name.
#include <QLineEdit>

class CPasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CPasswordEdit(QWidget* parent = nullptr);

    QString GetPassword() const;
    // Shows the password masked; the caret goes to its end.
    void SetPassword(const QString& password);
};
