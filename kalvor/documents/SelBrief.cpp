/*
 * Builds the rows of a letter merge in the letter-template database from person, company and
 * address data read through the main database's services. PrepareLetter clears the old rows, loads
 * each addressee into the public fields and runs FillRecord, which calls the Write parts in a
 * fixed order. Those parts share SelId, which decides between insert and update, and id, which the
 * person or company part may fill in for the address part. The template register and the reading
 * methods pass straight through to m_letters.
 */
#include "kalvor/documents/SelBrief.h"

#include "kalvor/data/AdressenService.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/PersadrService.h"

namespace {

using Wert = SSelBriefWert;

} // namespace

CSelBrief::CSelBrief(QWidget*) {}

CSelBrief::CSelBrief(QWidget*, int owner) : m_letters(owner) {}

bool CSelBrief::IsConnected()
{
    return m_letters.IsConnected();
}

short CSelBrief::ClearSelection()
{
    return m_letters.ClearSelection();
}

int CSelBrief::ReadIds(int& pid, int& id, int& fid)
{
    return Succeeded(m_letters.ReadIds(&pid, &id, &fid)) ? 1 : 0;
}

short CSelBrief::ReadSelection(std::vector<std::vector<std::pair<std::string, std::string>>>* records)
{
    return m_letters.ReadSelection(records);
}

short CSelBrief::ListVorlagen(std::vector<SBriefvorlage>* rows)
{
    return m_letters.ListVorlagen(rows);
}

short CSelBrief::GetVorlage(int brId, SBriefvorlage* row, bool* found)
{
    return m_letters.GetVorlage(brId, row, found);
}

int CSelBrief::SaveVorlage(const CString& datName, const CString& path, const CString& beschreibung, int& brId)
{
    return m_letters.SaveVorlage(datName.Str(), path.Str(), beschreibung.Str(), &brId) ? 1 : 0;
}

bool CSelBrief::RegisterVorlage(const CString& datName, const CString& path)
{
    return m_letters.RegisterVorlage(datName.Str(), path.Str());
}

short CSelBrief::DeleteVorlage(int brId)
{
    return m_letters.DeleteVorlage(brId);
}

short CSelBrief::PrepareLetter(const std::vector<SBriefAdressat>& adressaten)
{
    short code = ClearSelection();
    // Nothing to delete is no failure.
    if (DoneOrNoRow(code))
        code = kResultOk;
    for (auto adressat = adressaten.begin(); Succeeded(code) && adressat != adressaten.end(); ++adressat) {
        // All seven fields are set anew because FillRecord can change id: an addressee with pid 7
        // and id -1 may leave the person's address 12 there, and the next one must not inherit it.
        pid = adressat->pid;
        id = adressat->id;
        fid = adressat->fid;
        Kdnr = adressat->Kdnr;
        Versicherungsnr = adressat->Versicherungsnr;
        Notiz = adressat->Notiz;
        STwort = adressat->STwort;
        code = FillRecord();
    }
    if (Succeeded(code))
        return kResultOk;
    // Also reached when the first delete failed. The result of this second delete is dropped, so
    // that the caller gets the code of the failure that ended the work.
    ClearSelection();
    return code;
}

short CSelBrief::FillRecord()
{
    // An earlier addressee's key left here would make this one overwrite his row instead of
    // starting a new one.
    SelId = 0;
    short code = kResultOk;
    // The id is tested first, so a part without one is skipped before any database call. The order
    // matters: with pid 7, id -1 and fid 3, WritePerson may find address 12, WriteFirma then keeps
    // it, and WriteAdresse adds street and town to the same row.
    if (pid >= 1 && !Succeeded(code = WritePerson()))
        return code;
    if (fid >= 1 && !Succeeded(code = WriteFirma()))
        return code;
    // The parts before may have found the address.
    if (id >= 1 && !Succeeded(code = WriteAdresse()))
        return code;
    // Either number is enough. This follows the person part, which writes Kdnr as well, so that
    // the caller's number is the one written last.
    if ((!Kdnr.IsEmpty() || !Versicherungsnr.IsEmpty()) && !Succeeded(code = WriteKundennummer()))
        return code;
    if ((!Notiz.IsEmpty() || !STwort.IsEmpty()) && !Succeeded(code = WriteNotiz()))
        return code;
    return kResultOk;
}

short CSelBrief::WritePerson()
{
    CString kundennr;
    short code = CKundenService().LoadKundennrOfPerson(pid, &kundennr);
    if (!Succeeded(code))
        return code;

    CPersadrService persons;
    SPerson person;
    bool found = false;
    code = persons.Load(pid, person, &found);
    if (!Succeeded(code))
        return code;
    // Both 0 and a negative result leave id below 1 further down, so that a company, if one is
    // given, can still supply the address.
    int adresseId = 0;
    code = persons.LoadAdresseId(pid, &adresseId);
    if (!Succeeded(code))
        return code;
    // An address the caller chose (a contact person's letter to his company's address) stays; only
    // without one does the person's own address serve (none: 0).
    if (id < 1)
        id = adresseId < 0 ? 0 : adresseId;

    return WriteSelection({Wert::Key("pid", pid), Wert::Text("Kdnr", kundennr.Str()),
                                          Wert::Text("Anrede", person.anrede), Wert::Text("Vorname", person.vorname),
                                          Wert::Text("Nachname", person.nachname),
                                          Wert::Text("NaZuSatz", person.namenszusatz)});
}

short CSelBrief::WriteFirma()
{
    SFirmendaten firma;
    bool found = false;
    const short code = CFirmenService().Load(fid, firma, &found);
    if (!Succeeded(code))
        return code;
    // The company's own address is the last choice: it serves when neither the caller nor the
    // person part gave one.
    if (found && id < 1)
        id = firma.id;

    std::vector<Wert> values = {Wert::Text("Firma1", firma.firma1), Wert::Text("Firma2", firma.firma2),
                                Wert::Text("Tel", firma.telefon), Wert::Text("Fax", firma.fax)};
    // Without a person the company starts the row itself: fid leads, and id is added only from 1
    // up. When a row exists, both keys are appended to the update.
    if (SelId == 0) {
        values.insert(values.begin(), Wert::Key("fid", fid));
        if (id >= 1)
            values.push_back(Wert::Key("id", id));
    } else {
        values.insert(values.end(), {Wert::Key("id", id), Wert::Key("fid", fid)});
    }
    return WriteSelection(values);
}

short CSelBrief::WriteAdresse()
{
    SAdresse address;
    bool found = false;
    const short code = CAdressenService().Load(id, address, &found);
    if (!Succeeded(code))
        return code;
    return WriteSelection({Wert::Key("id", id), Wert::Text("Strasse", address.strasse),
                                          Wert::Text("Land", address.land), Wert::Text("Plz", address.plz),
                                          Wert::Text("Ort", address.ort)});
}

short CSelBrief::WriteKundennummer()
{
    return WriteSelection({Wert::Text("Kdnr", Kdnr.Str()),
                                          Wert::Text("Versicherungsnr", Versicherungsnr.Str())});
}

short CSelBrief::WriteNotiz()
{
    // A note belongs to an addressee: without a record it is not stored.
    if (SelId == 0)
        return kResultOk;
    return WriteSelection({Wert::Text("Notiz", Notiz.Str()), Wert::Text("STwort", STwort.Str())});
}

short CSelBrief::WriteSelection(const std::vector<Wert>& values)
{
    return SelId == 0 ? InsertSelection(values) : UpdateSelection(values);
}

short CSelBrief::InsertSelection(const std::vector<Wert>& values)
{
    int key = 0;
    const short code = m_letters.WriteRecord(&key, values);
    // Without a key above 0 SelId stays 0, and the next part would insert again.
    if (Succeeded(code) && key > 0)
        SelId = key;
    return code;
}

short CSelBrief::UpdateSelection(const std::vector<Wert>& values)
{
    // The service gets a copy, so SelId keeps the key of this row whatever is written back.
    int key = SelId;
    return m_letters.WriteRecord(&key, values);
}
