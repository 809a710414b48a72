// Arbitrary bytes as report template lines and as report request paths. Built by scripts/fuzz with clang's
// libFuzzer; also linked as a plain program.
//
// Each line goes through the keyword expansion with a resolver that answers by the keyword's length: a
// keyword is "#...$" with no "#" after its leading ones and no "$" before its end, each "$" of the line
// ends at most one keyword (inserted values, which hold keywords themselves, are not read again), and
// a line warns at most once. Each line is also read as a request path: its template and output names
// stay in the request's folder, and a list whose filter was built has dates for its period.
#include "fuzz/FuzzSupport.h"
#include "kalvor/documents/ReportKeywords.h"
#include "kalvor/documents/ReportRequest.h"

#include "platform/TextFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// The report service's conditions live with its database code; their text does not matter here.
std::string VertragsListeCondition(int, int, const COleDateTime&, const COleDateTime&)
{
    return "1=1";
}

std::string SqlDateLiteral(const COleDateTime&)
{
    return "#1/1/2000#";
}

namespace {

void Keywords(std::string line)
{
    const std::size_t dollars = static_cast<std::size_t>(std::count(line.begin(), line.end(), '$'));
    std::size_t calls = 0;
    bool warned = false;
    ExpandKeywordLine(line, [&](const std::string& keyword, bool warn, std::string* value) {
        ++calls;
        Must(keyword.size() >= 2 && keyword.front() == '#' && keyword.back() == '$');
        const std::size_t name = keyword.find_first_not_of('#');
        Must(keyword.find('#', name) == std::string::npos);
        Must(keyword.find('$') == keyword.size() - 1);
        Must(warn == !warned);
        switch (keyword.size() % 3) {
        case 0: *value = "<#WERT$ $>"; return EKeywordResult::Value;
        case 1: return EKeywordResult::Table;
        default: warned = true; return EKeywordResult::Fail;
        }
    });
    Must(calls <= dollars);
}

void Request(const std::string& path)
{
    const SReportRequest request = ParseReportRequest(CString(path));
    Must(path.compare(0, request.folder.Str().size(), request.folder.Str()) == 0);
    for (const CString* name : {&request.templateName, &request.outputName, &request.normalised})
        Must(name->Str().find_first_of("/\\") == std::string::npos);
    Must(request.templateName.IsEmpty() || request.templateName.Str().ends_with(".rpt"));
    Must(request.outputName.Str().ends_with(".rtf"));
    CString filter;
    if (ReportFilter(request, &filter) && request.kind != EReportKind::Customer) {
        Must(ParseDateTime(request.from).GetStatus() == COleDateTime::valid);
        Must(ParseDateTime(request.to).GetStatus() == COleDateTime::valid);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Keywords(std::string(text));
    for (std::size_t begin = 0; begin <= text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        Request(std::string(text.substr(begin, end - begin)));
        begin = end + 1;
    }
    return 0;
}
