#pragma once
// The services' tests run on the second rung of the fixture ladder: theDatabase on a prepared database of
// either engine with a user logged in, failed writes recorded instead of shown. Rows are prepared and
// checked through raw, never through the service under test.
#include "fixtures/LoggedInTest.h"

#include <string>

namespace datatest {

using kvtest::Describe;

// A key as the text of a statement or of an expected value.
inline std::string S(long value)
{
    return std::to_string(value);
}

// The error boxes shown since the test began or since the last ClearBoxes.
inline std::size_t BoxesShown()
{
    return kvtest::RecordedBoxes().size();
}
inline void ClearBoxes()
{
    kvtest::RecordedBoxes().clear();
}

} // namespace datatest
