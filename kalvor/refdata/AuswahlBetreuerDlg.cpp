/*
 * Lets the user pick an adviser and then opens the commission overview for that adviser.
 * OnInitDialog reads the advisers, sorts them by display text and fills the combo box and m_beIdAt
 * in step, so a combo position is also the index of the adviser's key. OnSelchangeAdviser enables
 * OK for a valid position only, and OnOK turns the position into the key.
 */
#include "kalvor/refdata/AuswahlBetreuerDlg.h"

#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/QtText.h"
#include "kalvor/data/BetreuerService.h"
#include "kalvor/refdata/ProvisionsuebersichtDlg.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// "Name, Vorname Zusatz"; without a first name "Name, Zusatz".
QString EntryText(const SBetreuer& row)
{
    QString text = ToQ(row.name);
    if (!row.vorname.empty()) {
        text += ", " + ToQ(row.vorname);
        if (!row.namensZusatz.empty())
            text += " " + ToQ(row.namensZusatz);
    } else if (!row.namensZusatz.empty()) {
        text += ", " + ToQ(row.namensZusatz);
    }
    return text;
}

} // namespace

CAuswahlBetreuerDlg::CAuswahlBetreuerDlg(QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("AuswahlBetreuerDlg");
    setWindowTitle(QStringLiteral("Auswahl Betreuer"));

    m_betreuer = NewCombo<QComboBox>(this, "betreuer");
    m_betreuer->setEditable(false);
    m_betreuer->setMinimumWidth(280);
    m_ok = NewButton(this, QStringLiteral("OK"), "ok");
    m_ok->setEnabled(false);
    auto* abbrechen = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");
    connect(m_betreuer, &QComboBox::currentIndexChanged, this, &CAuswahlBetreuerDlg::OnSelchangeAdviser);
    connect(m_ok, &QPushButton::clicked, this, &CAuswahlBetreuerDlg::OnOK);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);

    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(NewLabel(this, QStringLiteral("Betreuer"), m_betreuer));
    choiceRow->addWidget(m_betreuer, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choiceRow);
    layout->addLayout(NewButtonRow({nullptr, m_ok, abbrechen}));
}

void CAuswahlBetreuerDlg::OnInitDialog()
{
    CBetreuerService service;
    std::vector<SBetreuer> rows;
    // After a failed read the list stays empty and OK stays disabled, so only cancelling is left.
    if (service.List(rows) != kResultOk) {
        ShowReadError(this, service.LastFailure());
        return;
    }
    // The list is sorted by its texts, each entry keeping its adviser.
    std::vector<std::pair<QString, int>> entries;
    entries.reserve(rows.size());
    for (const SBetreuer& row : rows)
        entries.emplace_back(EntryText(row), row.beId);
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Texts that differ only in case compare equal, and the stable sort keeps them in the order
    // the service returned.
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    m_beIdAt.clear();
    for (const auto& [text, beId] : entries) {
        // Qt selects the first item added to an empty combo box and signals it at once. Its key is
        // not in m_beIdAt yet, so the handler leaves OK disabled.
        m_betreuer->addItem(text);
        m_beIdAt.push_back(beId);
    }
    // Takes back that automatic selection, so that the user has to choose.
    m_betreuer->setCurrentIndex(-1);
    m_ok->setEnabled(false);
}

void CAuswahlBetreuerDlg::OnSelchangeAdviser(int index)
{
    m_ok->setEnabled(index >= 0 && index < static_cast<int>(m_beIdAt.size()));
}

void CAuswahlBetreuerDlg::OnOK()
{
    const int index = m_betreuer->currentIndex();
    // Position -1 means no choice and must not reach the cast below.
    if (index < 0 || index >= static_cast<int>(m_beIdAt.size()))
        return;
    m_nBeId = m_beIdAt[static_cast<size_t>(index)];
    CProvisionsuebersichtDlg overview(this);
    overview.m_nBeId = m_nBeId;
    // The result is ignored: however the overview ends, this dialog then closes as accepted.
    overview.DoModal();
    accept();
}
