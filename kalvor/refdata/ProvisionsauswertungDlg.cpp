/*
 * Lets the user narrow one adviser's commissions by insurer and period, then opens the list with
 * these criteria. The members and the controls are kept in step by UpdateData: true before the
 * members are read, false after they were changed. The two insurer handlers keep the check box and
 * the combo box consistent with each other.
 */
#include "kalvor/refdata/ProvisionsauswertungDlg.h"

#include "gui/DialogParts.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/refdata/ProvisionsListeDlg.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <vector>

namespace {

// The settlements of this program began in 2004: a list without a first day begins there.
const COleDateTime kSettlementsFirstDay(2004, 1, 1, 0, 0, 0);

} // namespace

CProvisionsauswertungDlg::CProvisionsauswertungDlg(QWidget* parent, long btId, const QString& betreuer)
    : CEvaluationCriteriaDlg(parent, QStringLiteral("Beginn des abgerechneten Zeitraums"),
                             QStringLiteral("Ende des abgerechneten Zeitraums"), kSettlementsFirstDay)
    , m_nBtId(btId)
    , m_strBetreuer(betreuer)
{
    setObjectName("ProvisionsauswertungDlg");
    setWindowTitle(QStringLiteral("Provisionsauswertung"));

    m_betreuer = NewEdit(this, "betreuer");
    m_betreuer->setEnabled(false);
    LayOut({{NewLabel(this, QStringLiteral("Betreuer"), m_betreuer), m_betreuer},
            {m_versicherungWahl, m_versicherung},
            {m_beginnWahl, m_beginnFeld},
            {m_endeWahl, m_endeFeld}},
           520);
}

CProvisionsauswertungDlg::~CProvisionsauswertungDlg() = default;

// The adviser's text only goes to the screen; its field is disabled, so there is nothing to read
// back.
void CProvisionsauswertungDlg::UpdateData(bool save)
{
    CEvaluationCriteriaDlg::UpdateData(save);
    if (!save)
        m_betreuer->setText(m_strBetreuer);
}

// Starts with all three switches off and today in both dates. UpdateData(false) comes last because
// it carries these values into the controls.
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
    CFirmenService service;
    std::vector<SFirmenEintrag> insurers;
    if (service.List(true, insurers) != kResultOk) {
        // A failed read is reported and the dialog goes on with an empty insurer list. While the
        // dialog is not yet visible, the box gets no parent.
        ShowReadError(isVisible() ? this : nullptr, service.LastFailure());
        insurers.clear();
    }
    ShowInsurers(insurers, -1);
}

void CProvisionsauswertungDlg::OnVersicherungWahl()
{
    UpdateData(true);
    // Only switching off needs work here: the combo box must not keep showing an insurer that no
    // longer counts.
    if (m_nVersicherungWahl == 0) {
        m_strVersicherung.clear();
        m_versicherung->setCurrentIndex(-1);
    }
}

void CProvisionsauswertungDlg::OnSelchangeVersicherung(int index)
{
    // Index -1 means no selection, as OnVersicherungWahl sets it; it must not check the box again.
    if (index < 0)
        return;
    m_nVersicherungWahl = 1;
    m_strVersicherung = m_versicherung->itemText(index);
    m_versicherungWahl->setChecked(true);
}

void CProvisionsauswertungDlg::ShowList()
{
    UpdateData(true);
    // A new list dialog for each call, so no rows or sums remain from the previous criteria.
    CProvisionsListeDlg list(this);
    list.m_nBeId = m_nBtId;
    list.m_nFId = InsurerId();
    list.m_von = PeriodBegin();
    list.m_bis = PeriodEnd();
    list.m_strBetreuer = m_strBetreuer;
    list.DoModal();
    UpdateData(false);
}
