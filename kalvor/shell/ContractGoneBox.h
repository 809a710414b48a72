#pragma once
// The message of a save that found its contract deleted at another workstation. A customer is deleted
// together with his contracts, so the save looks for the customer too: when he is gone, the user learns
// that in one sentence and every window of the customer closes (the application event
// KundeAnderswoGeloescht), instead of each of his dialogs saying only that a contract went.
class QWidget;

// Tells the user on parent that the contract of customer kdId is gone, or that the customer is (kdId < 1:
// no customer is looked for). Called once the save's transaction has ended: the box waits for the user.
// Whether the customer is gone.
bool TellContractGone(QWidget* parent, int kdId);
