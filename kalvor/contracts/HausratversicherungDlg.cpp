#include "kalvor/contracts/HausratversicherungDlg.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/NumberEdit.h"
#include "gui/QtText.h"
#include "kalvor/contracts/ElementarschadenRun.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

CHausratversicherungDlg::CHausratversicherungDlg(QWidget* parent) : CLineDetailDlg("Hausrat", parent)
{
    setObjectName("HausratversicherungDlg");
    setWindowTitle(QStringLiteral("Hausratversicherung"));
    SetBody(NewHausratFelder(this, m_f));
    SetPremiumLine(true);

    SHausratWerte& w = m_werte;
    Fields()
        .Groups(1, 1)
        .Text("VorGesell", w.vorGesell, m_f.vorGesell)
        .Text("VorVersNr", w.vorVersNr, m_f.vorVersNr)
        .Check("VorVersJa", w.vorVersJa, m_f.vorVersJa).InInsert()
        .Check("VorVersNein", w.vorVersNein, m_f.vorVersNein).InInsert()
        .Check("VorAblehnungJa", w.vorAblehnungJa, m_f.vorAblehnungJa).InInsert()
        .Check("VorAblehnungNein", w.vorAblehnungNein, m_f.vorAblehnungNein).InInsert()
        .Check("VorSchadenJa", w.vorSchadenJa, m_f.vorSchadenJa).InInsert()
        .Check("VorSchadenNein", w.vorSchadenNein, m_f.vorSchadenNein).InInsert()
        .Date("VorAblauf", w.vorAblauf, m_f.vorAblauf)
        .DateRange(COleDateTime(1900, 1, 1, 0, 0, 0), COleDateTime(2100, 1, 1, 0, 0, 0))
        .Choice("VorGrund", w.vorGrund, m_f.vorGrund)
        .IntText("VorAnzahl", w.vorAnzahl, m_f.vorAnzahl).Range(0, kLineCountMax)
        .Amount("VorEuro", w.vorEuro, m_f.vorEuro)
        .Text("VorGefahr", w.vorGefahr, m_f.vorGefahr)
        .Text("VorVonWem", w.vorVonWem, m_f.vorVonWem)
        .Groups(2, 2)
        .Check("Blitz", w.blitz, m_f.blitz)
        .Check("Diebstahl", w.diebstahl, m_f.diebstahl)
        .Check("Wasser", w.wasser, m_f.wasser)
        .Check("Sturm", w.sturm, m_f.sturm)
        .Check("Tarif1", w.tarif1, m_f.tarif1)
        .Check("Tarif2", w.tarif2, m_f.tarif2)
        .Check("Tarif3", w.tarif3, m_f.tarif3)
        .IntText("TarifSatz", w.tarifSatz, m_f.tarifSatz).Caption("Betragssatz 0/00 (Grundbeitragssatz  Tarifzone)")
        .Check("Wertsachen", w.wertsachen, m_f.wertsachen)
        .IntText("WertMax", w.wertMax, m_f.wertMax)
        .IntText("WertSatz", w.wertSatz, m_f.wertSatz)
        .Check("Fahrrad", w.fahrrad, m_f.fahrrad)
        .IntText("FahrradMax", w.fahrradMax, m_f.fahrradMax)
        .IntText("FahrradSatz", w.fahrradSatz, m_f.fahrradSatz)
        .Check("SeniorNachl", w.seniorNachl, m_f.seniorNachl)
        .IntText("SeniorSatz", w.seniorSatz, m_f.seniorSatz)
        .Check("Schloss", w.schloss, m_f.schloss)
        .IntText("SchlossSatz", w.schlossSatz, m_f.schlossSatz)
        .Check("Uverzicht", w.uverzicht, m_f.uverzicht)
        .Amount("Uverzichtqm", w.uverzichtqm, m_f.uverzichtqm)
        .IntText("UverzichtSatz", w.uverzichtSatz, m_f.uverzichtSatz)
        .IntText("GesamtSatz", w.gesamtSatz, m_f.gesamtSatz).Derived()
        .Amount("VersSumme", w.versSumme, m_f.versSumme)
        .Groups(3, 3)
        .Check("Glas", w.glas, m_f.glas)
        .Amount("GlasBeitrag", w.glasBeitrag, m_f.glasBeitrag)
        .Check("Mobiliar", w.mobiliar, m_f.mobiliar)
        .Amount("Mobiliarqm", w.mobiliarqm, m_f.mobiliarqm)
        .Amount("MobiliarBeitrag", w.mobiliarBeitrag, m_f.mobiliarBeitrag)
        .Check("KunstGlas", w.kunstGlas, m_f.kunstGlas)
        .Amount("KunstGlasEuro", w.kunstGlasEuro, m_f.kunstGlasEuro)
        .Amount("KunstGlasBeitrag", w.kunstGlasBeitrag, m_f.kunstGlasBeitrag)
        .Caption("Jahres-Beitrag (künstlerisch bearbeitete Glasscheiben)")
        // The stored total is read but not shown: the field shows the frame's premium, which came from the
        // editor and goes back to it, and is stored from it at OK (DoDataExchange, OnOK).
        .Amount("GesamtPraemie", w.gesamtPraemie).Derived().Caption("Gesamtbeitrag")
        .Amount("HausratBeitrag", w.hausratBeitrag, m_f.hausratBeitrag);
    // The add-on's premium is a part of the total that lies in the add-on's row.
    PartInOtherRow("Elementar.Beitrag", w.elementar, "Elementarschäden");
    ShowsTotal("GesamtPraemie", m_f.gesamtPraemie);

    using E = EHausratEreignis;
    const struct {
        QAbstractButton* button;
        E event;
    } clicks[] = {
        {m_f.vorVersJa, E::VorVersJa},           {m_f.vorVersNein, E::VorVersNein},
        {m_f.vorAblehnungJa, E::VorAblehnungJa}, {m_f.vorAblehnungNein, E::VorAblehnungNein},
        {m_f.vorSchadenJa, E::VorSchadenJa},     {m_f.vorSchadenNein, E::VorSchadenNein},
        {m_f.tarif1, E::Tarif1Klick},            {m_f.tarif2, E::Tarif2Klick},
        {m_f.tarif3, E::Tarif3Klick},            {m_f.wertsachen, E::WertsachenKlick},
        {m_f.fahrrad, E::FahrradKlick},          {m_f.seniorNachl, E::SeniorKlick},
        {m_f.schloss, E::SchlossKlick},          {m_f.uverzicht, E::UverzichtKlick},
        {m_f.glas, E::GlasKlick},                {m_f.mobiliar, E::MobiliarKlick},
        {m_f.kunstGlas, E::KunstGlasKlick},
    };
    for (const auto& click : clicks)
        OnClickChange(click.button, [this, e = click.event] { Apply(e); });

    const struct {
        QWidget* edit;
        E event;
    } leaves[] = {
        {m_f.vorEuro, E::VorEuroVerlassen},
        {m_f.tarifSatz, E::SatzVerlassen},
        {m_f.gesamtSatz, E::SatzVerlassen},
        {m_f.wertSatz, E::WertSatzVerlassen},
        {m_f.fahrradSatz, E::FahrradSatzVerlassen},
        {m_f.seniorSatz, E::SeniorSatzVerlassen},
        {m_f.schlossSatz, E::SchlossSatzVerlassen},
        {m_f.uverzichtSatz, E::UverzichtSatzVerlassen},
        {m_f.hausratBeitrag, E::HausratBeitragVerlassen},
        {m_f.glasBeitrag, E::GlasBeitragVerlassen},
        {m_f.mobiliarBeitrag, E::MobiliarBeitragVerlassen},
        {m_f.mobiliarqm, E::MobiliarqmVerlassen},
        {m_f.kunstGlasBeitrag, E::KunstGlasBeitragVerlassen},
        {m_f.kunstGlasEuro, E::KunstGlasEuroVerlassen},
    };
    for (const auto& leave : leaves)
        OnLeaveChange(leave.edit, [this, e = leave.event] { Apply(e); });

    OnTyping(m_f.vorGefahr, m_f.vorVersJa, m_f.vorVersNein);
    OnTyping(m_f.vorGesell, m_f.vorVersJa, m_f.vorVersNein);
    OnTyping(m_f.vorVersNr, m_f.vorVersJa, m_f.vorVersNein);
    OnTyping(m_f.vorVonWem, m_f.vorAblehnungJa, m_f.vorAblehnungNein);
    OnTyping(m_f.vorAnzahl, m_f.vorSchadenJa, m_f.vorSchadenNein);
    // A date typed or picked from the calendar answers the question as well; showing the values does not.
    connect(m_f.vorAblauf, &QLineEdit::textChanged, this, [this] {
        if (!m_bShowing) {
            m_f.vorVersJa->setChecked(true);
            m_f.vorVersNein->setChecked(false);
        }
    });
    connect(m_f.elementarschaeden, &QPushButton::clicked, this, [this] { OnElementarschaeden(); });
}

void CHausratversicherungDlg::OnTyping(QLineEdit* edit, QCheckBox* ja, QCheckBox* nein)
{
    connect(edit, &QLineEdit::textEdited, this, [ja, nein] {
        ja->setChecked(true);
        nein->setChecked(false);
    });
}

void CHausratversicherungDlg::DoDataExchange(CDataExchange& dx)
{
    m_bShowing = !dx.Saving();
    CLineDetailDlg::DoDataExchange(dx);
    DDX_Amount(dx, m_f.gesamtPraemie, m_dBeitrag);
    // The add-on's premium has no column: it is exchanged here, with the amounts' range.
    DDX_Amount(dx, m_f.elementarBeitrag, m_werte.elementar);
    m_bShowing = false;
}

void CHausratversicherungDlg::LoadLine()
{
    LoadHausrat();
}

void CHausratversicherungDlg::LoadHausrat()
{
    // The editor's premium stays the shown total until a recomputation; the stored total only tells the
    // save whether the total changed.
    LoadGroups();
}

void CHausratversicherungDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    m_werte.gesamtPraemie = m_dBeitrag;
    CLineDetailDlg::OnOK();
}

void CHausratversicherungDlg::AfterLoad()
{
    // The add-on's premium is part of the total: read it from the contract's add-on row (none: 0), so
    // that a recomputation after reopening does not drop it.
    SDataFailure failure;
    if (!ReadElementarschadenBeitrag(m_nVtId, &m_werte.elementar, &failure))
        ShowReadError(this, failure);
}

void CHausratversicherungDlg::Apply(EHausratEreignis ereignis)
{
    // The total premium is the frame's premium member: the rules work on their copy of it.
    m_werte.gesamtPraemie = m_dBeitrag;
    ApplyHausratEreignis(m_werte, ereignis);
    m_dBeitrag = m_werte.gesamtPraemie;
}

void CHausratversicherungDlg::RecalcPraemie()
{
    Change([this] {
        ::RecalcPraemie(m_werte);
        m_dBeitrag = m_werte.gesamtPraemie;
    });
}

void CHausratversicherungDlg::RecalcBeitragssatz()
{
    Change([this] { ::RecalcBeitragssatz(m_werte); });
}

void CHausratversicherungDlg::OnElementarschaeden()
{
    // The add-on keeps its own row; this dialog's row is not saved first.
    SElementarschadenRequest request;
    request.vtId = m_nVtId;
    request.kdId = m_nKdId;
    request.kundennr = m_strKundennr.toStdString();
    request.versnummer = m_strVersnummer.toStdString();
    if (RunElementarschaden(request) == EElementarschadenResult::Cancelled)
        return;
    // Shown at once, so that a field that fails its check below cannot hide what the add-on stored.
    m_werte.elementar = request.beitrag;
    m_f.elementarBeitrag->setText(AmountText(request.beitrag));
    RecalcPraemie();
    // The add-on's premium is stored: the stored total follows it now, whichever button closes this.
    TotalsFollowStoredParts();
}
