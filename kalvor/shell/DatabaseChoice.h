#pragma once
// The start's choice of the database: from the settings Remote\Enable, Common\AskMode and Common\MainDb,
// and where they say so from the user's answers in CDatenbankWahlDlg and CVerbindenDlg, it sets the
// connection values (data source, user, password and g_bNetworkMode) that the login connects with.
//
//   Enable != 0, AskMode 0            the user chooses; local counts as AskMode 1, network as AskMode 2
//   Enable != 0, AskMode 2, MainDb 0  the field copy "KALV_LOCAL" with the Remote user and password
//   Enable != 0, AskMode 2, MainDb 1  CVerbindenDlg writes "KALV_REMOTE"; the master with the Remote user
//                                     and password, or the local database when the user picks it there
//   otherwise                         the local data source of the Database settings, network mode 0
//
// "Otherwise" includes the settings no program writes (Enable 0 with AskMode 0 or 2, AskMode outside 0
// to 2): an office expects the program to start, and the local database is the one that needs nothing
// from the network.
class QWidget;

// False when the user ended the start in one of the dialogs; the connection values are then unchanged.
bool ChooseDatabase(QWidget* parent = nullptr);
