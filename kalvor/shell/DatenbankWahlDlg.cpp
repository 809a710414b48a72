/*
 * Offers two radio buttons and hands the result back as a number. OnInitDialog sets the public
 * fields first and copies them into the widgets; OnOK reads the radio buttons back into m_nChoice
 * before it accepts, and ChooseDatabase reads that field once exec() has returned Accepted.
 * Cancelling goes straight to reject and leaves the preset 0, so m_nChoice means something only
 * after an accepted run.
 */
#include "kalvor/shell/DatenbankWahlDlg.h"

#include "gui/QtText.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/Settings.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

QLabel* FramedLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(140);
    return label;
}

}  // namespace

CDatenbankWahlDlg::CDatenbankWahlDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_local(new QRadioButton(QStringLiteral("Zur lokalen Datenbank verbinden"), this))
    , m_network(new QRadioButton(QStringLiteral("Zur Netzwerk-Datenbank verbinden"), this))
    , m_localDsn(FramedLabel(this, "localDsn"))
    , m_networkDsn(FramedLabel(this, "networkDsn"))
{
    setObjectName("DatenbankWahlDlg");
    setWindowTitle(QStringLiteral("Bitte wählen Sie"));

    m_local->setObjectName("local");
    m_network->setObjectName("network");
    // The ids equal the values of m_nChoice, but OnOK asks the network button itself, so changing
    // an id here does not change the result.
    auto* group = new QButtonGroup(this);
    group->addButton(m_local, 0);
    group->addButton(m_network, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancel");
    connect(ok, &QPushButton::clicked, this, &CDatenbankWahlDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_local, 0, 0);
    layout->addWidget(m_localDsn, 0, 1);
    layout->addWidget(m_network, 1, 0);
    layout->addWidget(m_networkDsn, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
}

void CDatenbankWahlDlg::OnInitDialog()
{
    m_nChoice = 0;
    m_strLocalDsn = GetDatabaseServer();
    // This must stay the same test of MainDb that ChooseDatabase makes, or the label would name
    // another data source than the choice leads to.
    m_strNetworkDsn = theSettings.Common.MainDb != 0 ? kRemoteDsn : kLocalCopyDsn;

    m_local->setChecked(m_nChoice == 0);
    m_network->setChecked(m_nChoice == 1);
    m_localDsn->setText(ToQ(m_strLocalDsn));
    m_networkDsn->setText(ToQ(m_strNetworkDsn));
}

void CDatenbankWahlDlg::OnOK()
{
    m_nChoice = m_network->isChecked() ? 1 : 0;
    accept();
}
