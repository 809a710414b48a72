/*
 * Lets a user be picked from a list and logs him in with his password, forcing a new password
 * where the login demands one. ListUsers fills the list and, beside it, m_PidByPosition, through
 * which OnOK turns the selected row into a pid. The two must change together, so ClearUsers
 * empties both, and it has to run before a new listing because ListUsers only appends. The dialog
 * is accepted at a single place, the end of OnOK, after the derived class has been told.
 */
#include "gui/UserLoginDlg.h"

#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/PasswordEdit.h"
#include "gui/PasswordEntryDlg.h"
#include "gui/QtText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

CUserLoginDlg::CUserLoginDlg(QWidget* parent)
    : QDialog(parent)
    , m_UserList(new QListWidget(this))
    , m_PasswordEdit(new CPasswordEdit(this))
    , m_ok(NewDialogButton(this, QStringLiteral("OK"), "ok"))
    , m_cancel(NewDialogButton(this, QStringLiteral("Abbrechen"), "cancel"))
    , m_buttons(new QVBoxLayout)
{
    setWindowTitle(QStringLiteral("Bitte melden Sie sich an"));
    m_UserList->setObjectName("userList");
    m_UserList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_PasswordEdit->setObjectName("password");
    // Matches the empty selection at the start; OnSelchangeUserList enables the field later.
    m_PasswordEdit->setEnabled(false);
    auto* passwordLabel = new QLabel(QStringLiteral("Passwort:"), this);
    passwordLabel->setObjectName("passwordLabel");
    passwordLabel->setBuddy(m_PasswordEdit);
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    // Push buttons in a QDialog are auto-default, so without this Return would cancel the login
    // while this button has the focus.
    m_cancel->setAutoDefault(false);

    connect(m_UserList, &QListWidget::itemSelectionChanged, this, &CUserLoginDlg::OnSelchangeUserList);
    connect(m_PasswordEdit, &QLineEdit::textChanged, this, &CUserLoginDlg::OnChangePassword);
    // Goes to OnOK and not to accept(), so that a refused login keeps the dialog open.
    connect(m_ok, &QPushButton::clicked, this, &CUserLoginDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CUserLoginDlg::reject);

    auto* password = new QHBoxLayout;
    password->addWidget(passwordLabel);
    password->addWidget(m_PasswordEdit, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(m_UserList, 1);
    left->addLayout(password);

    m_buttons->addWidget(m_ok);
    m_buttons->addWidget(m_cancel);
    m_buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(m_buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    resize(380, 280);
}

void CUserLoginDlg::ClearUsers()
{
    // A position left over would lead to the pid of a user listed there earlier.
    m_PidByPosition.RemoveAll();
    m_UserList->clear();
    m_PasswordEdit->clear();
    m_PasswordEdit->setEnabled(false);
    // Set here as well, because clearing a field that is already empty sends no textChanged.
    m_ok->setEnabled(false);
}

void CUserLoginDlg::ListUsers(const CSQLString& condition)
{
    CTable<int, int, CString, CString> users;
    // On failure the list stays as it was, without a notice.
    if (RightsLayer().ListUsers(&users, condition) != kResultOk)
        return;
    for (int i = 0; i < users.GetSize(); ++i) {
        m_UserList->addItem(ToQ(users.GetValueAt(i)));
        // The row just added is the last one: the first user in an empty list makes the count 1
        // and gets position 0. The positions hold only while rows are not sorted, moved or removed
        // singly.
        m_PidByPosition.Add(m_UserList->count() - 1, users.GetKeyAt(i));
    }
}

void CUserLoginDlg::OnSelchangeUserList()
{
    // Leaves the typed text and the OK button alone, so OK can be enabled with no user selected;
    // OnOK checks for that.
    if (!m_UserList->selectedItems().isEmpty()) {
        m_PasswordEdit->setEnabled(true);
        m_PasswordEdit->setFocus();
    } else {
        m_PasswordEdit->setEnabled(false);
        m_UserList->setFocus();
    }
}

void CUserLoginDlg::OnChangePassword()
{
    // Runs for changes made by the code too, so clearing the field disables OK.
    m_ok->setEnabled(!m_PasswordEdit->GetPassword().isEmpty());
}

void CUserLoginDlg::OnOK()
{
    CString password = ToCString(m_PasswordEdit->GetPassword());
    const QList<QListWidgetItem*> selected = m_UserList->selectedItems();
    // OK follows only the password text, so the selection must be checked before its first item is
    // used.
    if (selected.isEmpty()) {
        m_ok->setEnabled(false);
        return;
    }
    const int pid = m_PidByPosition.Lookup(m_UserList->row(selected.first()));

    bool mustChange = false;
    // Every result other than kResultOk gets the same notice, which is why its text calls a wrong
    // password only probable.
    if (RightsLayer().Login(pid, CSQLString(password), &mustChange, true) != kResultOk) {
        ShowNotice(this, "anmeldungBox", QMessageBox::Critical, QStringLiteral("Anmeldung fehlgeschlagen"),
                   QStringLiteral("Sie konnten nicht angemeldet werden. Wahrscheinlich haben Sie ein falsches "
                                  "Passwort eingegeben."));
        m_PasswordEdit->setFocus();
        m_PasswordEdit->selectAll();
        return;
    }

    // Without a demanded change the typed password is kept; a successful change replaces it, so
    // OnLoggedIn receives the one now in force.
    if (mustChange && !ForcePasswordChange(pid, password)) {
        // The rights layer keeps the user logged in with the change pending, which it refuses every
        // checked operation; another login or Cancel ends that.
        ShowNotice(this, "aendernBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                   QStringLiteral("Sie können sich nur anmelden, wenn Sie Ihr Passwort jetzt ändern."));
        m_UserList->clearSelection();
        // The current row is separate from the selection in Qt, so clearing the selection alone
        // would leave the row current.
        m_UserList->setCurrentRow(-1);
        m_PasswordEdit->clear();
        m_PasswordEdit->setEnabled(false);
        m_UserList->setFocus();
        return;
    }

    // Called while the dialog is still open, before exec() returns to its caller.
    OnLoggedIn(pid, password);
    accept();
}

bool CUserLoginDlg::ForcePasswordChange(int pid, CString& password)
{
    // One object for all attempts, so that a refused entry is shown again for correcting.
    const std::unique_ptr<CPasswordEntryDlg> change = NewPasswordDialog();
    // Set once before the loop, as each round shows the same object.
    change->m_bShowOld = true;
    change->m_bShowMustChange = false;
    change->m_bShowConfirm = true;
    for (;;) {
        if (change->exec() != QDialog::Accepted)
            return false;
        // Compares with the password just used to log in, not with the old one typed in this
        // dialog. After a login with "abc", a new "abc" is refused before the rights layer is
        // asked.
        if (change->m_strNew.Str() == password.Str()) {
            ShowNotice(this, "gleichBox", QMessageBox::Critical, QStringLiteral("Passwort ändern"),
                       QStringLiteral("Ihr neues Passwort darf nicht Ihrem alten Passwort entsprechen!"));
            continue;
        }
        const short code =
            RightsLayer().ChangePassword(pid, CSQLString(change->m_strOld), CSQLString(change->m_strNew));
        // This code is taken as a wrong old password; every other failure gets the general notice
        // below. Both show the dialog again, so only cancelling it ends the loop without a change.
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
        // Assigned only after the layer has accepted the change; until then the caller's password
        // stays the old one.
        password = change->m_strNew;
        return true;
    }
}
