#include "setup/app/InstallationsmodiDlg.h"

#include "setup/app/InstallationPlan.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/OfficeMaster.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupPictures.h"
#include "setup/app/SetupWizard.h"
#include "setup/app/VersionOrder.h"

#include "gui/QtText.h"
#include "platform/Registry.h"
#include "platform/TextCase.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

enum ModeChoice { ChoiceComplete = 0, ChoiceUpdate = 1, ChoiceRemove = 2 };

// Whether the record lists only what `setup --office-master` or `setup --join-office` write: the access file,
// the workstations' data source, the settings key, the office group and the way that wrote them (an older
// master's record names no way).
bool HoldsOnlyOfficeAccess(const CInstallationRecord& record)
{
    const std::filesystem::path accessFile = std::filesystem::path(OfficeAccessFilePath().Str()).lexically_normal();
    for (const CInstallationRecord::Entry& entry : record.Entries()) {
        const bool office =
            (entry.kind == CInstallationRecord::File &&
             std::filesystem::path(entry.value.Str()).lexically_normal() == accessFile) ||
            (entry.kind == CInstallationRecord::DataSource && entry.value == kOfficeMasterDataSource) ||
            (entry.kind == CInstallationRecord::Key &&
             TextCase::EqualNoCase(entry.value.Str(), OfficeMasterInfo().strRegistryKey.Str())) ||
            (entry.kind == CInstallationRecord::Way && CInstallationPlan::IsOfficeWay(entry.value)) ||
            entry.kind == CInstallationRecord::Group;
        if (!office)
            return false;
    }
    return true;
}

}  // namespace

CInstallationsmodiDlg::CInstallationsmodiDlg(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("modusSeite");
    auto* layout = new QVBoxLayout(this);

    auto* choices = new QGroupBox(QStringLiteral("Was möchten Sie tun?"), this);
    auto* choiceLayout = new QVBoxLayout(choices);
    m_pComplete = new QRadioButton(QStringLiteral("Komplettinstallation (Standard)"), choices);
    m_pComplete->setObjectName("komplett");
    m_pUpdate = new QRadioButton(QStringLiteral("Kalvor aktualisieren"), choices);
    m_pUpdate->setObjectName("aktualisieren");
    m_pRemove = new QRadioButton(QStringLiteral("Kalvor entfernen"), choices);
    m_pRemove->setObjectName("entfernen");
    m_pModes = new QButtonGroup(this);
    m_pModes->addButton(m_pComplete, ChoiceComplete);
    m_pModes->addButton(m_pUpdate, ChoiceUpdate);
    m_pModes->addButton(m_pRemove, ChoiceRemove);
    choiceLayout->addWidget(m_pComplete);
    choiceLayout->addWidget(m_pUpdate);
    choiceLayout->addWidget(m_pRemove);
    layout->addWidget(choices);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Microsoft Word Version:"), this), 0, 0);
    m_pWordVersion = new QComboBox(this);
    m_pWordVersion->setObjectName("wordVersion");
    m_pWordVersion->addItems({QStringLiteral("Word 97"), QStringLiteral("Word 2000"), QStringLiteral("Word XP"),
                              QStringLiteral("Word 2003"), QStringLiteral("Word 2007")});
    grid->addWidget(m_pWordVersion, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vorhandene Komponenten:"), this), 1, 0, 1, 2);
    m_pComponents = new QLabel(this);
    m_pComponents->setObjectName("komponentenBild");
    m_pComponents->setPixmap(SetupPicture(146));
    grid->addWidget(m_pComponents, 2, 0);
    auto* kalvor = new QVBoxLayout;
    kalvor->addWidget(new QLabel(QStringLiteral("Kalvor"), this));
    m_pFoundVersion = new QLabel(this);
    m_pFoundVersion->setObjectName("gefundeneVersion");
    kalvor->addWidget(m_pFoundVersion);
    grid->addLayout(kalvor, 2, 1);
    layout->addLayout(grid);

    m_pSetupVersion = new QLabel(this);
    m_pSetupVersion->setObjectName("setupVersion");
    layout->addWidget(m_pSetupVersion);
    layout->addStretch();

    connect(m_pComplete, &QRadioButton::clicked, this, [this] { m_pWordVersion->setEnabled(true); });
    connect(m_pUpdate, &QRadioButton::clicked, this, [this] { m_pWordVersion->setEnabled(true); });
    connect(m_pRemove, &QRadioButton::clicked, this, [this] { m_pWordVersion->setEnabled(false); });

    OnInitDialog();
}

// Longer than 80 lines for a reason: the choices the page offers follow from the installed version, the
// record and the sources one after the other, each case logged as the installation log shows it.
void CInstallationsmodiDlg::OnInitDialog()
{
    WriteLog("%s", "Dialog für Installationsmodi - Auswahl gestartet,");
    WriteLog("%s", "Suche nach früherer Version unter HKEY_LOCAL_MACHINE\\Software\\Quorvex\\Kalvor\\Common");

    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex\\Kalvor");
    CString version = registry.ReadString("Common", "Version");
    if (registry.TakeError())
        version.Empty();

    // An installed version: a version text above "0" (an empty value names none).
    bool installed = false;
    int mode = -1;
    if (version.IsEmpty()) {
        WriteLog("%s", "Es wurde keine frühere Version gefunden.");
        m_pUpdate->setEnabled(false);
        mode = ChoiceComplete;
        // An installation that stopped halfway and was not cleaned up stores no version, but its record
        // names what it made: that is offered for removal.
        CInstallationRecord record;
        const bool recorded = record.Load() && !record.Entries().empty();
        installed = recorded && !HoldsOnlyOfficeAccess(record);
        if (recorded && !installed) {
            // `setup --office-master` or `--join-office` before Kalvor: no installation that stopped, and its
            // removal would take the office's access file and settings; it stays a choice, not the default.
            WriteLog("Die Aufzeichnung (%s) nennt nur den Zugang zur Datenbank des Büros.", record.Path().GetString());
        } else if (installed) {
            WriteLog("Eine abgebrochene Installation wurde gefunden (%s) => Deinstallationsmodus wählen.",
                     record.Path().GetString());
            mode = ChoiceRemove;
            m_pWordVersion->setEnabled(false);
        }
        m_pRemove->setEnabled(recorded);
    } else {
        WriteLog("Es wurde eine vorhandene Version gefunden (Version: %s).", version.GetString());
        m_pFoundVersion->setText(ToQ(version));
        m_pComponents->setPixmap(SetupPicture(147));
        installed = CompareVersions(version, "0") > 0;
        const int order = CompareVersions(version, kSetupVersion);
        if (order < 0) {
            WriteLog("%s", "Installationsversion höher als vorhandene Version => Aktualisierungsmodus wählen.");
            mode = ChoiceUpdate;
        } else if (order == 0) {
            WriteLog("%s", "Installationsversion gleich der vorhandenen Version => Deinstallationsmodus wählen.");
            m_pUpdate->setEnabled(false);
            m_pWordVersion->setEnabled(false);
            mode = ChoiceRemove;
        } else {
            // A newer version: this Setup neither replaces nor removes it.
            m_pUpdate->setEnabled(false);
            m_pRemove->setEnabled(false);
            m_pComplete->setEnabled(false);
            m_pWordVersion->setEnabled(false);
        }
    }

    std::error_code error;
    if (!std::filesystem::is_directory(g_strSourceFolder.Str(), error)) {
        WriteLog("Das Verzeichnis mit Quelldateien (%s) wurde nicht gefunden.", g_strSourceFolder.GetString());
        m_pComplete->setEnabled(false);
        m_pUpdate->setEnabled(false);
        m_pWordVersion->setEnabled(false);
        if (installed) {
            mode = ChoiceRemove;
            WriteLog("%s", "Nur Deinstallation möglich.");
        } else {
            mode = -1;
            m_pRemove->setEnabled(false);
        }
    }

    if (g_bUninstallSwitch && installed) {
        mode = ChoiceRemove;
        m_pWordVersion->setEnabled(false);
    }

    m_pWordVersion->setCurrentIndex(0);
    m_pSetupVersion->setText(QStringLiteral("Installationsversion: %1").arg(QLatin1String(kSetupVersion)));
    SelectMode(mode);
    WriteLog("%s", "Alle Einstellungen geladen, warten auf Benutzereingabe...");
}

void CInstallationsmodiDlg::SelectMode(int mode)
{
    // An exclusive group never lets the last checked button go; "no choice" needs it open for a moment.
    m_pModes->setExclusive(false);
    for (QAbstractButton* button : m_pModes->buttons())
        button->setChecked(m_pModes->id(button) == mode);
    m_pModes->setExclusive(true);
}

int CInstallationsmodiDlg::GetMode() const
{
    return m_pModes->checkedId();
}

void CInstallationsmodiDlg::DestroyWindow()
{
    const int word = m_pWordVersion->currentIndex();
    if (word >= 0 && word <= 4)
        g_nWordVersion = word;
    switch (GetMode()) {
    case ChoiceComplete:
        g_nRunMode = RunModeComplete;
        break;
    case ChoiceUpdate:
        g_nRunMode = RunModeUpdate;
        break;
    case ChoiceRemove:
        g_nRunMode = RunModeRemove;
        break;
    default:
        break;
    }
    // Deleted later: the page may be leaving from inside its own key handler.
    hide();
    deleteLater();
}

void CInstallationsmodiDlg::keyPressEvent(QKeyEvent* event)
{
    if (!PressNextOnReturn(event))
        QWidget::keyPressEvent(event);
}
