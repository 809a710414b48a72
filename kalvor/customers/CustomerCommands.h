#pragma once
// Registers what the customer side adds to the main frame: the customer document kind and the
// windows its commands open. The program calls it once before the start.
void RegisterCustomerParts();

// The part of it that fills the customer window's registered pages: the contract list on the tab
// "Verträge" until the contracts part registers its own page after it.
void RegisterCustomerPages();
