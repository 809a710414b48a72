/*
 * Loads one product at a time into a form, writes it back through the product service and lists
 * its level values below. UpdateData, TakeFactor and TakeMask bring the controls into the members,
 * Shown gathers these into a row for Insert or Update, and LoadProduct goes the opposite way.
 * m_lId and m_strId together tell the state: -1 with "" is no product, -1 with "0" a new one
 * without a row, a positive key in both a stored one. StoreChanged has to run before m_lId
 * changes, as it stores under the current key; MarkShown has to follow a fill by code, as
 * StoreChanged compares the form with that snapshot.
 */
#include "kalvor/refdata/ProdukteDlg.h"

#include "gui/DataExchange.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"
#include "gui/QtText.h"
#include "kalvor/data/LeadingInteger.h"
#include "kalvor/data/ProvWerteService.h"
#include "kalvor/refdata/HierarchieStufenDlg.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <string>

namespace {

// The lists are searched by these keys and not by row, since the product list sorts itself and
// names may repeat.
constexpr int kRoleSchluessel = Qt::UserRole;         // a list entry's key: iSpId, HrId
constexpr int kRoleStufenwert = Qt::UserRole + 1;   // a level entry's value

// The payment basis: the entries of its list and the factor each stands for.
struct SZahlGrundlage {
    const char* text;
    double faktor;
};
// The order matters: ShowFactor uses a position in the combo box as an index into this table, so
// the box has to be filled from it, entry by entry. The texts have to differ from each other,
// because TakeFactor finds the factor by the text.
constexpr SZahlGrundlage kZahlGrundlagen[] = {
    {"", 0}, {"einmalig", 999}, {"halbjährlich", 6}, {"jährlich", 1}, {"monatlich", 12},
};

// The empty first entry lets the user remove a unit: once it is chosen, Shown stores the empty
// text, whereas with no entry chosen it keeps the stored unit.
constexpr const char* kEinheiten[] = {"", "absolut Betrag", "Promille", "Prozent"};

// Starts with '=' and has no blank before it: OnSelchangeLevels and OnEditValue cut a level's name
// out of its line at the first '='. Changing the separator means changing both of them.
const char* const kZeilenTrenner = "====> ";

// A product "Leben" with the detail "Rente" is listed as "Leben====> Rente"; without a detail the
// separator is left out too.
QString ProduktZeile(const std::string& name, const std::string& detail)
{
    return detail.empty() ? ToQ(name) : ToQ(name) + kZeilenTrenner + ToQ(detail);
}

// A value as the level list shows it: two decimals behind a decimal point.
QString StufenwertText(double wert)
{
    // Rounds for display: 12.3456 becomes "12.35". The exact number travels in kRoleStufenwert, so
    // editing a level does not start from the rounded text.
    return QString::asprintf("%.2f", wert);
}

} // namespace

// Builds the controls and connects them, but reads no data; OnInitDialog does that. The widgets
// are children of the dialog, which deletes them, so the member pointers own nothing.
CProdukteDlg::CProdukteDlg(QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("ProdukteDlg");
    setWindowTitle(QStringLiteral("Produkte"));

    m_auswahl = NewCombo<QComboBox>(this, "auswahl");
    m_produkte = new QListWidget(this);
    m_produkte->setObjectName("produkte");
    // Sorting moves an item when it is added, so a row number says nothing about the order in
    // which the service returned the products.
    m_produkte->setSortingEnabled(true);

    m_produkt = NewEdit(this, "produkt");
    m_detailMaske = NewCombo<QComboBox>(this, "detailMaske");
    m_grundlagenText = NewEdit(this, "grundlagenText");
    m_stornoHaftung = NewEdit(this, "stornoHaftung");
    m_provision = NewAmount(this, "provision");
    m_einheit = NewChoiceList(this, "einheit", kEinheiten);
    m_zahlGrundlage = NewCombo<QComboBox>(this, "zahlGrundlage");
    m_zahlGrundlage->setEditable(true);
    // Text typed into this box must not become an entry: with a sixth entry, ShowFactor's loop
    // over count() would run past the five entries of kZahlGrundlagen.
    m_zahlGrundlage->setInsertPolicy(QComboBox::NoInsert);
    for (const SZahlGrundlage& entry : kZahlGrundlagen)
        m_zahlGrundlage->addItem(QString::fromUtf8(entry.text));
    // A combo box selects its first entry by itself when it is filled. Here no entry and the empty
    // entry differ: TakeFactor keeps the factor for the first and sets 0 for the second.
    m_zahlGrundlage->setCurrentIndex(-1);
    m_pauschale = NewAmount(this, "pauschale");
    m_stornoReserve = NewAmount(this, "stornoReserve");
    m_versArt = NewEdit(this, "versArt");
    m_maxLaufzeit = NewEdit(this, "maxLaufzeit");

    m_werte = new QListWidget(this);
    m_werte->setObjectName("hierarchieWerte");
    m_neuWert = NewButton(this, QStringLiteral("Neu..."), "neuWert");
    m_bearbeitenWert = NewButton(this, QStringLiteral("Bearbeiten..."), "bearbeitenWert");
    m_loeschenWert = NewButton(this, QStringLiteral("Löschen"), "loeschenWert");

    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");
    m_neuesProdukt = NewButton(this, QStringLiteral("Neues Produkt"), "neuesProdukt");
    m_uebernehmen = NewButton(this, QStringLiteral("Übernehmen"), "uebernehmen");
    m_loeschen = NewButton(this, QStringLiteral("Löschen"), "loeschen");
    auto* abbrechen = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");

    // The products on the left, the form of the product shown on the right, the levels' values below it.
    auto* left = new QVBoxLayout;
    left->addWidget(NewLabel(this, QStringLiteral("Auswahl aus den Produkten"), m_auswahl));
    left->addWidget(m_auswahl);
    left->addWidget(m_produkte, 1);

    CFormGrid form(this);
    form.AddRow(QStringLiteral("Produkt"), m_produkt);
    form.AddRow(QStringLiteral("Detail-Maske"), m_detailMaske);
    form.AddRow(QStringLiteral("Grundlagen Text"), m_grundlagenText);
    form.AddRow(QStringLiteral("Storno Haftung "), m_stornoHaftung);
    auto* provision = new QHBoxLayout;
    provision->setContentsMargins(0, 0, 0, 0);
    provision->addWidget(m_provision, 1);
    provision->addWidget(m_einheit, 1);
    // Value and unit share one row of the form, so a plain widget carries both; the label is made
    // for m_provision itself, not for this carrier.
    auto* provisionZeile = new QWidget(this);
    provisionZeile->setLayout(provision);
    form.AddRow(NewLabel(this, QStringLiteral("Provision"), m_provision), provisionZeile);
    form.AddRow(QStringLiteral("Zahl-Grundlage"), m_zahlGrundlage);
    form.AddRow(QStringLiteral("Pauschale / Plus"), m_pauschale);
    form.AddRow(QStringLiteral("Storno in %"), m_stornoReserve);
    form.AddRow(QStringLiteral("Vers Art"), m_versArt);
    form.AddRow(QStringLiteral("Max Laufzeit"), m_maxLaufzeit);
    form.SetColumnStretches({0, 1});

    QGroupBox* werte = NewGroup(this, QStringLiteral("Hierarchie - Werte"));
    auto* werteLayout = new QVBoxLayout(werte);
    werteLayout->addWidget(m_werte, 1);
    werteLayout->addLayout(NewButtonRow({m_neuWert, m_bearbeitenWert, m_loeschenWert, nullptr}));

    auto* right = new QVBoxLayout;
    right->addLayout(form.Layout());
    right->addWidget(werte, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(NewButtonRow({m_neuesProdukt, m_uebernehmen, m_loeschen, nullptr, ok, abbrechen}));

    // A choice is a selection: the current entry a list takes with the focus chooses nothing.
    connect(m_produkte, &QListWidget::itemSelectionChanged, this, [this] { OnSelchangeList(); });
    connect(m_auswahl, &QComboBox::activated, this, &CProdukteDlg::OnSelchangeCombo);
    connect(m_detailMaske, &QComboBox::activated, this, &CProdukteDlg::OnSelchangeMask);
    connect(m_zahlGrundlage, &QComboBox::activated, this, &CProdukteDlg::OnSelchangeFactor);
    // textEdited reports typing only, so ClearForm and LoadProduct can set the name without
    // running OnChangeName.
    connect(m_produkt, &QLineEdit::textEdited, this, &CProdukteDlg::OnChangeName);
    OnLeave(m_produkt, [this] { OnKillfocusName(); });
    // Leaving an amount reads the whole form, so a value out of range is reported here and not
    // first at the next store. The result is not needed, since the store paths run the same check
    // again.
    for (CNumberEdit* amount : {m_pauschale, m_provision, m_stornoReserve})
        OnLeave(amount, [this] { UpdateData(true); });
    connect(m_neuesProdukt, &QPushButton::clicked, this, [this] { OnNewProduct(); });
    connect(m_uebernehmen, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_loeschen, &QPushButton::clicked, this, [this] { OnDeleteProduct(); });
    connect(m_werte, &QListWidget::itemSelectionChanged, this, [this] { OnSelchangeLevels(); });
    connect(m_neuWert, &QPushButton::clicked, this, [this] { OnNewValue(); });
    connect(m_bearbeitenWert, &QPushButton::clicked, this, [this] { OnEditValue(); });
    connect(m_loeschenWert, &QPushButton::clicked, this, [this] { OnDeleteValue(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    // reject is virtual, so this connection ends in CProdukteDlg::reject and its removal of the
    // inserted products, as Escape does.
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

CProdukteDlg::~CProdukteDlg() = default;

// Starts without a product: lists filled, form empty and locked. m_lId and m_strId keep their
// initial -1 and "", by which StoreChanged knows that there is nothing to store, though no
// snapshot has been taken yet.
void CProdukteDlg::OnInitDialog()
{
    FillProductList();

    m_detailMaske->clear();
    // Entry 0 carries -1 as its key, the value m_lDtId has for no line. SelectMask finds this
    // entry by that -1, and TakeMask and SelectMask treat index 0 as having no mask name.
    m_detailMaske->addItem(QString(), -1);
    std::vector<SDetailMaske> masken;
    if (m_service.DetailMasken(masken) != kResultOk)
        ShowReadError(this, m_service.LastFailure());
    for (const SDetailMaske& maske : masken)
        m_detailMaske->addItem(ToQ(maske.detail), maske.iDtId);
    m_detailMaske->setCurrentIndex(-1);

    m_loeschen->setEnabled(false);
    m_detailMaske->setEnabled(false);
    m_uebernehmen->setVisible(false);
    m_auswahl->setEnabled(true);
    ClearForm();
    EnableForm(false);
    EnableLevelButtons(false);
}

bool CProdukteDlg::UpdateData(bool save)
{
    CDataExchange dx(this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

// One list of fields serves both directions; dx knows which one is running. Unit, payment basis
// and detail mask are not part of it: ShowUnit, ShowFactor and SelectMask show them, while Shown,
// TakeFactor and TakeMask read them.
void CProdukteDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_produkt, m_strProdukt);
    DDX_Text(dx, m_grundlagenText, m_strGrundlagenText);
    DDX_Text(dx, m_stornoHaftung, m_strStornoHaftung);
    DDX_Amount(dx, m_provision, m_dDividend, 0.0, 999999.0);
    DDX_Amount(dx, m_pauschale, m_dPauschale, 0.0, 999999.0);
    DDX_Amount(dx, m_stornoReserve, m_dStornoReserve, 0.0, 99999.0);
    DDX_Text(dx, m_versArt, m_strArt);
    DDX_Text(dx, m_maxLaufzeit, m_strMaxLfz);
}

void CProdukteDlg::ShowError(const QString& text)
{
    ShowNotice(this, "fehlerBox", QMessageBox::Warning, ToQ(LoadStr(kTextErrorCaption)), text);
}

// Rebuilds the list and the combo box from the same rows and leaves nothing marked, so a caller
// that wants the current product marked has to do it afterwards. When reading fails, both stay
// empty.
void CProdukteDlg::FillProductList()
{
    const QSignalBlocker blockList(m_produkte);
    const QSignalBlocker blockCombo(m_auswahl);
    m_auswahl->clear();
    m_produkte->clear();
    std::vector<SProduktZeile> rows;
    if (m_service.ListZeilen(rows) != kResultOk) {
        ShowReadError(this, m_service.LastFailure());
        return;
    }
    for (const SProduktZeile& row : rows) {
        m_auswahl->addItem(ToQ(row.produkt), row.iSpId);
        auto* item = new QListWidgetItem(ProduktZeile(row.produkt, row.detail));
        item->setData(kRoleSchluessel, row.iSpId);
        m_produkte->addItem(item);
    }
    // Undoes the automatic choice of the first product, which would otherwise look like the
    // product shown.
    m_auswahl->setCurrentIndex(-1);
    m_produkte->setCurrentRow(-1);
}

// Shows the values stored for m_lId, so m_lId has to be set first; OnNewProduct relies on this and
// sets it to -1 to get an empty list. The rebuild also drops the selected level.
void CProdukteDlg::FillLevelValues()
{
    const QSignalBlocker block(m_werte);
    m_werte->clear();
    // A product without a row has no values; PrId -1 holds the values of no product.
    if (m_lId <= 0)
        return;
    std::vector<SProduktStufenwert> rows;
    if (m_service.Stufenwerte(static_cast<int>(m_lId), rows) != kResultOk) {
        ShowReadError(this, m_service.LastFailure());
        return;
    }
    for (const SProduktStufenwert& row : rows) {
        auto* item = new QListWidgetItem(ToQ(row.bezeichnung) + kZeilenTrenner + StufenwertText(row.wert));
        item->setData(kRoleSchluessel, row.hrId);
        // Keeps the unrounded value, which the line's text no longer holds.
        item->setData(kRoleStufenwert, row.wert);
        m_werte->addItem(item);
    }
}

void CProdukteDlg::EnableForm(bool enable)
{
    for (QWidget* field : std::initializer_list<QWidget*>{m_produkt, m_grundlagenText, m_stornoHaftung, m_provision,
                                                           m_einheit, m_zahlGrundlage, m_pauschale, m_stornoReserve,
                                                           m_versArt, m_maxLaufzeit})
        field->setEnabled(enable);
}

// Empties members and controls alike, because UpdateData is not run here. m_lId, m_strId, m_lDtId
// and m_loaded stay as they are; the callers set what they need.
void CProdukteDlg::ClearForm()
{
    m_strProdukt.clear();
    m_strGrundlagenText.clear();
    m_strStornoHaftung.clear();
    m_strArt.clear();
    m_strMaxLfz.clear();
    m_dDividend = m_dPauschale = m_dStornoReserve = m_dMultiplikator = 0.0;
    m_strProvision.clear();
    for (QLineEdit* edit : {m_produkt, m_grundlagenText, m_stornoHaftung, static_cast<QLineEdit*>(m_provision),
                            static_cast<QLineEdit*>(m_pauschale), static_cast<QLineEdit*>(m_stornoReserve),
                            m_versArt, m_maxLaufzeit})
        edit->clear();
    m_einheit->setCurrentIndex(-1);
    m_zahlGrundlage->setCurrentIndex(-1);
    m_zahlGrundlage->setEditText(QString());
}

void CProdukteDlg::EnableLevelButtons(bool enable)
{
    for (QPushButton* button : {m_neuWert, m_bearbeitenWert, m_loeschenWert})
        button->setEnabled(enable);
}

// The state without a product: nothing to edit, nothing to store or delete.
void CProdukteDlg::ResetForm()
{
    m_lId = -1;
    m_strId.Empty();
    ClearForm();
    EnableForm(false);
    EnableLevelButtons(false);
    m_loeschen->setEnabled(false);
    m_uebernehmen->setVisible(false);
    m_detailMaske->setCurrentIndex(-1);
    m_detailMaske->setEnabled(false);
    m_auswahl->setCurrentIndex(-1);
    {
        // Without the block, clearing the selection would send itemSelectionChanged while the form
        // is being reset.
        const QSignalBlocker block(m_produkte);
        m_produkte->clearSelection();
        m_produkte->setCurrentRow(-1);
    }
    {
        const QSignalBlocker block(m_werte);
        m_werte->clear();
    }
    m_werte->setEnabled(false);
    // The empty form becomes the snapshot, so nothing typed for the previous product counts as a
    // change any more.
    MarkShown();
}

// ---- The unit and the payment basis -------------------------------------------------------------

void CProdukteDlg::ShowUnit(const std::string& unit)
{
    m_strProvision = unit;
    // The stored unit chooses its entry; an empty one chooses none, and so does a text of no entry, which
    // is kept as stored until the user chooses an entry.
    int index = -1;
    // Starts at 1 so that an empty unit does not match the empty entry: "" leaves the index at -1,
    // "Promille" chooses the entry of that text.
    for (int i = 1; i < m_einheit->count(); ++i)
        if (m_einheit->itemText(i) == ToQ(unit))
            index = i;
    m_einheit->setCurrentIndex(index);
}

void CProdukteDlg::ShowFactor(double factor)
{
    m_dMultiplikator = factor;
    // A factor of no entry leaves the text as it is.
    for (int i = 0; i < m_zahlGrundlage->count(); ++i)
        if (kZahlGrundlagen[i].faktor == factor) {
            // Writes the entry's text into the editable box too. A stored 12 shows "monatlich", a
            // stored 0 the empty first entry; for a stored 4 no entry is chosen, and
            // m_dMultiplikator carries the 4 on to the next save.
            m_zahlGrundlage->setCurrentIndex(i);
            return;
        }
}

// The factor from the payment basis's text: an entry's text gives its factor, an empty text with no
// entry chosen, or any other text, leaves the factor as it was, so that a stored factor of no entry
// survives a save.
void CProdukteDlg::TakeFactor()
{
    // Compares the text and not the index, so a typed "monatlich" gives 12 just like the chosen
    // entry. Choosing the empty entry has index 0, passes the next check and gives 0.
    const QString text = m_zahlGrundlage->currentText();
    if (text.isEmpty() && m_zahlGrundlage->currentIndex() < 0)
        return;
    for (const SZahlGrundlage& entry : kZahlGrundlagen)
        if (text == QString::fromUtf8(entry.text))
            m_dMultiplikator = entry.faktor;
}

// An entry picked from the list replaces the old factor, hence the 0 before TakeFactor looks it
// up. Typed text does not come through here; it is taken when the product is stored.
void CProdukteDlg::OnSelchangeFactor(int index)
{
    UpdateData(true);
    m_dMultiplikator = 0.0;
    if (index >= 0 && index < m_zahlGrundlage->count())
        TakeFactor();
}

// ---- The detail mask ------------------------------------------------------------------------------

// The chosen mask becomes the product's line; without a chosen entry the line stays.
void CProdukteDlg::TakeMask()
{
    const int index = m_detailMaske->currentIndex();
    if (index < 0)
        return;
    // Entry 0 yields -1 here, which removes the line from the product. The early return above lets
    // a line without a mask survive a save, since SelectMask shows such a line as no entry.
    m_lDtId = m_detailMaske->itemData(index).toInt();
    m_strDetail = index > 0 ? ToCString(m_detailMaske->itemText(index)) : CString();
}

// Shows the product's line in the mask list: its entry, the empty entry for no line, no entry for a line
// without a mask.
void CProdukteDlg::SelectMask()
{
    // For a line of 0 or less it looks for -1 and finds the empty entry. For a line that has no
    // mask findData returns -1, which means no entry chosen, and m_lDtId is left alone.
    const int index = m_detailMaske->findData(static_cast<int>(m_lDtId > 0 ? m_lDtId : -1));
    m_detailMaske->setCurrentIndex(index);
    m_strDetail = index > 0 ? ToCString(m_detailMaske->itemText(index)) : CString();
}

// Only offers "Übernehmen". The choice reaches m_lDtId in TakeMask when the product is stored;
// until then FormTexts sees it through the changed index.
void CProdukteDlg::OnSelchangeMask(int)
{
    UpdateData(true);
    m_uebernehmen->setVisible(true);
    m_uebernehmen->setEnabled(true);
}

// ---- Choosing and loading --------------------------------------------------------------------------

void CProdukteDlg::OnSelchangeList()
{
    const QList<QListWidgetItem*> chosen = m_produkte->selectedItems();
    if (chosen.isEmpty())
        return;
    // The key is read out before the call, since ChooseProduct may store and then rebuild the
    // list, which deletes the items in "chosen".
    ChooseProduct(chosen.front()->data(kRoleSchluessel).toInt(), true);
}

void CProdukteDlg::OnSelchangeCombo(int index)
{
    const QVariant id = m_auswahl->itemData(index);
    if (!id.isValid())
        return;
    ChooseProduct(id.toInt(), false);
}

// Changes the product in a fixed order. The old one is stored while m_lId still names it;
// ClearForm comes before the load, as ShowFactor leaves the text alone for a factor of no entry;
// SelectMask comes after it, as it reads the m_lDtId just loaded. The snapshot is last, so the
// filled form counts as unchanged.
void CProdukteDlg::ChooseProduct(long iSpId, bool fromList)
{
    if (!StoreChanged()) {
        MarkChoice(m_lId, true); // the product shown stays, with what was typed
        return;
    }
    MarkChoice(iSpId, fromList);
    ClearForm();
    EnableForm(true);
    m_lId = iSpId;
    m_strId = CString(std::to_string(iSpId));
    LoadProduct();
    SelectMask();

    m_loeschen->setEnabled(true);
    m_uebernehmen->setVisible(true);
    m_uebernehmen->setEnabled(true);
    m_detailMaske->setEnabled(true);
    m_auswahl->setEnabled(true);
    m_werte->setEnabled(true);
    EnableLevelButtons(true);
    MarkShown();
}

// Marks by key, which still works after the lists were rebuilt. Only the list needs its signals
// blocked, because setting the combo box's index sends no activated. A new product has m_lId -1
// and leaves both unmarked.
void CProdukteDlg::MarkChoice(long iSpId, bool inList)
{
    const QSignalBlocker block(m_produkte);
    m_auswahl->setCurrentIndex(iSpId > 0 ? m_auswahl->findData(static_cast<int>(iSpId)) : -1);
    m_produkte->clearSelection();
    m_produkte->setCurrentRow(-1);
    if (!inList || iSpId <= 0)
        return;
    for (int row = 0; row < m_produkte->count(); ++row)
        if (m_produkte->item(row)->data(kRoleSchluessel).toInt() == iSpId) {
            m_produkte->setCurrentRow(row);
            return;
        }
}

// Fills the members and then the controls from the row of m_lId, and keeps the row in m_loaded as
// the base for the next update. When no row comes back the form is not touched; the level values
// are read either way.
void CProdukteDlg::LoadProduct()
{
    SProduktParameter row;
    bool found = false;
    if (m_service.Load(static_cast<int>(m_lId), row, &found) != kResultOk)
        ShowReadError(this, m_service.LastFailure());
    if (found) {
        m_loaded = row;
        m_strProdukt = ToQ(row.produkt);
        m_strGrundlagenText = ToQ(row.grundlagenText);
        m_strStornoHaftung = ToQ(row.stornoHaftung);
        m_strArt = ToQ(row.art);
        // maxLfz may hold no value, which is shown as an empty field and not as 0.
        m_strMaxLfz = row.maxLfz ? QString::number(*row.maxLfz) : QString();
        m_dDividend = row.dividend;
        m_dPauschale = row.pauschale;
        m_dStornoReserve = row.stornoReserve;
        m_lDtId = row.iDtId;
        // Has to come after the assignments above, as it copies the members to the controls. Unit
        // and factor follow separately because the exchange does not cover them.
        UpdateData(false);
        ShowUnit(row.provision);
        ShowFactor(row.multiplikator);
    }
    FillLevelValues();
}

// ---- Storing ---------------------------------------------------------------------------------------

SProduktParameter CProdukteDlg::Shown() const
{
    // Reads the members, except for the unit, so UpdateData(true), TakeFactor and TakeMask have to
    // run first or the row holds old values.
    SProduktParameter row;
    row.produkt = m_strProdukt.toStdString();
    row.iDtId = static_cast<int>(m_lDtId);
    row.grundlagenText = m_strGrundlagenText.toStdString();
    row.stornoHaftung = m_strStornoHaftung.toStdString();
    // No entry chosen: the unit stays as stored (none for a new product).
    row.provision = m_einheit->currentIndex() >= 0 ? m_einheit->currentText().toStdString() : m_strProvision;
    row.dividend = m_dDividend;
    row.multiplikator = m_dMultiplikator;
    row.pauschale = m_dPauschale;
    row.stornoReserve = m_dStornoReserve;
    row.art = m_strArt.toStdString();
    row.maxLfz = LeadingInteger(m_strMaxLfz.toStdString());
    return row;
}

// Inserts the new product with what the form holds; false when it was not stored (the user was told).
bool CProdukteDlg::InsertProduct()
{
    if (!UpdateData(true))
        return false;
    TakeFactor();
    // With no mask chosen a new product gets no line; otherwise m_lDtId could keep an earlier
    // value, as TakeMask leaves it alone in this case.
    if (m_detailMaske->currentIndex() < 0) {
        m_lDtId = -1;
        m_strDetail.Empty();
    }
    TakeMask();
    if (m_strProdukt.isEmpty()) {
        ShowError(QStringLiteral("Bitte ersten Namen des neuen Produkts angeben"));
        return false;
    }
    int iSpId = -1;
    const SProduktParameter row = Shown();
    if (m_service.Insert(row, &iSpId) != kResultOk) {
        ShowTableError(this, kTextNewIdFailed, m_service.LastFailure());
        return false;
    }
    m_loaded = row;
    // From here on the product counts as stored: m_strId is no longer "0", so StoreShown updates
    // instead of inserting a second row. Every failure above returns earlier and leaves "0", so
    // the next attempt inserts again.
    m_lId = iSpId;
    m_strId = CString(std::to_string(iSpId));
    m_inserted.insert(iSpId);
    return true;
}

// Writes what the user changed in the stored product's name, mask and parameters; false when they were
// not stored. A field another workstation changed meanwhile is named and shown as stored (false then).
bool CProdukteDlg::UpdateProduct()
{
    if (!UpdateData(true))
        return false;
    TakeFactor();
    TakeMask();
    const SProduktParameter now = Shown();
    SEditConflicts conflicts;
    if (m_service.Update(static_cast<int>(m_lId), now, m_loaded, &conflicts) != kResultOk) {
        ShowTableError(this, kTextUpdateFailed, m_service.LastFailure());
        return false;
    }
    // The written row becomes the base for the next update. After a conflict LoadProduct replaces
    // it with the row as stored, and the new snapshot makes the reloaded form count as unchanged;
    // false keeps the callers from closing or moving on before the user has seen it.
    m_loaded = now;
    if (!conflicts.Empty()) {
        LoadProduct();
        MarkShown();
        ShowEditConflicts(this, conflicts);
        return false;
    }
    return true;
}

// Follows each keystroke. For a new product the first character shows "Übernehmen" and unlocks the
// mask list; emptying the name hides the button again. For a stored product the button stays once
// it is visible.
void CProdukteDlg::OnChangeName(const QString& text)
{
    const QString before = m_strProdukt;
    m_strProdukt = text;
    // A stored product offers "Übernehmen" for a changed name, a new one as soon as it has a name.
    const bool show = m_lId > 0 ? text != before : !text.isEmpty();
    if (show) {
        m_uebernehmen->setVisible(true);
        m_uebernehmen->setEnabled(true);
        m_detailMaske->setEnabled(true);
        EnableLevelButtons(true);
    } else if (m_lId <= 0) {
        m_uebernehmen->setVisible(false);
    }
    m_uebernehmen->setDefault(true);
}

// Inserts a new product the first time its name field is left, so that level values have a key to
// refer to. An empty name brings InsertProduct's message and leaves the product new. Without a
// product, -1 and "", neither branch runs.
void CProdukteDlg::OnKillfocusName()
{
    if (m_lId < 0 && m_strId == "0") {
        if (!InsertProduct())
            return;
        FillProductList();
        m_detailMaske->setEnabled(true);
        // FillProductList has just cleared the choice, so the new product is looked up by the key
        // it received from the insert.
        m_auswahl->setCurrentIndex(m_auswahl->findData(static_cast<int>(m_lId)));
        MarkShown();
    } else if (m_lId > 0) {
        if (UpdateProduct())
            MarkShown();
    }
}

// Lists what is compared, in a fixed order. For the mask and the unit the index is used, since no
// entry and the empty entry have the same text: going from -1 to 0 counts as a change. A field
// left out here would be lost when another product is chosen after only that field was edited.
QStringList CProdukteDlg::FormTexts() const
{
    // The lists by their entry: the empty entry of the masks means no line, no entry the stored line.
    return {m_produkt->text(),
            QString::number(m_detailMaske->currentIndex()),
            m_grundlagenText->text(),
            m_stornoHaftung->text(),
            m_provision->text(),
            QString::number(m_einheit->currentIndex()),
            m_zahlGrundlage->currentText(),
            m_pauschale->text(),
            m_stornoReserve->text(),
            m_versArt->text(),
            m_maxLaufzeit->text()};
}

void CProdukteDlg::MarkShown()
{
    m_shownForm = FormTexts();
}

// Needs a product: with m_strId "" it would go on to UpdateProduct with key -1. StoreChanged
// checks this itself, and for OnApply ResetForm hides the button.
bool CProdukteDlg::StoreShown()
{
    if (!UpdateData(true))
        return false;
    if (!(m_strId == "0"))
        return UpdateProduct();
    return InsertProduct();
}

bool CProdukteDlg::StoreChanged()
{
    // True also for a new product without a row. With no product there is nothing to lose, so the
    // function reports success and the caller goes on.
    const bool shown = m_lId > 0 || m_strId == "0";
    if (!shown || FormTexts() == m_shownForm)
        return true;
    if (!StoreShown())
        return false;
    FillProductList(); // a changed name is listed under its new name
    MarkShown();
    return true;
}

// The old product is stored first, while m_lId still names it. Then "0" and -1 mark the new one,
// which gets no row yet. As the snapshot is taken of the empty form, leaving a new product in
// which nothing was typed stores nothing and brings no message.
void CProdukteDlg::OnNewProduct()
{
    if (!StoreChanged()) {
        MarkChoice(m_lId, true);
        return;
    }
    m_strId = "0";
    m_lId = -1;
    m_lDtId = -1;
    m_strDetail.Empty();
    // m_lId is already -1, so this only empties the list.
    FillLevelValues();
    {
        const QSignalBlocker block(m_produkte);
        m_produkte->clearSelection();
        m_produkte->setCurrentRow(-1);
    }
    m_detailMaske->setCurrentIndex(-1);
    m_auswahl->setCurrentIndex(-1);
    ClearForm();
    EnableForm(true);
    m_detailMaske->setEnabled(false);
    m_auswahl->setEnabled(false);
    m_loeschen->setEnabled(false);
    m_uebernehmen->setVisible(false);
    m_werte->setEnabled(true);
    MarkShown();
}

void CProdukteDlg::OnApply()
{
    if (!StoreShown())
        return;
    // Between the store and the reset: an insert in StoreShown sets m_lId, and ResetForm puts it
    // back to -1. Once the key is out of the set, "Abbrechen" no longer removes the product; for a
    // key not in the set erase does nothing.
    m_inserted.erase(static_cast<int>(m_lId));
    FillProductList();
    ResetForm();
    m_auswahl->setEnabled(false);
}

void CProdukteDlg::OnDeleteProduct()
{
    if (m_lId <= 0)
        return;
    // A copy, because ResetForm sets m_lId to -1 before the work is done.
    const int iSpId = static_cast<int>(m_lId);
    bool inUse = false;
    // A failure on table "Vertragsdaten" comes from looking for contracts, before anything is
    // deleted, so it is shown as a read error.
    if (m_service.Delete(iSpId, &inUse) != kResultOk) {
        // Nothing was deleted: the form stays as it is.
        if (m_service.LastFailure().table == "Vertragsdaten")
            ShowReadError(this, m_service.LastFailure());
        else
            ShowTableError(this, kTextDeleteFailed, m_service.LastFailure());
        return;
    }
    // A product in use still exists, so its key stays in m_inserted if it was there. The form is
    // reset in both cases.
    if (inUse)
        ShowError(QStringLiteral("Dieses Produkt kann nicht gelöscht werden, es gibt noch Vertragsdaten mit diesem Produkt"));
    else
        m_inserted.erase(iSpId);
    ResetForm();
    m_auswahl->setEnabled(false);
    FillProductList();
}

// ---- The levels' values ----------------------------------------------------------------------------

QListWidgetItem* CProdukteDlg::ChosenValue() const
{
    const QList<QListWidgetItem*> chosen = m_werte->selectedItems();
    return chosen.isEmpty() ? nullptr : chosen.front();
}

// Splits the line again: "Stufe 1====> 2.50" gives the name "Stufe 1", while the value comes from
// the item's data. A cleared selection keeps the last name and value.
void CProdukteDlg::OnSelchangeLevels()
{
    QListWidgetItem* item = ChosenValue();
    if (!item)
        return;
    const QString text = item->text();
    m_strStufe = text.left(text.indexOf('='));
    m_strWert = StufenwertText(item->data(kRoleStufenwert).toDouble());
    EnableLevelButtons(true);
}

// Passes level and product to the dialog before it runs. The list is read again after "OK" only,
// so it shows what was stored and not what was typed.
void CProdukteDlg::RunLevelDialog(long hrId, const QString& name, double wert)
{
    // A product without a row would give the level a value of no product.
    if (m_lId <= 0)
        return;
    CHierarchieStufenDlg dlg(this);
    dlg.m_lHrId = hrId;
    dlg.m_lPrId = m_lId;
    dlg.m_strBezeichnung = ToCString(name);
    dlg.m_dWert = wert;
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    m_strStufe = ToQ(dlg.m_strBezeichnung);
    m_strWert = StufenwertText(dlg.m_dWert);
    FillLevelValues();
}

void CProdukteDlg::OnNewValue()
{
    // -1 as the level's key stands for a level that does not exist yet.
    RunLevelDialog(-1, QString(), 0.0);
}

void CProdukteDlg::OnEditValue()
{
    QListWidgetItem* item = ChosenValue();
    if (!item)
        return;
    const QString text = item->text();
    RunLevelDialog(item->data(kRoleSchluessel).toInt(), text.left(text.indexOf('=')), item->data(kRoleStufenwert).toDouble());
}

void CProdukteDlg::OnDeleteValue()
{
    QListWidgetItem* item = ChosenValue();
    if (!item || m_lId <= 0)
        return;
    CProvWerteService werte;
    if (werte.Delete(item->data(kRoleSchluessel).toInt(), static_cast<int>(m_lId)) != kResultOk)
        ShowTableError(this, kTextDeleteFailed, werte.LastFailure());
    // Reads again after a failure too, so the list shows what is really stored.
    FillLevelValues();
}

// ---- Closing ---------------------------------------------------------------------------------------

void CProdukteDlg::OnOK()
{
    // A field that fails its check keeps the dialog open, as does a failed store. accept leaves
    // m_inserted alone, so products inserted in this run stay without "Übernehmen".
    if (UpdateData(true) && StoreChanged())
        accept();
}

void CProdukteDlg::reject()
{
    // The set shrinks while it is walked: erase returns the next position, and a failed deletion
    // steps on by hand, so one failure does not stop the others. A product in use is not deleted
    // but leaves the set as well. The dialog closes in any case.
    for (auto it = m_inserted.begin(); it != m_inserted.end();) {
        bool inUse = false;
        if (m_service.Delete(*it, &inUse) != kResultOk) {
            ShowTableError(this, kTextDeleteFailed, m_service.LastFailure());
            ++it;
        } else {
            it = m_inserted.erase(it);
        }
    }
    CKalvorDialog::reject();
}
