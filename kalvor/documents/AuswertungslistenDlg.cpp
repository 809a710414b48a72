/*
 * Keeps an insurer choice and a product choice consistent with each other and hands them, with two
 * dates, to the contract list. A handler reads the controls with UpdateData(true), rebuilds one or
 * both lists through RefillInsurers and RefillProducts, then reads and writes the controls again.
 * The refills are where an impossible pair is noticed: they report it, switch their own criterion
 * off and return false, and the selection handlers then fall back to the full list. ShowList opens
 * the result modally and resets the insurer and product when it is accepted.
 */
#include "kalvor/documents/AuswertungslistenDlg.h"

#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/data/ProdukteService.h"
#include "kalvor/documents/ErgebnisListeDlg.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

namespace {

// The contract list's first day while its criterion is off.
const COleDateTime kContractsFirstDay(1910, 1, 1, 0, 0, 0);
const COleDateTime kContractsLastDay(2100, 1, 1, 0, 0, 0);

} // namespace

CAuswertungslistenDlg::CAuswertungslistenDlg(QWidget* parent)
    : CEvaluationCriteriaDlg(parent, QStringLiteral("Alle Verträge mit Versicherungsbeginn ab:"),
                             QStringLiteral("Alle Verträge mit Versicherungsende ab:"), kContractsFirstDay)
{
    setObjectName("AuswertungslistenDlg");
    setWindowTitle(QStringLiteral("Auswertungslisten"));

    m_produktWahl = NewCheck(this, QStringLiteral("Auswahl nach Produkten"), "produktWahl");
    m_produkt = NewCombo<QComboBox>(this, "produkt");
    // The product row goes between the insurer and the two dates, which the base class has already
    // created by now.
    LayOut({{m_versicherungWahl, m_versicherung},
            {m_produktWahl, m_produkt},
            {m_beginnWahl, m_beginnFeld},
            {m_endeWahl, m_endeFeld}},
           560);

    // Both signals come from user action alone; setChecked and setCurrentIndex do not emit them.
    // The handlers and refills can therefore change these controls without calling themselves
    // again.
    connect(m_produktWahl, &QCheckBox::clicked, this, &CAuswertungslistenDlg::OnProduktWahl);
    connect(m_produkt, &QComboBox::activated, this, &CAuswertungslistenDlg::OnSelchangeProdukt);
}

CAuswertungslistenDlg::~CAuswertungslistenDlg() = default;

void CAuswertungslistenDlg::UpdateData(bool save)
{
    CEvaluationCriteriaDlg::UpdateData(save);
    if (save) {
        m_nProduktWahl = m_produktWahl->isChecked() ? 1 : 0;
        // No selection is stored as an empty string, which the write direction below turns back
        // into index -1.
        m_strProdukt = m_produkt->currentIndex() >= 0 ? m_produkt->currentText() : QString();
        return;
    }
    m_produktWahl->setChecked(m_nProduktWahl != 0);
    // The chosen entry stays as it is: two entries may bear the same text.
    if (m_strProdukt.isEmpty())
        m_produkt->setCurrentIndex(-1);
}

void CAuswertungslistenDlg::OnInitDialog()
{
    m_beginn = kContractsFirstDay;
    m_ende = kContractsLastDay;
    m_nVersicherungWahl = m_nProduktWahl = m_nBeginnWahl = m_nEndeWahl = 0;
    m_strVersicherung.clear();
    m_strProdukt.clear();
    // Ids below 1 mean no narrowing and nothing to reselect, so these first fills cannot raise the
    // combination message.
    RefillProducts(-1, -1);
    RefillInsurers(-1, -1);
    m_ok->setDefault(true);
    UpdateData(false);
}

int CAuswertungslistenDlg::ProductId() const
{
    // Relies on m_productIds having the same order as the combo box items: with ids {7, 12}, item
    // 1 yields 12.
    return IdAt(m_productIds, m_produkt->currentIndex());
}

void CAuswertungslistenDlg::ShowCombinationError()
{
    ShowNotice(this, "kombinationBox", QMessageBox::NoIcon, QStringLiteral("FEHLER"),
               QStringLiteral("Die gewählte Kombination der Auswahl ist nicht möglich. Bitte wählen Sie neu ! "));
}

bool CAuswertungslistenDlg::RefillInsurers(int productId, int insurerId)
{
    // The old text has to be taken before the list is rebuilt. It tells afterwards whether an
    // entry was showing that is now lost, as opposed to nothing having been chosen.
    const QString text = m_versicherung->currentIndex() >= 0 ? m_versicherung->currentText() : QString();
    CFirmenService service;
    std::vector<SFirmenEintrag> insurers;
    if (!Succeeded(service.ListForContracts(productId, insurerId, insurers)))
        ShowReadError(isVisible() ? this : nullptr, service.LastFailure());
    // An insurerId below 1 counts as found, because there was nothing to look for.
    const bool found = ShowInsurers(insurers, insurerId) || insurerId < 1;
    m_strVersicherung = found && insurerId >= 1 ? m_versicherung->currentText() : QString();
    if (!found && !text.isEmpty()) {
        ShowCombinationError();
        // Member and check box are switched off together, so a later UpdateData in either
        // direction does not bring the criterion back.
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
    // Cleared with the combo box and refilled in the same loop, so that item index and id index
    // stay equal.
    m_productIds.clear();
    CProdukteService service;
    std::vector<SProdukt> products;
    if (!Succeeded(service.ListForContracts(insurerId, productId, products)))
        ShowReadError(isVisible() ? this : nullptr, service.LastFailure());
    for (const SProdukt& product : products) {
        m_produkt->addItem(QString::fromStdString(product.produkt));
        m_productIds.push_back(product.iSpId);
    }
    // SelectId is called first on purpose: it sets the selection even when productId is below 1
    // and the result would be true anyway.
    const bool found = SelectId(m_produkt, m_productIds, productId) || productId < 1;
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
        // The ids are evaluated before the call, so the clearing inside the refill does not affect
        // them. If the product turns out not to fit, its selection is gone by the time ProductId()
        // is read for the insurer refill, and that list is then not narrowed.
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
    // The refills may have changed selections and check boxes directly. Reading first brings the
    // members up to date; writing at once could put older values back.
    UpdateData(true);
    UpdateData(false);
}

void CAuswertungslistenDlg::OnProduktWahl()
{
    UpdateData(true);
    if (m_nProduktWahl != 0) {
        // The product narrows the insurers only while the insurer criterion is on too; otherwise
        // -1 asks for the full insurer list, with the current insurer kept if there is one.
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

void CAuswertungslistenDlg::OnSelchangeVersicherung(int)
{
    UpdateData(true);
    if (m_nProduktWahl == 0) {
        // With the product criterion off, a product narrowing left from an earlier choice is
        // lifted.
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
        // The insurer is passed on although its criterion is off, so an entry still showing is
        // selected again in the full list.
        RefillInsurers(-1, InsurerId());
    } else if (!RefillProducts(InsurerId(), ProductId())) {
        m_produkt->setCurrentIndex(-1);
        RefillProducts(-1, -1);
    }
    m_produktWahl->setChecked(true);
    UpdateData(true);
    UpdateData(false);
}

void CAuswertungslistenDlg::ShowList()
{
    UpdateData(true);
    CErgebnisListeDlg list(this);
    // The list copies its criteria from the members set here and reads them when it opens, so they
    // must be set before DoModal.
    list.FId = InsurerId();
    list.iSpId = ProductId();
    // A criterion that is off lists every date.
    list.m_beginn = PeriodBegin();
    list.m_ende = PeriodEnd();
    const int result = list.DoModal();
    if (result != QDialog::Accepted)
        return;
    // Reached only when the list was accepted; any other result leaves the criteria as they were.
    // Strings and selections are emptied before the refills, which then load both full lists.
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
