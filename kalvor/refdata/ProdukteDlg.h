#pragma once
// CProdukteDlg ("Produkte"): the broker's products (table Produkte) with their line of insurance (the
// detail mask, which chooses the detail dialog of a contract with the product) and the commission
// parameters the commission calculation reads, and the commission value of each hierarchy level for the
// product shown (table ProvWerte), which the hierarchy levels dialog creates and edits.
//
// A product is chosen from the list or from the combo box; each entry carries the product's key, so
// products of equal names stay apart. A new product ("Neues Produkt") gets its row as soon as its name
// field is left with a name; a stored product's name, mask and parameters are written whenever the name
// field is left, and again by "Übernehmen", which then clears the form. "OK", choosing another product
// and "Neues Produkt" first store a product whose form changed since it was shown or stored, as
// "Übernehmen" does; when that store fails, the product shown stays with what was typed. An emptied text
// is stored as no value. "Abbrechen" (Escape, the close box) stores nothing more, removes again, with
// their values, the products inserted in this run and not taken with "Übernehmen", and closes. A failed
// write keeps the form as typed.
//
// A product is deleted with its commission values, at once and without a question, unless a contract
// has it: then nothing is deleted.
//
// Object names: the dialog "ProdukteDlg"; "auswahl" (the combo box of the names), "produkte" (the list),
// "produkt", "detailMaske", "grundlagenText", "stornoHaftung", "provision" (the value), "einheit" (its
// unit), "zahlGrundlage", "pauschale", "stornoReserve", "versArt", "maxLaufzeit", "hierarchieWerte" (the
// levels' values), the buttons "neuWert", "bearbeitenWert", "loeschenWert", "ok", "neuesProdukt",
// "uebernehmen", "loeschen", "abbrechen". Message box "fehlerBox".
#include "gui/KalvorDialog.h"
#include "kalvor/data/ProdukteService.h"
#include "platform/CString.h"

#include <QString>
#include <QStringList>

#include <set>

class CDataExchange;
class CNumberEdit;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;

class CProdukteDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CProdukteDlg(QWidget* parent = nullptr);
    ~CProdukteDlg() override;

    int DoModal() { return exec(); }

    // The product shown: -1 when there is none or a new one has no row yet.
    long m_lId = -1;
    // The same as text: "0" while a new product is entered, "" while no product is shown.
    CString m_strId;
    // The product's line of insurance (-1: none) and the name of its detail mask.
    long m_lDtId = -1;
    CString m_strDetail;

    // The chosen level value: the level's name and the value as text.
    QString m_strStufe;
    QString m_strWert;

    // Controls to members (with the checks and their messages) or back; false when a field failed.
    bool UpdateData(bool save = true);

    // Removes the products inserted in this run and not taken with "Übernehmen", then closes.
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    void DoDataExchange(CDataExchange& dx);

    void FillProductList();
    void FillLevelValues();
    void ChooseProduct(long iSpId, bool fromList);
    // Marks product iSpId (-1: none) in the combo box and, with inList, in the list, choosing nothing.
    void MarkChoice(long iSpId, bool inList);
    // The form's texts and chosen entries, to tell whether anything was typed since MarkShown.
    QStringList FormTexts() const;
    void MarkShown();
    // Stores the product shown: a stored one updated, a new one inserted. False when it was not stored
    // (the user was told).
    bool StoreShown();
    // StoreShown when the form changed since it was shown or stored; true when nothing is left unstored.
    bool StoreChanged();
    void LoadProduct();
    bool InsertProduct();
    bool UpdateProduct();
    SProduktParameter Shown() const;
    void TakeMask();
    void SelectMask();
    void ShowUnit(const std::string& unit);
    void ShowFactor(double factor);
    void TakeFactor();

    void OnSelchangeList();
    void OnSelchangeCombo(int index);
    void OnSelchangeMask(int index);
    void OnSelchangeFactor(int index);
    void OnChangeName(const QString& text);
    void OnKillfocusName();
    void OnNewProduct();
    void OnApply();
    void OnDeleteProduct();
    void OnSelchangeLevels();
    QListWidgetItem* ChosenValue() const;
    void OnNewValue();
    void OnEditValue();
    void OnDeleteValue();
    void OnOK();

    void ShowError(const QString& text);
    void EnableForm(bool enable);
    void ClearForm();
    void EnableLevelButtons(bool enable);
    void ResetForm();
    void RunLevelDialog(long hrId, const QString& name, double wert);

    CProdukteService m_service;
    SProduktParameter m_loaded{}; // the product as read or last stored, for UpdateProduct
    // Products this run inserted and "Übernehmen" has not taken yet.
    std::set<int> m_inserted;
    // FormTexts of the product as it was shown or last stored.
    QStringList m_shownForm;

    // The form fields.
    QString m_strProdukt;
    QString m_strGrundlagenText;
    QString m_strStornoHaftung;
    QString m_strArt;
    QString m_strMaxLfz;
    double m_dPauschale = 0.0;
    double m_dDividend = 0.0;
    double m_dStornoReserve = 0.0;
    double m_dMultiplikator = 0.0;
    // The stored unit, kept while no entry of the unit list is chosen.
    std::string m_strProvision;

    QComboBox* m_auswahl = nullptr;
    QListWidget* m_produkte = nullptr;
    QLineEdit* m_produkt = nullptr;
    QComboBox* m_detailMaske = nullptr;
    QLineEdit* m_grundlagenText = nullptr;
    QLineEdit* m_stornoHaftung = nullptr;
    CNumberEdit* m_provision = nullptr;
    QComboBox* m_einheit = nullptr;
    QComboBox* m_zahlGrundlage = nullptr;
    CNumberEdit* m_pauschale = nullptr;
    CNumberEdit* m_stornoReserve = nullptr;
    QLineEdit* m_versArt = nullptr;
    QLineEdit* m_maxLaufzeit = nullptr;
    QListWidget* m_werte = nullptr;
    QPushButton* m_neuWert = nullptr;
    QPushButton* m_bearbeitenWert = nullptr;
    QPushButton* m_loeschenWert = nullptr;
    QPushButton* m_neuesProdukt = nullptr;
    QPushButton* m_uebernehmen = nullptr;
    QPushButton* m_loeschen = nullptr;
};
