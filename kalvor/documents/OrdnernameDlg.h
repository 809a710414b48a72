#pragma once
// COrdnernameDlg "Ordnernamen eingeben...": asks for the name of a new folder. After "OK" the name is
// in m_strOrdnername. Object names: "ordnername", "ok", "abbrechen".
#include "gui/KalvorDialog.h"

#include <QString>

class QLineEdit;

class COrdnernameDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit COrdnernameDlg(QWidget* parent = nullptr);

    QString m_strOrdnername;

protected:
    void accept() override;

private:
    QLineEdit* m_edit;
};
