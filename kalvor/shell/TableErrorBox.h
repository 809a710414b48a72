#pragma once
// The message of a failed database operation in a window: a box captioned "FEHLER" whose text is the
// string-table message of the operation followed by "Tabelle: " and the table, with OK only. It is not
// written to the program log: a failed write has been logged by the database wrappers already, and a
// failed read is the window's own business, which goes on with what it has. While the database
// connection is lost (ConnectionLoss.h) no box comes: that loss has its one box, and every table would
// fail the same way.
//
// Object name of the box: "tableErrorBox".
#include "kalvor/shell/StringIds.h" // the messages: kTextReadFailed, kTextUpdateFailed, ...

#include <QString>

class QWidget;
struct SDataFailure;
struct SEditConflicts;

// The box's text: the message and "Tabelle: " + table joined without a blank (the messages bring their
// own separator, or none); the message alone when the table is empty.
QString TableErrorText(unsigned textId, const QString& table);

// Shows the box modally over parent (may be null). table may carry a read
// group, as in "Haftpflicht Teil 2".
void ShowTableError(QWidget* parent, unsigned textId, const QString& table);
// The read failure: ShowTableError with kTextReadFailed.
void ShowReadError(QWidget* parent, const QString& table);

// The same with the table that a service names for its failed call (kalvor/data/DataFailure.h).
void ShowTableError(QWidget* parent, unsigned textId, const SDataFailure& failure);
void ShowReadError(QWidget* parent, const SDataFailure& failure);

// The fields of a save that another workstation had changed meanwhile, so that this user's values in them
// were not stored: a warning "konfliktBox" with SEditConflicts::Message(), OK only. Nothing when there is
// no conflict. The window shows the stored values of those fields again.
void ShowEditConflicts(QWidget* parent, const SEditConflicts& conflicts);
