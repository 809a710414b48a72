#pragma once
// CProvisionDlg ("Provision"): one commission record (table Provisionen): which adviser earned it on which
// contract at which hierarchy level, the basis and term it was computed from, its gross and net amounts
// and cancellation reserve, and how much of it has been paid out.
//
// The opener sets the record (m_nPvId, -1 for a new one), the adviser (m_nBeId) and the adviser's name
// (m_strBetreuer) and runs it. A new record offers the adviser's contracts that have no record of his yet
// (every contract without any record when no adviser is given); choosing one takes its premium as basis
// and its product, and computes the amounts (CalcProvision). A new record is stored by "OK" only, and
// needs a contract. A stored record is written as its dates change, whenever the basis or the term is
// left, and again by "OK", each time with the fields that differ from the record as read or last stored;
// a payout is booked when its field is left. It shows the basis it was computed from. A stored record that cannot be read closes after the read error and writes nothing. "Löschen"
// deletes it without asking and closes like "OK". "Abbrechen" writes nothing further. Another
// workstation may have the same record open: a save writes only what this user changed, and a payout is
// booked on what is stored, so both workstations' payouts count; the dialog then shows what is stored.
//
// Amounts are in whole cents: the stored gross is always the reserve plus the net. A value outside its
// range, typed or computed, is refused with a message naming the field; nothing is written then, and
// "OK" keeps the dialog open: a basis whose commission would leave the gross's range is refused when it is
// left, and the basis before it stays. A payout adds to what has been paid; one of 0 or less is refused. Choosing
// another contract keeps nothing of the one before: what cannot be computed for it stays empty.
//
// Object names: the dialog "ProvisionDlg"; "vertrag" (the contract list), "vertragsnummer", "produkt",
// "art", "betreuer", "hierarchie", "differenz" (the level list of the difference), "abschluss",
// "abgerechnet", "berGrundlage" with its caption "grundlagenText", "laufzeit", "provBrutto",
// "stornoReserve", "provNetto", "punkte" (hidden), "auszahlung", "restBetrag"; the buttons "loeschen",
// "ok", "abbrechen". Message boxes "hinweisBox" (no product, no contract), "punkteBox", "auszahlungBox",
// "bereichBox", "konfliktBox"; "kundeGeloeschtBox" or "hinweisBox" when OK finds the contract of a new
// record, or its customer, deleted at another workstation (nothing is stored, and the dialog closes).
#include "gui/KalvorDialog.h"
#include "gui/RowState.h"
#include "kalvor/data/ProvisionenService.h"

#include "platform/OleDateTime.h"

#include <QString>

class CDataExchange;
class CDateField;
class CNumberEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CProvisionDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CProvisionDlg(QWidget* parent = nullptr);
    ~CProvisionDlg() override;

    int DoModal() { return exec(); }

    // Set by the opener before the run.
    int m_nPvId = -1;        // the record; below 1: a new one
    int m_nBeId = -1;        // the adviser; below 1: none (every contract without a record is offered)
    QString m_strBetreuer{}; // the adviser's name as the opener shows it

    // The record's keys as the dialog works with them.
    int m_nVtId = -1;  // the contract
    int m_nSpId = -1;  // the contract's product
    int m_nVertragKdId = -1; // the contract's customer, as read when it was chosen
    int m_nHrId = -1;  // the adviser's hierarchy level; 0 or below: none
    bool m_bStufeGelesen = true; // false: the adviser's level could not be read, nothing is computed
    int m_nHrId2 = -1; // the level of the difference: 0 for the empty entry, -1 before any choice
    int m_nRowState = kRowStateNew;

    // The fields.
    QString m_strVertragsnummer{};
    QString m_strProdukt{};
    QString m_strArt{};
    QString m_strHierarchie{};
    COleDateTime m_abschluss{};
    COleDateTime m_abgerechnet{};
    double m_dBerGrundlage = 0.0;
    QString m_strLaufzeit{};
    double m_dProvBrutto = 0.0;
    double m_dStornoReserve = 0.0;
    double m_dProvNetto = 0.0;
    QString m_strPunkte{};
    double m_dAuszahlung = 0.0;
    double m_dRestBetrag = 0.0;

    // Computes gross, reserve, net, points and the open amount (the gross less what has been paid) from the
    // basis, the term, the product's commission parameters and the levels' values for the product; a
    // difference above 0 subtracts the share of the level chosen for the difference. Writes nothing.
    // Without a product, or when the product, the adviser's level or a level value cannot be read, nothing
    // is computed (a message says why) and the amounts stay. An amount that would leave its field's range
    // is refused ("bereichBox", naming the field whose change caused it, cause, and the amount's field):
    // the amounts stay and false is returned, so that the caller stores nothing of it; true otherwise.
    enum class EAnlass { Grundlage, Laufzeit, Differenz };
    bool CalcProvision(int difference, EAnlass cause = EAnlass::Grundlage);

protected:
    void OnInitDialog() override;

private:
    bool UpdateData(bool save);
    void DoDataExchange(CDataExchange& dx);

    void FillContracts();
    void FillLevels();
    // False when the record could not be read (shown).
    bool LoadRecord();
    void ShowProduct();
    // Gross, reserve, net and points to none; open is then what was paid, owed back.
    void ClearFigures();

    void OnSelchangeContract(int index);
    void OnSelchangeDifference(int index);
    void OnKillfocusBasis();
    void OnKillfocusTerm();
    void OnKillfocusPayout();
    void OnDateLeft(CDateField* field);
    void OnDeleteRecord();
    void OnOK();

    // The writes, each one action; false after a failure, which has been shown. SaveRecord writes only the
    // fields the user changed since the record was read or last stored (CRowChange); a field another
    // workstation changed meanwhile is left as stored, named in "konfliktBox", and shown as stored
    // (false then: "OK" keeps the window open).
    bool SaveRecord();
    // The stored record's fields into the members (not the contract's).
    void TakeStored(const SProvision& row);
    bool InsertRecord();

    QComboBox* m_vertrag = nullptr;
    QLineEdit* m_vertragsnummer = nullptr;
    QLineEdit* m_produkt = nullptr;
    QLineEdit* m_art = nullptr;
    QLineEdit* m_betreuer = nullptr;
    QLineEdit* m_hierarchie = nullptr;
    QComboBox* m_differenz = nullptr;
    CDateField* m_abschlussFeld = nullptr;
    CDateField* m_abgerechnetFeld = nullptr;
    QLabel* m_grundlagenText = nullptr;
    CNumberEdit* m_berGrundlage = nullptr;
    QLineEdit* m_laufzeit = nullptr;
    CNumberEdit* m_provBrutto = nullptr;
    CNumberEdit* m_stornoReserve = nullptr;
    CNumberEdit* m_provNetto = nullptr;
    QLabel* m_punkteLabel = nullptr;
    QLineEdit* m_punkte = nullptr;
    CNumberEdit* m_auszahlung = nullptr;
    CNumberEdit* m_restBetrag = nullptr;
    QPushButton* m_loeschen = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_abbrechen = nullptr;

    COleDateTime m_shownAbschluss{};    // the dates as last shown, to write only a change
    COleDateTime m_shownAbgerechnet{};
    SProvision m_loaded{};              // the stored record as read or last stored, for SaveRecord
};
