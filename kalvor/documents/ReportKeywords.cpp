/*
 * Rewrites one template line in place, from left to right: each keyword found goes to the
 * resolver, and the search goes on behind the result, whose end depends on the length of the
 * inserted value. The loop ends when no "#" with a "$" behind it is left.
 */
#include "kalvor/documents/ReportKeywords.h"

bool ExpandKeywordLine(std::string& line, const KeywordResolver& resolve)
{
    bool table = false;
    bool warn = true;
    std::size_t from = 0;
    for (;;) {
        const std::size_t first = line.find('#', from);
        if (first == std::string::npos)
            return table;
        const std::size_t dollar = line.find('$', first);
        if (dollar == std::string::npos)
            return table;
        // The run of "#" nearest before the "$" starts the keyword.
        std::size_t hash = line.rfind('#', dollar);
        // In "a # b ##x$" rfind finds the second "#" of "##"; stepping back makes the keyword
        // "##x$".
        while (hash > first && line[hash - 1] == '#')
            --hash;
        const std::size_t length = dollar - hash + 1;
        std::string value;
        switch (resolve(line.substr(hash, length), warn, &value)) {
        case EKeywordResult::Fail:
            warn = false;
            from = dollar + 1;
            break;
        case EKeywordResult::Table:
            line.erase(hash, length);
            table = true;
            from = hash;
            break;
        case EKeywordResult::Value:
            line.replace(hash, length, value);
            from = hash + value.size();
            break;
        }
    }
}
