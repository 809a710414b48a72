#pragma once
// The wizard's last page: after an installation the notice that each user's account joins the office's
// group, then the whole installation log. The log is closed before it is read, so the list ends with the
// log's end banner; the wizard's button then says "Fertigstellen".

#include <QWidget>

class QKeyEvent;
class QListWidget;

class CAbschlussDlg : public QWidget {
    Q_OBJECT
public:
    // Creating the page closes the log and lists it (see OnInitDialog).
    explicit CAbschlussDlg(QWidget* parent = nullptr);

protected:
    // Return acts as the wizard's "Weiter >>".
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();

    QListWidget* m_pLog;
};
