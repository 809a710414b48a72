#pragma once
// Terms are typed as free text ("3 Jahre") and stored as the whole number they begin with.
#include "kalvor/domain/Provision.h"

#include <optional>
#include <string>

// The integer that text begins with, as the commission reckons with it (LaufzeitZahl: after blanks, with
// an optional sign, clamped to the range of int): "3 Jahre" 3, "abc" 0. No value for a text of blanks only,
// which is stored as NULL.
inline std::optional<long> LeadingInteger(const std::string& text)
{
    if (text.find_first_not_of(" \t\n\v\f\r") == std::string::npos)
        return std::nullopt;
    return LaufzeitZahl(text);
}
