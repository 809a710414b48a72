#pragma once
// The wizard's page of the uninstall, which runs when "Weiter >>" is pressed on the page or at once when
// the clean-up after a failed installation was chosen.

#include <QWidget>

class CDeinstallationDlg : public QWidget {
    Q_OBJECT
public:
    explicit CDeinstallationDlg(QWidget* parent = nullptr);

    // Removes the installation; enables "Weiter >>" when it has finished.
    void Uninstall();
};
