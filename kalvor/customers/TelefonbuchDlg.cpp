/*
 * Merges persons, the companies they are contacts of and separately read companies into one phone
 * grid, finds the requested entry and writes mail to the selected rows. FillTelefonbuch collects
 * SPhoneRow records and writes each with its pid, fid and kind in key columns. Later steps read
 * these keys back from the grid, because sorting moves rows away from the order they were
 * collected in. For the same reason OnInitDialog fills and sorts before it locates a row. The mail
 * session that SetUpMail opens is kept until the destructor.
 */
#include "kalvor/customers/TelefonbuchDlg.h"

#include "gui/DialogParts.h"
#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "kalvor/data/TelefonbuchService.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "platform/TextFormat.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A grid row before it is written. texts is indexed by the column constants, so every text column
// must have a number below kPid. kind is "P" for a person and "F" for a company.
struct SPhoneRow {
    CString texts[CTelefonbuchDlg::kPid];
    int pid = 0;
    int fid = 0;
    const char* kind = "P";
};

} // namespace

// The last three captions are empty and have width 0: they belong to the key columns, which the
// code reads but the user has no need to see.
CTelefonbuchDlg::CTelefonbuchDlg(QWidget* parent)
    : CPersonenFirmenListeDlg(parent, "TelefonbuchDlg", QStringLiteral("Telefonbuch Personen"),
                              {{"Nachname", 18}, {"Vorname", 18}, {"NaZuSatz", 9}, {"Tel. Privat", 26},
                               {"Tel. Gesch.", 26}, {"Fax", 26}, {"Handy", 21}, {"email", 31}, {"", 0}, {"", 0},
                               {"", 0}},
                              {kNachname, kVorname})
    , m_email(new QPushButton(QStringLiteral("EMail"), this))
    , m_mailHinweis(new QLabel(this))
{
    connect(m_grid, &CFlexGrid::DblClick, this, &CTelefonbuchDlg::OnDblClickGrid);

    m_email->setObjectName("email");
    // Stays disabled until SetUpMail has logged on.
    m_email->setEnabled(false);
    m_mailHinweis->setObjectName("mailHinweis");
    connect(m_email, &QPushButton::clicked, this, &CTelefonbuchDlg::OnEMail);

    LayOut({nullptr, m_mailHinweis, m_email}, 1000, 620);
}

CTelefonbuchDlg::~CTelefonbuchDlg()
{
    // With mail switched off in the settings, SetUpMail loads nothing, so there is nothing to
    // release. Otherwise the session is ended before what it runs on is unloaded.
    if (theSettings.MAPI.Enable != 0) {
        m_mapi.Logoff();
        m_mapi.Unload();
    }
}

void CTelefonbuchDlg::FillTelefonbuch()
{
    std::vector<SPhoneRow> rows;
    CTelefonbuchService book;
    std::string failedView;
    std::vector<STelefonbuchPerson> persons;
    // failedView is passed by reference, so ReadSucceeded sees the name that Personen wrote,
    // whatever the order in which the arguments are evaluated.
    const bool personsRead = ReadSucceeded(book.Personen(persons, &failedView), failedView);
    for (const STelefonbuchPerson& person : persons) {
        SPhoneRow row;
        row.texts[kEmail] = CString(person.email);
        row.texts[kFax] = CString(person.fax);
        row.texts[kHandy] = CString(person.handy);
        row.texts[kNachname] = CString(person.nachname);
        row.texts[kVorname] = CString(person.vorname);
        row.texts[kNaZuSatz] = CString(person.namenszusatz);
        row.texts[kTelPrivat] = CString(person.telefonPriv);
        row.texts[kTelGesch] = CString(person.telefonGesch);
        row.pid = person.pid;
        row.fid = person.firma.fid;
        const CString firmenTel(person.firma.telefon);
        const CString firmenFax(person.firma.fax);
        const CString firmenEmail(person.firma.email);
        // Each of the three fields falls back to the company's value on its own: a person with a
        // fax number but no business phone keeps his fax and shows the company's phone. This has
        // to happen before the row is copied into rows.
        if (row.texts[kTelGesch].IsEmpty())
            row.texts[kTelGesch] = firmenTel;
        if (row.texts[kFax].IsEmpty())
            row.texts[kFax] = firmenFax;
        if (row.texts[kEmail].IsEmpty())
            row.texts[kEmail] = firmenEmail;
        rows.push_back(row);

        if (!person.firma.firma1.empty()) {
            // The contact person's company, with his pid and its FId.
            SPhoneRow firma;
            // This row has the same pid as the person's row before it, so only kind tells the two
            // apart in a search by pid.
            firma.kind = "F";
            firma.pid = row.pid;
            firma.fid = row.fid;
            firma.texts[kNachname] = CString(person.firma.firma1);
            firma.texts[kVorname] = CString(person.firma.firma2);
            firma.texts[kTelGesch] = firmenTel;
            firma.texts[kFax] = firmenFax;
            firma.texts[kEmail] = firmenEmail;
            rows.push_back(firma);
        }
    }

    // Without the persons the companies are left out too: an empty book, and the reason shown.
    if (personsRead) {
        std::vector<STelefonbuchFirma> companies;
        // The result is not needed: a failed read has been shown by now, and the persons collected
        // above are still written.
        ReadSucceeded(book.Firmen(companies, &failedView), failedView);
        for (const STelefonbuchFirma& company : companies) {
            SPhoneRow row;
            row.kind = "F";
            // Marks a company that was not brought in by a contact person. LocateEntry finds such
            // a row when the dialog's own pid is -1 and no company is requested.
            row.pid = -1;
            row.texts[kNachname] = CString(company.firma1);
            row.texts[kVorname] = CString(company.firma2);
            row.texts[kEmail] = CString(company.email);
            row.texts[kTelPrivat] = CString(company.telefon);
            row.texts[kFax] = CString(company.fax);
            row.fid = company.fid;
            rows.push_back(row);
        }
    }

    // The lambda runs only inside WriteRows, so it may hold rows by reference. It is not called
    // for the notice row, whose kind cell therefore stays empty; the other methods recognise the
    // notice by that.
    WriteRows(rows.size(), kNachname, "Keine Daten vorhanden", [this, &rows](long r, std::size_t i) {
        const SPhoneRow& row = rows[i];
        for (long col = kNachname; col < kPid; ++col)
            m_grid->SetTextMatrix(r, col, row.texts[col]);
        m_grid->SetTextMatrix(r, kPid, IntToStr(row.pid));
        m_grid->SetTextMatrix(r, kFId, IntToStr(row.fid));
        m_grid->SetTextMatrix(r, kKind, CString(row.kind));
    });
}

void CTelefonbuchDlg::OnInitDialog()
{
    FillTelefonbuch();
    SortByNachname();

    // Row 0 is the header, so 0 can stand for "not found".
    const long located = LocateEntry();
    if (located > 0) {
        m_grid->SetRow(located);
    } else {
        // Row 1 exists even in an empty book, where it holds the notice. The box below appears
        // only when the caller asked for an entry; without a request, finding nothing is no news.
        m_grid->SetRow(1);
        if (pid > 0 || FId > 0) {
            ShowNotice(this, "hinweisBox", QMessageBox::NoIcon, ToQ(LoadStr(kTextHinweisCaption)),
                       ToQ(LoadStr(kTextTelefonbuchLeer)));
        }
    }
    SelectCurrentRow(kNachname);
    // The model counts rows without the header, the grid counts the header as row 0: grid row 5 is
    // model row 4.
    m_grid->scrollTo(m_grid->model()->index(static_cast<int>(m_grid->Row() - 1), 0));
    SetUpMail();
}

long CTelefonbuchDlg::LocateEntry() const
{
    // A person by his own row; a company by its row (the first, when several contact persons bring it);
    // nothing requested: the first company without contact persons.
    const bool company = pid <= 0 && FId > 0;
    for (long r = 1; r < m_grid->Rows(); ++r) {
        const CString kind = m_grid->TextMatrix(r, kKind);
        if (kind.IsEmpty())
            continue;
        // A pid above 0 takes precedence over FId. With pid 7 and FId 3 the search looks for 7 in
        // kPid on a "P" row and passes over the company row that carries the same pid. With only
        // FId 3 it takes the first "F" row whose kFId is 3.
        if (company) {
            if (kind == CString("F") && m_grid->TextMatrix(r, kFId) == IntToStr(FId))
                return r;
        } else if (m_grid->TextMatrix(r, kPid) == IntToStr(pid) && (pid <= 0 || kind == CString("P"))) {
            return r;
        }
    }
    return 0;
}

void CTelefonbuchDlg::SortByNachname()
{
    // Clears the sort mark on the first name too, so that an earlier click on that header does not
    // linger. SetSort takes no column, which is why SetCol has to name it first.
    m_grid->SetSortOrder(kNachname, CFlexGrid::SortAscending);
    m_grid->SetSortOrder(kVorname, CFlexGrid::SortNone);
    m_grid->SetCol(kNachname);
    m_grid->SetSort(CFlexGrid::SortAscending);
}

void CTelefonbuchDlg::SetUpMail()
{
    // The steps depend on each other, so the chain stops at the first one that fails and keeps its
    // reason. An empty reason means that the logon succeeded, and only then is the button enabled.
    QString why;
    if (theSettings.MAPI.Enable == 0)
        why = QStringLiteral("E-Mail ist in den Einstellungen ausgeschaltet.");
    else if (!m_mapi.Load())
        why = QStringLiteral("E-Mail ist auf diesem Computer nicht eingerichtet.");
    else if (!m_mapi.Logon(this, GetMapiProfile(), GetMapiPassword()))
        why = QStringLiteral("Die Anmeldung für den E-Mail-Versand ist fehlgeschlagen.");
    m_email->setEnabled(why.isEmpty());
    m_email->setToolTip(why);
    m_mailHinweis->setText(why);
    m_mailHinweis->setVisible(!why.isEmpty());
}

void CTelefonbuchDlg::OnDblClickGrid()
{
    // A double click on the header is no request to open the selected row.
    if (m_grid->MouseRow() < 1)
        return;
    const long r = m_grid->RowSel();
    if (r < 1 || m_grid->TextMatrix(r, kKind).IsEmpty())
        return;
    const int rowPid = CellInt(r, kPid);
    const int rowFid = CellInt(r, kFId);
    bool refill = false;
    // Rows of contact persons carry their company: they open the company.
    if (rowFid < 1) {
        // A row with neither key above 0 opens nothing and causes no new read.
        if (rowPid > 0)
            refill = OpenPerson(rowPid);
    } else {
        refill = OpenCompany(-1, rowFid);
    }
    if (refill)
        FillTelefonbuch();
    // Runs without a refill as well, so the list returns to its order by surname even after the
    // user sorted it by first name.
    SortByNachname();
    SelectCurrentRow(kNachname);
}

void CTelefonbuchDlg::OnEMail()
{
    // m_mapi lives as long as the dialog, so recipients of an earlier mail have to go first.
    m_mapi.ClearRecipients();
    // Row and RowSel are the two ends of the selection in either order: Row 6 and RowSel 3 give
    // first 3 and last 6. The loop below starts at 1 at the earliest, which leaves out the header.
    const long first = std::min(m_grid->Row(), m_grid->RowSel());
    const long last = std::max(m_grid->Row(), m_grid->RowSel());
    for (long r = std::max(first, 1L); r <= last && r < m_grid->Rows(); ++r) {
        if (m_grid->TextMatrix(r, kKind).IsEmpty())
            continue; // "Keine Daten vorhanden"
        const QString nachname = ToQ(m_grid->TextMatrix(r, kNachname));
        const QString vorname = ToQ(m_grid->TextMatrix(r, kVorname));
        const QString zusatz = ToQ(m_grid->TextMatrix(r, kNaZuSatz));
        const QString address = ToQ(m_grid->TextMatrix(r, kEmail)).trimmed();
        QString name;
        // Each part brings its own separator, and the trim at the end removes the leading blank:
        // "Dr.", "Muster" and "Eva" become "Dr. Muster, Eva".
        if (!zusatz.isEmpty())
            name += QLatin1Char(' ') + zusatz;
        if (!nachname.isEmpty())
            name += QLatin1Char(' ') + nachname;
        if (!vorname.isEmpty())
            name += QStringLiteral(", ") + vorname;
        name = name.trimmed();

        const QString choice = QStringLiteral("\nKlicken Sie auf 'Ja', um diese Adresse auszulassen und mit den "
                                              "anderen fortzufahren, oder auf 'Nein', um keine EMail zu schreiben.");
        // This tests only for some text with an @ in it; AddRecipient can still refuse the
        // address.
        if (!address.isEmpty() && address.contains(QLatin1Char('@'))) {
            // The question comes up only when AddRecipient fails. Answering "Nein" returns before
            // SendMail, so no mail is written even for the recipients already added.
            if (!m_mapi.AddRecipient(ToCString(name), ToCString(address)) &&
                !AskSkip("empfaengerNichtAkzeptiert", QStringLiteral("Empfänger nicht akzeptiert"),
                         QStringLiteral("Die Person ") + name + QStringLiteral(" hat nicht als Empfänger eingetragen werden.") +
                             choice))
                return;
        } else if (!AskSkip("fehlendeEmailAdresse", QStringLiteral("Fehlende oder ungültige EMail-Adresse"),
                            QStringLiteral("Die Person ") + name +
                                QStringLiteral(" hat keine oder keine gültige EMail-Adresse.") + choice)) {
            return;
        }
    }
    // Reached once each selected entry has been added or skipped with the user's consent.
    m_mapi.SendMail(this, CString(), CString(), true, false);
}

bool CTelefonbuchDlg::AskSkip(const char* name, const QString& caption, const QString& text)
{
    // True means that the user leaves this entry out, and the loop in OnEMail goes on with the
    // next row.
    return AskJaNein(this, name, caption, text);
}
