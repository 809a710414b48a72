#pragma once
// CFehlerDlg: the program's error box. It shows the global error record: the number, and message,
// system text and consequence on separate lines; captioned "Kalvor Warnung" for a warning of the rights
// layer, else "Kalvor Fehler". "Schliessen" closes it.
#include "kalvor/data/ProgramLog.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

class CFehlerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFehlerDlg(const CErrorRecord& record, QWidget* parent = nullptr);

    QString NumberText() const;
    QString MessageText() const;

private:
    QLineEdit* m_number;
    QPlainTextEdit* m_text;
};

// Makes reports show the box (modally, without parent window). Called once the application object exists.
void InstallErrorBox();
