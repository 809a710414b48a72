#pragma once
// The message of a save that found its customer deleted at another workstation, for the dialogs of every
// part of the program that write rows of a customer.
class QWidget;

// Tells the user over parent, in the warning box "kundeGeloeschtBox", that another workstation deleted
// customer kdId, and closes his window (the application event KundeAnderswoGeloescht) without a box of its
// own and without its pages saving anything more. Called once the save's transaction has ended: the box
// waits for the user. A dialog that ends because of it ends afterwards, so that the window's close counts
// it as running.
void TellCustomerGone(QWidget* parent, int kdId);
