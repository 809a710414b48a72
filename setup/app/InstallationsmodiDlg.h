#pragma once
// The wizard's first page: what Setup is to do. It looks for an installed version in the machine store
// and offers what fits: a first installation, an update of an older version, the removal of this version
// (or of an installation that stopped halfway and left its record).
// A newer installed version leaves nothing to choose; without the installation sources only the removal
// of an installed version remains.

#include "platform/CString.h"
#include "setup/app/InstallationPlan.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QKeyEvent;
class QLabel;
class QRadioButton;

class CInstallationsmodiDlg : public QWidget {
    Q_OBJECT
public:
    // The version this Setup installs: the installation plan's one version.
    static constexpr const char* kSetupVersion = CInstallationPlan::kVersion;

    // Creating the page reads the installed version and chooses (see OnInitDialog).
    explicit CInstallationsmodiDlg(QWidget* parent = nullptr);

    // Stores the choices into g_nWordVersion and g_nRunMode (no choice leaves the run mode as it is), then
    // takes the page away; it is deleted once control is back in the event loop.
    void DestroyWindow();

    // The chosen mode: 0 complete installation, 1 update, 2 removal, -1 none.
    int GetMode() const;

protected:
    // Return acts as the wizard's "Weiter >>".
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void SelectMode(int mode);

    QComboBox* m_pWordVersion;
    QLabel* m_pComponents;
    QLabel* m_pFoundVersion;
    QLabel* m_pSetupVersion;
    QRadioButton* m_pComplete;
    QRadioButton* m_pUpdate;
    QRadioButton* m_pRemove;
    QButtonGroup* m_pModes;
};
