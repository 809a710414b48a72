#include "kalvor/shell/NewPasswordDlg.h"

#include "dblib/Lodriner.h"
#include "kalvor/shell/PasswordEdit.h"
#include "kalvor/shell/QtText.h"
#include "kalvor/shell/Settings.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

CPasswordEdit* Edit(QWidget* parent, const char* name)
{
    auto* edit = new CPasswordEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

CNewPasswordDlg::CNewPasswordDlg(QWidget* parent)
    : QDialog(parent)
    , m_reason(Label(this, "reason", QString()))
    , m_oldLabel(Label(this, "oldLabel", QStringLiteral("Altes Passwort:")))
    , m_OldEdit(Edit(this, "old"))
    , m_newLabel(Label(this, "newLabel", QStringLiteral("Neues Passwort:")))
    , m_NewEdit(Edit(this, "new"))
    , m_confirmLabel(Label(this, "confirmLabel", QStringLiteral("Bestätigung:")))
    , m_ConfirmEdit(Edit(this, "confirm"))
    , m_mustChange(new QCheckBox(QStringLiteral("Benutzer muss Passwort bei der nächsten Anmeldung ändern"), this))
    , m_import(Button(this, "import", QStringLiteral("Sicherheitszertifikat importieren")))
    , m_ok(Button(this, "ok", QStringLiteral("OK")))
    , m_cancel(Button(this, "cancel", QStringLiteral("Abbrechen")))
{
    setWindowTitle(QStringLiteral("Neues Passwort festlegen"));
    m_reason->setWordWrap(true);
    m_reason->hide();
    m_mustChange->setObjectName("mustChange");
    m_oldLabel->setBuddy(m_OldEdit);
    m_newLabel->setBuddy(m_NewEdit);
    m_confirmLabel->setBuddy(m_ConfirmEdit);
    m_OldEdit->hide();
    m_oldLabel->hide();
    m_import->hide();
    m_import->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_ok->setDefault(true);
    m_ok->setEnabled(false);

    connect(m_NewEdit, &QLineEdit::textChanged, this, &CNewPasswordDlg::OnChangeEntry);
    connect(m_ConfirmEdit, &QLineEdit::textChanged, this, &CNewPasswordDlg::OnChangeEntry);
    connect(m_import, &QPushButton::clicked, this, &CNewPasswordDlg::OnImportZertifikat);
    connect(m_ok, &QPushButton::clicked, this, &CNewPasswordDlg::OnOK);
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

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_import);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_reason);
    layout->addLayout(top);
    layout->addLayout(bottom);
    setMinimumWidth(400);
}

void CNewPasswordDlg::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        OnInitDialog();
    QDialog::showEvent(event);
}

void CNewPasswordDlg::OnInitDialog()
{
    m_oldLabel->setVisible(m_bShowOld);
    m_OldEdit->setVisible(m_bShowOld);
    m_mustChange->setVisible(m_bShowMustChange);
    m_confirmLabel->setVisible(m_bShowConfirm);
    m_ConfirmEdit->setVisible(m_bShowConfirm);
    m_import->setVisible(m_bShowImport);
    m_reason->setText(ToQ(m_strReason));
    m_reason->setVisible(!m_strReason.IsEmpty());
    m_bImported = false;

    // The box starts ticked whenever it is shown, whatever the caller left in the member.
    m_bMustChange = 1;
    UpdateData(false);

    if (!m_strCaption.IsEmpty())
        setWindowTitle(ToQ(m_strCaption));
    if (!m_strNewLabel.IsEmpty())
        m_newLabel->setText(ToQ(m_strNewLabel));
    if (!m_strCheckText.IsEmpty())
        m_mustChange->setText(ToQ(m_strCheckText));

    // A second run shows the entries of the first, and they may be confirmed at once.
    m_ok->setEnabled(!m_strNew.IsEmpty());
    (m_bShowOld ? m_OldEdit : m_NewEdit)->setFocus();
}

void CNewPasswordDlg::UpdateData(bool fromControls)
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

void CNewPasswordDlg::OnChangeEntry()
{
    if (m_bMovingData)
        return;
    UpdateData(true);
    m_ok->setEnabled(!m_strNew.IsEmpty() && (!m_bShowConfirm || !m_strConfirm.IsEmpty()));
}

void CNewPasswordDlg::OnOK()
{
    UpdateData(true);
    if (m_bShowConfirm && m_strNew.Str() != m_strConfirm.Str()) {
        QMessageBox::warning(this, QStringLiteral("Achtung"),
                             QStringLiteral("Die beiden Passwörter stimmen nicht überein! Bitte geben Sie sie erneut ein."));
        m_NewEdit->setFocus();
        return;
    }
    accept();
}

void CNewPasswordDlg::OnImportZertifikat()
{
    QFileDialog chooser(this, QString(), QString(), QStringLiteral("Sicherheitszertifikate (*.dbc)"));
    chooser.setObjectName("certificateChooser");
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;

    CLodriner importer;
    if (!importer.Import(ToCString(chooser.selectedFiles().first()))) {
        QString text = QStringLiteral("Das Sicherheitszertifikat konnte nicht geladen werden!");
        if (!importer.GetError().IsEmpty())
            text += QStringLiteral("\n\n") + ToQ(importer.GetError());
        QMessageBox::critical(this, QStringLiteral("Achtung"), text);
        return;
    }
    // The import wrote the store behind the settings: read them again, or the next SaveSettings would
    // write the old user and password back over the certificate's.
    LoadSettings();
    m_bImported = true;

    UpdateData(true);
    m_strNew = importer.GetPassword();
    UpdateData(false);
    if (!m_strNew.IsEmpty())
        m_ok->setEnabled(true);
}
