#pragma once
// What the address list and the phone book open of other windows: the address dialog of a person, and
// the company delete. Each goes through one function here, so that what is behind it can be exchanged in
// one place (the company dialog itself is reached through the window registry).

namespace customers {

// Runs the address dialog of person pid (-1: a new private address) modally without parent window;
// 1 after "OK", else 0.
int RunAdressdatenDlg(int pid);

// Deletes company fid with its address id and what refers to them, as the company dialog does; 0 when
// done, else the failure's code, which has been shown.
short DeleteFirma(int fid, int id);

} // namespace customers
