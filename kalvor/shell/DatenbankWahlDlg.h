#pragma once
// CDatenbankWahlDlg: asks at start whether to work on the local database or on the network database,
// when the settings say to ask. Each choice shows the data source it leads to: the local one of the
// Database settings, and "KALV_REMOTE" (the master) or "KALV_LOCAL" (the field copy) by MainDb.
#include "gui/KalvorDialog.h"

#include "platform/CString.h"

class QLabel;
class QRadioButton;

class CDatenbankWahlDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CDatenbankWahlDlg(QWidget* parent = nullptr);

    // After an accepted run: 0 the local database, 1 the network database. -1 until the dialog is shown;
    // each showing starts again with the local database chosen.
    int m_nChoice = -1;
    CString m_strLocalDsn;
    CString m_strNetworkDsn;

protected:
    void OnInitDialog() override;
    bool InitOnEveryShow() const override { return true; }

private:
    void OnOK();

    QRadioButton* m_local;
    QRadioButton* m_network;
    QLabel* m_localDsn;
    QLabel* m_networkDsn;
};
