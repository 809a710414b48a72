#pragma once
// CSelBriefService: the letter-template database (data source "Kalvor_Briefvorlage", a database of its
// own beside the main one) with its two tables: the addressees of a letter or fax (Sys_SelBrief), one
// record each, from which the merge of the templates reads, and the register of templates
// (Sys_BriefVorlagen).
//
// The addressee records belong to a user (Sys_SelBrief.UID, his Sys_Users.UID in the main database):
// the users of one installation share the letter-template database and prepare letters at the same
// time, so every operation on the records writes, reads and deletes only those of the object's user.
//
// Each object holds its own connection, opened by the constructor with the user "admin" and no password
// (an embedded database file that only its owner can read) and closed by the destructor. Every text goes
// into the statements as an SQL literal, every key as a number. Failures are not shown here: each
// function returns the code of its database call, and the caller decides what to say; LastFailure()
// names the table after every call.
#include "dblib/SQLDatabase.h"
#include "kalvor/data/DataFailure.h"

#include <string>
#include <utility>
#include <vector>

// One column of an addressee record: a key, written as a number, or a text; an empty text is no value.
struct SSelBriefWert {
    std::string column;
    bool isKey = false;
    int key = 0;
    std::string text{};

    static SSelBriefWert Key(std::string column, int key) { return {std::move(column), true, key}; }
    static SSelBriefWert Text(std::string column, std::string text)
    {
        return {std::move(column), false, 0, std::move(text)};
    }
};

// One row of the template register (NULL texts as "").
struct SBriefvorlage {
    int brId = 0;
    std::string beschreibung{};
    std::string datName{};
    std::string path{};
};

class CSelBriefService : public CDataFailureRecord {
public:
    static constexpr const char* kDataSource = "Kalvor_Briefvorlage";

    // Connects to the letter-template database; whether that worked shows IsConnected. The records are
    // those of the user logged in to theDatabase.
    CSelBriefService();
    // As above, for the records of the user owner (a Sys_Users.UID).
    explicit CSelBriefService(int owner);
    ~CSelBriefService();
    CSelBriefService(const CSelBriefService&) = delete;
    CSelBriefService& operator=(const CSelBriefService&) = delete;

    bool IsConnected();

    // The user whose records these are.
    int Owner() const { return m_owner; }

    // Deletes every addressee record of the user. The code of the delete (0, or 100 when there was none).
    short ClearSelection();
    // Writes the values that are not empty texts into an addressee record: a new one when *selId is 0
    // (*selId is its key after success), else record *selId. With nothing to write it does nothing (0).
    // The code of the insert or update.
    short WriteRecord(int* selId, const std::vector<SSelBriefWert>& values);

    // The template register ordered by DatName. The Select's code.
    short ListVorlagen(std::vector<SBriefvorlage>* rows);
    // Adds a row for the template file unless one with the same DatName and Path exists. False only
    // when the lookup or the insert fails.
    bool RegisterVorlage(const std::string& datName, const std::string& path);
    // The register row brId into *row; *found false when there is none. The Select's code.
    short GetVorlage(int brId, SBriefvorlage* row, bool* found);
    // Stores the values in the row *brId and in every row for the same file (DatName and Path); when
    // there is none, a new row, whose key *brId then is. False when a statement fails.
    bool SaveVorlage(const std::string& datName, const std::string& path, const std::string& beschreibung,
                     int* brId);
    // Deletes the register row brId. The Delete's code (100 when there was none).
    short DeleteVorlage(int brId);

    // The person, address and company of the user's first addressee record; left as they are when there
    // is none. The Select's code.
    short ReadIds(int* pid, int* id, int* fid);
    // Every addressee record of the user in the order they were written: each column's name and its value as text
    // (numbers in decimals, NULL as ""). The Select's code.
    short ReadSelection(std::vector<std::vector<std::pair<std::string, std::string>>>* records);

private:
    // The condition that keeps a statement to the user's records.
    CSQLString OwnRecords() const;

    int m_owner;
    CSQLDatabase m_db;
};
