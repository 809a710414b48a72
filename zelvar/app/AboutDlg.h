#pragma once
// CAboutDlg: "Info über Zelvar": the program's icon, "Zelvar Version 1.0" and OK.
#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
