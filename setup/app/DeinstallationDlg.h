#pragma once
// The wizard's page that removes the installation: it warns, and when "Weiter >>" is pressed it runs the
// uninstall, asking its questions in boxes and showing its progress line by line. Also the clean-up after a
// failed installation.

#include <QWidget>

class QLabel;
class QPushButton;
class QShowEvent;

class CDeinstallationDlg : public QWidget {
    Q_OBJECT
public:
    explicit CDeinstallationDlg(QWidget* parent = nullptr);

    // Removes the installation; the wizard's "Weiter >>" then leads to the final page. Stopped by the user,
    // it leaves everything in place and shows the final page at once.
    void Uninstall();

    // The pauses between the progress lines let the user read them; tests that drive the page leave them out.
    static void SetReadingPauses(bool on) { s_bReadingPauses = on; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Questions;

    // Shows the widget at once, before the next wait.
    void ShowNow(QWidget* widget);
    void Pause(int milliseconds);

    QLabel* m_pDateien;
    QLabel* m_pDateienMarke;
    QLabel* m_pEinstellungen;
    QLabel* m_pEinstellungenMarke;
    QLabel* m_pUninstaller;
    QLabel* m_pUninstallerMarke;
    QLabel* m_pAbschluss;
    QPushButton* m_pOk;
    bool m_bInitialised = false;
    static inline bool s_bReadingPauses = true;
};
