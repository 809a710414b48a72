#pragma once
// Closing a window that another workstation took the ground from (its customer deleted) while dialogs of
// it may still run. A modal dialog runs in an event loop of its own, nested in the handler that opened it:
// a close that ran in that loop would destroy pages and dialogs whose member functions are still on the
// stack below it (a stack dialog parented to a page, the page of the handler itself).
//
// So the close waits for them. The modal dialogs that stand on the window end first, innermost first, each
// returning to its caller as after "Abbrechen" (a message box as after Escape). A dialog stands on the
// window when the window is among its parents, and so does every modal dialog nested inside one of those
// (a line dialog without a parent that the contract editor opens). A dialog or box that a caller opens for
// the window while the close is under way is ended the same way as soon as its loop runs: the callers
// unwind without asking the user anything. The close itself runs only once control is back in the event
// loop that ran when the window's outermost dialog was opened, so no handler of the window is under way.
//
// A dialog counts as running from its exec() to its return, whether it is visible or not: one that hid
// itself and then tells of the deletion (its handler still on the stack, a box or a wait after it) holds
// the close back like a visible one. A dialog is ended only once its own loop runs: one whose
// initialisation opens a box is ended after that box has returned and its exec() has begun, never while
// the box's loop runs in its place (ended then, its exec() would start after the end and never return).
// A dialog given over to its user (KeepForItsUser: the lost connection's box, whose answer decides
// whether the program goes on) is never ended by a close: its buttons stay, and the close waits for it.
//
// The loop levels come from a watch over every modal dialog's show. Every program with windows starts it
// once its application object exists, before its first dialog: a dialog shown before the watch runs is
// unknown to every close.
#include <functional>

class QDialog;
class QObject;
class QWidget;

// Starts the watch of the modal dialogs; a second call does nothing.
void StartWindowCloseWatch();

// Ends the modal dialogs that stand on window and calls close once they and their callers have returned;
// nothing happens when context is destroyed first. A window already closing this way is not asked again.
void CloseAfterItsDialogs(QWidget* window, QObject* context, std::function<void()> close);

// Whether window waits for such a close.
bool IsClosingAfterItsDialogs(const QWidget* window);

// No close ends dialog: only its user answers it.
void KeepForItsUser(QDialog* dialog);
