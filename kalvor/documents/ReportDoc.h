#pragma once
// The report document: reads a report request (ReportRequest.h), expands its template from
// <InstallDir>/Vorlagen into the request's ".rtf" and keeps that file's path for the report window.
//
// The template language: a keyword "#NAME$" on one line is replaced by its value; "#TABLELIST$" in the
// header row of an RTF table makes the next table row the row template, which is repeated once per record
// of the current source with its row placeholders (#VL...$ for contracts, #PR...$ and a few more for
// commission records) filled in. Inserted values are RTF-escaped and never scanned for keywords again.
#include "kalvor/data/DocKeysService.h"
#include "kalvor/data/ReportService.h"
#include "kalvor/documents/ReportRequest.h"
#include "kalvor/shell/DocumentFrame.h"

#include "platform/CString.h"
#include "platform/TextFormat.h"

#include <QPointer>

#include <cstddef>
#include <vector>

class CReportView;

// The text as RTF text: \ { } escaped, line ends as \line, a tab as \tab, other characters beyond ASCII
// as \'hh of code page 1252 or, without a 1252 form, as \uN?.
CString RtfEscape(const CString& text);

class CReportDoc : public CDocument {
    Q_OBJECT
public:
    explicit CReportDoc(QObject* parent = nullptr);

    // Reads the request, builds its filter and expands its template into the output file, which is
    // replaced only once it is complete. False, after a message, when nothing was made: the template
    // cannot be read, the output cannot be written, the database cannot be read or the request's dates
    // are no dates.
    virtual bool OnOpenDocument(const CString& path);
    // The report made by OnOpenDocument.
    const CString& GetOutputPath() const { return m_strOutputPath; }

    // Copies the template into the output file, expanding keywords and tables. False, after the
    // message, when the template cannot be opened, the output cannot be written or a value or table
    // cannot be read from the database (then nothing is written: the database's failure is named, not the
    // template's). Lines whose keywords cannot be replaced are named in one message at the end, however
    // many there are.
    bool ExpandTemplate(const CString& templatePath, const CString& outputPath);
    // The text for the keyword text ("#heute$"): its value, "TABLELIST" for the table keyword, or
    // "FAIL" when the keyword stays in the text (after a message: the keyword's, or the database's when
    // its value cannot be read).
    CString ResolveKeyword(const CString& keywordText);
    // The next record's row from the row template, or the empty text when none is left.
    virtual CString NextTableRow(const CString& rowTemplate);
    // The value of the current value column as its type shows it; "FAIL" when it cannot be read.
    CString GetKeyValue();

    // The window's side: the view that shows the report, saving it into its ".rtf" file (or another one
    // chosen with "Speichern unter..."), and the question whether to save an edited report before it closes.
    CReportView* GetView() const;
    void SetView(CReportView* view);
    bool DoFileSave() override;
    bool DoFileSaveAs();
    // True when the report may close: unchanged, or the user saved it or let the edits go.
    bool SaveModified();
    void OnCloseDocument() override;

    // State that the tests and the window read.
    const CString& GetFilter() const { return m_strFilter; }
    void SetFilter(const CString& filter) { m_strFilter = filter; }
    const CString& GetSource() const { return m_strSource; }
    int GetRecordsListed() const { return m_nRecordsListed; }
    int GetBtId() const { return m_nBtId; }
    int GetFId() const { return m_nFId; }
    int GetSpId() const { return m_nSpId; }

protected:
    // Shows a message box; the tests record them instead.
    virtual void ShowMessage(const CString& caption, const CString& text, bool errorIcon);
    // The close button of the report's window asks first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ReadFailed: the database could not be read (NoteReadFailure has noted why).
    enum class EResolved { Value, Table, Fail, ReadFailed };
    // A keyword that cannot be replaced: no entry for it, or an entry whose value cannot be read.
    struct SKeywordFailure {
        CString keyword;
        bool noEntry = true;
        bool errorIcon = false;
        CString Text() const;
    };
    // With failure, a keyword that cannot be replaced is described there instead of in a message.
    EResolved Resolve(const CString& keywordText, CString* value, SKeywordFailure* failure = nullptr);
    // The read's code; kResultRefused for a column or view that is no plain name.
    short ReadKeyValue(CString* value);
    // Notes the first failed read of this report, with the table and the database's text, for the
    // message; ShowReadFailure shows it.
    void NoteReadFailure(const std::string& table);
    void ShowReadFailure();
    // Starts a table: its rows come from a query of its own.
    void BeginTable();
    CString NextContractRow(const CString& rowTemplate);
    CString NextCommissionRow(const CString& rowTemplate);
    // The commission list's adviser: "Name / Vorname / Namenszusatz" (the names that are there), "alle
    // Betreuer" for a list of every adviser, empty when he cannot be read.
    CString AdviserName();

    CReportService m_service;
    CDocKeysService m_keys;

    CString m_strOutputPath;
    QPointer<CReportView> m_view;
    bool m_bCloseAgreed = false;
    CString m_strSource;
    CString m_strValueColumn;
    int m_nValueType = 0;
    CString m_strFilter;
    int m_nBtId = -1;
    CString m_strFrom, m_strTo; // the lists' period as the request writes it
    int m_nFId = -1;
    int m_nSpId = -1;
    int m_nRecordsListed = 0;
    bool m_bReadFailed = false;
    CString m_strReadFailure;

    // The current table's rows, read at its first row.
    bool m_bTableRead = false;
    std::size_t m_nNextRow = 0;
    std::vector<SReportContract> m_contracts;
    std::vector<SReportCommission> m_commissions;

    CCentSum m_yearSum;
    CCentSum m_sumBrutto, m_sumNetto, m_sumRest, m_sumAuszahlung, m_sumStorno;
};
