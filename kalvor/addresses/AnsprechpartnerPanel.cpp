/*
 * Shows contact persons in a list and keeps m_pids beside it, one pid for each entry in the same
 * order, so that a selected position leads to a person. FillAnsprechpartner builds both from the
 * service, and RemoveEntry takes an entry out of both. The new and edit operations run CPersonDlg
 * first, touch the company link only after it was accepted, and then fill the list again or drop
 * the entry.
 */
#include "kalvor/addresses/AnsprechpartnerPanel.h"

#include "gui/KalvorDialog.h"
#include "gui/QtText.h"
#include "kalvor/addresses/PersonDlg.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QListWidget>
#include <QVBoxLayout>

CAnsprechpartnerPanel::CAnsprechpartnerPanel(QWidget* parent, CAppDatabase& db)
    : QWidget(parent)
    , m_service(db)
    , m_list(new QListWidget(this))
{
    setObjectName("AnsprechpartnerPanel");
    IgnoreEnterKey(this);
    m_list->setObjectName("ansprechpartnerListe");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting must stay off: the entries keep the order in which they were added, which is the
    // order of m_pids.
    m_list->setSortingEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CAnsprechpartnerPanel::OnSelChange);
}

void CAnsprechpartnerPanel::OnSelChange()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    m_nSelected = selected.isEmpty() ? -1 : m_list->row(selected.front());
}

int CAnsprechpartnerPanel::SelectedPid() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return -1;
    const int position = m_list->row(selected.front());
    return position < static_cast<int>(m_pids.size()) ? m_pids[static_cast<size_t>(position)] : -1;
}

void CAnsprechpartnerPanel::ClearSelection()
{
    m_list->clearSelection();
    m_list->setCurrentRow(-1);
    m_nSelected = -1;
}

void CAnsprechpartnerPanel::ClearAnsprechpartner()
{
    m_list->clear();
    m_pids.clear();
    m_nSelected = -1;
}

void CAnsprechpartnerPanel::FillAnsprechpartner(int fid, int id, int pid)
{
    ClearAnsprechpartner();
    std::vector<SAnsprechpartner> rows;
    if (m_service.ListAnsprechpartner(fid, id, pid, rows) != kResultOk) {
        ShowReadError(this, m_service.LastFailure());
        return;
    }
    m_nCount = 0;
    for (const SAnsprechpartner& row : rows) {
        m_list->addItem(ToQ(row.EntryText()));
        m_pids.push_back(row.pid);
        ++m_nCount;
    }
}

void CAnsprechpartnerPanel::RemoveEntry(int position)
{
    if (position < 0 || position >= m_list->count())
        return;
    // takeItem hands the item over to the caller, so it is deleted here. The pid at the same
    // position must go too: with pids 4, 9, 12 and position 1, 4 and 12 remain, and entry 1 is now
    // person 12.
    delete m_list->takeItem(position);
    if (position < static_cast<int>(m_pids.size()))
        m_pids.erase(m_pids.begin() + position);
    ClearSelection();
}

void CAnsprechpartnerPanel::NewAnsprechpartner(int fid)
{
    CPersonDlg dialog(this);
    dialog.m_nPid = -1;
    if (dialog.exec() != QDialog::Accepted || dialog.m_nPid <= 0)
        return;
    m_nNewPid = dialog.m_nPid;
    if (fid > 0)
        m_service.AttachAnsprechpartner(m_nNewPid, fid);
    FillAnsprechpartner(fid, -1, -1);
}

void CAnsprechpartnerPanel::EditAnsprechpartner(int fid)
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    const int position = selected.isEmpty() ? -1 : m_list->row(selected.front());
    const int oldPid = SelectedPid();
    CPersonDlg dialog(this);
    dialog.m_nPid = oldPid;
    if (dialog.exec() == QDialog::Accepted) {
        if (dialog.m_nPid < 0) {
            RemoveEntry(position);
        } else {
            // A different pid means the person was saved as another row, which then takes over the
            // link. The list is filled again in either case, as the names and their order may have
            // changed.
            if (dialog.m_nPid != oldPid && fid > 0)
                m_service.ReplaceAnsprechpartner(oldPid, dialog.m_nPid, fid);
            FillAnsprechpartner(fid, -1, -1);
        }
    }
    ClearSelection();
}

void CAnsprechpartnerPanel::RemoveAnsprechpartner()
{
    const int pid = SelectedPid();
    if (pid < 0)
        return;
    // A pid of 0 or more can only come from a selected entry, so front() has an item to return.
    const int position = m_list->row(m_list->selectedItems().front());
    if (m_service.DetachAnsprechpartner(pid) == kResultOk)
        RemoveEntry(position);
}
