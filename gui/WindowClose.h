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
// The loop levels come from a watch over every modal dialog's show, which the library installs when the
// application is made.
#include <functional>

class QObject;
class QWidget;

// Ends the modal dialogs that stand on window and calls close once they and their callers have returned;
// nothing happens when context is destroyed first. A window already closing this way is not asked again.
void CloseAfterItsDialogs(QWidget* window, QObject* context, std::function<void()> close);

// Whether window waits for such a close.
bool IsClosingAfterItsDialogs(const QWidget* window);
