#pragma once
// The header of a list grid from its captions, each padded with blanks to its column's width in
// characters: the grid takes a column's first width from its caption. The grid is left with the header
// row alone.
#include <initializer_list>
#include <utility>

class CFlexGrid;

// A caption and its column's width in characters; an empty caption of width 0 is a column without one.
using GridCaption = std::pair<const char*, int>;

void SetGridCaptions(CFlexGrid* grid, std::initializer_list<GridCaption> captions);
