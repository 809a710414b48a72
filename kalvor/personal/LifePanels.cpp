/*
 * Builds the tariff panels of a life contract as widgets that are at the same time the record of
 * their table row. The base constructor creates the shared fields and binds them to members and
 * columns; the constructor of a kind then adds its surplus options to the same list, so that one
 * ExchangeFields() serves both. The members hold the values between the steps: a click on an
 * option takes the controls into the members, changes the members and shows them again.
 */
#include "kalvor/personal/LifePanels.h"

#include "gui/DataExchange.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/NumberEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The controls are created before the grid and the bindings because both use their pointers. The
// option grid stays empty here: the derived constructors fill it, when their own members are
// already initialised. Without withGarantiezins the pointer stays null, and neither a grid row nor
// a column binding is made for it.
CLifePanel::CLifePanel(const char* table, bool withGarantiezins, QWidget* parent)
    : QWidget(parent), CLineRecord(table, this)
{
    m_tarif = NewEdit(this, "tarif");
    if (withGarantiezins)
        m_garantiezins = NewEdit(this, "garantiezins");
    m_vertrSumme = NewAmount(this, "vertrSumme");
    m_ablaufSumme = NewAmount(this, "ablaufSumme");
    m_laufEnde = NewEdit(this, "laufEnde");
    m_laufDauer = NewEdit(this, "laufDauer");
    m_beitragEnde = NewEdit(this, "beitragEnde");
    m_beitragDauer = NewEdit(this, "beitragDauer");
    m_vorrang = new QCheckBox(this);
    m_vorrang->setObjectName("vorrang");
    m_beitrag = NewAmount(this, "beitrag");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    int row = 0;
    // The field spans columns 1 to 3 to line up with the term rows, which use these cells for end
    // age, "oder" and years; column 4 holds the unit in both. The row counter is shared by
    // reference, so the order of the calls is the order on screen.
    auto addRow = [&](const QString& caption, QWidget* field, const QString& unit = QString()) {
        grid->addWidget(NewLabel(this, caption, field), row, 0);
        grid->addWidget(field, row, 1, 1, 3);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, this), row, 4);
        ++row;
    };
    addRow(QStringLiteral("Tarif"), m_tarif);
    if (m_garantiezins)
        addRow(QStringLiteral("Garantiezins"), m_garantiezins);
    addRow(QStringLiteral("Versicherungssumme"), m_vertrSumme, QStringLiteral("EUR"));
    addRow(QStringLiteral("Ablaufsumme"), m_ablaufSumme, QStringLiteral("EUR"));
    grid->addWidget(new QLabel(QStringLiteral("Endalter"), this), row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Dauer"), this), row, 3);
    ++row;
    auto addTerm = [&](const QString& caption, QLineEdit* endAge, QLineEdit* years) {
        grid->addWidget(NewLabel(this, caption, endAge), row, 0);
        grid->addWidget(endAge, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("oder"), this), row, 2);
        grid->addWidget(years, row, 3);
        grid->addWidget(new QLabel(QStringLiteral("Jahre"), this), row, 4);
        ++row;
    };
    addTerm(QStringLiteral("Vertragslaufzeit"), m_laufEnde, m_laufDauer);
    addTerm(QStringLiteral("Beitragszahlungsdauer"), m_beitragEnde, m_beitragDauer);
    addRow(QStringLiteral("Beitrag"), m_beitrag, QStringLiteral("EUR"));
    grid->addWidget(m_vorrang, row, 0, Qt::AlignRight);
    grid->addWidget(NewLabel(this, QStringLiteral("Beitragsrate hat Vorrang"), m_vorrang), row, 1, 1, 4);
    ++row;
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    QGroupBox* options = NewGroup(this, QStringLiteral("Verwendung der Überschußanteile"));
    m_options = new QGridLayout(options);
    layout->addWidget(options);
    layout->addStretch(1);

    Fields()
        .Int("iLbId", m_nLbId).InInsert()
        .Text("Tarif", m_strTarif, m_tarif).InInsert();
    if (m_garantiezins)
        Fields().Text("Garantiezins", m_strGarantiezins, m_garantiezins);
    // The label of a term row belongs to its end age, so the two durations get captions that tell
    // them apart.
    Fields()
        .Int("LaufEnde", m_nLaufEnde, m_laufEnde).Range(0, kLineYearsMax)
        .Int("LaufDauer", m_nLaufDauer, m_laufDauer).Range(0, kLineYearsMax).Caption("Dauer (Vertragslaufzeit)")
        .Int("BeitragEnde", m_nBeitragEnde, m_beitragEnde).Range(0, kLineYearsMax)
        .Int("BeitragDauer", m_nBeitragDauer, m_beitragDauer).Range(0, kLineYearsMax).Caption("Dauer (Beitragszahlungsdauer)")
        .Amount("VertrSumme", m_dVertrSumme, m_vertrSumme)
        .Amount("AblaufSumme", m_dAblaufSumme, m_ablaufSumme)
        .Amount("Beitrag", m_dBeitrag, m_beitrag).Caption("Beitrag (Vertragsdaten)")
        .Check("Vorrang", m_bVorrang, m_vorrang);
}

// The contract's key is set before the row is looked up. For a new row nothing is loaded, and the
// members are shown with the values they have.
void CLifePanel::LoadForContract(int vtId)
{
    m_nVtId = vtId;
    CheckExists();
    if (!IsNewRow())
        LoadLine();
    ShowMembers();
    // What the controls give back now counts as stored.
    CDataExchange quiet(this, true, true);
    // Where a control shows a value in another form than the member held, the member takes the
    // shown form here, before RememberShown(), so that the difference does not pass for a change
    // by the user.
    ExchangeFields(quiet);
    RememberShown();
}

bool CLifePanel::TakeControls()
{
    CDataExchange dx(this, true);
    ExchangeFields(dx);
    return !dx.Failed();
}

void CLifePanel::ShowMembers()
{
    CDataExchange dx(this, false);
    ExchangeFields(dx);
}

// A call made while another is running is dropped. When a field fails its check, neither the
// change nor ShowMembers() runs, so the typed text is not overwritten.
void CLifePanel::Change(const std::function<void()>& change)
{
    if (m_bInChange)
        return;
    m_bInChange = true;
    if (TakeControls()) {
        change();
        ShowMembers();
    }
    m_bInChange = false;
}

// The running index fills two columns: index 3 goes to row 1, column 1. The member is bound by
// reference and must live as long as the panel; the column name must not be empty, as its first
// letter is changed for the object name.
QCheckBox* CLifePanel::AddOption(const QString& text, const char* column, int& member)
{
    auto* box = new QCheckBox(text, this);
    QString name = QString::fromLatin1(column);
    name[0] = name[0].toLower();
    box->setObjectName(name);
    m_options->addWidget(box, m_nOptions / 2, m_nOptions % 2);
    ++m_nOptions;
    Fields().Check(column, member, box);
    return box;
}

void CLifePanel::AddOptionCaption(const QString& text)
{
    // An odd index is rounded up so that the caption starts a row. In CRentePanel the first
    // caption takes row 0 and its three options the indexes 2 to 4; the second caption moves from
    // 5 to 6, which is row 3, and its options follow in row 4.
    m_nOptions += m_nOptions % 2;
    m_options->addWidget(new QLabel(text, this), m_nOptions / 2, 0, 1, 2);
    m_nOptions += 2;
}

void CLifePanel::OptionGroup(std::initializer_list<std::pair<QCheckBox*, int*>> options, bool exclusive)
{
    // The handlers outlive the initializer list, so they capture a copy of it.
    const std::vector<std::pair<QCheckBox*, int*>> group(options);
    for (const auto& [box, member] : group)
        connect(box, &QCheckBox::clicked, this, [this, group, member = member, exclusive] {
            // Qt has already toggled the box when clicked arrives, so the member taken is the new
            // state. A click on a set option gives 0: an exclusive group puts it back to 1, the
            // other kind leaves 0 and clears nothing. ShowMembers() does not start this again,
            // since setting a box by code emits no clicked.
            Change([&group, member, exclusive] {
                if (exclusive)
                    *member = 1;
                if (*member)
                    for (const auto& [other, otherMember] : group)
                        if (otherMember != member)
                            *otherMember = 0;
            });
        });
}

// ---- The three kinds. ---------------------------------------------------------------------------------

CKapitalPanel::CKapitalPanel(QWidget* parent) : CLifePanel("Kapital", true, parent)
{
    setObjectName("KapitalPanel");
    QCheckBox* invest = AddOption(QStringLiteral("Invest-Bonus"), "Invest", m_bInvest);
    QCheckBox* bonus = AddOption(QStringLiteral("Bonussystem"), "Bonus", m_bBonus);
    QCheckBox* ansammlung = AddOption(QStringLiteral("verzinsliche Ansammlung"), "Ansammlung", m_bAnsammlung);
    OptionGroup({{invest, &m_bInvest}, {bonus, &m_bBonus}, {ansammlung, &m_bAnsammlung}}, false);
    // The life dialog's total sees a typed premium as soon as the field is left.
    OnLeave(BeitragEdit(), [this] { TakeControls(); });
}

CRisikoPanel::CRisikoPanel(QWidget* parent) : CLifePanel("Risiko", false, parent)
{
    setObjectName("RisikoPanel");
    QCheckBox* invest = AddOption(QStringLiteral("Invest-Bonus"), "Invest", m_bInvest);
    QCheckBox* bonus = AddOption(QStringLiteral("Todesfallbonus"), "Bonus", m_bBonus);
    QCheckBox* ansammlung = AddOption(QStringLiteral("verzinsliche Ansammlung"), "Ansammlung", m_bAnsammlung);
    QCheckBox* verrechnung = AddOption(QStringLiteral("Beitragsverrechnung"), "Verrechnung", m_bVerrechnung);
    // A click here also takes the other fields of the panel through Change(), the premium among
    // them.
    OptionGroup({{invest, &m_bInvest}, {bonus, &m_bBonus}, {ansammlung, &m_bAnsammlung},
                 {verrechnung, &m_bVerrechnung}},
                true);
}

CRentePanel::CRentePanel(QWidget* parent) : CLifePanel("Rente", true, parent)
{
    setObjectName("RentePanel");
    AddOptionCaption(QStringLiteral("vor Rentenbeginn"));
    QCheckBox* invest = AddOption(QStringLiteral("Invest-Bonus"), "Invest", m_bInvest);
    QCheckBox* bonus = AddOption(QStringLiteral("Rentenbonus"), "Bonus", m_bBonus);
    QCheckBox* ansammlung = AddOption(QStringLiteral("verzinsliche Ansammlung"), "Ansammlung", m_bAnsammlung);
    AddOptionCaption(QStringLiteral("nach Rentenbeginn"));
    QCheckBox* brente = AddOption(QStringLiteral("Bonusrente"), "Brente", m_bBrente);
    QCheckBox* drente = AddOption(QStringLiteral("dynamische Rente"), "Drente", m_bDrente);
    // Two separate groups, as a handler clears only members of its own list: a click on
    // "Bonusrente" leaves "Rentenbonus" set.
    OptionGroup({{invest, &m_bInvest}, {bonus, &m_bBonus}, {ansammlung, &m_bAnsammlung}}, true);
    OptionGroup({{brente, &m_bBrente}, {drente, &m_bDrente}}, true);
}
