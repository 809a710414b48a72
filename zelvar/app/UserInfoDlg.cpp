/*
 * Shows a user's general data and writes each change to the database as it is made. The members
 * m_strName, m_bMustChange and m_strPassword hold the confirmed state; ShowData copies them into
 * the controls, and the handlers change them only after a commit. The group has no member here:
 * the document's GID is the reference, and SelectDocumentGroup puts the list back to it. Group
 * change and reset share ApplyGroupRights for the writing and FinishRights for commit or undo. The
 * constructor already reads the document, so it must be loaded before the page is made.
 */
#include "zelvar/app/UserInfoDlg.h"

#include "dblib/PasswordHash.h"
#include "dblib/RightsCatalogue.h"
#include "dblib/SQLErrorInfo.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "zelvar/app/NewPasswordDlg.h"
#include "zelvar/app/TransactionStore.h"
#include "zelvar/app/UserStore.h"
#include "zelvar/app/ZelvarDoc.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace {

// A field with its button to the right, as one row of the form.
QHBoxLayout* FieldWithButton(QWidget* field, QPushButton* button)
{
    // The row is created without a parent; the form takes it over in addRow.
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

} // namespace

CUserInfoDlg::CUserInfoDlg(CZelvarDoc* doc, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_name(NewEdit(this, "name"))
    , m_group(NewCombo<QComboBox>(this, "gruppe"))
    , m_reset(NewButton(this, QStringLiteral("Rechte zurücksetzen"), "zuruecksetzen"))
    , m_mustChange(NewCheck(this, QStringLiteral("Benutzer muss Passwort bei der nächsten Anmeldung ändern"),
                            QStringLiteral("passwortAendern")))
    , m_password(NewEdit(this, "startPasswort"))
    , m_change(NewButton(this, QStringLiteral("Ändern..."), "aendern"))
{
    setObjectName(QStringLiteral("allgemeinSeite"));
    m_name->setReadOnly(true);
    m_password->setReadOnly(true);

    auto* form = new QFormLayout(this);
    form->addRow(NewLabel(this, QStringLiteral("Benutzername:"), m_name), m_name);
    form->addRow(NewLabel(this, QStringLiteral("Gruppe:"), m_group), FieldWithButton(m_group, m_reset));
    form->addRow(m_mustChange);
    form->addRow(NewLabel(this, QStringLiteral("Passwort:"), m_password), FieldWithButton(m_password, m_change));

    // activated and clicked come from the user's action, not from setCurrentIndex or setChecked,
    // so SelectDocumentGroup and ShowData can restore the controls without starting these handlers
    // again.
    connect(m_group, &QComboBox::activated, this, &CUserInfoDlg::OnSelendokGroup);
    connect(m_reset, &QPushButton::clicked, this, &CUserInfoDlg::OnResetRights);
    connect(m_change, &QPushButton::clicked, this, &CUserInfoDlg::OnChangePassword);
    connect(m_mustChange, &QCheckBox::clicked, this, &CUserInfoDlg::OnMustChangePassword);

    OnInitDialog();
}

void CUserInfoDlg::OnInitDialog()
{
    m_doc->GetGroups().FillCombo(m_group);
    SelectDocumentGroup();
    m_strName = m_doc->GetDisplayName();
    m_bMustChange = m_doc->GetMustChangePassword() ? 1 : 0;
    m_change->setEnabled(true);
    // Only the window in which the user was created knows his password; it is stored only as a hash.
    if (m_doc->IsLoadedAsNew())
        m_strPassword = m_doc->GetInitialPassword();
    ShowData();
    // Without groups the list has nothing to offer.
    m_group->setEnabled(m_doc->GetGroups().GetSize() > 0 && m_doc->GetPid() != g_nLoginPid);
}

void CUserInfoDlg::ShowData()
{
    m_name->setText(ToQ(m_strName));
    m_mustChange->setChecked(m_bMustChange != 0);
    m_password->setText(ToQ(m_strPassword));
}

void CUserInfoDlg::SelectDocumentGroup()
{
    const int index = m_doc->GetGroups().IndexOfGid(m_doc->GetGID());
    if (index >= 0)
        m_group->setCurrentIndex(index);
}

bool CUserInfoDlg::ApplyGroupRights(int gid, CSQLErrorInfo* error)
{
    return ApplyUserGroupDefaults(m_doc->GetDatabase(), m_doc->GetTables(), m_doc->GetUID(), gid, error);
}

bool CUserInfoDlg::FinishRights(bool ok, CSQLErrorInfo& error)
{
    ISQLDatabase& db = m_doc->GetDatabase();
    // When ok is false the commit is skipped and error keeps the reason of the failed step; when
    // the commit fails, CommitChanges fills error itself. Both cases end in the undo and the
    // message below.
    if (ok && CommitChanges(db, &error)) {
        // The table pages start from the user's letters: they are the new group's now.
        m_doc->LoadTableRights();
        m_doc->EndRead();
        return true;
    }
    UndoChanges(db);
    ShowNotice(this, "zuruecksetzenFehlerBox", QMessageBox::Critical, QStringLiteral("Achtung"),
               QStringLiteral("Die Werte konnten nicht zurückgesetzt werden. ") + ToQ(std::string(error.text)));
    return false;
}

void CUserInfoDlg::OnSelendokGroup(int index)
{
    const int gid = m_doc->GetGroups().GidAtIndex(index);
    // activated also comes when the current entry is picked again; that must neither ask nor
    // replace the user's own settings.
    if (index < 0 || gid < 0 || gid == m_doc->GetGID())
        return;
    if (!AskJaNein(this, "gruppeBox", QStringLiteral("Sind sie sicher?"),
                   QStringLiteral("Wollen Sie wirklich die Gruppe wechseln? Alle benutzerdefinierten "
                                  "Einstellungen gehen verloren!"),
                   QMessageBox::No)) {
        // The list already shows the new group, so a No has to set it back.
        SelectDocumentGroup();
        return;
    }
    CSQLErrorInfo error;
    // Both writes belong to one transaction: if the defaults fail after the group was written,
    // FinishRights undoes both, and the user does not end up in the new group with his former
    // rights.
    const bool ok = UpdateUserGroup(m_doc->GetDatabase(), m_doc->GetUID(), gid, &error)
                    && ApplyGroupRights(gid, &error);
    // The document's group changes only with the committed rows.
    if (FinishRights(ok, error))
        m_doc->SetGID(gid);
    else
        SelectDocumentGroup();
}

void CUserInfoDlg::OnResetRights()
{
    if (m_doc->GetGroups().GetSize() == 0)
        return;
    if (!AskJaNein(this, "zuruecksetzenBox", QStringLiteral("Sind sie sicher?"),
                   QStringLiteral("Wollen Sie wirklich dem Benutzer wieder die Standardwerte seiner Gruppe "
                                  "zuweisen? Alle benutzerdefinierten Einstellungen gehen verloren!"),
                   QMessageBox::No))
        return;
    CSQLErrorInfo error;
    const bool ok = ApplyGroupRights(m_doc->GetGID(), &error);
    // The result is not needed, since a reset leaves the group as it was and no control has to be
    // set back.
    FinishRights(ok, error);
}

void CUserInfoDlg::OnChangePassword()
{
    CNewPasswordDlg dialog(this);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const std::string password = dialog.m_strNew.Str();
    if (password.empty()) {
        ShowNotice(this, "passwortLeerBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                   QStringLiteral("Ein leeres Passwort ist nicht erlaubt!"));
        return;
    }
    // The password is stored only as its salted hash, the form the login checks.
    const std::string hash = HashUserPassword(password);
    ISQLDatabase& db = m_doc->GetDatabase();
    CSQLErrorInfo error;
    // The chain stops at the first failure: an empty hash writes nothing, and a failed update is
    // not committed. The login password, the document and the page are touched only after all
    // three steps worked.
    if (hash.empty() || !UpdateUserPassword(db, m_doc->GetUID(), hash, dialog.m_bMustChange, &error)
        || !CommitChanges(db, &error)) {
        UndoChanges(db);
        ShowNotice(this, "passwortFehlerBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                   QStringLiteral("Das Passwort konnte nicht geändert werden!"));
        return;
    }
    // The administrator's own new password is the one his later logins of this run use (a new person is
    // written through the rights layer as him).
    if (m_doc->IsLoginUser()) {
        WipeLoginPassword();
        g_strLoginPassword = dialog.m_strNew;
    }
    m_bMustChange = dialog.m_bMustChange ? 1 : 0;
    m_doc->SetMustChangePassword(m_bMustChange != 0);
    if (m_doc->IsLoadedAsNew()) {
        m_strPassword = dialog.m_strNew;
        m_doc->SetInitialPassword(m_strPassword);
    }
    ShowData();
}

void CUserInfoDlg::OnMustChangePassword()
{
    const int checked = m_mustChange->isChecked() ? 1 : 0;
    ISQLDatabase& db = m_doc->GetDatabase();
    CSQLErrorInfo error;
    // The click has already toggled the box while m_bMustChange still holds the old value. If that
    // was 0 and the write fails, ShowData unchecks the box again; after a commit the member and
    // the document take the 1.
    if (!UpdateMustChangePassword(db, m_doc->GetUID(), checked != 0, &error) || !CommitChanges(db, &error)) {
        UndoChanges(db);
        ShowData(); // the box shows its previous state again
        return;
    }
    m_bMustChange = checked;
    m_doc->SetMustChangePassword(checked != 0);
    ShowData();
}
