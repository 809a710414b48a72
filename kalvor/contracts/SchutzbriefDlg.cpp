/*
 * Builds the breakdown-cover form and binds each of its controls to a member and a column name, so
 * that the frame it derives from can work the row through those bindings. The constructor creates
 * the controls, lays them out, describes the bindings and hooks up the handlers. The handlers keep
 * the standard and the partner cover from being chosen together. They work on the members alone
 * and touch no control, so the values have to be carried from the controls before a handler runs
 * and back to them afterwards.
 */
#include "kalvor/contracts/SchutzbriefDlg.h"

#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

} // namespace

// Both cover dates start null, meaning no day and no time, until a new row gets its defaults or a
// stored row is read.
CSchutzbriefDlg::CSchutzbriefDlg(QWidget* parent)
    : CLineDetailDlg("Schutzbrief", parent), m_DeckungDat(NullDate()), m_DeckungZeit(NullDate())
{
    setObjectName("SchutzbriefDlg");
    setWindowTitle(QStringLiteral("Schutzbrief"));

    m_standard = NewCheck(this, QStringLiteral("Standardschutzbrief für PKW mit folgenden Kennzeichen"), "standard");
    m_kennzSt = NewEdit(this, "kennzSt");
    m_partner = NewCheck(
        this, QStringLiteral("Partnerschutzbrief auf Antragsteller/Lebenspartner zugelassese Fahrzeuge:"), "partner");
    m_kennzPa = NewEdit(this, "kennzPa");
    // The group box is the parent of the preliminary-cover controls below, so it has to exist
    // before they are created.
    QGroupBox* preliminary =
        NewGroup(this, QStringLiteral("Vorläufige Deckung für die KFZ-Haftpflichtversicherung (gemäß § 29 a StVZO)"));
    m_fzeug = NewCheck(preliminary, QStringLiteral("Fahrzeug-"), "fzeug");
    m_unfall = NewCheck(preliminary, QStringLiteral("Kraftfahrtunfall-"), "unfall");
    m_schutzbr = NewCheck(preliminary, QStringLiteral("Schutzbriefversicherung"), "schutzbr");
    m_deckungDat = new CDateField(preliminary);
    m_deckungDat->setObjectName("deckungDat");
    m_deckungZeit = NewEdit(preliminary, "deckungZeit");
    m_deckungZeit->setPlaceholderText(QStringLiteral("hh:mm:ss"));

    auto* previous = new QVBoxLayout(preliminary);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_fzeug);
    boxes->addWidget(m_unfall);
    boxes->addWidget(m_schutzbr);
    boxes->addStretch(1);
    previous->addLayout(boxes);
    auto* granted = new QHBoxLayout;
    granted->addWidget(new QLabel(QStringLiteral("erteilt ab:"), preliminary));
    granted->addLayout(NewFieldStrip(preliminary, {{QStringLiteral("Datum"), m_deckungDat, 2},
                                                   {QStringLiteral("Zeit"), m_deckungZeit, 1}}));
    previous->addLayout(granted);

    auto* body = new QVBoxLayout;
    body->addWidget(m_standard);
    body->addWidget(m_kennzSt);
    body->addWidget(m_partner);
    body->addWidget(m_kennzPa);
    body->addWidget(preliminary);
    SetBody(body);

    // The first argument of each entry names the column, so renaming a member or a control leaves
    // storage alone, while changing that text does not.
    Fields()
        .Check("Standard", m_bStandard, m_standard).InInsert()
        .Check("Partner", m_bPartner, m_partner).InInsert()
        // The plates stand under the box of their cover letter, without a label of their own.
        .Text("KennzPa", m_strKennzPa, m_kennzPa)
        .Caption("Partnerschutzbrief auf Antragsteller/Lebenspartner zugelassese Fahrzeuge (Kennzeichen)")
        .Text("KennzSt", m_strKennzSt, m_kennzSt)
        .Caption("Standardschutzbrief für PKW mit folgenden Kennzeichen (Kennzeichen)")
        .Check("Fzeug", m_bFzeug, m_fzeug)
        .Check("Unfall", m_bUnfall, m_unfall)
        .Check("Schutzbr", m_bSchutzbr, m_schutzbr)
        .Date("DeckungDat", m_DeckungDat, m_deckungDat)
        .DateRange(COleDateTime(1899, 12, 30, 0, 0, 0), COleDateTime(2100, 1, 1, 0, 0, 0))
        .Time("DeckungZeit", m_DeckungZeit, m_deckungZeit);

    OnClickChange(m_standard, [this] { OnStandard(); });
    OnClickChange(m_partner, [this] { OnPartner(); });
    OnLeaveChange(m_kennzSt, [this] { OnKennzStLeft(); });
    OnLeaveChange(m_kennzPa, [this] { OnKennzPaLeft(); });
}

void CSchutzbriefDlg::InitNewRow()
{
    // The cover is granted from today, at midnight unless the user says otherwise.
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // Rebuilt from year, month and day to drop the clock time: 14:35 today becomes 00:00 today.
    m_DeckungDat = COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
    // 30.12.1899 is day zero of OLE dates, so this is a real midnight and not the null that stands
    // for no time.
    m_DeckungZeit = COleDateTime(1899, 12, 30, 0, 0, 0);
}

void CSchutzbriefDlg::LoadSchutzbrief()
{
    LoadGroups();
}

short CSchutzbriefDlg::DeleteSchutzbrief()
{
    return DeleteRow();
}

void CSchutzbriefDlg::OnStandard()
{
    // Only ticking acts. With the partner box ticked and its plates filled in, ticking this one
    // clears both; unticking it changes nothing else.
    if (m_bStandard) {
        m_bPartner = 0;
        m_strKennzPa.clear();
    }
}

void CSchutzbriefDlg::OnPartner()
{
    if (m_bPartner) {
        m_bStandard = 0;
        m_strKennzSt.clear();
    }
}

// Unlike the click handlers this has no condition: leaving the field chooses the standard cover
// even if it is empty, and drops any partner plates.
void CSchutzbriefDlg::OnKennzStLeft()
{
    m_bStandard = 1;
    m_bPartner = 0;
    m_strKennzPa.clear();
}

// The mirror image of OnKennzStLeft, so whichever plates field was left last decides the cover.
void CSchutzbriefDlg::OnKennzPaLeft()
{
    m_bPartner = 1;
    m_bStandard = 0;
    m_strKennzSt.clear();
}
