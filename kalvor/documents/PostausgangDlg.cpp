#include "kalvor/documents/PostausgangDlg.h"

#include "dblib/SQLResultCodes.h"
#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "kalvor/addresses/AdressauswahlPanel.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/addresses/PersonAdresse.h"
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/PostausgangService.h"
#include "kalvor/documents/LetterPreparation.h"
#include "kalvor/documents/SelBrief.h"
#include "kalvor/shell/CustomerGoneBox.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// The last day an outgoing date may name.
const COleDateTime kLastDay(2100, 1, 1, 0, 0, 0);

// Midnight of the date's day; a date that is not valid as it is.
COleDateTime Day(const COleDateTime& date)
{
    if (date.GetStatus() != COleDateTime::valid)
        return date;
    return COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0);
}

// The entry as the members hold it.
SPostausgang EntryOf(const CPostausgangDlg& dlg)
{
    SPostausgang entry;
    entry.kundennr = dlg.m_strKundennummer.Str();
    entry.id = dlg.m_nAdresseId;
    entry.pid = dlg.m_nPid;
    entry.fid = dlg.m_nFid;
    entry.wid = dlg.m_nWid;
    entry.stichwort = dlg.m_strStichwort.Str();
    entry.bemerkung = dlg.m_strBemerkung.Str();
    entry.ausgang = dlg.m_Ausgang;
    return entry;
}

void ShowMessage(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, ToQ(LoadStr(kTextAppTitle)), text, QMessageBox::Ok, parent);
    box.setObjectName(objectName);
    box.exec();
}

} // namespace

CPostausgangDlg::CPostausgangDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_Ausgang(COleDateTime::GetCurrentTime())
{
    setObjectName("PostausgangDlg");
    setWindowTitle(QStringLiteral("Postausgang"));

    m_kundennummer = new QLineEdit(this);
    m_kundennummer->setObjectName("kundennummer");
    m_kundennummerLabel = new QLabel(QStringLiteral("Kundennummer"), this);
    m_kundennummerLabel->setObjectName("kundennummerLabel");
    m_kundennummerLabel->setBuddy(m_kundennummer);
    m_ausgang = NewDateField(this, "ausgang");
    m_stichwort = new QLineEdit(this);
    m_stichwort->setObjectName("stichwort");
    m_bemerkung = new QLineEdit(this);
    m_bemerkung->setObjectName("bemerkung");
    m_anschrift = new QGroupBox(QStringLiteral("Anschrift"), this);
    m_anschrift->setObjectName("anschrift");

    auto* fields = new QGridLayout;
    const auto addField = [&](int row, QLabel* label, QWidget* field) {
        label->setBuddy(field);
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
    };
    addField(0, m_kundennummerLabel, m_kundennummer);
    addField(1, new QLabel(QStringLiteral("Ausgangsdatum"), this), m_ausgang);
    addField(2, new QLabel(QStringLiteral("Stichwort"), this), m_stichwort);
    addField(3, new QLabel(QStringLiteral("Bemerkung"), this), m_bemerkung);

    QPushButton* ok = NewButton(this, QStringLiteral("OK"), "ok");
    QPushButton* abbrechen = NewButton(this, QStringLiteral("Abbrechen"), "abbrechen");
    QPushButton* neu = NewButton(this, QStringLiteral("Neu"), "neu");
    QPushButton* loeschen = NewButton(this, QStringLiteral("Löschen"), "loeschen");
    QPushButton* brief = NewButton(this, QStringLiteral("Brief / Fax"), "brief");
    connect(ok, &QPushButton::clicked, this, &CPostausgangDlg::accept);
    connect(abbrechen, &QPushButton::clicked, this, &CPostausgangDlg::reject);
    connect(neu, &QPushButton::clicked, this, &CPostausgangDlg::OnNeu);
    connect(loeschen, &QPushButton::clicked, this, &CPostausgangDlg::OnLoeschen);
    connect(brief, &QPushButton::clicked, this, &CPostausgangDlg::OnBrief);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(neu);
    buttons->addWidget(loeschen);
    buttons->addWidget(brief);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(abbrechen);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_anschrift, 1);
    layout->addLayout(buttons);
}

int CPostausgangDlg::DoModal()
{
    // The base initialises the dialog when it is first shown.
    return exec();
}

void CPostausgangDlg::OnInitDialog()
{
    m_nRowState = m_nKdIn < 1 ? kRowStateNew : kRowStateExisting;
    // A letter goes out today or later; a stored entry may keep its own day.
    m_AusgangAb = Day(COleDateTime::GetCurrentTime());
    m_Ausgang = COleDateTime::GetCurrentTime();
    m_kundennummer->setReadOnly(false);
    if (!m_empfaenger) {
        m_empfaenger = new CAdressauswahlPanel(m_anschrift);
        m_empfaenger->adjustSize();
        // At its own size in the frame, below the frame's caption where the style draws that lower.
        m_empfaenger->move(5, std::max(12, m_anschrift->contentsRect().top()));
        const QRect placed = m_empfaenger->geometry();
        m_anschrift->setMinimumSize(placed.right() + 6, placed.bottom() + 6);
        // A child made after the dialog's own show step stays hidden until it is shown itself.
        m_empfaenger->show();
    }
    if (m_nKdIn > 0)
        LoadPostausgang();
    if (m_nPid > 0 || m_nFid > 0)
        m_empfaenger->SelectEmpfaenger(m_nPid, m_nFid);
    if (m_nKdId > 0) {
        m_kundennummer->show();
        m_kundennummerLabel->show();
        // The entry belongs to the customer's number as it is now, whatever it was stored with.
        CString kundennummer;
        bool found = false;
        CKundenService kunden;
        if (kunden.LoadKundennr(m_nKdId, &kundennummer, &found) != kResultOk)
            ShowReadError(this, kunden.LastFailure());
        if (found)
            m_strKundennummer = kundennummer;
    } else {
        m_kundennummer->hide();
        m_kundennummerLabel->hide();
    }
    UpdateData(false);
}

bool CPostausgangDlg::UpdateData(bool save)
{
    if (save) {
        m_strKundennummer = ToCString(m_kundennummer->text().trimmed());
        m_strStichwort = ToCString(m_stichwort->text());
        m_strBemerkung = ToCString(m_bemerkung->text());
        // The entry always has its day: an emptied field shows it again.
        if (m_ausgang->IsEmpty())
            m_ausgang->SetDate(m_Ausgang);
        CDataExchange dx(this, true);
        DDX_Date(dx, m_ausgang, m_Ausgang, &m_AusgangAb, &kLastDay);
        return !dx.Failed();
    }
    m_kundennummer->setText(ToQ(m_strKundennummer));
    m_stichwort->setText(ToQ(m_strStichwort));
    m_bemerkung->setText(ToQ(m_strBemerkung));
    m_ausgang->SetDate(m_Ausgang.GetStatus() == COleDateTime::valid ? m_Ausgang : COleDateTime::GetCurrentTime());
    return true;
}

void CPostausgangDlg::LoadPostausgang()
{
    SPostausgang entry;
    bool found = false;
    CPostausgangService service;
    if (service.Load(m_nKdIn, entry, &found) != kResultOk) {
        ShowReadError(this, service.LastFailure());
        return;
    }
    if (!found)
        return;
    m_loaded = entry;
    m_strKundennummer = CString(entry.kundennr);
    m_nPid = entry.pid;
    m_nFid = entry.fid;
    m_nWid = entry.wid;
    m_nAdresseId = entry.id;
    m_strStichwort = CString(entry.stichwort);
    m_strBemerkung = CString(entry.bemerkung);
    if (entry.ausgang.GetStatus() == COleDateTime::valid) {
        m_Ausgang = entry.ausgang;
        m_AusgangAb = Day(entry.ausgang);
    }
}

short CPostausgangDlg::InsertPostausgang()
{
    const SPostausgang entry = EntryOf(*this);
    int key = -1;
    CPostausgangService service;
    const short code = service.Insert(entry, &key, &m_adresseGone, m_nKdId, &m_kundeGone);
    m_lastFailure = service.LastFailure();
    if (code == kResultNoData && !m_adresseGone && !m_kundeGone)
        return kResultOk; // nothing but the day: nothing to store
    if (code != kResultOk)
        return code;
    if (key < 1) {
        ShowTableError(this, kTextNewIdFailed, service.LastFailure());
        return kResultOdbcError;
    }
    m_nKdIn = key;
    m_nRowState = kRowStateExisting;
    // As stored: the insert leaves out the keys of nothing, and the table gives them 0.
    m_loaded = entry;
    for (int* id : {&m_loaded->id, &m_loaded->pid, &m_loaded->fid, &m_loaded->wid})
        *id = std::max(*id, 0);
    return kResultOk;
}

short CPostausgangDlg::UpdatePostausgang()
{
    if (m_nAdresseId <= 0) {
        ShowMessage(this, "keineAdresseBox", QMessageBox::Critical,
                    QStringLiteral("Sie haben für Ihr Anschreiben keine Adresse ausgewählt! Bitte nachholen"));
        return kResultRefused;
    }
    const SPostausgang entry = EntryOf(*this);
    CPostausgangService service;
    SEditConflicts conflicts;
    const short code = service.Update(m_nKdIn, entry, m_loaded ? &*m_loaded : nullptr, &conflicts, &m_adresseGone);
    m_lastFailure = service.LastFailure();
    if (code == kResultNoData && !m_adresseGone) {
        // Deleted meanwhile at another workstation: the wrapper counts that as no failure.
        ShowTableError(this, kTextUpdateFailed, service.LastFailure());
    }
    if (code != kResultOk)
        return code;
    // As stored: a key that was none and still is was not written and keeps what the row holds; "none"
    // written is -1. The fields in conflict are read again by TellConflicts.
    const std::optional<SPostausgang> before = m_loaded;
    m_loaded = entry;
    for (int SPostausgang::*key : {&SPostausgang::id, &SPostausgang::pid, &SPostausgang::fid, &SPostausgang::wid}) {
        int& stored = (*m_loaded).*key;
        if (stored <= 0)
            stored = before && (*before).*key <= 0 ? (*before).*key : -1;
    }
    m_conflicts.Append(conflicts);
    return code;
}

bool CPostausgangDlg::TellConflicts()
{
    if (m_conflicts.Empty())
        return true;
    const SEditConflicts conflicts = m_conflicts;
    m_conflicts = {};
    // What this user typed into those fields is not stored: he sees the stored entry and decides.
    LoadPostausgang();
    if (m_nPid > 0 || m_nFid > 0)
        m_empfaenger->SelectEmpfaenger(m_nPid, m_nFid);
    UpdateData(false);
    ShowEditConflicts(this, conflicts);
    return false;
}

void CPostausgangDlg::ClearPostausgang()
{
    m_Ausgang = COleDateTime::GetCurrentTime();
    m_strKundennummer.Empty();
    m_strStichwort.Empty();
    m_strBemerkung.Empty();
    // The recipient goes with the entry.
    m_nPid = -1;
    m_nFid = -1;
    m_nAdresseId = -1;
    m_loaded.reset();
    if (m_empfaenger)
        m_empfaenger->SelectEmpfaenger(-1, -1);
}

short CPostausgangDlg::SavePostausgang()
{
    m_adresseGone = false;
    m_kundeGone = false;
    return m_nRowState == kRowStateExisting ? UpdatePostausgang() : InsertPostausgang();
}

bool CPostausgangDlg::TakeAndSave()
{
    if (!UpdateData(true))
        return false;
    // The letter goes to whom the chooser shows now, whatever the entry held before.
    m_nPid = m_empfaenger->GetPid();
    m_nFid = m_empfaenger->GetFid();
    CAdressePanel* adresse = m_empfaenger->AdressePanel();
    if (!m_empfaenger->HasEmpfaenger() || adresse->Adresse().IsEmpty()) {
        // The chooser stores no address then, so the entry has none. An update refuses that, and its
        // message must not wait inside an open transaction.
        m_nAdresseId = -1;
        if (SavePostausgang() == kResultOk)
            return TellConflicts();
        TellKundeGone();
        return false;
    }
    const int shown = adresse->GetAdresseId();
    const int kdIn = m_nKdIn;
    const int rowState = m_nRowState;
    const std::optional<SPostausgang> loaded = m_loaded;
    {
        // The address, the recipient's link to it and the entry are stored together or not at all: an
        // entry that failed must not leave the recipient moved to another address.
        CDbAction action(theDatabase);
        if (LockKunde() && m_empfaenger->SaveEmpfaengerAdresse(&m_conflicts) == kResultOk) {
            m_nAdresseId = m_empfaenger->GetId();
            short code = SavePostausgang();
            // The rows the entry and its recipient moved off go while nobody else uses them: an old entry
            // saved again goes to where its recipient lives now.
            const int entryWas = loaded ? loaded->id : -1;
            for (const int left : {entryWas, m_empfaenger->LeftAdresseId()})
                if (code == kResultOk && left > 0 && left != m_nAdresseId)
                    code = CAdressenService().DeleteUnused(left);
            if (code == kResultOk && action.Commit() == kResultOk)
                return TellConflicts();
        }
    }
    m_conflicts = {};
    // Taken back: neither the dialog nor the chooser may keep the key of a row that is gone (nor the
    // chooser's lists a link to it), or the next save would update or store that key.
    m_nKdIn = kdIn;
    m_nRowState = rowState;
    m_loaded = loaded;
    adresse->SetAdresseId(shown);
    m_empfaenger->FillEmpfaengerListen();
    // Told only now that the transaction has ended: no lock waits for the user.
    if (TellKundeGone())
        return false;
    if (std::exchange(m_adresseGone, false))
        ShowPersonAdresseGone(this, EPersonAdresseGone::Adresse);
    else
        m_empfaenger->TellGone(this);
    return false;
}

bool CPostausgangDlg::LockKunde()
{
    m_kundeGone = false;
    if (m_nRowState != kRowStateNew || m_nKdId <= 0)
        return true;
    SKundeLinks links;
    CKundenService kunden;
    const short code = kunden.LockLinks(m_nKdId, &links);
    m_kundeGone = code == kResultNoData;
    // A failed lock has been shown by its wrapper; a failed read not.
    if (code != kResultOk && !m_kundeGone && kunden.LastFailure().code != kResultOk)
        m_lastFailure = kunden.LastFailure();
    return code == kResultOk;
}

bool CPostausgangDlg::TellKundeGone()
{
    if (!std::exchange(m_kundeGone, false))
        return false;
    // Nothing of this dialog can be stored any more, nor of his window: both close, with this one box.
    // The dialog ends after the box and the window's close, which then counts it as running.
    TellCustomerGone(this, m_nKdId);
    QDialog::reject();
    return true;
}

void CPostausgangDlg::accept()
{
    // What could not be stored stays on the screen, to be corrected or given up with "Abbrechen".
    if (!TakeAndSave())
        return;
    QDialog::accept();
}

void CPostausgangDlg::StartNewEntry()
{
    // The customer stays: the next entry is most often his as well, and an entry without his number
    // would not appear in his list.
    const CString kundennummer = m_strKundennummer;
    ClearPostausgang();
    if (m_nKdId > 0)
        m_strKundennummer = kundennummer;
    m_nKdIn = -1;
    m_nRowState = kRowStateNew;
    m_AusgangAb = Day(COleDateTime::GetCurrentTime());
    UpdateData(false);
}

void CPostausgangDlg::OnNeu()
{
    if (TakeAndSave())
        StartNewEntry();
}

void CPostausgangDlg::OnLoeschen()
{
    if (m_nKdIn > 0) {
        short code = kResultOk;
        {
            // The address the letter went to goes with it while nobody else uses it.
            CDbAction action(theDatabase);
            code = CPostausgangService().Delete(m_nKdIn);
            if (code == kResultOk && m_loaded && m_loaded->id > 0)
                code = CAdressenService().DeleteUnused(m_loaded->id);
            if (code == kResultOk)
                code = action.Commit();
        }
        if (code != kResultOk && code != kResultNoData)
            return;
    }
    StartNewEntry();
}

void CPostausgangDlg::OnBrief()
{
    // The entry is stored first; a letter for an entry that could not be stored is not prepared.
    if (!TakeAndSave())
        return;
    if (PrepareLetter(this, {{.pid = m_nPid, .id = m_nAdresseId, .fid = m_nFid, .Kdnr = m_strKundennummer}},
                      {.pid = m_nPid, .fid = m_nFid, .id = m_nAdresseId}) != QDialog::Accepted)
        return;
    // Persons and companies made meanwhile are offered from now on.
    m_empfaenger->FillEmpfaengerListen();
}
