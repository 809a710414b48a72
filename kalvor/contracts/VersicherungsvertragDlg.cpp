#include "kalvor/contracts/VersicherungsvertragDlg.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"
#include "gui/QtText.h"
#include "gui/RefComboBox.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/RowChange.h"
#include "kalvor/data/VStatiService.h"
#include "kalvor/domain/Premium.h"
#include "kalvor/domain/Totals.h"
#include "kalvor/shell/ContractGoneBox.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/LineDialogs.h"
#include "kalvor/shell/Placeholders.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"
#include "kalvor/shell/Trace.h"
#include "platform/Amount.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* const kVertragGeloescht = "Der Vertrag wurde inzwischen gelöscht.";
const char* const kSparteFehlt = "Sie müssen eine Versicherungssparte auswählen oder auf Abbrechen klicken";

// Sorted as the lists sort their texts.
const char* const kZahlungsarten[] = {"1/1", "1/12", "1/2", "1/4"};
const char* const kZuschlagTexte[] = {"0%", "3 %", "5 %"};
const char* const kZahlungsweisen[] = {"Überweisung", "Lastschrift", "Scheck"};

const COleDateTime kFirstDay(1910, 1, 1, 0, 0, 0);
const COleDateTime kLastDay(2100, 1, 1, 0, 0, 0);

bool SameParts(const SBeitragsangaben& a, const SBeitragsangaben& b)
{
    return a.netto == b.netto && a.zuschlag == b.zuschlag && a.nachlass1 == b.nachlass1 && a.nachlass2 == b.nachlass2 &&
           a.steuer == b.steuer;
}

// An amount field's number (ReadAmount): empty is 0. Ok, or why the text was refused.
EAmountRead ReadNumber(const CNumberEdit* edit, double* value)
{
    const EAmountRead read = ReadAmount(edit->text().toStdString(), value);
    if (read == EAmountRead::Empty) {
        *value = 0.0;
        return EAmountRead::Ok;
    }
    return read;
}

bool IsNumber(const CNumberEdit* edit, double* value)
{
    return ReadNumber(edit, value) == EAmountRead::Ok;
}

// The first entry that begins with the stored text, ignoring case; -1 (no selection) when there is none.
int EntryBeginningWith(const QComboBox* list, const QString& stored)
{
    if (stored.isEmpty())
        return -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(stored, Qt::CaseInsensitive))
            return i;
    return -1;
}

// The entry an editable list's text names: the selected one while its text is shown, else the entry of
// that text (ignoring case), the empty entry for an empty text; -1 when the text is no entry.
int NamedEntry(const QComboBox* list)
{
    const QString text = list->currentText();
    if (list->currentIndex() >= 0 && list->itemText(list->currentIndex()) == text)
        return list->currentIndex();
    if (text.trimmed().isEmpty())
        return 0;
    return list->findText(text.trimmed(), Qt::MatchFixedString);
}

// A list's text to store: the loaded one while the user left its entry alone, else the chosen entry's.
std::string ListText(const QComboBox* list, int loadedIndex, const std::string& loaded)
{
    const int index = list->currentIndex();
    if (index == loadedIndex)
        return loaded;
    return index < 0 ? std::string() : list->itemText(index).toStdString();
}

} // namespace

CVersicherungsvertragDlg::CVersicherungsvertragDlg(QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("VersicherungsvertragDlg");
    setWindowTitle(QStringLiteral("Versicherungsvertrag"));

    m_versnummer = NewEdit(this, "versnummer");
    m_kundennr = NewEdit(this, "kundennr");
    m_kundennr->setReadOnly(true);
    m_status = NewCombo<CRefComboBox>(this, "status");
    m_gesellschaft = NewCombo<CRefComboBox>(this, "gesellschaft");
    for (QComboBox* list : {static_cast<QComboBox*>(m_status), static_cast<QComboBox*>(m_gesellschaft)}) {
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
    }
    m_beginn = new CDateField(this);
    m_beginn->setObjectName("beginn");
    m_ende = new CDateField(this);
    m_ende->setObjectName("ende");
    m_sparte = NewCombo<QComboBox>(this, "sparte");
    m_details = NewButton(this, QStringLiteral("Details zeigen"), "details");

    auto* modus = NewGroup(this, QStringLiteral("Zahlungsmodus"), "zahlungsmodus");
    m_zahlungsart = NewChoiceList(modus, "zahlungsart", kZahlungsarten);
    m_zuschlag = NewChoiceList(modus, "zuschlag", kZuschlagTexte);
    m_zahlungsweise = NewChoiceList(modus, "zahlungsweise", kZahlungsweisen);
    m_netto = NewAmount(modus, "netto");
    m_nachlass1 = NewAmount(modus, "nachlass1");
    m_nachlass2 = NewAmount(modus, "nachlass2");
    m_steuer = NewAmount(modus, "steuer");
    m_steuer->SetPrecision(0); // whole percents
    m_brutto = NewAmount(modus, "brutto");
    m_bemerkung = NewEdit(this, "bemerkung");

    CFormGrid top(this);
    top.AddColumns({{QStringLiteral("Versicherungsnummer"), m_versnummer}, {QStringLiteral("Kundennummer"), m_kundennr}});
    top.AddColumns({{QStringLiteral("Vertragsstatus"), m_status},
                    {QStringLiteral("Versicherungsgesellschaft"), m_gesellschaft}});
    top.AddColumns({{QStringLiteral("Vertragsbeginn"), m_beginn}, {QStringLiteral("Vertragsende"), m_ende}});
    top.AddColumns({{QStringLiteral("Versicherungssparte"), m_sparte}, {QString(), m_details}});
    top.SetColumnStretches({1, 1});

    // The lists above the amounts, which read as a formula: net - discount - discount + tax = gross.
    auto* lists = new QGridLayout;
    lists->addWidget(NewLabel(modus, QStringLiteral("Zahlungsart"), m_zahlungsart), 0, 0);
    lists->addWidget(m_zahlungsart, 1, 0);
    lists->addWidget(new QLabel(QStringLiteral("jährlich"), modus), 1, 1);
    lists->addWidget(NewLabel(modus, QStringLiteral("Raten-Zuschlag"), m_zuschlag), 0, 2);
    lists->addWidget(m_zuschlag, 1, 2);
    lists->addWidget(NewLabel(modus, QStringLiteral("Zahlungsweise"), m_zahlungsweise), 0, 3);
    lists->addWidget(m_zahlungsweise, 1, 3);
    auto* formula = new QGridLayout;
    const struct {
        const char* caption;
        CNumberEdit* field;
        const char* sign;
    } amounts[] = {{"Beitrag Netto", m_netto, "−"},
                   {"Nachlass in %", m_nachlass1, "−"},
                   {"Nachlass in %", m_nachlass2, "+"},
                   {"Steuer in %", m_steuer, "="},
                   {"Beitrag Brutto", m_brutto, "EUR"}};
    int column = 0;
    for (const auto& amount : amounts) {
        formula->addWidget(NewLabel(modus, ToQ(amount.caption), amount.field), 0, column);
        formula->addWidget(amount.field, 1, column++);
        formula->addWidget(new QLabel(ToQ(amount.sign), modus), 1, column++);
    }
    auto* modusLayout = new QVBoxLayout(modus);
    modusLayout->addLayout(lists);
    modusLayout->addLayout(formula);

    CFormGrid bottom(this);
    bottom.AddRow(QStringLiteral("Bemerkung"), m_bemerkung);

    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");
    auto* abbrechen = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");
    m_loeschen = NewButton(this, QStringLiteral("Löschen"), "loeschen");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top.Layout());
    layout->addWidget(modus);
    layout->addLayout(bottom.Layout());
    layout->addLayout(NewButtonRow({ok, abbrechen, nullptr, m_loeschen}));

    connect(ok, &QPushButton::clicked, this, &CVersicherungsvertragDlg::OnOK);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_loeschen, &QPushButton::clicked, this, &CVersicherungsvertragDlg::DeleteVertrag);
    connect(m_details, &QPushButton::clicked, this, &CVersicherungsvertragDlg::OnDetailsZeigen);
    for (const auto& amount : amounts) {
        OnLeave(amount.field, [this, field = amount.field, caption = amount.caption] { OnAmountLeft(field, caption); });
        if (amount.field == m_brutto)
            continue;
        connect(amount.field, &QLineEdit::editingFinished, this, &CVersicherungsvertragDlg::OnBeitragChanged);
        // The gross premium follows a part as it is typed, not only once the field is left.
        connect(amount.field, &QLineEdit::textEdited, this, &CVersicherungsvertragDlg::OnBeitragChanged);
    }
    // The net premium typed over what the line's details handed back is the user's own, over the premium
    // they left.
    connect(m_netto, &QLineEdit::textEdited, this, [this] { m_bNettoGetippt = true; });
    // A gross premium typed (the insurer's figure) stands until a part changes.
    connect(m_brutto, &QLineEdit::textEdited, this, [this] {
        m_bBruttoGetippt = true;
        m_teileBeimBrutto = ShownParts();
    });
    connect(m_zuschlag, &QComboBox::activated, this, &CVersicherungsvertragDlg::OnBeitragChanged);
    connect(m_sparte, &QComboBox::currentIndexChanged, this, &CVersicherungsvertragDlg::OnSelchangeSparte);
}

// ---------------------------------------------------------------------------------------------------------
// Opening and loading

void CVersicherungsvertragDlg::OnInitDialog()
{
    m_nCount = 0;
    FillLists();

    CString kundennr;
    CKundenService kunden;
    if (kunden.LoadKundennr(m_nKdId, &kundennr) != kResultOk)
        ShowReadError(this, kunden.LastFailure());
    m_strKundennr = ToQ(kundennr);
    m_kundennr->setText(m_strKundennr);

    // A failed count is not shown: only a made-up policy number depends on it.
    std::vector<long> contracts;
    if (CVertragsdatenService().VertraegeOfKunde(m_nKdId, &contracts) == kResultOk)
        m_nCount = static_cast<int>(contracts.size()) + 1;

    if (m_nVtId > 0) {
        m_nRowState = kRowStateExisting;
        const bool found = LoadVertrag();
        // The product fixes the line whose rows the contract may have: it is not changed afterwards.
        m_sparte->setEnabled(false);
        if (!found) {
            // Deleted by another workstation since the list was filled: nothing here to edit. The editor
            // closes once it runs, and the list is filled anew.
            ShowNotice(this, "hinweisBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
                       ToQ(kVertragGeloescht));
            m_nVtId = -9;
            m_loeschen->setEnabled(false);
            QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
        }
    } else {
        m_nRowState = kRowStateNew;
        m_strProvisional = ToQ(VorlaeufigeVertragsnummer(m_strKundennr.toStdString(), m_nCount));
        m_versnummer->setText(m_strProvisional);
        for (CNumberEdit* edit : {m_netto, m_nachlass1, m_nachlass2, m_brutto})
            edit->setText(AmountText(0));
        m_steuer->setText(AmountText(0, 0));
        m_beginn->SetDate(COleDateTime::GetCurrentTime());
        m_ende->SetDate(kLastDay);
        m_loeschen->setEnabled(false);
        m_sparte->setEnabled(true);
        // A new contract starts without a product: the user chooses its line.
        m_sparte->setCurrentIndex(-1);
        m_status->setCurrentIndex(0);
        m_gesellschaft->setCurrentIndex(0);
        m_loadedStatus = m_loadedFirma = 0;
    }
    m_bBruttoGetippt = false;
    m_nNettoAusLinie = 0;
    m_bNettoGetippt = false;
    m_teileBeimBrutto = ShownParts();
    m_versnummer->setFocus();
}

void CVersicherungsvertragDlg::FillLists()
{
    m_gesellschaft->Clear();
    std::vector<SFirmenEintrag> insurers;
    CFirmenService companies;
    const short firmen = companies.List(true, insurers);
    for (const SFirmenEintrag& insurer : insurers)
        m_gesellschaft->AddEntry(insurer.fid, ToQ(insurer.text));
    if (firmen != kResultOk)
        ShowReadError(this, companies.LastFailure());

    m_sparte->clear();
    CProdukteService products;
    const short produkte = products.List(m_produkte);
    for (const SProdukt& produkt : m_produkte)
        m_sparte->addItem(ToQ(produkt.produkt));
    if (produkte != kResultOk)
        ShowReadError(this, products.LastFailure());

    m_status->Clear();
    std::vector<SReferenzEintrag> stati;
    CVStatiService statuses;
    const short status = statuses.List(stati);
    for (const SReferenzEintrag& entry : stati)
        m_status->AddEntry(entry.id, ToQ(entry.text));
    if (status != kResultOk)
        ShowReadError(this, statuses.LastFailure());
}

void CVersicherungsvertragDlg::ClearFields()
{
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_versnummer), static_cast<QLineEdit*>(m_bemerkung)})
        edit->clear();
    for (CNumberEdit* edit : {m_netto, m_nachlass1, m_nachlass2, m_brutto})
        edit->setText(AmountText(0));
    m_steuer->setText(AmountText(0, 0));
    for (QComboBox* list : {m_zahlungsart, m_zuschlag, m_zahlungsweise, m_sparte})
        list->setCurrentIndex(-1);
    m_status->setCurrentIndex(0);
    m_gesellschaft->setCurrentIndex(0);
    m_beginn->SetDate(NullDate());
    m_ende->SetDate(NullDate());
    m_strProdukt.clear();
}

bool CVersicherungsvertragDlg::LoadVertrag()
{
    ClearFields();
    SVertrag row;
    bool found = false;
    CVertragsdatenService vertraege;
    if (vertraege.Load(m_nVtId, row, &found) != kResultOk) {
        ShowReadError(this, vertraege.LastFailure());
        return true;
    }
    if (!found)
        return false;
    ShowVertrag(row);
    return true;
}

void CVersicherungsvertragDlg::ShowVertrag(const SVertrag& row)
{
    ClearFields();
    m_loaded = row;
    if (row.vStId > 0)
        m_status->SelectId(row.vStId);
    m_steuer->setText(AmountText(row.steuer, 0));
    m_nachlass1->setText(AmountText(row.nachlass1));
    m_nachlass2->setText(AmountText(row.nachlass2));
    m_zuschlag->setCurrentIndex(EntryBeginningWith(m_zuschlag, ToQ(row.ratenzahlungszuschlag)));
    m_zahlungsart->setCurrentIndex(EntryBeginningWith(m_zahlungsart, ToQ(row.zahlungsart)));
    m_zahlungsweise->setCurrentIndex(EntryBeginningWith(m_zahlungsweise, ToQ(row.zahlungsweise)));
    m_bemerkung->setText(ToQ(row.bemerkung));
    m_beginn->SetDate(row.beginn);
    m_ende->SetDate(row.ende);
    for (std::size_t i = 0; i < m_produkte.size(); ++i)
        if (row.iSpId > 0 && m_produkte[i].iSpId == row.iSpId) {
            m_sparte->setCurrentIndex(static_cast<int>(i));
            break;
        }
    if (row.fiD > 0)
        m_gesellschaft->SelectId(row.fiD);
    m_versnummer->setText(ToQ(row.vertragsnummer));
    m_netto->setText(AmountText(row.versicherungsbeitrag));
    m_brutto->setText(AmountText(row.brutto));

    m_loadedStatus = m_status->currentIndex();
    m_loadedFirma = m_gesellschaft->currentIndex();
    m_loadedZahlungsart = m_zahlungsart->currentIndex();
    m_loadedZuschlag = m_zuschlag->currentIndex();
    m_loadedZahlungsweise = m_zahlungsweise->currentIndex();
    // What the editor shows now is stored: the net and the gross premium as well, typed as their marks say.
    m_bBruttoGetippt = row.bruttoGetippt;
    m_nNettoAusLinie = 0;
    m_bNettoGetippt = row.nettoGetippt;
    m_teileBeimBrutto = ShownParts();
}

// ---------------------------------------------------------------------------------------------------------
// The premium

std::optional<SBeitragsangaben> CVersicherungsvertragDlg::ShownParts() const
{
    SBeitragsangaben angaben;
    if (!IsNumber(m_netto, &angaben.netto) || !IsNumber(m_nachlass1, &angaben.nachlass1) ||
        !IsNumber(m_nachlass2, &angaben.nachlass2) || !IsNumber(m_steuer, &angaben.steuer))
        return std::nullopt;
    angaben.zuschlag = ListText(m_zuschlag, m_loadedZuschlag, m_loaded.ratenzahlungszuschlag);
    // The amounts as they will be stored, in cents: the gross shown is the one the save stores.
    angaben.netto = CentAmount(angaben.netto);
    angaben.nachlass1 = CentAmount(angaben.nachlass1);
    angaben.nachlass2 = CentAmount(angaben.nachlass2);
    return angaben;
}

void CVersicherungsvertragDlg::CalcBeitrag()
{
    m_bBruttoGetippt = false;
    m_teileBeimBrutto = ShownParts();
    if (!m_teileBeimBrutto) {
        // No gross premium of a text that is no amount: while a part is being typed or refused, none is shown.
        m_brutto->clear();
        return;
    }
    m_brutto->setText(AmountText(Bruttobeitrag(*m_teileBeimBrutto)));
}

void CVersicherungsvertragDlg::OnBeitragChanged()
{
    const std::optional<SBeitragsangaben> teile = ShownParts();
    // A field passed without a change of a part leaves the gross premium as it is, typed or stored.
    if (teile && m_teileBeimBrutto && SameParts(*teile, *m_teileBeimBrutto))
        return;
    const SBeitragsangaben stored{CentAmount(m_loaded.versicherungsbeitrag), m_loaded.ratenzahlungszuschlag,
                                  CentAmount(m_loaded.nachlass1), CentAmount(m_loaded.nachlass2),
                                  static_cast<double>(m_loaded.steuer)};
    if (teile && SameParts(*teile, stored)) {
        // The parts as stored: the gross premium as stored, which the save leaves alone (the insurer's
        // figure where it differs from what the parts give), typed as its mark says.
        m_bBruttoGetippt = m_loaded.bruttoGetippt;
        m_teileBeimBrutto = teile;
        m_brutto->setText(AmountText(m_loaded.brutto));
        return;
    }
    CalcBeitrag();
}

void CVersicherungsvertragDlg::OnAmountLeft(CNumberEdit* field, const char* caption)
{
    // Said at once: the gross premium is not computed from such a text, and it would stand unchanged
    // beside it until the save refuses it.
    double value = 0.0;
    if (const EAmountRead read = ReadNumber(field, &value); read != EAmountRead::Ok)
        Refuse(field, ToQ(caption) + QStringLiteral(": ") + ToQ(AmountRefusal(read)));
}

void CVersicherungsvertragDlg::OnSelchangeSparte()
{
    if (m_sparte->currentIndex() >= 0)
        m_strProdukt = m_sparte->currentText();
}

// ---------------------------------------------------------------------------------------------------------
// Saving

void CVersicherungsvertragDlg::Refuse(QWidget* field, const QString& text)
{
    ShowNotice(this, "eingabeBox", QMessageBox::Warning, ToQ(LoadStr(kTextErrorCaption)), text);
    field->setFocus();
}

bool CVersicherungsvertragDlg::ReadFields(SVertrag* row)
{
    // The gross premium shown is the one typed, else that of the parts as they stand now (one the program
    // filled in cannot have followed them).
    OnBeitragChanged();
    const struct {
        CNumberEdit* field;
        double* value;
        double highest; // 0: no range
    } amounts[] = {{m_netto, &row->versicherungsbeitrag, 0},
                   {m_nachlass1, &row->nachlass1, 0},
                   {m_nachlass2, &row->nachlass2, 0},
                   {m_brutto, &row->brutto, 9999999}};
    for (const auto& amount : amounts) {
        if (const EAmountRead read = ReadNumber(amount.field, amount.value); read != EAmountRead::Ok) {
            Refuse(amount.field, ToQ(AmountRefusal(read)));
            return false;
        }
        if (amount.highest > 0 && (*amount.value < 0 || *amount.value > amount.highest)) {
            // A gross premium the parts gave is corrected where they are, beginning with the net premium.
            Refuse(amount.field == m_brutto && !m_bBruttoGetippt ? m_netto : amount.field,
                   RangeMessage(amount.field, 0, amount.highest));
            return false;
        }
    }
    // Money is stored in cents.
    row->versicherungsbeitrag = CentAmount(row->versicherungsbeitrag);
    row->brutto = CentAmount(row->brutto);

    double steuer = 0;
    const EAmountRead steuerRead = ReadNumber(m_steuer, &steuer);
    if (steuerRead == EAmountRead::Misplaced) {
        Refuse(m_steuer, ToQ(AmountRefusal(steuerRead)));
        return false;
    }
    if (steuerRead != EAmountRead::Ok || steuer < 0 || steuer > 999999) {
        Refuse(m_steuer, RangeMessage(m_steuer, 0, 999999));
        return false;
    }
    // The column holds whole percents: a fraction would be rounded or dropped by the database.
    if (steuer != std::floor(steuer)) {
        Refuse(m_steuer, QStringLiteral("Die Steuer wird in ganzen Prozent angegeben. Bitte geben Sie eine ganze "
                                        "Zahl ein."));
        return false;
    }
    row->steuer = static_cast<int>(steuer);

    const struct {
        CDateField* field;
        COleDateTime* value;
        const char* what;
    } dates[] = {{m_beginn, &row->beginn, "den Vertragsbeginn"}, {m_ende, &row->ende, "das Vertragsende"}};
    for (const auto& date : dates) {
        *date.value = date.field->Date();
        const bool inRange = date.field->IsEmpty() ||
                             (date.field->IsValid() && !(*date.value < kFirstDay) && !(kLastDay < *date.value));
        if (!inRange) {
            Refuse(date.field, QStringLiteral("Bitte geben Sie für %1 ein Datum zwischen dem 01.01.1910 und dem "
                                              "01.01.2100 ein (TT.MM.JJJJ).")
                                   .arg(ToQ(date.what)));
            return false;
        }
    }
    // A contract ends on its first day at the earliest.
    if (!m_beginn->IsEmpty() && !m_ende->IsEmpty() && row->ende < row->beginn) {
        Refuse(m_ende, DateRangeMessage(row->beginn, kLastDay));
        return false;
    }

    const struct {
        CRefComboBox* list;
        int loadedIndex;
        int loadedId;
        int* id;
        const char* what;
    } references[] = {{m_status, m_loadedStatus, m_loaded.vStId, &row->vStId, "Der Vertragsstatus"},
                      {m_gesellschaft, m_loadedFirma, m_loaded.fiD, &row->fiD, "Die Versicherungsgesellschaft"}};
    for (const auto& reference : references) {
        const int entry = NamedEntry(reference.list);
        if (entry < 0) {
            Refuse(reference.list, QStringLiteral("%1 „%2“ steht nicht in der Liste. Bitte wählen Sie einen "
                                                  "Eintrag der Liste.")
                                       .arg(ToQ(reference.what), reference.list->currentText().trimmed()));
            return false;
        }
        *reference.id = entry == reference.loadedIndex ? reference.loadedId : reference.list->IdAt(entry);
    }

    row->kdId = m_nKdId;
    const int sparte = m_sparte->currentIndex();
    row->iSpId = sparte >= 0 && sparte < static_cast<int>(m_produkte.size()) ? m_produkte[sparte].iSpId : 0;
    row->zahlungsart = ListText(m_zahlungsart, m_loadedZahlungsart, m_loaded.zahlungsart);
    row->ratenzahlungszuschlag = ListText(m_zuschlag, m_loadedZuschlag, m_loaded.ratenzahlungszuschlag);
    row->zahlungsweise = ListText(m_zahlungsweise, m_loadedZahlungsweise, m_loaded.zahlungsweise);
    row->bemerkung = m_bemerkung->text().toStdString();
    QString nummer = m_versnummer->text();
    if (nummer.isEmpty()) {
        nummer = ToQ(VorlaeufigeVertragsnummer(m_strKundennr.toStdString(), m_nCount));
        m_strProvisional = nummer;
    }
    row->vertragsnummer = nummer.toStdString();
    return true;
}

bool CVersicherungsvertragDlg::SaveVertrag(const SVertrag& row)
{
    SEditConflicts conflicts;
    const bool inserted = m_nRowState == kRowStateNew;
    SVertrag storedRow;
    const bool stored = inserted ? InsertVertrag(row) : UpdateVertrag(row, &conflicts, &storedRow);
    if (!stored)
        return false;
    m_bStored = true;
    // The editor shows the contract as stored: the gross premium of the stored parts, and what another
    // workstation changed in the fields this user left alone.
    if (inserted)
        LoadVertrag();
    else
        ShowVertrag(storedRow);
    if (!conflicts.Empty()) {
        // What this user typed into those fields is not stored: he sees the stored contract and decides
        // (the editor stays open, and no line dialog runs on values that were not stored).
        ShowEditConflicts(this, conflicts);
        return false;
    }
    return true;
}

bool CVersicherungsvertragDlg::InsertVertrag(SVertrag row)
{
    const QString prefix = QStringLiteral("Versicherungsvertrag: NewData vor InsertRecordset strFields = ");
    const auto trace = [&prefix](const CString& columns, const CString& values) {
        TraceLine(ToCString(prefix) + columns);
        TraceLine(ToCString(prefix) + values);
    };
    CVertragsdatenService service;
    int vtId = -1;
    SUmnummerierung nummer;
    short code = kResultOk;
    unsigned failedText = kTextInsertFailed;
    bool kundeGone = false;
    CKundenService kunden;
    {
        CDbAction action(theDatabase);
        // The customer first: while his row is held nobody deletes him, and a customer another workstation
        // deleted already gets no contract that nobody would ever see.
        if (m_nKdId > 0) {
            SKundeLinks links;
            code = kunden.LockLinks(m_nKdId, &links);
            kundeGone = code == kResultNoData;
        }
        if (code == kResultOk)
            code = service.Insert(row, &vtId, trace,
                                  {.bruttoGetippt = m_bBruttoGetippt, .nettoGetippt = m_bNettoGetippt});
        if (code == kResultOk) {
            nummer = UmnummerierungNachEinfuegen(row.vertragsnummer, m_strProvisional.toStdString(),
                                                 m_strKundennr.toStdString(), m_nCount, vtId);
            if (nummer.neu) {
                code = service.SetVertragsnummer(vtId, nummer.nummer);
                if (code != kResultOk)
                    failedText = kTextUpdateFailed;
            }
        }
        if (code == kResultOk)
            code = action.Commit();
    }
    if (kundeGone) {
        // Nothing of this editor can be stored any more.
        Ask(this, "kundeGeloeschtBox", QMessageBox::Warning,
            QStringLiteral("Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht."),
            QMessageBox::Ok);
        reject();
        // Nor of his window, which the user was told about with this box.
        emit AppEvents().KundeAnderswoGeloescht(m_nKdId);
        return false;
    }
    if (code != kResultOk && kunden.LastFailure().code != kResultOk) {
        ShowReadError(this, kunden.LastFailure()); // a failed lock has been shown by its wrapper
        return false;
    }
    if (code != kResultOk) {
        ShowTableError(this, failedText, service.LastFailure());
        return false;
    }
    m_nVtId = vtId;
    m_nRowState = kRowStateExisting;
    m_nCount = nummer.zaehler;
    if (nummer.neu)
        m_strProvisional = ToQ(nummer.nummer);
    m_versnummer->setText(ToQ(nummer.nummer));
    m_loeschen->setEnabled(true);
    return true;
}

bool CVersicherungsvertragDlg::UpdateVertrag(const SVertrag& row, SEditConflicts* conflicts, SVertrag* stored)
{
    const auto trace = [](const CString& setList, const CString&) {
        TraceLine(CString("Versicherungsvertrag: EditData vor EditRecordset strFields = ") + setList);
    };
    short code = kResultOk;
    bool gone = false;
    unsigned failedText = kTextUpdateFailed;
    CVertragsdatenService service;
    {
        CDbAction action(theDatabase);
        code = service.Update(m_nVtId, row, m_loaded, conflicts, stored, trace,
                              {.bruttoGetippt = m_bBruttoGetippt,
                               .nettoAusLinie = m_nNettoAusLinie,
                               .nettoGetippt = m_bNettoGetippt,
                               .linienbeitrag = m_dLinienbeitrag,
                               .linienbeitragVorher = m_linienbeitragVorher,
                               .linieGeschrieben = m_bLinieGeschrieben});
        if (code == kResultNoData) {
            gone = true;
        } else if (code == kResultOk) {
            // An update that changes nothing sends no statement: whether the contract is still there is asked.
            bool found = false;
            code = service.Exists(m_nVtId, &found);
            if (code != kResultOk)
                failedText = kTextReadFailed;
            gone = code == kResultOk && !found;
        }
        if (code == kResultOk && !gone)
            code = action.Commit();
    }
    if (gone) {
        // Another workstation deleted it meanwhile, alone or with its customer: nothing of it can be
        // stored any more.
        TellContractGone(this, m_nKdId, m_nVtId);
        m_nVtId = -9;
        m_loeschen->setEnabled(false);
        accept();
        return false;
    }
    if (code != kResultOk) {
        ShowTableError(this, failedText, service.LastFailure());
        return false;
    }
    m_versnummer->setText(ToQ(row.vertragsnummer));
    return true;
}

bool CVersicherungsvertragDlg::ProduktGewaehlt()
{
    if (m_sparte->currentIndex() >= 0)
        return true;
    ShowNotice(this, "spartenBox", QMessageBox::Warning, ToQ(LoadStr(kTextErrorCaption)), ToQ(kSparteFehlt));
    return false;
}

void CVersicherungsvertragDlg::OnOK()
{
    if (m_nVtId == -9) {
        accept();
        return;
    }
    SVertrag row;
    if (!ReadFields(&row) || !ProduktGewaehlt())
        return;
    if (SaveVertrag(row))
        accept();
}

void CVersicherungsvertragDlg::DeleteVertrag()
{
    if (m_nRowState != kRowStateExisting || m_nVtId <= 0)
        return;
    std::string table;
    if (CVertragsdatenService().Delete(m_nVtId, &table) != kResultOk) {
        // Nothing was deleted; the wrappers have said why.
        ShowTableError(this, kTextDeleteFailed, ToQ(table));
        return;
    }
    m_bStored = true;
    m_loeschen->setEnabled(false);
    m_nVtId = -9;
    accept();
}

// ---------------------------------------------------------------------------------------------------------
// The line's details

SVertrag CVersicherungsvertragDlg::SeenContract(const SVertrag& seen, const SVertrag& typed) const
{
    SVertrag read = m_loaded;
    const bool net = Round2(typed.versicherungsbeitrag) == Round2(seen.versicherungsbeitrag);
    const bool parts = net && typed.ratenzahlungszuschlag == seen.ratenzahlungszuschlag &&
                       Round2(typed.nachlass1) == Round2(seen.nachlass1) &&
                       Round2(typed.nachlass2) == Round2(seen.nachlass2) && typed.steuer == seen.steuer;
    if (net) {
        read.versicherungsbeitrag = seen.versicherungsbeitrag;
        read.nettoGetippt = seen.nettoGetippt;
    }
    if (parts && Round2(typed.brutto) == Round2(seen.brutto)) {
        read.brutto = seen.brutto;
        read.bruttoGetippt = seen.bruttoGetippt;
    }
    return read;
}

void CVersicherungsvertragDlg::OnDetailsZeigen()
{
    SVertrag row;
    if (!ReadFields(&row) || !ProduktGewaehlt())
        return;
    // The line dialog works on the stored contract: without it there is nothing to attach its row to.
    const SVertrag seen = m_loaded;
    if (!SaveVertrag(row))
        return;
    const SProdukt& produkt = m_produkte[static_cast<std::size_t>(m_sparte->currentIndex())];
    m_strProdukt = m_sparte->currentText();
    m_nDtId = produkt.iDtId;

    constexpr int kLeben = 7;
    if (m_nDtId < 1 || m_nDtId > 9) {
        ShowNotice(this, "detailBox", QMessageBox::Warning, ToQ(LoadStr(kTextErrorCaption)),
                   QStringLiteral("Zu dieser Vertragsart wurde kein Detail zugeordnet"));
    } else if (!linedialogs::Has(m_nDtId)) {
        CPlaceholderDlg notice(m_strProdukt, this);
        notice.setObjectName("CDetailDlg");
        notice.DoModal();
    } else {
        SLineDetailsRequest request;
        request.lineCode = m_nDtId;
        request.vtId = m_nVtId;
        request.kdId = m_nKdId;
        request.kundennr = m_strKundennr.toStdString();
        request.versnummer = m_versnummer->text().toStdString();
        if (m_nDtId == kLeben)
            request.lebenVariante = LebenVarianteOf(m_strProdukt.toStdString());
        request.premium = LinienbeitragFuerDetails(m_nDtId, row.versicherungsbeitrag, row.zahlungsart);
        // The net the line window shows as its total is typed when its clerk typed it, and so is a net of a
        // contract that has no line row yet: no rule worked it out.
        bool hadLineRows = true;
        CVertragsdatenService().HasLineRows(m_nVtId, &hadLineRows);
        request.premiumTyped = m_bNettoGetippt || !hadLineRows;
        // The contract as its user saw it: the line's save holds its premium against a net or gross typed
        // elsewhere since. What this editor's save wrote counts as stored; what another workstation stored
        // meanwhile, which the save left alone, is no baseline of this user's.
        if (LinienbeitragswegOf(m_nDtId).zurueck) {
            request.contractRead = SeenContract(seen, row);
            // The editor's own later save holds its net and gross against the same baseline.
            m_loaded = *request.contractRead;
        }
        linedialogs::Run(request);
        m_netto->setText(AmountText(
            NettobeitragNachDetails(m_nDtId, row.versicherungsbeitrag, request.premium, row.zahlungsart)));
        // The net premium is the line's now: the save takes it from the line's row as stored then.
        if (LinienbeitragswegOf(m_nDtId).zurueck) {
            m_nNettoAusLinie = m_nDtId;
            m_bNettoGetippt = false;
            m_dLinienbeitrag = request.premium;
            m_linienbeitragVorher = request.premiumBefore;
            m_bLinieGeschrieben = request.rowWritten.value_or(true);
        }
        // Once the line has a row of this contract, another product would leave it under the wrong line
        // (and in the contract's sums). A read that fails cannot tell: the product stays fixed then too.
        bool lineRows = true;
        if (CVertragsdatenService().HasLineRows(m_nVtId, &lineRows) != kResultOk || lineRows)
            m_sparte->setEnabled(false);
    }
    OnBeitragChanged();
}
