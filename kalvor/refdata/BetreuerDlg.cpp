/*
 * Runs the dialog in which the broker's advisers are listed, given a level, edited through the
 * person dialog, added and deleted. FillLevels and FillAdviserList read the tables and rebuild the
 * vectors and maps that turn list and combo positions into keys. A selection copies the adviser's
 * keys into BeId, pid and HrId, which the handlers and write methods work on. Each write runs in
 * its own CDbAction; once it is committed, the list is read again instead of being patched, so it
 * shows what is stored.
 */
#include "kalvor/refdata/BetreuerDlg.h"

#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/QtText.h"
#include "kalvor/data/HierarchienService.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"
#include "kalvor/shell/WindowRegistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// "Name, Vorname Zusatz: Stufe"; the part after the colon stays empty for an adviser without a level.
QString AdviserLine(const SBetreuer& row, const QString& level)
{
    // An addition without a first name takes the comma itself: name "Muster" with addition "Dr."
    // and no level gives "Muster, Dr.: ", and a name alone gives "Muster: ".
    QString line = ToQ(row.name);
    if (!row.vorname.empty()) {
        line += ", " + ToQ(row.vorname);
        if (!row.namensZusatz.empty())
            line += " " + ToQ(row.namensZusatz);
    } else if (!row.namensZusatz.empty()) {
        line += ", " + ToQ(row.namensZusatz);
    }
    return line + ": " + level;
}

// A warning with "Ja" and "Nein"; true for "Ja". "Nein" answers Return: "Ja" loses data for good.
bool AskDeleteAdviser(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, ToQ(LoadStr(kTextAchtungCaption)), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setObjectName("aussendienstBox");
    // Escape and the close box count as "Nein" too, since Qt takes the only button with the No
    // role as the escape button.
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nein"));
    return box.exec() == QMessageBox::Yes;
}

} // namespace

CBetreuerDlg::CBetreuerDlg(QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("BetreuerDlg");
    setWindowTitle(QStringLiteral("Betreuer"));

    m_levels = NewCombo<QComboBox>(this, "hierarchiestufen");
    m_levels->setEditable(false);
    m_list = new QListWidget(this);
    m_list->setObjectName("betreuerListe");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumSize(360, 240);

    m_bearbeiten = NewButton(this, QStringLiteral("Bearbeiten"), "bearbeiten");
    m_neu = NewButton(this, QStringLiteral("Neu"), "neu");
    m_loeschen = NewButton(this, QStringLiteral("Löschen"), "loeschen");
    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CBetreuerDlg::OnSelchangeAdviser);
    // The activated signal comes only from the user's own choice, not from setCurrentIndex.
    // OnSelchangeLevel writes to the database, so with currentIndexChanged the mere selecting of
    // an adviser, which moves the combo box, would start a write.
    connect(m_levels, &QComboBox::activated, this, &CBetreuerDlg::OnSelchangeLevel);
    connect(m_bearbeiten, &QPushButton::clicked, this, &CBetreuerDlg::OnEdit);
    connect(m_neu, &QPushButton::clicked, this, &CBetreuerDlg::OnNew);
    connect(m_loeschen, &QPushButton::clicked, this, &CBetreuerDlg::OnDelete);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(NewLabel(this, QStringLiteral("Hierarchiestufen"), m_levels));
    levelRow->addWidget(m_levels, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(levelRow);
    layout->addWidget(NewLabel(this, QStringLiteral("Liste der Betreuer"), m_list));
    layout->addWidget(m_list, 1);
    layout->addLayout(NewButtonRow({m_bearbeiten, m_neu, m_loeschen, nullptr, ok}));
}

void CBetreuerDlg::OnInitDialog()
{
    // The levels come first, because FillAdviserList takes the level names for its lines from
    // m_levelName.
    FillLevels();
    FillAdviserList();
    // Qt makes the first item added to an empty combo box the current one; -1 undoes that, so that
    // no entry is shown as chosen.
    m_levels->setCurrentIndex(-1);
    m_bearbeiten->setEnabled(false);
    m_loeschen->setEnabled(false);
}

void CBetreuerDlg::FillLevels()
{
    m_levels->clear();
    // The -1 belongs to the empty entry added below. m_levelAt must stay in step with the combo
    // box: with levels 3 and 7 it holds {-1, 3, 7}, so position 2 means level 7.
    m_levelAt.assign(1, -1);
    m_levelName.clear();
    m_levels->addItem(QString());
    CHierarchienService service;
    std::vector<SHierarchie> rows;
    if (service.List(rows) != kResultOk) {
        ShowReadError(this, service.LastFailure());
        return;
    }
    if (rows.empty()) {
        m_levels->setEnabled(false);
        return;
    }
    for (const SHierarchie& row : rows) {
        m_levels->addItem(ToQ(row.bezeichnung));
        m_levelAt.push_back(row.hrId);
        m_levelName[row.hrId] = ToQ(row.bezeichnung);
    }
}

void CBetreuerDlg::FillAdviserList()
{
    {
        const QSignalBlocker quiet(m_list); // emptying the list is no choice of the user's
        m_list->clear();
    }
    // Everything keyed by the old rows goes before the read, so that after a failed read the list
    // and its lookups are empty together.
    m_adviserAt.clear();
    m_personOf.clear();
    m_levelOf.clear();
    m_loadedOf.clear();
    std::vector<SBetreuer> rows;
    if (m_service.List(rows) != kResultOk) {
        ShowReadError(this, m_service.LastFailure());
        return;
    }
    for (const SBetreuer& row : rows) {
        const auto name = m_levelName.find(row.hrId);
        // An adviser without a level, or with one that FillLevels did not read, is still listed,
        // with nothing after the colon.
        m_list->addItem(AdviserLine(row, row.hrId > 0 && name != m_levelName.end() ? name->second : QString()));
        m_adviserAt.push_back(row.beId);
        m_personOf[row.beId] = row.pid;
        m_levelOf[row.beId] = row.hrId;
        // The row as read is the base that later writes are compared with to find what another
        // workstation changed, so it must not be altered between two fills.
        m_loadedOf[row.beId] = row;
    }
}

int CBetreuerDlg::SelectedAdviser() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return -1;
    // List lines carry no key of their own; the position leads to it through m_adviserAt, which is
    // filled in the same order.
    const int position = m_list->row(selected.front());
    return position >= 0 && position < static_cast<int>(m_adviserAt.size()) ? m_adviserAt[position] : -1;
}

void CBetreuerDlg::SelectLevel(int hrId)
{
    int position = -1;
    // The search starts at 1 to pass over the empty entry. An adviser without a level, or with an
    // unknown one, leaves the combo box without a current entry.
    for (int at = 1; hrId > 0 && at < static_cast<int>(m_levelAt.size()); ++at) {
        if (m_levelAt[at] == hrId)
            position = at;
    }
    m_levels->setCurrentIndex(position);
}

void CBetreuerDlg::EndWithoutSelection()
{
    {
        // This is the dialog's own clean-up, not a choice by the user, so OnSelchangeAdviser is
        // kept out of it.
        const QSignalBlocker quiet(m_list);
        m_list->clearSelection();
        m_list->setCurrentRow(-1);
    }
    m_bearbeiten->setEnabled(false);
    m_loeschen->setEnabled(false);
    m_neu->setEnabled(true);
}

void CBetreuerDlg::OnSelchangeAdviser()
{
    const int adviser = SelectedAdviser();
    if (adviser < 0)
        return;
    m_bearbeiten->setEnabled(true);
    m_loeschen->setEnabled(true);
    m_neu->setEnabled(true);
    // HrId is overwritten here as well, so a following "Neu" starts from this adviser's level
    // unless another is picked.
    BeId = adviser;
    pid = m_personOf[adviser];
    HrId = m_levelOf[adviser];
    SelectLevel(HrId);
}

void CBetreuerDlg::OnSelchangeLevel(int position)
{
    if (position < 0 || position >= static_cast<int>(m_levelAt.size()))
        return;
    // The level shown is the one a new adviser gets, also when no adviser is selected to take it now.
    HrId = m_levelAt[position];
    if (SelectedAdviser() < 0)
        return;
    short code = kResultOk;
    SEditConflicts conflicts;
    {
        // The block ends the transaction before a message box opens; otherwise it would stay open
        // until the user answers. Without Commit nothing is stored.
        CDbAction action(theDatabase);
        const SBetreuer& loaded = m_loadedOf[BeId];
        SBetreuer now = loaded;
        now.hrId = static_cast<int>(HrId);
        code = m_service.SetHierarchie(now, loaded, &conflicts);
        if (code == kResultOk || code == kResultNoData) // no row: deleted meanwhile, the refill shows it
            code = action.Commit();
    }
    if (code != kResultOk) {
        // The adviser stays selected with the level chosen, for another try.
        ShowTableError(this, kTextUpdateFailed, m_service.LastFailure());
        return;
    }
    m_levels->setCurrentIndex(-1);
    EndWithoutSelection();
    // The conflicts are shown after this refill, so that the stored values are already in the list
    // behind the box.
    FillAdviserList();
    ShowEditConflicts(this, conflicts);
}

bool CBetreuerDlg::RunPersonDialog(int personId)
{
    SAdressdatenResult result;
    // 1 is QDialog::Accepted. On any other result, or without a valid person key, pid and the name
    // members keep their former values.
    if (RunDialog(AdressdatenDlgRequest{this, personId, &result}) != 1 || result.pid <= 0)
        return false;
    pid = result.pid;
    m_strVorname = ToQ(result.vorname);
    m_strName = ToQ(result.nachname);
    m_strNamensZusatz = ToQ(result.namenszusatz);
    return true;
}

bool CBetreuerDlg::InsertAdviser()
{
    // HrId is the level last picked in the combo box or that of the adviser last selected; -1
    // stores none.
    const SBetreuer row{.pid = pid,
                        .hrId = HrId,
                        .vorname = m_strVorname.toStdString(),
                        .name = m_strName.toStdString(),
                        .namensZusatz = m_strNamensZusatz.toStdString()};
    int key = -1;
    short code = kResultOk;
    {
        CDbAction action(theDatabase);
        code = m_service.Insert(row, &key);
        if (code == kResultOk)
            code = action.Commit();
    }
    if (code != kResultOk) {
        ShowTableError(this, kTextInsertFailed, m_service.LastFailure());
        return false;
    }
    // The row is committed at this point, so the method still returns true: false would make OnNew
    // skip the refill that shows the new adviser.
    if (key < 1) // stored, but its key could not be read back: the refill shows it
        ShowTableError(this, kTextNewIdFailed, m_service.LastFailure());
    BeId = key;
    return true;
}

bool CBetreuerDlg::UpdateAdviser()
{
    const SBetreuer& loaded = m_loadedOf[BeId];
    // Starting from the loaded row keeps hrId equal in both, so editing the person does not touch
    // the level.
    SBetreuer row = loaded;
    row.beId = BeId;
    row.pid = pid;
    row.vorname = m_strVorname.toStdString();
    row.name = m_strName.toStdString();
    row.namensZusatz = m_strNamensZusatz.toStdString();
    short code = kResultOk;
    {
        CDbAction action(theDatabase);
        code = m_service.UpdatePerson(row, loaded, &m_conflicts);
        // No row means that the adviser was deleted meanwhile; this counts as done, and the refill
        // in OnEdit drops his line.
        if (code == kResultOk || code == kResultNoData)
            code = action.Commit();
    }
    if (code != kResultOk) {
        // Conflicts of a write that was not stored must not turn up in the box after a later edit.
        m_conflicts = {};
        ShowTableError(this, kTextUpdateFailed, m_service.LastFailure());
        return false;
    }
    return true;
}

void CBetreuerDlg::OnEdit()
{
    const int adviser = SelectedAdviser();
    if (adviser < 0)
        return;
    BeId = adviser;
    // The person is looked up again because pid can be another's: after a "Neu" whose insert
    // failed, the selection is still there while pid holds the new person.
    pid = m_personOf[adviser];
    if (RunPersonDialog(pid)) {
        // After a failed write the adviser stays selected, so that the edit can be repeated.
        if (!UpdateAdviser())
            return;
        FillAdviserList();
        // The list shows the stored names by now.
        ShowEditConflicts(this, m_conflicts);
        m_conflicts = {};
    }
    // Reached after a cancelled person dialog too, so cancelling also drops the selection.
    EndWithoutSelection();
}

void CBetreuerDlg::OnNew()
{
    if (RunPersonDialog(-1)) {
        // The person is stored by now: a new "Neu" with his names finds him again.
        if (!InsertAdviser())
            return;
        FillAdviserList();
    }
    // A cancelled person dialog ends here as well, without a refill.
    EndWithoutSelection();
}

CBetreuerDlg::Deletion CBetreuerDlg::MayDelete(int beId)
{
    SBetreuerAussendienst aussen;
    bool found = false;
    if (m_service.Aussendienst(beId, &aussen, &found) != kResultOk) {
        // Unread, the adviser might be out with his field copy, whose data could then never come back.
        ShowReadError(this, m_service.LastFailure());
        return Deletion::Unread;
    }
    // Without a field service row, or with no computer named in it, there is no field copy to lose
    // and no question is asked.
    if (!found || aussen.computer.empty())
        return Deletion::Yes;
    const QString question =
        aussen.istDa == 1
            ? QStringLiteral("Der Betreuer ist mit der Stammdatenbank verbunden! Soll er dennoch gelöscht werden ?")
            : QStringLiteral("Der Betreuer ist im Aussendienst! Seine Daten können nie mehr synchronisiert werden, "
                             "wenn er jetzt gelöscht wird! Soll er dennoch gelöscht werden ?");
    const bool yes = AskDeleteAdviser(this, question);
    return yes ? Deletion::Yes : Deletion::No;
}

void CBetreuerDlg::OnDelete()
{
    const int adviser = SelectedAdviser();
    if (adviser < 0)
        return;
    BeId = adviser;
    // The question is answered before the transaction below begins, so none is held open while the
    // user thinks.
    const Deletion answer = MayDelete(BeId);
    if (answer == Deletion::No)
        EndWithoutSelection();
    if (answer != Deletion::Yes)
        return; // after a failed read the adviser stays selected

    short code = kResultOk;
    {
        CDbAction action(theDatabase);
        code = m_service.Delete(BeId);
        // Unlike the updates, only kResultOk is committed here; any other code is shown as a
        // failure and leaves the adviser selected.
        if (code == kResultOk)
            code = action.Commit();
    }
    if (code != kResultOk) {
        ShowTableError(this, kTextDeleteFailed, m_service.LastFailure());
        return;
    }
    EndWithoutSelection();
    FillAdviserList();
    ShowNotice(this, "hinweisBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
               ToQ(LoadStr(kTextBetreuerEntfernt)));
}
