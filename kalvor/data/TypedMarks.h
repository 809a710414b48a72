#pragma once
// The stored marks of the values a clerk may type over what a window works out from their parts (a
// contract's net over its line's premium and its gross, a line's totals): whether he typed it is a fact kept
// beside the value, in a column of its own of the same row, written in the same statement as the value. Set
// when the clerk types the value in a window, cleared when the window works it out again; nothing infers it
// from the values, but the upgrade that brought the marks, once, for the values stored before them.
#include "dblib/SQLDatabase.h"

#include <string>

// The script that adds the marks.
inline constexpr int kTypedMarksScript = 57;

// The mark's column of a value's column ("GesamtPraemie" -> "GesamtPraemieGetippt").
std::string TypedMarkOf(const std::string& column);

// Marks, once, every value stored before the marks as the program judged it until then: typed where it
// differs, in whole cents (whole units for a rate), from what its stored parts give; a contract's net only
// over a row of the line its product hands its premium back from. Runs in the marks script's transaction.
// The first failed statement's code, else 0.
short MarkTypedByInference(ISQLDatabase& db);
