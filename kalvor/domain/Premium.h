#pragma once
// The premium of a contract as the office reckons it.
#include <string>

// The gross premium times the payments a year of the payment kind ("1/1", "1/2", "1/4", "1/12"), rounded to
// cents; 0 for a kind the list does not know.
double Jahresbeitrag(double brutto, const std::string& zahlungsart);
