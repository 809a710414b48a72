/*
 * Builds and runs the form for the riders that hang on a life contract. The constructor creates
 * the controls, lays them out in three group boxes and then binds them to members through
 * Fields(); the fourteen ages are bound there without a control, and DoDataExchange moves them
 * between screen and member itself. Clicks on the two BUZ kinds and leaving one of the three
 * premiums run small handlers that work on the members alone. Loading and deleting go through the
 * frame's LoadGroups and DeleteRow.
 */
#include "kalvor/personal/ZusatzVersicherungenDlg.h"

#include "gui/DataExchange.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"
#include "kalvor/domain/LineTotals.h"
#include "kalvor/domain/Totals.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace {

// The range of an end age or a duration, in years.
constexpr int kMaxYears = 999;

// The positions index m_ages, m_strAges and kAgeColumns alike, so the order here must match the
// column names there, and a new entry needs kAges raised too. The constructor also picks the group
// box by position: 0 to 5 go to the disability rider, 6 (UBfrEnde) to 11 to the accident riders,
// 12 (RisikoEnde) and 13 to the term rider.
enum EAge {
    BfrEnde, BfrDauer, BfrLstgEnde, BuzEnde, BuzDauer, BuzLstgEnde,
    UBfrEnde, UBfrDauer, UBuzEnde, UBuzDauer, UZVEnde, UZVDauer,
    RisikoEnde, RisikoDauer,
};

// An end age or a duration: a whole number from 0 to kMaxYears, or nothing. Taking keeps the member when
// the text fails its check.
void DDX_Years(CDataExchange& dx, QLineEdit* edit, QString& value)
{
    // An inactive exchange touches neither the field nor the member.
    if (!dx.Active())
        return;
    if (!dx.Saving()) {
        edit->setText(value);
        return;
    }
    // Blanks around the number are dropped, and a field holding only blanks counts as empty. Empty
    // is a valid answer here, kept as an empty string and not as 0.
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        value.clear();
        return;
    }
    bool ok = false;
    // toInt also reports failure for a number too large for an int, so such a text gets the
    // whole-number message, while 1000 or -1 parses and gets the range message. A good value is
    // written back in its plain form: "007" becomes "7".
    const int years = text.toInt(&ok);
    if (!ok)
        dx.Fail(edit, WholeNumberMessage());
    else if (years < 0 || years > kMaxYears)
        dx.Fail(edit, RangeMessage(edit, 0, kMaxYears));
    else
        value = QString::number(years);
}

// One row of a rider's grid: its caption, its end age, duration and end of benefit (each optional), and
// an amount with its caption.
void AddRiderRow(QGridLayout* grid, int row, const QString& caption, QLineEdit* ende, QLineEdit* dauer,
                 QLineEdit* lstgEnde, const QString& amountCaption = {}, QLineEdit* amount = nullptr)
{
    QWidget* parent = grid->parentWidget();
    grid->addWidget(new QLabel(caption, parent), row, 0);
    int col = 1;
    // The column moves on for a null field as well, so a row without an end of benefit leaves
    // column 3 blank and the others stay under their headings.
    for (QLineEdit* edit : {ende, dauer, lstgEnde}) {
        if (edit)
            grid->addWidget(edit, row, col);
        ++col;
    }
    // The amount's place is fixed at columns 4 to 6, whichever of the three year fields the row
    // has.
    if (amount) {
        grid->addWidget(NewLabel(parent, amountCaption, amount), row, 4);
        grid->addWidget(amount, row, 5);
        // The unit follows from the caption: "Beitrag" gets "EUR" behind the field, "jährliche
        // Rente" or "Unfallsumme" an empty label.
        grid->addWidget(new QLabel(amountCaption.startsWith(QStringLiteral("Beitrag")) ? QStringLiteral("EUR")
                                                                                         : QString(),
                                   parent),
                        row, 6);
    }
}

// Puts the headings in row 0, so a rider's rows start at 1 or below. The third heading appears
// only where lstgEnde says the group has that field; column 3 is then simply unused in the other
// groups.
QGridLayout* NewRiderGrid(QGroupBox* group, bool lstgEnde)
{
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Endalter"), group), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Dauer"), group), 0, 2);
    if (lstgEnde)
        grid->addWidget(new QLabel(QStringLiteral("Endalter Leistgs.-Dauer"), group), 0, 3);
    grid->setColumnStretch(0, 3);
    return grid;
}

} // namespace

// Each name serves twice: as the column that Fields() binds to the same position, and as the
// object name of the edit that the constructor creates for it.
const std::array<const char*, CZusatzVersicherungenDlg::kAges> CZusatzVersicherungenDlg::kAgeColumns{
    "BfrEnde", "BfrDauer", "BfrLstgEnde", "BuzEnde", "BuzDauer", "BuzLstgEnde", "UBfrEnde",
    "UBfrDauer", "UBuzEnde", "UBuzDauer", "UZVEnde", "UZVDauer", "RisikoEnde", "RisikoDauer",
};

CZusatzVersicherungenDlg::CZusatzVersicherungenDlg(QWidget* parent) : CLineDetailDlg("ZusatzVers", parent)
{
    setObjectName("ZusatzVersicherungenDlg");
    // The numbers are the insert's alone: the update leaves the stored copies as they are.
    m_bNumbersInInsertOnly = true;
    setWindowTitle(QStringLiteral("Zusatz-Versicherungen zur Lebens- / Renten- / oder Risiko-Versicherung"));

    QGroupBox* buz = NewGroup(this, QStringLiteral("Berufsunfähigkeits-Zusatzversicherung"));
    QGroupBox* ubuz = NewGroup(this, QStringLiteral("Unfall-Berufsunfähigkeits-Zusatzversicherung"));
    QGroupBox* risiko = NewGroup(this, QStringLiteral("Risiko-Zusatzversicherung"));
    // The edits are created with their group box as parent, which has to be the box whose grid
    // takes them in below.
    for (int i = 0; i < kAges; ++i) {
        QWidget* group = i < UBfrEnde ? buz : i < RisikoEnde ? ubuz : risiko;
        m_ages[i] = NewEdit(group, kAgeColumns[i]);
        m_ages[i]->setMaximumWidth(80);
    }

    m_standardBuz = NewCheck(buz, QStringLiteral("Standard BUZ"), "StandardBuz");
    m_comfortBuz = NewCheck(buz, QStringLiteral("Comfort-BUZ"), "ComfortBuz");
    QCheckBox* lstgDynamik = NewCheck(buz, QStringLiteral("mit Weiterführung der Dynamik"), "LstgDynamik");
    CNumberEdit* buzRente = NewAmount(buz, "BuzRente");
    CNumberEdit* buzBeitrag = NewAmount(buz, "BuzBeitrag");
    CNumberEdit* ubuzRente = NewAmount(ubuz, "UBuzRente");
    CNumberEdit* uzvSumme = NewAmount(ubuz, "UZVSumme");
    CNumberEdit* uzvBeitrag = NewAmount(ubuz, "UZVBeitrag");
    QLineEdit* risikoZusatz = NewEdit(risiko, "RisikoZusatz");
    CNumberEdit* risikoSumme = NewAmount(risiko, "RisikoSumme");
    CNumberEdit* risikoBeitrag = NewAmount(risiko, "RisikoBeitrag");
    CNumberEdit* gesamtBeitrag = NewAmount(this, "GesamtBeitrag");

    QGridLayout* buzGrid = NewRiderGrid(buz, true);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_standardBuz);
    kinds->addWidget(m_comfortBuz);
    kinds->addStretch(1);
    // The two kinds share row 1 across all seven columns, which is why this group's rider rows
    // begin at 2 and those of the other groups at 1.
    buzGrid->addLayout(kinds, 1, 0, 1, 7);
    AddRiderRow(buzGrid, 2, QStringLiteral("Beitragsfreiheit bei Berufsunfähigkeit (Bfr)"), m_ages[BfrEnde],
                m_ages[BfrDauer], m_ages[BfrLstgEnde]);
    // The waiver row has no amount, so its columns 4 to 6 are free for this check box.
    buzGrid->addWidget(lstgDynamik, 2, 4, 1, 3);
    AddRiderRow(buzGrid, 3, QStringLiteral("Berufsunfähigleitsrente (BUZ)"), m_ages[BuzEnde], m_ages[BuzDauer],
                m_ages[BuzLstgEnde], QStringLiteral("jährliche Rente"), buzRente);
    // A row with the premium alone: no caption and no year fields, yet the amount lines up with
    // the one above.
    AddRiderRow(buzGrid, 4, QString(), nullptr, nullptr, nullptr, QStringLiteral("Beitrag"), buzBeitrag);

    QGridLayout* ubuzGrid = NewRiderGrid(ubuz, false);
    AddRiderRow(ubuzGrid, 1, QStringLiteral("Beitragsfreiheit bei Berufsunfähigkeit (UBfr)"), m_ages[UBfrEnde],
                m_ages[UBfrDauer], nullptr);
    AddRiderRow(ubuzGrid, 2, QStringLiteral("Berufsunfähigleitsrente (UBUZ)"), m_ages[UBuzEnde], m_ages[UBuzDauer],
                nullptr, QStringLiteral("jährliche Rente"), ubuzRente);
    AddRiderRow(ubuzGrid, 3, QStringLiteral("Unfallzusatzversicherung"), m_ages[UZVEnde], m_ages[UZVDauer], nullptr,
                QStringLiteral("Unfallsumme"), uzvSumme);
    AddRiderRow(ubuzGrid, 4, QString(), nullptr, nullptr, nullptr, QStringLiteral("Beitrag"), uzvBeitrag);

    QGridLayout* risikoGrid = NewRiderGrid(risiko, false);
    AddRiderRow(risikoGrid, 1, QString(), m_ages[RisikoEnde], m_ages[RisikoDauer], nullptr,
                QStringLiteral("Summe / jährl. Rente"), risikoSumme);
    // The row was added with an empty caption, which leaves column 0 to this free text as the
    // row's description.
    risikoGrid->addWidget(risikoZusatz, 1, 0);
    AddRiderRow(risikoGrid, 2, QString(), nullptr, nullptr, nullptr, QStringLiteral("Beitrag"), risikoBeitrag);

    auto* body = new QVBoxLayout;
    body->addWidget(buz);
    body->addWidget(ubuz);
    body->addWidget(risiko);
    auto* summe = new QHBoxLayout;
    summe->addStretch(1);
    summe->addWidget(NewLabel(this, QStringLiteral("Summe"), gesamtBeitrag));
    summe->addWidget(gesamtBeitrag);
    summe->addWidget(new QLabel(QStringLiteral("EUR"), this));
    body->addLayout(summe);
    SetBody(body);

    // The ages are exchanged by DoDataExchange (whole years); the table stores them.
    Fields()
        .Groups(1, 1)
        .Check("StandardBuz", m_bStandardBuz, m_standardBuz)
        .Check("ComfortBuz", m_bComfortBuz, m_comfortBuz)
        .IntText("BfrEnde", m_strAges[BfrEnde])
        .IntText("BfrDauer", m_strAges[BfrDauer])
        .IntText("BfrLstgEnde", m_strAges[BfrLstgEnde])
        .Check("LstgDynamik", m_bLstgDynamik, lstgDynamik)
        .IntText("BuzEnde", m_strAges[BuzEnde])
        .IntText("BuzDauer", m_strAges[BuzDauer])
        .IntText("BuzLstgEnde", m_strAges[BuzLstgEnde])
        .Amount("BuzRente", m_dBuzRente, buzRente)
        .Amount("BuzBeitrag", m_dBuzBeitrag, buzBeitrag)
        .IntText("UBfrEnde", m_strAges[UBfrEnde])
        .IntText("UBfrDauer", m_strAges[UBfrDauer])
        .IntText("UBuzEnde", m_strAges[UBuzEnde])
        .IntText("UBuzDauer", m_strAges[UBuzDauer])
        .Amount("UBuzRente", m_dUBuzRente, ubuzRente)
        .IntText("UZVEnde", m_strAges[UZVEnde])
        .IntText("UZVDauer", m_strAges[UZVDauer])
        .Amount("UZVSumme", m_dUZVSumme, uzvSumme)
        .Amount("UZVBeitrag", m_dUZVBeitrag, uzvBeitrag)
        .Groups(1, 2)
        .Text("RisikoZusatz", m_strRisikoZusatz, risikoZusatz)
        .IntText("RisikoEnde", m_strAges[RisikoEnde])
        .IntText("RisikoDauer", m_strAges[RisikoDauer])
        .Amount("RisikoSumme", m_dRisikoSumme, risikoSumme).NoRange()
        .Amount("RisikoBeitrag", m_dRisikoBeitrag, risikoBeitrag)
        .Amount("GesamtBeitrag", m_dBeitrag, gesamtBeitrag).Derived();

    // The two handlers are tied to clicks on the boxes, so each needs to clear only the other
    // kind's member.
    OnClickChange(m_standardBuz, [this] { OnStandardBuz(); });
    OnClickChange(m_comfortBuz, [this] { OnComfortBuz(); });
    // Only these three premiums feed the total; editing an annuity or a sum insured does not
    // recompute it.
    for (QLineEdit* premium : {static_cast<QLineEdit*>(buzBeitrag), static_cast<QLineEdit*>(uzvBeitrag),
                               static_cast<QLineEdit*>(risikoBeitrag)})
        OnLeaveChange(premium, [this] { CalcGesamtBeitrag(); });
}

// The base class exchanges the bound fields first, then the loop handles the ages in both
// directions. Without the loop the ages would neither be shown nor taken, since their bindings
// name no control.
void CZusatzVersicherungenDlg::DoDataExchange(CDataExchange& dx)
{
    CLineDetailDlg::DoDataExchange(dx);
    for (int i = 0; i < kAges; ++i)
        DDX_Years(dx, m_ages[i], m_strAges[i]);
}

void CZusatzVersicherungenDlg::InitNewRow()
{
    // A new row shows every end age and duration as 0, and stores them so unless the user empties one.
    for (QString& years : m_strAges)
        years = QStringLiteral("0");
    // The riders' total is their own: nothing handed in counts for a new row.
    m_dBeitrag = 0.0;
}

// The arguments go in the order accident, term, disability. With 10.00, 20.50 and 5.25 in the
// members the total is 35.75, and it replaces whatever was typed into the total before.
void CZusatzVersicherungenDlg::CalcGesamtBeitrag()
{
    // Runs inside Change(): the members are taken before and shown after.
    m_dBeitrag = ZusatzGesamtbeitrag(m_dUZVBeitrag, m_dRisikoBeitrag, m_dBuzBeitrag);
}

void CZusatzVersicherungenDlg::LoadZusatzVers()
{
    LoadGroups();
}

void CZusatzVersicherungenDlg::HoldAsStored()
{
    // The total is stored in cents, as the life dialog takes it over.
    m_dBeitrag = CentAmount(m_dBeitrag);
}

// The flag is set from each attempt's result, so after a failed delete Deleted() answers false,
// and the code goes back to the caller unchanged.
short CZusatzVersicherungenDlg::DeleteZusatzVers()
{
    const short code = DeleteRow();
    m_bDeleted = code == kResultOk;
    return code;
}

// Clears the other kind and leaves its own member as the click set it: ticking this box gives 1
// and 0, and unticking it leaves both at 0, a row with neither kind.
void CZusatzVersicherungenDlg::OnStandardBuz()
{
    m_bComfortBuz = 0;
}

// Mirror of OnStandardBuz; the two must stay a pair, or both kinds could be stored as chosen.
void CZusatzVersicherungenDlg::OnComfortBuz()
{
    m_bStandardBuz = 0;
}
