#pragma once
// Registers the contracts page of the customer window and the detail dialogs of the property and
// liability lines. The program calls it once before the start.
void RegisterContractParts();
