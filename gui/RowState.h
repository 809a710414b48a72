#pragma once
// The state of a page or dialog that edits one table row: it decides whether its save inserts or updates.

constexpr int kRowStateNew = 2561;      // no row yet: the save inserts and reads the new key back
constexpr int kRowStateExisting = 2562; // the row exists: the save updates it by its key
