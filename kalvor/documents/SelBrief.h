#pragma once
// CSelBrief: the addressees of a letter or fax, written into the letter-template database (data source
// "Kalvor_Briefvorlage", a database of its own beside the main one; CSelBriefService). Every
// "Brief / Fax" command empties the user's records of Sys_SelBrief and writes one record per addressee
// (PrepareLetter), then opens the template choice; the merge of the templates reads the user's records
// from there. The records belong to the user logged in (or the one the object is made for), so that the
// users of one installation prepare letters at the same time without taking each other's addressees.
// The letter-template database also keeps the register of templates, Sys_BriefVorlagen.
//
// Each object holds its own connection to the letter-template database, opened by the constructor and
// closed by the destructor. Names and addresses are read from the main database through the services of
// Kunden, Persadr, Firmen and Adressen, so the user's rights apply to them.
//
// A record is built from the public fields, which the caller sets before FillRecord: the person part
// (pid), the company part (fid), the address part (id), the number part (Kdnr, Versicherungsnr) and the
// note part (Notiz, STwort). The first part that runs inserts the row, the later ones complete it; a
// column whose value is empty is left out. Failures are not shown here: each operation returns the code
// of the database call, and the caller decides what to say.
#include "kalvor/data/SelBriefService.h"

#include "platform/CString.h"

#include <string>
#include <utility>
#include <vector>

class QWidget;

// One addressee of a letter: what FillRecord reads (ids below 1 name nothing).
struct SBriefAdressat {
    int pid = -1;
    int id = -1;
    int fid = -1;
    CString Kdnr{};
    CString Versicherungsnr{};
    CString Notiz{};
    CString STwort{};
};

class CSelBrief {
public:
    static constexpr const char* kDataSource = CSelBriefService::kDataSource;

    // Connects to the letter-template database; whether that worked shows IsConnected. The records are
    // those of the user logged in to theDatabase. parent is not used: nothing here is a window.
    explicit CSelBrief(QWidget* parent = nullptr);
    // As above, for the records of the user owner (a Sys_Users.UID).
    CSelBrief(QWidget* parent, int owner);
    CSelBrief(const CSelBrief&) = delete;
    CSelBrief& operator=(const CSelBrief&) = delete;

    bool IsConnected();
    // The table of the last call on the letter-template database, for the caller's error box.
    const SDataFailure& LastFailure() const { return m_letters.LastFailure(); }

    // The records of a letter: empties the user's records and writes one per addressee, in order. The
    // first failure ends it and empties the records again, so that the merge takes neither an earlier
    // letter's addressees nor part of this one's; its code is returned (0 when every record was
    // written). The fields are the last addressee's afterwards.
    short PrepareLetter(const std::vector<SBriefAdressat>& adressaten);

    // Deletes every record of the user. The code of the delete (0, or 100 when there was none).
    short ClearSelection();
    // Writes one record from the fields; SelId is its key afterwards (0 when nothing was written). The
    // first failing statement ends the record, so that one addressee never ends up spread over several
    // rows: its code is returned (the failed main-database read's or the letter database's). 0 when
    // every part was written.
    short FillRecord();

    // The person, address and company of the user's first record: 1, or 0 when the read failed (the ids are
    // left as they are when there is no record).
    int ReadIds(int& pid, int& id, int& fid);
    // Every record of the user in the order written, as column name and text (see CSelBriefService).
    short ReadSelection(std::vector<std::vector<std::pair<std::string, std::string>>>* records);

    // The template register (see CSelBriefService).
    short ListVorlagen(std::vector<SBriefvorlage>* rows);
    short GetVorlage(int brId, SBriefvorlage* row, bool* found);
    // 1, or 0 when a statement failed; a new row's key in brId.
    int SaveVorlage(const CString& datName, const CString& path, const CString& beschreibung, int& brId);
    bool RegisterVorlage(const CString& datName, const CString& path);
    short DeleteVorlage(int brId);

    // The addressee; ids below 1 name nothing.
    int pid = -1;
    int id = -1;
    int fid = -1;
    // The key of the record being built; 0 while none exists.
    int SelId = 0;
    CString Kdnr;
    CString Versicherungsnr;
    CString Notiz;
    CString STwort;

private:
    // Each part adds its columns to the current record.
    short WritePerson();
    short WriteFirma();
    short WriteAdresse();
    short WriteKundennummer();
    short WriteNotiz();
    // A part's columns: a new record (SelId its key afterwards) or the current one.
    short WriteSelection(const std::vector<SSelBriefWert>& values);
    short InsertSelection(const std::vector<SSelBriefWert>& values);
    short UpdateSelection(const std::vector<SSelBriefWert>& values);

    CSelBriefService m_letters;
};
