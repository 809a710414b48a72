#pragma once
// Registers what the customer side adds to the main frame: the customer document kind and the
// windows its commands open. The program calls it once before the start.
void RegisterCustomerParts();
