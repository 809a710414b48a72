#include "kalvor/shell/NewPasswordDlg.h"

#include "dblib/Lodriner.h"
#include "gui/DialogParts.h"
#include "gui/PasswordEdit.h"
#include "gui/QtText.h"
#include "kalvor/shell/CertificateImport.h"
#include "kalvor/shell/Settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CNewPasswordDlg::CNewPasswordDlg(QWidget* parent)
    : CPasswordEntryDlg(parent)
    , m_import(new QPushButton(QStringLiteral("Sicherheitszertifikat importieren"), this))
{
    m_import->setObjectName("import");
    m_import->hide();
    m_import->setAutoDefault(false);
    // The import sits below the fields, but the Tab key reaches it before OK, as it did when it was
    // made first.
    setTabOrder(m_mustChange, m_import);
    setTabOrder(m_import, m_ok);
    setTabOrder(m_ok, m_cancel);
    connect(m_import, &QPushButton::clicked, this, &CNewPasswordDlg::OnImportZertifikat);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_import);
    bottom->addStretch();
    m_layout->addLayout(bottom);
}

void CNewPasswordDlg::OnInitDialog()
{
    m_import->setVisible(m_bShowImport);
    m_bImported = false;
    CPasswordEntryDlg::OnInitDialog();
}

bool CNewPasswordDlg::OnEntriesAgree()
{
    if (!m_onOK)
        return true;
    const CString refused = m_onOK(m_strOld, m_strNew);
    if (refused.IsEmpty())
        return true;
    m_reason->setText(ToQ(refused));
    m_reason->show();
    m_OldEdit->clear();
    FirstField()->setFocus();
    return false;
}

void CNewPasswordDlg::OnImportZertifikat()
{
    CLodriner importer;
    if (!ChooseAndImportCertificate(this, importer))
        return;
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
