#pragma once
// The range a date field of a contract dialog accepts, checked when the dialog takes its fields: a date
// outside it fails like a text that is no date, with its own message. An empty field (a null date) passes.
#include "platform/OleDateTime.h"

class CDataExchange;
class CDateField;

void DDV_DatumBereich(CDataExchange& dx, CDateField* field, const COleDateTime& value, const COleDateTime& from,
                      const COleDateTime& to);
