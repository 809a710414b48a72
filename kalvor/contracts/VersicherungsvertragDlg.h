#pragma once
// CVersicherungsvertragDlg ("Versicherungsvertrag"): one contract of one customer, a row of
// Vertragsdaten: policy number, status, insurer, begin and end, product (its line of insurance), payment
// mode, net premium, two discounts, tax and the gross premium computed from them (CalcBeitrag), which
// the user may type over (the insurer's figure): typed, it is stored as typed until a part changes again;
// a save that changes no part leaves the stored gross alone. The net premium that "Details zeigen"
// handed back follows the line row's premium as stored at the save; typed over, it is the user's over the
// premium his details left.
//
// The caller sets the customer (m_nKdId) and the contract (m_nVtId, -1 for a new one) and runs it. After
// Accepted m_nVtId is the stored contract, or -9 when it is gone: the editor deleted it, or found it
// deleted by another workstation (on opening or on a save; a HINWEIS box says so, and the editor closes
// without storing anything). HasStored tells whether the editor stored something, whichever button closed
// it ("Details zeigen" saves before the line dialog runs), so that the list can show it.
//
// Every save is one transaction. A save that fails (the database wrappers have shown why) or that the
// editor refuses (a number that is none or out of range, a fraction of a tax percent, a date outside
// 1.1.1910 to 1.1.2100, an end before the begin, a status or insurer that is no entry of its list) stores
// nothing, and the editor stays open with what was typed. An update writes only what differs from what was
// loaded or last stored; an empty field is stored as NULL. A field that another workstation changed since
// it was loaded keeps the stored value: the "konfliktBox" names it, the editor shows the stored contract
// and stays open (no line dialog runs), and the gross premium follows the stored parts. A list whose loaded entry the user left alone
// keeps the stored value, also one the list does not offer. The product is fixed for a contract opened
// from the list, and for a new one once its line dialog has stored a row of it. A new contract is inserted
// under a lock on its customer's row: for a customer another workstation deleted meanwhile nothing is
// stored, "kundeGeloeschtBox" says so and the editor closes (Rejected).
//
// Object names: the dialog "VersicherungsvertragDlg"; "versnummer", "kundennr", "status", "gesellschaft",
// "beginn", "ende", "sparte", "details", "zahlungsart", "zuschlag", "zahlungsweise", "netto", "nachlass1",
// "nachlass2", "steuer", "brutto", "bemerkung", the buttons "ok", "abbrechen", "loeschen". Message boxes:
// "spartenBox" (no product), "eingabeBox" (a refused value), "detailBox" (a line without a detail dialog),
// "tableErrorBox" (a failed read or write), "hinweisBox" (the contract is gone), "kundeGeloeschtBox" (the
// customer is gone); the line without its dialog yet shows the stand-in "CDetailDlg".
#include "gui/KalvorDialog.h"
#include "gui/RowState.h"
#include "kalvor/data/ProdukteService.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/domain/Premium.h"

#include <QString>

#include <optional>
#include <vector>

class CDateField;
class CNumberEdit;
class CRefComboBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CVersicherungsvertragDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CVersicherungsvertragDlg(QWidget* parent = nullptr);

    // Set by the caller before the run; m_nVtId is read after it.
    int m_nKdId = -1;
    int m_nVtId = -1;

    int DoModal() { return exec(); }
    bool HasStored() const { return m_bStored; }
    int GetRowState() const { return m_nRowState; }

    // The gross premium from the fields: net premium, plus the instalment surcharge (the percent its
    // entry begins with) on the net premium, less each discount in turn on the running amount, plus the
    // tax on the discounted amount; every amount in cents as it will be stored, the result rounded to
    // cents. While a field holds no number none is shown.
    void CalcBeitrag();

protected:
    void OnInitDialog() override;

private:
    void FillLists();
    // False when the contract is not stored (any more).
    bool LoadVertrag();
    // Shows row, the contract as stored, and takes it as what the next save compares with.
    void ShowVertrag(const SVertrag& row);
    void ClearFields();
    // The fields as a row to store; false (after a message naming the field) when a value is refused.
    bool ReadFields(SVertrag* row);
    // Insert or update as the row state says, in one transaction; false when nothing could be stored.
    bool SaveVertrag(const SVertrag& row);
    bool InsertVertrag(SVertrag row);
    // Fields another workstation changed meanwhile are left as stored and added to *conflicts; *stored is
    // the contract as stored afterwards.
    bool UpdateVertrag(const SVertrag& row, SEditConflicts* conflicts, SVertrag* stored);
    void DeleteVertrag();
    void OnOK();
    void OnDetailsZeigen();
    // The contract as its user saw it before the save of "Details zeigen" (seen) where that save wrote
    // nothing of his (typed: what the editor held), else as stored now: the baseline of the details' save.
    SVertrag SeenContract(const SVertrag& seen, const SVertrag& typed) const;
    // A part of the gross premium was typed or left: the gross follows the parts when one of them changed
    // since the gross was shown (the stored gross for the parts as stored); a typed gross stays while none did.
    void OnBeitragChanged();
    // The parts of the gross premium as the fields hold them, amounts in cents; none while a field holds
    // no number.
    std::optional<SBeitragsangaben> ShownParts() const;
    // An amount field left with a text that is no amount: the reason, with the field's caption.
    void OnAmountLeft(CNumberEdit* field, const char* caption);
    void OnSelchangeSparte();
    // Whether a product is chosen; else the message that one must be.
    bool ProduktGewaehlt();
    void Refuse(QWidget* field, const QString& text);

    int m_nRowState = kRowStateNew;
    int m_nCount = 0;         // the customer's contracts + 1, for the provisional policy number
    QString m_strProvisional; // the policy number the editor made up
    QString m_strKundennr;
    QString m_strProdukt;
    int m_nDtId = -1;         // the chosen product's line of insurance
    bool m_bStored = false;
    // The contract as loaded or last stored, and the list positions it was shown with.
    SVertrag m_loaded;
    int m_loadedStatus = -1, m_loadedFirma = -1;
    int m_loadedZahlungsart = -1, m_loadedZuschlag = -1, m_loadedZahlungsweise = -1;
    std::vector<SProdukt> m_produkte; // by position in the product list
    // The gross premium was typed by the user after the last change of a part (it is stored as typed).
    bool m_bBruttoGetippt = false;
    // The parts when the gross premium shown was set (loaded, typed or computed); none while a part held
    // no number.
    std::optional<SBeitragsangaben> m_teileBeimBrutto;
    // The line whose "Details zeigen" handed back the net premium (0: none), and the premium it handed
    // back: the save takes the net from the line's row, or the net typed over it with that premium.
    // The premium is the one the line's row held after its dialog's save, and m_linienbeitragVorher the
    // one it held before that dialog wrote (none: it wrote nothing).
    int m_nNettoAusLinie = 0;
    // The user typed the net over what the line handed back.
    bool m_bNettoGetippt = false;
    double m_dLinienbeitrag = 0.0;
    std::optional<double> m_linienbeitragVorher;
    bool m_bLinieGeschrieben = true; // the details wrote the line's row

    QLineEdit* m_versnummer;
    QLineEdit* m_kundennr;
    CRefComboBox* m_status;
    CRefComboBox* m_gesellschaft;
    CDateField* m_beginn;
    CDateField* m_ende;
    QComboBox* m_sparte;
    QPushButton* m_details;
    QComboBox* m_zahlungsart;
    QComboBox* m_zuschlag;
    QComboBox* m_zahlungsweise;
    CNumberEdit* m_netto;
    CNumberEdit* m_nachlass1;
    CNumberEdit* m_nachlass2;
    CNumberEdit* m_steuer;
    CNumberEdit* m_brutto;
    QLineEdit* m_bemerkung;
    QPushButton* m_loeschen;
};
