#pragma once
// The tariff details of a life contract by its kind, each a panel that the life dialog
// (CLebensversicherungDlg) places in its frame "Vertragsdaten": CKapitalPanel (endowment, table Kapital),
// CRisikoPanel (term life, table Risiko) and CRentePanel (annuity, table Rente). Each keeps the one row of
// its table that belongs to the contract, linked to the contract's Leben row by iLbId.
//
// The three share the tariff, the guaranteed interest (not in term life), the term and the premium
// payment period (end age or duration), the insured and the maturity sum, the premium and "Beitragsrate
// hat Vorrang"; they differ in the uses of the surplus they offer:
//   endowment  "Invest-Bonus", "Bonussystem", "verzinsliche Ansammlung": at most one; a second click on
//              the one set clears it;
//   term life  "Invest-Bonus", "Todesfallbonus", "verzinsliche Ansammlung", "Beitragsverrechnung": the
//              clicked one is set and the others cleared; a click on the one set keeps it;
//   annuity    before the annuity starts "Invest-Bonus", "Rentenbonus", "verzinsliche Ansammlung", after
//              it "Bonusrente", "dynamische Rente": each group like term life, neither touches the other.
// A text emptied by the user is stored as NULL.
//
// The life dialog runs a panel: LoadForContract() on opening; TakeControls() before it saves (a field
// that fails its check has shown its message and has the focus: nothing may be saved); then, inside its
// own CDbAction and after its Leben row is written, SaveRow() with m_nVtId and m_nLbId set. m_dBeitrag
// is the panel's premium, which the life dialog adds to its total: the endowment panel takes its
// premium field each time the field is left, the other two when the row is loaded or saved; the life
// dialog's shown total follows the field as it is typed.
//
// Object names: "tarif", "garantiezins", "vertrSumme", "ablaufSumme", "laufEnde", "laufDauer",
// "beitragEnde", "beitragDauer", "vorrang", "beitrag", and the options "invest", "bonus", "ansammlung",
// "verrechnung", "brente", "drente"; the panels "KapitalPanel", "RisikoPanel", "RentePanel".
#include "kalvor/shell/LineRecord.h"

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLineEdit;

class CLifePanel : public QWidget, public CLineRecord {
    Q_OBJECT
public:
    // table: Kapital, Risiko or Rente. withGarantiezins: the panel keeps a guaranteed interest.
    CLifePanel(const char* table, bool withGarantiezins, QWidget* parent = nullptr);

    int m_nLbId = -1; // the contract's Leben row (iLbId); set by the life dialog before it saves
    QString m_strTarif;
    QString m_strGarantiezins;
    int m_nLaufEnde = 0;
    int m_nLaufDauer = 0;
    int m_nBeitragEnde = 0;
    int m_nBeitragDauer = 0;
    double m_dVertrSumme = 0.0;
    double m_dAblaufSumme = 0.0;
    int m_bVorrang = 0;

    // Finds the contract's row, loads it and shows it. A failed read has been shown; CheckFailed() then
    // tells that the panel must not save.
    void LoadForContract(int vtId);
    // The controls to the members; false when a field failed its check (shown, focus on it).
    bool TakeControls();
    // The members to the controls.
    void ShowMembers();
    // The premium's field: the life dialog's total follows what is typed there.
    QLineEdit* BeitragEdit() const { return m_beitrag; }

protected:
    // An option check box for the column (object name: the column's name beginning in lower case).
    // A group of them: exclusive: a click sets the clicked option (a second click keeps
    // it); else a click toggles it and a set option clears the others.
    QCheckBox* AddOption(const QString& text, const char* column, int& member);
    // A caption over the options added after it, on a row of its own.
    void AddOptionCaption(const QString& text);
    void OptionGroup(std::initializer_list<std::pair<QCheckBox*, int*>> options, bool exclusive);
    // The frame of the options below the tariff fields.
    QGridLayout* OptionsLayout() const { return m_options; }
    // Takes the controls, runs change, shows the members (nothing when a field fails its check).
    void Change(const std::function<void()>& change);

private:
    QLineEdit* m_tarif;
    QLineEdit* m_garantiezins = nullptr;
    QLineEdit* m_vertrSumme;
    QLineEdit* m_ablaufSumme;
    QLineEdit* m_laufEnde;
    QLineEdit* m_laufDauer;
    QLineEdit* m_beitragEnde;
    QLineEdit* m_beitragDauer;
    QCheckBox* m_vorrang;
    QLineEdit* m_beitrag;
    QGridLayout* m_options;
    int m_nOptions = 0;
    bool m_bInChange = false;
};

class CKapitalPanel : public CLifePanel {
    Q_OBJECT
public:
    explicit CKapitalPanel(QWidget* parent = nullptr);

    int m_bInvest = 0;
    int m_bBonus = 0; // "Bonussystem"
    int m_bAnsammlung = 0;

    void LoadLine() override { LoadKapital(); }

private:
    void LoadKapital() { LoadGroups(); }
};

class CRisikoPanel : public CLifePanel {
    Q_OBJECT
public:
    explicit CRisikoPanel(QWidget* parent = nullptr);

    int m_bInvest = 0;
    int m_bBonus = 0; // "Todesfallbonus"
    int m_bAnsammlung = 0;
    int m_bVerrechnung = 0;

    void LoadLine() override { LoadRisiko(); }

private:
    void LoadRisiko() { LoadGroups(); }
};

class CRentePanel : public CLifePanel {
    Q_OBJECT
public:
    explicit CRentePanel(QWidget* parent = nullptr);

    int m_bInvest = 0;
    int m_bBonus = 0; // "Rentenbonus"
    int m_bAnsammlung = 0;
    int m_bBrente = 0;
    int m_bDrente = 0;

    void LoadLine() override { LoadRente(); }

private:
    void LoadRente() { LoadGroups(); }
};
