/*
 * Builds the legal protection line's form and keeps its check boxes consistent. The constructor
 * creates the controls, lays them out in two groups, enters them with their columns and members in
 * the frame's field table, and last ties clicks to the handlers. The handlers change only the
 * members, never a control. Loading and deleting the row are passed straight on to the line frame.
 */
#include "kalvor/contracts/RechtsschutzversicherungDlg.h"

#include "gui/DialogParts.h"
#include "gui/FormGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

} // namespace

CRechtsschutzversicherungDlg::CRechtsschutzversicherungDlg(QWidget* parent)
    : CLineDetailDlg("Rechtsschutz", parent)
{
    setObjectName("RechtsschutzversicherungDlg");
    setWindowTitle(QStringLiteral("Rechtsschutzversicherung"));

    QGroupBox* prior = NewGroup(this, QStringLiteral("Vorversicherung"));
    m_vorVersicherungJa = NewCheck(prior, QStringLiteral("Ja"), "vorVersicherungJa");
    m_vorVersicherungNein = NewCheck(prior, QStringLiteral("Nein"), "vorVersicherungNein");
    m_versumfang = NewEdit(prior, "versumfang");
    m_versGesell = NewEdit(prior, "versGesell");
    m_kuendversNr = NewEdit(prior, "kuendversNr");
    m_kuendAntrag = NewCheck(prior, QStringLiteral("Antragsteller"), "kuendAntrag");
    m_kuendVers = NewCheck(prior, QStringLiteral("Versicherer"), "kuendVers");
    CFormGrid priorForm = CFormGrid::On(prior);
    // A form row takes one widget, so both boxes share a container without margins; the stretch
    // keeps them together on the left.
    auto* answer = new QWidget(prior);
    auto* answerRow = new QHBoxLayout(answer);
    answerRow->setContentsMargins(0, 0, 0, 0);
    answerRow->addWidget(m_vorVersicherungJa);
    answerRow->addWidget(m_vorVersicherungNein);
    answerRow->addStretch(1);
    priorForm.AddRow(QStringLiteral("Vorversicherung"), answer);
    priorForm.AddRow(QStringLiteral("Versicherungsumfang"), m_versumfang);
    priorForm.AddRow(QStringLiteral("Gesellschaft"), m_versGesell);
    priorForm.AddRow(QStringLiteral("Versicherungsschein-Nr"), m_kuendversNr);
    auto* cancelled = new QWidget(prior);
    auto* cancelledRow = new QHBoxLayout(cancelled);
    cancelledRow->setContentsMargins(0, 0, 0, 0);
    cancelledRow->addWidget(m_kuendAntrag);
    cancelledRow->addWidget(m_kuendVers);
    cancelledRow->addStretch(1);
    priorForm.AddRow(QStringLiteral("Kündigung des Vertrags durch:"), cancelled);

    QGroupBox* cover = NewGroup(this, QStringLiteral("Versicherungsschutz"));
    m_para21 = NewCheck(cover, QStringLiteral("Verkehrsrechtsschutz (§ 21 Abs. 1 ARB 2000)"), "para21");
    m_para21a = NewCheck(
        cover, QStringLiteral("Verkehrsrechtsschutz  für Nichtselbständige ( § 21a  Abs. 1 ARB 2000)"), "para21a");
    m_para26 = NewCheck(
        cover, QStringLiteral("Privat,  Berufs und Verkehrsrechtsschutz für Nichtselbständige (§ 26 ARB 2000)"),
        "para26");
    m_para29 = NewCheck(
        cover,
        QStringLiteral("mit RS für Eigentümer/Mieter für selbstbewohntes Haus/Wohnung (§ 29 Abs. 1 ARB 2000)"),
        "para29");
    m_laufzeit = NewEdit(cover, "laufzeit");
    auto* coverLayout = new QVBoxLayout(cover);
    coverLayout->addWidget(m_para21);
    coverLayout->addWidget(m_para21a);
    coverLayout->addWidget(m_para26);
    // The indent shows that § 29 is an addition to § 26 above it, the rule that OnClause and
    // OnPara29 keep.
    auto* indented = new QHBoxLayout;
    indented->addSpacing(24);
    indented->addWidget(m_para29);
    coverLayout->addLayout(indented);
    coverLayout->addLayout(NewFieldStrip(cover, {{QStringLiteral("Laufzeit"), m_laufzeit, 1}}));

    auto* body = new QVBoxLayout;
    body->addWidget(prior);
    body->addWidget(cover);
    SetBody(body);

    // Each entry ties a column to its member and control, so the controls have to be created
    // before this point.
    Fields()
        .Check("Para21", m_bPara21, m_para21).InInsert()
        .Check("Para21a", m_bPara21a, m_para21a).InInsert()
        .Check("Para26", m_bPara26, m_para26).InInsert()
        .Check("Para29", m_bPara29, m_para29).InInsert()
        .IntText("Laufzeit", m_strLaufzeit, m_laufzeit).EmptyIsZero().Range(0, kLineYearsMax)
        .Check("VorVersicherungJa", m_bVorVersicherungJa, m_vorVersicherungJa)
        .Check("VorVersicherungNein", m_bVorVersicherungNein, m_vorVersicherungNein)
        .Text("Versumfang", m_strVersumfang, m_versumfang)
        .Text("VersGesell", m_strVersGesell, m_versGesell)
        .Text("KuendversNr", m_strKuendversNr, m_kuendversNr)
        .Check("KuendAntrag", m_bKuendAntrag, m_kuendAntrag)
        .Check("KuendVers", m_bKuendVers, m_kuendVers);

    AnswerPair(m_vorVersicherungJa, m_bVorVersicherungJa, m_vorVersicherungNein, m_bVorVersicherungNein,
               [this] { OnVorVersicherungNein(); });
    // The three text fields are tied to the same two answer members that the pair above uses.
    for (QLineEdit* detail : {m_versumfang, m_versGesell, m_kuendversNr})
        AnswersJa(detail, m_bVorVersicherungJa, m_bVorVersicherungNein);
    OnClickChange(m_kuendAntrag, [this] { OnKuendAntrag(); });
    OnClickChange(m_kuendVers, [this] { OnKuendVers(); });
    // One handler serves the three main clauses and is told by the member's address which was
    // clicked. § 29 has its own because it also sets § 26.
    OnClickChange(m_para21, [this] { OnClause(&m_bPara21); });
    OnClickChange(m_para21a, [this] { OnClause(&m_bPara21a); });
    OnClickChange(m_para26, [this] { OnClause(&m_bPara26); });
    OnClickChange(m_para29, [this] { OnPara29(); });
}

void CRechtsschutzversicherungDlg::LoadRechtsschutz()
{
    LoadGroups();
}

short CRechtsschutzversicherungDlg::DeleteRechtsschutz()
{
    return DeleteRow();
}

// Clears the details only; the two answer members are left as they are.
void CRechtsschutzversicherungDlg::OnVorVersicherungNein()
{
    // No prior insurance: nothing of it is kept.
    m_strVersumfang.clear();
    m_strVersGesell.clear();
    m_strKuendversNr.clear();
    m_bKuendAntrag = 0;
    m_bKuendVers = 0;
}

// Mutually exclusive with OnKuendVers: setting one party clears the other, while clearing one
// leaves the other alone, so both may be 0.
void CRechtsschutzversicherungDlg::OnKuendAntrag()
{
    if (m_bKuendAntrag)
        m_bKuendVers = 0;
}

void CRechtsschutzversicherungDlg::OnKuendVers()
{
    if (m_bKuendVers)
        m_bKuendAntrag = 0;
}

// Makes the chosen clause the only main one. It ends at 1 whatever it was before, so a click can
// replace a clause but not leave all of them empty.
void CRechtsschutzversicherungDlg::OnClause(int* chosen)
{
    // Has to be read before the resets below. With § 26 and § 29 set, choosing § 26 again keeps
    // both; choosing § 21 gives keeps29 = false and leaves § 21 alone.
    const bool keeps29 = chosen == &m_bPara26 && m_bPara29;
    m_bPara21 = 0;
    m_bPara21a = 0;
    m_bPara26 = 0;
    m_bPara29 = keeps29 ? 1 : 0;
    *chosen = 1;
}

// § 29 exists only together with § 26, so choosing it sets both and drops § 21 and § 21a. From §
// 21 alone, the result is 0, 0, 1, 1.
void CRechtsschutzversicherungDlg::OnPara29()
{
    m_bPara21 = 0;
    m_bPara21a = 0;
    m_bPara26 = 1;
    m_bPara29 = 1;
}
