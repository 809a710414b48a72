#include "zelvar/app/LoginDlg.h"

#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/PasswordEdit.h"
#include "gui/QtText.h"
#include "platform/WipeSecret.h"
#include "zelvar/app/NewPasswordDlg.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

CLoginDlg::CLoginDlg(QWidget* parent)
    : QDialog(parent)
    , m_UserList(new QListWidget(this))
    , m_PasswordEdit(new CPasswordEdit(this))
    , m_ok(Button(this, "ok", QStringLiteral("OK")))
    , m_cancel(Button(this, "abbrechen", QStringLiteral("Abbrechen")))
{
    setWindowTitle(QStringLiteral("Bitte melden Sie sich an"));
    m_UserList->setObjectName("userList");
    m_UserList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_PasswordEdit->setObjectName("password");
    m_PasswordEdit->setEnabled(false);
    auto* passwordLabel = new QLabel(QStringLiteral("Passwort:"), this);
    passwordLabel->setObjectName("passwordLabel");
    passwordLabel->setBuddy(m_PasswordEdit);
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    m_cancel->setAutoDefault(false);

    connect(m_UserList, &QListWidget::itemSelectionChanged, this, &CLoginDlg::OnSelchangeUserList);
    connect(m_PasswordEdit, &QLineEdit::textChanged, this, &CLoginDlg::OnChangePassword);
    connect(m_ok, &QPushButton::clicked, this, &CLoginDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CLoginDlg::reject);

    auto* password = new QHBoxLayout;
    password->addWidget(passwordLabel);
    password->addWidget(m_PasswordEdit, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(m_UserList, 1);
    left->addLayout(password);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(380, 280);
}

CLoginDlg::~CLoginDlg()
{
    // Zelvar never logs out: the administrator's rights views stay for his other programs. Forgetting
    // him first keeps the layer's close from dropping them.
    m_sec.LogoutKeepingViews();
    m_sec.Close();
    WipeSecret(m_strPassword);
}

int CLoginDlg::exec()
{
    // The connect comes first: a database that cannot be used ends the login before it is ever shown.
    if (!OnInitDialog()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

bool CLoginDlg::OnInitDialog()
{
    m_PidByIndex.RemoveAll();
    m_UserList->clear();
    m_PasswordEdit->clear();
    m_PasswordEdit->setEnabled(false);
    m_ok->setEnabled(false);

    for (;;) {
        const short code = m_sec.Connect(CSQLString(theProfile.GetServer()), CSQLString(theProfile.GetUser()),
                                         CSQLString(theProfile.GetPassword()));
        if (code == kResultOk)
            break;
        CSQLErrorInfo record;
        m_sec.LoadDiagnostics(&record);
        // Errors of the driver manager (no such data source, no driver) cannot be cured by a password,
        // nor can a database without the rights tables, which the layer refuses.
        if (code == kResultRefused || record.command.rfind("IM", 0) == 0) {
            ShowNotice(this, "verbindungBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                       QStringLiteral("Es konnte keine Verbindung zur Datenbank hergestellt werden. ")
                           + ToQ(record.text));
            return false;
        }
        if (!AskDatabasePassword())
            return false;
    }

    theGroups.Load(theProfile);
    theTables.Load(m_db);
    g_bConnected = 1;
    // The password lands in the file only when it is to be saved; a failed write changes nothing here.
    theProfile.Save();

    if (!m_sec.GetCanChange()) {
        ShowNotice(this, "sicherheitBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                   QStringLiteral("Die Datenbank kann in Ihren Sicherheitseinstellungen nicht geändert werden."));
        return false;
    }

    CTable<int, int, CString, CString> users;
    if (m_sec.ListUsers(&users, "GID = 1") == kResultOk) {
        for (int i = 0; i < users.GetSize(); ++i) {
            m_UserList->addItem(ToQ(users.GetValueAt(i)));
            m_PidByIndex.Add(m_UserList->count() - 1, users.GetKeyAt(i));
        }
    }
    m_UserList->setFocus();
    return true;
}

bool CLoginDlg::AskDatabasePassword()
{
    CNewPasswordDlg prompt(this);
    prompt.m_bShowOld = false;
    prompt.m_bShowMustChange = true;
    prompt.m_bShowConfirm = false;
    prompt.m_strCaption = "Datenbankkennwort eingeben";
    prompt.m_strNewLabel = "Passwort:";
    prompt.m_strCheckText = "Kennwort verschlüsselt im Profil speichern";
    if (prompt.exec() != QDialog::Accepted)
        return false;
    // Kept in the profile in its stored form; Save writes it after a successful connect, and only when
    // the box asks for it.
    theProfile.SetSavePassword(prompt.m_bMustChange != 0);
    theProfile.SetPassword(prompt.m_strNew);
    return true;
}

void CLoginDlg::OnSelchangeUserList()
{
    if (!m_UserList->selectedItems().isEmpty()) {
        m_PasswordEdit->setEnabled(true);
        m_PasswordEdit->setFocus();
    } else {
        m_PasswordEdit->setEnabled(false);
        m_UserList->setFocus();
    }
}

void CLoginDlg::OnChangePassword()
{
    m_ok->setEnabled(!m_PasswordEdit->GetPassword().isEmpty());
}

void CLoginDlg::OnOK()
{
    CString password = ToCString(m_PasswordEdit->GetPassword());
    const QList<QListWidgetItem*> selected = m_UserList->selectedItems();
    if (selected.isEmpty()) {
        m_ok->setEnabled(false);
        return;
    }
    const int pid = m_PidByIndex.Lookup(m_UserList->row(selected.first()));

    bool mustChange = false;
    if (m_sec.Login(pid, CSQLString(password), &mustChange, true) != kResultOk) {
        ShowNotice(this, "anmeldungBox", QMessageBox::Critical, QStringLiteral("Anmeldung fehlgeschlagen"),
                   QStringLiteral("Sie konnten nicht angemeldet werden. Wahrscheinlich haben Sie ein falsches "
                                  "Passwort eingegeben."));
        m_PasswordEdit->setFocus();
        m_PasswordEdit->selectAll();
        return;
    }

    if (mustChange && !ForcePasswordChange(pid, password)) {
        ShowNotice(this, "aendernBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                   QStringLiteral("Sie können sich nur anmelden, wenn Sie Ihr Passwort jetzt ändern."));
        m_UserList->clearSelection();
        m_UserList->setCurrentRow(-1);
        m_PasswordEdit->clear();
        m_PasswordEdit->setEnabled(false);
        m_UserList->setFocus();
        return;
    }

    // The password he has now: later logins of this run (a new person) use it.
    m_nPid = pid;
    m_strPassword = password;
    g_nLoginPid = pid;
    g_strLoginPassword = password;
    if (m_openDocument)
        m_openDocument(CString("<!" + std::to_string(pid)));
    accept();
}

bool CLoginDlg::ForcePasswordChange(int pid, CString& password)
{
    // One object for all attempts, so that a refused entry is shown again for correcting.
    CNewPasswordDlg change(this);
    change.m_bShowOld = true;
    change.m_bShowMustChange = false;
    change.m_bShowConfirm = true;
    for (;;) {
        if (change.exec() != QDialog::Accepted)
            return false;
        if (change.m_strNew.Str() == password.Str()) {
            ShowNotice(this, "gleichBox", QMessageBox::Critical, QStringLiteral("Passwort ändern"),
                       QStringLiteral("Ihr neues Passwort darf nicht Ihrem alten Passwort entsprechen!"));
            continue;
        }
        const short code = m_sec.ChangePassword(pid, CSQLString(change.m_strOld), CSQLString(change.m_strNew));
        if (code == kResultNoData) {
            ShowNotice(this, "aendernBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                       QStringLiteral("Ihr Passwort konnte nicht geändert werden. Sie haben ein falsches altes "
                                      "Passwort eingegeben."));
            continue;
        }
        if (code != kResultOk) {
            ShowNotice(this, "aendernBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                       QStringLiteral("Beim Ändern Ihres Passwortes trat ein Fehler auf."));
            continue;
        }
        password = change.m_strNew;
        return true;
    }
}

bool RunLogin(QWidget* parent, const std::function<void(const CString& path)>& openDocument)
{
    CLoginDlg dialog(parent);
    dialog.m_openDocument = openDocument;
    return dialog.exec() == QDialog::Accepted;
}
