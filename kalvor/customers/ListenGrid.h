#pragma once
// What the address list and the phone book do alike when they fill their grids from the signed-in user's
// views: the padded captions, the read box that names a view that could not be read, and the write of
// the collected rows with a notice row when there are none. Which rows they read and how a grid row is
// made up stays with each list.
#include <QString>

#include <cstddef>
#include <functional>
#include <string>

class CFlexGrid;
class QWidget;

namespace customers {

// A caption padded with blanks: the grid takes a column's first width from its caption.
QString PadCaption(const char* caption, int width);

// Whether a read of the list's rows succeeded (code). When it failed, the read box names failedView,
// since an empty list would look like an office without entries.
bool ReadSucceeded(QWidget* parent, short code, const std::string& failedView);

// Replaces the rows below the header with count rows, each written by writeRow(gridRow, index) with
// gridRow counted from 1; with none, a single row that shows notice in noticeCol.
void WriteRows(CFlexGrid* grid, std::size_t count, long noticeCol, const char* notice,
               const std::function<void(long, std::size_t)>& writeRow);

} // namespace customers
