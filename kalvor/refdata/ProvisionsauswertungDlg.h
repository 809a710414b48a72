#pragma once
// CProvisionsauswertungDlg ("Provisionsauswertung"): the criteria of one adviser's commission list, an
// insurer and the settlement period, and "Zeige Liste", which shows the list with them as often as the
// user likes. It writes nothing.
//
// The opener gives the adviser and his display text (the commission overview: its adviser and heading)
// and runs it. Choosing an insurer checks "Auswahl nach Versicherungsgesellschaft", unchecking drops the
// insurer again; changing a date checks its switch. An unchecked start shows 01.01.1910 but the list
// then begins with 01.01.2004; an unchecked end is 01.01.2100.
//
// "Zeige Liste" is the dialog's cancel command: Escape and the close box show the list too. Only "OK"
// closes the dialog.
//
// Object names: the dialog "ProvisionsauswertungDlg"; "betreuer" (disabled), the check boxes
// "versicherungWahl", "beginnWahl", "endeWahl", the insurer list "versicherung", the date pickers
// "beginn", "ende"; the buttons "ok", "zeigeListe".
#include "gui/KalvorDialog.h"

#include "platform/OleDateTime.h"

#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class CDateField;
class QLineEdit;
class QPushButton;

class CProvisionsauswertungDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CProvisionsauswertungDlg(QWidget* parent = nullptr, long btId = -1, const QString& betreuer = {});
    ~CProvisionsauswertungDlg() override;

    int DoModal() { return exec(); }

    // Set by the opener before the run.
    long m_nBtId = -1;       // the adviser
    QString m_strBetreuer{}; // his display text

    // The criteria as the controls last gave them.
    int m_nVersicherungWahl = 0;
    QString m_strVersicherung{};
    int m_nBeginnWahl = 0;
    COleDateTime m_beginn{};
    int m_nEndeWahl = 0;
    COleDateTime m_ende{};

    // The list's criteria from what is chosen now: the insurer (-1: every one) and the period.
    long VersicherungsId() const;
    COleDateTime PeriodBegin() const;
    COleDateTime PeriodEnd() const;

    // Escape and the close box show the list; the dialog stays open.
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    void UpdateData(bool save);
    void FillVersicherungen();

    void OnVersicherungWahl();
    void OnBeginnWahl();
    void OnEndeWahl();
    void OnSelchangeVersicherung(int index);
    void ShowList();

    QLineEdit* m_betreuer = nullptr;
    QCheckBox* m_versicherungWahl = nullptr;
    QComboBox* m_versicherung = nullptr;
    QCheckBox* m_beginnWahl = nullptr;
    CDateField* m_beginnFeld = nullptr;
    QCheckBox* m_endeWahl = nullptr;
    CDateField* m_endeFeld = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_zeigeListe = nullptr;

    std::vector<int> m_versicherungIds; // combo position -> FId
};
