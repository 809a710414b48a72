/*
 * Builds the mail form and hands what the user leaves in it to the send function it was
 * constructed with. SetFields writes the starting values straight into the widgets, which are
 * their only store, so OnSenden reads them back from there at each attempt. A successful send
 * accepts the dialog; a failed one leaves it open with the reason shown.
 */
#include "gui/MailComposeDlg.h"

#include "gui/DialogParts.h"
#include "gui/PasteSafeTextEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CMailComposeDlg::CMailComposeDlg(QWidget* parent, SendFunction send)
    : CKalvorDialog(parent)
    , m_send(std::move(send))
    , m_to(NewEdit(this, "an"))
    , m_subject(NewEdit(this, "betreff"))
    , m_text(new CPasteSafePlainEdit(this))
    , m_attachments(NewNamedLabel(this, QString(), "anlagen"))
    , m_error(NewNamedLabel(this, QString(), "fehler"))
    , m_senden(NewButton(this, QStringLiteral("Senden"), "senden"))
{
    setWindowTitle(QStringLiteral("EMail senden"));
    m_text->setObjectName("text");
    m_attachments->setWordWrap(true);
    m_attachments->hide();
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_error->hide();
    auto* abbrechen = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");

    auto* fields = new QGridLayout;
    fields->addWidget(NewLabel(this, QStringLiteral("An"), m_to), 0, 0);
    fields->addWidget(m_to, 0, 1);
    fields->addWidget(NewLabel(this, QStringLiteral("Betreff"), m_subject), 1, 0);
    fields->addWidget(m_subject, 1, 1);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_senden);
    buttons->addStretch();
    buttons->addWidget(abbrechen);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_attachments);
    layout->addWidget(m_error);
    // Keep this row last: the base leaves only a last item holding push buttons outside the scroll
    // area when the dialog is larger than the work area.
    layout->addLayout(buttons);
    resize(560, 420);

    connect(m_senden, &QPushButton::clicked, this, &CMailComposeDlg::OnSenden);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

void CMailComposeDlg::SetFields(const QString& to, const QString& subject, const QString& text,
                                const QStringList& attachments)
{
    m_to->setText(to);
    m_subject->setText(subject);
    m_text->setPlainText(text);
    m_attachments->setText(QStringLiteral("Anlagen: ") + attachments.join(QStringLiteral(", ")));
    // Without files the label would read just "Anlagen: ", so it is hidden; a later call with
    // files shows it again.
    m_attachments->setVisible(!attachments.isEmpty());
}

void CMailComposeDlg::OnSenden()
{
    QString error;
    // The form takes no input while the message is on its way (the wait box runs the event loop).
    setEnabled(false);
    const bool sent = m_send(m_to->text(), m_subject->text(), m_text->toPlainText(), error);
    // Comes before the branch because a disabled form cannot take the focus that the failure path
    // sets.
    setEnabled(true);
    if (sent) {
        accept();
        return;
    }
    m_error->setText(error);
    m_error->show();
    m_to->setFocus();
}
