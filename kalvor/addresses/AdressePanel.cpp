/*
 * Lets the user type or complete one address and saves it through m_service, keeping track of
 * which stored row the fields belong to. Leaving the street or town goes through eventFilter to
 * CompleteAdresse, which may link the fields to another row; LoadAdresse and the two save methods
 * set the row outright. Both save methods also keep the row as last read or stored, which a later
 * UpdateAdresse compares with, and a copy from before the save for UndoSave. What a save reports,
 * such as m_ownerMoved, holds until the next save, so hosts ask for it in between.
 */
#include "kalvor/addresses/AdressePanel.h"

#include "gui/AutoCompleteEdit.h"
#include "gui/DialogParts.h"
#include "gui/KalvorDialog.h"
#include "gui/QtText.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QMessageBox>
#include <QTimer>

namespace {

constexpr const char* kLand = "D";

std::string Std(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

} // namespace

CAdressePanel::CAdressePanel(QWidget* parent, CAppDatabase& db)
    : QWidget(parent)
    , m_service(db)
    , m_strasse(new CAutoCompleteEdit(this))
    , m_land(new QLineEdit(this))
    , m_plz(new QLineEdit(this))
    , m_ort(new CAutoCompleteEdit(this))
{
    setObjectName("AdressePanel");
    IgnoreEnterKey(this);
    m_strasse->setObjectName("strasse");
    m_land->setObjectName("land");
    m_plz->setObjectName("plz");
    m_ort->setObjectName("ort");

    const int charWidth = fontMetrics().averageCharWidth();
    m_land->setFixedWidth(6 * charWidth);
    m_plz->setFixedWidth(12 * charWidth);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_strasse, 0, 0, 1, 3);
    grid->addWidget(m_land, 1, 0);
    grid->addWidget(m_plz, 1, 1);
    grid->addWidget(m_ort, 1, 2);
    grid->setColumnStretch(2, 1);

    // The casts give the list one element type, which its deduction needs. textEdited fires for
    // the user's typing but not for setText, so loading or clearing the panel does not count as a
    // change; the completions set m_modified themselves.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_strasse), m_land, m_plz, static_cast<QLineEdit*>(m_ort)})
        connect(edit, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    m_strasse->installEventFilter(this);
    m_plz->installEventFilter(this);
    m_ort->installEventFilter(this);

    std::vector<SAdresse> rows;
    if (m_service.LoadAll(rows) != kResultOk) {
        ShowReadError(this, m_service.LastFailure());
    } else {
        QStringList streets;
        QStringList towns;
        for (const SAdresse& row : rows) {
            streets << ToQ(row.strasse);
            towns << ToQ(row.ort);
            m_ortOfPlz.insert(ToQ(row.plz), ToQ(row.ort));
        }
        m_strasse->AddSuggestions(streets);
        m_ort->AddSuggestions(towns);
    }
    m_land->setText(kLand);
}

SAdresse CAdressePanel::Adresse() const
{
    return SAdresse{Std(m_strasse), Std(m_land), Std(m_plz), Std(m_ort)};
}

void CAdressePanel::ShowAdresse(const SAdresse& address)
{
    m_strasse->setText(ToQ(address.strasse));
    m_land->setText(ToQ(address.land));
    m_plz->setText(ToQ(address.plz));
    m_ort->setText(ToQ(address.ort));
}

// Sets both ids, so a later completion without a match falls back to this row. CompleteAdresse
// sets m_id alone, and that difference is what tells a linked row from the host's own.
void CAdressePanel::SetAdresseId(int id)
{
    m_id = id;
    m_ownId = id;
}

void CAdressePanel::LoadAdresse(int id)
{
    if (id < 1) {
        ClearAdresse();
        return;
    }
    SetAdresseId(id);
    // The fields as shown are the starting value, so when no row is found ShowAdresse puts the
    // same texts back.
    SAdresse address = Adresse();
    bool found = false;
    if (m_service.Load(id, address, &found) != kResultOk)
        ShowReadError(this, m_service.LastFailure());
    if (found) {
        m_loaded = address;
        m_loadedId = id;
    }
    ShowAdresse(address);
}

void CAdressePanel::FindOrInsertAdresse()
{
    m_conflicts = {};
    m_ownerMoved = false;
    m_rowGone = false;
    // Kept for UndoSave before m_loaded is overwritten. It goes back one save only, as the next
    // save replaces the copy.
    m_loadedBeforeSave = m_loaded;
    m_loadedIdBeforeSave = m_loadedId;
    const SAdresse now = Adresse();
    bool inserted = false;
    SetAdresseId(m_service.FindOrInsert(now, &inserted));
    m_insertedId = inserted ? m_id : -1;
    m_loaded = now;
    m_loadedId = m_id;
    SetReadOnly(false);
}

void CAdressePanel::UpdateAdresse(int id)
{
    m_conflicts = {};
    m_ownerMoved = false;
    m_rowGone = false;
    m_loadedBeforeSave = m_loaded;
    m_loadedIdBeforeSave = m_loadedId;
    m_insertedId = -1;
    const SAdresse now = Adresse();
    // Only when id is the row that was read does m_loaded describe it, so only then can the save
    // tell which fields changed and report conflicts, a moved owner or a missing row. With
    // m_loadedId 7 and id 12, a row linked by a completion, the shorter call is used and the three
    // results keep the values reset above.
    const int saved = id == m_loadedId
                          ? m_service.Save(id, now, m_loaded, m_owner, &m_conflicts, &m_ownerMoved, &m_rowGone)
                          : m_service.Save(id, now, m_owner);
    if (m_rowGone) {
        // Nothing was written; the fields stay as typed, and the host tells the user.
        SetAdresseId(-1);
        return;
    }
    if (m_ownerMoved) {
        // The owner lives elsewhere now: the panel shows where, and the host stores that.
        m_ownerIsPerson = m_owner.pid > 0;
        LoadAdresse(saved);
        // LoadAdresse returns early for an id below 1 and leaves m_loadedId alone, so it is reset
        // here; otherwise the old row would still count as the one read.
        if (saved < 1)
            m_loadedId = -1;
        SetReadOnly(false);
        return;
    }
    SetAdresseId(saved);
    m_loaded = now;
    m_loadedId = saved;
    if (!m_conflicts.Empty()) {
        // The user sees what is stored in the fields he could not save.
        SAdresse stored;
        bool found = false;
        // The stored row becomes the new baseline as well, so a field the user could not save is
        // not taken for his change at the next save. If this read fails, the fields stay as typed.
        if (m_service.Load(saved, stored, &found) == kResultOk && found) {
            m_loaded = stored;
            ShowAdresse(stored);
        }
    }
    if (saved != id)
        SetReadOnly(false);
}

bool CAdressePanel::LoadedRowGone()
{
    if (m_id < 1 || m_id != m_loadedId)
        return false;
    SAdresse stored;
    bool found = true;
    return m_service.Load(m_id, stored, &found) == kResultOk && !found;
}

void CAdressePanel::DropInsertedRow()
{
    if (m_insertedId > 0)
        m_service.DeleteUnused(m_insertedId);
    m_insertedId = -1;
}

// Example: "Weg 1" was read, "Weg 2" was saved and the host rolled back. Without this, m_loaded
// would still be "Weg 2" and ShowsLoadedRow could answer true although the database holds "Weg 1".
// The fields and m_id are left alone.
void CAdressePanel::UndoSave()
{
    m_loaded = m_loadedBeforeSave;
    m_loadedId = m_loadedIdBeforeSave;
}

bool CAdressePanel::TellOwnerMoved(QWidget* parent) const
{
    if (!m_ownerMoved)
        return false;
    const QString text = m_ownerIsPerson
                             ? QStringLiteral("Die Adresse dieser Person wurde inzwischen an einem anderen Arbeitsplatz "
                                              "geändert, daher wurde Ihre Änderung nicht gespeichert; angezeigt wird "
                                              "jetzt die gespeicherte Adresse.")
                             : QStringLiteral("Die Adresse dieser Firma wurde inzwischen an einem anderen Arbeitsplatz "
                                              "geändert, daher wurde Ihre Änderung nicht gespeichert; angezeigt wird "
                                              "jetzt die gespeicherte Adresse.");
    ShowNotice(parent, "adresseGeaendertBox", QMessageBox::Warning, ToQ(LoadStr(kTextAchtungCaption)), text);
    return true;
}

void CAdressePanel::DeleteAdresse(int id)
{
    // An empty owner exempts no reference, so the host's own link counts as a use as well.
    if (m_service.IsUsedByOthers(id, SAdressOwner{})) {
        QMessageBox question(QMessageBox::Question, ToQ(LoadStr(kTextAppTitle)),
                             QStringLiteral("Die Adresse wird mehrfach benutzt, soll die Adresse überall gelöscht werden ?"),
                             QMessageBox::Yes | QMessageBox::No, this);
        question.setObjectName("adresseMehrfachBenutzt");
        if (question.exec() != QMessageBox::Yes)
            return;
    }
    m_service.Delete(id);
}

void CAdressePanel::ClearAdresse()
{
    ShowAdresse(SAdresse{"", kLand, "", ""});
    SetAdresseId(-1);
}

void CAdressePanel::EnableAdresse(bool enable)
{
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_strasse), m_land, m_plz, static_cast<QLineEdit*>(m_ort)})
        edit->setEnabled(enable);
}

void CAdressePanel::SetReadOnly(bool readOnly)
{
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_strasse), m_land, m_plz, static_cast<QLineEdit*>(m_ort)})
        edit->setReadOnly(readOnly);
}

bool CAdressePanel::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a field completes the others. The edit's own context menu takes the focus for a moment
    // without the user leaving the field, and the focus leaving with a dialog that closes is none either.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
        IsWindowOpen(static_cast<QWidget*>(watched))) {
        if (watched == m_plz)
            OnKillFocusPlz();
        else if (watched == m_strasse || watched == m_ort)
            CompleteAdresse();
    }
    return QWidget::eventFilter(watched, event);
}

void CAdressePanel::OnKillFocusPlz()
{
    // The text must equal a stored code exactly; an unknown code leaves both the town and the
    // focus alone.
    const auto town = m_ortOfPlz.constFind(m_plz->text());
    if (town == m_ortOfPlz.constEnd())
        return;
    if (m_ort->text() != *town) {
        m_ort->setText(*town);
        m_modified = true;
    }
    // The focus moves once the change of focus under way has ended, which would otherwise take it on
    // to wherever the user was going.
    QTimer::singleShot(0, m_ort, [ort = m_ort] {
        ort->setFocus(Qt::OtherFocusReason);
        ort->selectAll();
    });
}

void CAdressePanel::CompleteAdresse()
{
    const SAdresse typed = Adresse();
    int matchId = -1;
    SAdresse match = typed;
    const short code = m_service.Complete(typed, &matchId, &match);
    if (code == kResultNoData)
        return;
    if (matchId > 0) {
        // Only m_id moves. With m_ownId 7 and a match in row 12, m_id becomes 12; if the street is
        // then changed to one that nothing matches, m_id returns to 7.
        m_id = matchId;
        if (!(match == typed)) {
            ShowAdresse(match);
            m_modified = true;
        }
        return;
    }
    // Nothing stored matches what was typed: the fields belong to the host's own row again (or to no
    // row), never to a row that an earlier completion linked.
    m_id = m_ownId;
}
