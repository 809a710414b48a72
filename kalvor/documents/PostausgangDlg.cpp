#include "kalvor/documents/PostausgangDlg.h"

#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "kalvor/addresses/AdressauswahlPanel.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/shell/Placeholders.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include "dblib/SqlText.h"

#include <QDate>
#include <QDateEdit>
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

namespace {
constexpr unsigned kAppTitle = 57344; // "Kalvor"

// The last day an outgoing date may name.
const QDate kLastDay(2100, 1, 1);

std::string Lit(const CString& text)
{
    return SqlLiteral(CSQLString(text.Str()));
}

QDate ToQDate(const COleDateTime& date)
{
    if (date.GetStatus() != COleDateTime::valid)
        return QDate();
    return QDate(date.GetYear(), date.GetMonth(), date.GetDay());
}

COleDateTime FromQDate(const QDate& day)
{
    COleDateTime date;
    if (!day.isValid()) {
        date.SetStatus(COleDateTime::null);
        return date;
    }
    date.SetDateTime(day.year(), day.month(), day.day(), 0, 0, 0);
    return date;
}

void ShowMessage(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, ToQ(LoadStr(kAppTitle)), text, QMessageBox::Ok, parent);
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
    m_ausgang = new QDateEdit(this);
    m_ausgang->setObjectName("ausgang");
    m_ausgang->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_ausgang->setCalendarPopup(true);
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
    OnInitDialog();
    return exec();
}

void CPostausgangDlg::OnInitDialog()
{
    m_nRowState = m_nKdIn < 1 ? kRowStateNew : kRowStateExisting;
    // A letter goes out today or later; a stored entry may keep its own day.
    m_ausgang->setDateRange(QDate::currentDate(), kLastDay);
    m_Ausgang = COleDateTime::GetCurrentTime();
    m_kundennummer->setReadOnly(false);
    if (!m_empfaenger) {
        m_empfaenger = new CAdressauswahlPanel(m_anschrift);
        m_empfaenger->adjustSize();
        // At its own size in the frame, below the frame's caption where the style draws that lower.
        m_empfaenger->move(5, std::max(12, m_anschrift->contentsRect().top()));
        const QRect placed = m_empfaenger->geometry();
        m_anschrift->setMinimumSize(placed.right() + 6, placed.bottom() + 6);
    }
    if (m_nKdIn > 0)
        LoadPostausgang();
    if (m_nPid > 0 || m_nFid > 0)
        m_empfaenger->SelectEmpfaenger(m_nPid, m_nFid);
    if (m_nKdId > 0) {
        m_kundennummer->show();
        m_kundennummerLabel->show();
        // The entry belongs to the customer's number as it is now, whatever it was stored with.
        CResultset rows;
        if (theDatabase.Select("Kunden", "Kundennr", "KdId=" + std::to_string(m_nKdId), "", &rows) != kResultOk)
            ShowReadError(this, QStringLiteral("Kunden"));
        while (theDatabase.MoveNext(&rows))
            m_strKundennummer = theDatabase.GetString(&rows, "Kundennr", "");
    } else {
        m_kundennummer->hide();
        m_kundennummerLabel->hide();
    }
    UpdateData(false);
}

void CPostausgangDlg::UpdateData(bool save)
{
    if (save) {
        m_strKundennummer = ToCString(m_kundennummer->text().trimmed());
        m_strStichwort = ToCString(m_stichwort->text());
        m_strBemerkung = ToCString(m_bemerkung->text());
        m_Ausgang = FromQDate(m_ausgang->date());
        return;
    }
    m_kundennummer->setText(ToQ(m_strKundennummer));
    m_stichwort->setText(ToQ(m_strStichwort));
    m_bemerkung->setText(ToQ(m_strBemerkung));
    const QDate day = ToQDate(m_Ausgang);
    m_ausgang->setDate(day.isValid() ? day : QDate::currentDate());
}

void CPostausgangDlg::LoadPostausgang()
{
    CResultset rows;
    if (theDatabase.Select("Kundeninfo", "Ausgang,Stichwort,id,pid,fid,wid,Bemerkung,KundenNr",
                           "KdIn=" + std::to_string(m_nKdIn), "", &rows) != kResultOk) {
        ShowReadError(this, QStringLiteral("Kundeninfo"));
        return;
    }
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    while (theDatabase.MoveNext(&rows)) {
        m_strKundennummer = theDatabase.GetString(&rows, "KundenNr", "");
        m_nPid = static_cast<int>(theDatabase.GetLong(&rows, "pid", -1));
        m_nFid = static_cast<int>(theDatabase.GetLong(&rows, "fid", -1));
        m_nWid = static_cast<int>(theDatabase.GetLong(&rows, "wid", -1));
        m_nAdresseId = static_cast<int>(theDatabase.GetLong(&rows, "id", -1));
        m_strStichwort = theDatabase.GetString(&rows, "Stichwort", "");
        m_strBemerkung = theDatabase.GetString(&rows, "Bemerkung", "");
        const COleDateTime ausgang = theDatabase.GetDateTime(&rows, "Ausgang", none);
        if (ausgang.GetStatus() == COleDateTime::valid)
            m_Ausgang = ausgang;
        const QDate first = ToQDate(ausgang);
        m_ausgang->setDateRange(first.isValid() ? first : QDate::currentDate(), kLastDay);
    }
}

short CPostausgangDlg::InsertPostausgang()
{
    std::string columns;
    std::string values;
    const auto add = [&](const char* column, const std::string& value) {
        columns += (columns.empty() ? "" : ",") + std::string(column);
        values += (values.empty() ? "" : ",") + value;
    };
    if (!m_strKundennummer.IsEmpty())
        add("KundenNr", Lit(m_strKundennummer));
    if (m_nAdresseId > 0)
        add("id", std::to_string(m_nAdresseId));
    if (m_nPid > 0)
        add("pid", std::to_string(m_nPid));
    if (m_nFid > 0)
        add("fid", std::to_string(m_nFid));
    if (m_nWid > 0)
        add("wid", std::to_string(m_nWid));
    if (!m_strStichwort.IsEmpty())
        add("Stichwort", Lit(m_strStichwort));
    if (!m_strBemerkung.IsEmpty())
        add("Bemerkung", Lit(m_strBemerkung));
    // A day alone is no letter.
    if (columns.empty())
        return kResultOk;
    add("Ausgang", DateSqlLiteral(m_Ausgang));

    long key = -1;
    const short code = theDatabase.InsertGetId("Kundeninfo", columns, values, &key);
    if (code != kResultOk)
        return code;
    if (key < 1) {
        ShowTableError(this, kTextNewIdFailed, QStringLiteral("Kundeninfo"));
        return kResultOdbcError;
    }
    m_nKdIn = static_cast<int>(key);
    m_nRowState = kRowStateExisting;
    return kResultOk;
}

short CPostausgangDlg::UpdatePostausgang()
{
    if (m_nAdresseId <= 0) {
        ShowMessage(this, "keineAdresseBox", QMessageBox::Critical,
                    QStringLiteral("Sie haben für Ihr Anschreiben keine Adresse ausgewählt! Bitte nachholen"));
        return kResultRefused;
    }
    const auto orNone = [](int id) { return std::to_string(id > 0 ? id : -1); };
    std::string set = "id=" + std::to_string(m_nAdresseId);
    set += ",KundenNr =" + Lit(m_strKundennummer);
    set += ",pid=" + orNone(m_nPid);
    set += ",fid=" + orNone(m_nFid);
    set += ",wid=" + orNone(m_nWid);
    set += ",Stichwort=" + Lit(m_strStichwort);
    set += ",Bemerkung=" + Lit(m_strBemerkung);
    set += ",Ausgang=" + DateSqlLiteral(m_Ausgang);
    const short code = theDatabase.Update("Kundeninfo", set, "KdIn=" + std::to_string(m_nKdIn));
    if (code == kResultNoData) {
        // Deleted meanwhile at another workstation: the wrapper counts that as no failure.
        ShowTableError(this, kTextUpdateFailed, QStringLiteral("Kundeninfo"));
    }
    return code;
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
    if (m_empfaenger)
        m_empfaenger->SelectEmpfaenger(-1, -1);
}

short CPostausgangDlg::SavePostausgang()
{
    return m_nRowState == kRowStateExisting ? UpdatePostausgang() : InsertPostausgang();
}

bool CPostausgangDlg::TakeAndSave()
{
    UpdateData(true);
    // The letter goes to whom the chooser shows now, whatever the entry held before.
    m_nPid = m_empfaenger->GetPid();
    m_nFid = m_empfaenger->GetFid();
    CAdressePanel* adresse = m_empfaenger->AdressePanel();
    if (!m_empfaenger->HasEmpfaenger() || adresse->Adresse().IsEmpty()) {
        // The chooser stores no address then, so the entry has none. An update refuses that, and its
        // message must not wait inside an open transaction.
        m_nAdresseId = -1;
        return SavePostausgang() == kResultOk;
    }
    const int shown = adresse->GetAdresseId();
    const int kdIn = m_nKdIn;
    const int rowState = m_nRowState;
    {
        // The address, the recipient's link to it and the entry are stored together or not at all: an
        // entry that failed must not leave the recipient moved to another address.
        CDbAction action(theDatabase);
        if (m_empfaenger->SaveEmpfaengerAdresse() == kResultOk) {
            m_nAdresseId = m_empfaenger->GetId();
            if (SavePostausgang() == kResultOk && action.Commit() == kResultOk)
                return true;
        }
    }
    // Taken back: neither the dialog nor the chooser may keep the key of a row that is gone (nor the
    // chooser's lists a link to it), or the next save would update or store that key.
    m_nKdIn = kdIn;
    m_nRowState = rowState;
    adresse->SetAdresseId(shown);
    m_empfaenger->FillEmpfaengerListen();
    return false;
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
        const short code = theDatabase.Delete("Kundeninfo", "KdIn=" + std::to_string(m_nKdIn));
        if (code != kResultOk && code != kResultNoData)
            return;
    }
    StartNewEntry();
}

void CPostausgangDlg::OnBrief()
{
    ShowMessage(this, "nichtVerfuegbarBox", QMessageBox::Information, ToQ(kNotAvailableText));
}
