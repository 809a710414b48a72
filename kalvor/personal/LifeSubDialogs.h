#pragma once
// The two windows that the life dialog opens for its contract besides the co-insured person: the riders
// (table ZusatzVers) and the fund portfolio (table Portfolios). Each keeps its own rows; the riders give
// back their total premium, which the life dialog adds to its own.
#include <string>

struct SLifeSubDialogRequest {
    int vtId = -1;
    int kdId = -1; // the contract's customer
    std::string kundennr{};
    std::string versnummer{};
    // Out of the riders: their total premium after "OK" (as stored), 0 after "Löschen".
    double beitrag = 0.0;
};

enum class ELifeSubDialogResult {
    Cancelled, // nothing stored or deleted: the life dialog keeps its figure
    Saved,     // stored; beitrag is the riders' total
    Deleted,   // the row is gone; beitrag is 0
};

// Runs the riders of the request's contract modally.
ELifeSubDialogResult RunZusatzVersicherungen(SLifeSubDialogRequest& request);
// Runs the fund portfolio of the request's contract modally (it stores each change at once).
void RunPortfolio(const SLifeSubDialogRequest& request);
