#include "kalvor/documents/ReportDoc.h"

#include "kalvor/documents/ReportKeywords.h"

#include "kalvor/data/BetreuerService.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/data/UserViewReads.h"
#include "kalvor/shell/ConnectionLoss.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"
#include "kalvor/shell/Trace.h"

#include "dblib/DatabaseErrorText.h"
#include "dblib/SocketMessage.h"
#include "platform/Amount.h"
#include "platform/DocumentFolder.h"
#include "platform/SystemMessage.h"
#include "gui/DialogParts.h"

#include <QString>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

const char* const kFail = "FAIL";
const char* const kTable = "TABLELIST";

// One "#...$" placeholder of a row and its (escaped) value.
using Placeholders = std::vector<std::pair<const char*, std::string>>;

// The row template with every placeholder replaced, in one pass: an inserted value is not searched again.
std::string FillRow(const std::string& row, const Placeholders& values)
{
    std::string out;
    out.reserve(row.size() * 2);
    for (std::size_t i = 0; i < row.size();) {
        bool replaced = false;
        if (row[i] == '#') {
            for (const auto& [placeholder, value] : values) {
                const std::size_t length = std::char_traits<char>::length(placeholder);
                if (row.compare(i, length, placeholder) == 0) {
                    out += value;
                    i += length;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += row[i++];
    }
    return out;
}

// The report that could not be written, named with the reason the system gives (a folder of another
// clerk that this one may not write in, a full disk), or with the link on the way to its folder.
CString NotWrittenText(const CString& outputPath, int reason, const std::filesystem::path& link = {})
{
    const std::string why = reason == ELOOP && !link.empty() ? LinkRefusalText(link) : SystemMessageText(reason);
    return "Bericht konnte nicht erstellt werden!\n" + outputPath + ": " + CString(why);
}

std::string Escaped(const std::string& text)
{
    return RtfEscape(CString(text)).Str();
}

std::string DateText(const COleDateTime& date)
{
    return date.GetStatus() == COleDateTime::valid ? DateToStr(date).Str() : std::string();
}

// How often a year holds the payment: "1/2" twice, "1/4" four times, "1/12" twelve times, else once.
int PaymentsPerYear(const std::string& zahlungsart)
{
    if (zahlungsart == "1/2")
        return 2;
    if (zahlungsart == "1/4")
        return 4;
    if (zahlungsart == "1/12")
        return 12;
    return 1;
}

CString SumText(const CCentSum& sum)
{
    return CString(FormatAmount(sum.Value()));
}

// The lines of a template whose keywords cannot be replaced: their number, and the first few to name.
constexpr int kNamedLines = 5;
const char* const kKeywordTail = " Eintrag kann nicht ersetzt werden. Bitte in der Vorlage korrigieren";

// The state of a table while its rows are read from the template: the marker searched next, the row
// ends completed, and the lines held back from the line that completed the first row end on.
struct STableScan {
    std::string marker = "\\row";
    int completed = 0;
    bool holding = false;
    std::string held;         // the held lines, each followed by a line end
    std::size_t firstEnd = 0; // the "}" of the first and the second row end in held
    std::size_t secondEnd = 0;
};

} // namespace

CString RtfEscape(const CString& text)
{
    const QString units = QString::fromUtf8(text.Str().data(), static_cast<qsizetype>(text.Str().size()));
    std::string out;
    out.reserve(text.Str().size());
    for (qsizetype i = 0; i < units.size(); ++i) {
        const char16_t c = units[i].unicode();
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '{': out += "\\{"; continue;
        case '}': out += "\\}"; continue;
        case '\t': out += "\\tab "; continue;
        case '\r':
            if (i + 1 < units.size() && units[i + 1] == QChar('\n'))
                continue;
            out += "\\line ";
            continue;
        case '\n': out += "\\line "; continue;
        default: break;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (!QChar::isSurrogate(c)) {
            const std::string single = Cp1252::FromUtf8(QString(QChar(c)).toStdString());
            if (single.size() == 1 && single[0] != '?') {
                static const char digits[] = "0123456789abcdef";
                const unsigned char byte = static_cast<unsigned char>(single[0]);
                out += "\\'";
                out += digits[byte >> 4];
                out += digits[byte & 15];
                continue;
            }
        }
        out += "\\u" + std::to_string(static_cast<short>(c)) + "?";
    }
    return CString(std::move(out));
}

CReportDoc::CReportDoc(QObject* parent)
    : CDocument(parent)
{
}

void CReportDoc::ShowMessage(const CString& caption, const CString& text, bool errorIcon)
{
    ShowNotice(nullptr, "berichtBox", errorIcon ? QMessageBox::Critical : QMessageBox::NoIcon,
               QString::fromStdString(caption.Str()), QString::fromStdString(text.Str()));
}

bool CReportDoc::OnOpenDocument(const CString& path)
{
    const SReportRequest request = ParseReportRequest(path);
    m_nBtId = request.btId;
    m_nFId = request.fId;
    m_strFrom = request.from;
    m_strTo = request.to;
    if (request.kind == EReportKind::ContractList)
        m_nSpId = request.iSpId;
    if (!ReportFilter(request, &m_strFilter)) {
        ShowMessage("Fehler",
                    "Der Zeitraum des Berichts ist ungültig: " + request.from + " bis " + request.to +
                        ". Bericht kann nicht erstellt werden!",
                    true);
        return false;
    }
    const CString templatePath =
        request.templateName.IsEmpty() ? CString() : GetInstallDir() + "/Vorlagen/" + request.templateName;
    if (!ExpandTemplate(templatePath, request.OutputPath()))
        return false;
    m_strOutputPath = request.OutputPath();
    return true;
}

void CReportDoc::NoteReadFailure(const std::string& table)
{
    if (m_bReadFailed)
        return;
    m_bReadFailed = true;
    // Read right after the failed statement, before anything else runs on the connection.
    CSQLErrorInfo record;
    theDatabase.LoadDiagnostics(&record);
    m_strReadFailure = "Bericht konnte nicht erstellt werden!\n" +
                       CString(TableErrorText(kTextReadFailed, QString::fromStdString(table)).toStdString()) +
                       "\n\n" + CString(DatabaseErrorSentence(record.text));
    // The driver's own lines, often English, go into the log only.
    if (IsLogFileOpen()) // a closed log would put its own failure into the error record
        WriteLogLine("Bericht: %s", record.text.c_str());
}

void CReportDoc::ShowReadFailure()
{
    // While the connection is lost its own box says why, and the report's window that no report was made.
    if (!ConnectionLost())
        ShowMessage(LoadStr(kTextErrorCaption), m_strReadFailure, true);
}

CString CReportDoc::AdviserName()
{
    if (m_nBtId < 1)
        return "alle Betreuer";
    SBetreuer adviser;
    bool found = false;
    CBetreuerService advisers;
    const short code = advisers.Load(m_nBtId, adviser, &found);
    if (!Succeeded(code))
        NoteReadFailure(advisers.LastFailure().table);
    if (!Succeeded(code) || !found)
        return {};
    std::string name = adviser.name;
    for (const std::string* part : {&adviser.vorname, &adviser.namensZusatz})
        if (!part->empty())
            name += " / " + *part;
    return CString(name);
}

bool CReportDoc::ExpandTemplate(const CString& templatePath, const CString& outputPath)
{
    std::ifstream in;
    if (!templatePath.IsEmpty())
        in.open(templatePath.Str(), std::ios::binary);
    if (templatePath.IsEmpty() || !in) {
        ShowMessage("Fehler", "Vorlage konnte nicht geöffnet werden!", true);
        return false;
    }
    m_bReadFailed = false;
    // Nothing is read for a report that cannot be written.
    std::filesystem::path link;
    if (const int obstacle = WriteObstacle(outputPath.Str(), 0, &link); obstacle != 0) {
        ShowMessage("Fehler", NotWrittenText(outputPath, obstacle, link), true);
        return false;
    }
    // The report replaces an older one of the same name only once it is complete.
    std::string out;
    const auto write = [&out](const std::string& text) { out += text; };

    // The lines whose keywords cannot be replaced, each counted once: a template of thousands of such
    // lines gives one message, not one a line.
    int lineNumber = 0;
    int failedLines = 0;
    std::vector<std::pair<int, SKeywordFailure>> named;
    // Keyword mode on one line; true when the table keyword stood in it.
    const auto keywordLine = [&](std::string& line) {
        return ExpandKeywordLine(line, [&](const std::string& keyword, bool warn, std::string* text) {
            CString value;
            SKeywordFailure failure;
            const EResolved resolved = Resolve(CString(keyword), &value, &failure);
            if (resolved == EResolved::Table)
                return EKeywordResult::Table;
            if (resolved == EResolved::ReadFailed)
                return EKeywordResult::Fail;
            if (resolved == EResolved::Fail) {
                if (warn && ++failedLines <= kNamedLines)
                    named.emplace_back(lineNumber, failure);
                return EKeywordResult::Fail;
            }
            *text = RtfEscape(value).Str();
            return EKeywordResult::Value;
        });
    };

    bool tableMode = false;
    STableScan scan;
    std::string line;
    while (!m_bReadFailed && std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!tableMode) {
            tableMode = keywordLine(line);
            write(line + "\n");
            if (tableMode)
                scan = STableScan();
            continue;
        }
        // Table mode: a row end is a "\row" and the next "}" after it, possibly on a later line.
        const std::size_t base = scan.held.size();
        std::vector<std::size_t> ends;
        for (std::size_t at = line.find(scan.marker); at != std::string::npos && scan.completed < 2;
             at = line.find(scan.marker, at + 1)) {
            if (scan.marker == "\\row") {
                scan.marker = "}";
            } else {
                scan.marker = "\\row";
                ++scan.completed;
                ends.push_back(base + at);
            }
        }
        if (!scan.holding) {
            if (ends.empty()) {
                write(line + "\n");
                continue;
            }
            scan.holding = true;
            scan.firstEnd = ends.front();
        }
        scan.held += line + "\n";
        if (scan.completed < 2)
            continue;
        scan.secondEnd = ends.back();
        const std::string& held = scan.held;
        write(held.substr(0, scan.firstEnd + 1) + "\n");
        const CString rowTemplate(held.substr(scan.firstEnd + 1, scan.secondEnd - scan.firstEnd));
        BeginTable();
        for (CString row = NextTableRow(rowTemplate); !row.IsEmpty(); row = NextTableRow(rowTemplate))
            write(row.Str() + "\n");
        // What follows the table on its last line goes on in keyword mode (and may start another table).
        std::string tail = held.substr(scan.secondEnd + 1);
        if (!tail.empty() && tail.back() == '\n')
            tail.pop_back();
        tableMode = keywordLine(tail);
        write(tail + "\n");
        scan = STableScan();
    }
    // A report without the data it could not read would look complete: none is written.
    if (m_bReadFailed) {
        ShowReadFailure();
        return false;
    }
    // A table left incomplete at the template's end is written as it stands.
    if (tableMode)
        write(scan.held);
    if (failedLines == 1) {
        const SKeywordFailure& failure = named.front().second;
        ShowMessage(LoadStr(kTextAchtungCaption), failure.Text() + kKeywordTail, failure.errorIcon);
    } else if (failedLines > 1) {
        CString text = "In " + IntToStr(failedLines) + " Zeilen der Vorlage können Schlüsselwörter nicht ersetzt werden" +
                       (failedLines > kNamedLines ? ", die ersten " + IntToStr(kNamedLines) + ":\n" : CString(":\n"));
        bool errorIcon = false;
        for (const auto& [number, failure] : named) {
            text += "Zeile " + IntToStr(number) + ": " + failure.Text() + "\n";
            errorIcon = errorIcon || failure.errorIcon;
        }
        ShowMessage(LoadStr(kTextAchtungCaption), text + "Bitte in der Vorlage korrigieren", errorIcon);
    }
    // Every clerk of the office may print the report again, whoever printed it first.
    if (const AtomicFileResult written = WriteDocumentFile(outputPath.Str(), out); !written.Ok()) {
        ShowMessage("Fehler", written.error == ELOOP ? "Bericht konnte nicht erstellt werden!\n" + CString(written.message)
                                                     : NotWrittenText(outputPath, written.error),
                    true);
        return false;
    }
    return true;
}

CString CReportDoc::ResolveKeyword(const CString& keywordText)
{
    CString value;
    switch (Resolve(keywordText, &value)) {
    case EResolved::ReadFailed:
        ShowReadFailure();
        m_bReadFailed = false;
        return kFail;
    case EResolved::Fail: return kFail;
    case EResolved::Table: return kTable;
    case EResolved::Value: break;
    }
    return value;
}

CString CReportDoc::SKeywordFailure::Text() const
{
    return noEntry ? "Es gibt keinen Eintrag für das Schlüsselwort: " + keyword
                   : "Eintrag für das Schlüsselwort: " + keyword + " ist nicht korrekt.";
}

CReportDoc::EResolved CReportDoc::Resolve(const CString& keywordText, CString* value, SKeywordFailure* failure)
{
    // Described for the caller, or shown at once.
    const auto fail = [&](const SKeywordFailure& what) {
        if (failure)
            *failure = what;
        else
            ShowMessage(LoadStr(kTextAchtungCaption), what.Text() + kKeywordTail, what.errorIcon);
        return EResolved::Fail;
    };
    CString keyword = keywordText;
    keyword.TrimLeft("#");
    keyword.TrimRight("$");
    keyword.MakeUpper();
    value->Empty();
    if (keyword == kTable)
        return EResolved::Table;
    if (keyword == "HEUTE") {
        *value = DateToStr(COleDateTime::GetCurrentTime());
        return EResolved::Value;
    }
    if (keyword == "SPIEGEL") {
        m_strSource = g_strViewVertraege;
        return EResolved::Value;
    }
    if (keyword == "PROVISION") {
        m_strSource = "Provisionen";
        return EResolved::Value;
    }
    // The commission list's heading: whose records, settled in which period.
    if (keyword == "PRBETREUER") {
        *value = AdviserName();
        return EResolved::Value;
    }
    if (keyword == "PRVON" || keyword == "PRBIS") {
        *value = keyword == "PRVON" ? m_strFrom : m_strTo;
        return EResolved::Value;
    }
    const std::pair<const char*, const CCentSum*> sums[] = {
        {"SUMPRBRUTTO", &m_sumBrutto}, {"SUMPRNETTO", &m_sumNetto},  {"SUMPRZAHLUNG", &m_sumAuszahlung},
        {"SUMPRREST", &m_sumRest},     {"SUMPRSTORNO", &m_sumStorno}, {"JAHRSUMME", &m_yearSum}};
    for (const auto& [name, sum] : sums)
        if (keyword == name) {
            *value = SumText(*sum);
            return EResolved::Value;
        }
    if (keyword == "DOKEND")
        return EResolved::Value;

    SDocKey key;
    bool found = false;
    // After a failed read the report is given up: nothing more is read.
    if (m_bReadFailed)
        return EResolved::ReadFailed;
    const short code = m_keys.Find(keyword.Str(), &key, &found);
    // A refusal of the rights layer (nobody logged in) ran no statement: the keyword has no entry.
    if (!Succeeded(code) && code != kResultRefused) {
        NoteReadFailure(m_keys.LastFailure().table);
        return EResolved::ReadFailed;
    }
    if (!Succeeded(code) || !found)
        return fail({keyword, true, !Succeeded(code)});
    m_strValueColumn = CString(key.colName);
    m_strSource = CString(key.views + "_" + std::to_string(theDatabase.GetUID()));
    m_nValueType = key.colTyp;
    const short read = ReadKeyValue(value);
    // A column or view that is no plain name is the keyword's entry at fault; any other failure the
    // database's.
    if (read == kResultRefused)
        return fail({keyword, false, true});
    if (!Succeeded(read)) {
        NoteReadFailure(m_strSource.Str());
        return EResolved::ReadFailed;
    }
    return EResolved::Value;
}

CString CReportDoc::GetKeyValue()
{
    CString value;
    return Succeeded(ReadKeyValue(&value)) ? value : CString(kFail);
}

short CReportDoc::ReadKeyValue(CString* value)
{
    value->Empty();
    SReportValue read;
    bool found = false;
    const short code = m_service.ReadValue(m_strSource.Str(), m_strValueColumn.Str(), m_nValueType,
                                           m_strFilter.Str(), &read, &found);
    if (!Succeeded(code))
        return code;
    if (!found || read.null)
        return code;
    switch (m_nValueType) {
    case kDocKeyText: *value = CString(read.text); break;
    case kDocKeyAmount:
        if (read.cents > 0)
            *value = CString(FormatCents(read.cents));
        break;
    case kDocKeyDate: *value = DatePtrToStr(&read.date); break;
    case kDocKeyInteger:
        if (read.integer >= 1)
            *value = IntToStr(static_cast<int>(read.integer));
        break;
    default: break;
    }
    return code;
}

void CReportDoc::BeginTable()
{
    m_bTableRead = false;
    m_nNextRow = 0;
    m_contracts.clear();
    m_commissions.clear();
    m_yearSum = CCentSum();
}

CString CReportDoc::NextTableRow(const CString& rowTemplate)
{
    if (!m_strSource.IsEmpty() && m_strSource == g_strViewVertraege)
        return NextContractRow(rowTemplate);
    if (m_strSource == "Provisionen")
        return NextCommissionRow(rowTemplate);
    // A table of another source has no rows.
    return {};
}

CString CReportDoc::NextContractRow(const CString& rowTemplate)
{
    if (!m_bTableRead) {
        m_bTableRead = true;
        if (!Succeeded(m_service.ReadContracts(m_strSource.Str(), m_strFilter.Str(), &m_contracts))) {
            NoteReadFailure(m_strSource.Str());
            m_contracts.clear();
        }
        TraceLine("Anzahl der gefundenen Vertraege " + IntToStr(static_cast<int>(m_contracts.size())) + " ");
    }
    if (m_nNextRow >= m_contracts.size()) {
        m_contracts.clear();
        return {};
    }
    const SReportContract& c = m_contracts[m_nNextRow++];
    const std::string gesellschaft = c.firma1.empty() ? c.firma2 : c.firma1;
    const Placeholders values = {
        {"#VLVERSNR$", Escaped(c.vertragsnummer)},
        {"#VLBEGINN$", DateText(c.beginn)},
        {"#VLENDE$", DateText(c.ende)},
        {"#VLNETTO$", FormatCents(c.nettoCents)},
        {"#VLBRUTTO$", FormatCents(c.bruttoCents)},
        {"#VLGESELLSCHAFT$", Escaped(gesellschaft)},
        {"#VLPRODUKT$", Escaped(c.produkt)},
        {"#VLNAME$", Escaped(c.nachname)},
        {"#VLVORNAME$", Escaped(c.vorname)},
        {"#VLZUSATZ$", Escaped(c.namenszusatz)},
        {"#VLKDNR$", Escaped(c.kundennr)},
    };
    m_yearSum.Add(static_cast<double>(c.bruttoCents * PaymentsPerYear(c.zahlungsart)) / 100.0);
    TraceLine(CString("ViewVertraege Vertragsnummer " + c.vertragsnummer + " "));
    TraceLine(CString("ViewVertraege Gesellschaft " + gesellschaft + " "));
    TraceLine(CString("ViewVertraege Produkt " + c.produkt + " "));
    TraceLine("============= Naechster Vertrag =================");
    ++m_nRecordsListed;
    return CString(FillRow(rowTemplate.Str(), values));
}

CString CReportDoc::NextCommissionRow(const CString& rowTemplate)
{
    if (!m_bTableRead) {
        m_bTableRead = true;
        if (!Succeeded(m_service.ReadCommissions(g_strViewProvision.Str(), m_strFilter.Str(), &m_commissions))) {
            NoteReadFailure(g_strViewProvision.Str());
            m_commissions.clear();
        }
        m_sumBrutto = m_sumNetto = m_sumRest = m_sumAuszahlung = m_sumStorno = CCentSum();
    }
    if (m_nNextRow >= m_commissions.size()) {
        m_commissions.clear();
        return {};
    }
    const SReportCommission& p = m_commissions[m_nNextRow++];
    const auto amount = [](long long cents, CCentSum& sum) {
        sum.Add(static_cast<double>(cents) / 100.0);
        return FormatCents(cents);
    };
    std::string gesellschaft = p.firma1.empty() ? p.firma2 : p.firma1;
    if (gesellschaft.empty())
        gesellschaft = " ";
    std::string kunde = p.nachname;
    if (!p.vorname.empty())
        kunde += " / " + p.vorname;
    if (!p.namenszusatz.empty())
        kunde += " / " + p.namenszusatz;
    const Placeholders values = {
        {"#PRBRUTTO$", amount(p.provBruttoCents, m_sumBrutto)},
        {"#STORNORESERVE$", amount(p.stornoReserveCents, m_sumStorno)},
        {"#PRNETTO$", amount(p.provNettoCents, m_sumNetto)},
        {"#PRAUSZAHLUNG$", amount(p.auszahlungCents, m_sumAuszahlung)},
        {"#PRREST$", amount(p.restbetragCents, m_sumRest)},
        {"#ABRECHNUNG$", DateText(p.abgerechnet)},
        {"#VERTRAGSNUMMER$", Escaped(p.vertragsnummer)},
        {"#GESELLSCHAFT$", Escaped(gesellschaft)},
        {"#PRKUNDE$", Escaped(kunde)},
    };
    ++m_nRecordsListed;
    return CString(FillRow(rowTemplate.Str(), values));
}
