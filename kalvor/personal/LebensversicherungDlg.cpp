/*
 * Edits a life contract kept in two rows: the Leben row bound here and the row of a tariff panel
 * chosen by m_nLebenVariante. FromLifeRequest has to run before the dialog opens, because
 * OnInitDialog builds the panel from that value. The total premium is formed from the riders'
 * premium and the panel's; m_dPanelBeitrag keeps the panel's share as loaded or stored, while the
 * field may already show another. OnOK saves both rows in one database action or neither. The
 * buttons to the three sub-dialogs go through SaveLebenFirst, which saves the Leben row alone.
 */
#include "kalvor/personal/LebensversicherungDlg.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/LebenService.h"
#include "kalvor/domain/LineTotals.h"
#include "kalvor/domain/Totals.h"
#include "kalvor/personal/LifePanels.h"
#include "kalvor/personal/LifeSubDialogs.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The date a "Nein" gives to its answer's date.
COleDateTime NoAnswerDate()
{
    // A fixed date and not null: it tells a question answered with "Nein" from one not answered
    // yet, whose date the constructor sets to null.
    return COleDateTime(1970, 1, 1, 0, 0, 0);
}

} // namespace

CLebensversicherungDlg::CLebensversicherungDlg(QWidget* parent)
    : CLineDetailDlg("Leben", parent), m_ZuschlagWann(NullDate()), m_AblehnungWann(NullDate())
{
    setObjectName("LebensversicherungDlg");
    setWindowTitle(QStringLiteral("Lebens-Versicherung"));
    SetPremiumLine(true);

    // The previous insurances of the insured person.
    QGroupBox* vorVersicherung = NewGroup(this, QStringLiteral("Vorversicherung"));
    m_vorVersJa = NewCheck(vorVersicherung, QStringLiteral("Ja"), "vorVersJa");
    m_vorVersNein = NewCheck(vorVersicherung, QStringLiteral("Nein"), "vorVersNein");
    m_vorVersGesell = NewEdit(vorVersicherung, "vorVersGesell");
    m_vorVersSumme = NewAmount(vorVersicherung, "vorVersSumme");
    m_zuschlagJa = NewCheck(vorVersicherung, QStringLiteral("Ja"), "zuschlagJa");
    m_zuschlagNein = NewCheck(vorVersicherung, QStringLiteral("Nein"), "zuschlagNein");
    m_zuschlagGesell = NewEdit(vorVersicherung, "zuschlagGesell");
    m_zuschlagWann = NewDateField(vorVersicherung, "zuschlagWann");
    m_zuschlagGrund = NewEdit(vorVersicherung, "zuschlagGrund");
    m_ablehnungJa = NewCheck(vorVersicherung, QStringLiteral("Ja"), "ablehnungJa");
    m_ablehnungNein = NewCheck(vorVersicherung, QStringLiteral("Nein"), "ablehnungNein");
    m_ablehnungGesell = NewEdit(vorVersicherung, "ablehnungGesell");
    m_ablehnungWann = NewDateField(vorVersicherung, "ablehnungWann");
    m_ablehnungGrund = NewEdit(vorVersicherung, "ablehnungGrund");
    auto* previous = new QGridLayout(vorVersicherung);
    // Shared by reference with the two helpers below. addQuestion moves it on, addDetail does not,
    // so that two details can stand side by side; the caller then steps to the next row.
    int row = 0;
    auto addQuestion = [&](const QString& question, QCheckBox* ja, QCheckBox* nein) {
        previous->addWidget(new QLabel(question, vorVersicherung), row, 0, 1, 2);
        previous->addWidget(ja, row, 2);
        previous->addWidget(nein, row, 3);
        ++row;
    };
    // The caption takes the given column and the field starts in the next: column 0 with span 3
    // lets a "Grund" field run over columns 1 to 3.
    auto addDetail = [&](const QString& caption, QWidget* field, int column, int span = 1) {
        previous->addWidget(NewLabel(vorVersicherung, caption, field), row, column);
        previous->addWidget(field, row, column + 1, 1, span);
    };
    addQuestion(QStringLiteral("Gibt oder gab es Lebensversicherung:"), m_vorVersJa, m_vorVersNein);
    addDetail(QStringLiteral("Gesellschaft"), m_vorVersGesell, 0);
    addDetail(QStringLiteral("Vers.-Summe / mtl. Rente"), m_vorVersSumme, 2);
    previous->addWidget(new QLabel(QStringLiteral("EUR"), vorVersicherung), row++, 4);
    addQuestion(QStringLiteral("Hat der Versicherer Zuschläge gefordert?"), m_zuschlagJa, m_zuschlagNein);
    addDetail(QStringLiteral("Gesellschaft"), m_zuschlagGesell, 0);
    addDetail(QStringLiteral("Wann"), m_zuschlagWann, 2);
    ++row;
    addDetail(QStringLiteral("Grund"), m_zuschlagGrund, 0, 3);
    ++row;
    addQuestion(QStringLiteral("Wurden Anträge abgelehnt ?"), m_ablehnungJa, m_ablehnungNein);
    addDetail(QStringLiteral("Gesellschaft"), m_ablehnungGesell, 0);
    addDetail(QStringLiteral("Wann"), m_ablehnungWann, 2);
    ++row;
    addDetail(QStringLiteral("Grund"), m_ablehnungGrund, 0, 3);
    previous->setColumnStretch(1, 2);
    previous->setColumnStretch(3, 1);

    // The tariff details of the contract's kind: its panel comes with the opening.
    m_vertragsdaten = NewGroup(this, QStringLiteral("Vertragsdaten"), "vertragsdaten");
    // The layout is set now, still empty, because CreatePanel adds the panel to it. The variant
    // that decides on the panel arrives only with FromLifeRequest.
    new QVBoxLayout(m_vertragsdaten);

    // The contract's features, beneficiaries and premiums.
    QGroupBox* besonderheiten = NewGroup(this, QStringLiteral("Besonderheiten"));
    m_aPerson = NewCheck(besonderheiten, QStringLiteral("Antragsteller ist Versicherte Person"), "aPerson");
    m_mitversichertePerson =
        NewButton(besonderheiten, QStringLiteral("Zusatz zur versicherten Person"), "mitversichertePerson");
    m_fond = NewCheck(besonderheiten, QStringLiteral("Fondgebundene Versicherung"), "fond");
    m_portfolio = NewButton(besonderheiten, QStringLiteral("Zusammenstellung des Portoflios"), "portfolio");
    m_zusatz = NewCheck(besonderheiten, QStringLiteral("Zusatz-Versicherungen"), "zusatz");
    m_zusatzVersicherungen =
        NewButton(besonderheiten, QStringLiteral("Zusatz-Versicherungen"), "zusatzVersicherungen");
    m_dynamik = NewCheck(besonderheiten, QStringLiteral("Planmäßige Erhöhung"), "dynamik");
    m_dynHoehe = NewEdit(besonderheiten, "dynHoehe");
    // The choice is bound to a string member, not to a position, so the wording of an entry is
    // data: altering it alters the value that stands for this choice. The same holds for the two
    // lists below.
    m_ueberschuss = NewChoiceList(besonderheiten, "ueberschuss",
                            {QStringLiteral(" "), QStringLiteral("Beitragsverrechnung"), QStringLiteral("Bonusrente"),
                             QStringLiteral("Invest-Bonus"), QStringLiteral("Todesfallbonus"),
                             QStringLiteral("verzinsliche Ansammlung")});
    m_bezugLeben = NewChoiceList(besonderheiten, "bezugLeben",
                           {QStringLiteral(" "), QStringLiteral("hauptversicherte Person"),
                            QStringLiteral("Sonstige Vereinbarung"), QStringLiteral("Versicherungsnehmer")});
    m_bezugTod = NewChoiceList(besonderheiten, "bezugTod",
                         {QStringLiteral(" "), QStringLiteral("Ehepartner der haupversicherten Person"),
                          QStringLiteral("mitversicherte(s) Person / Kind "), QStringLiteral("Sonstige Vereinbarung"),
                          QStringLiteral("Versicherungsnehmer")});
    m_beitragZusatz = NewAmount(besonderheiten, "beitragZusatz");
    m_gesamtBeitrag = NewAmount(besonderheiten, "gesamtBeitrag");
    // Read-only, since it is worked out from the riders' and the panel's premium and the next
    // recalculation would overwrite a typed value.
    m_gesamtBeitrag->setReadOnly(true);
    auto* features = new QGridLayout(besonderheiten);
    // The counter serves the second grid too and starts again at 0. The helpers of the first grid
    // still refer to it, so they must not be used from here on.
    row = 0;
    auto addFeature = [&](QCheckBox* box, QWidget* beside) {
        features->addWidget(box, row, 0, 1, 2);
        features->addWidget(beside, row, 2, 1, 2);
        ++row;
    };
    addFeature(m_aPerson, m_mitversichertePerson);
    addFeature(m_fond, m_portfolio);
    addFeature(m_zusatz, m_zusatzVersicherungen);
    auto* increase = new QHBoxLayout;
    increase->addWidget(NewLabel(besonderheiten, QStringLiteral("um"), m_dynHoehe));
    increase->addWidget(m_dynHoehe);
    increase->addWidget(new QLabel(QStringLiteral("% "), besonderheiten));
    features->addWidget(m_dynamik, row, 0, 1, 2);
    features->addLayout(increase, row++, 2, 1, 2);
    auto addLine = [&](const QString& caption, QWidget* field, const QString& unit = QString()) {
        features->addWidget(NewLabel(besonderheiten, caption, field), row, 0, 1, 2);
        features->addWidget(field, row, 2);
        if (!unit.isEmpty())
            features->addWidget(new QLabel(unit, besonderheiten), row, 3);
        ++row;
    };
    addLine(QStringLiteral("Verwendung der Überschußanteile"), m_ueberschuss);
    addLine(QStringLiteral("Bezugsberechtigung im Erlebensfall"), m_bezugLeben);
    addLine(QStringLiteral("Bezugsberechtigung bei Tod"), m_bezugTod);
    addLine(QStringLiteral("Beitrag Zusatzversicherung"), m_beitragZusatz, QStringLiteral("EUR"));
    addLine(QStringLiteral("Gesamt Beitrag"), m_gesamtBeitrag, QStringLiteral("EUR"));
    // The counter now stands one past the last line; giving that empty row the stretch keeps the
    // lines together at the top when the window grows.
    features->setRowStretch(row, 1);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(vorVersicherung);
    left->addWidget(m_vertragsdaten, 1);
    body->addLayout(left, 3);
    body->addWidget(besonderheiten, 2);
    SetBody(body);

    const COleDateTime first(1900, 1, 1, 0, 0, 0);
    const COleDateTime last(2100, 1, 1, 0, 0, 0);
    // A Groups call holds for the columns after it until the next one. The two premium columns
    // share update group 3 with the answers on refused applications, so the total and the riders'
    // part of it are not written in different groups.
    Fields()
        .Groups(1, 1)
        .Check("APerson", m_bAPerson, m_aPerson).InInsert()
        .Choice("BezugLeben", m_strBezugLeben, m_bezugLeben)
        .Choice("BezugTod", m_strBezugTod, m_bezugTod)
        .Choice("Ueberschuss", m_strUeberschuss, m_ueberschuss)
        .Check("Fond", m_bFond, m_fond)
        .Check("Zusatz", m_bZusatz, m_zusatz)
        .Check("Dynamik", m_bDynamik, m_dynamik)
        .Int("DynHoehe", m_nDynHoehe, m_dynHoehe)
        .Groups(2, 2)
        .Check("VorVersJa", m_bVorVersJa, m_vorVersJa)
        .Check("VorVersNein", m_bVorVersNein, m_vorVersNein)
        .Text("VorVersGesell", m_strVorVersGesell, m_vorVersGesell)
        .Amount("VorVersSumme", m_dVorVersSumme, m_vorVersSumme)
        .Check("ZuschlagJa", m_bZuschlagJa, m_zuschlagJa)
        .Check("ZuschlagNein", m_bZuschlagNein, m_zuschlagNein)
        .Text("ZuschlagGrund", m_strZuschlagGrund, m_zuschlagGrund)
        .Text("ZuschlagGesell", m_strZuschlagGesell, m_zuschlagGesell)
        .Date("ZuschlagWann", m_ZuschlagWann, m_zuschlagWann).DateRange(first, last)
        .Groups(2, 3)
        .Check("AblehnungJa", m_bAblehnungJa, m_ablehnungJa)
        .Check("AblehnungNein", m_bAblehnungNein, m_ablehnungNein)
        .Text("AblehnungGrund", m_strAblehnungGrund, m_ablehnungGrund)
        .Text("AblehnungGesell", m_strAblehnungGesell, m_ablehnungGesell)
        .Date("AblehnungWann", m_AblehnungWann, m_ablehnungWann).DateRange(first, last)
        // The total is formed, never typed: no range to hold the save up with, and no conflict to name.
        .Amount("GesamtBeitrag", m_dBeitrag, m_gesamtBeitrag).NoRange().Derived()
        .Amount("BeitragZusatz", m_dBeitragZusatz, m_beitragZusatz);

    // Each question hands over a function that empties its details for a "Nein". It works on the
    // members, so the company and sum of an earlier "Ja" do not stay behind in the row.
    AnswerPair(m_vorVersJa, m_bVorVersJa, m_vorVersNein, m_bVorVersNein, [this] {
        m_strVorVersGesell.clear();
        m_dVorVersSumme = 0.0;
    });
    AnswerPair(m_zuschlagJa, m_bZuschlagJa, m_zuschlagNein, m_bZuschlagNein, [this] {
        m_strZuschlagGesell.clear();
        m_strZuschlagGrund.clear();
        m_ZuschlagWann = NoAnswerDate();
    });
    AnswerPair(m_ablehnungJa, m_bAblehnungJa, m_ablehnungNein, m_bAblehnungNein, [this] {
        m_strAblehnungGesell.clear();
        m_strAblehnungGrund.clear();
        m_AblehnungWann = NoAnswerDate();
    });
    OnLeaveChange(m_beitragZusatz, [this] { CalcGesamtBeitrag(); });
    // textEdited comes with typing but not with setText, so the total follows each keystroke,
    // while filling the field from the program does not set it off. The handler above settles the
    // member m_dBeitrag, this one only the text shown.
    connect(m_beitragZusatz, &QLineEdit::textEdited, this, [this] { ShowTypedTotal(); });
    connect(m_mitversichertePerson, &QPushButton::clicked, this, [this] { OnMitversichertePerson(); });
    connect(m_zusatzVersicherungen, &QPushButton::clicked, this, [this] { OnZusatzVersicherungen(); });
    connect(m_portfolio, &QPushButton::clicked, this, [this] { OnPortfolio(); });
}

CLebensversicherungDlg::~CLebensversicherungDlg() = default;

void CLebensversicherungDlg::FromLifeRequest(const SLineDetailsRequest& request)
{
    FromRequest(request);
    // CreatePanel picks the panel by this value when the dialog opens.
    m_nLebenVariante = request.lebenVariante;
    // The life line forms its premium itself.
    m_dBeitrag = 0.0;
}

void CLebensversicherungDlg::CreatePanel()
{
    // The values 1, 2 and 3 pick the panel class and with it the table of the second row. With
    // another value no panel is made; this is why the methods below test m_panel and count 0 for
    // its premium without one.
    switch (m_nLebenVariante) {
    case 1:
        m_panel = new CKapitalPanel(m_vertragsdaten);
        break;
    case 2:
        m_panel = new CRisikoPanel(m_vertragsdaten);
        break;
    case 3:
        m_panel = new CRentePanel(m_vertragsdaten);
        break;
    default:
        return;
    }
    m_vertragsdaten->layout()->addWidget(m_panel);
    m_panel->LoadForContract(m_nVtId);
    // Makes the panel's premium known as a part of the Leben total that is stored in another
    // table. It is bound to m_dPanelBeitrag, so that member has to be kept in step with the
    // panel's row.
    PartInOtherRow(kLebenTarifBeitrag, m_dPanelBeitrag, "Beitrag (Vertragsdaten)", m_panel->TableName(), true);
    // The field belongs to the panel but counts in this dialog's total, so it is connected here,
    // once the panel exists.
    connect(m_panel->BeitragEdit(), &QLineEdit::textEdited, this, [this] { ShowTypedTotal(); });
}

void CLebensversicherungDlg::OnInitDialog()
{
    // The panel comes before the base class opens the row, because LoadLeben and InitNewRow copy
    // its premium.
    CreatePanel();
    CLineDetailDlg::OnInitDialog();
    if (m_panel && m_panel->CheckFailed()) {
        // The panel's row could not be looked for: a save might add a second one.
        OkButton()->setEnabled(false);
        LoeschenButton()->setEnabled(false);
    }
    // Asked after the panel's check, so that a failure there switches off these three buttons as
    // well: each of them saves the Leben row before it opens its dialog.
    const bool canSave = OkButton()->isEnabled();
    for (QPushButton* button : {m_mitversichertePerson, m_zusatzVersicherungen, m_portfolio})
        button->setEnabled(canSave);
}

void CLebensversicherungDlg::InitNewRow()
{
    // A new life contract usually insures its applicant.
    m_bAPerson = 1;
    // Whatever premium the panel starts with counts from the outset, both as the remembered share
    // and in the total of the new row.
    m_dPanelBeitrag = m_panel ? m_panel->m_dBeitrag : 0.0;
    m_dBeitrag = GesamtBeitrag();
}

double CLebensversicherungDlg::GesamtBeitrag() const
{
    // This is the panel's member, the premium as loaded or as taken over by TakeControls, not a
    // text still being typed.
    const double panel = m_panel ? m_panel->m_dBeitrag : 0.0;
    return LebenGesamtbeitrag(m_dBeitragZusatz, panel);
}

void CLebensversicherungDlg::CalcGesamtBeitrag()
{
    // Counts what the panel's field shows now: with 50 loaded and 60 typed, this total is formed
    // with 60, that of GesamtBeitrag() with 50 until the panel's fields are taken over.
    m_dBeitrag = LebenGesamtbeitrag(m_dBeitragZusatz, PanelBeitragShown());
}

namespace {

// The amount a field shows as typed: an empty field is 0. False for a text that is no amount.
bool TypedAmount(const QLineEdit* edit, double* value)
{
    // Blanks count as empty, so clearing a field takes its premium out of the total at once.
    if (edit->text().trimmed().isEmpty()) {
        *value = 0.0;
        return true;
    }
    return ParseAmount(edit->text(), value);
}

} // namespace

double CLebensversicherungDlg::PanelBeitragShown() const
{
    if (!m_panel)
        return 0.0;
    double typed = 0.0;
    // A readable text is rounded to cents. One that is no amount falls back to the panel's member,
    // so a typing error does not turn the panel's share into 0.
    return TypedAmount(m_panel->BeitragEdit(), &typed) ? CentAmount(typed) : m_panel->m_dBeitrag;
}

void CLebensversicherungDlg::ShowTypedTotal()
{
    double riders = 0.0;
    double panel = 0.0;
    // While one of the fields cannot be read as an amount, the previous total stays in view.
    // Without a panel its field is not asked and its share stays 0.
    if (!TypedAmount(m_beitragZusatz, &riders) || (m_panel && !TypedAmount(m_panel->BeitragEdit(), &panel)))
        return;
    // Only the text changes; the member m_dBeitrag is left to CalcGesamtBeitrag and OnOK.
    m_gesamtBeitrag->setText(AmountText(LebenGesamtbeitrag(CentAmount(riders), CentAmount(panel))));
}

void CLebensversicherungDlg::LoadLeben()
{
    LoadGroups();
    // The panel's premium as loaded. SaveLebenFirst forms the stored total with it, and OnOK
    // compares it with the new one after a refusal.
    m_dPanelBeitrag = m_panel ? m_panel->m_dBeitrag : 0.0;
}

short CLebensversicherungDlg::DeleteLeben()
{
    // Null without a panel; otherwise it names the table of the contract's tariff row, which
    // differs with the variant.
    const char* panelTable = m_panel ? m_panel->TableName() : nullptr;
    return CLebenService().DeleteLeben(m_nKey, m_nVtId, panelTable);
}

void CLebensversicherungDlg::OnOK()
{
    if (!CanSave() || !UpdateData(true))
        return;
    // The panel's input is taken before a total is formed or a row saved, so an error in it leaves
    // the Leben row unsaved too.
    if (m_panel && !m_panel->TakeControls())
        return;
    // The next lines overwrite both values; they are kept to be put back when the save fails.
    const double shownTotal = m_dBeitrag;
    const double panelBefore = m_dPanelBeitrag;
    m_dPanelBeitrag = m_panel ? m_panel->m_dBeitrag : 0.0;
    m_dBeitrag = GesamtBeitrag();

    // Both or neither are stored. A new Leben row goes first, so that a new panel row gets its key; else
    // the panel's row goes first, so that the total worked out with the Leben row counts its premium as
    // stored.
    const SSavePoint lebenBefore = SavePoint();
    // The database takes back its rows, but not what this dialog and the panel noted about them
    // while saving; the two save points serve for that.
    const SSavePoint panelPoint = m_panel ? m_panel->SavePoint() : SSavePoint{};
    const auto savePanel = [this] {
        if (!m_panel)
            return true;
        // The keys are copied at the last moment, because a new Leben row has its key only after
        // SaveRow.
        m_panel->m_nVtId = m_nVtId;
        m_panel->m_nLbId = m_nKey;
        return m_panel->SaveRow();
    };
    bool stored = false;
    bool refused = false;
    {
        // The block limits the life of the action: it ends before a message is shown or the rows
        // are read again, and without a Commit both saves are undone.
        CDbAction action(theDatabase);
        bool written = false;
        if (IsNewRow()) {
            written = SaveRow();
            refused = written && Refused();
            // A refusal is not a failed save: written stays true and the panel is skipped, so the
            // case goes to the refused branch below and not to the error branch.
            written = written && (refused || savePanel());
        } else {
            // When the panel's save fails, the short circuit leaves the Leben row untouched.
            written = savePanel() && SaveRow();
            refused = written && Refused();
        }
        // The panel's premium is a part of the Leben row's total: a Leben save refused whole (its premium
        // under a net or gross typed elsewhere) takes the panel's row with it, so the action is undone.
        stored = written && !refused && action.Commit() == kResultOk;
    }
    if (refused) {
        // Copied before the roll-back and the reload, so that the box can still name what was
        // refused.
        SEditConflicts refusal = Conflicts();
        // The panel's premium was stored with this action and went back with it: the box names it too.
        if (m_panel && CentAmount(m_dPanelBeitrag) != CentAmount(panelBefore) &&
            std::find(refusal.columns.begin(), refusal.columns.end(), kLebenTarifBeitrag) == refusal.columns.end())
            refusal.AddGroup({{kLebenTarifBeitrag, "Beitrag (Vertragsdaten)"}}, {}, {});
        // First both objects go back, then the rows are read afresh, the panel before the Leben
        // row, whose total counts the panel's premium.
        RollBackTo(lebenBefore);
        if (m_panel) {
            m_panel->RollBackTo(panelPoint);
            m_panel->LoadForContract(m_nVtId);
        }
        ShowStoredRow();
        // A new row that was rolled back is new again, and there is nothing to delete.
        LoeschenButton()->setEnabled(!IsNewRow());
        ShowEditConflicts(this, refusal);
        return;
    }
    if (!stored) {
        RollBackTo(lebenBefore);
        if (m_panel)
            m_panel->RollBackTo(panelPoint);
        // Unlike after a refusal, nothing is loaded again: the user's input stays in the fields
        // for another try, with the total and the panel's share as they were before this method
        // changed them.
        m_dBeitrag = shownTotal;
        m_dPanelBeitrag = panelBefore;
        LoeschenButton()->setEnabled(!IsNewRow());
        UpdateData(false);
        // What the saves found wrong is said now that the action is over.
        ShowPendingError();
        if (m_panel)
            m_panel->ShowPendingError();
        // A contract deleted meanwhile can keep nothing of this dialog.
        if (ContractGone() || (m_panel && m_panel->ContractGone()))
            reject();
        return;
    }
    // Both rows are committed at this point, yet single fields can still be in conflict. The
    // findings of both rows are joined, so that the user gets one box and not two.
    SEditConflicts conflicts = Conflicts();
    if (m_panel)
        conflicts.Append(m_panel->Conflicts());
    if (!conflicts.Empty()) {
        // What this user typed into those fields is not stored: he sees the stored rows and decides.
        if (m_panel)
            m_panel->LoadForContract(m_nVtId);
        ShowStoredRow();
        LoeschenButton()->setEnabled(!IsNewRow());
        ShowEditConflicts(this, conflicts);
        return;
    }
    UpdateData(false);
    // Reached only when both rows are stored without a conflict; on the other paths the dialog
    // stays open or is rejected.
    accept();
}

bool CLebensversicherungDlg::SaveLebenFirst()
{
    if (!CanSave() || !UpdateData(true))
        return false;
    // The panel is not stored here: the total stored with the Leben row counts the panel's premium as
    // stored (the save reads it again), the one typed there counts once it is stored too.
    m_dBeitrag = LebenGesamtbeitrag(m_dBeitragZusatz, m_dPanelBeitrag);
    const bool stored = SaveRow();
    if (!stored && ContractGone()) {
        reject();
        return false;
    }
    // A row inserted just now can be deleted from here on.
    LoeschenButton()->setEnabled(!IsNewRow());
    // Conflicts stop the caller too, although the save itself went through.
    if (!stored || !NoConflictsLeft())
        return false;
    // The window goes on showing the total of the premiums as they are typed.
    CalcGesamtBeitrag();
    // With 50 stored for the panel and 60 typed, the row was saved with 50, and the member now
    // counts 60 again until OnOK stores both.
    return true;
}

void CLebensversicherungDlg::OnMitversichertePerson()
{
    if (!SaveLebenFirst())
        return;
    MitversichertePersonRequest request;
    request.vtId = m_nVtId;
    request.kdId = m_nKdId;
    // The person is tied to the Leben row by this key, which a new row has only because it was
    // saved first.
    request.lbId = m_nKey;
    request.kundennr = m_strKundennr.toStdString();
    request.versnummer = m_strVersnummer.toStdString();
    RunDialog(request);
}

void CLebensversicherungDlg::OnZusatzVersicherungen()
{
    if (!SaveLebenFirst())
        return;
    SLifeSubDialogRequest request;
    request.vtId = m_nVtId;
    request.kdId = m_nKdId;
    request.kundennr = m_strKundennr.toStdString();
    request.versnummer = m_strVersnummer.toStdString();
    if (RunZusatzVersicherungen(request) != ELifeSubDialogResult::Cancelled) {
        // On any result but a cancel, the riders' premium is taken from the request, where the
        // sub-dialog leaves it.
        m_dBeitragZusatz = request.beitrag;
        // Has to come before SaveLebenFirst, which starts by reading the fields: without it the
        // old text would overwrite the premium just received.
        UpdateData(false);
        // The riders are stored: their premium goes into the Leben row at once, with the total worked out
        // from it, so that the row and the contract's premium agree with them whichever button closes this.
        SaveLebenFirst();
    }
    UpdateData(false);
}

void CLebensversicherungDlg::OnPortfolio()
{
    if (!SaveLebenFirst())
        return;
    SLifeSubDialogRequest request;
    request.vtId = m_nVtId;
    request.kdId = m_nKdId;
    request.kundennr = m_strKundennr.toStdString();
    request.versnummer = m_strVersnummer.toStdString();
    // Nothing is taken back from the portfolio, so its result is not looked at.
    RunPortfolio(request);
    UpdateData(false);
}

void RunLebensversicherungDlg(SLineDetailsRequest& request)
{
    CLebensversicherungDlg dialog;
    // Hands over the variant as well as the common data, so it must come before DoModal, which
    // opens the dialog and with it builds the panel.
    dialog.FromLifeRequest(request);
    dialog.DoModal();
    // Runs however the dialog was closed, since SaveLebenFirst may have stored the row on the way
    // even if the user cancelled in the end.
    dialog.ToRequest(request);
}
