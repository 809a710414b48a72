#pragma once
// How values become SQL text. The library binds no parameters: every value travels inside the
// statement, so these rules are what keeps an apostrophe in a name from ending a literal.

#include "dblib/SQLString.h"

#include <cstddef>
#include <string>
#include <vector>

// Flags of BuildValueLists, BuildAssignmentList and CSQLDatabase::SetData (a bit set).
enum SqlListFlags : int {
    kSkipNullValues = 1,   // leave out columns whose literal is NULL (any case)
    kSkipZeroValues = 2,   // leave out columns whose literal is only "0" and "." (0, 0.00, 0.000000)
    kSkipEmptyTexts = 4,   // leave out columns whose literal is '' (an empty text)
    kInsertIfMissing = 8,  // SetData with a key: write only when no row matches, and then by INSERT
};

// The literal of a text value: the empty text gives NULL (unquoted), anything else is quoted with
// every single quote doubled. Nothing else is escaped: both engines read a doubled quote as one
// and treat backslashes literally.
CSQLString SqlLiteral(const CSQLString& text);

// Turns "x = NULL" into "x  IS  NULL" and "x <> NULL" / "x < > NULL" into "x  IS NOT  NULL".
// The operator is replaced in place and the blanks around it stay, so IS comes out with two
// blanks on either side. The operator must be the last "=" (or, without any "=", the last ">")
// before the NULL, with only blanks between. The search is case-sensitive and also matches
// inside longer words ("x = NULLWERT"). Quoted literals, quoted names, #dates#, {escapes} and
// comments take no part at all: a NULL inside one is never rewritten, and an "=", "<" or ">" inside
// one is not an operator.
CSQLString RewriteNullComparisons(const CSQLString& condition);

// The column list and the value list of an INSERT ("a, b" and "1, 'x'"), leaving out columns as
// flags say. False, with the outputs untouched, when names and values differ in length.
bool BuildValueLists(const std::vector<CSQLString>& names, const std::vector<CSQLString>& values, int flags,
                     CSQLString& columnList, CSQLString& valueList);

// The SET list of an UPDATE ("a = 1, b = 'x'") under the same rules.
bool BuildAssignmentList(const std::vector<CSQLString>& names, const std::vector<CSQLString>& values, int flags,
                         CSQLString& setList);

// "<column> IN (k1, k2, ...)" over the keys, at most perCondition keys in each condition, so that many
// keys still give statements of a sensible length (0: all in one). No condition for no keys.
std::vector<std::string> KeyInConditions(const std::string& column, const std::vector<long>& keys,
                                         std::size_t perCondition);
