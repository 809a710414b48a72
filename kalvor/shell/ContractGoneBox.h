#pragma once
// The message of a save that found its contract deleted at another workstation. A customer is deleted
// together with his contracts, so the save looks for the customer too: when he is gone, the user learns
// that in one sentence and every window of the customer closes (the application event
// KundeAnderswoGeloescht), instead of each of his dialogs saying only that a contract went.
//
// The dialogs of a contract run one above the other (a dialog of a line dialog, the line dialog, the
// contract editor), and each that saves may find the contract gone: the user is told once, by whichever
// finds it first, and not again while a dialog that ran then still runs.
class QWidget;

// Tells the user on parent that contract vtId of customer kdId is gone, or that the customer is (kdId < 1:
// no customer is looked for). Called once the save's transaction has ended: the box waits for the user.
// Whether the customer is gone (as found when the user was told, for a repeat).
bool TellContractGone(QWidget* parent, int kdId, int vtId);
