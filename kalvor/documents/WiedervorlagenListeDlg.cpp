/*
 * Fills a grid of dated follow-ups from the database, colours it by due day and starts the actions
 * on a row: edit, phone, letter, e-mail, mark as done. SetKunde sets customer and mode before the
 * page is created; OnCreate builds the widgets, and OnInitDialog then fills, sorts and logs on to
 * mail. FillGrid is the path from database to grid, and the handlers read their ids back from its
 * hidden columns. Handlers that wait in a dialog and then use the grid check m_grid first, since
 * OnDestroy clears it.
 */
#include "kalvor/documents/WiedervorlagenListeDlg.h"

#include "kalvor/documents/LetterPreparation.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/WiedervorlagenListeService.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/WindowRegistry.h"

#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/FlexGrid.h"
#include "gui/KalvorDialog.h"
#include "gui/MarkPicture.h"
#include "gui/QtText.h"
#include "platform/SmtpMail.h"
#include "platform/TextFormat.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One part per column, in the order of the enum Column: six headed columns, then four empty parts
// for kWdId to kPid, which makes the ten of kColumns. A new column needs its part here at the same
// position.
constexpr const char* kFormat = "    |Erledigen bis           |Stichwort                                        |"
                                "Vertragsnummer    | Kundennr| Erledigt Am       ||||";

// The day that means "not done yet".
bool IsNotDoneMarker(const COleDateTime& date)
{
    // Only the day counts; a time of day on 01.01.1999 still means not done.
    return date.GetYear() == 1999 && date.GetMonth() == 1 && date.GetDay() == 1;
}

bool IsDate(const COleDateTime& date)
{
    return date.GetStatus() == COleDateTime::valid;
}

// A day number as text with six decimals, e.g. noon of day 45000 gives "45000.500000". The
// fraction keeps the time of day, so two entries of one day still differ in the sort.
QString Key(const COleDateTime& date)
{
    return QString::asprintf("%f", date.m_dt);
}

// Width 0 hides the columns, but their text stays readable through TextMatrix, which is how the
// handlers get the ids.
void HideKeyColumns(CFlexGrid* grid)
{
    for (long col = CWiedervorlagenListeDlg::kWdId; col < CWiedervorlagenListeDlg::kColumns; ++col)
        grid->SetColWidth(col, 0);
}

} // namespace

CWiedervorlagenListeDlg::CWiedervorlagenListeDlg() = default;
CWiedervorlagenListeDlg::~CWiedervorlagenListeDlg()
{
    // m_bMapi is true only after SetUpMail's logon worked, so a session that never came about is
    // not logged off.
    if (m_bMapi) {
        m_mapi.Logoff();
        m_mapi.Unload();
    }
}

// Returns a reference to one function shared by all lists: assigning to it replaces the sound for
// each of them.
std::function<void()>& CWiedervorlagenListeDlg::BeepSink()
{
    static std::function<void()> sink = [] { QApplication::beep(); };
    return sink;
}

// Builds the page and its connections. m_nMode is read here once to decide whether the list
// follows changes made elsewhere, so SetKunde has to come first; a later switch to mode 0 leaves
// that connection in place.
QWidget* CWiedervorlagenListeDlg::OnCreate(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName("WiedervorlagenListeDlg");
    IgnoreEnterKey(page);

    m_grid = new CFlexGrid(page);
    m_grid->setObjectName("grid");
    m_grid->SetFormatString(kFormat);
    // A click on this header sorts by the hidden day number, because the order of the displayed
    // date text need not be the order of the days.
    m_grid->SetHeaderSort(kErledigenBis, kDueKey);
    m_grid->SetHeaderSort(kVertragsnummer);
    m_grid->SetHeaderSort(kErledigtAm, kDoneKey);

    auto button = [page](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), page);
        b->setObjectName(name);
        // Without this, Enter inside a dialog could press one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* neu = button("Neu...", "neu");
    QPushButton* telefonat = button("Telefonat...", "telefonat");
    QPushButton* briefFax = button("Brief / Fax...", "briefFax");
    QPushButton* erledigt = button("Erledigt", "erledigt");
    QPushButton* alle = button("Alle anzeigen", "alleAnzeigen");
    m_email = button("EMail", "email");
    m_email->setEnabled(false);

    // The page is the context object of the connections, so they end with it and no handler runs
    // for a destroyed page.
    QObject::connect(m_grid, &CFlexGrid::MouseDown, page, [this] { OnMouseDown(); });
    QObject::connect(m_grid, &CFlexGrid::DblClick, page, [this] { OnDblClick(); });
    QObject::connect(neu, &QPushButton::clicked, page, [this] { OnNeu(); });
    QObject::connect(telefonat, &QPushButton::clicked, page, [this] { OnTelefonat(); });
    QObject::connect(briefFax, &QPushButton::clicked, page, [this] { OnBriefFax(); });
    QObject::connect(erledigt, &QPushButton::clicked, page, [this] { OnErledigt(); });
    QObject::connect(alle, &QPushButton::clicked, page, [this] { OnAlleAnzeigen(); });
    QObject::connect(m_email, &QPushButton::clicked, page, [this] { OnEMail(); });
    // The customer tab follows the changes made elsewhere; the resubmission window is refreshed by the
    // main frame.
    if (m_nMode > 0)
        QObject::connect(&AppEvents(), &CAppEvents::WiedervorlagenGeaendert, page, [this] {
            // During this list's own announcement the grid has just been filled by OnErledigt; a
            // second fill would lose the sort order and could beep again.
            if (!m_bAnnouncing)
                FillGrid();
        });

    QObject::connect(&AppEvents(), &CAppEvents::EinstellungenGeaendert, page, [this] { SetUpMail(); });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {neu, telefonat, briefFax, erledigt, alle, m_email})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    return page;
}

void CWiedervorlagenListeDlg::OnInitDialog()
{
    FillGrid();
    SortByDueDate();
    // Opened: no column counts as sorted yet, so the first click on a header sorts ascending.
    for (long col : {kErledigenBis, kVertragsnummer, kErledigtAm})
        m_grid->SetSortOrder(col, CFlexGrid::SortNone);
    SetUpMail();
}

// Can run repeatedly: an existing session is closed first, so that changed options take effect.
// With e-mail switched off, or when Load or Logon fails, m_bMapi stays false and the button is
// disabled.
void CWiedervorlagenListeDlg::SetUpMail()
{
    if (m_bMapi) {
        m_mapi.Logoff();
        m_mapi.Unload();
        m_bMapi = false;
    }
    if (theSettings.MAPI.Enable != 0 && m_mapi.Load())
        m_bMapi = m_mapi.Logon(GetWindow(), GetMapiProfile(), GetMapiPassword());
    if (m_email)
        m_email->setEnabled(m_bMapi);
}

void CWiedervorlagenListeDlg::OnDestroy()
{
    // The widgets belong to the page. The null pointers tell FillGrid, SetUpMail and the handlers
    // returning from a dialog that it is gone.
    m_grid = nullptr;
    m_email = nullptr;
}

void CWiedervorlagenListeDlg::FillGrid()
{
    if (!m_grid)
        return;
    // Whole day number of today: 45000.75 becomes 45000, which can be compared with the due days
    // below.
    const double today = std::floor(COleDateTime::GetCurrentTime().m_dt);

    if (m_nKdId > 0) {
        CString number;
        if (Succeeded(CKundenService().LoadKundennr(m_nKdId, &number)))
            m_strKundennr = number;
    }
    // Whose rows: in the customer's tab his by number, and none when he has no number (the rows of
    // every customer would pass for his); "Alle anzeigen" every row.
    const std::string number = m_strKundennr.Str();
    bool any = true;
    const std::string* kundennr = nullptr;
    if (m_nMode > 0) {
        kundennr = &number;
        any = !number.empty();
    } else if (m_nMode != 0 && m_nKdId >= 1) {
        kundennr = &number;
    }

    std::vector<SWiedervorlageZeile> rows;
    const short code =
        any ? CWiedervorlagenListeService().ListResubmissions(kundennr, m_nMode == 0, COleDateTime::FromOleDate(today),
                                                              &rows)
            : kResultOk;
    // The customer id serves one fill. Later fills use the number kept in m_strKundennr until
    // SetKunde gives an id again; the dialogs get m_nKunde instead.
    m_nKdId = 0;
    if (code != kResultOk) {
        m_grid->SetRows(2);
        m_grid->Clear();
        m_grid->SetTextMatrix(1, kStichwort, "Keine Daten gefunden");
        HideKeyColumns(m_grid);
        return;
    }
    // Mode 0 is not remembered, so "Alle anzeigen" can return: from mode 1 it goes to 0, and the
    // next press goes back to 1.
    if (m_nMode != 0)
        m_nRememberedMode = m_nMode;

    // What each shown row writes, then the grid in one go.
    struct Shown {
        // Points into rows, which must stay unchanged until the grid has been filled.
        const SWiedervorlageZeile* line;
        QString due, dueKey, done, doneKey;
        long colour;
    };
    std::vector<Shown> shown;
    shown.reserve(rows.size());
    bool dueToday = false;
    for (const SWiedervorlageZeile& line : rows) {
        Shown s{&line, {}, {}, {}, {}, kColourLater};
        const bool hasDue = IsDate(line.erledigenBis);
        if (hasDue) {
            s.due = ToQ(DateToStr(line.erledigenBis));
            s.dueKey = Key(line.erledigenBis);
        }
        const bool done = IsDate(line.erledigtAm) && !IsNotDoneMarker(line.erledigtAm);
        if (done) {
            s.done = ToQ(DateToStr(line.erledigtAm));
            s.doneKey = Key(line.erledigtAm);
        }
        // By day: a due date with a time of day is due on that day.
        const double dueDay = hasDue ? std::floor(line.erledigenBis.m_dt) : 0.0;
        // A missing due date counts as overdue. With today 45000, a due value of 44999.9 is
        // overdue, while 45000.3 is due today and not overdue.
        const bool overdue = !hasDue || dueDay < today;
        // Only overdue entries are dropped when done; one that is done but due today or later
        // stays in the list.
        if (m_nMode != 0 && overdue && done)
            continue;
        if (hasDue && dueDay == today) {
            s.colour = kColourDueToday;
            dueToday = true;
        } else if (overdue) {
            s.colour = kColourOverdue;
        }
        shown.push_back(std::move(s));
    }

    // Row 0 is the header, so this removes the old data rows before the new number is set.
    m_grid->SetRows(1);
    if (shown.empty()) {
        HideKeyColumns(m_grid);
        return;
    }
    m_grid->SetRows(static_cast<long>(shown.size()) + 1);
    m_grid->FillRows(1, static_cast<long>(shown.size()), kColumns, [&](long i, long col) -> QString {
        // i counts from 0 while the grid's data rows start at 1: shown[0] goes into row 1.
        const Shown& s = shown[static_cast<size_t>(i)];
        switch (col) {
        case kErledigenBis: return s.due;
        case kStichwort: return QString::fromStdString(s.line->stWort);
        case kVertragsnummer: return QString::fromStdString(s.line->vertragsnr);
        case kKundennr: return QString::fromStdString(s.line->kdId);
        case kErledigtAm: return s.done;
        case kWdId: return QString::number(s.line->wdId);
        case kDueKey: return s.dueKey;
        case kDoneKey: return s.doneKey;
        case kPid: return QString::number(s.line->pid);
        default: return QString();
        }
    });
    // The colours go cell by cell, addressed, and the view hears of them once.
    const QPixmap picture = DuePicture();
    {
        // Has to run before any sorting, as shown[i] matches grid row i + 1 only while the rows
        // stand in the order they were filled. The braces end the bulk update before the selection
        // is set.
        const CFlexGrid::BulkUpdate bulk(m_grid);
        for (size_t i = 0; i < shown.size(); ++i) {
            const long row = static_cast<long>(i) + 1;
            for (long col = kMarker; col <= kErledigtAm; ++col)
                m_grid->SetCellBackColorAt(row, col, shown[i].colour);
            if (shown[i].colour == kColourDueToday) {
                m_grid->SetCellPictureAt(row, kMarker, picture);
                m_grid->SetCellPictureAlignmentAt(row, kMarker, CFlexGrid::AlignCenterCenter);
            }
        }
    }
    HideKeyColumns(m_grid);
    // Puts the cursor on the first data row; OnDblClick, OnBriefFax and OnEMail take their row
    // from Row().
    m_grid->SetRow(1);
    m_grid->SetCol(kMarker);
    m_grid->SetColSel(kKundennr);
    if (dueToday)
        BeepSink()();
}

// Sorts by the current column, which is therefore set to the hidden key first. The order is then
// noted on the visible due date column, the one whose header the user clicks.
void CWiedervorlagenListeDlg::SortByDueDate()
{
    HideKeyColumns(m_grid);
    m_grid->SetCol(kDueKey);
    m_grid->SetSort(CFlexGrid::SortAscending);
    m_grid->SetSortOrder(kErledigenBis, CFlexGrid::SortAscending);
    m_grid->SetSortOrder(kErledigtAm, CFlexGrid::SortNone);
}

// Keeps the clicked row for the buttons: by the time one is pressed, the mouse is no longer over
// the grid.
void CWiedervorlagenListeDlg::OnMouseDown()
{
    m_nMouseRow = m_grid->MouseRow();
    m_nMouseCol = m_grid->MouseCol();
}

bool CWiedervorlagenListeDlg::RowChosen(const char* suffix)
{
    // Row 0 is the header, and the remembered row may lie beyond a list that has since become
    // shorter. With three entries Rows() is 4, so rows 1 to 3 pass.
    if (m_nMouseRow > 0 && m_nMouseRow < m_grid->Rows())
        return true;
    ShowNotice(GetWindow(), "fehlerBox", QMessageBox::NoIcon, ToQ(LoadStr(kTextErrorCaption)),
               ToQ(LoadStr(kTextSelectRow)) + QString::fromUtf8(suffix));
    return false;
}

bool CWiedervorlagenListeDlg::OneRowSelected()
{
    // Row and RowSel are the two ends of the selection; they are equal when it covers a single
    // row.
    if (m_grid->Row() == m_grid->RowSel())
        return true;
    ShowNotice(GetWindow(), "auswahlBox", QMessageBox::Information, QStringLiteral("Falsche Auswahl"),
               QStringLiteral("Es muss genau eine Wiedervorlage ausgewählt werden!"));
    return false;
}

void CWiedervorlagenListeDlg::AnnounceChange()
{
    // The signal reaches this list's own slot while emit is running, so the flag must be set
    // around it. Other open lists have their own flag and do refresh.
    m_bAnnouncing = true;
    emit AppEvents().WiedervorlagenGeaendert();
    m_bAnnouncing = false;
}

void CWiedervorlagenListeDlg::OnNeu()
{
    // The id -1 asks for a new entry. The list is read again whatever the answer, but sorted by
    // due date only after 1, the value of QDialog::Accepted.
    const int answer = RunDialog(WiedervorlageDlgRequest{GetWindow(), -1, m_nKunde, m_nMode});
    if (!m_grid)
        return;
    FillGrid();
    if (answer == 1)
        SortByDueDate();
}

void CWiedervorlagenListeDlg::OnDblClick()
{
    if (m_grid->MouseRow() < 1)
        return;
    // A row without an id gives 0, since atoi returns 0 for empty text, and opens nothing.
    const int wdId = std::atoi(m_grid->TextMatrix(m_grid->Row(), kWdId));
    if (wdId < 1)
        return;
    RunDialog(WiedervorlageDlgRequest{GetWindow(), wdId, m_nKunde, m_nMode});
    if (!m_grid)
        return;
    FillGrid();
    SortByDueDate();
}

void CWiedervorlagenListeDlg::OnTelefonat()
{
    if (!RowChosen(": Wiedervorlagen"))
        return;
    RunDialog(TelefonbuchRequest{GetWindow(), std::atoi(m_grid->TextMatrix(m_nMouseRow, kPid))});
}

void CWiedervorlagenListeDlg::OnBriefFax()
{
    // The first failed check ends the method, so at most one message appears. The letter then uses
    // the selected row, not the remembered mouse row.
    if (!OneRowSelected() || !RowChosen(": Wiedervorlage"))
        return;
    const long row = m_grid->Row();
    PrepareLetter(GetWindow(),
                  {{.pid = std::atoi(m_grid->TextMatrix(row, kPid)),
                    .id = 0,
                    .fid = 0,
                    .Kdnr = m_grid->TextMatrix(row, kKundennr),
                    .Versicherungsnr = m_grid->TextMatrix(row, kVertragsnummer)}},
                  {.wdId = std::atoi(m_grid->TextMatrix(row, kWdId))});
}

void CWiedervorlagenListeDlg::OnErledigt()
{
    if (!RowChosen(": Wiedervorlage"))
        return;
    const long wdId = std::atol(m_grid->TextMatrix(m_nMouseRow, kWdId));
    short code;
    {
        // The inner block ends the database action before a message box waits for the user or the
        // list is read again. Commit runs only after a successful write, and its own result
        // replaces code, so a failed commit is treated like a failed write.
        CDbAction action(theDatabase);
        code = CWiedervorlagenListeService().MarkDone(wdId, COleDateTime::GetCurrentTime());
        if (code == kResultOk)
            code = action.Commit();
    }
    // Deleted meanwhile elsewhere: the write touched no row. The user learns so and sees the list as it
    // is now.
    if (code == kResultNoData) {
        ShowNotice(GetWindow(), "geloeschtBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
                   QStringLiteral("Die Wiedervorlage wurde inzwischen gelöscht."));
        if (!m_grid)
            return;
        FillGrid();
        SortByDueDate();
        return;
    }
    // A write that failed has been shown; nothing changed, so nobody is told.
    if (code != kResultOk)
        return;
    // An overdue entry disappears with this fill unless mode 0 is on, as it is now done; one due
    // today remains with its done date.
    FillGrid();
    SortByDueDate();
    AnnounceChange();
}

void CWiedervorlagenListeDlg::OnAlleAnzeigen()
{
    m_nMode = m_nMode == 0 ? m_nRememberedMode : 0;
    m_grid->SetRows(2);
    FillGrid();
    HideKeyColumns(m_grid);
    m_grid->SetCol(kDoneKey);
    m_grid->SetSort(CFlexGrid::SortAscending);
    m_grid->SetSortOrder(kErledigenBis, CFlexGrid::SortAscending);
    m_grid->SetSortOrder(kErledigtAm, CFlexGrid::SortNone);
}

void CWiedervorlagenListeDlg::OnEMail()
{
    // m_mapi is kept between messages, so a recipient of an earlier one would otherwise still be
    // in the list.
    m_mapi.ClearRecipients();
    if (!OneRowSelected())
        return;
    const long row = m_grid->Row();
    const CString subject = m_grid->TextMatrix(row, kStichwort);
    SWiedervorlageEmpfaenger empfaenger;
    bool loaded = false;
    // Two results: loaded tells whether the entry itself was read, code whether the whole call
    // succeeded. The checks go from the entry to its recipient to the recipient's data, so the
    // message names the first thing that is lacking.
    const short code = CWiedervorlagenListeService().LoadEmpfaenger(std::atol(m_grid->TextMatrix(row, kWdId)),
                                                                    &empfaenger, &loaded);
    QWidget* window = GetWindow();
    if (!loaded) {
        Ask(window, "ladeFehler", QMessageBox::Critical,
            QStringLiteral("Die ausgewählte Wiedervorlage konnte nicht geladen werden."), QMessageBox::Ok);
        return;
    }
    if (empfaenger.pid < 1 && empfaenger.fid < 1) {
        ShowNotice(window, "keinEmpfaenger", QMessageBox::Critical, QStringLiteral("Kein Empfänger"),
                   QStringLiteral("Es ist kein Empfänger ausgewählt oder der Empfänger konnte nicht geladen werden."));
        return;
    }
    if (code != kResultOk) {
        Ask(window, "empfaengerFehler", QMessageBox::Critical,
            QStringLiteral("Die Empfängerdaten konnten nicht geladen werden!"), QMessageBox::Ok);
        return;
    }
    const QString name = QString::fromStdString(empfaenger.name).trimmed();
    const QString address = QString::fromStdString(empfaenger.address).trimmed();
    if (!IsPlainMailAddress(address.toStdString())) {
        ShowNotice(window, "keineEmailAdresse", QMessageBox::Critical, QStringLiteral("Keine EMail-Adresse vorhanden"),
                   QStringLiteral("Der Empfänger hat keine EMail-Adresse, oder die Adresse ist ungültig. Es kann keine "
                                  "EMail geschrieben werden!"));
        return;
    }
    // The account is read again for every message: a server changed in the options since the list was
    // opened is the one used.
    if (!m_mapi.Load() || !m_mapi.Logon(window, GetMapiProfile(), GetMapiPassword())) {
        ShowNotice(window, "keinMailKonto", QMessageBox::Critical, QStringLiteral("EMail"),
                   QStringLiteral("Das E-Mail-Konto aus den Einstellungen ist nicht eingerichtet. Es kann keine "
                                  "EMail geschrieben werden!"));
        return;
    }
    // The question appears only when the recipient was refused. "Ja" goes on to the message
    // without him, "Nein" ends here.
    if (!m_mapi.AddRecipient(ToCString(name), ToCString(address)) &&
        !AskJaNein(window, "empfaengerNichtAkzeptiert", QStringLiteral("Empfänger nicht akzeptiert"),
                   QStringLiteral("Die Person ") + name +
                       QStringLiteral(" hat nicht als Empfänger eingetragen werden.\nKlicken Sie auf 'Ja', um diese "
                                      "Adresse auszulassen und mit den anderen fortzufahren, oder auf 'Nein', um "
                                      "keine EMail zu schreiben.")))
        return;
    // The subject is the keyword shown in the grid, the text is the note just read from the
    // database.
    m_mapi.SendMail(window, subject, CString(empfaenger.notiz.c_str()), true, false);
}
