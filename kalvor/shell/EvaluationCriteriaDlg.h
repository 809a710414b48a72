#pragma once
// CEvaluationCriteriaDlg: the shape of an evaluation's criteria dialog (the contract evaluation, an
// adviser's commission list): the text "Legen Sie hier die Auswahlkriterien fest, nach denen die Liste
// erzeugt werden soll", an insurer criterion, a first and a last day each with its switch, "OK", which
// alone closes the dialog, and "Zeige Liste", which shows the list. "Zeige Liste" is the dialog's cancel
// command: Escape and the close box show the list as well. Each dialog adds its own rows and decides
// what its insurer criterion and its list do.
//
// A changed date switches its criterion on; switching a date criterion off shows 01.01.1910 (the first
// day) or 01.01.2100 (the last). A criterion that is off gives the list 01.01.2100 as its last day and
// the dialog's own first day.
//
// Object names: "versicherungWahl", "versicherung", "beginnWahl", "beginn", "endeWahl", "ende"; the
// buttons "ok" and "zeigeListe".
#include "gui/KalvorDialog.h"

#include "platform/OleDateTime.h"

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

class CDateField;
class QCheckBox;
class QComboBox;
class QPushButton;
struct SFirmenEintrag;

class CEvaluationCriteriaDlg : public CKalvorDialog {
    Q_OBJECT
public:
    ~CEvaluationCriteriaDlg() override;

    int DoModal() { return exec(); }

    // Members of the data exchange.
    int m_nVersicherungWahl = 0;
    QString m_strVersicherung{};
    int m_nBeginnWahl = 0;
    COleDateTime m_beginn{};
    int m_nEndeWahl = 0;
    COleDateTime m_ende{};

    // The FId of the chosen insurer; -1 without.
    int InsurerId() const;
    // The list's period from the members: a criterion that is off gives its open day.
    COleDateTime PeriodBegin() const;
    COleDateTime PeriodEnd() const;

    // Escape and the close box show the list; while the dialog closes or is hidden, nothing is shown.
    void reject() override;

protected:
    // The switches' captions; listOpenBegin is the list's first day while the first-day criterion is off.
    CEvaluationCriteriaDlg(QWidget* parent, const QString& beginCaption, const QString& endCaption,
                           const COleDateTime& listOpenBegin);

    // The form: the text, the rows (a switch or a caption beside its field) in the order given, the
    // buttons; the tab order follows the rows.
    void LayOut(std::initializer_list<std::pair<QWidget*, QWidget*>> rows, int width);

    // Controls to members (save) or members to controls; showing the members changes no switch. A
    // dialog with more criteria widens it.
    virtual void UpdateData(bool save);

    // The list with the criteria; "Zeige Liste".
    virtual void ShowList() = 0;
    // The insurer switch was clicked (the controls are not read yet).
    virtual void OnVersicherungWahl() = 0;
    // An insurer was chosen from the list.
    virtual void OnSelchangeVersicherung(int index) = 0;

    // Refills the insurer list with its FIds and selects insurerId (below 1: none); true when it is listed.
    bool ShowInsurers(const std::vector<SFirmenEintrag>& insurers, int insurerId);

    // Item index to id of a criteria list; -1 for no selection or an index without id.
    static int IdAt(const std::vector<int>& ids, int index);
    // Selects the entry of id; none when it is not listed (or id is below 1). True when it is listed.
    static bool SelectId(QComboBox* combo, const std::vector<int>& ids, int id);

    QCheckBox* m_versicherungWahl = nullptr;
    QComboBox* m_versicherung = nullptr;
    QCheckBox* m_beginnWahl = nullptr;
    CDateField* m_beginnFeld = nullptr;
    QCheckBox* m_endeWahl = nullptr;
    CDateField* m_endeFeld = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_zeigeListe = nullptr;

    // Item index of the insurer list to FId, rebuilt with the list.
    std::vector<int> m_insurerIds;

private:
    void OnBeginnWahl();
    void OnEndeWahl();

    const COleDateTime m_listOpenBegin;
};
