#pragma once
// The wizard's page of the complete installation: the program folder, chosen in the folder tree, and the
// installation itself, which runs when "Weiter >>" is pressed on the page.

#include <QWidget>

class CFolderEdit;
class CFolderTreeCtrl;
class QKeyEvent;

class CKomplettinstallationDlg : public QWidget {
    Q_OBJECT
public:
    explicit CKomplettinstallationDlg(QWidget* parent = nullptr);

    // Takes the chosen folder as g_strInstallFolder (without trailing "/"); false (the page stays) when it
    // is no absolute folder.
    bool CheckTargetFolder();
    // Installs into g_strInstallFolder; enables "Weiter >>" when it has finished.
    void InstallFiles();

protected:
    // Return ends a folder name being typed in the tree, else acts as the wizard's "Weiter >>".
    void keyPressEvent(QKeyEvent* event) override;

private:
    CFolderEdit* m_pFolder;
    CFolderTreeCtrl* m_pTree;
};
