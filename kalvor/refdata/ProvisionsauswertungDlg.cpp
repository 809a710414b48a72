#include "kalvor/refdata/ProvisionsauswertungDlg.h"

#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/refdata/ProvisionsListeDlg.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The period when a switch is off: the settlements of this program began in 2004, and 2100 is its
// last date.
const COleDateTime kListBegin(2004, 1, 1, 0, 0, 0);
const COleDateTime kUncheckedBegin(1910, 1, 1, 0, 0, 0);
const COleDateTime kListEnd(2100, 1, 1, 0, 0, 0);

} // namespace

CProvisionsauswertungDlg::CProvisionsauswertungDlg(QWidget* parent, long btId, const QString& betreuer)
    : CKalvorDialog(parent)
    , m_nBtId(btId)
    , m_strBetreuer(betreuer)
{
    setObjectName("ProvisionsauswertungDlg");
    setWindowTitle(QStringLiteral("Provisionsauswertung"));

    m_betreuer = NewEdit(this, "betreuer");
    m_betreuer->setEnabled(false);
    m_versicherungWahl = NewCheck(this, QStringLiteral("Auswahl nach Versicherungsgesellschaft"), "versicherungWahl");
    m_versicherung = NewCombo<QComboBox>(this, "versicherung");
    m_beginnWahl = NewCheck(this, QStringLiteral("Beginn des abgerechneten Zeitraums"), "beginnWahl");
    m_beginnFeld = NewDateField(this, "beginn");
    m_endeWahl = NewCheck(this, QStringLiteral("Ende des abgerechneten Zeitraums"), "endeWahl");
    m_endeFeld = NewDateField(this, "ende");
    m_ok = NewButton(this, QStringLiteral("OK"), "ok");
    m_zeigeListe = NewButton(this, QStringLiteral("Zeige Liste"), "zeigeListe");

    auto* hinweis =
        new QLabel(QStringLiteral("Legen Sie hier die Auswahlkriterien fest, nach denen die Liste erzeugt werden soll"),
                   this);
    hinweis->setWordWrap(true);

    auto* fields = new QGridLayout;
    fields->addWidget(NewLabel(this, QStringLiteral("Betreuer"), m_betreuer), 0, 0);
    fields->addWidget(m_betreuer, 0, 1);
    fields->addWidget(m_versicherungWahl, 1, 0);
    fields->addWidget(m_versicherung, 1, 1);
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
    resize(520, 260);

    connect(m_versicherungWahl, &QCheckBox::clicked, this, &CProvisionsauswertungDlg::OnVersicherungWahl);
    connect(m_beginnWahl, &QCheckBox::clicked, this, &CProvisionsauswertungDlg::OnBeginnWahl);
    connect(m_endeWahl, &QCheckBox::clicked, this, &CProvisionsauswertungDlg::OnEndeWahl);
    connect(m_versicherung, &QComboBox::activated, this, &CProvisionsauswertungDlg::OnSelchangeVersicherung);
    connect(m_beginnFeld, &QLineEdit::textChanged, this, [this] { m_beginnWahl->setChecked(true); });
    connect(m_endeFeld, &QLineEdit::textChanged, this, [this] { m_endeWahl->setChecked(true); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_zeigeListe, &QPushButton::clicked, this, &CProvisionsauswertungDlg::ShowList);
}

CProvisionsauswertungDlg::~CProvisionsauswertungDlg() = default;

void CProvisionsauswertungDlg::UpdateData(bool save)
{
    if (save) {
        m_nVersicherungWahl = m_versicherungWahl->isChecked() ? 1 : 0;
        m_strVersicherung = m_versicherung->currentIndex() >= 0 ? m_versicherung->currentText() : QString();
        m_nBeginnWahl = m_beginnWahl->isChecked() ? 1 : 0;
        m_beginn = m_beginnFeld->DateOr(m_beginn);
        m_nEndeWahl = m_endeWahl->isChecked() ? 1 : 0;
        m_ende = m_endeFeld->DateOr(m_ende);
        return;
    }
    // Showing the members changes no switch: only the user's change of a date does.
    const QSignalBlocker beginn(m_beginnFeld), ende(m_endeFeld);
    m_betreuer->setText(m_strBetreuer);
    m_versicherungWahl->setChecked(m_nVersicherungWahl != 0);
    // The chosen entry stays as it is: two insurers may bear the same text.
    if (m_strVersicherung.isEmpty())
        m_versicherung->setCurrentIndex(-1);
    m_beginnWahl->setChecked(m_nBeginnWahl != 0);
    m_beginnFeld->SetDate(m_beginn);
    m_endeWahl->setChecked(m_nEndeWahl != 0);
    m_endeFeld->SetDate(m_ende);
}

void CProvisionsauswertungDlg::OnInitDialog()
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    m_beginn = now;
    m_ende = now;
    m_nVersicherungWahl = m_nBeginnWahl = m_nEndeWahl = 0;
    m_strVersicherung.clear();
    FillVersicherungen();
    UpdateData(false);
}

void CProvisionsauswertungDlg::FillVersicherungen()
{
    m_versicherung->clear();
    m_versicherungIds.clear();
    CFirmenService service;
    std::vector<SFirmenEintrag> insurers;
    if (service.List(true, insurers) != kResultOk) {
        ShowReadError(isVisible() ? this : nullptr, service.LastFailure());
        return;
    }
    for (const SFirmenEintrag& insurer : insurers) {
        m_versicherung->addItem(QString::fromStdString(insurer.text));
        m_versicherungIds.push_back(insurer.fid);
    }
    m_versicherung->setCurrentIndex(-1);
}

void CProvisionsauswertungDlg::OnVersicherungWahl()
{
    UpdateData(true);
    if (m_nVersicherungWahl == 0) {
        m_strVersicherung.clear();
        m_versicherung->setCurrentIndex(-1);
    }
}

void CProvisionsauswertungDlg::OnBeginnWahl()
{
    UpdateData(true);
    if (m_nBeginnWahl == 0) {
        m_beginn = kUncheckedBegin;
        const QSignalBlocker blocker(m_beginnFeld);
        m_beginnFeld->SetDate(m_beginn);
    }
}

void CProvisionsauswertungDlg::OnEndeWahl()
{
    UpdateData(true);
    if (m_nEndeWahl == 0) {
        m_ende = kListEnd;
        const QSignalBlocker blocker(m_endeFeld);
        m_endeFeld->SetDate(m_ende);
    }
}

void CProvisionsauswertungDlg::OnSelchangeVersicherung(int index)
{
    if (index < 0)
        return;
    m_nVersicherungWahl = 1;
    m_strVersicherung = m_versicherung->itemText(index);
    m_versicherungWahl->setChecked(true);
}

long CProvisionsauswertungDlg::VersicherungsId() const
{
    const int index = m_versicherung->currentIndex();
    return index >= 0 && index < static_cast<int>(m_versicherungIds.size()) ? m_versicherungIds[index] : -1;
}

COleDateTime CProvisionsauswertungDlg::PeriodBegin() const
{
    return m_nBeginnWahl == 1 ? m_beginn : kListBegin;
}

COleDateTime CProvisionsauswertungDlg::PeriodEnd() const
{
    return m_nEndeWahl == 1 ? m_ende : kListEnd;
}

void CProvisionsauswertungDlg::ShowList()
{
    UpdateData(true);
    CProvisionsListeDlg list(this);
    list.m_nBeId = m_nBtId;
    list.m_nFId = VersicherungsId();
    list.m_von = PeriodBegin();
    list.m_bis = PeriodEnd();
    list.m_strBetreuer = m_strBetreuer;
    list.DoModal();
    UpdateData(false);
}

void CProvisionsauswertungDlg::reject()
{
    // While the dialog closes or is hidden, nothing more is shown.
    if (isVisible())
        ShowList();
}
