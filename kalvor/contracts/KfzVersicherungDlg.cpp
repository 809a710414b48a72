/*
 * Edits the motor details of one contract, a row of KFZ_Vertrag. The constructor creates each
 * field and binds it to its column and value in the same step, so the frame can load, check and
 * store the row without further code here. Clicks, choices and fields left after a change go
 * through Handle, which applies a domain rule to the values and, if the rule asks for it,
 * recomputes the total. That total is the frame's m_dBeitrag, which comes from the contract editor
 * and goes back to it. The vehicle data lie in the same row, so a new row is stored before their
 * dialog opens.
 */
#include "kalvor/contracts/KfzVersicherungDlg.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"
#include "kalvor/contracts/FahrzeugdatenDlg.h"
#include "kalvor/data/LineRowService.h"
#include "kalvor/domain/LineTotals.h"
#include "kalvor/domain/Totals.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Used both for the frame and for the separate read of the total in LoadKfzVertrag, so that the
// two address the same table.
constexpr const char* kTable = "KFZ_Vertrag";

// The lists show their entries sorted, as they were always shown; " " is the entry that says "none".
void FillSorted(QComboBox* list, QStringList entries)
{
    // The comparison ignores case and goes by character code, so the blank entry comes first:
    // "verkauft", "abgemeldet", "in Zahlung gegeben", " " become " ", "abgemeldet", "in Zahlung
    // gegeben", "verkauft". The list is a copy, so the caller's order has no effect.
    std::sort(entries.begin(), entries.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    list->addItems(entries);
    // Filling an empty combo box selects its first entry. Index -1 undoes that, so that a value
    // not set yet does not look like the chosen "none".
    list->setCurrentIndex(-1);
    // A long entry must not widen the dialog beyond the screen; the open list shows it whole.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The closed list asks for room for about twelve characters, whatever its longest entry is.
    list->setMinimumContentsLength(12);
    // Measures the entries already in the list, so it has to come after addItems. The extra 8
    // pixels keep the longest text off the edge.
    list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + 8);
}

// The label has no buddy, so nothing links it to the field beside it. Where a binding needs a
// wording of its own, Fields().Caption supplies it.
QLabel* KfzCaption(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

} // namespace

// The order of the calls matters. Groups opens a group for the bindings that follow it, and
// InInsert, DateRange, Caption and Derived apply to the field bound last. Such a call must
// therefore stand directly after its field, before the next Check, Text, Amount or other binding
// helper. Where a control stands on the screen is independent of this and decided by the layouts.
CKfzVersicherungDlg::CKfzVersicherungDlg(QWidget* parent) : CLineDetailDlg(kTable, parent)
{
    setWindowTitle(QStringLiteral("KFZ-Versicherung"));
    setObjectName("KfzVersicherungDlg");
    SetPremiumLine(true);
    using H = EKfzHandler;

    // ---- Group 1: tariff features and the first half of the classification. --------------------------
    Fields().Groups(1, 1);
    QGroupBox* tarif = NewGroup(this, QStringLiteral("Tarifmerkmale"));
    auto* tarifGrid = new QGridLayout(tarif);
    // One entry gives the column, the text and the value of a box. A new feature needs only a line
    // here, and a branch in the loop if a click on it has consequences.
    const struct {
        const char* column;
        const char* text;
        int* member;
    } features[] = {
        {"Privat", "Private Nutzung", &m_v.Privat},
        {"Gewerblich", "Gewerbliche Nutzung", &m_v.Gewerblich},
        {"Garage", "Garage", &m_v.Garage},
        {"VN_Partner", "VN/Partner", &m_v.VN_Partner},
        {"Wohneigentum", "Wohneigentum", &m_v.Wohneigentum},
        {"VN_Halter", "VN/Fahrzeughalter", &m_v.VN_Halter},
        {"BNachlass", "Berufsnachlass", &m_v.BNachlass},
    };
    int at = 0;
    for (const auto& feature : features) {
        QCheckBox* box = Check(feature.column, QString::fromUtf8(feature.text), *feature.member);
        // Applies to the box bound in the line before; a binding made in between would receive the
        // setting instead.
        Fields().InInsert();
        // Fills rows of four: the seven features give four boxes in row 0 and three in row 1.
        // VN_Halter, for example, has index 5 and stands in row 1, column 1.
        tarifGrid->addWidget(box, at / 4, at % 4);
        ++at;
        // Private and trade use exclude each other; the other features have no handler.
        if (feature.member == &m_v.Privat)
            OnClickChange(box, [this] { Handle(EKfzHandler::Privat); });
        else if (feature.member == &m_v.Gewerblich)
            OnClickChange(box, [this] { Handle(EKfzHandler::Gewerblich); });
    }

    QGroupBox* einstufung = NewGroup(this, QStringLiteral("Vertragseinstufung"));
    auto* einstufungLayout = new QVBoxLayout(einstufung);
    // Longer than the 20 characters up to which Text narrows a field, so this one may use the full
    // width.
    QLineEdit* vorversicherung = Text("Vorversicherung", m_v.Vorversicherung, 255);
    CFormGrid classification(einstufung);
    classification.AddColumns(
        {{QStringLiteral("Bisheriger Versicherer / Verwaltungsstelle / Versicherungsnr:"), vorversicherung, 3}});
    // Bound here but placed further down, below the form grid: the sequence of the bindings and
    // the arrangement on the screen need not agree.
    QCheckBox* kuendAntrag = Check("KuendAntrag", QStringLiteral("gekündigt durch Antragsteller"), m_v.KuendAntrag);
    QCheckBox* kuendVers = Check("KuendVers", QStringLiteral("gekündigt durch Versicherer"), m_v.KuendVers);
    OnClickChange(kuendAntrag, [this] { Handle(EKfzHandler::KuendAntrag); });
    OnClickChange(kuendVers, [this] { Handle(EKfzHandler::KuendVers); });
    CDateField* fschein = Date("Fschein", m_v.Fschein);
    // The upper limit is the moment the dialog is constructed, so a licence date in the future is
    // out of range.
    Fields().DateRange(COleDateTime(1930, 1, 1, 0, 0, 0), COleDateTime::GetCurrentTime());
    QLineEdit* fklasse = Text("FKlasse", m_v.FKlasse, 20);
    // The blank entry lets the user take a choice back; Choice sorts the entries, so their order
    // here is free.
    QComboBox* zweitfahrzeug = Choice("Zweitfahrzeug", m_v.Zweitfahrzeug,
                                      {QStringLiteral("mit SF 1/2"), QStringLiteral("mit SF 2"), QStringLiteral(" ")});
    classification.AddColumns({{QStringLiteral("Führerschein seit"), fschein},
                               {QStringLiteral("Führerschein Klasse"), fklasse}});
    classification.AddColumns({{QStringLiteral("Anrechnung als 2. Fahrzeug"), zweitfahrzeug, 2}});
    einstufungLayout->addLayout(classification.Layout());
    auto* kuendigung = new QHBoxLayout;
    kuendigung->addWidget(kuendAntrag);
    kuendigung->addWidget(kuendVers);
    kuendigung->addStretch(1);
    einstufungLayout->addLayout(kuendigung);

    // No-claims classes and rates as the previous insurer computed them: liability in group 1, full
    // comprehensive in group 2.
    auto* sf = new QGridLayout;
    sf->addWidget(KfzCaption(einstufung, QStringLiteral("Vom Vorversicherer berechnet:")), 0, 0);
    sf->addWidget(KfzCaption(einstufung, QStringLiteral("Haftpflicht")), 0, 1, 1, 2, Qt::AlignHCenter);
    sf->addWidget(KfzCaption(einstufung, QStringLiteral("Fahrzeugvoll.")), 0, 3, 1, 2, Qt::AlignHCenter);
    for (int column = 0; column < 2; ++column) {
        // Column pairs: for 0 the heads stand in columns 1 and 2, for 1 in columns 3 and 4, under
        // the spanning titles.
        sf->addWidget(KfzCaption(einstufung, QStringLiteral("SF")), 1, 1 + 2 * column, Qt::AlignHCenter);
        sf->addWidget(KfzCaption(einstufung, QStringLiteral("%")), 1, 2 + 2 * column, Qt::AlignHCenter);
    }
    sf->addWidget(KfzCaption(einstufung, QStringLiteral("im lfd. Jahr")), 2, 0);
    sf->addWidget(KfzCaption(einstufung, QStringLiteral("im vorigen Jahr")), 3, 0);
    sf->addWidget(Text("SFHaftPflicht_akt", m_v.SFHaftPflicht_akt), 2, 1);
    // The screen names this field only by its row and column heads. The caption joins both, so
    // that the field can be told from the other three "SF" fields of the grid.
    Fields().Caption("SF (Haftpflicht, im lfd. Jahr)");
    sf->addWidget(Text("SFHaftPflicht_aktPro", m_v.SFHaftPflicht_aktPro), 2, 2);
    Fields().Caption("% (Haftpflicht, im lfd. Jahr)");
    sf->addWidget(Text("SFHaftPflicht_alt", m_v.SFHaftPflicht_alt), 3, 1);
    Fields().Caption("SF (Haftpflicht, im vorigen Jahr)");
    sf->addWidget(Text("SFHaftPflicht_altPro", m_v.SFHaftPflicht_altPro), 3, 2);
    Fields().Caption("% (Haftpflicht, im vorigen Jahr)");

    // ---- Group 2: the rest of the classification. ----------------------------------------------------
    Fields().Groups(2, 2);
    // The right half of the grid begun above, now in the second group. The column names are passed
    // on as they stand, including the difference between SFFahrzt_akt and SFFahrz_aktPro, so they
    // must not be evened out.
    sf->addWidget(Text("SFFahrzt_akt", m_v.SFFahrzt_akt), 2, 3);
    Fields().Caption("SF (Fahrzeugvoll., im lfd. Jahr)");
    sf->addWidget(Text("SFFahrz_aktPro", m_v.SFFahrz_aktPro), 2, 4);
    Fields().Caption("% (Fahrzeugvoll., im lfd. Jahr)");
    sf->addWidget(Text("SFFahrzt_alt", m_v.SFFahrzt_alt), 3, 3);
    Fields().Caption("SF (Fahrzeugvoll., im vorigen Jahr)");
    sf->addWidget(Text("SFFahrz_altPro", m_v.SFFahrz_altPro), 3, 4);
    Fields().Caption("% (Fahrzeugvoll., im vorigen Jahr)");
    einstufungLayout->addLayout(sf);

    // The same pattern as the grid above: row 1 takes the columns ending in _akt, row 2 those
    // ending in _alt, and each caption joins the column head with the row's text.
    auto* claims = new QGridLayout;
    const char* claimHeads[] = {"KH", "FV", "FT"};
    for (int column = 0; column < 3; ++column)
        claims->addWidget(KfzCaption(einstufung, QString::fromLatin1(claimHeads[column])), 0, 1 + column, Qt::AlignHCenter);
    claims->addWidget(KfzCaption(einstufung, QStringLiteral("gemeldete Schäden seit 1.1.")), 1, 0);
    claims->addWidget(KfzCaption(einstufung, QStringLiteral("im vorigen Kalenderjahr")), 2, 0);
    claims->addWidget(IntText("KH_akt", m_v.KH_akt), 1, 1);
    Fields().Caption("KH (gemeldete Schäden seit 1.1.)");
    claims->addWidget(IntText("FV_akt", m_v.FV_akt), 1, 2);
    Fields().Caption("FV (gemeldete Schäden seit 1.1.)");
    claims->addWidget(IntText("FT_akt", m_v.FT_akt), 1, 3);
    Fields().Caption("FT (gemeldete Schäden seit 1.1.)");
    claims->addWidget(IntText("KH_alt", m_v.KH_alt), 2, 1);
    Fields().Caption("KH (im vorigen Kalenderjahr)");
    claims->addWidget(IntText("FV_alt", m_v.FV_alt), 2, 2);
    Fields().Caption("FV (im vorigen Kalenderjahr)");
    claims->addWidget(IntText("FT_alt", m_v.FT_alt), 2, 3);
    Fields().Caption("FT (im vorigen Kalenderjahr)");
    einstufungLayout->addLayout(claims);

    // Has no blank entry, unlike the other lists: a tariff once chosen can be replaced but not
    // cleared from the list.
    QComboBox* tarifList = Choice("Tarif", m_v.Tarif,
                                  {QStringLiteral("Normaltarif"), QStringLiteral("A-Tarif"), QStringLiteral("B-Tarif")});
    QLineEdit* kennzAlt = Text("Kennz_alt", m_v.Kennz_alt, 50);
    QComboBox* verbleib = Choice("Verbleib", m_v.Verbleib,
                                 {QStringLiteral("verkauft"), QStringLiteral("abgemeldet"),
                                  QStringLiteral("in Zahlung gegeben"), QStringLiteral(" ")});
    // Both dates below share these limits.
    const COleDateTime from2003(2003, 1, 1, 0, 0, 0);
    const COleDateTime to2100(2100, 1, 1, 0, 0, 0);
    CDateField* verbleibSeit = Date("Verbleib_seit", m_v.Verbleib_seit);
    Fields().DateRange(from2003, to2100);
    CDateField* beitragBis = Date("Beitrag_bis", m_v.Beitrag_bis);
    Fields().DateRange(from2003, to2100);
    CFormGrid verbleibGrid(einstufung);
    verbleibGrid.AddColumns({{QStringLiteral("Tarif"), tarifList}, {QStringLiteral("Bisheriges Kennzeichen"), kennzAlt}});
    verbleibGrid.AddColumns({{QStringLiteral("Verbleib des KFZ"), verbleib},
                             {QStringLiteral("Verbleib des KFZ seit"), verbleibSeit},
                             {QStringLiteral("Beitrag bezahlt bis"), beitragBis}});
    einstufungLayout->addLayout(verbleibGrid.Layout());
    // The box takes the spare height of the left column; the stretch collects it at the bottom, so
    // the rows stay together.
    einstufungLayout->addStretch(1);

    // ---- Group 3 (read as the fourth part): the covers. ----------------------------------------------
    Fields().Groups(4, 3);
    QGroupBox* schutz = NewGroup(this, QStringLiteral("Versicherungsschutz"));
    auto* schutzLayout = new QGridLayout(schutz);
    // The next free row of the grid. Widgets of the same line use row as it is, and the last one
    // placed advances it with row++. When a line is rearranged, the increment has to stay on its
    // last widget, or fields land on top of each other.
    int row = 0;
    // Puts a premium at the right edge, spanning the four columns, and uses up one row of the
    // shared counter. The leading stretch does the aligning, so the premiums line up under each
    // other.
    auto premiumRow = [&](QWidget* premium, const QString& caption) {
        auto* line = new QHBoxLayout;
        line->addStretch(1);
        line->addWidget(KfzCaption(schutz, caption));
        line->addWidget(premium);
        line->addWidget(KfzCaption(schutz, QStringLiteral("EUR")));
        schutzLayout->addLayout(line, row++, 0, 1, 4);
    };

    // Motor liability.
    QCheckBox* khPlus = Check("KH_Plus", QStringLiteral("50 Mio. EUR pauschal KH-Plus"), m_v.KH_Plus);
    QCheckBox* pauschal = Check("Pauschal", QStringLiteral("50 Mio. EUR pauschal "), m_v.Pauschal);
    QCheckBox* mindestdeck = Check("Mindestdeck", QStringLiteral("Mit gesetlicher Mindesdeckung"), m_v.Mindestdeck);
    OnClickChange(khPlus, [this] { Handle(EKfzHandler::KH_Plus); });
    OnClickChange(pauschal, [this] { Handle(EKfzHandler::Pauschal); });
    OnClickChange(mindestdeck, [this] { Handle(EKfzHandler::Mindestdeck); });
    schutzLayout->addWidget(khPlus, row++, 0, 1, 4);
    schutzLayout->addWidget(pauschal, row++, 0, 1, 4);
    schutzLayout->addWidget(mindestdeck, row++, 0, 1, 4);
    schutzLayout->addWidget(KfzCaption(schutz, QStringLiteral("Typklasse")), row, 1);
    schutzLayout->addWidget(KfzCaption(schutz, QStringLiteral("SF/S Klasse")), row, 2);
    schutzLayout->addWidget(KfzCaption(schutz, QStringLiteral("Beitragssatz in %")), row++, 3);
    schutzLayout->addWidget(Text("Typklasse", m_v.Typklasse), row, 1);
    Fields().Caption("Typklasse");
    schutzLayout->addWidget(Text("SFS_Klasse", m_v.SFS_Klasse), row, 2);
    Fields().Caption("SF/S Klasse");
    schutzLayout->addWidget(IntText("Beitragssatz", m_v.Beitragssatz), row++, 3);
    Fields().Caption("Beitragssatz in %");
    // The second line has no heads of its own and stands under those of the first; its captions
    // say "zweite Zeile" to tell the two apart.
    schutzLayout->addWidget(Text("Typklasse1", m_v.Typklasse1), row, 1);
    Fields().Caption("Typklasse (zweite Zeile)");
    schutzLayout->addWidget(Text("SFS_Klasse1", m_v.SFS_Klasse1), row, 2);
    Fields().Caption("SF/S Klasse (zweite Zeile)");
    schutzLayout->addWidget(IntText("Beitragssatz1", m_v.Beitragssatz1), row++, 3);
    Fields().Caption("Beitragssatz in % (zweite Zeile)");
    // The first of the four premiums that CalcGesamtbeitrag adds up.
    CNumberEdit* beitrag1 = Amount("Beitrag1", m_v.Beitrag1);
    Fields().Caption("Beitrag  Netto");
    premiumRow(beitrag1, QStringLiteral("Beitrag  Netto"));

    // Full comprehensive.
    QCheckBox* vollkasko = Check("Vollkasko", QStringLiteral("Vollkasko mit"), m_v.Vollkasko);
    // The deductibles are amounts as well but do not enter the total: only Beitrag1 to Beitrag4
    // are passed to the sum.
    CNumberEdit* vollkaskoEur = Amount("VollkaskoEur", m_v.VollkaskoEur);
    QCheckBox* vollsowie = Check("Vollsowie", QStringLiteral("sowie"), m_v.Vollsowie);
    CNumberEdit* sowieEur = Amount("SowieEur", m_v.SowieEur);
    QComboBox* wegfahrsperre =
        Choice("Wegfahrsperre", m_v.Wegfahrsperre,
               {QStringLiteral("ja - Serienmäßige Ausstattung"), QStringLiteral("ja - Nachweis beigefügt"),
                QStringLiteral("nein - 10 % Abschlag von der Höchtendschädigung bei Totaldiebstahl"),
                QStringLiteral(" ")});
    QCheckBox* ausschluss =
        Check("VollAusschlussSB", QStringLiteral("Ausschluß der SB bei Teilkasko"), m_v.VollAusschlussSB);
    // The premiums of the covers stand under their cover without a label of their own.
    CNumberEdit* beitrag2 = Amount("Beitrag2", m_v.Beitrag2);
    Fields().Caption("Vollkasko mit (Beitrag)");
    schutzLayout->addWidget(vollkasko, row, 0);
    schutzLayout->addWidget(vollkaskoEur, row, 1);
    schutzLayout->addWidget(KfzCaption(schutz, QStringLiteral("EUR  Selbstbeteiligung")), row++, 2, 1, 2);
    schutzLayout->addWidget(vollsowie, row, 0);
    schutzLayout->addWidget(sowieEur, row, 1);
    schutzLayout->addWidget(KfzCaption(schutz, QStringLiteral("EUR  SB bei Teilkasko")), row++, 2, 1, 2);
    schutzLayout->addWidget(ausschluss, row++, 0, 1, 4);
    schutzLayout->addWidget(KfzCaption(schutz, QStringLiteral("Wegfahrsperre")), row, 0);
    schutzLayout->addWidget(wegfahrsperre, row++, 1, 1, 3);
    // An empty caption, since the premium belongs to the cover above it; the binding has its
    // wording from the Caption call.
    premiumRow(beitrag2, QString());

    // Partial comprehensive.
    QCheckBox* teilkasko = Check("Teilkasko", QStringLiteral("Teilkasko"), m_v.Teilkasko);
    QCheckBox* teilsb150 = Check("Teilsb150", QStringLiteral("mit 150 EUR SB"), m_v.Teilsb150);
    QCheckBox* teilohneSB = Check("TeilohneSB", QStringLiteral("ohne SB"), m_v.TeilohneSB);
    CNumberEdit* zuschlagTeile = Amount("zuschlagTeile", m_v.zuschlagTeile);
    CNumberEdit* wertFz = Amount("WertFz", m_v.WertFz);
    CNumberEdit* beitrag3 = Amount("Beitrag3", m_v.Beitrag3);
    Fields().Caption("Teilkasko (Beitrag)");
    schutzLayout->addWidget(teilkasko, row, 0);
    schutzLayout->addWidget(teilsb150, row, 1);
    schutzLayout->addWidget(teilohneSB, row++, 2);
    schutzLayout->addWidget(KfzCaption(schutz, QStringLiteral("Gesamtwert der zuschlagspfl. Teile")), row, 0, 1, 2);
    schutzLayout->addWidget(zuschlagTeile, row++, 2);
    schutzLayout->addWidget(KfzCaption(schutz, QStringLiteral("Gesamtneuwert des Fahrzeugs")), row, 0, 1, 2);
    schutzLayout->addWidget(wertFz, row++, 2);
    premiumRow(beitrag3, QString());

    // Motor accident.
    schutzLayout->addWidget(KfzCaption(schutz, QStringLiteral("Kraftfahrtunfallversicherung")), row++, 0, 1, 4);
    QCheckBox* pauschsystem = Check("Pauschsystem", QStringLiteral("Pauschalsystem"), m_v.Pauschsystem);
    QCheckBox* platzsystem = Check("Platzsystem", QStringLiteral("Platzsystem"), m_v.Platzsystem);
    OnClickChange(pauschsystem, [this] { Handle(EKfzHandler::Pauschsystem); });
    OnClickChange(platzsystem, [this] { Handle(EKfzHandler::Platzsystem); });
    schutzLayout->addWidget(pauschsystem, row, 0);
    schutzLayout->addWidget(platzsystem, row++, 1);
    const struct {
        const char* column;
        const char* caption;
        double* member;
    } sums[] = {{"Tod", "Tod", &m_v.Tod},
                {"Invalide", "Invalidität", &m_v.Invalide},
                {"Tagegeld", "Tagegeld", &m_v.Tagegeld},
                {"Krankengeld", "Krankenhausgeld", &m_v.Krankengeld}};
    // Column i gets the caption in the current row and the amount in the row below. Tagegeld, for
    // example, has i = 2 and stands in column 2. The grid has four columns, so a fifth sum would
    // need a line of its own.
    for (int i = 0; i < 4; ++i) {
        schutzLayout->addWidget(KfzCaption(schutz, QString::fromUtf8(sums[i].caption)), row, i);
        schutzLayout->addWidget(Amount(sums[i].column, *sums[i].member), row + 1, i);
        Fields().Caption(sums[i].caption);
    }
    // The loop used two rows without advancing the counter, so both are counted here.
    row += 2;
    CNumberEdit* beitrag4 = Amount("Beitrag4", m_v.Beitrag4);
    Fields().Caption("Kraftfahrtunfallversicherung (Beitrag)");
    premiumRow(beitrag4, QString());

    // The total: the frame's premium, which the editor takes back.
    CNumberEdit* gesamt = Amount("Gesamtbeitrag", m_dBeitrag);
    Fields().Derived().Caption("Gesamtbetrag");
    premiumRow(gesamt, QStringLiteral("Gesamtbetrag"));
    // After the last premiumRow the counter points to an unused row. Letting that row stretch
    // keeps the covers at the top.
    schutzLayout->setRowStretch(row, 1);

    OnClickChange(vollkasko, [this] { Handle(EKfzHandler::Vollkasko); });
    OnClickChange(vollsowie, [this] { Handle(EKfzHandler::Vollsowie); });
    OnClickChange(ausschluss, [this] { Handle(EKfzHandler::VollAusschlussSB); });
    OnClickChange(teilkasko, [this] { Handle(EKfzHandler::Teilkasko); });
    OnClickChange(teilsb150, [this] { Handle(EKfzHandler::Teilsb150); });
    OnClickChange(teilohneSB, [this] { Handle(EKfzHandler::TeilohneSB); });
    // A choice of the user only: the handlers' own clearing of the list is no choice.
    connect(wegfahrsperre, &QComboBox::activated, this, [this] { Change([this] { Handle(EKfzHandler::Wegfahrsperre); }); });
    // The amounts whose change on leaving runs a rule: the four premiums, the two deductibles and
    // the two vehicle values. The accident sums and the total are not among them.
    const std::pair<QWidget*, H> leaves[] = {
        {beitrag1, H::Beitrag1},         {beitrag2, H::Beitrag2}, {beitrag3, H::Beitrag3},
        {beitrag4, H::Beitrag4},         {vollkaskoEur, H::VollkaskoEur}, {sowieEur, H::SowieEur},
        {zuschlagTeile, H::zuschlagTeile}, {wertFz, H::WertFz},
    };
    // The handler is copied into the lambda because it has to outlive the loop; the explicit
    // capture also works where the language does not allow capturing a structured binding by its
    // name.
    for (const auto& [edit, handler] : leaves)
        OnLeaveChange(edit, [this, handler = handler] { Handle(handler); });

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(tarif);
    left->addWidget(einstufung, 1);
    // Both halves have the same factor and share the width equally.
    body->addLayout(left, 1);
    body->addWidget(schutz, 1);
    SetBody(body);

    // "Fahrzeugdaten" between "OK" and "Abbrechen".
    m_fahrzeugdaten = NewButton(this, QStringLiteral("Fahrzeugdaten"), "fahrzeugdaten");
    // Looks for the frame's button row by its OK button. The body is a box layout too, but there
    // indexOf gives -1, and items that are no layout give null, so only the right row is changed.
    // The button has to be a direct member of a box layout one level below the dialog's; otherwise
    // the new button is not placed. Index 0 counts as found, as OK may come first.
    for (int i = 0; i < layout()->count(); ++i)
        if (auto* buttons = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout()))
            if (const int ok = buttons->indexOf(OkButton()); ok >= 0)
                buttons->insertWidget(ok + 1, m_fahrzeugdaten);
    connect(m_fahrzeugdaten, &QPushButton::clicked, this, [this] { OnFahrzeugdaten(); });
}

// This and the following helpers create a control and bind it in one step, with the column name
// also serving as the object name. The control starts as a child of the dialog and moves to its
// group box when the layout takes it over. The value is passed by reference because loading and
// saving work on it later, so it must live as long as the dialog.
QCheckBox* CKfzVersicherungDlg::Check(const char* column, const QString& text, int& member)
{
    QCheckBox* box = NewCheck(this, text, column);
    Fields().Check(column, member, box);
    return box;
}

QLineEdit* CKfzVersicherungDlg::Text(const char* column, std::string& member, int maxLength)
{
    QLineEdit* edit = NewEdit(this, column);
    // The limit applies to text set by the program as well as to typing, so it must not be shorter
    // than the values the column can hold. Fields of up to 20 characters are also made narrow:
    // FKlasse with 20 is, Kennz_alt with 50 is not.
    edit->setMaxLength(maxLength);
    if (maxLength <= 20)
        NarrowTo(edit, maxLength);
    Fields().Text(column, member, edit);
    return edit;
}

// For whole numbers whose value is kept as text, in contrast to Amount, which works on a double.
QLineEdit* CKfzVersicherungDlg::IntText(const char* column, std::string& member)
{
    QLineEdit* edit = NewEdit(this, column);
    // Nine digits stay within a 32-bit integer: 999999999 is below 2147483647. The field is only
    // as wide as six, and longer numbers scroll.
    edit->setMaxLength(9);
    NarrowTo(edit, 6);
    Fields().IntText(column, member, edit);
    return edit;
}

CNumberEdit* CKfzVersicherungDlg::Amount(const char* column, double& member)
{
    CNumberEdit* edit = NewAmount(this, column);
    // Limits the width to about eleven digits, not the length of the input.
    NarrowTo(edit, 11);
    Fields().Amount(column, member, edit);
    return edit;
}

// Measures the given number of zeros in the field's current font and adds 16 pixels. With digits 7
// pixels wide, six characters give 6 * 7 + 16 = 58. It is a maximum, so a layout may still make
// the field narrower; a font set later does not change it.
void CKfzVersicherungDlg::NarrowTo(QLineEdit* edit, int characters)
{
    // The dialog holds some sixty fields: the short ones must stay short for it to fit the screen.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0'))) + 16);
}

// The list is filled before it is bound, so its entries exist when a loaded value is shown. The
// value is a string and not a list position, so sorting does not shift its meaning.
QComboBox* CKfzVersicherungDlg::Choice(const char* column, std::string& member, QStringList entries)
{
    auto* list = NewCombo<QComboBox>(this, column);
    FillSorted(list, std::move(entries));
    Fields().Choice(column, member, list);
    return list;
}

// Sets no limits; a caller that needs them adds DateRange directly afterwards.
CDateField* CKfzVersicherungDlg::Date(const char* column, COleDateTime& member)
{
    CDateField* field = NewDateField(this, column);
    Fields().Date(column, member, field);
    return field;
}

// Works on the values in m_v, not on the controls. It has to run inside a change of the frame
// (OnClickChange, OnLeaveChange or Change), which takes the fields before and shows the values
// afterwards. Called on its own, it would work with old values and its result would not appear.
void CKfzVersicherungDlg::Handle(EKfzHandler handler)
{
    // The return value says whether the total is affected. If it is not, a total typed by hand is
    // kept.
    if (ApplyKfzHandler(m_v, handler))
        CalcGesamtbeitrag();
}

void CKfzVersicherungDlg::CalcGesamtbeitrag()
{
    // Replaces whatever the total was, including one handed over by the editor or typed. Whole
    // cents are made only before saving.
    m_dBeitrag = KfzGesamtbeitrag(m_v.Beitrag1, m_v.Beitrag2, m_v.Beitrag3, m_v.Beitrag4);
}

void CKfzVersicherungDlg::LoadKfzVertrag()
{
    // A row without a stored total keeps the premium the editor handed over.
    const double handedOver = m_dBeitrag;
    // Can overwrite m_dBeitrag, because the column Gesamtbeitrag is bound to it; the premium
    // handed over therefore has to be remembered first.
    LoadGroups();
    // Reads the column once more on its own, because a double cannot tell a missing total from one
    // of 0. With 480 handed over, a stored NULL brings 480 back, while a stored 0 stays 0. If
    // there is no row or this read fails, the premium is left as LoadGroups set it.
    LineCells total{{"Gesamtbeitrag", SRowValue::Null(ERowValue::Double)}};
    bool found = false;
    if (CLineRowService(kTable).Load(m_nKey, total, &found) == kResultOk && found && total[0].value.null)
        m_dBeitrag = handedOver;
}

short CKfzVersicherungDlg::DeleteKfzVertrag()
{
    // The vehicle data are columns of the same row and go with it.
    return DeleteRow();
}

void CKfzVersicherungDlg::AfterLoad()
{
    // Without a sure answer whether the row exists, nothing may be saved: not for the vehicle data either.
    m_fahrzeugdaten->setEnabled(!CheckFailed());
}

void CKfzVersicherungDlg::OnOK()
{
    // The failed check is asked first, so in that case the fields are not even taken over. If
    // UpdateData refuses an entry, the dialog stays open and nothing is saved.
    if (CheckFailed() || !UpdateData(true))
        return;
    // The total is stored and handed back in whole cents.
    m_dBeitrag = CentAmount(m_dBeitrag);
    // Four outcomes: saved without open conflicts closes with OK; saved with conflicts left stays
    // open; not saved because the contract is gone closes as cancelled; a failure of another kind
    // stays open, so the entries are kept for a further try.
    if (SaveRow()) {
        if (NoConflictsLeft())
            accept();
    } else if (ContractGone()) {
        reject();
    }
}

void CKfzVersicherungDlg::OnFahrzeugdaten()
{
    // AfterLoad disables the button in this case; the test here also covers a call that does not
    // come from the button.
    if (CheckFailed())
        return;
    // The vehicle data are columns of the motor row: a row not stored yet is stored first, in its own
    // transaction, so that the vehicle dialog always has a row to write to.
    if (IsNewRow()) {
        // An entry that fails its check ends the action before anything is stored.
        if (!UpdateData(true))
            return;
        // The same rounding as in OnOK, and likewise before SaveRow, so that both ways store the
        // total in whole cents.
        m_dBeitrag = CentAmount(m_dBeitrag);
        if (!SaveRow()) {
            // There is no contract left to add a row to, so the dialog closes as well. After
            // another failure it stays open, without the vehicle dialog.
            if (ContractGone())
                reject();
            return;
        }
        // The row exists from here on and can be deleted. Cancelling this dialog later does not
        // take it back.
        LoeschenButton()->setEnabled(true);
        // Shows the values as stored, for example the rounded total.
        UpdateData(false);
    }
    // Filled only now, because m_kfzId has to name a row that exists. If the row existed already,
    // the step above is skipped: changes not yet saved stay in this dialog and are not stored by
    // opening the vehicle data.
    CFahrzeugdatenDlg dialog;
    dialog.m_kfzId = m_nKey;
    dialog.m_nVtId = m_nVtId;
    dialog.m_nKdId = m_nKdId;
    dialog.m_strVersnummer = m_strVersnummer;
    dialog.m_strKundennr = m_strKundennr;
    // The result is not used: whether the vehicle dialog is confirmed or cancelled, no value is
    // reloaded here and the total is not recomputed.
    dialog.DoModal();
}
