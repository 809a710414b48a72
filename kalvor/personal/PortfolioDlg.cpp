/*
 * Keeps a contract's fund shares in a grid and writes them to the database one row at a time. The
 * state that decides what a write does is m_nSelectedKey: below 1 "Übernehmen" inserts, above 0 it
 * updates the row with that key. Input travels from the edits through DoDataExchange into the
 * members, then to CPortfoliosService, and a successful write ends in AfterWrite, which fills the
 * grid again and empties the entry fields. The list of funds has to be loaded before the grid,
 * because the rows hold fund ids and take their names from that list.
 */
#include "kalvor/personal/PortfolioDlg.h"

#include "gui/DataExchange.h"
#include "gui/DialogParts.h"
#include "gui/FlexGrid.h"
#include "gui/FormGrid.h"
#include "gui/QtText.h"
#include "kalvor/data/FondsService.h"
#include "kalvor/data/PortfoliosService.h"
#include "kalvor/shell/ContractGoneBox.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr long kColFonds = 0;
constexpr long kColAnteil = 1;
// Holds iPoId as text. It travels with its row when the grid is sorted, so a row is identified by
// this cell and not by its position.
constexpr long kColKey = 2;

} // namespace

CPortfolioDlg::CPortfolioDlg(QWidget* parent)
    : CKalvorDialog(parent), m_kundennr(NewEdit(this, "kundennr")), m_versnummer(NewEdit(this, "versnummer")),
      m_fondsListe(NewCombo<QComboBox>(this, "fondsListe")), m_fondsName(NewEdit(this, "fondsName")),
      m_anteil(NewEdit(this, "anteil")), m_uebernehmen(NewButton(this, QStringLiteral("Übernehmen"), "uebernehmen")),
      m_grid(new CFlexGrid(this)), m_ok(NewButton(this, QStringLiteral("OK"), "ok")),
      m_loeschen(NewButton(this, QStringLiteral("Löschen"), "loeschen"))
{
    setObjectName("PortfolioDlg");
    setWindowTitle(QStringLiteral("Portfolio"));
    m_grid->setObjectName("grid");
    // The format ends with a separator, which leaves a third column without a heading for the key.
    m_grid->SetFormatString(CString("Ausgewählte Fonds                        |Anteil in %    |"));
    m_grid->SetRows(2);
    m_grid->SetWholeRowSelection(true);
    // A click on the fund column's header sorts by fund, descending and ascending in turn.
    m_grid->SetHeaderSort(kColFonds);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(NewFieldStrip(this, {{QStringLiteral("Kundennr"), m_kundennr, 1},
                                           {QStringLiteral("Versicherungsscheinnr:"), m_versnummer, 2}}));
    CFormGrid form(this);
    form.AddRow(QStringLiteral("Aussuchen des Fonds"), m_fondsListe);
    form.AddRow(QString(), m_fondsName);
    form.AddRow(QStringLiteral("Anteil in %"), m_anteil);
    layout->addLayout(form.Layout());
    layout->addLayout(NewButtonRow({nullptr, m_uebernehmen}));
    layout->addWidget(m_grid, 1);
    layout->addLayout(NewButtonRow({nullptr, m_ok, m_loeschen}));
    resize(520, 460);

    connect(m_fondsListe, &QComboBox::currentIndexChanged, this, [this] { OnFondsSelChange(); });
    connect(m_fondsName, &QLineEdit::textEdited, this, [this] { OnNameChange(); });
    connect(m_anteil, &QLineEdit::textEdited, this, [this] { OnAnteilChange(); });
    connect(m_uebernehmen, &QPushButton::clicked, this, [this] { OnUebernehmen(); });
    connect(m_loeschen, &QPushButton::clicked, this, [this] { OnLoeschen(); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_grid, &CFlexGrid::DblClick, this, [this] { OnGridDblClick(); });
    connect(m_grid, &CFlexGrid::MouseUp, this, [this] { OnGridMouseUp(); });
    connect(m_grid, &CFlexGrid::Click, this, [this] { OnGridClick(); });
    // Installed after the frame's guard of the Return key, so it sees the key first.
    installEventFilter(this);
}

// Return and the keypad's Enter press "Übernehmen" while it is the enabled default button, and the
// key is consumed. In other cases the base class decides, for example after AfterWrite has taken
// the default away.
bool CPortfolioDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_uebernehmen->isDefault() &&
            m_uebernehmen->isEnabled()) {
            event->accept();
            m_uebernehmen->click();
            return true;
        }
    }
    return CKalvorDialog::eventFilter(watched, event);
}

// With true the edits are read into the members, with false the members are shown. The result is
// false when a field could not be read.
bool CPortfolioDlg::UpdateData(bool save)
{
    CDataExchange dx(this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CPortfolioDlg::TakeQuietly()
{
    // While the user chooses and types, a share that is no number (yet) keeps its member, unreported;
    // "Übernehmen" reports it.
    CDataExchange dx(this, true, true);
    DoDataExchange(dx);
}

void CPortfolioDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_versnummer, m_strVersnummer);
    DDX_Text(dx, m_kundennr, m_strKundennr);
    DDX_Text(dx, m_fondsName, m_strFondsName);
    DDX_Int(dx, m_anteil, m_nAnteil);
}

void CPortfolioDlg::OnInitDialog()
{
    m_nSelectedKey = -1;
    // Fills m_fondsToList, which FillGrid needs to turn fund ids into names.
    FillFondsList();
    {
        // Without the blocker the change of index could run OnFondsSelChange, whose TakeQuietly
        // would read the still empty edits over the contract numbers before UpdateData(false) has
        // shown them.
        const QSignalBlocker quiet(m_fondsListe);
        m_fondsListe->setCurrentIndex(-1);
    }
    FillGrid();
    // The fill count is the number of rows plus 1, or 0 without rows: three rows give 4, so any
    // value but 0 means a stored portfolio.
    m_nRowState = m_nFillCount != 0 ? kRowStateExisting : kRowStateNew;
    m_loeschen->setEnabled(m_nRowState == kRowStateExisting);
    // Name and share open once a fund is chosen or a row is taken by double click.
    for (QWidget* control : {static_cast<QWidget*>(m_versnummer), static_cast<QWidget*>(m_kundennr),
                             static_cast<QWidget*>(m_uebernehmen), static_cast<QWidget*>(m_fondsName),
                             static_cast<QWidget*>(m_anteil)})
        control->setEnabled(false);
    // A contract that is not stored has no portfolio to keep: its rows would belong to no contract.
    m_fondsListe->setEnabled(m_nVtId > 0);
    UpdateData(false);
}

// The combo box knows only positions, so two maps translate between position and fund id. After a
// failed read both stay empty and the grid shows its rows without fund names.
void CPortfolioDlg::FillFondsList()
{
    std::vector<SReferenzEintrag> fonds;
    CFondsService service;
    if (service.Entries(fonds) != kResultOk) {
        ShowReadError(this, ToQ(service.Table()));
        return;
    }
    // Adding the first entry to an empty combo box selects it, which would run OnFondsSelChange in
    // the middle of the fill.
    const QSignalBlocker quiet(m_fondsListe);
    for (const SReferenzEintrag& entry : fonds) {
        const int index = m_fondsListe->count();
        m_fondsListe->addItem(ToQ(entry.text));
        m_listToFonds[index] = entry.id;
        m_fondsToList[entry.id] = index;
    }
}

// Rebuilds the grid and m_rowsRead together from the database. The copies in m_rowsRead are what a
// later update is compared with, so they have to be as old as what the user sees.
void CPortfolioDlg::FillGrid()
{
    m_nFillCount = 0;
    m_rowsRead.clear();
    std::vector<SPortfolioRow> rows;
    if (CPortfoliosService().Rows(m_nVtId, rows) != kResultOk) {
        m_grid->Clear();
        m_grid->SetRows(2);
        m_grid->SetTextMatrix(1, kColFonds, CString("Keine Daten gefunden"));
    } else {
        m_grid->Clear();
        m_grid->SetRows(static_cast<long>(rows.size()) + 1);
        long sum = 0;
        long gridRow = 1;
        for (const SPortfolioRow& row : rows) {
            // A fund missing from the list gives an empty name, but its id stays in m_rowsRead, so
            // changing just the share does not lose the fund.
            const auto entry = m_fondsToList.find(row.iFoId);
            const QString name = entry != m_fondsToList.end() ? m_fondsListe->itemText(entry->second) : QString();
            sum += row.prozent;
            m_grid->SetTextMatrix(gridRow, kColFonds, ToCString(name));
            m_grid->SetTextMatrix(gridRow, kColAnteil, CString(std::to_string(row.prozent)));
            m_grid->SetTextMatrix(gridRow, kColKey, CString(std::to_string(row.iPoId)));
            m_rowsRead[row.iPoId] = row;
            m_nFillCount = static_cast<int>(gridRow) + 1;
            ++gridRow;
        }
        // Exactly 100 passes without a word; 60, 30 and 20 make 110 and bring the warning. It is a
        // notice only, the rows are already stored.
        if (sum > 100)
            ShowNotice(this, "portfolioBox", QMessageBox::Warning, ToQ(LoadStr(kTextErrorCaption)),
                       QStringLiteral("Die Anteile des Portfolios übersteigen 100 % ! Bitte korrigieren!"));
    }
    m_grid->SetColWidth(kColKey, 0);
    m_grid->SetCol(kColFonds);
    m_grid->SetSortOrder(kColFonds, CFlexGrid::SortAscending);
    m_grid->SetSort(CFlexGrid::SortAscending);
    m_grid->SetCol(kColFonds);
    m_grid->SetColSel(m_grid->Cols() - 1);
    // A fill drops the row taken before, so the next "Übernehmen" inserts unless a row is taken
    // again.
    m_nSelectedKey = -1;
}

// The default state is also what eventFilter asks for before it lets Return store something.
void CPortfolioDlg::MakeApplyDefault()
{
    m_uebernehmen->setDefault(true);
}

// Offers the chosen fund for storing. m_nSelectedKey is left alone: after a double click the
// choice replaces the fund of the taken row, otherwise it begins a new one.
void CPortfolioDlg::OnFondsSelChange()
{
    m_strFondsName.clear();
    // Saves a share already typed, since UpdateData(false) below rewrites all the edits from the
    // members.
    TakeQuietly();
    const int index = m_fondsListe->currentIndex();
    if (index < 0)
        return;
    const auto fonds = m_listToFonds.find(index);
    m_nFoId = fonds != m_listToFonds.end() ? fonds->second : 0;
    m_strFondsName = m_fondsListe->itemText(index);
    m_loeschen->setEnabled(true);
    m_uebernehmen->setEnabled(true);
    m_fondsName->setReadOnly(false);
    m_fondsName->setEnabled(true);
    m_anteil->setEnabled(true);
    // A fund chosen is something to store: Return stores it.
    MakeApplyDefault();
    UpdateData(false);
}

// The typed name only governs the button. OnUebernehmen writes the fund by its id and does not
// pass the name on.
void CPortfolioDlg::OnNameChange()
{
    const QString previous = m_strFondsName;
    TakeQuietly();
    if (m_nSelectedKey > 0)
        m_uebernehmen->setEnabled(m_strFondsName != previous);
    else
        m_uebernehmen->setEnabled(!m_strFondsName.isEmpty());
    MakeApplyDefault();
}

// For a taken row the button follows a difference from the value before this edit; a new row needs
// a share above 0. Text that is no number leaves m_nAnteil as it was: 25 changed to "25x" still
// counts as 25 and disables the button for a taken row.
void CPortfolioDlg::OnAnteilChange()
{
    const int previous = m_nAnteil;
    TakeQuietly();
    if (m_nSelectedKey > 0)
        m_uebernehmen->setEnabled(m_nAnteil != previous);
    else
        m_uebernehmen->setEnabled(m_nAnteil > 0);
    MakeApplyDefault();
}

void CPortfolioDlg::OnUebernehmen()
{
    // This reading reports a bad share, unlike TakeQuietly, and nothing is stored then.
    if (!UpdateData(true))
        return;
    int foId = 0;
    // The choice in the list goes first and the fund of the taken row is the fallback.
    const auto chosen = m_listToFonds.find(m_fondsListe->currentIndex());
    const auto read = m_rowsRead.find(m_nSelectedKey);
    if (chosen != m_listToFonds.end())
        foId = chosen->second;
    else if (read != m_rowsRead.end()) {
        // No fund chosen since the row was taken: it keeps its own.
        foId = read->second.iFoId;
    }
    if (foId < 1 && m_nSelectedKey < 1) {
        ShowNotice(this, "fondsFehltBox", QMessageBox::Information, QStringLiteral("Portfolio"),
                   QStringLiteral("Bitte wählen Sie den Fonds aus der Liste aus."));
        m_fondsListe->setFocus();
        return;
    }
    m_nFoId = foId;
    short code = kResultOk;
    SEditConflicts conflicts;
    if (m_nSelectedKey < 1) {
        // Locks the name for the insert. A failure unlocks it below, after a success the next
        // choice of a fund does.
        m_fondsName->setReadOnly(true);
        code = CPortfoliosService().Insert(m_nVtId, foId, m_nAnteil, m_strKundennr.toStdString(),
                                           m_strVersnummer.toStdString());
    } else {
        // Update gets the row as it was read beside the new values, to tell the user's changes
        // from those made elsewhere. The new row is built by position: key, fund, share.
        const SPortfolioRow loaded = read != m_rowsRead.end() ? read->second : SPortfolioRow{m_nSelectedKey};
        code = CPortfoliosService().Update(m_nSelectedKey, {m_nSelectedKey, foId, m_nAnteil}, loaded, &conflicts);
    }
    // AfterWrite is skipped on a failure because it would empty the edits.
    if (code != kResultOk) {
        // Reported by the database; what was typed stays for another try.
        m_fondsName->setReadOnly(false);
        if (code == kResultNoData && m_nSelectedKey < 1) {
            // The contract was deleted at another workstation: no share of it can be stored any more.
            TellContractGone(this, m_nKdId, m_nVtId);
            reject();
            return;
        }
        if (code == kResultNoData) {
            // Another workstation deleted the row: the grid shows what is left, the next try adds it anew.
            ShowTableError(this, kTextUpdateFailed, ToQ(CPortfoliosService::Table()));
            // Also clears m_rowsRead, so the iterator "read" must not be used after this. With the
            // old row gone, the next try needs a fund chosen in the list.
            FillGrid();
        }
        return;
    }
    AfterWrite();
    // The grid shows what is stored now, also in the fields another workstation had changed.
    ShowEditConflicts(this, conflicts);
}

// Returns the dialog to an empty entry after an insert, update or delete.
void CPortfolioDlg::AfterWrite()
{
    FillGrid();
    m_loeschen->setEnabled(false);
    m_uebernehmen->setEnabled(false);
    m_uebernehmen->setDefault(false);
    m_strFondsName.clear();
    m_nAnteil = 0;
    {
        // A signal here would reach OnFondsSelChange, whose TakeQuietly would take the old name
        // and share from the edits back into the members just cleared.
        const QSignalBlocker quiet(m_fondsListe);
        m_fondsListe->setCurrentIndex(-1);
    }
    m_nSelectedKey = -1;
    m_fondsName->setEnabled(false);
    m_anteil->setEnabled(false);
    UpdateData(false);
}

// Works on the grid's current row, which need not be the one taken by double click. Row 0 is the
// header, and a row without a key, such as the notice of an empty portfolio, is left alone.
void CPortfolioDlg::OnLoeschen()
{
    const long row = m_grid->Row();
    if (row < 1 || row >= m_grid->Rows())
        return;
    const int key = LeadingNumber(ToQ(m_grid->TextMatrix(row, kColKey)));
    if (key < 1)
        return;
    m_nSelectedKey = key;
    if (CPortfoliosService().Delete(key) == kResultOk)
        AfterWrite();
}

// Takes the row into the edits and remembers its key, which turns the next "Übernehmen" into an
// update. The button is not enabled here; a change of fund, name or share does that.
void CPortfolioDlg::OnGridDblClick()
{
    TakeQuietly();
    const long row = m_grid->Row();
    m_strFondsName = ToQ(m_grid->TextMatrix(row, kColFonds));
    m_nAnteil = LeadingNumber(ToQ(m_grid->TextMatrix(row, kColAnteil)));
    m_nSelectedKey = LeadingNumber(ToQ(m_grid->TextMatrix(row, kColKey)));
    m_fondsName->setEnabled(true);
    m_anteil->setEnabled(true);
    m_loeschen->setEnabled(true);
    UpdateData(false);
}

void CPortfolioDlg::OnGridMouseUp()
{
    // The key column stays hidden whatever the mouse did to the widths.
    m_grid->SetColWidth(kColKey, 0);
}

void CPortfolioDlg::OnGridClick()
{
    // A data row clicked can be deleted (a header click has sorted the rows).
    if (m_grid->MouseRow() > 0)
        m_loeschen->setEnabled(true);
}
