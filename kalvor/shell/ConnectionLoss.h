#pragma once
// The lost database connection as the user meets it. When theDatabase finds its link to the server gone
// (the server stopped, the network dropped it), one box says so once the call that found it has
// returned: it names the server as the program reaches it (host and port of the data source, or the
// data source alone) and the driver's text, and offers "Erneut verbinden" or "Kalvor beenden".
// Reconnecting uses the connection values of the login; when it fails, the box comes again with the
// driver's new text. After a successful reconnect the program first restores what its session needs on
// the server (SetReconnectRestore); then the application event Wiederverbunden tells the open windows to
// read again. Until then the per-table boxes of failed reads and writes stay away, and the
// windows keep what they show.
//
// Ending the program leaves the event loop at once, without closing the windows one by one: a customer
// window would try to save, which cannot work without the connection, and refuse to close.
//
// Object names: the box "verbindungVerlorenBox", its buttons "erneutVerbinden" and "beenden".
#include <QString>

#include <functional>

class CSQLErrorInfo;

// Makes a lost link show the box. Called once the application object exists.
void InstallConnectionLossBox();

// Whether the connection is lost and not yet back: windows keep what they show instead of showing a
// failed read as empty.
bool ConnectionLost();

// The box's text: after a loss (reconnectFailed false) or after a reconnect that failed.
QString ConnectionLossText(const CSQLErrorInfo& record, bool reconnectFailed);

// What a successful reconnect restores before anything reads again (the session's row, the user's
// views). Null: nothing.
void SetReconnectRestore(std::function<void()> restore);

// How "Kalvor beenden" ends the program; by default it leaves the application's event loops. Null
// restores the default.
void SetConnectionLossEnd(std::function<void()> end);
