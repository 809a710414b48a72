#pragma once
// CMailComposeDlg: the mail form "EMail senden". It shows the recipients ("An", editable: addresses or
// "Name <address>", separated by ";"), the subject, the text and the attached files. "Senden" hands the
// fields to the send function; when that fails the reason appears in the form, which stays open with
// everything typed, so the user can mend the address or try again. "Abbrechen" sends nothing.
//
// Object names: "an", "betreff", "text", "anlagen", "fehler", "senden", "abbrechen".
#include "gui/KalvorDialog.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CMailComposeDlg : public CKalvorDialog {
    Q_OBJECT
public:
    // Sends what the form holds; false with the reason in German.
    using SendFunction =
        std::function<bool(const QString& to, const QString& subject, const QString& text, QString& error)>;

    CMailComposeDlg(QWidget* parent, SendFunction send);

    void SetFields(const QString& to, const QString& subject, const QString& text, const QStringList& attachments);

private:
    void OnSenden();

    SendFunction m_send;
    QLineEdit* m_to;
    QLineEdit* m_subject;
    QPlainTextEdit* m_text;
    QLabel* m_attachments;
    QLabel* m_error;
    QPushButton* m_senden;
};
