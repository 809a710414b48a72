#include "kalvor/customers/ArbeitgeberPage.h"

#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/KalvorDialog.h"
#include "gui/QtText.h"
#include "gui/RefComboBox.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/addresses/AnsprechpartnerPanel.h"
#include "kalvor/addresses/FirmenFelderPanel.h"
#include "kalvor/addresses/PersonAdresse.h"
#include "kalvor/customers/CustomerDelete.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/shell/EditConflictBox.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"

#include <algorithm>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

std::string Std(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

// The wait cursor while the page reads.
class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The window

QWidget* CArbeitgeberPage::OnCreate(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName("ArbeitgeberPage");
    IgnoreEnterKey(page);

    m_firmen = new CRefComboBox(page);
    m_firmen->setObjectName("firmen");
    m_firmen->setMaxVisibleItems(15);
    QObject::connect(m_firmen, &QComboBox::activated, page, [this](int index) { OnSelchangeFirma(index); });

    auto* adressdaten = NewGroup(page, QStringLiteral("Adressdaten"), "adressdaten");
    m_felder = new CFirmenFelderPanel(adressdaten);
    m_adresse = new CAdressePanel(adressdaten);
    auto* adressLayout = new QVBoxLayout(adressdaten);
    adressLayout->addWidget(m_felder);
    adressLayout->addWidget(m_adresse);

    auto* ansprechpartner = NewGroup(page, QStringLiteral("Ansprechpartner"), "ansprechpartner");
    m_ansprechpartner = new CAnsprechpartnerPanel(ansprechpartner);
    m_neuAnsprechpartner = NewButton(ansprechpartner, QStringLiteral("Neu..."), "neuAnsprechpartner");
    m_bearbeitenAnsprechpartner =
        NewButton(ansprechpartner, QStringLiteral("Bearbeiten..."), "bearbeitenAnsprechpartner");
    m_loeschenAnsprechpartner = NewButton(ansprechpartner, QStringLiteral("Löschen"), "loeschenAnsprechpartner");
    QObject::connect(m_neuAnsprechpartner, &QPushButton::clicked, page, [this] { OnNeuerAnsprechpartner(); });
    QObject::connect(m_bearbeitenAnsprechpartner, &QPushButton::clicked, page,
                     [this] { OnAnsprechpartnerBearbeiten(); });
    QObject::connect(m_loeschenAnsprechpartner, &QPushButton::clicked, page, [this] { OnAnsprechpartnerLoeschen(); });
    auto* contactLayout = new QVBoxLayout(ansprechpartner);
    contactLayout->addWidget(m_ansprechpartner, 1);
    contactLayout->addLayout(
        NewButtonRow({m_neuAnsprechpartner, m_bearbeitenAnsprechpartner, m_loeschenAnsprechpartner, nullptr}));

    auto* bankverbindungen = NewGroup(page, QStringLiteral("Bankverbindungen"));
    m_kontonr = NewEdit(bankverbindungen, "kontonr");
    m_blz = NewEdit(bankverbindungen, "blz");
    m_bank = NewEdit(bankverbindungen, "bank");
    CFormGrid::On(bankverbindungen)
        .AddColumns({{QStringLiteral("Kontonr:"), m_kontonr}, {QStringLiteral("BLZ"), m_blz},
                     {QStringLiteral("Bank"), m_bank}});

    m_arbeitgeberLoeschen = NewButton(page, QStringLiteral("Löschen der Arbeitgeber Daten"), "arbeitgeberLoeschen");
    QObject::connect(m_arbeitgeberLoeschen, &QPushButton::clicked, page, [this] { OnArbeitgeberLoeschen(); });
    EnableButtons(false);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(NewFieldStrip(page, {{QStringLiteral("Firmen"), m_firmen}}));
    layout->addWidget(adressdaten);
    layout->addWidget(ansprechpartner, 1);
    layout->addWidget(bankverbindungen);
    layout->addLayout(NewButtonRow({nullptr, m_arbeitgeberLoeschen}));
    return page;
}

void CArbeitgeberPage::EnableButtons(bool enable)
{
    for (QPushButton* button :
         {m_neuAnsprechpartner, m_bearbeitenAnsprechpartner, m_loeschenAnsprechpartner, m_arbeitgeberLoeschen})
        button->setEnabled(enable);
}

SFirmendaten CArbeitgeberPage::Firma() const
{
    // The page keeps ordinary companies only: a company it inserts is of kind 0, and it never writes the
    // kind of a stored one.
    return m_felder->Firma(m_nId, 0);
}

SArbeitgeber CArbeitgeberPage::Bank() const
{
    return SArbeitgeber{m_nFid, Std(m_kontonr), Std(m_blz), Std(m_bank)};
}

void CArbeitgeberPage::ShowFirma(const SFirmendaten& firma)
{
    m_felder->ShowFirma(firma);
}

void CArbeitgeberPage::ShowBank(const SArbeitgeber& bank)
{
    m_kontonr->setText(ToQ(bank.kontonr));
    m_blz->setText(ToQ(bank.blz));
    m_bank->setText(ToQ(bank.bank));
}

// ---------------------------------------------------------------------------------------------------------
// Opening and showing a company

void CArbeitgeberPage::OnInitDialog()
{
    CWaitCursor wait;
    m_bDataEntered = false;
    FillList();
    m_nLinkedAgId = m_nAgId > 0 ? m_nAgId : 0;
    // The window may have been opened before another workstation changed the customer's employer: the
    // page shows the one stored now.
    if (m_nKdId > 0) {
        SKundeLinks links;
        bool found = false;
        CKundenService kunden;
        if (kunden.LoadLinks(m_nKdId, &links, &found) != kResultOk)
            ShowReadError(GetWindow(), kunden.LastFailure());
        else if (found)
            m_nAgId = m_nLinkedAgId = links.agId > 0 ? links.agId : 0;
    }
    ShowArbeitgeber();
    EnableButtons(true);
}

void CArbeitgeberPage::ShowArbeitgeber()
{
    m_nFid = -1;
    m_nId = -1;
    m_nShownFid = -1;
    m_nShownAgId = -1;
    m_nFirmaLinkRead = 0;
    if (m_nAgId >= 1) {
        SArbeitgeber employer;
        bool found = false;
        if (m_service.LoadArbeitgeber(m_nAgId, employer, &found) != kResultOk) {
            ShowReadError(GetWindow(), m_service.LastFailure());
        } else if (found) {
            m_nFid = employer.fid;
            ShowBank(employer);
            m_nShownAgId = m_nAgId;
            m_shownArbeitgeber = employer;
        }
        m_firmen->SelectId(m_nFid);
        // A company below 1 is none: "FId=0" would list every person who is nobody's contact person.
        if (m_nFid > 0)
            LoadFirma();
    }
}

void CArbeitgeberPage::FillList()
{
    m_firmen->Clear();
    std::vector<SFirmenEintrag> rows;
    if (m_companies.ListAll(rows) != kResultOk) {
        ShowReadError(GetWindow(), m_companies.LastFailure());
        return;
    }
    for (const SFirmenEintrag& row : rows)
        m_firmen->AddEntry(row.fid, ToQ(row.text));
}

void CArbeitgeberPage::LoadFirma()
{
    SFirmendaten firma;
    bool found = false;
    if (m_companies.Load(m_nFid, firma, &found) != kResultOk) {
        ShowReadError(GetWindow(), m_companies.LastFailure());
        return;
    }
    m_nFirmaLinkRead = 0;
    if (found) {
        m_nId = firma.id;
        ShowFirma(firma);
        m_nShownFid = m_nFid;
        m_shownFirma = firma;
        m_nFirmaLinkRead = firma.id > 0 ? firma.id : 0;
    }
    // The company's own link never makes its address look shared.
    m_adresse->SetOwner(SAdressOwner{-1, m_nFid, -1});
    m_adresse->LoadAdresse(m_nId);
    m_nId = m_adresse->GetAdresseId();
    if (found)
        m_shownFirma.id = m_nId;
    m_ansprechpartner->FillAnsprechpartner(m_nFid, -1, -1);

    // The company's employer row becomes the customer's; the customer's own row is kept when it is one
    // of the company's.
    int agId = -1;
    SArbeitgeber employer;
    if (m_service.FindArbeitgeber(m_nFid, m_nAgId, &agId, &employer) != kResultOk) {
        ShowReadError(GetWindow(), m_service.LastFailure());
        return;
    }
    if (agId > 0) {
        m_nAgId = agId;
        ShowBank(employer);
        m_nShownAgId = agId;
        m_shownArbeitgeber = employer;
    }
}

void CArbeitgeberPage::ClearArbeitgeber()
{
    ShowFirma(SFirmendaten{});
    ShowBank(SArbeitgeber{});
    m_adresse->ClearAdresse();
    m_adresse->SetOwner(SAdressOwner{});
    m_nId = m_adresse->GetAdresseId();
    m_ansprechpartner->ClearAnsprechpartner();
    m_firmen->setCurrentIndex(-1);
    // Nothing on the page is a stored value any more: a later save must not take the emptied fields
    // for a user's wish to empty the stored ones.
    m_nShownFid = -1;
    m_nShownAgId = -1;
    m_nFirmaLinkRead = 0;
}

void CArbeitgeberPage::OnSelchangeFirma(int index)
{
    const int fid = m_firmen->IdAt(index);
    if (fid == 0) {
        m_nFid = -1;
        m_adresse->EnableAdresse(true);
        ClearArbeitgeber();
    } else {
        m_nFid = fid;
        LoadFirma();
    }
    EnableButtons(true);
}

// ---------------------------------------------------------------------------------------------------------
// Saving

bool CArbeitgeberPage::CheckArbeitgeberEingabe()
{
    if (!GetWindow())
        return true;
    m_bDataEntered = Firma().HasText() || m_nId > 0;
    return true;
}

void CArbeitgeberPage::SaveArbeitgeber()
{
    m_bRowGone = false;
    if (!GetWindow() || !m_bDataEntered || m_bKundeGone)
        return;
    const int shownAdresseId = m_adresse->GetAdresseId();
    const auto restoreAdresse = [this, shownAdresseId] { m_adresse->SetAdresseId(shownAdresseId); };

    SEditConflicts conflicts;
    std::optional<CDbAction> action(std::in_place, theDatabase);
    // The customer's row first: while it is locked nobody deletes him, and when he is gone already
    // nothing is written for him (no company or employer row that nobody would be linked to).
    if (m_nKdId > 0) {
        SKundeLinks links;
        CKundenService kunden;
        const short code = kunden.LockLinks(m_nKdId, &links);
        if (code != kResultOk) {
            action.reset(); // no box waits inside the transaction
            restoreAdresse();
            if (code == kResultNoData) {
                m_bKundeGone = true;
                KundeAnderswoGeloescht(GetWindow(), m_nKdId);
            } else if (kunden.LastFailure().code != kResultOk) {
                ShowReadError(GetWindow(), kunden.LastFailure()); // a failed lock has been shown by its wrapper
            }
            return;
        }
    }
    // A company, or its address, that another workstation deleted since the page showed it is not made
    // anew, nor given an employer row: the company first, since its address most often went with it.
    const auto firmaGone = [&](bool adresseSaved) {
        action.reset();
        m_bRowGone = true;
        if (adresseSaved)
            m_adresse->UndoSave();
        restoreAdresse();
        Ask(GetWindow(), "firmaGeloeschtBox", QMessageBox::Warning,
            QStringLiteral("Diese Firma wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht."), QMessageBox::Ok);
    };
    if (m_nFid > 0) {
        SFirmendaten stored;
        bool found = true;
        if (m_companies.Load(m_nFid, stored, &found) == kResultOk && !found) {
            firmaGone(false);
            return;
        }
    }
    if (m_nId > 0 && m_adresse->LoadedRowGone()) {
        action.reset();
        m_bRowGone = true;
        ShowPersonAdresseGone(GetWindow(), EPersonAdresseGone::Adresse);
        return;
    }
    if (m_nId > 0) {
        m_adresse->UpdateAdresse(m_nId);
        if (m_adresse->RowGone()) {
            // Gone after the look above: found again where it would have been written, under the company's lock.
            action.reset();
            m_bRowGone = true;
            m_adresse->UndoSave();
            restoreAdresse();
            ShowPersonAdresseGone(GetWindow(), EPersonAdresseGone::Adresse);
            return;
        }
        conflicts.Append(m_adresse->Conflicts());
    } else {
        m_adresse->FindOrInsertAdresse();
    }
    SFirmendaten firma = Firma();
    firma.id = m_adresse->GetAdresseId();

    // The address found for what is shown, deleted at another workstation before the company's link to
    // it was stored: nothing is stored.
    bool adresseGone = false;
    const auto adresseGoneMeanwhile = [&] {
        action.reset();
        m_bRowGone = true;
        m_adresse->UndoSave();
        restoreAdresse();
        ShowPersonAdresseGone(GetWindow(), EPersonAdresseGone::Adresse);
    };
    int fid = m_nFid;
    bool shownAfter = false; // whether the stored company holds what the page shows
    if (fid > 0) {
        const bool shown = m_nShownFid == fid;
        short code = m_companies.UpdateChanged(fid, firma, shown ? &m_shownFirma : nullptr, &conflicts, &adresseGone);
        // A company whose values the page never showed (found by its typed fields) gets the address only
        // over the link the page knows of it: one another workstation gave it, or one it had unseen, stays.
        if (code == kResultOk && !shown && firma.id > 0 && firma.id != m_nFirmaLinkRead)
            code = m_companies.LinkAdresse(fid, firma.id, m_nFirmaLinkRead, &conflicts, &adresseGone);
        if (adresseGone) {
            adresseGoneMeanwhile();
            return;
        }
        if (code == kResultNoData) {
            firmaGone(true);
            return;
        }
        // Another workstation gave the company another address meanwhile: a row made for the refused link
        // goes again, nobody would use it.
        if (std::find(conflicts.columns.begin(), conflicts.columns.end(), "id") != conflicts.columns.end())
            m_adresse->DropInsertedRow();
        shownAfter = shown;
    } else {
        fid = m_companies.Find(firma);
        if (fid < 0) {
            ShowReadError(GetWindow(), m_companies.LastFailure());
            restoreAdresse();
            return; // nothing is stored on a guess
        }
        if (fid == 0) {
            m_companies.Insert(firma, &fid, true, &adresseGone);
            if (adresseGone) {
                adresseGoneMeanwhile();
                return;
            }
            shownAfter = true;
        }
        // A stored company that equals every field typed is that company, taken as it is stored: the
        // fields left empty were never shown, and writing them would wipe its phone, fax or e-mail.
    }

    int agId = -1;
    SArbeitgeber employer = Bank();
    employer.fid = fid;
    bool bankShownAfter = false;
    if (fid > 0) {
        if (m_service.FindArbeitgeber(fid, m_nAgId, &agId, nullptr) != kResultOk) {
            ShowReadError(GetWindow(), m_service.LastFailure());
            restoreAdresse();
            return;
        }
        if (agId > 0) {
            const bool shown = m_nShownAgId == agId;
            m_service.UpdateArbeitgeber(agId, employer, shown ? &m_shownArbeitgeber : nullptr, &conflicts);
            bankShownAfter = shown;
        } else {
            m_service.InsertArbeitgeber(employer, &agId);
            bankShownAfter = true;
        }
    }
    // The customer's link only when it changes, and only over the link the page read: a customer another
    // workstation gave another employer meanwhile keeps it, and the user is told. His row is locked: he
    // is still there.
    SEditConflicts linkConflicts;
    if (agId > 0 && m_nKdId > 0 && agId != m_nLinkedAgId)
        m_service.LinkKunde(m_nKdId, agId, m_nLinkedAgId, &linkConflicts);
    if (!linkConflicts.Empty()) {
        // The customer has another employer now: what this user typed for the one he meant is not stored
        // at all, neither a company, an address or an employer row that nobody would be linked to, nor a
        // change of a company the customer is no longer employed by. The page shows the stored employer.
        action.reset();
        m_adresse->UndoSave();
        restoreAdresse();
        SKundeLinks links;
        bool found = false;
        if (CKundenService().LoadLinks(m_nKdId, &links, &found) == kResultOk && found)
            m_nAgId = m_nLinkedAgId = links.agId > 0 ? links.agId : 0;
        if (m_nAgId > 0) {
            ShowArbeitgeber();
        } else {
            m_nFid = -1;
            ClearArbeitgeber();
        }
        ShowEditConflicts(GetWindow(), linkConflicts);
        return;
    }
    if (action->Commit() != kResultOk) {
        restoreAdresse(); // reported by the database wrappers; nothing was stored
        return;
    }
    if (agId > 0 && m_nKdId > 0)
        m_nLinkedAgId = agId;

    m_nFid = fid;
    m_nId = firma.id;
    if (agId > 0)
        m_nAgId = agId;
    m_adresse->SetOwner(SAdressOwner{-1, fid, -1});
    m_nShownFid = shownAfter ? fid : -1;
    m_shownFirma = firma;
    m_nFirmaLinkRead = firma.id > 0 ? firma.id : 0;
    m_nShownAgId = bankShownAfter ? agId : -1;
    m_shownArbeitgeber = employer;
    if (!conflicts.Empty()) {
        // What this user typed into those fields is not stored: he sees the stored company and decides.
        LoadFirma();
        ShowEditConflicts(GetWindow(), conflicts);
    }
    m_adresse->TellOwnerMoved(GetWindow());
}

// ---------------------------------------------------------------------------------------------------------
// Buttons

bool CArbeitgeberPage::HasContactSelection()
{
    if (m_ansprechpartner->SelectedPosition() >= 0)
        return true;
    ShowNotice(GetWindow(), "hinweisBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
               ToQ(LoadStr(kTextAnsprechpartnerWaehlen)));
    return false;
}

void CArbeitgeberPage::OnNeuerAnsprechpartner()
{
    // A typed company must exist before a person can be its contact.
    CheckArbeitgeberEingabe();
    SaveArbeitgeber();
    // A customer gone closes the window; a company or address gone leaves nothing to act on.
    if (m_bKundeGone || m_bRowGone)
        return;
    m_ansprechpartner->NewAnsprechpartner(m_nFid);
}

void CArbeitgeberPage::OnAnsprechpartnerBearbeiten()
{
    if (!HasContactSelection())
        return;
    SaveArbeitgeber();
    // A customer gone closes the window; a company or address gone leaves nothing to act on.
    if (m_bKundeGone || m_bRowGone)
        return;
    m_ansprechpartner->EditAnsprechpartner(m_nFid);
    m_ansprechpartner->ClearSelection();
}

void CArbeitgeberPage::OnAnsprechpartnerLoeschen()
{
    if (!HasContactSelection())
        return;
    SaveArbeitgeber();
    // A customer gone closes the window; a company or address gone leaves nothing to act on.
    if (m_bKundeGone || m_bRowGone)
        return;
    m_ansprechpartner->RemoveAnsprechpartner();
    m_ansprechpartner->ClearSelection();
}

void CArbeitgeberPage::OnArbeitgeberLoeschen()
{
    if (m_nAgId <= 0)
        return;
    if (m_service.DeleteArbeitgeber(m_nAgId, m_nKdId) != kResultOk)
        return; // reported by the database wrappers; nothing changed
    m_nAgId = -1;
    m_nLinkedAgId = 0;
    m_nFid = -1;
    EnableButtons(false);
    ClearArbeitgeber();
}
