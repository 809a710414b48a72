/*
 * Takes a request's file name apart and turns the parts into the SQL condition for the report's
 * queries. Parsing rejects nothing: a bad period shows only when ReportFilter reads the dates. The
 * list names are taken apart from the end to the start: each step reads the part behind a mark and
 * then cuts the name there, so the marks must be handled in the reverse of their written order.
 */
#include "kalvor/documents/ReportRequest.h"

#include "kalvor/data/ReportService.h"
#include "kalvor/data/SqlValues.h"

#include "platform/TextFormat.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// The integer value of the leading digits (atoi); none give 0.
int LeadingInt(const std::string& text)
{
    return std::atoi(text.c_str());
}

// A missing mark gives the whole text here but the empty text in After, so a name without the mark
// yields an empty part and an unchanged rest.
std::string Before(const std::string& text, const std::string& mark)
{
    const std::size_t at = text.find(mark);
    return at == std::string::npos ? text : text.substr(0, at);
}

std::string After(const std::string& text, const std::string& mark)
{
    const std::size_t at = text.find(mark);
    return at == std::string::npos ? std::string() : text.substr(at + mark.size());
}

// The date written back must equal the text, so a text that parses but is spelled differently from
// DateToStr's form is refused.
bool ReadDate(const CString& text, COleDateTime* date)
{
    *date = ParseDateTime(text);
    return date->GetStatus() == COleDateTime::valid && DateToStr(*date) == text;
}

} // namespace

SReportRequest ParseReportRequest(const CString& path)
{
    SReportRequest request;
    const std::string& full = path.Str();
    const std::size_t slash = full.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    request.folder = CString(slash == std::string::npos ? std::string() : full.substr(0, slash + 1));

    // The kind is the report's own word at the start of the name; the marks of the lists are read only
    // for the lists, so that a customer number holding one of them stays a customer's request.
    std::size_t wordEnd = 0;
    while (wordEnd < name.size() && std::isalpha(static_cast<unsigned char>(name[wordEnd])))
        ++wordEnd;
    const std::string word = name.substr(0, wordEnd);
    std::string normalised = name;
    if (word == "ProvisionsListe") {
        request.kind = EReportKind::Commission;
        // In "ProvisionsListe_W#A01.01.2009*B31.12.2009&5%7.rpt" btId becomes 7, fId 5, to
        // "31.12.2009" and from "01.01.2009". Without "%" btId stays -1; without "&" fId becomes
        // 0, which ReportFilter treats like -1.
        const std::size_t percent = name.rfind('%');
        std::string rest = Before(name, ".rpt");
        if (percent != std::string::npos) {
            request.btId = LeadingInt(Before(name.substr(percent + 1), ".rpt"));
            rest = name.substr(0, percent);
        }
        request.fId = LeadingInt(After(rest, "&"));
        rest = Before(rest, "&");
        request.to = CString(After(rest, "*B"));
        rest = Before(rest, "*B");
        request.from = CString(After(rest, "#A"));
        normalised = Before(rest, "#A") + "_" + request.from.Str() + "_" + request.to.Str() + ".rpt";
    } else if (word == "VertragsListe") {
        request.kind = EReportKind::ContractList;
        std::string rest = Before(name, ".rpt");
        // Without the test a name lacking "[" would give 0, LeadingInt's answer for the empty
        // text, instead of the default -1.
        if (rest.find('[') != std::string::npos)
            request.iSpId = LeadingInt(After(rest, "["));
        rest = Before(rest, "[");
        request.fId = LeadingInt(After(rest, "@"));
        rest = Before(rest, "@");
        request.to = CString(After(rest, "!B"));
        rest = Before(rest, "!B");
        request.from = CString(After(rest, "?A"));
        normalised = Before(rest, "?A") + "_" + request.from.Str() + "_" + request.to.Str() + ".rpt";
    }
    request.normalised = CString(normalised);
    request.outputName = CString(Before(normalised, ".rpt") + ".rtf");
    if (!normalised.empty())
        request.templateName = CString(Before(normalised, "_") + ".rpt");
    if (request.kind == EReportKind::Customer) {
        // The extension is cut by length: "Kundenblatt_4711.rpt" leaves "4711.rpt" and then
        // "4711". Further "_" stay in the number.
        const std::string number = After(name, "_");
        request.customerNumber = CString(number.size() > 4 ? number.substr(0, number.size() - 4) : std::string());
    }
    return request;
}

bool ReportFilter(const SReportRequest& request, CString* filter)
{
    if (request.kind == EReportKind::Customer) {
        *filter = CString("Kundennr = " + SqlText(request.customerNumber.Str()));
        return true;
    }
    COleDateTime from, to;
    if (!ReadDate(request.from, &from) || !ReadDate(request.to, &to))
        return false;
    if (request.kind == EReportKind::ContractList) {
        *filter = CString(VertragsListeCondition(request.fId, request.iSpId, from, to));
        return true;
    }
    // With btId 7 and fId 5 the text is "BtId=7 and ( abgerechnet BETWEEN ... AND ...) AND Fid =
    // 5"; ids below 1 add no condition.
    std::string text = "( abgerechnet BETWEEN " + SqlDateLiteral(from) + " AND " + SqlDateLiteral(to) + ")";
    if (request.btId >= 1)
        text = "BtId=" + std::to_string(request.btId) + " and " + text;
    if (request.fId > 0)
        text += " AND Fid = " + std::to_string(request.fId);
    *filter = CString(text);
    return true;
}
