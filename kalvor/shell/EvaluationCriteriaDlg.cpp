/*
 * Runs the shared part of a criteria dialog: a derived dialog passes its rows to LayOut, fills the
 * insurers through ShowInsurers and supplies the list. UpdateData moves values between controls
 * and members, and PeriodBegin and PeriodEnd read only the members, so UpdateData(true) has to run
 * before them. Date fields and switches act on each other through signals, which the code here
 * blocks while it sets a date.
 */
#include "kalvor/shell/EvaluationCriteriaDlg.h"

#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "kalvor/data/FirmenService.h"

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

// The days a date criterion that is off shows.
const COleDateTime kCriteriaFirstDay(1910, 1, 1, 0, 0, 0);
const COleDateTime kCriteriaLastDay(2100, 1, 1, 0, 0, 0);

} // namespace

CEvaluationCriteriaDlg::CEvaluationCriteriaDlg(QWidget* parent, const QString& beginCaption,
                                               const QString& endCaption, const COleDateTime& listOpenBegin)
    : CKalvorDialog(parent)
    , m_listOpenBegin(listOpenBegin)
{
    const COleDateTime today = COleDateTime::GetCurrentTime();
    // Cuts the time off, so both days start as today at midnight.
    m_beginn = COleDateTime(today.GetYear(), today.GetMonth(), today.GetDay(), 0, 0, 0);
    m_ende = m_beginn;

    m_versicherungWahl = NewCheck(this, QStringLiteral("Auswahl nach Versicherungsgesellschaft"), "versicherungWahl");
    m_versicherung = NewCombo<QComboBox>(this, "versicherung");
    m_beginnWahl = NewCheck(this, beginCaption, "beginnWahl");
    m_beginnFeld = NewDateField(this, "beginn");
    m_endeWahl = NewCheck(this, endCaption, "endeWahl");
    m_endeFeld = NewDateField(this, "ende");
    m_ok = NewButton(this, QStringLiteral("OK"), "ok");
    m_zeigeListe = NewButton(this, QStringLiteral("Zeige Liste"), "zeigeListe");

    connect(m_versicherungWahl, &QCheckBox::clicked, this, [this] { OnVersicherungWahl(); });
    connect(m_versicherung, &QComboBox::activated, this, [this](int index) { OnSelchangeVersicherung(index); });
    connect(m_beginnWahl, &QCheckBox::clicked, this, &CEvaluationCriteriaDlg::OnBeginnWahl);
    connect(m_endeWahl, &QCheckBox::clicked, this, &CEvaluationCriteriaDlg::OnEndeWahl);
    // setChecked emits no clicked signal, so switching on here does not run OnBeginnWahl. A date
    // set by code would also arrive here, hence the signal blockers below.
    connect(m_beginnFeld, &QLineEdit::textChanged, this, [this] { m_beginnWahl->setChecked(true); });
    connect(m_endeFeld, &QLineEdit::textChanged, this, [this] { m_endeWahl->setChecked(true); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_zeigeListe, &QPushButton::clicked, this, [this] { ShowList(); });
}

CEvaluationCriteriaDlg::~CEvaluationCriteriaDlg() = default;

void CEvaluationCriteriaDlg::LayOut(std::initializer_list<std::pair<QWidget*, QWidget*>> rows, int width)
{
    auto* hinweis =
        new QLabel(QStringLiteral("Legen Sie hier die Auswahlkriterien fest, nach denen die Liste erzeugt werden soll"),
                   this);
    hinweis->setWordWrap(true);

    auto* fields = new QGridLayout;
    QWidget* previous = nullptr;
    // Links each focusable widget to the one before it and passes over the rest: with caption,
    // field, caption, field the order is field, field, OK, Zeige Liste, given captions that take
    // no focus.
    const auto chain = [&previous](QWidget* next) {
        if (previous != nullptr && next->focusPolicy() != Qt::NoFocus)
            setTabOrder(previous, next);
        if (next->focusPolicy() != Qt::NoFocus)
            previous = next;
    };
    int row = 0;
    for (const auto& [left, right] : rows) {
        fields->addWidget(left, row, 0);
        fields->addWidget(right, row, 1);
        chain(left);
        chain(right);
        ++row;
    }
    fields->setColumnStretch(1, 1);
    chain(m_ok);
    chain(m_zeigeListe);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_zeigeListe);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hinweis);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(width, 260);
}

void CEvaluationCriteriaDlg::UpdateData(bool save)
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
    m_versicherungWahl->setChecked(m_nVersicherungWahl != 0);
    // The chosen entry stays as it is: two insurers may bear the same text.
    if (m_strVersicherung.isEmpty())
        m_versicherung->setCurrentIndex(-1);
    m_beginnWahl->setChecked(m_nBeginnWahl != 0);
    m_beginnFeld->SetDate(m_beginn);
    m_endeWahl->setChecked(m_nEndeWahl != 0);
    m_endeFeld->SetDate(m_ende);
}

void CEvaluationCriteriaDlg::OnBeginnWahl()
{
    // Needed first: until then m_nBeginnWahl still holds the state before the click.
    UpdateData(true);
    if (m_nBeginnWahl == 0) {
        m_beginn = kCriteriaFirstDay;
        // Unblocked, the new date would fire textChanged and switch the criterion straight back
        // on.
        const QSignalBlocker blocker(m_beginnFeld);
        m_beginnFeld->SetDate(m_beginn);
    }
}

// Mirrors OnBeginnWahl for the last day. PeriodEnd gives this same day while the switch is off,
// whereas PeriodBegin gives the derived dialog's own day, not the one shown.
void CEvaluationCriteriaDlg::OnEndeWahl()
{
    UpdateData(true);
    if (m_nEndeWahl == 0) {
        m_ende = kCriteriaLastDay;
        const QSignalBlocker blocker(m_endeFeld);
        m_endeFeld->SetDate(m_ende);
    }
}

int CEvaluationCriteriaDlg::IdAt(const std::vector<int>& ids, int index)
{
    return index >= 0 && index < static_cast<int>(ids.size()) ? ids[index] : -1;
}

bool CEvaluationCriteriaDlg::SelectId(QComboBox* combo, const std::vector<int>& ids, int id)
{
    // An id below 1 skips the search, so it selects nothing even if the list holds it. With ids
    // {4, 9}, id 9 selects index 1; of equal ids the first wins.
    const auto it = id >= 1 ? std::find(ids.begin(), ids.end(), id) : ids.end();
    combo->setCurrentIndex(it == ids.end() ? -1 : static_cast<int>(it - ids.begin()));
    return it != ids.end();
}

bool CEvaluationCriteriaDlg::ShowInsurers(const std::vector<SFirmenEintrag>& insurers, int insurerId)
{
    m_versicherung->clear();
    // Item list and id list are cleared and filled together, since an index in one must mean the
    // same insurer in the other.
    m_insurerIds.clear();
    for (const SFirmenEintrag& insurer : insurers) {
        m_versicherung->addItem(QString::fromStdString(insurer.text));
        m_insurerIds.push_back(insurer.fid);
    }
    // A combo box selects its first item by itself when filled from empty; this call replaces that
    // choice, with none if the id is not listed. It emits no activated signal, so
    // OnSelchangeVersicherung does not run.
    return SelectId(m_versicherung, m_insurerIds, insurerId);
}

int CEvaluationCriteriaDlg::InsurerId() const
{
    return IdAt(m_insurerIds, m_versicherung->currentIndex());
}

COleDateTime CEvaluationCriteriaDlg::PeriodBegin() const
{
    return m_nBeginnWahl != 0 ? m_beginn : m_listOpenBegin;
}

COleDateTime CEvaluationCriteriaDlg::PeriodEnd() const
{
    return m_nEndeWahl != 0 ? m_ende : kCriteriaLastDay;
}

void CEvaluationCriteriaDlg::reject()
{
    // The base reject is not called, so the dialog stays open; a reject that arrives while it is
    // already hidden shows no list.
    if (isVisible())
        ShowList();
}
