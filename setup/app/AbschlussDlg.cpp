/*
 * Builds the wizard page and fills it in one go: the constructor creates the widgets and, as its
 * last step, calls OnInitDialog, which needs the list to exist. That method writes one more line,
 * closes the log, reads the file back and then sets up the wizard's button.
 */
#include "setup/app/AbschlussDlg.h"

#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupWizard.h"

#include "gui/QtText.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CAbschlussDlg::CAbschlussDlg(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("abschlussSeite");
    auto* layout = new QVBoxLayout(this);
    // Nobody can start the programs until his account is in the office's group: the administrator learns
    // it here, where the installation ends.
    if (g_nRunMode == RunModeComplete) {
        auto* notice = new QLabel(ToQ(OfficeGroupNotice()), this);
        notice->setObjectName("gruppenHinweis");
        notice->setWordWrap(true);
        layout->addWidget(notice);
    }
    layout->addWidget(new QLabel(QStringLiteral("Installationsprotokoll:"), this));
    m_pLog = new QListWidget(this);
    m_pLog->setObjectName("protokoll");
    layout->addWidget(m_pLog);
    OnInitDialog();
}

void CAbschlussDlg::OnInitDialog()
{
    WriteLog("%s", "Abschlussdialog gestartet.");
    CloseLog();
    QFile log(ToQ(SetupLogPath()));
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_pLog->addItem(QStringLiteral("Protokolldatei konnte nicht geladen werden!"));
        return;
    }
    while (!log.atEnd()) {
        QString line = QString::fromUtf8(log.readLine());
        // Strips the line end in whatever form it comes: "Text\r\n" becomes "Text", and a blank
        // line becomes an empty item.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        m_pLog->addItem(line);
    }
    log.close();
    // The wizard pointer may be null; the list is filled all the same.
    if (g_pSetupDlg) {
        g_pSetupDlg->SetNextText(CString("Fertigstellen"));
        g_pSetupDlg->EnableNext(true);
    }
}

void CAbschlussDlg::keyPressEvent(QKeyEvent* event)
{
    // A key that PressNextOnReturn does not take goes on to the base class.
    if (!PressNextOnReturn(event))
        QWidget::keyPressEvent(event);
}
