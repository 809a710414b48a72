#include "kalvor/documents/WiedervorlageDlg.h"

#include "dblib/SQLResultCodes.h"
#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/PasteSafeTextEdit.h"
#include "gui/QtText.h"
#include "kalvor/addresses/AdressauswahlPanel.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/BetreuerService.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/documents/OutlookKalender.h"
#include "kalvor/documents/LetterPreparation.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"
#include "platform/SmtpMail.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A resubmission deleted in this dialog: nothing more is saved.
constexpr int kGeloescht = -9;

const COleDateTime kLastDay(2100, 1, 1, 0, 0, 0);

// Midnight of the date's day; a date that is not valid as it is.
COleDateTime Day(const COleDateTime& date)
{
    if (date.GetStatus() != COleDateTime::valid)
        return date;
    return COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0);
}

COleDateTime Today()
{
    return Day(COleDateTime::GetCurrentTime());
}

} // namespace

CWiedervorlageDlg::CWiedervorlageDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_ErledigenBis(COleDateTime::GetCurrentTime())
    , m_ErledigtAm(NichtErledigt())
{
    setObjectName("WiedervorlageDlg");
    setWindowTitle(QStringLiteral("Wiedervorlage"));

    m_kundennummer = NewEdit(this, "kundennummer");
    m_vertragsnummer = NewEdit(this, "vertragsnummer");
    m_stichwort = NewEdit(this, "stichwort");
    m_notiz = new CPasteSafePlainEdit(this);
    m_notiz->setObjectName("notiz");
    m_notiz->setTabChangesFocus(true);
    m_erledigenBis = NewDateField(this, "erledigenBis");
    m_erledigtAm = NewDateField(this, "erledigtAm");
    m_betreuer = NewCombo<QComboBox>(this, "betreuer");
    m_wem = new QGroupBox(QStringLiteral("Wem ??"), this);
    m_wem->setObjectName("wem");

    auto* fields = new QGridLayout;
    fields->addWidget(NewLabel(this, QStringLiteral("Kundennummer"), m_kundennummer), 0, 0);
    fields->addWidget(m_kundennummer, 0, 1);
    fields->addWidget(NewLabel(this, QStringLiteral("Vertragsnummer"), m_vertragsnummer), 0, 2);
    fields->addWidget(m_vertragsnummer, 0, 3);
    fields->addWidget(NewLabel(this, QStringLiteral("Stichwort"), m_stichwort), 1, 0);
    fields->addWidget(m_stichwort, 1, 1, 1, 3);
    fields->addWidget(NewLabel(this, QStringLiteral("Notizen"), m_notiz), 2, 0, Qt::AlignTop);
    fields->addWidget(m_notiz, 2, 1, 1, 3);
    fields->addWidget(NewLabel(this, QStringLiteral("Erledigen bis"), m_erledigenBis), 3, 0);
    fields->addWidget(m_erledigenBis, 3, 1);
    fields->addWidget(NewLabel(this, QStringLiteral("Erledigt Am"), m_erledigtAm), 3, 2);
    fields->addWidget(m_erledigtAm, 3, 3);
    fields->addWidget(NewLabel(this, QStringLiteral("Betreuer"), m_betreuer), 4, 0);
    fields->addWidget(m_betreuer, 4, 1, 1, 3);
    m_notiz->setFixedHeight(m_notiz->fontMetrics().lineSpacing() * 4 + 12);

    QPushButton* ok = NewButton(this, QStringLiteral("OK"), "ok");
    QPushButton* brief = NewButton(this, QStringLiteral("Brief / Fax"), "brief");
    m_email = NewButton(this, QStringLiteral("EMail"), "email");
    m_email->setEnabled(false);
    QPushButton* loeschen = NewButton(this, QStringLiteral("Löschen"), "loeschen");
    connect(ok, &QPushButton::clicked, this, &CWiedervorlageDlg::accept);
    connect(brief, &QPushButton::clicked, this, &CWiedervorlageDlg::OnBrief);
    connect(m_email, &QPushButton::clicked, this, &CWiedervorlageDlg::OnEMail);
    connect(loeschen, &QPushButton::clicked, this, &CWiedervorlageDlg::DeleteWiedervorlage);

    // Leaving a field (a date field too), choosing an adviser: a stored resubmission takes it at once. A
    // date the field does not take has been refused with its message and is not written.
    for (QWidget* field :
         std::initializer_list<QWidget*>{m_kundennummer, m_vertragsnummer, m_stichwort, m_notiz, m_erledigtAm})
        OnLeave(field, [this] {
            if (UpdateData(true))
                WriteField();
        });
    connect(m_betreuer, &QComboBox::currentIndexChanged, this, [this] {
        if (m_bFilling)
            return;
        if (UpdateData(true))
            WriteField();
    });
    OnLeave(m_erledigenBis, [this] { OnErledigenBisChanged(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(brief);
    buttons->addWidget(m_email);
    buttons->addWidget(loeschen);
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_wem, 1);
    layout->addLayout(buttons);
}

CWiedervorlageDlg::~CWiedervorlageDlg()
{
    if (m_bMapi) {
        m_mapi.Logoff(this);
        m_mapi.Unload();
    }
}

int CWiedervorlageDlg::DoModal()
{
    return exec();
}

void CWiedervorlageDlg::OnInitDialog()
{
    m_nRowState = m_nWdId < 1 ? kRowStateNew : kRowStateExisting;
    FillBetreuer();
    m_ErledigenAb = Today();
    m_ErledigenBis = COleDateTime::GetCurrentTime();
    m_ErledigtAm = NichtErledigt();

    if (m_nKdId > 0) {
        // A new resubmission of a customer gets his number as it is now.
        CString kundennummer;
        bool found = false;
        CKundenService kunden;
        if (kunden.LoadKundennr(m_nKdId, &kundennummer, &found) != kResultOk)
            ShowReadError(this, kunden.LastFailure());
        if (found)
            m_strKundennummerVorgabe = kundennummer;
    }
    if (!m_strKundennummerVorgabe.IsEmpty())
        m_strKundennummer = m_strKundennummerVorgabe;
    m_kundennummer->setReadOnly(m_nMode == 1);

    if (!m_empfaenger) {
        m_empfaenger = new CAdressauswahlPanel(m_wem);
        m_empfaenger->adjustSize();
        // At its own size in the frame, below the frame's caption where the style draws that lower.
        m_empfaenger->move(5, std::max(12, m_wem->contentsRect().top()));
        const QRect placed = m_empfaenger->geometry();
        m_wem->setMinimumSize(placed.right() + 6, placed.bottom() + 6);
        m_empfaenger->show();
    }
    if (m_nWdId > 0)
        LoadWiedervorlage();
    if (m_nPid > 0 || m_nFid > 0)
        m_empfaenger->SelectEmpfaenger(m_nPid, m_nFid);
    SetUpMail();
    UpdateData(false);
}

void CWiedervorlageDlg::FillBetreuer()
{
    std::vector<SBetreuer> rows;
    CBetreuerService service;
    m_bFilling = true;
    m_betreuer->clear();
    if (service.List(rows, false) != kResultOk) {
        ShowReadError(this, service.LastFailure());
        rows.clear();
    }
    for (const SBetreuer& row : rows) {
        const QString name = QString::fromStdString(row.name);
        const QString vorname = QString::fromStdString(row.vorname);
        m_betreuer->addItem(vorname.isEmpty() ? name : vorname + QLatin1Char(' ') + name, row.beId);
    }
    m_betreuer->setCurrentIndex(-1);
    m_bFilling = false;
}

void CWiedervorlageDlg::SetUpMail()
{
    if (theSettings.MAPI.Enable == 0)
        return;
    if (m_mapi.Load() && m_mapi.Logon(this, GetMapiProfile(), GetMapiPassword()))
        m_bMapi = true;
    m_email->setEnabled(m_bMapi);
}

bool CWiedervorlageDlg::UpdateData(bool save)
{
    if (save) {
        m_strKundennummer = ToCString(m_kundennummer->text());
        m_strVertragsnummer = ToCString(m_vertragsnummer->text());
        m_strStichwort = ToCString(m_stichwort->text());
        m_strNotiz = ToCString(m_notiz->toPlainText());
        const QVariant beId = m_betreuer->currentData();
        m_nBeId = beId.isValid() ? beId.toInt() : -1;
        // The resubmission always has a due day: an emptied field shows it again. An emptied done day
        // is the day that means "not done".
        if (m_erledigenBis->IsEmpty())
            m_erledigenBis->SetDate(m_ErledigenBis);
        if (m_erledigtAm->IsEmpty())
            m_erledigtAm->SetDate(NichtErledigt());
        const COleDateTime firstDone = NichtErledigt();
        const COleDateTime today = Today();
        CDataExchange dx(this, true);
        DDX_Date(dx, m_erledigenBis, m_ErledigenBis, &m_ErledigenAb, &kLastDay);
        DDX_Date(dx, m_erledigtAm, m_ErledigtAm, &firstDone, &today);
        return !dx.Failed();
    }
    m_bFilling = true;
    m_kundennummer->setText(ToQ(m_strKundennummer));
    m_vertragsnummer->setText(ToQ(m_strVertragsnummer));
    m_stichwort->setText(ToQ(m_strStichwort));
    if (m_notiz->toPlainText() != ToQ(m_strNotiz))
        m_notiz->setPlainText(ToQ(m_strNotiz));
    if (m_ErledigenBis.GetStatus() == COleDateTime::valid)
        m_erledigenBis->SetDate(m_ErledigenBis);
    m_erledigtAm->SetDate(m_ErledigtAm.GetStatus() == COleDateTime::valid ? m_ErledigtAm : NichtErledigt());
    m_betreuer->setCurrentIndex(m_nBeId > 0 ? m_betreuer->findData(m_nBeId) : -1);
    m_bFilling = false;
    return true;
}

bool CWiedervorlageDlg::TakeControls()
{
    if (!UpdateData(true))
        return false;
    m_nPid = m_empfaenger->GetPid();
    m_nFid = m_empfaenger->GetFid();
    return true;
}

SWiedervorlage CWiedervorlageDlg::Current() const
{
    SWiedervorlage row;
    row.kdId = m_strKundennummer.Str();
    // "None" as the table reads it back.
    row.pid = std::max(m_nPid, 0);
    row.fid = std::max(m_nFid, 0);
    row.beId = std::max(m_nBeId, 0);
    row.stWort = m_strStichwort.Str();
    row.notiz = m_strNotiz.Str();
    row.vertragsnr = m_strVertragsnummer.Str();
    row.erledigenBis = m_ErledigenBis;
    row.erledigtAm = m_ErledigtAm;
    if (m_loaded)
        row.terminUid = m_loaded->terminUid;
    return row;
}

void CWiedervorlageDlg::LoadWiedervorlage()
{
    SWiedervorlage row;
    bool found = false;
    CWiedervorlagenService service;
    if (service.Load(m_nWdId, row, &found) != kResultOk) {
        ShowReadError(this, service.LastFailure());
        return;
    }
    if (!found)
        return;
    m_loaded = row;
    m_strKundennummer = CString(row.kdId);
    m_nPid = row.pid;
    m_nFid = row.fid;
    m_nBeId = row.beId;
    m_strStichwort = CString(row.stWort);
    m_strVertragsnummer = CString(row.vertragsnr);
    m_strNotiz = CString(row.notiz);
    if (row.erledigenBis.GetStatus() == COleDateTime::valid) {
        m_ErledigenBis = row.erledigenBis;
        // An overdue resubmission may keep its day.
        m_ErledigenAb = std::min(m_ErledigenAb, Day(row.erledigenBis));
    }
    if (row.erledigtAm.GetStatus() == COleDateTime::valid)
        m_ErledigtAm = row.erledigtAm;
}

void CWiedervorlageDlg::WriteField()
{
    if (m_nRowState != kRowStateExisting || m_nWdId < 1)
        return;
    UpdateWiedervorlage();
    UpdateData(false);
}

void CWiedervorlageDlg::OnErledigenBisChanged()
{
    const COleDateTime before = m_ErledigenBis;
    if (!UpdateData(true))
        return;
    // Due again after it was done: open once more.
    if (Day(m_ErledigenBis) != Day(before) && m_ErledigtAm.GetStatus() == COleDateTime::valid &&
        Day(m_ErledigtAm) < Day(m_ErledigenBis))
        m_ErledigtAm = NichtErledigt();
    WriteField();
    UpdateData(false);
}

short CWiedervorlageDlg::UpdateWiedervorlage()
{
    const SWiedervorlage now = Current();
    bool written = false;
    SEditConflicts conflicts;
    CWiedervorlagenService service;
    const short code = service.Update(m_nWdId, now, m_loaded ? &*m_loaded : nullptr, &written, &conflicts);
    if (code == kResultNoData) {
        // Deleted meanwhile at another workstation: the wrapper counts that as no failure.
        ShowTableError(this, kTextUpdateFailed, service.LastFailure());
        return code;
    }
    if (code != kResultOk)
        return code;
    m_loaded = now;
    if (!conflicts.Empty()) {
        ShowStored(conflicts);
        return code;
    }
    if (written)
        UpdateTermin();
    return code;
}

void CWiedervorlageDlg::ShowStored(const SEditConflicts& conflicts)
{
    // What this user typed into those fields is not stored: he sees the stored resubmission and decides.
    // The calendar follows what is stored.
    LoadWiedervorlage();
    if (m_nPid > 0 || m_nFid > 0)
        m_empfaenger->SelectEmpfaenger(m_nPid, m_nFid);
    UpdateData(false);
    UpdateTermin();
    ShowEditConflicts(this, conflicts);
}

short CWiedervorlageDlg::InsertWiedervorlage()
{
    const SWiedervorlage row = Current();
    int key = -1;
    CWiedervorlagenService service;
    const short code = service.Insert(row, &key);
    if (code != kResultOk)
        return code;
    if (key < 1) {
        ShowTableError(this, kTextNewIdFailed, service.LastFailure());
        return kResultOdbcError;
    }
    m_nWdId = key;
    m_nRowState = kRowStateExisting;
    m_loaded = row;
    return kResultOk;
}

void CWiedervorlageDlg::CreateTermin()
{
    const CString uid = CreateResubmissionAppointment(m_nWdId, m_strStichwort, m_strNotiz, m_ErledigenBis);
    if (uid.IsEmpty())
        return;
    CWiedervorlagenService service;
    if (service.SetTerminUid(m_nWdId, uid.Str()) == kResultOk && m_loaded)
        m_loaded->terminUid = uid.Str();
}

void CWiedervorlageDlg::UpdateTermin()
{
    UpdateResubmissionAppointment(m_nWdId, CString(m_loaded ? m_loaded->terminUid : std::string()), m_strStichwort,
                                  m_strNotiz, m_ErledigenBis);
}

bool CWiedervorlageDlg::SaveWiedervorlage()
{
    m_bSaveCancelled = false;
    if (m_nWdId == kGeloescht)
        return true;
    if (m_nPid <= 0 && m_nFid <= 0 &&
        Ask(this, "keinEmpfaengerBox", QMessageBox::NoIcon, QStringLiteral("Es wurde kein Empfänger ausgewählt!"),
            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        m_bSaveCancelled = true;
        return false;
    }

    const bool stored = m_nRowState == kRowStateExisting && m_nWdId > 0;
    CAdressePanel* adresse = m_empfaenger->AdressePanel();
    const bool mitAdresse = m_empfaenger->HasEmpfaenger() && !adresse->Adresse().IsEmpty();
    const int shown = adresse->GetAdresseId();
    const int wdId = m_nWdId;
    const int rowState = m_nRowState;
    const int adresseId = m_nAdresseId;
    const std::optional<SWiedervorlage> loaded = m_loaded;
    const SWiedervorlage now = Current();
    bool ok = true;
    bool inserted = false;
    bool written = false;
    short updated = kResultOk;
    SEditConflicts conflicts;
    // The recipient's address and link as another workstation changed them: told after the commit, so
    // that no box waits while the transaction holds its locks.
    SEditConflicts adresseConflicts;
    CWiedervorlagenService service;
    bool kundeGone = false;
    CKundenService kunden;
    {
        // The address, the recipient's link to it and the resubmission are stored together or not at
        // all: a resubmission that failed must not leave the recipient moved to another address.
        CDbAction action(theDatabase);
        // A resubmission of a customer: his row first, so that nobody deletes him meanwhile, and one
        // another workstation deleted already gets none written (a stored one went with him).
        if (m_nKdId > 0) {
            SKundeLinks links;
            const short code = kunden.LockLinks(m_nKdId, &links);
            kundeGone = code == kResultNoData;
            ok = code == kResultOk;
        }
        if (ok && mitAdresse) {
            ok = m_empfaenger->SaveEmpfaengerAdresse(&adresseConflicts) == kResultOk;
            if (ok)
                m_nAdresseId = m_empfaenger->GetId();
        }
        if (ok && stored) {
            updated = service.Update(m_nWdId, now, m_loaded ? &*m_loaded : nullptr, &written, &conflicts);
            ok = updated == kResultOk;
        } else if (ok) {
            const short code = InsertWiedervorlage();
            inserted = code == kResultOk;
            // Nothing worth storing (100): nothing stored, and that is no failure.
            ok = inserted || code == kResultNoData;
        }
        ok = ok && action.Commit() == kResultOk;
    }
    if (!ok) {
        // Taken back: neither the dialog nor the chooser may keep the key of a row that is gone (nor the
        // chooser's lists a link to it), or the next save would update or store that key.
        m_nWdId = wdId;
        m_nRowState = rowState;
        m_nAdresseId = adresseId;
        m_loaded = loaded;
        adresse->SetAdresseId(shown);
        m_empfaenger->FillEmpfaengerListen();
        if (kundeGone) {
            // Nothing of this dialog can be stored any more: it closes without saving again.
            Ask(this, "kundeGeloeschtBox", QMessageBox::Warning,
                QStringLiteral("Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht."),
                QMessageBox::Ok);
            QDialog::reject();
            // Nor of his window, which the user was told about with this box.
            emit AppEvents().KundeAnderswoGeloescht(m_nKdId);
            return false;
        }
        if (!ok && kunden.LastFailure().code != kResultOk)
            ShowReadError(this, kunden.LastFailure()); // a failed lock has been shown by its wrapper
        // A row deleted meanwhile at another workstation (the wrapper counts that as no failure) stays gone
        // at every further save, and closing this dialog saves too: the user may leave without storing.
        const QString gone = updated == kResultNoData
                                 ? QStringLiteral("Diese Wiedervorlage wurde inzwischen an einem anderen Arbeitsplatz "
                                                  "gel\u00F6scht.")
                                 : m_empfaenger->GoneText();
        if (!gone.isEmpty() && AskCloseUnsaved(gone, updated != kResultNoData))
            QDialog::reject();
        return false;
    }
    // The calendar follows what was stored, and only that.
    if (stored) {
        m_loaded = now;
        if (!conflicts.Empty()) {
            conflicts.Append(adresseConflicts);
            ShowStored(conflicts);
            m_bAnswered = true;
            return false;
        }
        if (written)
            UpdateTermin();
    } else if (inserted) {
        CreateTermin();
    }
    // The chooser shows the recipient's address as stored; the dialog stays open for the user to see it.
    if (!adresseConflicts.Empty()) {
        ShowEditConflicts(this, adresseConflicts);
        m_bAnswered = true;
        return false;
    }
    return true;
}

bool CWiedervorlageDlg::AskCloseUnsaved(const QString& gone, bool mayChooseAnew)
{
    m_bAnswered = true;
    QString text = (gone.isEmpty() ? gone : gone + QLatin1Char(' ')) +
                   QStringLiteral("Die Wiedervorlage wurde nicht gespeichert.\n\n"
                                  "Fenster schlie\u00DFen, ohne zu speichern?");
    if (mayChooseAnew)
        text += QStringLiteral(" Mit \u201ENein\u201C k\u00F6nnen Sie Empf\u00E4nger und Adresse neu w\u00E4hlen.");
    // Return answers "Nein": "Ja" loses what was typed.
    return AskJaNein(this, "nichtGespeichertBox", ToQ(LoadStr(kTextAppTitle)), text, QMessageBox::No);
}

bool CWiedervorlageDlg::ValidateWiedervorlage()
{
    if (!TakeControls())
        return false;
    if ((m_nPid > 0 || m_nFid > 0) && m_nWdId != kGeloescht && m_strStichwort.IsEmpty()) {
        ShowNotice(this, "stichwortBox", QMessageBox::Critical, ToQ(LoadStr(kTextAppTitle)),
                   QStringLiteral("Die Angabe eines Stichworts ist zwingend notwendig."));
        return false;
    }
    return SaveWiedervorlage();
}

void CWiedervorlageDlg::accept()
{
    // What could not be stored stays on the screen, to be corrected.
    if (!ValidateWiedervorlage())
        return;
    AppEvents().WiedervorlagenGeaendert();
    QDialog::accept();
}

void CWiedervorlageDlg::reject()
{
    // The dialog has no cancel: closing it saves as OK does. A save that its checks (a day outside a field's
    // range, no keyword) or the database refused would keep the dialog open at every close: the user may
    // leave it unsaved. Not asked again where the save has just asked or shown what is stored.
    m_bAnswered = false;
    if (ValidateWiedervorlage()) {
        QDialog::reject();
        return;
    }
    if (isVisible() && !m_bAnswered && !m_bSaveCancelled && AskCloseUnsaved(QString(), false))
        QDialog::reject();
}

void CWiedervorlageDlg::DeleteWiedervorlage()
{
    const short code = CWiedervorlagenService().Delete(m_nWdId);
    // 100: no such resubmission (never stored, or deleted elsewhere); the dialog stays open.
    if (code != kResultOk)
        return;
    DeleteResubmissionAppointment(m_nWdId, CString(m_loaded ? m_loaded->terminUid : std::string()));
    m_nWdId = kGeloescht;
    m_loaded.reset();
    AppEvents().WiedervorlagenGeaendert();
    QDialog::reject();
}

void CWiedervorlageDlg::OnBrief()
{
    if (!TakeControls())
        return;
    // Without a recipient the letter is prepared all the same (for whom the template choice asks), but
    // not for a resubmission that could not be stored.
    if (!SaveWiedervorlage() && !m_bSaveCancelled)
        return;
    if (PrepareLetter(this,
                      {{.pid = m_nPid,
                        .id = m_nAdresseId,
                        .fid = m_nFid,
                        .Kdnr = m_strKundennummer,
                        .Versicherungsnr = m_strVertragsnummer,
                        .Notiz = m_strNotiz,
                        .STwort = m_strStichwort}},
                      {.pid = m_nPid, .fid = m_nFid, .id = m_nAdresseId, .wdId = m_nWdId}) != QDialog::Accepted)
        return;
    // Persons and companies made meanwhile are offered from now on.
    m_empfaenger->FillEmpfaengerListen();
}

void CWiedervorlageDlg::OnEMail()
{
    if (!TakeControls())
        return;
    // As for a letter: no mail for a resubmission that could not be stored.
    if (!SaveWiedervorlage() && !m_bSaveCancelled)
        return;
    m_mapi.ClearRecipients();

    QString name;
    std::string address;
    bool loaded = false;
    if (m_nPid >= 1) {
        SPerson person;
        bool found = false;
        loaded = CPersadrService().Load(m_nPid, person, &found) == kResultOk;
        address = person.eMail;
        if (auto* list = m_empfaenger->findChild<QComboBox*>("personen"))
            name = list->currentText();
    } else if (m_nFid >= 1) {
        SFirmendaten firma;
        bool found = false;
        loaded = CFirmenService().Load(m_nFid, firma, &found) == kResultOk;
        address = firma.email;
        if (auto* list = m_empfaenger->findChild<QComboBox*>("firmen"))
            name = list->currentText();
    } else {
        ShowNotice(this, "keinEmpfaengerEmailBox", QMessageBox::Critical, QStringLiteral("Kein Empfänger"),
                   QStringLiteral("Bitte wählen Sie zuerst einen Empfänger unter 'Wem^ aus"));
        return;
    }
    if (!loaded) {
        ShowNotice(this, "emailLadenBox", QMessageBox::NoIcon, ToQ(LoadStr(kTextAppTitle)),
                   QStringLiteral("Die EMail-Adresse konnte nicht geladen werden!"));
        return;
    }
    name = name.trimmed();
    const QString trimmed = QString::fromStdString(address).trimmed();
    // The mail layer sends to plain addresses only: one that it would refuse is refused here.
    if (trimmed.isEmpty() || !IsPlainMailAddress(trimmed.toStdString())) {
        ShowNotice(this, "keineEmailBox", QMessageBox::Critical, QStringLiteral("Keine EMail-Adresse vorhanden"),
                   QStringLiteral("Der Empfänger hat keine EMail-Adresse, oder die Adresse ist ungültig. Es kann "
                                  "keine EMail geschrieben werden!"));
        return;
    }
    if (!m_mapi.AddRecipient(ToCString(name), ToCString(trimmed)) &&
        !AskJaNein(this, "empfaengerNichtAkzeptiert", QStringLiteral("Empfänger nicht akzeptiert"),
                   QStringLiteral("Die Person ") + name +
                       QStringLiteral(" hat nicht als Empfänger eingetragen werden.\nKlicken Sie auf 'Ja', um diese "
                                      "Adresse auszulassen und mit den anderen fortzufahren, oder auf 'Nein', um "
                                      "keine EMail zu schreiben.")))
        return;
    m_mapi.SendMail(this, m_strStichwort, m_strNotiz, true, false);
}
