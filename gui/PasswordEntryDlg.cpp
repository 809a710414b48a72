#include "gui/PasswordEntryDlg.h"

#include "gui/DialogParts.h"
#include "gui/KalvorDialog.h"
#include "gui/PasswordEdit.h"
#include "gui/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

CPasswordEntryDlg::CPasswordEntryDlg(QWidget* parent)
    : QDialog(parent)
    , m_layout(new QVBoxLayout(this))
    , m_reason(NewNamedLabel(this, QString(), "reason"))
    , m_oldLabel(NewNamedLabel(this, QStringLiteral("Altes Passwort:"), "oldLabel"))
    , m_OldEdit(NewPasswordEdit(this, "old"))
    , m_newLabel(NewNamedLabel(this, QStringLiteral("Neues Passwort:"), "newLabel"))
    , m_NewEdit(NewPasswordEdit(this, "new"))
    , m_confirmLabel(NewNamedLabel(this, QStringLiteral("Bestätigung:"), "confirmLabel"))
    , m_ConfirmEdit(NewPasswordEdit(this, "confirm"))
    , m_mustChange(new QCheckBox(QStringLiteral("Benutzer muss Passwort bei der nächsten Anmeldung ändern"), this))
    , m_ok(NewDialogButton(this, QStringLiteral("OK"), "ok"))
    , m_cancel(NewDialogButton(this, QStringLiteral("Abbrechen"), "cancel"))
{
    setWindowTitle(QStringLiteral("Neues Passwort festlegen"));
    m_mustChange->setObjectName("mustChange");
    m_reason->setWordWrap(true);
    m_reason->hide();
    m_oldLabel->setBuddy(m_OldEdit);
    m_newLabel->setBuddy(m_NewEdit);
    m_confirmLabel->setBuddy(m_ConfirmEdit);
    m_OldEdit->hide();
    m_oldLabel->hide();
    m_cancel->setAutoDefault(false);
    m_ok->setDefault(true);
    m_ok->setEnabled(false);

    connect(m_NewEdit, &QLineEdit::textChanged, this, &CPasswordEntryDlg::OnChangeEntry);
    connect(m_ConfirmEdit, &QLineEdit::textChanged, this, &CPasswordEntryDlg::OnChangeEntry);
    connect(m_ok, &QPushButton::clicked, this, &CPasswordEntryDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(m_oldLabel, 0, 0);
    fields->addWidget(m_OldEdit, 0, 1);
    fields->addWidget(m_newLabel, 1, 0);
    fields->addWidget(m_NewEdit, 1, 1);
    fields->addWidget(m_confirmLabel, 2, 0);
    fields->addWidget(m_ConfirmEdit, 2, 1);
    fields->addWidget(m_mustChange, 3, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    m_layout->addWidget(m_reason);
    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);
    m_layout->addLayout(top);
    setMinimumWidth(400);
}

void CPasswordEntryDlg::showEvent(QShowEvent* event)
{
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    OnInitDialog();
    // The reason and the parts to show are set just now: the size the window took before it was shown
    // knew neither, and cut a reason of several lines.
    if (QLayout* layout = this->layout())
        layout->activate();
    adjustSize();
    // Centres the dialog over its parent.
    QDialog::showEvent(event);
    // The login asks for the database password before it shows itself: over a parent not yet placed, the
    // dialog stood in the screen's corner. The middle of the screen then, and inside its work area always.
    QWidget* parent = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = parent ? parent->screen() : this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = frameGeometry();
    if (parent && !parent->isVisible())
        frame.moveCenter(area.center());
    const QRect fitted = FitIntoArea(frame, area);
    if (fitted.topLeft() != frameGeometry().topLeft()) {
        // A place chosen here is no explicit position: the next run is centred again.
        const bool moved = testAttribute(Qt::WA_Moved);
        move(fitted.topLeft());
        setAttribute(Qt::WA_Moved, moved);
    }
}

void CPasswordEntryDlg::OnInitDialog()
{
    m_oldLabel->setVisible(m_bShowOld);
    m_OldEdit->setVisible(m_bShowOld);
    m_mustChange->setVisible(m_bShowMustChange);
    m_confirmLabel->setVisible(m_bShowConfirm);
    m_ConfirmEdit->setVisible(m_bShowConfirm);

    // The box starts ticked whenever the dialog opens, whatever the caller left in the member.
    m_bMustChange = 1;
    UpdateData(false);

    if (!m_strCaption.IsEmpty())
        setWindowTitle(ToQ(m_strCaption));
    if (!m_strNewLabel.IsEmpty())
        m_newLabel->setText(ToQ(m_strNewLabel));
    if (!m_strCheckText.IsEmpty())
        m_mustChange->setText(ToQ(m_strCheckText));
    m_reason->setText(ToQ(m_strReason));
    m_reason->setVisible(!m_strReason.IsEmpty());

    // A second run shows the entries of the first, and they may be confirmed at once.
    m_ok->setEnabled(EntriesComplete());
    FirstField()->setFocus();
}

void CPasswordEntryDlg::UpdateData(bool fromControls)
{
    if (fromControls) {
        m_bMustChange = m_mustChange->isChecked() ? 1 : 0;
        m_strConfirm = ToCString(m_ConfirmEdit->GetPassword());
        m_strNew = ToCString(m_NewEdit->GetPassword());
        m_strOld = ToCString(m_OldEdit->GetPassword());
        return;
    }
    // Filling one field must not read the others back before they are filled.
    m_bMovingData = true;
    m_mustChange->setChecked(m_bMustChange != 0);
    m_ConfirmEdit->SetPassword(ToQ(m_strConfirm));
    m_NewEdit->SetPassword(ToQ(m_strNew));
    m_OldEdit->SetPassword(ToQ(m_strOld));
    m_bMovingData = false;
}

bool CPasswordEntryDlg::EntriesComplete() const
{
    return !m_strNew.IsEmpty() && (!m_bShowConfirm || !m_strConfirm.IsEmpty());
}

CPasswordEdit* CPasswordEntryDlg::FirstField() const
{
    return m_bShowOld ? m_OldEdit : m_NewEdit;
}

void CPasswordEntryDlg::OnChangeEntry()
{
    if (m_bMovingData)
        return;
    UpdateData(true);
    m_ok->setEnabled(EntriesComplete());
}

void CPasswordEntryDlg::OnOK()
{
    UpdateData(true);
    if (m_bShowConfirm && m_strNew.Str() != m_strConfirm.Str()) {
        ShowNotice(this, "ungleichBox", QMessageBox::Warning, QStringLiteral("Achtung"),
                   QStringLiteral("Die beiden Passwörter stimmen nicht überein! Bitte geben Sie sie erneut ein."));
        m_NewEdit->setFocus();
        return;
    }
    if (OnEntriesAgree())
        accept();
}
