#include "dblib/SqlText.h"

#include "dblib/SqlLexer.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

constexpr std::size_t npos = std::string::npos;

// Marks every byte that no rule may look into: texts, quoted names, dates, escapes and comments, their
// quotes and brackets included. One left open runs to the end of the text.
std::vector<bool> OpaqueBytes(const std::string& text)
{
    std::vector<bool> mask(text.size(), false);
    SqlLexer lexer(text);
    SqlToken token;
    while (lexer.Next(token))
        if (token.IsOpaque())
            std::fill(mask.begin() + token.offset, mask.begin() + token.End(), true);
    return mask;
}

// The last position before end holding ch outside every opaque token; npos when none.
std::size_t LastOutside(const std::string& text, const std::vector<bool>& mask, char ch, std::size_t end)
{
    for (std::size_t i = end; i-- > 0;)
        if (text[i] == ch && !mask[i])
            return i;
    return npos;
}

bool OnlyBlanksBetween(const std::string& text, std::size_t first, std::size_t last)
{
    for (std::size_t i = first + 1; i < last; ++i)
        if (text[i] != ' ')
            return false;
    return true;
}

// The comparison operator in front of the NULL at position at, rewritten into an IS test when it
// stands right before it (only blanks between).
void RewriteOperatorBefore(std::string& work, std::size_t at, const std::vector<bool>& mask)
{
    const std::size_t equals = LastOutside(work, mask, '=', at);
    if (equals != npos) {
        // Only the last "=" is tried, even when another operator stands closer to the NULL.
        if (OnlyBlanksBetween(work, equals, at))
            work.replace(equals, 1, " IS ");
        return;
    }
    const std::size_t greater = LastOutside(work, mask, '>', at);
    if (greater == npos || !OnlyBlanksBetween(work, greater, at))
        return;
    const std::size_t less = LastOutside(work, mask, '<', greater);
    if (less != npos && OnlyBlanksBetween(work, less, greater))
        work.replace(less, greater - less + 1, " IS NOT ");
}

bool KeepValue(const CSQLString& value, int flags)
{
    if ((flags & kSkipNullValues) && TextCase::EqualNoCase(value, "NULL"))
        return false;
    if ((flags & kSkipEmptyTexts) && value == SqlQuoted(""))
        return false;
    if (flags & kSkipZeroValues) {
        if (value.find_first_not_of("0.") == npos)
            return false;
    }
    return true;
}

// Drops the ", " that follows the last item of a list.
void DropTrailingSeparator(CSQLString& list)
{
    if (!list.empty())
        list.resize(list.size() >= 2 ? list.size() - 2 : 0);
}

} // namespace

CSQLString SqlLiteral(const CSQLString& text)
{
    if (text.empty())
        return CSQLString("NULL");
    return CSQLString(SqlQuoted(text));
}

CSQLString RewriteNullComparisons(const CSQLString& condition)
{
    std::string work = condition;
    std::size_t position = 0;
    std::size_t found;
    while ((found = work.find("NULL", position)) != npos) {
        const std::vector<bool> mask = OpaqueBytes(work);
        if (!mask[found])
            RewriteOperatorBefore(work, found, mask);
        // A rewritten NULL moves a few bytes on and is met again; with no operator right before it
        // any more it is left alone.
        position = found + 1;
    }
    return CSQLString(std::move(work));
}

bool BuildValueLists(const std::vector<CSQLString>& names, const std::vector<CSQLString>& values, int flags,
                     CSQLString& columnList, CSQLString& valueList)
{
    if (names.size() != values.size())
        return false;
    columnList.clear();
    valueList.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!KeepValue(values[i], flags))
            continue;
        columnList += names[i] + ", ";
        valueList += values[i] + ", ";
    }
    DropTrailingSeparator(columnList);
    DropTrailingSeparator(valueList);
    return true;
}

bool BuildAssignmentList(const std::vector<CSQLString>& names, const std::vector<CSQLString>& values, int flags,
                         CSQLString& setList)
{
    if (names.size() != values.size())
        return false;
    setList.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!KeepValue(values[i], flags))
            continue;
        setList += names[i] + " = " + values[i] + ", ";
    }
    DropTrailingSeparator(setList);
    return true;
}

std::vector<std::string> KeyInConditions(const std::string& column, const std::vector<long>& keys,
                                         std::size_t perCondition)
{
    std::vector<std::string> conditions;
    const std::size_t step = perCondition > 0 ? perCondition : keys.size();
    for (std::size_t first = 0; first < keys.size(); first += step) {
        std::string list;
        for (std::size_t i = first; i < keys.size() && i < first + step; ++i)
            list += (i == first ? "" : ", ") + std::to_string(keys[i]);
        conditions.push_back(column + " IN (" + list + ")");
    }
    return conditions;
}
