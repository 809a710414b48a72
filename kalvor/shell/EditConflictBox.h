#pragma once
// The message of a save that another workstation got to first: a window whose save through CRowChange
// (kalvor/data/RowChange.h) left fields as the other workstation had stored them tells its user which,
// in a warning box captioned "ACHTUNG", and then shows the stored values.
//
// Object name of the box: "konfliktBox".
class QWidget;
struct SEditConflicts;

// Shows the box modally over parent (may be null) when conflicts names a field; whether it did.
bool ShowEditConflicts(QWidget* parent, const SEditConflicts& conflicts);
