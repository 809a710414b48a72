#include "kalvor/contracts/VertraegePage.h"

#include "gui/DialogParts.h"
#include "gui/FlexGrid.h"
#include "gui/FormGrid.h"
#include "gui/KalvorDialog.h"
#include "gui/MarkPicture.h"
#include "gui/QtText.h"
#include "kalvor/contracts/SummenDlg.h"
#include "kalvor/contracts/VersicherungsvertragDlg.h"
#include "kalvor/data/LineRowService.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/domain/Premium.h"
#include "kalvor/domain/Totals.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/ConnectionLoss.h"

#include "platform/Amount.h"
#include "platform/TextFormat.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

constexpr long kCols = CVertraegePage::kKey + 1;
constexpr long kRowColour = 0xCEFFFF;  // RGB(255, 255, 206)
constexpr long kMarkColour = 0x00FFFF; // RGB(255, 255, 0)

// Each caption padded to its column's width in characters; the key column has none and stays hidden.
constexpr const char* kFormat = "      |Vertragsnummer  |Produkt                |Beginn         |Ende           "
                                "|Beitrag (Brutto)  | Jahres-Beitrag|Gesellschaft              |";

// The texts of a contract's row, columns 0 to the key.
std::vector<QString> RowTexts(const SVertragslistenZeile& line)
{
    QString gesellschaft = ToQ(line.firma1);
    if (!line.firma2.empty())
        gesellschaft += QStringLiteral(" / ") + ToQ(line.firma2);
    return {QString(),
            ToQ(line.vertragsnummer),
            ToQ(line.produkt),
            ToQ(DateToStr(line.beginn)),
            ToQ(DateToStr(line.ende)),
            ToQ(FormatAmount(line.brutto)),
            ToQ(FormatAmount(Jahresbeitrag(line.brutto, line.zahlungsart))),
            gesellschaft,
            QString::number(line.vtId)};
}

} // namespace

QWidget* CVertraegePage::OnCreate(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName("VertraegePage");
    IgnoreEnterKey(page);
    m_grid = new CFlexGrid(page);
    m_grid->setObjectName("vertraege");
    m_grid->SetFormatString(kFormat);
    m_grid->SetBackColor(kRowColour);
    m_grid->SetWholeRowSelection(true);
    m_grid->SetKeyCol(kKey);
    CFlexGrid::MarkLook look;
    look.backColor = kMarkColour;
    look.firstCol = kMark;
    look.lastCol = kGesellschaft;
    look.picture = MarkPicture();
    look.pictureCol = kMark;
    look.pictureAlignment = CFlexGrid::AlignCenterCenter;
    m_grid->SetMarkLook(look);
    m_grid->SetHeaderSort(kNummer);

    auto* neu = NewButton(page, QStringLiteral("Neu..."), "neu");
    m_loeschen = NewButton(page, QStringLiteral("Löschen"), "loeschen");
    auto* summe = NewButton(page, QStringLiteral("Summe..."), "summe");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_grid, 1);
    layout->addLayout(NewButtonRow({neu, m_loeschen, nullptr, summe}));

    QObject::connect(neu, &QPushButton::clicked, page, [this] { OnNeu(); });
    QObject::connect(m_loeschen, &QPushButton::clicked, page, [this] { DeleteVertrag(); });
    QObject::connect(summe, &QPushButton::clicked, page, [this] { OnSumme(); });
    QObject::connect(m_grid, &CFlexGrid::MouseDown, page, [this](short, short, long, long) {
        m_nMouseCol = m_grid->MouseCol();
    });
    QObject::connect(m_grid, &CFlexGrid::HeaderSorted, page, [this](long col, short order) {
        if (col == kNummer)
            m_nSortDirection = order;
    });
    QObject::connect(m_grid, &CFlexGrid::Click, page, [this] { OnClickGrid(); });
    QObject::connect(m_grid, &CFlexGrid::DblClick, page, [this] { OnDblClickGrid(); });
    QObject::connect(&AppEvents(), &CAppEvents::Wiederverbunden, page, [this] { FillVertragsliste(); });
    return page;
}

void CVertraegePage::OnInitDialog()
{
    FillVertragsliste();
    m_grid->SetCol(kMark);
    m_nMouseCol = 0;
    // The rows come ordered by policy number: the first header click turns the order round.
    m_nSortDirection = CFlexGrid::SortAscending;
    m_grid->SetSortOrder(kNummer, CFlexGrid::SortAscending);
    m_loeschen->setEnabled(false);
}

void CVertraegePage::FillVertragsliste()
{
    if (!m_grid)
        return;
    std::vector<SVertragslistenZeile> lines;
    const short read = CVertragsdatenService().ListZeilen(m_nKdId, lines);
    // A notice instead of rows stands across the shown columns: in the narrow mark column alone it would be
    // cut to its first word. The grid's first data row is its table's row 0.
    const auto notice = [this](const char* text) {
        m_grid->Clear();
        m_grid->SetRows(2);
        m_grid->SetTextMatrix(1, kMark, text);
        m_grid->setSpan(0, kMark, 1, kGesellschaft - kMark + 1);
    };
    if (read != kResultOk && ConnectionLost()) {
        // The rows shown stay: an empty list would tell the user that the customer has no contracts.
        if (VtIdOfRow(1) < 0)
            notice("Die Verbindung zur Datenbank wurde getrennt.");
        return;
    }
    m_grid->clearSpans();
    m_grid->Clear();
    if (read != kResultOk) {
        notice("Keine Daten gefunden");
        return;
    }
    m_grid->SetRows(static_cast<long>(lines.size()) + 1);
    std::vector<QString> texts;
    texts.reserve(lines.size() * kCols);
    for (const SVertragslistenZeile& line : lines)
        for (QString& text : RowTexts(line))
            texts.push_back(std::move(text));
    m_grid->FillRows(1, kCols, texts);
}

int CVertraegePage::VtIdOfRow(long row) const
{
    if (row < 1 || row >= m_grid->Rows())
        return -1;
    bool ok = false;
    const int vtId = ToQ(m_grid->TextMatrix(row, kKey)).toInt(&ok);
    return ok && vtId > 0 ? vtId : -1;
}

bool CVertraegePage::RewriteRow(long row, int vtId)
{
    SVertragslistenZeile line;
    bool found = false;
    if (CVertragsdatenService().LoadZeile(vtId, line, &found) != kResultOk || !found)
        return false;
    const std::vector<QString> texts = RowTexts(line);
    for (long col = kNummer; col < kCols; ++col)
        m_grid->SetTextMatrix(row, col, ToCString(texts[static_cast<std::size_t>(col)]));
    return true;
}

void CVertraegePage::OnClickGrid()
{
    m_loeschen->setEnabled(m_nMouseCol > 0);
    if (m_nMouseCol == kMark) {
        // The clicked row, or after a click on the corner header the row that was current.
        m_grid->ToggleMark(m_grid->Row());
        m_grid->SetCol(kMark);
    }
}

void CVertraegePage::OnDblClickGrid()
{
    const long row = m_grid->Row();
    const int vtId = VtIdOfRow(row);
    CVersicherungsvertragDlg editor(GetWindow());
    editor.m_nKdId = m_nKdId;
    editor.m_nVtId = vtId;
    const int result = editor.DoModal();
    if (result != QDialog::Accepted) {
        // "Details zeigen" may have stored the contract before the editor was cancelled.
        if (editor.HasStored())
            FillVertragsliste();
        return;
    }
    if (editor.m_nVtId < 0 || vtId < 0 || !RewriteRow(row, vtId))
        FillVertragsliste();
}

void CVertraegePage::OnNeu()
{
    CVersicherungsvertragDlg editor(GetWindow());
    editor.m_nKdId = m_nKdId;
    editor.m_nVtId = -1;
    if (editor.DoModal() == QDialog::Accepted || editor.HasStored())
        FillVertragsliste();
}

void CVertraegePage::DeleteVertrag()
{
    if (m_nMouseCol > 0) {
        const int vtId = VtIdOfRow(m_grid->Row());
        // A failure has been shown by the database wrappers, and nothing was deleted.
        if (vtId > 0)
            CVertragsdatenService().Delete(vtId);
    }
    FillVertragsliste();
    m_loeschen->setEnabled(false);
}

void CVertraegePage::OnSumme()
{
    SVertragssummen summen;
    for (long row = 1; row < m_grid->Rows(); ++row) {
        const int vtId = VtIdOfRow(row);
        if (vtId < 0 || !m_grid->IsMarked(row))
            continue;
        // The annual premium as the list shows it; a contract that cannot be read adds nothing.
        SVertragslistenZeile line;
        bool found = false;
        if (CVertragsdatenService().LoadZeile(vtId, line, &found) == kResultOk && found)
            summen.AddVertrag(line.brutto, line.zahlungsart);
        // The sums of the life contract's tariff rows, whichever kind they are of.
        for (const char* table : {"Kapital", "Rente", "Risiko"})
            CLineRowService(table).AddAmounts(vtId, {{"AblaufSumme", &summen.ablaufsummen},
                                                     {"VertrSumme", &summen.versicherungssummen}});
    }
    CSummenDlg dialog(GetWindow());
    dialog.m_dSummeBeitraege = summen.beitraege.Value();
    dialog.m_dVersicherungssumme = summen.versicherungssummen.Value();
    dialog.m_dAblaufsumme = summen.ablaufsummen.Value();
    dialog.DoModal();
}
