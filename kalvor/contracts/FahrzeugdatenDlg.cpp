/*
 * Edits the vehicle data of an existing motor row in table KFZ_Vertrag. The constructor binds the
 * columns to members and controls; OnInitDialog then points the record at the row in m_kfzId,
 * loads it and remembers what is shown as the stored state. "OK" takes the controls, checks them
 * and saves, while "Löschen" saves cleared values and keeps the row. Both share SaveFahrzeugdaten,
 * whose result decides whether the dialog closes, and without m_kfzId neither saves anything.
 */
#include "kalvor/contracts/FahrzeugdatenDlg.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/QtText.h"
#include "kalvor/shell/EditConflictBox.h"
#include "platform/Amount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The whole numbers of the vehicle have no sign and fit the column.
constexpr double kMaxNumber = 999999999.0;

// The day "Löschen" stores in both dates.
COleDateTime ClearedDate()
{
    // Also the lower limit of Erstzulassung, so a cleared date lies inside that field's range.
    return COleDateTime(1930, 1, 1, 0, 0, 0);
}

// The length limit stops the user from typing more characters than the caller allows for the
// field.
QLineEdit* Edit(QWidget* parent, const char* name, int maxLength)
{
    QLineEdit* edit = NewEdit(parent, name);
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

// Dates start as null dates, so a dialog without a row shows them empty. The bindings made here
// refer to members and controls of this object; no data is read before OnInitDialog.
CFahrzeugdatenDlg::CFahrzeugdatenDlg(QWidget* parent)
    : CKalvorDialog(parent), m_Erstzulassung(NullDate()), m_ZulDatum(NullDate()), m_record("KFZ_Vertrag", this),
      m_kundennr(NewEdit(this, "kundennr")), m_versnummer(NewEdit(this, "versnummer")),
      m_fahrzArt(NewCombo<QComboBox>(this, "FahrzArt")), m_erstzulassung(new CDateField(this)),
      m_zulDatum(new CDateField(this)), m_ok(NewButton(this, QStringLiteral("OK"), "ok")),
      m_loeschen(NewButton(this, QStringLiteral("Löschen"), "loeschen"))
{
    setWindowTitle(QStringLiteral("Fahrzeugdaten"));
    setObjectName("FahrzeugdatenDlg");
    m_erstzulassung->setObjectName("Erstzulassung");
    m_zulDatum->setObjectName("ZulDatum");

    QStringList kinds{QStringLiteral("PKW ohne Vermietung"),     QStringLiteral("Camping-Kraftfahrzeug"),
                      QStringLiteral("Kraftrad"),                QStringLiteral("Leichtkraftrad"),
                      QStringLiteral("Leichtkraftrad - Typ 16"), QStringLiteral("Leichtkraftrad - Typ 18"),
                      QStringLiteral("Anhänger /Privatverkehr"), QStringLiteral("Wohnwagenanhänger"),
                      QStringLiteral("Kleinkraftrad"),           QStringLiteral("Leichtkraftroller"),
                      QStringLiteral("Leichtkraftroller - Typ 16"), QStringLiteral("Leichtkraftroller - Typ 18")};
    // Sorted at run time without regard to case, so a new kind can be added anywhere in the list
    // above.
    std::sort(kinds.begin(), kinds.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_fahrzArt->addItems(kinds);
    // Starts without a choice, because filling the box selects its first entry.
    m_fahrzArt->setCurrentIndex(-1);

    QLineEdit* hersteller = Edit(this, "Hersteller", 100);
    QLineEdit* schluessel = Edit(this, "Schluessel", 20);
    QLineEdit* fzeugTyp = Edit(this, "FzeugTyp", 100);
    QLineEdit* schluesselNr = Edit(this, "SchluesselNr", 20);
    // The order fixes the indices used below: 0 is KW, 1 PS, 2 ccm and 3 Kilometer_akt. Nine
    // characters match the upper limit kMaxNumber, 999999999.
    const char* numberNames[] = {"KW", "PS", "ccm", "Kilometer_akt"};
    for (int i = 0; i < 4; ++i)
        m_numbers[i] = Edit(this, numberNames[i], 9);
    QLineEdit* idenNr = Edit(this, "IdenNr", 50);
    QLineEdit* kennzAkt = Edit(this, "Kennz_akt", 100);
    auto* saison = new QCheckBox(QStringLiteral("Saison"), this);
    saison->setObjectName("Saison");
    QLineEdit* abwHalter = Edit(this, "AbwHalter", 255);
    QLineEdit* fahrleistung = Edit(this, "Fahrleistung", 50);
    QLineEdit* alterkl = Edit(this, "Alterkl", 50);

    // Only Erstzulassung gets its range with the binding. ZulDatum has a rule that depends on the
    // date last shown, so DoDataExchange checks it.
    m_record.Fields()
        .Date("Erstzulassung", m_Erstzulassung, m_erstzulassung)
        .DateRange(ClearedDate(), COleDateTime::GetCurrentTime())
        .Date("ZulDatum", m_ZulDatum, m_zulDatum)
        .Choice("FahrzArt", m_strFahrzArt, m_fahrzArt)
        .Text("Hersteller", m_strHersteller, hersteller)
        .Text("Schluessel", m_strSchluessel, schluessel)
        .Text("FzeugTyp", m_strFzeugTyp, fzeugTyp)
        .Text("SchluesselNr", m_strSchluesselNr, schluesselNr)
        .IntText("KW", m_strKW, m_numbers[0])
        .IntText("PS", m_strPS, m_numbers[1])
        .IntText("ccm", m_strCcm, m_numbers[2])
        .Text("IdenNr", m_strIdenNr, idenNr)
        .Text("Kennz_akt", m_strKennzAkt, kennzAkt)
        .Check("Saison", m_bSaison, saison)
        .Text("AbwHalter", m_strAbwHalter, abwHalter)
        .IntText("Kilometer_akt", m_strKilometerAkt, m_numbers[3])
        .Text("Fahrleistung", m_strFahrleistung, fahrleistung)
        .Text("Alterkl", m_strAlterkl, alterkl);

    QGroupBox* fahrzeug = NewGroup(this, QStringLiteral("Fahrzeugdaten"));
    CFormGrid grid = CFormGrid::On(fahrzeug);
    grid.AddColumns({{QStringLiteral("Fahrzeugart"), m_fahrzArt, 2}, {QStringLiteral("Hersteller"), hersteller, 2}});
    grid.AddColumns({{QStringLiteral("Schlüssel"), schluessel},
                     {QStringLiteral("Typ des Fahrzeugs"), fzeugTyp, 2},
                     {QStringLiteral("Schlüssel-Nr"), schluesselNr}});
    grid.AddColumns({{QStringLiteral("KW"), m_numbers[0]},
                     {QStringLiteral("PS"), m_numbers[1]},
                     {QStringLiteral("ccm"), m_numbers[2]},
                     {QStringLiteral("Fahrzeug Ident-Nr."), idenNr}});
    grid.AddColumns({{QStringLiteral("Erstzulassung"), m_erstzulassung},
                     {QStringLiteral("Zulassung auf VN"), m_zulDatum},
                     {QStringLiteral("Amtl. Kennzeichen oder Zulassungsstelle"), kennzAkt, 2}});
    grid.AddColumns({{QString(), saison}, {QStringLiteral("abweichender Halter"), abwHalter, 3}});

    QGroupBox* pkw = NewGroup(this, QStringLiteral("Zusatzangaben für PKW"));
    CFormGrid extra = CFormGrid::On(pkw);
    extra.AddColumns({{QStringLiteral("Aktueller Kilometerstand"), m_numbers[3]},
                      {QStringLiteral("jährliche Fahrleistung"), fahrleistung},
                      {QStringLiteral("Fahrzeugalter bei Zulassung ... Jahre"), alterkl}});

    auto* cancel = NewButton(this, QStringLiteral("Abbrechen"), "cancel");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(NewFieldStrip(this, {{QStringLiteral("Kundennr"), m_kundennr, 1},
                                           {QStringLiteral("Versicherungsscheinnr:"), m_versnummer, 2}}));
    layout->addWidget(fahrzeug);
    layout->addWidget(pkw);
    layout->addStretch(1);
    layout->addLayout(NewButtonRow({nullptr, m_ok, cancel, m_loeschen}));
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &CFahrzeugdatenDlg::reject);
    connect(m_loeschen, &QPushButton::clicked, this, [this] { OnLoeschen(); });
}

// Without a motor row the dialog still opens, but "OK" and "Löschen" are disabled and nothing is
// loaded. Customer and policy number are for display only.
void CFahrzeugdatenDlg::OnInitDialog()
{
    m_kundennr->setText(m_strKundennr);
    m_versnummer->setText(m_strVersnummer);
    m_kundennr->setEnabled(false);
    m_versnummer->setEnabled(false);
    m_ok->setEnabled(m_kfzId.has_value());
    m_loeschen->setEnabled(m_kfzId.has_value());
    if (m_kfzId) {
        // Key, row state and contract must be in place before the load. Marking the row as
        // existing makes a later save go to this key.
        m_record.m_nKey = *m_kfzId;
        m_record.m_nRowState = kRowStateExisting;
        m_record.m_nVtId = m_nVtId;
        m_record.m_nKdId = m_nKdId;
        LoadFahrzeugdaten();
    }
    ShowLoadedRow();
}

// Makes the values just loaded the baseline for later changes, and so has to follow each load. The
// order matters: the shown date is noted first, so the check of ZulDatum in the quiet pass finds
// it unchanged; then the controls are filled, read back and remembered.
void CFahrzeugdatenDlg::ShowLoadedRow()
{
    m_shownZulDatum = m_ZulDatum;
    UpdateData(false);
    // What the controls give back now counts as stored: only what the user changes is written.
    CDataExchange quiet(this, true, true);
    DoDataExchange(quiet);
    m_record.RememberShown();
}

void CFahrzeugdatenDlg::LoadFahrzeugdaten()
{
    m_record.LoadGroups();
}

// Returns true only when everything was stored without a conflict, which is the caller's sign to
// close. A save with conflicts returns false although SaveRow succeeded, so the dialog stays open
// with the freshly loaded row.
bool CFahrzeugdatenDlg::SaveFahrzeugdaten()
{
    if (!m_kfzId)
        return false;
    // Taken before the save, because SaveRow may turn the record into a new row and RollBackTo
    // needs the state from before that.
    const CLineRecord::SSavePoint before = m_record.SavePoint();
    if (m_record.SaveRow()) {
        if (m_record.Conflicts().Empty())
            return true;
        // What this user typed into those fields is not stored: he sees the stored row and decides.
        const SEditConflicts conflicts = m_record.Conflicts();
        // The conflicts were copied first, since the reload works on the same record. The box
        // comes last, so the stored values are already visible behind it.
        LoadFahrzeugdaten();
        ShowLoadedRow();
        ShowEditConflicts(this, conflicts);
        return false;
    }
    // A motor row that another workstation deleted has been reported; the vehicle data never make a row
    // of their own, so every later save goes to the same key again and finds it gone.
    if (m_record.IsNewRow())
        m_record.RollBackTo(before);
    return false;
}

// Fills the members and then shows them; the caller does the saving. Texts become empty, whole
// numbers "0", both dates 01.01.1930 and the season box is unchecked.
void CFahrzeugdatenDlg::ClearFahrzeugdaten()
{
    m_Erstzulassung = ClearedDate();
    m_ZulDatum = ClearedDate();
    for (QString* text : {&m_strFahrzArt, &m_strHersteller, &m_strSchluessel, &m_strFzeugTyp, &m_strSchluesselNr,
                          &m_strIdenNr, &m_strKennzAkt, &m_strAbwHalter, &m_strFahrleistung, &m_strAlterkl})
        text->clear();
    for (QString* number : {&m_strKW, &m_strPS, &m_strCcm, &m_strKilometerAkt})
        *number = QStringLiteral("0");
    m_bSaison = 0;
    UpdateData(false);
}

// Moves data between controls and members, into the members when save is true. False means that a
// check failed during the pass.
bool CFahrzeugdatenDlg::UpdateData(bool save)
{
    CDataExchange dx(this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

// The record exchanges its bound fields first, so m_ZulDatum already holds the typed date when it
// is checked below. The extra checks apply only when the controls are taken.
void CFahrzeugdatenDlg::DoDataExchange(CDataExchange& dx)
{
    m_record.ExchangeFields(dx);
    if (!dx.Saving())
        return;
    // Checks the typed text of the four whole numbers. An empty field passes, and once the pass is
    // no longer active the remaining fields are skipped, so one refusal does not bring up another.
    for (QLineEdit* edit : m_numbers) {
        const QString text = edit->text().trimmed();
        if (text.isEmpty() || !dx.Active())
            continue;
        long long number = 0;
        // Text that cannot be read as a whole number gets the message for its reason; a number
        // that was read but lies below 0 or above 999999999 gets the one naming the limits.
        const EAmountRead read = ReadWholeNumber(text.toStdString(), &number);
        if (read != EAmountRead::Ok)
            dx.Fail(edit, ToQ(AmountRefusal(read, true)));
        else if (number < 0 || number > static_cast<long long>(kMaxNumber))
            dx.Fail(edit, RangeMessage(edit, 0, kMaxNumber));
    }
    // The registration to the policyholder lies in 2003 or later, but "Löschen" stores 01.01.1930 on
    // purpose: only a date the user changes must lie in the range, or that row could never be saved again.
    const COleDateTime first(2003, 1, 1, 0, 0, 0);
    // Read anew on each pass, so the upper limit keeps up while the dialog stays open.
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // A stored 01.01.1930 that was not touched passes because it equals the shown date, whereas a
    // newly typed 31.12.2002 is refused. An empty date is not valid in this sense and passes too.
    if (dx.Active() && m_ZulDatum.GetStatus() == COleDateTime::valid && !(m_ZulDatum == m_shownZulDatum) &&
        (m_ZulDatum < first || m_ZulDatum > now))
        dx.Fail(m_zulDatum, DateRangeMessage(first, now));
}

// A failed check leaves the dialog open with the input in place. After a failed save it stays open
// as well, unless the contract itself is gone: then there is nothing left to edit and it closes as
// cancelled.
void CFahrzeugdatenDlg::OnOK()
{
    if (!m_kfzId || !UpdateData(true))
        return;
    if (SaveFahrzeugdaten())
        accept();
    else if (m_record.ContractGone())
        reject();
}

void CFahrzeugdatenDlg::OnLoeschen()
{
    if (!m_kfzId)
        return;
    // Puts the cleared values straight into the members, so the save follows without taking the
    // controls and the checks of DoDataExchange do not run.
    ClearFahrzeugdaten();
    if (SaveFahrzeugdaten())
        accept();
    else if (m_record.ContractGone())
        reject();
}
