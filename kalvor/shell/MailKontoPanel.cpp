/*
 * Moves a mail account between its stored form and a set of input fields, and tests what was typed
 * before it is used. ShowAccount fills the fields and Account reads them back; Problem judges the
 * result of Account, so the values tested are the trimmed ones a caller would get. Nothing is
 * stored here and no copy of the shown account is kept: the widgets are the only state.
 */
#include "kalvor/shell/MailKontoPanel.h"

#include "gui/DialogParts.h"
#include "platform/SmtpMail.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace {

// The position here is also the index in the combo box: the constructor adds the entries in this
// order, ShowAccount searches it and Account reads from it. A new kind of connection must be added
// here to be selectable.
constexpr MailConnection kConnections[] = {MailConnection::StartTls, MailConnection::Tls, MailConnection::None};

} // namespace

CMailKontoPanel::CMailKontoPanel(QWidget* parent)
    : QWidget(parent)
    , m_server(NewEdit(this, "mailServer"))
    , m_port(new QSpinBox(this))
    , m_connection(new QComboBox(this))
    , m_user(NewEdit(this, "mailUser"))
    , m_sender(NewEdit(this, "mailSender"))
    , m_caFile(NewEdit(this, "mailCaFile"))
{
    m_port->setObjectName("mailPort");
    m_port->setRange(0, 65535);
    // Qt shows this text in place of the number at the range's minimum, so the minimum must stay
    // 0.
    m_port->setSpecialValueText(QStringLiteral("Standard"));
    m_connection->setObjectName("mailConnection");
    for (MailConnection connection : kConnections)
        m_connection->addItem(QString::fromUtf8(MailConnectionText(connection)));
    m_caFile->setPlaceholderText(QStringLiteral("Zertifikate des Systems"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NewLabel(this, QStringLiteral("Server:"), m_server), 0, 0);
    layout->addWidget(m_server, 0, 1, 1, 3);
    layout->addWidget(NewLabel(this, QStringLiteral("Port:"), m_port), 1, 0);
    layout->addWidget(m_port, 1, 1);
    layout->addWidget(NewLabel(this, QStringLiteral("Verbindung:"), m_connection), 1, 2);
    layout->addWidget(m_connection, 1, 3);
    layout->addWidget(NewLabel(this, QStringLiteral("Benutzer:"), m_user), 2, 0);
    layout->addWidget(m_user, 2, 1, 1, 3);
    layout->addWidget(NewLabel(this, QStringLiteral("Absender:"), m_sender), 3, 0);
    layout->addWidget(m_sender, 3, 1, 1, 3);
    layout->addWidget(NewLabel(this, QStringLiteral("CA-Datei:"), m_caFile), 4, 0);
    layout->addWidget(m_caFile, 4, 1, 1, 3);
    layout->setColumnStretch(3, 1);
}

void CMailKontoPanel::ShowAccount(const SMailAccount& account)
{
    m_server->setText(QString::fromStdString(account.server));
    m_port->setValue(account.port);
    // The distance from the start is the index: Tls is found at 1, None at 2.
    m_connection->setCurrentIndex(static_cast<int>(
        std::find(std::begin(kConnections), std::end(kConnections), account.connection) - std::begin(kConnections)));
    m_user->setText(QString::fromStdString(account.user));
    m_sender->setText(QString::fromStdString(account.sender));
    m_caFile->setText(QString::fromStdString(account.caFile));
}

SMailAccount CMailKontoPanel::Account(const std::string& name) const
{
    SMailAccount account;
    account.name = name;
    account.server = m_server->text().trimmed().toStdString();
    account.port = m_port->value();
    // A combo box without a choice reports -1; the lower bound turns that into 0, STARTTLS, and
    // keeps the array access in range.
    account.connection = kConnections[std::max(0, m_connection->currentIndex())];
    account.user = m_user->text().trimmed().toStdString();
    account.sender = m_sender->text().trimmed().toStdString();
    account.caFile = m_caFile->text().trimmed().toStdString();
    return account;
}

bool CMailKontoPanel::IsEmpty() const
{
    // Port and connection are left out because they hold a value even in an untouched panel.
    // Blanks alone count as empty.
    for (const QLineEdit* field : {m_server, m_user, m_sender, m_caFile})
        if (!field->text().trimmed().isEmpty())
            return false;
    return true;
}

// The first failing check wins, and reason is written only together with a returned field. The
// port and the CA file are not checked.
QWidget* CMailKontoPanel::Problem(QString& reason) const
{
    // The name plays no part in the checks, so it is left empty.
    const SMailAccount account = Account("");
    if (account.server.empty()) {
        reason = QStringLiteral("Bitte geben Sie den Server des EMail-Kontos ein.");
        return m_server;
    }
    if (!IsPlainMailAddress(account.sender)) {
        reason = QStringLiteral("Die Absenderadresse \"%1\" ist keine gültige EMail-Adresse.")
                     .arg(QString::fromStdString(account.sender));
        return m_sender;
    }
    if (account.connection == MailConnection::None && !account.user.empty()) {
        reason = QStringLiteral("Über eine Verbindung ohne Verschlüsselung wird keine Anmeldung gesendet. Wählen Sie "
                                "\"STARTTLS\" oder \"SSL/TLS\", oder lassen Sie den Benutzer leer.");
        return m_connection;
    }
    return nullptr;
}
