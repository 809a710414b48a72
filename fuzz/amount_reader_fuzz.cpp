// Arbitrary bytes into the reader of typed German amounts, and arbitrary doubles into the formatter.
// Built by scripts/fuzz with clang's libFuzzer; also linked as a plain program.
//
// An amount the reader takes lies inside the range of amounts; what the formatter shows of it reads back
// as the same cents and shows the same text again, and the cents show the same text too. A whole number
// it takes reads back unchanged from its text. Any double the formatter is given comes out as nothing
// (outside the range) or as a text that reads back as its amount rounded to cents.
#include "fuzz/FuzzSupport.h"
#include "platform/Amount.h"
#include "platform/TextFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void CheckShown(double value, const std::string& shown)
{
    double again = 0;
    Must(ReadAmount(shown, &again) == EAmountRead::Ok);
    Must(FormatAmount(again) == shown);
    Must(again == Round2(value));
    long long cents = 0;
    Must(AmountToCents(value, &cents));
    long long back = 0;
    Must(AmountToCents(again, &back) && back == cents);
    Must(FormatCents(cents) == shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    double value = 0;
    if (ReadAmount(text, &value) == EAmountRead::Ok) {
        Must(std::isfinite(value) && std::fabs(value) < kAmountLimit);
        const std::string shown = FormatAmount(value);
        Must(!shown.empty());
        CheckShown(value, shown);
        for (int decimals = 0; decimals <= 6; ++decimals) {
            double read = 0;
            const std::string other = FormatAmount(value, decimals);
            Must(other.empty() || ReadAmount(other, &read) == EAmountRead::Ok);
        }
    }

    long long whole = 0;
    if (ReadWholeNumber(text, &whole) == EAmountRead::Ok) {
        Must(whole > -static_cast<long long>(kAmountLimit) && whole < static_cast<long long>(kAmountLimit));
        long long again = 0;
        Must(ReadWholeNumber(FormatAmount(static_cast<double>(whole), 0), &again) == EAmountRead::Ok);
        Must(again == whole);
    }

    // The same bytes as a double, as a computation or the database might hand one over.
    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        const std::string shown = FormatAmount(raw);
        long long cents = 0;
        Must(shown.empty() != AmountToCents(raw, &cents));
        if (!shown.empty())
            CheckShown(raw, shown);
    }
    return 0;
}
