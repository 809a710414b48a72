#include "kalvor/refdata/FirmenDlg.h"

#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/QtText.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/addresses/AnsprechpartnerPanel.h"
#include "kalvor/addresses/FirmenFelderPanel.h"
#include "kalvor/addresses/PersonAdresse.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// A question with "Ja", "Nein" and "Abbrechen"; the button pressed (Escape and the close box: Cancel).
int AskJaNeinAbbrechen(QWidget* parent, const char* objectName, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    parent);
    box.setObjectName(objectName);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nein"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    return box.exec();
}

template <std::size_t N>
bool Holds(const std::array<QLineEdit*, N>& edits, const QObject* object)
{
    return std::find(edits.begin(), edits.end(), object) != edits.end();
}

} // namespace

CFirmenDlg::CFirmenDlg(QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("FirmenDlg");
    setWindowTitle(QStringLiteral("Versicherunggesellschaften"));

    // The panels read their suggestions when they are made; they are made when the dialog opens, so
    // that a dialog made only for DeleteFirma reads nothing.
    m_firmen = new QComboBox(this);
    m_firmen->setObjectName("firmen");
    m_firmen->setEditable(false);
    m_firmen->setMaxVisibleItems(15);
    // Wide enough for a company's name whatever the list holds when the dialog opens (an empty list
    // would leave it a stub).
    m_firmen->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_firmen->setMinimumContentsLength(32);
    m_gruppe = new QLabel(QStringLiteral("Firmendaten"), this);
    m_gruppe->setObjectName("firmenGruppe");
    m_gruppe->setBuddy(m_firmen);

    m_felder = new CFirmenFelderPanel(this);
    m_vgkz = NewEdit(this, "vgkz");
    m_vgkz->setValidator(new QIntValidator(0, 999999, m_vgkz));
    m_vgkzLabel = new QLabel(QStringLiteral("VGKZ"), this);
    for (QLineEdit* edit : m_felder->NameEdits())
        edit->installEventFilter(this);
    for (QLineEdit* edit : m_felder->DetailEdits())
        edit->installEventFilter(this);

    m_neu = NewButton(this, QStringLiteral("Neu"), "neu");
    m_loeschen = NewButton(this, QStringLiteral("Löschen"), "loeschen");
    m_loeschen->setEnabled(false);
    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");
    m_neuAnsprechpartner = NewButton(this, QStringLiteral("Neu..."), "neuAnsprechpartner");
    m_bearbeitenAnsprechpartner = NewButton(this, QStringLiteral("Bearbeiten..."), "bearbeitenAnsprechpartner");
    m_loeschenAnsprechpartner = NewButton(this, QStringLiteral("Löschen"), "loeschenAnsprechpartner");
    for (QPushButton* button : {m_neuAnsprechpartner, m_bearbeitenAnsprechpartner, m_loeschenAnsprechpartner})
        button->setEnabled(false);
    connect(m_neu, &QPushButton::clicked, this, &CFirmenDlg::OnNew);
    connect(m_loeschen, &QPushButton::clicked, this, &CFirmenDlg::OnDelete);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_neuAnsprechpartner, &QPushButton::clicked, this, &CFirmenDlg::OnNewContact);
    connect(m_bearbeitenAnsprechpartner, &QPushButton::clicked, this, &CFirmenDlg::OnEditContact);
    connect(m_loeschenAnsprechpartner, &QPushButton::clicked, this, &CFirmenDlg::OnRemoveContact);
    connect(m_firmen, &QComboBox::activated, this, &CFirmenDlg::OnSelchangeCompany);

    // The insurers' key goes under the company fields, in their columns.
    m_felder->AddRow(m_vgkzLabel, m_vgkz);

    auto* adressdaten = NewGroup(this, QStringLiteral("Adressdaten"), "adressdaten");
    auto* adressLayout = new QVBoxLayout(adressdaten);
    adressLayout->addWidget(m_felder);

    auto* ansprechpartner = NewGroup(this, QStringLiteral("Ansprechpartner"), "ansprechpartner");
    auto* contactLayout = new QVBoxLayout(ansprechpartner);
    contactLayout->addLayout(
        NewButtonRow({m_neuAnsprechpartner, m_bearbeitenAnsprechpartner, m_loeschenAnsprechpartner, nullptr}));

    auto* top = new QHBoxLayout;
    top->addWidget(m_gruppe);
    top->addWidget(m_firmen, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(adressdaten);
    layout->addWidget(ansprechpartner, 1);
    layout->addLayout(NewButtonRow({m_neu, m_loeschen, nullptr, ok}));
    KeepCaptionWhole(this);
}

CFirmenDlg::~CFirmenDlg() = default;

short CFirmenDlg::DeleteFirma(int fid, int id)
{
    return DeleteCompany(fid, id, CFirmenService::EContacts::Tidy, nullptr);
}

short CFirmenDlg::DeleteCompany(int fid, int id, CFirmenService::EContacts contacts,
                                std::vector<std::string>* kept)
{
    std::string failedRead;
    const short code = m_service.Delete(fid, id, &failedRead, contacts, kept);
    if (!failedRead.empty())
        ShowReadError(isVisible() ? this : nullptr, ToQ(failedRead));
    return code;
}

short CFirmenDlg::DeletePerson(int pid, int id, bool* kept)
{
    return m_service.DeletePerson(pid, id, kept);
}

void CFirmenDlg::OnInitDialog()
{
    const bool insurers = m_nMode > 0;
    m_gruppe->setText(insurers ? QStringLiteral("Versicherungsgesellschaften") : QStringLiteral("Firmendaten"));
    m_vgkz->setVisible(insurers);
    m_vgkzLabel->setVisible(insurers);

    auto* adressdaten = findChild<QGroupBox*>("adressdaten");
    m_adresse = new CAdressePanel(adressdaten);
    static_cast<QVBoxLayout*>(adressdaten->layout())->addWidget(m_adresse);
    auto* ansprechpartner = findChild<QGroupBox*>("ansprechpartner");
    m_ansprechpartner = new CAnsprechpartnerPanel(ansprechpartner);
    static_cast<QVBoxLayout*>(ansprechpartner->layout())->insertWidget(0, m_ansprechpartner, 1);

    FillList();
    m_neuAnsprechpartner->setEnabled(true);
    m_neu->setEnabled(true);
    EnableContactButtons(false);

    m_nRowState = kRowStateNew;
    // A new company starts as "Neu" prepares one: in the insurers' list a company of kind 0 would be
    // stored among the other companies and be gone from the list it was entered in.
    if (FId <= 0)
        m_nVGkz = insurers ? 1 : 0;
    if (FId > 0) {
        m_nRowState = kRowStateExisting;
        m_firmen->setCurrentIndex(m_firmen->findData(FId));
        LoadFirma();
    } else {
        m_firmen->setCurrentIndex(-1);
        ShowFirma(SFirmendaten{"", "", "", "", "", m_nId, m_nVGkz});
    }
    m_felder->Firma1()->setFocus();
}

void CFirmenDlg::FillList()
{
    m_firmen->clear();
    std::vector<SFirmenEintrag> rows;
    if (m_service.List(m_nMode > 0, rows) != kResultOk) {
        ShowReadError(this, m_service.LastFailure());
        return;
    }
    for (const SFirmenEintrag& row : rows)
        m_firmen->addItem(ToQ(row.text), row.fid);
}

void CFirmenDlg::ShowFirma(const SFirmendaten& firma)
{
    m_felder->ShowFirma(firma);
    m_vgkz->setText(QString::number(firma.vgkz));
}

SFirmendaten CFirmenDlg::Shown() const
{
    SFirmendaten firma = m_felder->Firma(m_nId, m_nVGkz);
    if (m_nMode > 0) // the kind is shown and edited in the insurers' list only
        firma.vgkz = m_vgkz->text().toInt();
    return firma;
}

void CFirmenDlg::EnableContactButtons(bool editRemove)
{
    m_bearbeitenAnsprechpartner->setEnabled(editRemove);
    m_loeschenAnsprechpartner->setEnabled(editRemove);
}

void CFirmenDlg::LoadFirma()
{
    SFirmendaten firma;
    bool found = false;
    if (m_service.Load(FId, firma, &found) != kResultOk) {
        ShowReadError(this, m_service.LastFailure());
        return;
    }
    m_loaded = firma;
    if (found) {
        m_nId = firma.id;
        m_nVGkz = firma.vgkz;
        ShowFirma(firma);
    }
    m_adresse->SetOwner(SAdressOwner{-1, FId, -1});
    if (m_nId > 0)
        m_adresse->LoadAdresse(m_nId);
    else
        m_adresse->ClearAdresse();
    m_ansprechpartner->FillAnsprechpartner(FId, -1, -1);
    m_neuAnsprechpartner->setEnabled(true);
    EnableContactButtons(true);
    m_loeschen->setEnabled(true);
    m_neu->setEnabled(true);
}

void CFirmenDlg::OnSelchangeCompany(int index)
{
    const QVariant fid = m_firmen->itemData(index);
    if (!fid.isValid())
        return;
    const int chosen = fid.toInt();
    // The address is stored with its company only: the company shown goes first, with what was typed
    // into it, or it would be lost behind the next one. The list shows the shown company while it is
    // stored, since its update takes the company from there; a store that failed keeps it shown.
    m_firmen->setCurrentIndex(FId > 0 ? m_firmen->findData(FId) : -1);
    if (!StoreFirma())
        return;
    m_firmen->setCurrentIndex(m_firmen->findData(chosen));
    FId = chosen;
    LoadFirma();
    m_nRowState = kRowStateExisting;
}

void CFirmenDlg::InsertFirma()
{
    int fid = -1;
    const SFirmendaten firma = Shown();
    if (m_service.Insert(firma, &fid, false, &m_bAdresseGone) != kResultOk)
        return;
    FId = fid;
    m_nVGkz = firma.vgkz;
    m_loaded = firma;
    m_nRowState = kRowStateExisting;
    m_adresse->SetOwner(SAdressOwner{-1, FId, -1});
    m_neu->setEnabled(true);
    m_loeschen->setEnabled(true);
    QString text = m_felder->Firma1()->text();
    if (!m_felder->Firma2()->text().isEmpty())
        text += " " + m_felder->Firma2()->text();
    m_firmen->addItem(text, FId);
    m_firmen->setCurrentIndex(m_firmen->count() - 1);
}

void CFirmenDlg::UpdateFirma()
{
    if (m_firmen->currentIndex() >= 0 && m_firmen->currentData().isValid())
        FId = m_firmen->currentData().toInt();
    const SFirmendaten now = Shown();
    SEditConflicts conflicts;
    if (m_service.Update(FId, now, m_loaded, &conflicts, &m_bAdresseGone) != kResultOk)
        return;
    m_nVGkz = now.vgkz;
    m_loaded = now;
    m_conflicts.Append(conflicts);
}

void CFirmenDlg::TellConflicts()
{
    if (m_conflicts.Empty())
        return;
    const SEditConflicts conflicts = m_conflicts;
    m_conflicts = {};
    // What this user typed into those fields is not stored: he sees the stored company and decides.
    SFirmendaten stored;
    bool found = false;
    if (m_service.Load(FId, stored, &found) == kResultOk && found) {
        m_loaded = stored;
        m_nVGkz = stored.vgkz;
        ShowFirma(stored);
        // The address another workstation linked is the one shown, and the one the next save goes over.
        if (std::find(conflicts.columns.begin(), conflicts.columns.end(), "id") != conflicts.columns.end()) {
            m_nId = stored.id > 0 ? stored.id : -1;
            m_adresse->LoadAdresse(m_nId);
        }
    }
    ShowEditConflicts(this, conflicts);
}

// The address goes with the company in one transaction, so that a company is never left pointing at an
// address that was not stored, nor an address stored for a company that was not.
bool CFirmenDlg::StoreFirma()
{
    const int shownId = m_nId;
    const SFirmendaten loaded = m_loaded;
    std::optional<CDbAction> action(std::in_place, theDatabase);
    if (m_nId > 0)
        m_adresse->UpdateAdresse(m_nId);
    else
        m_adresse->FindOrInsertAdresse();
    if (m_adresse->RowGone()) {
        // The address shown was deleted at another workstation: it is not made anew, nor is the company
        // written without it. Told once the transaction has ended.
        action.reset();
        m_adresse->UndoSave();
        m_adresse->SetAdresseId(shownId);
        ShowPersonAdresseGone(this, EPersonAdresseGone::Adresse);
        return false;
    }
    m_nId = m_adresse->GetAdresseId();
    m_bAdresseGone = false;
    if (FId > 0)
        UpdateFirma();
    else
        InsertFirma();
    if (std::exchange(m_bAdresseGone, false)) {
        // The address found for what is shown was deleted at another workstation meanwhile: the company is
        // not linked to it, and nothing is stored.
        action.reset();
        m_nId = shownId;
        m_loaded = loaded;
        m_adresse->UndoSave();
        m_adresse->SetAdresseId(shownId);
        ShowPersonAdresseGone(this, EPersonAdresseGone::Adresse);
        return false;
    }
    // Another workstation gave the company another address meanwhile: a row made for the refused link
    // goes again, nobody would use it.
    const std::vector<std::string>& refused = m_conflicts.columns;
    if (std::find(refused.begin(), refused.end(), "id") != refused.end())
        m_adresse->DropInsertedRow();
    // The address panel shows its stored fields itself; the box names them with the company's.
    m_conflicts.Append(m_adresse->Conflicts());
    if (action->Commit() != kResultOk) {
        m_nId = shownId;
        m_adresse->SetAdresseId(shownId);
        m_loaded = loaded;
        m_conflicts = {};
        return false;
    }
    TellConflicts();
    m_adresse->TellOwnerMoved(this);
    return true;
}

void CFirmenDlg::done(int result)
{
    if (IsInitialised() && !m_closing) {
        m_closing = true;
        StoreFirma();
    }
    CKalvorDialog::done(result);
}

bool CFirmenDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && IsInitialised() && !m_closing &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (Holds(m_felder->NameEdits(), watched))
            OnKillfocusName();
        else if (Holds(m_felder->DetailEdits(), watched))
            OnKillfocusDetail();
    }
    return CKalvorDialog::eventFilter(watched, event);
}

void CFirmenDlg::OnKillfocusName()
{
    if (m_nRowState == kRowStateExisting) {
        UpdateFirma();
        TellConflicts();
    } else {
        InsertFirma();
    }
}

void CFirmenDlg::OnKillfocusDetail()
{
    if (m_nRowState == kRowStateExisting) {
        UpdateFirma();
        TellConflicts();
    }
}

void CFirmenDlg::OnNew()
{
    // An address typed for no company would be stored for nobody.
    if (FId > 0)
        StoreFirma();

    ClearFirma();
    m_neu->setEnabled(false);
    m_felder->Firma1()->setFocus();
}

void CFirmenDlg::ClearFirma()
{
    m_nId = -1;
    FId = -1;
    m_loaded = {};
    m_nRowState = kRowStateNew;
    m_nVGkz = m_nMode > 0 ? 1 : 0;
    ShowFirma(SFirmendaten{"", "", "", "", "", -1, m_nVGkz});
    m_firmen->setCurrentIndex(-1);
    m_adresse->ClearAdresse();
    m_adresse->SetOwner(SAdressOwner{});
    m_ansprechpartner->ClearAnsprechpartner();
    // "Neu..." stores the new company first, so contacts can be added to it straight away.
    m_neuAnsprechpartner->setEnabled(true);
    EnableContactButtons(false);
    m_loeschen->setEnabled(false);
}

void CFirmenDlg::OnDelete()
{
    if (m_firmen->currentIndex() >= 0 && m_firmen->currentData().isValid())
        FId = m_firmen->currentData().toInt();
    if (FId <= 0)
        return;

    // Both answers are in before anything is written: "Abbrechen" at either question leaves all as it was.
    auto contacts = CFirmenService::EContacts::Tidy;
    if (m_ansprechpartner->Count() > 0) {
        const int answer = AskJaNeinAbbrechen(this, "ansprechpartnerFrage", ToQ(LoadStr(kTextErrorCaption)),
                                              QStringLiteral("Sollen die Daten der Ansprechpartner mitgelöscht werden ? "));
        if (answer == QMessageBox::Cancel)
            return;
        contacts = answer == QMessageBox::Yes ? CFirmenService::EContacts::Delete : CFirmenService::EContacts::Detach;
    }
    if (AskJaNeinAbbrechen(this, "loeschenFrage", QGuiApplication::applicationDisplayName(),
                           QStringLiteral("Sind Sie sicher, dass Sie alle Firmendaten aus Ihrem System entfernen möchten?")) !=
        QMessageBox::Yes)
        return;

    // The address the company has now, not the one the form was loaded with.
    SFirmendaten stored;
    bool found = false;
    if (m_service.Load(FId, stored, &found) != kResultOk) {
        ShowReadError(this, m_service.LastFailure());
        return;
    }
    std::vector<std::string> kept;
    if (DeleteCompany(FId, stored.id, contacts, &kept) != kResultOk)
        return;

    m_firmen->removeItem(m_firmen->findData(FId));
    ClearFirma();
    m_neu->setEnabled(true);
    if (!kept.empty()) {
        QStringList names;
        for (const std::string& name : kept)
            names.append(ToQ(name));
        ShowNotice(this, "hinweisBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
                   QStringLiteral("Folgende Ansprechpartner sind Kunden oder Benutzer und wurden nur von der Firma "
                                  "gelöst: ") +
                       names.join(QStringLiteral(", ")));
    }
}

void CFirmenDlg::OnNewContact()
{
    if (m_nRowState == kRowStateNew) {
        InsertFirma();
    } else {
        UpdateFirma();
        TellConflicts();
    }
    m_ansprechpartner->NewAnsprechpartner(FId);
    EnableContactButtons(FId > 0);
}

bool CFirmenDlg::HasContactSelection()
{
    if (m_ansprechpartner->SelectedPosition() >= 0)
        return true;
    ShowNotice(this, "hinweisBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
               QStringLiteral("Bitte erst eine Zeile selektieren") + QStringLiteral(": Ansprechpartner"));
    return false;
}

void CFirmenDlg::OnEditContact()
{
    if (!HasContactSelection())
        return;
    m_ansprechpartner->EditAnsprechpartner(FId);
    m_ansprechpartner->ClearSelection();
}

void CFirmenDlg::OnRemoveContact()
{
    if (!HasContactSelection())
        return;
    m_ansprechpartner->RemoveAnsprechpartner();
    m_ansprechpartner->ClearSelection();
}
