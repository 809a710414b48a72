#pragma once
// The natural-hazard add-on of a household-contents or residential-building contract: not a line of its
// own, but an additional application that the two property dialogs open for their contract. It keeps its
// own row (table Elementar); what it gives back is its net premium, which the opener adds to its total.
#include "kalvor/data/DataFailure.h"

#include <string>

struct SElementarschadenRequest {
    int vtId = -1;
    int kdId = -1; // the contract's customer: a save that finds him deleted says so
    std::string kundennr{};
    std::string versnummer{};
    std::string grundstueck{}; // the property, passed by the residential-building dialog
    // Out: the add-on's net premium after "OK" (as stored), 0 after "Löschen".
    double beitrag = 0.0;
};

enum class EElementarschadenResult {
    Cancelled, // nothing stored or deleted: the opener keeps its figure
    Saved,     // the row is stored; beitrag is its premium
    Deleted,   // the row is gone; beitrag is 0
};

// Runs the add-on modally for the request's contract.
EElementarschadenResult RunElementarschaden(SElementarschadenRequest& request);

// The premium stored in contract vtId's add-on row (0 without a row or premium): the openers count it in
// their total from the start, so that a recomputation after reopening keeps it. False when it could not be
// read (the premium is then left alone; *failure names the table for the box).
bool ReadElementarschadenBeitrag(int vtId, double* beitrag, SDataFailure* failure);
