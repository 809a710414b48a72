#pragma once
// CAuswahlBetreuerDlg ("Auswahl Betreuer"): asks whose commissions to show, and shows that adviser's
// overview. "OK" is enabled once an adviser is chosen; it opens the overview and closes the choice when
// the overview closes. Two advisers of the same name are two entries.
//
// Object names: the dialog "AuswahlBetreuerDlg"; "betreuer" (the list), "ok", "abbrechen".
#include "gui/KalvorDialog.h"

#include <vector>

class QComboBox;
class QPushButton;

class CAuswahlBetreuerDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CAuswahlBetreuerDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    int m_nBeId = -1; // the chosen adviser

protected:
    void OnInitDialog() override;

private:
    void OnSelchangeAdviser(int index);
    void OnOK();

    QComboBox* m_betreuer = nullptr;
    QPushButton* m_ok = nullptr;
    std::vector<int> m_beIdAt; // the adviser of each entry
};
