#include "setup/app/KomplettinstallationDlg.h"

#include "setup/app/FolderTreeCtrl.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupWizard.h"

#include "gui/QtText.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

CKomplettinstallationDlg::CKomplettinstallationDlg(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("komplettSeite");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Installationsverzeichnis:"), this));
    m_pFolder = new CFolderEdit(this);
    m_pFolder->setObjectName("zielverzeichnis");
    layout->addWidget(m_pFolder);
    m_pTree = new CFolderTreeCtrl(this);
    layout->addWidget(m_pTree);

    WriteLog("%s", "Dialog für Komplettinstallation gestartet.");
    QString proposed = ToQ(GetProgramFilesDir());
    if (!proposed.isEmpty())
        proposed += QStringLiteral("/Kalvor/");
    m_pTree->Init(proposed);
    m_pTree->Bind(m_pFolder, [] {});
    m_pFolder->SetTree(m_pTree);
}

bool CKomplettinstallationDlg::CheckTargetFolder()
{
    QString folder = m_pFolder->text();
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    g_strInstallFolder = ToCString(folder);
    return true;
}

void CKomplettinstallationDlg::InstallFiles()
{
    QMessageBox::information(this, QStringLiteral("Kalvor Setup"),
                             QStringLiteral("Diese Funktion ist noch nicht verfügbar."));
    if (g_pSetupDlg)
        g_pSetupDlg->EnableNext(true);
}

void CKomplettinstallationDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (!m_pTree->Commit() && g_pSetupDlg)
            g_pSetupDlg->PressNext();
        return;
    }
    QWidget::keyPressEvent(event);
}
