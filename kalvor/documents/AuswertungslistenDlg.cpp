#include "kalvor/documents/AuswertungslistenDlg.h"

#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/data/ProdukteService.h"
#include "kalvor/documents/ErgebnisListeDlg.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The dates of a criterion that is not used.
const COleDateTime kCriteriaOpenBegin(1910, 1, 1, 0, 0, 0);
const COleDateTime kCriteriaOpenEnd(2100, 1, 1, 0, 0, 0);

int CriteriaIdAt(const std::vector<int>& ids, int index)
{
    return index >= 0 && index < static_cast<int>(ids.size()) ? ids[index] : -1;
}

// Selects the entry of id; none when it is not listed. True when it is listed.
bool SelectCriteriaId(QComboBox* combo, const std::vector<int>& ids, int id)
{
    const auto it = id >= 1 ? std::find(ids.begin(), ids.end(), id) : ids.end();
    combo->setCurrentIndex(it == ids.end() ? -1 : static_cast<int>(it - ids.begin()));
    return it != ids.end();
}

} // namespace

CAuswertungslistenDlg::CAuswertungslistenDlg(QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("AuswertungslistenDlg");
    setWindowTitle(QStringLiteral("Auswertungslisten"));
    const COleDateTime today = COleDateTime::GetCurrentTime();
    m_beginn = COleDateTime(today.GetYear(), today.GetMonth(), today.GetDay(), 0, 0, 0);
    m_ende = m_beginn;

    m_versicherungWahl = NewCheck(this, QStringLiteral("Auswahl nach Versicherungsgesellschaft"), "versicherungWahl");
    m_versicherung = NewCombo<QComboBox>(this, "versicherung");
    m_produktWahl = NewCheck(this, QStringLiteral("Auswahl nach Produkten"), "produktWahl");
    m_produkt = NewCombo<QComboBox>(this, "produkt");
    m_beginnWahl = NewCheck(this, QStringLiteral("Alle Verträge mit Versicherungsbeginn ab:"), "beginnWahl");
    m_beginnFeld = NewDateField(this, "beginn");
    m_endeWahl = NewCheck(this, QStringLiteral("Alle Verträge mit Versicherungsende ab:"), "endeWahl");
    m_endeFeld = NewDateField(this, "ende");
    m_ok = NewButton(this, QStringLiteral("OK"), "ok");
    m_zeigeListe = NewButton(this, QStringLiteral("Zeige Liste"), "zeigeListe");

    auto* hinweis =
        new QLabel(QStringLiteral("Legen Sie hier die Auswahlkriterien fest, nach denen die Liste erzeugt werden soll"),
                   this);
    hinweis->setWordWrap(true);

    auto* fields = new QGridLayout;
    fields->addWidget(m_versicherungWahl, 0, 0);
    fields->addWidget(m_versicherung, 0, 1);
    fields->addWidget(m_produktWahl, 1, 0);
    fields->addWidget(m_produkt, 1, 1);
    fields->addWidget(m_beginnWahl, 2, 0);
    fields->addWidget(m_beginnFeld, 2, 1);
    fields->addWidget(m_endeWahl, 3, 0);
    fields->addWidget(m_endeFeld, 3, 1);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_zeigeListe);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hinweis);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(560, 260);

    connect(m_versicherungWahl, &QCheckBox::clicked, this, &CAuswertungslistenDlg::OnVersicherungWahl);
    connect(m_produktWahl, &QCheckBox::clicked, this, &CAuswertungslistenDlg::OnProduktWahl);
    connect(m_beginnWahl, &QCheckBox::clicked, this, &CAuswertungslistenDlg::OnBeginnWahl);
    connect(m_endeWahl, &QCheckBox::clicked, this, &CAuswertungslistenDlg::OnEndeWahl);
    connect(m_versicherung, &QComboBox::activated, this, &CAuswertungslistenDlg::OnSelchangeVersicherung);
    connect(m_produkt, &QComboBox::activated, this, &CAuswertungslistenDlg::OnSelchangeProdukt);
    connect(m_beginnFeld, &QLineEdit::textChanged, this, [this] { m_beginnWahl->setChecked(true); });
    connect(m_endeFeld, &QLineEdit::textChanged, this, [this] { m_endeWahl->setChecked(true); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_zeigeListe, &QPushButton::clicked, this, &CAuswertungslistenDlg::OnZeigeListe);
}

CAuswertungslistenDlg::~CAuswertungslistenDlg() = default;

void CAuswertungslistenDlg::UpdateData(bool save)
{
    if (save) {
        m_nVersicherungWahl = m_versicherungWahl->isChecked() ? 1 : 0;
        m_strVersicherung = m_versicherung->currentIndex() >= 0 ? m_versicherung->currentText() : QString();
        m_nProduktWahl = m_produktWahl->isChecked() ? 1 : 0;
        m_strProdukt = m_produkt->currentIndex() >= 0 ? m_produkt->currentText() : QString();
        m_nBeginnWahl = m_beginnWahl->isChecked() ? 1 : 0;
        m_beginn = m_beginnFeld->DateOr(m_beginn);
        m_nEndeWahl = m_endeWahl->isChecked() ? 1 : 0;
        m_ende = m_endeFeld->DateOr(m_ende);
        return;
    }
    // Showing the members changes no switch: only the user's change of a date does.
    const QSignalBlocker beginn(m_beginnFeld), ende(m_endeFeld);
    m_versicherungWahl->setChecked(m_nVersicherungWahl != 0);
    // The chosen entry stays as it is: two entries may bear the same text.
    if (m_strVersicherung.isEmpty())
        m_versicherung->setCurrentIndex(-1);
    m_produktWahl->setChecked(m_nProduktWahl != 0);
    if (m_strProdukt.isEmpty())
        m_produkt->setCurrentIndex(-1);
    m_beginnWahl->setChecked(m_nBeginnWahl != 0);
    m_beginnFeld->SetDate(m_beginn);
    m_endeWahl->setChecked(m_nEndeWahl != 0);
    m_endeFeld->SetDate(m_ende);
}

void CAuswertungslistenDlg::OnInitDialog()
{
    m_beginn = kCriteriaOpenBegin;
    m_ende = kCriteriaOpenEnd;
    m_nVersicherungWahl = m_nProduktWahl = m_nBeginnWahl = m_nEndeWahl = 0;
    m_strVersicherung.clear();
    m_strProdukt.clear();
    RefillProducts(-1, -1);
    RefillInsurers(-1, -1);
    m_ok->setDefault(true);
    UpdateData(false);
}

int CAuswertungslistenDlg::InsurerId() const
{
    return CriteriaIdAt(m_insurerIds, m_versicherung->currentIndex());
}

int CAuswertungslistenDlg::ProductId() const
{
    return CriteriaIdAt(m_productIds, m_produkt->currentIndex());
}

void CAuswertungslistenDlg::ShowCombinationError()
{
    ShowNotice(this, "kombinationBox", QMessageBox::NoIcon, QStringLiteral("FEHLER"),
               QStringLiteral("Die gewählte Kombination der Auswahl ist nicht möglich. Bitte wählen Sie neu ! "));
}

bool CAuswertungslistenDlg::RefillInsurers(int productId, int insurerId)
{
    const QString text = m_versicherung->currentIndex() >= 0 ? m_versicherung->currentText() : QString();
    m_versicherung->clear();
    m_insurerIds.clear();
    CFirmenService service;
    std::vector<SFirmenEintrag> insurers;
    if (!Succeeded(service.ListForContracts(productId, insurerId, insurers)))
        ShowReadError(isVisible() ? this : nullptr, service.LastFailure());
    for (const SFirmenEintrag& insurer : insurers) {
        m_versicherung->addItem(QString::fromStdString(insurer.text));
        m_insurerIds.push_back(insurer.fid);
    }
    const bool found = SelectCriteriaId(m_versicherung, m_insurerIds, insurerId) || insurerId < 1;
    m_strVersicherung = found && insurerId >= 1 ? m_versicherung->currentText() : QString();
    if (!found && !text.isEmpty()) {
        ShowCombinationError();
        m_nVersicherungWahl = 0;
        m_versicherungWahl->setChecked(false);
        m_versicherung->setCurrentIndex(-1);
        return false;
    }
    return true;
}

bool CAuswertungslistenDlg::RefillProducts(int insurerId, int productId)
{
    const QString text = m_produkt->currentIndex() >= 0 ? m_produkt->currentText() : QString();
    m_produkt->clear();
    m_productIds.clear();
    CProdukteService service;
    std::vector<SProdukt> products;
    if (!Succeeded(service.ListForContracts(insurerId, productId, products)))
        ShowReadError(isVisible() ? this : nullptr, service.LastFailure());
    for (const SProdukt& product : products) {
        m_produkt->addItem(QString::fromStdString(product.produkt));
        m_productIds.push_back(product.iSpId);
    }
    const bool found = SelectCriteriaId(m_produkt, m_productIds, productId) || productId < 1;
    m_strProdukt = found && productId >= 1 ? m_produkt->currentText() : QString();
    if (!found && !text.isEmpty()) {
        ShowCombinationError();
        m_nProduktWahl = 0;
        m_produktWahl->setChecked(false);
        m_produkt->setCurrentIndex(-1);
        return false;
    }
    return true;
}

void CAuswertungslistenDlg::OnVersicherungWahl()
{
    UpdateData(true);
    if (m_nVersicherungWahl != 0) {
        if (m_nProduktWahl != 0)
            RefillProducts(InsurerId(), ProductId());
        else
            RefillProducts(-1, -1);
        RefillInsurers(ProductId(), InsurerId());
    } else {
        m_strVersicherung.clear();
        m_versicherung->setCurrentIndex(-1);
        RefillInsurers(-1, -1);
    }
    UpdateData(true);
    UpdateData(false);
}

void CAuswertungslistenDlg::OnProduktWahl()
{
    UpdateData(true);
    if (m_nProduktWahl != 0) {
        RefillInsurers(m_nVersicherungWahl != 0 ? ProductId() : -1, InsurerId());
        RefillProducts(InsurerId(), ProductId());
    } else {
        m_strProdukt.clear();
        m_produkt->setCurrentIndex(-1);
        RefillProducts(-1, -1);
    }
    UpdateData(true);
    UpdateData(false);
}

void CAuswertungslistenDlg::OnSelchangeVersicherung()
{
    UpdateData(true);
    if (m_nProduktWahl == 0) {
        RefillProducts(-1, -1);
    } else if (!RefillInsurers(ProductId(), InsurerId())) {
        m_versicherung->setCurrentIndex(-1);
        RefillInsurers(-1, -1);
    }
    m_versicherungWahl->setChecked(true);
    UpdateData(true);
    UpdateData(false);
}

void CAuswertungslistenDlg::OnSelchangeProdukt()
{
    UpdateData(true);
    if (m_nVersicherungWahl == 0) {
        RefillInsurers(-1, InsurerId());
    } else if (!RefillProducts(InsurerId(), ProductId())) {
        m_produkt->setCurrentIndex(-1);
        RefillProducts(-1, -1);
    }
    m_produktWahl->setChecked(true);
    UpdateData(true);
    UpdateData(false);
}

void CAuswertungslistenDlg::OnBeginnWahl()
{
    UpdateData(true);
    if (m_nBeginnWahl == 0) {
        m_beginn = kCriteriaOpenBegin;
        UpdateData(false);
    }
}

void CAuswertungslistenDlg::OnEndeWahl()
{
    UpdateData(true);
    if (m_nEndeWahl == 0) {
        m_ende = kCriteriaOpenEnd;
        UpdateData(false);
    }
}

void CAuswertungslistenDlg::OnZeigeListe()
{
    UpdateData(true);
    CErgebnisListeDlg list(this);
    list.FId = InsurerId();
    list.iSpId = ProductId();
    // A criterion that is off lists every date.
    list.m_beginn = m_nBeginnWahl != 0 ? m_beginn : kCriteriaOpenBegin;
    list.m_ende = m_nEndeWahl != 0 ? m_ende : kCriteriaOpenEnd;
    const int result = list.DoModal();
    if (result != QDialog::Accepted)
        return;
    m_nVersicherungWahl = m_nProduktWahl = m_nBeginnWahl = m_nEndeWahl = 0;
    m_strVersicherung.clear();
    m_strProdukt.clear();
    m_versicherung->setCurrentIndex(-1);
    m_produkt->setCurrentIndex(-1);
    RefillInsurers(-1, -1);
    RefillProducts(-1, -1);
    // The dates stay.
    UpdateData(false);
}

void CAuswertungslistenDlg::reject()
{
    // Escape and the close box show the list, as its button does; while the dialog closes or is hidden,
    // nothing more is shown.
    if (isVisible())
        OnZeigeListe();
}
