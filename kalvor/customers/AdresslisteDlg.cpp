#include "kalvor/customers/AdresslisteDlg.h"

#include "gui/DialogParts.h"
#include "gui/FlexGrid.h"
#include "gui/MarkPicture.h"
#include "gui/QtText.h"
#include "gui/ReturnWatch.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/customers/ListenDialoge.h"
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/AdresslisteService.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"
#include "kalvor/shell/WindowRegistry.h"
#include "platform/TextFormat.h"

#include <QMessageBox>
#include <QPushButton>

#include <set>
#include <string>
#include <vector>

namespace {

// One grid row as the fill builds it.
struct SRow {
    CString texts[CAdresslisteDlg::kAdresseId];
    int adresseId = 0;
    int pid = 0;
    int fid = 0;
    CString key;
};

// A company's name and address.
void SetFirma(SRow& row, const SAdresslisteFirma& firma)
{
    using D = CAdresslisteDlg;
    row.adresseId = firma.adresseId;
    row.texts[D::kFirma1] = CString(firma.firma1);
    row.texts[D::kFirma2] = CString(firma.firma2);
    row.texts[D::kStrasse] = CString(firma.strasse);
    row.texts[D::kLand] = CString(firma.land);
    row.texts[D::kOrt] = CString(firma.ort);
    row.texts[D::kPlz] = CString(firma.plz);
}

} // namespace

CAdresslisteDlg::CAdresslisteDlg(QWidget* parent)
    : CPersonenFirmenListeDlg(parent, "AdresslisteDlg", QStringLiteral("Adressliste"),
                              {{"", 6}, {"Firma1", 23}, {"Firma2", 20}, {"Anrede", 10}, {"Nachname", 18},
                               {"Vorname", 18}, {"NaZuSatz", 9}, {"Strasse", 33}, {"Land", 10}, {"Postleitzahl", 13},
                               {"Ort", 39}, {"", 3}, {"", 1}, {"", 0}, {"", 0}},
                              {kFirma1, kNachname, kVorname})
    , m_neueFirmenAdresse(new QPushButton(QStringLiteral("Neue Firmen - Adresse..."), this))
    , m_neuePrivatAdresse(new QPushButton(QStringLiteral("Neue Privat-Adresse..."), this))
    , m_adresseLoeschen(new QPushButton(QStringLiteral("Adresse löschen"), this))
    , m_briefFax(new QPushButton(QStringLiteral("Brief / Fax"), this))
{
    m_grid->SetBackColor(kUnmarkedColour);
    m_grid->SetKeyCol(kKey);
    CFlexGrid::MarkLook look;
    look.backColor = kMarkedColour;
    look.firstCol = kMark;
    look.lastCol = kOrt;
    look.picture = MarkPicture();
    look.pictureCol = kMark;
    look.pictureAlignment = CFlexGrid::AlignCenterCenter;
    m_grid->SetMarkLook(look);
    connect(m_grid, &CFlexGrid::MouseDown, this, &CAdresslisteDlg::OnMouseDownGrid);
    connect(m_grid, &CFlexGrid::Click, this, &CAdresslisteDlg::OnClickGrid);
    connect(m_grid, &CFlexGrid::DblClick, this, &CAdresslisteDlg::OnDblClickGrid);
    // Another workstation may change or delete what the list shows while it stays open: it is read again
    // when the user comes back to it.
    new CReturnWatch(this, [this] {
        if (IsInitialised())
            RefillAdressliste();
    });
    // A list read while the connection was lost holds nothing: read it again once the connection is back.
    connect(&AppEvents(), &CAppEvents::Wiederverbunden, this, [this] {
        if (IsInitialised())
            RefillAdressliste();
    });

    m_neueFirmenAdresse->setObjectName("neueFirmenAdresse");
    m_neuePrivatAdresse->setObjectName("neuePrivatAdresse");
    m_adresseLoeschen->setObjectName("adresseLoeschen");
    m_briefFax->setObjectName("briefFax");
    connect(m_neueFirmenAdresse, &QPushButton::clicked, this, &CAdresslisteDlg::OnNeueFirmenAdresse);
    connect(m_neuePrivatAdresse, &QPushButton::clicked, this, &CAdresslisteDlg::OnNeuePrivatAdresse);
    connect(m_adresseLoeschen, &QPushButton::clicked, this, &CAdresslisteDlg::OnAdresseLoeschen);
    connect(m_briefFax, &QPushButton::clicked, this, &CAdresslisteDlg::OnBriefFax);

    LayOut({nullptr, m_neueFirmenAdresse, m_neuePrivatAdresse, nullptr, m_adresseLoeschen, m_briefFax}, 1100, 640);
}

void CAdresslisteDlg::OnInitDialog()
{
    FillAdressliste();
    // The persons come sorted by surname already.
    m_nMouseCol = kNachname;
    m_grid->SetCol(kNachname);
    m_grid->SetSortOrder(kNachname, CFlexGrid::SortAscending);
    m_grid->SetSortOrder(kFirma1, CFlexGrid::SortNone);
    m_grid->SetSortOrder(kVorname, CFlexGrid::SortNone);
    SelectCurrentRow(kMark);
    m_grid->setFocus();
}

void CAdresslisteDlg::FillAdressliste()
{
    std::vector<SRow> rows;

    // A person with neither address nor company (left behind by a customer's delete, say) is listed by
    // name alone, so that he can be found and deleted here. The users of the program are persons of
    // that kind too and are not offered: when they cannot be told apart, none of these rows is shown.
    std::set<int> userPids;
    const bool usersKnown = CPersadrService().LoadUserPids(userPids) == kResultOk;

    // A failed read has been shown (unless the connection is lost, which has its own box) and leaves its
    // part of the list out. A list left empty by it says so: "no addresses" would tell the user that the
    // office has none.
    CAdresslisteService list;
    std::string failedView;
    std::string readFailure;
    const auto read = [&](short code) {
        if (!ReadSucceeded(code, failedView) && readFailure.empty())
            readFailure = TableErrorText(kTextReadFailed, ToQ(failedView)).toStdString();
    };
    std::vector<SAdresslistePerson> persons;
    read(list.Personen(persons, &failedView));
    for (const SAdresslistePerson& person : persons) {
        SRow row;
        row.texts[kNachname] = CString(person.nachname);
        row.texts[kVorname] = CString(person.vorname);
        row.texts[kNaZuSatz] = CString(person.namenszusatz);
        row.texts[kAnrede] = CString(person.anrede);
        row.adresseId = person.adresseId;
        row.fid = person.firma.fid;
        row.pid = person.pid;
        if (row.adresseId >= 1) {
            SRow own = row;
            own.texts[kStrasse] = CString(person.strasse);
            own.texts[kLand] = CString(person.land);
            own.texts[kOrt] = CString(person.ort);
            own.texts[kPlz] = CString(person.plz);
            own.key = CString("P" + IntToStr(own.pid).Str());
            rows.push_back(own);
        }
        if (row.fid > 0) {
            // The contact person's company: its name and address with his names.
            SRow firma = row;
            SetFirma(firma, person.firma);
            firma.key = CString("F" + IntToStr(firma.fid).Str() + "P" + IntToStr(firma.pid).Str());
            rows.push_back(firma);
        }
        if (row.adresseId < 1 && row.fid <= 0 && row.pid > 0 && usersKnown && !userPids.count(row.pid)) {
            SRow alone = row;
            alone.adresseId = 0;
            alone.key = CString("P" + IntToStr(alone.pid).Str());
            rows.push_back(alone);
        }
    }

    std::vector<SAdresslisteFirma> companies;
    read(list.Firmen(companies, &failedView));
    for (const SAdresslisteFirma& company : companies) {
        SRow row;
        row.pid = -1;
        row.fid = company.fid;
        SetFirma(row, company);
        row.key = CString("F" + IntToStr(row.fid).Str());
        rows.push_back(row);
    }

    // Every row is written afresh; the marks come back with the keys.
    m_nLastRow = 0;
    WriteRows(rows.size(), kMark, readFailure.empty() ? "Keine Adress-Daten vorhanden" : readFailure.c_str(),
              [this, &rows](long r, std::size_t i) {
        const SRow& row = rows[i];
        for (long col = kMark; col < kAdresseId; ++col)
            m_grid->SetTextMatrix(r, col, row.texts[col]);
        m_grid->SetTextMatrix(r, kAdresseId, IntToStr(row.adresseId));
        m_grid->SetTextMatrix(r, kPid, IntToStr(row.pid));
        m_grid->SetTextMatrix(r, kFId, IntToStr(row.fid));
        m_grid->SetTextMatrix(r, kKey, row.key);
        m_nLastRow = r;
    });
    // The keys stay in the grid for the marks and the row actions, out of sight.
    for (long col : {kAdresseId, kPid, kFId, kKey})
        m_grid->SetColWidth(col, 0);
    // A notice instead of rows stands across the shown columns: in the narrow mark column alone the reason
    // why the list is empty would be cut to its first word. The grid's first data row is its table's row 0.
    m_grid->clearSpans();
    if (m_nLastRow == 0)
        m_grid->setSpan(0, kMark, 1, kOrt - kMark + 1);
}

void CAdresslisteDlg::RefillAdressliste()
{
    FillAdressliste();
    ReapplySort();
    SelectCurrentRow(kMark);
}

void CAdresslisteDlg::ReapplySort()
{
    // A descending order is not applied again.
    for (long col : {kFirma1, kNachname, kVorname}) {
        if (m_grid->SortOrder(col) == CFlexGrid::SortAscending) {
            m_grid->SetCol(col);
            m_grid->SetSort(CFlexGrid::SortAscending);
            return;
        }
    }
}

void CAdresslisteDlg::OnMouseDownGrid(short, short, long, long)
{
    m_nMouseCol = m_grid->MouseCol();
}

void CAdresslisteDlg::OnClickGrid()
{
    // The headers sort in the grid itself; a click into the first column of an entry marks it or takes
    // the mark off.
    if (m_grid->MouseRow() < 1 || m_nMouseCol != kMark || m_nLastRow == 0)
        return;
    m_grid->ToggleMark(m_grid->Row());
    SelectCurrentRow(kMark);
}

void CAdresslisteDlg::OnDblClickGrid()
{
    if (m_grid->MouseRow() < 1)
        return;
    const long r = m_grid->RowSel();
    if (r < 1 || r > m_nLastRow)
        return;
    bool refill = false;
    const int fid = CellInt(r, kFId);
    if (IsCompanyRow(r) && fid > 0) {
        refill = OpenCompany(0, fid);
    } else {
        const int pid = CellInt(r, kPid);
        if (pid > 0)
            refill = OpenPerson(pid);
    }
    if (refill)
        RefillAdressliste();
}

void CAdresslisteDlg::OnNeueFirmenAdresse()
{
    if (OpenCompany(-1, -1))
        RefillAdressliste();
}

void CAdresslisteDlg::OnNeuePrivatAdresse()
{
    if (OpenPerson(-1))
        RefillAdressliste();
}

void CAdresslisteDlg::OnAdresseLoeschen()
{
    const long r = m_grid->RowSel();
    if (r < 1 || r > m_nLastRow)
        return;
    const bool changed = IsCompanyRow(r) ? DeleteFirma(r) : DeletePerson(r);
    if (changed)
        RefillAdressliste();
}

bool CAdresslisteDlg::DeletePerson(long row)
{
    const int pid = CellInt(row, kPid);
    const int adresseId = CellInt(row, kAdresseId);
    if (pid <= 0 && adresseId <= 0)
        return false;
    const QString name =
        (ToQ(m_grid->TextMatrix(row, kVorname)) + QLatin1Char(' ') + ToQ(m_grid->TextMatrix(row, kNachname))).trimmed();

    int kdId = 0;
    if (pid > 0) {
        std::vector<int> customers;
        CKundenService kunden;
        if (!Succeeded(kunden.KundenOfPerson(pid, &customers))) {
            // Without knowing whether he is a customer, deleting him could leave a customer without person.
            ShowReadError(this, kunden.LastFailure());
            return false;
        }
        if (!customers.empty())
            kdId = customers.front();
    }
    const QString question =
        kdId > 0 ? QStringLiteral("%1 ist Kunde. Mit der Person werden der Kunde und alle seine Verträge gelöscht.\n"
                                  "Soll die Person trotzdem gelöscht werden?")
                       .arg(name)
                 : QStringLiteral("Soll die Person %1 gelöscht werden?").arg(name);
    if (!AskDelete(question))
        return false;

    if (kdId > 0) {
        emit AppEvents().KundeLoeschen(kdId);
        // The customer list deletes him unless his window is open or a write fails, and says why. A
        // person deleted under a remaining customer would leave that customer and his contracts orphaned.
        bool stillThere = false;
        const short code = CKundenService().Exists(kdId, &stillThere);
        if (!Succeeded(code) || stillThere) {
            ShowBox("fehlerBox", ToQ(LoadStr(kTextErrorCaption)),
                    QStringLiteral("Der Kunde %1 wurde nicht gelöscht. Die Person bleibt darum erhalten.").arg(name));
            return true;
        }
    }
    if (pid > 0) {
        const short code = CPersadrService().Delete(pid);
        // A person that is still there keeps his address (the failure has been shown).
        if (code != kResultOk && code != kResultNoData)
            return true;
    }
    bool adresseGone = false;
    if (adresseId > 0) {
        // Asks first when somebody else still lives there.
        CAdressePanel carrier(this);
        carrier.DeleteAdresse(adresseId);
        SAdresse left;
        bool found = true;
        adresseGone = CAdressenService().Load(adresseId, left, &found) == kResultOk && !found;
    }
    if (kdId > 0) {
        // The customer list that deleted the customer for this delete leaves the telling to it: what went
        // is the customer, the person and, unless others still use it, the address.
        const QString text =
            adresseGone    ? QStringLiteral("Der Kunde %1 mit seinen Verträgen, die Person und ihre Adresse wurden "
                                            "gelöscht.")
            : adresseId > 0 ? QStringLiteral("Der Kunde %1 mit seinen Verträgen und die Person wurden gelöscht. Die "
                                            "Adresse bleibt erhalten, da sie noch von anderen benutzt wird.")
                            : QStringLiteral("Der Kunde %1 mit seinen Verträgen und die Person wurden gelöscht.");
        ShowBox("geloeschtBox", ToQ(LoadStr(kTextHinweisCaption)), text.arg(name));
    }
    return true;
}

bool CAdresslisteDlg::DeleteFirma(long row)
{
    const int fid = CellInt(row, kFId);
    if (fid <= 0)
        return false;
    QString name = ToQ(m_grid->TextMatrix(row, kFirma1));
    if (name.isEmpty())
        name = ToQ(m_grid->TextMatrix(row, kFirma2));
    const QString question = QStringLiteral("Soll die Firma %1 gelöscht werden?\nMit ihr werden ihre Adresse und ihre "
                                            "Ansprechpartner ohne eigene Adresse gelöscht.")
                                 .arg(name);
    if (!AskDelete(question))
        return false;
    customers::DeleteFirma(fid, CellInt(row, kAdresseId));
    return true;
}

bool CAdresslisteDlg::AskDelete(const QString& text)
{
    return AskJaNein(this, "loeschenFrage", ToQ(LoadStr(kTextAppTitle)), text, QMessageBox::No);
}

void CAdresslisteDlg::ShowBox(const char* name, const QString& caption, const QString& text)
{
    ShowNotice(this, name, QMessageBox::NoIcon, caption, text);
}

void CAdresslisteDlg::OnBriefFax()
{
    const std::vector<long> marked = m_nLastRow > 0 ? m_grid->MarkedRows() : std::vector<long>();
    if (marked.empty()) {
        ShowBox("hinweisBox", ToQ(LoadStr(kTextErrorCaption)), QStringLiteral("Es wurde keine Adresse ausgewählt !"));
        return;
    }

    BriefauswahlRequest request{this, {}};
    for (long row : marked)
        request.empfaenger.push_back({CellInt(row, kPid), IsCompanyRow(row) ? CellInt(row, kFId) : 0, CellInt(row, kAdresseId)});
    RunDialog(request);
}

bool CAdresslisteDlg::IsCompanyRow(long row) const
{
    return !m_grid->TextMatrix(row, kFirma1).IsEmpty() || !m_grid->TextMatrix(row, kFirma2).IsEmpty();
}
