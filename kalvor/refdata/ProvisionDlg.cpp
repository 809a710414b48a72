#include "kalvor/refdata/ProvisionDlg.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"
#include "gui/QtText.h"
#include "kalvor/data/BetreuerService.h"
#include "kalvor/data/HierarchienService.h"
#include "kalvor/data/ProdukteService.h"
#include "kalvor/data/ProvWerteService.h"
#include "kalvor/data/ProvisionenService.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/domain/Provision.h"
#include "kalvor/domain/Totals.h"
#include "kalvor/shell/ContractGoneBox.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace {

const char* const kProvisionenTable = "Provisionen";
// The caption of the basis field where the product gives none of its own.
const char* const kBasisCaption = "Berechnungsgrundlage";

// The ranges of the amount fields: what a field takes, typed or computed, is what the record keeps.
struct SRange {
    double min, max;
    bool Holds(double value) const { return value >= min && value <= max; }
};
constexpr SRange kBasisRange{0.0, 999999.0};
constexpr SRange kGrossRange{0.0, 99999.0};
constexpr SRange kReserveRange{0.0, 999999.0};
constexpr SRange kNetRange{-9999999.0, 99999.0};
constexpr SRange kPayoutRange{-9999999.0, 999999.0};
constexpr SRange kOpenRange{-999999.0, 99999.0};

const COleDateTime kFirstSettlement(2004, 1, 1, 0, 0, 0);
const COleDateTime kLastDate(2100, 1, 1, 0, 0, 0);

bool SameRecordDay(const COleDateTime& a, const COleDateTime& b)
{
    const bool aValid = a.GetStatus() == COleDateTime::valid;
    const bool bValid = b.GetStatus() == COleDateTime::valid;
    if (!aValid || !bValid)
        return aValid == bValid;
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

COleDateTime RecordToday()
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    return COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
}

std::string RecordText(const QString& text)
{
    return text.toStdString();
}

std::optional<long> RecordWholeNumber(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return LaufzeitZahl(RecordText(text));
}

} // namespace

CProvisionDlg::CProvisionDlg(QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("ProvisionDlg");
    setWindowTitle(QStringLiteral("Provision"));

    m_vertrag = NewCombo<QComboBox>(this, "vertrag");
    m_vertragsnummer = NewEdit(this, "vertragsnummer");
    m_produkt = NewEdit(this, "produkt");
    m_art = NewEdit(this, "art");
    m_betreuer = NewEdit(this, "betreuer");
    m_betreuer->setReadOnly(true);
    m_hierarchie = NewEdit(this, "hierarchie");
    m_differenz = NewCombo<QComboBox>(this, "differenz");
    m_abschlussFeld = NewDateField(this, "abschluss");
    m_abgerechnetFeld = NewDateField(this, "abgerechnet");
    m_berGrundlage = NewAmount(this, "berGrundlage");
    m_grundlagenText = NewNamedLabel(this, QString::fromLatin1(kBasisCaption), "grundlagenText");
    m_grundlagenText->setBuddy(m_berGrundlage);
    m_laufzeit = NewEdit(this, "laufzeit");
    m_provBrutto = NewAmount(this, "provBrutto");
    m_stornoReserve = NewAmount(this, "stornoReserve");
    m_provNetto = NewAmount(this, "provNetto");
    m_punkte = NewEdit(this, "punkte");
    m_punkteLabel = NewNamedLabel(this, QStringLiteral("Punkte"), "punkteLabel");
    m_auszahlung = NewAmount(this, "auszahlung");
    m_restBetrag = NewAmount(this, "restBetrag");
    m_loeschen = NewButton(this, QStringLiteral("Löschen"), "loeschen");
    m_ok = NewButton(this, QStringLiteral("OK"), "ok");
    m_abbrechen = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");
    m_punkte->setVisible(false);
    m_punkteLabel->setVisible(false);

    auto* vertrag = NewGroup(this, QStringLiteral("Vertrag"));
    CFormGrid vertragForm = CFormGrid::On(vertrag);
    vertragForm.AddRow(QStringLiteral("Versicherungsvertrag"), m_vertrag);
    vertragForm.AddRow(QStringLiteral("Vertragsnummer"), m_vertragsnummer);
    vertragForm.AddRow(QStringLiteral("Produkt"), m_produkt);
    vertragForm.AddRow(QStringLiteral("Vers. Art"), m_art);
    vertragForm.AddRow(QStringLiteral("Vertragsabschluss"), m_abschlussFeld);

    auto* betreuer = NewGroup(this, QStringLiteral("Betreuer"));
    CFormGrid betreuerForm = CFormGrid::On(betreuer);
    betreuerForm.AddRow(QStringLiteral("Betreuer"), m_betreuer);
    betreuerForm.AddRow(QStringLiteral("Hierarchie Stufe"), m_hierarchie);
    betreuerForm.AddRow(QStringLiteral("Differenzberechnung:"), m_differenz);

    auto* provision = NewGroup(this, QStringLiteral("Provision"));
    CFormGrid provisionForm = CFormGrid::On(provision);
    provisionForm.AddRow(m_grundlagenText, m_berGrundlage);
    provisionForm.AddRow(QStringLiteral("Laufzeit"), m_laufzeit);
    provisionForm.AddRow(QStringLiteral("Provisionsbetrag"), m_provBrutto);
    provisionForm.AddRow(QStringLiteral("Stornoreserve"), m_stornoReserve);
    provisionForm.AddRow(QStringLiteral("Auszahlungsbetrag"), m_provNetto);
    provisionForm.AddRow(m_punkteLabel, m_punkte);
    provisionForm.AddRow(QStringLiteral("Abgerechnet am"), m_abgerechnetFeld);
    provisionForm.AddRow(QStringLiteral("Auszahlung"), m_auszahlung);
    provisionForm.AddRow(QStringLiteral("offener Betrag"), m_restBetrag);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(vertrag);
    left->addWidget(betreuer);
    left->addStretch(1);
    columns->addLayout(left, 1);
    columns->addWidget(provision, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(NewButtonRow({m_loeschen, nullptr, m_ok, m_abbrechen}));

    connect(m_vertrag, &QComboBox::activated, this, &CProvisionDlg::OnSelchangeContract);
    connect(m_differenz, &QComboBox::activated, this, &CProvisionDlg::OnSelchangeDifference);
    OnLeave(m_berGrundlage, [this] { OnKillfocusBasis(); });
    OnLeave(m_laufzeit, [this] { OnKillfocusTerm(); });
    OnLeave(m_auszahlung, [this] { OnKillfocusPayout(); });
    OnLeave(m_abschlussFeld, [this] { OnDateLeft(m_abschlussFeld); });
    OnLeave(m_abgerechnetFeld, [this] { OnDateLeft(m_abgerechnetFeld); });
    connect(m_loeschen, &QPushButton::clicked, this, &CProvisionDlg::OnDeleteRecord);
    connect(m_ok, &QPushButton::clicked, this, &CProvisionDlg::OnOK);
    connect(m_abbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

CProvisionDlg::~CProvisionDlg() = default;

bool CProvisionDlg::UpdateData(bool save)
{
    CDataExchange dx(this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CProvisionDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_vertragsnummer, m_strVertragsnummer);
    DDX_Text(dx, m_produkt, m_strProdukt);
    DDX_Text(dx, m_art, m_strArt);
    DDX_Text(dx, m_betreuer, m_strBetreuer);
    DDX_Text(dx, m_hierarchie, m_strHierarchie);
    // A contract's beginning is taken as it is, also one before the settlements of this program began.
    DDX_Date(dx, m_abschlussFeld, m_abschluss, nullptr, &kLastDate);
    DDX_Date(dx, m_abgerechnetFeld, m_abgerechnet, &kFirstSettlement, &kLastDate);
    DDX_Amount(dx, m_berGrundlage, m_dBerGrundlage, kBasisRange.min, kBasisRange.max);
    DDX_Text(dx, m_laufzeit, m_strLaufzeit);
    DDX_Amount(dx, m_provBrutto, m_dProvBrutto, kGrossRange.min, kGrossRange.max);
    DDX_Amount(dx, m_stornoReserve, m_dStornoReserve, kReserveRange.min, kReserveRange.max);
    DDX_Amount(dx, m_provNetto, m_dProvNetto, kNetRange.min, kNetRange.max);
    DDX_Text(dx, m_punkte, m_strPunkte);
    DDX_Amount(dx, m_auszahlung, m_dAuszahlung, kPayoutRange.min, kPayoutRange.max);
    DDX_Amount(dx, m_restBetrag, m_dRestBetrag, kOpenRange.min, kOpenRange.max);
}

void CProvisionDlg::OnInitDialog()
{
    m_abschluss = RecordToday();
    m_abgerechnet = RecordToday();
    m_nRowState = m_nPvId < 1 ? kRowStateNew : kRowStateExisting;

    if (m_nRowState == kRowStateNew)
        FillContracts();

    if (m_nBeId > 0) {
        CBetreuerService service;
        SBetreuer betreuer;
        bool found = false;
        if (service.Load(m_nBeId, betreuer, &found) == kResultOk) {
            m_nHrId = found && betreuer.hrId > 0 ? betreuer.hrId : 0;
        } else {
            m_bStufeGelesen = false;
            ShowReadError(this, service.LastFailure());
        }
    }
    FillLevels();

    if (m_nRowState == kRowStateExisting) {
        if (!LoadRecord()) {
            // The fields do not show the record: a write from them would overwrite it. The window closes once
            // it runs, and nothing in it can be stored before.
            m_ok->setEnabled(false);
            m_loeschen->setEnabled(false);
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        for (QWidget* control : {static_cast<QWidget*>(m_vertrag), static_cast<QWidget*>(m_vertragsnummer),
                                 static_cast<QWidget*>(m_produkt), static_cast<QWidget*>(m_art),
                                 static_cast<QWidget*>(m_hierarchie)})
            control->setEnabled(false);
        m_loeschen->setEnabled(true);
    } else {
        m_abgerechnet = kFirstSettlement;
        m_vertrag->setEnabled(true);
        m_vertragsnummer->setEnabled(true);
        m_art->setEnabled(true);
        m_loeschen->setEnabled(false);
    }
    m_shownAbschluss = m_abschluss;
    m_shownAbgerechnet = m_abgerechnet;
    UpdateData(false);
}

// The contracts a new record can be for: the adviser's contracts without a record of his. When it cannot
// be told which contracts have one, none is offered: a second record of a contract would pay it twice.
void CProvisionDlg::FillContracts()
{
    const QSignalBlocker quiet(m_vertrag);
    m_vertrag->clear();
    CVertragsdatenService service;
    std::vector<SProvisionsVertrag> rows;
    if (service.VertraegeFuerProvision(m_nBeId, rows) != kResultOk) {
        ShowReadError(this, service.LastFailure());
        return;
    }
    for (const SProvisionsVertrag& row : rows)
        if (!row.hatProvision)
            m_vertrag->addItem(ToQ(row.vertragsnummer), row.vtId);
    m_vertrag->setCurrentIndex(-1);
}

void CProvisionDlg::FillLevels()
{
    const QSignalBlocker quiet(m_differenz);
    m_differenz->clear();
    m_differenz->addItem(QString(), 0);
    CHierarchienService service;
    std::vector<SHierarchie> rows;
    const short code = service.List(rows);
    for (const SHierarchie& row : rows) {
        m_differenz->addItem(ToQ(row.bezeichnung), row.hrId);
        if (row.hrId == m_nHrId)
            m_strHierarchie = ToQ(row.bezeichnung);
    }
    m_differenz->setCurrentIndex(-1);
    if (code != kResultOk)
        ShowReadError(this, service.LastFailure());
}

bool CProvisionDlg::LoadRecord()
{
    CProvisionenService service;
    SProvision row;
    bool found = false;
    if (service.Load(m_nPvId, row, &found) != kResultOk) {
        ShowReadError(this, service.LastFailure());
        return false;
    }
    if (!found)
        return true;
    m_nVtId = row.vtId;
    TakeStored(row);
    // Without the adviser's level nothing is recomputed, and the record keeps the level it was written at.
    if (!m_bStufeGelesen)
        m_nHrId = row.hrId;

    // The record keeps the basis it was computed from; the contract gives its number and product.
    CVertragsdatenService vertraege;
    SVertrag vertrag;
    if (vertraege.Load(m_nVtId, vertrag, &found) == kResultOk && found) {
        m_strVertragsnummer = ToQ(vertrag.vertragsnummer);
        m_nSpId = vertrag.iSpId;
    }
    ShowProduct();
    return true;
}

void CProvisionDlg::TakeStored(const SProvision& row)
{
    m_loaded = row;
    m_dBerGrundlage = row.berGrundlage;
    m_dProvBrutto = row.provBrutto;
    m_dProvNetto = row.provNetto;
    m_dStornoReserve = row.stornoReserve;
    m_dRestBetrag = row.restBetrag;
    m_dAuszahlung = row.auszahlung;
    m_strLaufzeit = row.laufzeit ? QString::number(*row.laufzeit) : QString();
    m_strPunkte = row.punkte ? QString::number(*row.punkte) : QString();
    m_abgerechnet = row.abgerechnet;
    m_abschluss = row.abschluss;
    m_strArt = ToQ(row.art);
}

// Name, basis caption and kind of the contract's product. A product without a kind leaves the record's, one
// without a basis text the general caption.
void CProvisionDlg::ShowProduct()
{
    if (m_nSpId <= 0)
        return;
    CProdukteService service;
    SProduktParameter produkt;
    bool found = false;
    if (service.Load(m_nSpId, produkt, &found) != kResultOk || !found)
        return;
    m_strProdukt = ToQ(produkt.produkt);
    WidenToShow(m_produkt, m_strProdukt);
    const QString caption = ToQ(produkt.grundlagenText);
    m_grundlagenText->setText(caption.trimmed().isEmpty() ? QString::fromLatin1(kBasisCaption) : caption);
    if (!produkt.art.empty())
        m_strArt = ToQ(produkt.art);
}

bool CProvisionDlg::CalcProvision(int difference, EAnlass cause)
{
    SProvisionsangaben angaben;
    angaben.basis = m_dBerGrundlage;
    angaben.laufzeit = RecordText(m_strLaufzeit);
    angaben.auszahlung = m_dAuszahlung;
    angaben.differenz = difference > 0;

    // Computed as if the adviser had no level, the commission would be weighed by 1 and stored as earned.
    if (!m_bStufeGelesen) {
        ShowNotice(this, "hinweisBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
                   QStringLiteral("Die Hierarchiestufe des Betreuers konnte nicht gelesen werden. Die Provision "
                                  "kann nicht berechnet werden."));
        return true;
    }

    if (m_nSpId > 0) {
        CProdukteService produkte;
        SProduktParameter produkt;
        if (produkte.Load(m_nSpId, produkt, &angaben.produktGefunden) != kResultOk) {
            ShowReadError(this, produkte.LastFailure());
            return true;
        }
        angaben.multiplikator = produkt.multiplikator;
        angaben.einheit = produkt.provision;
        angaben.dividend = produkt.dividend;
        angaben.stornoReserve = produkt.stornoReserve;
    }
    if (!angaben.produktGefunden) {
        ShowNotice(this, "hinweisBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
                   QStringLiteral("Für diesen Vertrag ist kein Produkt hinterlegt. Die Provision kann nicht "
                                  "berechnet werden."));
        return true;
    }

    // A value that cannot be read would weigh the commission by 1 and store it as earned.
    CProvWerteService werte;
    const auto wert = [&](int hrId, double* value) {
        bool found = false;
        if (werte.Load(hrId, m_nSpId, value, &found) != kResultOk) {
            ShowReadError(this, werte.LastFailure());
            return false;
        }
        if (!found)
            *value = 0.0;
        return true;
    };
    angaben.eigeneStufe = m_nHrId > 0;
    if (angaben.eigeneStufe) {
        if (!wert(m_nHrId, &angaben.eigenerWert))
            return true;
        if (m_nHrId2 > 0 && !wert(m_nHrId2, &angaben.zweiterWert))
            return true;
    }

    const SProvisionsbetraege betraege = BerechneProvision(angaben);
    if (betraege.status == EProvisionsstatus::PunkteZuGross) {
        ShowNotice(this, "punkteBox", QMessageBox::Warning, ToQ(LoadStr(kTextAchtungCaption)),
                   QStringLiteral("Die Punkte dieser Provision sind größer als 2147483647 und können nicht "
                                  "gespeichert werden. Bitte prüfen Sie Berechnungsgrundlage und Laufzeit."));
        return true;
    }
    if (betraege.status != EProvisionsstatus::Berechnet)
        return true;
    // An amount its field cannot take would be stored and then refuse every later reading of the fields,
    // "OK" included, without saying which basis caused it.
    const struct {
        double value;
        SRange range;
        const char* caption;
    } amounts[] = {
        {betraege.brutto, kGrossRange, "Provisionsbetrag"},
        {betraege.reserve, kReserveRange, "Stornoreserve"},
        {betraege.netto, kNetRange, "Auszahlungsbetrag"},
        {betraege.offen, kOpenRange, "offener Betrag"},
    };
    for (const auto& amount : amounts) {
        if (amount.range.Holds(amount.value))
            continue;
        // The field the user changed is named, with what of it was not taken.
        const QWidget* field = cause == EAnlass::Laufzeit    ? static_cast<QWidget*>(m_laufzeit)
                               : cause == EAnlass::Differenz ? static_cast<QWidget*>(m_differenz)
                                                             : static_cast<QWidget*>(m_berGrundlage);
        const QString input = cause == EAnlass::Laufzeit    ? QStringLiteral("Laufzeit")
                              : cause == EAnlass::Differenz ? QStringLiteral("Stufe der Differenzberechnung")
                                                            : QStringLiteral("Berechnungsgrundlage");
        ShowNotice(this, "bereichBox", QMessageBox::Warning, ToQ(LoadStr(kTextAchtungCaption)),
                   QStringLiteral("Feld \u201E%1\u201C: Mit dieser %2 ergäbe sich der Betrag %3 für das Feld "
                                  "\u201E%4\u201C.\n%5\nDie %2 wurde nicht übernommen; es ist nichts gespeichert.")
                       .arg(FieldCaption(field), input, AmountText(amount.value), QString::fromUtf8(amount.caption),
                            RangeMessage(amount.range.min, amount.range.max)));
        return false;
    }
    m_strPunkte = QString::number(betraege.punkte);
    m_dProvBrutto = betraege.brutto;
    m_dStornoReserve = betraege.reserve;
    m_dProvNetto = betraege.netto;
    m_dRestBetrag = betraege.offen;
    UpdateData(false);
    return true;
}

void CProvisionDlg::OnSelchangeContract(int index)
{
    const QVariant vtId = m_vertrag->itemData(index);
    if (!vtId.isValid())
        return;
    if (!UpdateData(true)) {
        // The figures shown are still those of the contract chosen before, and so is what "OK" stores.
        const QSignalBlocker quiet(m_vertrag);
        m_vertrag->setCurrentIndex(m_vertrag->findData(m_nVtId));
        return;
    }
    m_nVtId = vtId.toInt();
    m_strVertragsnummer = m_vertrag->itemText(index);

    if (m_nRowState == kRowStateExisting) {
        CDbAction action(theDatabase);
        CProvisionenService service;
        if (service.SetVertrag(m_nPvId, m_nVtId) != kResultOk || action.Commit() != kResultOk)
            ShowTableError(this, kTextUpdateFailed, QString::fromLatin1(kProvisionenTable));
    }

    // Nothing of the contract chosen before stays: what this one cannot give or compute is empty.
    m_nSpId = -1;
    m_dBerGrundlage = 0.0;
    m_strProdukt.clear();
    m_strArt.clear();
    m_grundlagenText->setText(QString::fromLatin1(kBasisCaption));
    m_abschluss = RecordToday();
    ClearFigures();

    CVertragsdatenService vertraege;
    SVertrag vertrag;
    bool found = false;
    if (vertraege.Load(m_nVtId, vertrag, &found) != kResultOk) {
        ShowReadError(this, vertraege.LastFailure());
        UpdateData(false);
        return;
    }
    m_nVertragKdId = found ? vertrag.kdId : -1;
    if (found) {
        m_dBerGrundlage = CentAmount(vertrag.versicherungsbeitrag);
        m_nSpId = vertrag.iSpId;
        if (vertrag.beginn.GetStatus() == COleDateTime::valid)
            m_abschluss = vertrag.beginn;
    }
    ShowProduct();
    UpdateData(false);
    // A premium whose commission the record cannot hold is no basis: the user types one.
    if (m_dBerGrundlage >= 0.0 && !CalcProvision(0)) {
        m_dBerGrundlage = 0.0;
        UpdateData(false);
    }
}

void CProvisionDlg::ClearFigures()
{
    m_dProvBrutto = 0.0;
    m_dStornoReserve = 0.0;
    m_dProvNetto = 0.0;
    m_strPunkte.clear();
    m_dRestBetrag = OffenerBetrag(0.0, m_dAuszahlung);
}

void CProvisionDlg::OnSelchangeDifference(int index)
{
    const QVariant hrId = m_differenz->itemData(index);
    if (!hrId.isValid() || !UpdateData(true))
        return;
    const int before = m_nHrId2;
    m_nHrId2 = hrId.toInt();
    if (!CalcProvision(1, EAnlass::Differenz)) {
        // The amounts stay those of the level chosen before, and so does the choice.
        m_nHrId2 = before;
        const QSignalBlocker quiet(m_differenz);
        m_differenz->setCurrentIndex(before > 0 ? m_differenz->findData(before) : -1);
    }
}

void CProvisionDlg::OnKillfocusBasis()
{
    const double before = m_dBerGrundlage;
    if (!UpdateData(true))
        return;
    if (CentAmount(before) == CentAmount(m_dBerGrundlage))
        return;
    if (!CalcProvision(0)) {
        m_dBerGrundlage = before;
        UpdateData(false);
        m_berGrundlage->setFocus();
        m_berGrundlage->selectAll();
        return;
    }
    if (m_nRowState == kRowStateExisting)
        SaveRecord();
}

void CProvisionDlg::OnKillfocusTerm()
{
    const QString before = m_strLaufzeit;
    if (!UpdateData(true))
        return;
    if (!CalcProvision(0, EAnlass::Laufzeit)) {
        m_strLaufzeit = before;
        UpdateData(false);
        m_laufzeit->setFocus();
        m_laufzeit->selectAll();
        return;
    }
    if (m_nRowState == kRowStateExisting)
        SaveRecord();
}

void CProvisionDlg::OnKillfocusPayout()
{
    const double before = m_dAuszahlung;
    if (!UpdateData(true))
        return;
    const SAuszahlungsstand stand = BucheAuszahlung(m_dProvBrutto, before, m_dAuszahlung);
    if (CentAmount(m_dAuszahlung) == CentAmount(before)) {
        m_dAuszahlung = before;
        return;
    }
    if (stand.abgelehnt) {
        m_dAuszahlung = before;
        UpdateData(false);
        ShowNotice(this, "auszahlungBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
                   QStringLiteral("Eine Auszahlung kann nicht negativ sein; der bisher ausgezahlte Betrag bleibt "
                                  "unverändert.\nUm eine falsch eingegebene Auszahlung zu berichtigen, geben Sie 0 "
                                  "ein: Dann ist wieder der ganze Provisionsbetrag offen, und der danach eingegebene "
                                  "Betrag gilt als gesamte Auszahlung."));
        return;
    }
    if (m_nRowState != kRowStateExisting) {
        m_dAuszahlung = stand.auszahlung;
        m_dRestBetrag = stand.offen;
        UpdateData(false);
        return;
    }
    // Booked on what is stored: another workstation may have booked a payout since this one read the
    // record. The entry is the amount paid now; the field then shows the stored paid total. Starting anew
    // takes back only the payouts this window shows.
    const double entry = m_dAuszahlung;
    CProvisionenService service;
    SProvision stored;
    SEditConflicts conflicts;
    const short code = stand.zurueckgesetzt ? service.ResetAuszahlung(m_nPvId, m_loaded.auszahlung, &conflicts, &stored)
                                            : service.BookAuszahlung(m_nPvId, entry, &stored);
    if (code != kResultOk) {
        m_dAuszahlung = before;
        ShowTableError(this, kTextUpdateFailed, QString::fromLatin1(kProvisionenTable));
    } else {
        m_dAuszahlung = stored.auszahlung;
        m_dRestBetrag = stored.restBetrag;
        m_loaded.auszahlung = stored.auszahlung;
        m_loaded.restBetrag = stored.restBetrag;
    }
    UpdateData(false);
    if (!conflicts.Empty())
        ShowEditConflicts(this, conflicts);
}

void CProvisionDlg::OnDateLeft(CDateField* field)
{
    if (!UpdateData(true))
        return;
    const bool abschluss = field == m_abschlussFeld;
    const COleDateTime& date = abschluss ? m_abschluss : m_abgerechnet;
    COleDateTime& shown = abschluss ? m_shownAbschluss : m_shownAbgerechnet;
    if (SameRecordDay(date, shown))
        return;
    if (m_nRowState == kRowStateExisting && !SaveRecord())
        return;
    shown = date;
}

namespace {

SProvision ShownRecord(const CProvisionDlg& dlg)
{
    SProvision row;
    row.vtId = dlg.m_nVtId;
    row.btId = dlg.m_nBeId;
    row.hrId = dlg.m_nHrId;
    row.abschluss = dlg.m_abschluss;
    row.abgerechnet = dlg.m_abgerechnet;
    // Stored as shown: in whole cents, the gross the sum of reserve and net.
    row.berGrundlage = CentAmount(dlg.m_dBerGrundlage);
    row.laufzeit = RecordWholeNumber(dlg.m_strLaufzeit);
    row.provBrutto = CentAmount(dlg.m_dProvBrutto);
    row.stornoReserve = CentAmount(dlg.m_dStornoReserve);
    row.provNetto = CentAmount(dlg.m_dProvNetto);
    row.punkte = RecordWholeNumber(dlg.m_strPunkte);
    row.auszahlung = CentAmount(dlg.m_dAuszahlung);
    row.restBetrag = CentAmount(dlg.m_dRestBetrag);
    row.art = RecordText(dlg.m_strArt);
    return row;
}

} // namespace

bool CProvisionDlg::SaveRecord()
{
    const SProvision now = ShownRecord(*this);
    SEditConflicts conflicts;
    SProvision stored;
    short code = kResultOk;
    {
        CDbAction action(theDatabase);
        CProvisionenService service;
        code = service.Update(m_nPvId, now, m_loaded, &conflicts, &stored);
        if (code == kResultOk)
            code = action.Commit();
    }
    if (code != kResultOk) {
        ShowTableError(this, kTextUpdateFailed, QString::fromLatin1(kProvisionenTable));
        return false;
    }
    if (!conflicts.Empty()) {
        // The basis field is named as the window names it (a product gives it a caption of its own).
        const std::string basis = m_grundlagenText->text().trimmed().toStdString();
        for (auto [columns, captions] : {std::pair{&conflicts.columns, &conflicts.captions},
                                         std::pair{&conflicts.elsewhereColumns, &conflicts.elsewhereCaptions}})
            for (std::size_t i = 0; i < columns->size() && i < captions->size(); ++i)
                if ((*columns)[i] == "BerGrundlage" && !basis.empty())
                    (*captions)[i] = basis;
        // What this user typed into those fields is not stored: he sees the stored record and decides. The
        // record does not say whether its amounts subtract a difference level: the choice shows none, so
        // that the fields show what is stored and a further OK stores nothing that the amounts do not apply.
        TakeStored(stored);
        m_nHrId2 = -1;
        {
            const QSignalBlocker quiet(m_differenz);
            m_differenz->setCurrentIndex(-1);
        }
        m_shownAbschluss = m_abschluss;
        m_shownAbgerechnet = m_abgerechnet;
        UpdateData(false);
        ShowEditConflicts(this, conflicts);
        return false;
    }
    // The window's fields are stored; paid and open show what is stored, payouts of others included.
    m_loaded = now;
    m_loaded.hrId = stored.hrId;
    m_loaded.auszahlung = stored.auszahlung;
    m_loaded.restBetrag = stored.restBetrag;
    m_dAuszahlung = stored.auszahlung;
    m_dRestBetrag = stored.restBetrag;
    UpdateData(false);
    m_shownAbschluss = m_abschluss;
    m_shownAbgerechnet = m_abgerechnet;
    return true;
}

// The record with all its fields, in one statement: it is stored whole or not at all.
bool CProvisionDlg::InsertRecord()
{
    CProvisionenService service;
    int pvId = -1;
    int goneKdId = -1;
    short code = kResultOk;
    {
        CDbAction action(theDatabase);
        code = service.Insert(ShownRecord(*this), &pvId, &goneKdId);
        if (code == kResultOk)
            code = action.Commit();
    }
    if (code == kResultNoData && goneKdId >= 0) {
        // The contract, or its customer with it, was deleted at another workstation: nothing is stored, and
        // nothing of this dialog can be any more. Told once the transaction has ended.
        // A contract deleted with its customer before the save read it names no customer any more: the
        // one read when it was chosen is asked.
        TellContractGone(this, goneKdId > 0 ? goneKdId : m_nVertragKdId, m_nVtId);
        reject();
        return false;
    }
    if (code != kResultOk) {
        ShowTableError(this, kTextInsertFailed, QString::fromLatin1(kProvisionenTable));
        return false;
    }
    m_nPvId = pvId;
    m_nRowState = kRowStateExisting;
    return true;
}

void CProvisionDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    if (m_nRowState == kRowStateNew) {
        if (m_nVtId <= 0) {
            ShowNotice(this, "hinweisBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
                       QStringLiteral("Bitte wählen Sie zuerst einen Versicherungsvertrag aus."));
            m_vertrag->setFocus();
            return;
        }
        if (!m_bStufeGelesen) {
            ShowNotice(this, "hinweisBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
                       QStringLiteral("Die Hierarchiestufe des Betreuers konnte nicht gelesen werden. Die "
                                      "Provision kann nicht gespeichert werden."));
            return;
        }
        if (!InsertRecord())
            return;
    } else if (!SaveRecord()) {
        return;
    }
    accept();
}

void CProvisionDlg::OnDeleteRecord()
{
    CDbAction action(theDatabase);
    CProvisionenService service;
    if (service.Delete(m_nPvId) != kResultOk || action.Commit() != kResultOk)
        ShowTableError(this, kTextDeleteFailed, QString::fromLatin1(kProvisionenTable));
    accept();
}
