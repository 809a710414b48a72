#pragma once
// CSettingsDlg: "Einstellungen": the profile folder, the profile loaded at start and the group of new
// users. OK checks the folder and the profile, takes the values into the program's settings and saves
// them; whatever fails keeps the dialog open with a message.
//
// Object names: "profilpfad", "standardprofil", "gruppe", "ok", "abbrechen".
#include "gui/KalvorDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class CSettingsDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CSettingsDlg(QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;

private:
    void OnOK();

    QLineEdit* m_profilePath;
    QLineEdit* m_defaultProfile;
    QComboBox* m_group;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// Writes the settings after a change Zelvar made by itself (the login at the start, a profile change). A
// store that cannot be written is told over parent, naming the file; Zelvar carries on with the values it
// holds.
void SaveSettingsOrTell(QWidget* parent);
