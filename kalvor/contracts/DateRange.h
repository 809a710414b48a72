#pragma once
// The range of days a date field of the contract dialogs accepts. The check runs when the dialog takes
// its fields and only on a date the user changed: a date stored on purpose outside the range (the day
// a "Löschen" writes) must not block the next save of the same row.
#include "platform/OleDateTime.h"

class CDataExchange;
class CDateField;

struct SDateRange {
    COleDateTime first;
    COleDateTime last;
};

// From the first day to today.
SDateRange UpToToday(int year, int month, int day);

// While taking: fails the pass with a German message when date is a date other than shown that lies
// outside the range (the day counts, not the time). An empty field always passes.
void CheckDateRange(CDataExchange& dx, CDateField* field, const COleDateTime& date, const COleDateTime& shown,
                    const SDateRange& range);
