/*
 * Builds the settings dialog, fills it from the global settings and, on OK, carries the checked
 * entries through the globals into the store. OnOK keeps a fixed order: the folder, then the
 * profile inside that folder, then the globals, then SaveSettings, which writes what the globals
 * hold. Only a successful save closes the dialog; after a failed one the globals get their earlier
 * values back. SaveSettingsOrTell serves changes made outside the dialog and leaves the globals as
 * they are.
 */
#include "zelvar/app/SettingsDlg.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "zelvar/app/Settings.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Only builds the controls; their values come in OnInitDialog. The fields start as children of the
// dialog and become children of their group box when its layout takes them in.
CSettingsDlg::CSettingsDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_profilePath(NewEdit(this, "profilpfad"))
    , m_defaultProfile(NewEdit(this, "standardprofil"))
    , m_group(NewCombo<QComboBox>(this, "gruppe"))
    , m_ok(NewButton(this, QStringLiteral("OK"), "ok"))
    , m_cancel(NewButton(this, QStringLiteral("Abbrechen"), "abbrechen"))
{
    setObjectName("SettingsDlg");
    setWindowTitle(QStringLiteral("Einstellungen"));

    auto* general = new QGroupBox(QStringLiteral("Allgemein"), this);
    auto* generalForm = new QFormLayout(general);
    generalForm->addRow(NewLabel(general, QStringLiteral("Profilpfad:"), m_profilePath), m_profilePath);
    generalForm->addRow(NewLabel(general, QStringLiteral("Standardprofil:"), m_defaultProfile), m_defaultProfile);

    auto* newUser = new QGroupBox(QStringLiteral("Neuer Benutzer"), this);
    auto* newUserForm = new QFormLayout(newUser);
    newUserForm->addRow(NewLabel(newUser, QStringLiteral("Gruppe für neue Benutzer:"), m_group), m_group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(general);
    layout->addWidget(newUser);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(m_ok, &QPushButton::clicked, this, &CSettingsDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CSettingsDlg::OnInitDialog()
{
    // The list has to be filled before an entry can be chosen by its index below.
    theGroups.FillCombo(m_group);
    m_profilePath->setText(ToQ(g_strProfilePath));
    m_defaultProfile->setText(ToQ(g_strDefaultProfile));
    // A default group that is not among the groups shows no entry; OK then keeps it unchanged.
    if (m_group->isEnabled())
        m_group->setCurrentIndex(theGroups.IndexOfGid(g_nDefaultGroup));
}

void CSettingsDlg::OnOK()
{
    const CString folder(m_profilePath->text().toStdString());
    const CString profile(m_defaultProfile->text().toStdString());
    // EnterFolder does not only check: on success the folder is already the process's current one
    // before the profile and the store are tried.
    if (!EnterFolder(folder)) {
        ShowNotice(this, "profilpfadBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                   QStringLiteral("Das angegebene Profilverzeichnis ist ungültig."));
        // The field returns to the folder in use, while the other entries stay as typed.
        m_profilePath->setText(ToQ(g_strProfilePath));
        return;
    }
    // An empty name is accepted and means that there is no default profile.
    if (!profile.IsEmpty()) {
        // A local object, so checking does not disturb the profile the program is working with.
        // Without the connection part, Load asks only for name, version and icon; missing database
        // entries do not show up here.
        CProgrammProfil check;
        if (!check.Load(JoinPath(folder, profile), false)) {
            ShowNotice(this, "standardprofilBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                       QStringLiteral("Das angegebene Standardprofil ist ungültig."));
            m_defaultProfile->setText(ToQ(g_strDefaultProfile));
            return;
        }
    }
    // What the store holds stays what the program works with when the store refuses the new values; the
    // dialog keeps what was typed.
    const CString storedFolder = g_strProfilePath;
    const CString storedProfile = g_strDefaultProfile;
    const int storedGroup = g_nDefaultGroup;
    // SaveSettings takes no values from its caller but writes the globals, so they must be set
    // before the call and restored if it fails.
    g_strProfilePath = folder;
    g_strDefaultProfile = profile;
    // A disabled list gives -1. As only a positive gid is taken over, the default group then stays
    // as it was.
    const int gid = m_group->isEnabled() ? theGroups.GidAtIndex(m_group->currentIndex()) : -1;
    if (gid > 0)
        g_nDefaultGroup = gid;
    if (CString problem; !SaveSettings(&problem)) {
        g_strProfilePath = storedFolder;
        g_strDefaultProfile = storedProfile;
        g_nDefaultGroup = storedGroup;
        ShowNotice(this, "speichernBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                   ToQ(problem) + QStringLiteral("\n\nDie Einstellungen wurden nicht übernommen."));
        return;
    }
    accept();
}

// Unlike OnOK, this does not put earlier values back: the change is already in effect in the
// running program, and the message tells that the store still holds the old settings.
void SaveSettingsOrTell(QWidget* parent)
{
    if (CString problem; !SaveSettings(&problem))
        ShowNotice(parent, "speichernBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                   ToQ(problem) + QStringLiteral("\n\nZelvar arbeitet mit dem geladenen Profil weiter; beim "
                                                 "nächsten Start gelten die zuvor gespeicherten Einstellungen."));
}
