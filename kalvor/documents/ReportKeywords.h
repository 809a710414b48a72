#pragma once
// The keyword lines of a report template: "#NAME$" is replaced by its value. A keyword is the run of "#"
// nearest before a "$" and the text up to that "$"; a "#" further back on the line ("Kosten ## pro Monat
// #netto$") is text. So each "$" ends at most one keyword, and a line full of stray signs is read once.
#include <functional>
#include <string>

enum class EKeywordResult { Value, Table, Fail };

// Answers one keyword text ("#heute$") with its outcome and, for Value, its RTF text. warn is false once
// a keyword of the same line has failed: a malformed line gets one message, not one per keyword.
using KeywordResolver = std::function<EKeywordResult(const std::string& keyword, bool warn, std::string* value)>;

// Replaces the keywords of the line with their values (Fail leaves the keyword as it stands, Table takes
// it out); an inserted value is not searched again. True when the table keyword stood in the line.
bool ExpandKeywordLine(std::string& line, const KeywordResolver& resolve);
