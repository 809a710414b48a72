#pragma once
// CPostausgangDlg: one entry of the outgoing-mail book (a row of Kundeninfo): the letter or fax that went
// out, to whom (person, company and the address used), for which customer (by his customer number), on
// which day, with a keyword and a remark, and the resubmission it came from.
//
// The values live in the members; the controls show them while the dialog runs. So the entry can also be
// booked without showing the dialog: set the members and call InsertPostausgang.
//
// The recipient is chosen in the address chooser in the group box "Anschrift", which opens with the
// entry's recipient. A save takes the recipient the chooser shows and stores the shown address, the
// recipient's link to it and the entry in one transaction; an entry whose recipient has no address gets
// none (which an update refuses).
//
// OK saves (insert or update) and closes with QDialog::Accepted; a save that was refused or failed keeps
// the dialog open with what was typed. The outgoing date is typed (or picked) in a date field; text that is
// no day, or a day outside the field's range, is refused with its message, and nothing is saved. "Abbrechen" writes nothing. "Neu" saves and starts a new entry;
// "Löschen" deletes the entry and starts a new one; both keep the dialog open. "Brief / Fax" saves, writes
// the recipient with the customer number as the merge record of the letter-template database (CSelBrief)
// and opens the template choice for him; after its OK the chooser's lists are read again.
//
// An update writes only what this user changed since the entry was loaded or last stored; a field another
// workstation changed meanwhile stays as stored, is named in "konfliktBox" and shown as stored, and the
// save counts as not done (OK keeps the dialog open).
//
// Object names: the dialog "PostausgangDlg"; "kundennummer" (with its label "kundennummerLabel"),
// "ausgang", "stichwort", "bemerkung", the group box "anschrift" with the chooser "AdressauswahlPanel";
// the buttons "ok", "abbrechen", "neu", "loeschen", "brief". Message boxes: "keineAdresseBox", "fehlerBox"
// (the merge record could not be written), "kundeGeloeschtBox" (a new entry's customer was deleted at
// another workstation: nothing is stored, and the dialog and his window close).
#include "gui/KalvorDialog.h"
#include "gui/RowState.h"
#include "kalvor/data/PostausgangService.h"

#include "platform/CString.h"
#include "platform/OleDateTime.h"

#include <optional>

class CAdressauswahlPanel;
class CDateField;
class QGroupBox;
class QLabel;
class QLineEdit;

class CPostausgangDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CPostausgangDlg(QWidget* parent = nullptr);

    // Given before the dialog runs: the entry (-1: a new one) and the customer it belongs to (-1: none;
    // above 0 the dialog shows his current customer number).
    int m_nKdIn = -1;
    int m_nKdId = -1;
    // The recipient and what the entry refers to; -1 (or 0) for none.
    int m_nPid = -1;
    int m_nFid = -1;
    int m_nWid = -1;
    int m_nAdresseId = -1;
    // The texts and the day of the entry.
    CString m_strKundennummer;
    CString m_strStichwort;
    CString m_strBemerkung;
    COleDateTime m_Ausgang;

    // Runs the dialog modally; QDialog::Accepted when the entry was saved with OK.
    int DoModal();

    // Reads the entry m_nKdIn into the members (the read-error box on failure).
    void LoadPostausgang();
    // Inserts an entry from the members; nothing when it would hold nothing but the day. On success
    // m_nKdIn is the new key and the row state 2562. The wrapper's result (0 also when nothing was due).
    short InsertPostausgang();
    // Writes the members to the entry m_nKdIn; refused with "Sie haben für Ihr Anschreiben keine Adresse
    // ausgewählt! Bitte nachholen" when there is no address. The result of the write (-1 when refused).
    short UpdatePostausgang();
    // The table of the last insert or update, for the caller's error box when it failed.
    const SDataFailure& LastFailure() const { return m_lastFailure; }
    // Empties the members for the next entry; the day becomes today and the chooser shows no recipient.
    void ClearPostausgang();

    int GetRowState() const { return m_nRowState; }

protected:
    void OnInitDialog() override;
    void accept() override;

private:
    // Between the members and the controls: true takes the controls' values, and false when the date
    // field holds no day it takes (its message was shown, the focus is on it).
    bool UpdateData(bool save);
    // The save of OK, "Neu" and "Brief / Fax": the recipient and its address, then the insert or update.
    // False when nothing was stored that should have been.
    bool TakeAndSave();
    // The insert or the update, as the row state says.
    short SavePostausgang();
    // Empties the form for a new entry of the same customer.
    void StartNewEntry();
    // A new entry of a customer (m_nKdId above 0) holds his row until the save's transaction ends, taken
    // before anything else as his delete takes it; false when he is gone (m_kundeGone) or the lock failed.
    bool LockKunde();
    // After a save that found the customer deleted meanwhile: tells the user once, closes his window and
    // ends the dialog, nothing stored; true then.
    bool TellKundeGone();
    void OnNeu();
    void OnLoeschen();
    void OnBrief();

    int m_nRowState = kRowStateNew;
    // The first day the outgoing date takes: today, or a stored entry's own day (the last one is
    // 01.01.2100).
    COleDateTime m_AusgangAb;
    // After a save: names the fields another workstation had changed meanwhile ("konfliktBox") and shows
    // the entry as stored. False when there were such fields.
    bool TellConflicts();

    // The entry as it was loaded or last stored: an update writes only what differs from it.
    std::optional<SPostausgang> m_loaded;
    SEditConflicts m_conflicts; // of the last update, until TellConflicts
    SDataFailure m_lastFailure;
    bool m_adresseGone = false; // the last save found the entry's address deleted meanwhile
    bool m_kundeGone = false;   // the last save found the entry's customer deleted meanwhile

    QLabel* m_kundennummerLabel;
    QLineEdit* m_kundennummer;
    CDateField* m_ausgang;
    QLineEdit* m_stichwort;
    QLineEdit* m_bemerkung;
    QGroupBox* m_anschrift;
    // Made when the dialog opens: a booking without the window has no use for its lists.
    CAdressauswahlPanel* m_empfaenger = nullptr;
};
