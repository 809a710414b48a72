#include "kalvor/customers/MitversichertePersonDlg.h"

#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/FormGrid.h"
#include "gui/QtText.h"
#include "gui/RefComboBox.h"
#include "kalvor/addresses/AdressePanel.h"
#include "kalvor/addresses/PersonAdresse.h"
#include "kalvor/addresses/PersonPanel.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/shell/TableErrorBox.h"

#include "dblib/SqlText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace {
const char* const kFamilienstaende[] = {"verheiratet", "ledig", "verwitwet", "dauernd getrennt lebend", "geschieden"};

std::string Lit(const QString& text)
{
    return SqlLiteral(ToSql(text));
}

// The first entry that begins with the stored text, ignoring case; -1 (no selection) for an empty text
// or one that no entry begins with.
int EntryBeginningWith(const QComboBox* list, const QString& stored)
{
    if (stored.isEmpty())
        return -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(stored, Qt::CaseInsensitive))
            return i;
    return -1;
}

// The text of the chosen entry as a literal: NULL for no choice and for the empty entry.
std::string ChosenText(const QComboBox* list)
{
    return list->currentIndex() < 0 ? "NULL" : Lit(list->currentText());
}

} // namespace

CMitversichertePersonDlg::CMitversichertePersonDlg(QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("MitversichertePersonDlg");
    setWindowTitle(QStringLiteral("Mitversicherte Person, falls nicht Antragsteller"));

    m_versnummer = NewEdit(this, "versnummer");
    m_kundennr = NewEdit(this, "kundennr");
    // The numbers belong to the contract and the customer: the dialog shows them, it does not change them.
    m_versnummer->setEnabled(false);
    m_kundennr->setEnabled(false);

    const SPersonAdresseFrames frames = NewPersonAdresseFrames(this, QStringLiteral("PersonenDaten"));
    m_person = frames.person;
    m_adresse = frames.adresse;

    auto* zusatz = NewGroup(this, QStringLiteral("Zusatzdaten"), "zusatzdaten");
    m_familienstand = NewCombo<QComboBox>(zusatz, "familienstand");
    for (const char* entry : kFamilienstaende)
        m_familienstand->addItem(ToQ(entry));
    m_familienstand->setCurrentIndex(-1);
    m_nationalitaet = NewCombo<CRefComboBox>(zusatz, "nationalitaet");
    m_arbeitsverhaeltnis = NewCombo<QComboBox>(zusatz, "arbeitsverhaeltnis");
    m_geburtstag = new CDateField(zusatz);
    m_geburtstag->setObjectName("geburtstag");
    m_gelBeruf = NewEdit(zusatz, "gelBeruf");
    m_derzBeruf = NewEdit(zusatz, "derzBeruf");
    m_branche = NewEdit(zusatz, "branche");
    m_funktion = NewEdit(zusatz, "funktion");
    m_konto = NewEdit(zusatz, "konto");
    m_blz = NewEdit(zusatz, "blz");
    m_bank = NewEdit(zusatz, "bank");

    CFormGrid grid = CFormGrid::On(zusatz);
    grid.AddColumns({{QStringLiteral("Familienstand"), m_familienstand},
                     {QStringLiteral("Nationalität"), m_nationalitaet},
                     {QStringLiteral("Arbeitsverhältnis"), m_arbeitsverhaeltnis},
                     {QStringLiteral("Geburtstag"), m_geburtstag}});
    grid.AddColumns({{QStringLiteral("Gelernter Beruf"), m_gelBeruf},
                     {QStringLiteral("Derzeitiger Beruf"), m_derzBeruf},
                     {QStringLiteral("Branche"), m_branche},
                     {QStringLiteral("Funktion"), m_funktion}});
    grid.AddColumns(
        {{QStringLiteral("Kontonr."), m_konto}, {QStringLiteral("BLZ"), m_blz}, {QStringLiteral("Bank"), m_bank, 2}});
    grid.SetColumnStretches({1, 1, 1, 1});

    QHBoxLayout* numbers = NewFieldStrip(this, {{QStringLiteral("Versicherungsscheinnr:"), m_versnummer},
                                                {QStringLiteral("Kundennr"), m_kundennr}});

    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");
    m_loeschen = NewButton(this, QStringLiteral("Löschen"), "loeschen");
    auto* cancel = NewButton(this, QStringLiteral("Cancel"), "cancel");
    connect(ok, &QPushButton::clicked, this, &CMitversichertePersonDlg::OnOK);
    connect(m_loeschen, &QPushButton::clicked, this, &CMitversichertePersonDlg::OnLoeschen);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(numbers);
    layout->addWidget(frames.personFrame);
    layout->addWidget(frames.adresseFrame);
    layout->addWidget(zusatz);
    layout->addLayout(NewButtonRow({ok, nullptr, m_loeschen, nullptr, cancel}));
}

// ---------------------------------------------------------------------------------------------------------
// Loading

void CMitversichertePersonDlg::OnInitDialog()
{
    const int pid = FindRow();
    m_loeschen->setEnabled(m_nRowState == kRowStateExisting);
    LoadPerson(pid);
    FillLists();
    m_kundennr->setText(m_strKundennr);
    m_versnummer->setText(m_strVersnummer);
    if (m_nRowState == kRowStateExisting)
        LoadMitversicherte();
    m_loadedNationalitaet = m_nationalitaet->currentIndex();
    m_loadedArbeit = m_arbeitsverhaeltnis->currentIndex();
    m_loadedFamilie = m_familienstand->currentIndex();
    m_person->setFocus();
}

int CMitversichertePersonDlg::FindRow()
{
    m_nRowState = kRowStateNew;
    int pid = -1;
    std::string where = "iVtId=" + std::to_string(iVtId);
    if (iLbId > 0) {
        // A life contract has one co-insured person: its row is found by the contract.
        iMtId = -1;
    } else if (iMtId > 0) {
        where += " and iMtId=" + std::to_string(iMtId);
    } else {
        return pid;
    }
    const int asked = iMtId;
    CResultset rows;
    // Of several rows the last one read counts; the order makes that the newest.
    if (theDatabase.Select("Mitversicherte", "iVtId,iMtId,id,pid", where, "iMtId ASC", &rows) != kResultOk) {
        ShowReadError(this, QStringLiteral("Mitversicherte"));
        iMtId = -1;
        return pid;
    }
    bool found = false;
    while (theDatabase.MoveNext(&rows)) {
        iMtId = theDatabase.GetInt(&rows, "iMtId", -1);
        pid = theDatabase.GetInt(&rows, "pid", 0);
        found = true;
    }
    if (found)
        m_nRowState = kRowStateExisting;
    else if (asked > 0)
        iMtId = -1; // the slot's row is gone: saving makes a new one
    return pid;
}

void CMitversichertePersonDlg::LoadPerson(int pid)
{
    if (pid > 0) {
        m_adresse->LoadAdresse(LoadPersonMitAdresse(this, *m_person, pid));
        m_adresse->SetOwner(SAdressOwner{pid, -1, iMtId});
        return;
    }
    // A new co-insured person starts with the names the caller knows; a stored person of these names is
    // shown with his address. He stays one found by name: should the user change the names, saving
    // makes another person instead of renaming this one.
    const struct {
        const char* edit;
        const QString& text;
    } names[] = {{"vorname", m_strVorname}, {"namenszusatz", m_strNamenszusatz}, {"nachname", m_strNachname}};
    for (const auto& name : names)
        if (auto* edit = m_person->findChild<QLineEdit*>(name.edit))
            edit->setText(name.text);
    m_person->FindPerson();
    const int found = m_person->GetPid();
    if (found <= 0)
        return;
    const int adresseId = m_person->GetAdresseId();
    m_person->LoadPerson(found);
    m_person->FindPerson();
    m_adresse->LoadAdresse(adresseId);
    m_adresse->SetOwner(SAdressOwner{found, -1, iMtId});
}

void CMitversichertePersonDlg::FillLists()
{
    // Failed reads of the reference lists are not shown: the lists keep their empty entry alone.
    m_arbeitsverhaeltnis->clear();
    m_arbeitsverhaeltnis->addItem(QString());
    CResultset types;
    if (theDatabase.Select("Arbeitsverhaeltnis", "AbId, Arbeitsverhaeltnis", "", "Arbeitsverhaeltnis ASC", &types) ==
        kResultOk)
        while (theDatabase.MoveNext(&types))
            m_arbeitsverhaeltnis->addItem(ToQ(theDatabase.GetString(&types, "Arbeitsverhaeltnis", "")));
    m_arbeitsverhaeltnis->setCurrentIndex(-1);

    m_nationalitaet->Clear();
    CResultset nations;
    if (theDatabase.Select("Nationalitaeten", "NaID,Nationalitaet", "", "Nationalitaet ASC", &nations) == kResultOk)
        m_nationalitaet->Fill(nations, "NaID", CSQLString("Nationalitaet"));
}

void CMitversichertePersonDlg::LoadMitversicherte()
{
    CResultset rows;
    if (theDatabase.Select("Mitversicherte",
                           "Kundennr,Versnummer,NaID,Konto,BLZ,Bank,Geburt,Branche,Arbeit,pid,id,Familie,GelBeruf,"
                           "DerzBeruf,Funktion",
                           "iMtId=" + std::to_string(iMtId), "", &rows) != kResultOk) {
        ShowReadError(this, QStringLiteral("Mitversicherte"));
        return;
    }
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    while (theDatabase.MoveNext(&rows)) {
        const auto text = [&rows](const char* column) { return ToQ(theDatabase.GetString(&rows, column, "")); };
        // The row keeps its own copies of the numbers; they replace what the caller passed.
        m_strKundennr = text("Kundennr");
        m_strVersnummer = text("Versnummer");
        m_kundennr->setText(m_strKundennr);
        m_versnummer->setText(m_strVersnummer);
        m_nationalitaet->SelectId(theDatabase.GetInt(&rows, "NaID", 0));
        m_konto->setText(text("Konto"));
        m_blz->setText(text("BLZ"));
        m_bank->setText(text("Bank"));
        m_geburtstag->SetDate(theDatabase.GetDateTime(&rows, "Geburt", none));
        m_branche->setText(text("Branche"));
        m_arbeitsverhaeltnis->setCurrentIndex(EntryBeginningWith(m_arbeitsverhaeltnis, text("Arbeit")));
        m_familienstand->setCurrentIndex(EntryBeginningWith(m_familienstand, text("Familie")));
        m_gelBeruf->setText(text("GelBeruf"));
        m_derzBeruf->setText(text("DerzBeruf"));
        m_funktion->setText(text("Funktion"));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Saving

void CMitversichertePersonDlg::OnOK()
{
    if (!m_geburtstag->IsValid()) {
        Ask(this, "geburtstagBox", QMessageBox::Warning,
            QStringLiteral("Bitte ein gültiges Geburtsdatum angeben (TT.MM.JJJJ)!"), QMessageBox::Ok);
        m_geburtstag->setFocus();
        return;
    }

    const int pidBefore = m_person->GetPid();
    const int adresseBefore = m_adresse->GetAdresseId();
    long mtId = iMtId;
    short code = kResultOk;
    {
        CDbAction action(theDatabase);
        code = SavePersonMitAdresse(*m_person, *m_adresse);
        // Without a surname there is no person to store; the row is stored without one.
        if (code == kResultNoData && m_person->GetPid() <= 0)
            code = kResultOk;

        bool insert = m_nRowState == kRowStateNew;
        if (code == kResultOk && !insert) {
            code = UpdateMitversicherte(static_cast<int>(mtId));
            if (code == kResultNoData) {
                // The row was deleted meanwhile: what the dialog shows is stored as a new one.
                insert = true;
                code = kResultOk;
            }
        }
        if (code == kResultOk && insert) {
            code = InsertMitversicherte(&mtId);
            if (code == kResultOk)
                code = UpdateMitversicherte(static_cast<int>(mtId));
        }
        if (code == kResultOk)
            code = action.Commit();
    }
    if (code != kResultOk) {
        // Shown by the database wrappers; nothing was stored. The panels must not keep keys of rows that
        // the rollback took back, and the dialog stays open with what was typed.
        m_person->SetPid(pidBefore);
        m_adresse->SetAdresseId(adresseBefore);
        return;
    }

    iMtId = static_cast<int>(mtId);
    m_nRowState = kRowStateExisting;
    m_adresse->SetOwner(SAdressOwner{m_person->GetPid(), -1, iMtId});
    const SPerson person = m_person->Person();
    m_strVorname = ToQ(person.vorname);
    m_strNamenszusatz = ToQ(person.namenszusatz);
    m_strNachname = ToQ(person.nachname);
    accept();
}

short CMitversichertePersonDlg::InsertMitversicherte(long* newId)
{
    std::string columns = "iVtId";
    std::string values = std::to_string(iVtId);
    if (!m_strKundennr.isEmpty()) {
        columns += ", Kundennr";
        values += "," + Lit(m_strKundennr);
    }
    if (!m_strVersnummer.isEmpty()) {
        columns += ", Versnummer";
        values += "," + Lit(m_strVersnummer);
    }
    return theDatabase.InsertGetId("Mitversicherte", CString(columns), CString(values), newId);
}

short CMitversichertePersonDlg::UpdateMitversicherte(int mtId)
{
    std::string set = "iVtId=" + std::to_string(iVtId);
    if (!m_strKundennr.isEmpty())
        set += ",Kundennr=" + Lit(m_strKundennr);
    if (!m_strVersnummer.isEmpty())
        set += ", Versnummer=" + Lit(m_strVersnummer);
    set += ",iLbId=" + std::to_string(iLbId);
    // A stored entry that the list does not offer any more shows no choice; it is overwritten only by
    // a choice of the user.
    if (m_nationalitaet->currentIndex() != m_loadedNationalitaet)
        set += ",NaID=" + std::to_string(m_nationalitaet->SelectedId());
    set += ",Konto=" + Lit(m_konto->text());
    set += ",BLZ=" + Lit(m_blz->text());
    set += ",Bank=" + Lit(m_bank->text());
    set += ",Geburt=" + std::string(m_geburtstag->SqlLiteral());
    set += ",Branche=" + Lit(m_branche->text());
    if (m_arbeitsverhaeltnis->currentIndex() != m_loadedArbeit)
        set += ",Arbeit=" + ChosenText(m_arbeitsverhaeltnis);
    if (m_familienstand->currentIndex() != m_loadedFamilie)
        set += ",Familie=" + ChosenText(m_familienstand);
    // 0 is "none" in the reference columns.
    set += ",pid=" + std::to_string(std::max(m_person->GetPid(), 0));
    set += ",id=" + std::to_string(std::max(m_adresse->GetAdresseId(), 0));
    set += ",GelBeruf=" + Lit(m_gelBeruf->text());
    set += ",DerzBeruf=" + Lit(m_derzBeruf->text());
    set += ",Funktion=" + Lit(m_funktion->text());
    return theDatabase.Update("Mitversicherte", CString(set), CString("iMtId=" + std::to_string(mtId)));
}

void CMitversichertePersonDlg::OnLoeschen()
{
    if (m_nRowState != kRowStateExisting || iMtId <= 0)
        return;
    if (Ask(this, "loeschenBox", QMessageBox::Question,
            QStringLiteral("Soll die mitversicherte Person aus diesem Vertrag gelöscht werden?"),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (theDatabase.Delete("Mitversicherte", CString("iMtId=" + std::to_string(iMtId))) != kResultOk)
        return; // shown by the database wrapper
    iMtId = -1;
    m_nRowState = kRowStateNew;
    m_strVorname.clear();
    m_strNamenszusatz.clear();
    m_strNachname.clear();
    accept();
}
