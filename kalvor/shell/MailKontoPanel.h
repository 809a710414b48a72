#pragma once
// CMailKontoPanel: the fields of one mail account in the options dialog: "Server:", "Port:" (0 shows
// "Standard", the connection's usual port), "Verbindung:" ("STARTTLS", "SSL/TLS", "keine"), "Benutzer:",
// "Absender:" and "CA-Datei:" (empty: the system's certificates). The account's name is the dialog's
// profile field, its password the dialog's mail password.
//
// Object names: "mailServer", "mailPort", "mailConnection", "mailUser", "mailSender", "mailCaFile".
#include "platform/MailAccounts.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QSpinBox;

class CMailKontoPanel : public QWidget {
    Q_OBJECT
public:
    explicit CMailKontoPanel(QWidget* parent);

    void ShowAccount(const SMailAccount& account);
    // The fields as an account of the given name.
    SMailAccount Account(const std::string& name) const;
    // True when no text field holds anything: there is no account to store.
    bool IsEmpty() const;
    // Null when the fields make an account that can send; otherwise the field to mend, with the reason.
    QWidget* Problem(QString& reason) const;

private:
    QLineEdit* m_server;
    QSpinBox* m_port;
    QComboBox* m_connection;
    QLineEdit* m_user;
    QLineEdit* m_sender;
    QLineEdit* m_caFile;
};
