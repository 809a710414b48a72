#pragma once
// CProvisionsauswertungDlg ("Provisionsauswertung"): the criteria of one adviser's commission list, an
// insurer and the settlement period, and "Zeige Liste", which shows the list with them as often as the
// user likes. It writes nothing.
//
// The opener gives the adviser and his display text (the commission overview: its adviser and heading)
// and runs it. Choosing an insurer checks "Auswahl nach Versicherungsgesellschaft", unchecking drops the
// insurer again; changing a date checks its switch. An unchecked start shows 01.01.1910 but the list
// then begins with 01.01.2004 (PeriodBegin); an unchecked end is 01.01.2100.
//
// "Zeige Liste" is the dialog's cancel command: Escape and the close box show the list too. Only "OK"
// closes the dialog.
//
// Object names: the dialog "ProvisionsauswertungDlg"; "betreuer" (disabled), the check boxes
// "versicherungWahl", "beginnWahl", "endeWahl", the insurer list "versicherung", the date pickers
// "beginn", "ende"; the buttons "ok", "zeigeListe".
#include "kalvor/shell/EvaluationCriteriaDlg.h"

#include <QString>

class QLineEdit;

class CProvisionsauswertungDlg : public CEvaluationCriteriaDlg {
    Q_OBJECT
public:
    explicit CProvisionsauswertungDlg(QWidget* parent = nullptr, long btId = -1, const QString& betreuer = {});
    ~CProvisionsauswertungDlg() override;

    // Set by the opener before the run.
    long m_nBtId = -1;       // the adviser
    QString m_strBetreuer{}; // his display text

protected:
    void OnInitDialog() override;
    void UpdateData(bool save) override;
    void ShowList() override;
    void OnVersicherungWahl() override;
    void OnSelchangeVersicherung(int index) override;

private:
    void FillVersicherungen();

    QLineEdit* m_betreuer = nullptr;
};
