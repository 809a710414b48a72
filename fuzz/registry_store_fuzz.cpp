// Arbitrary bytes as a registry store file, and one value to set in it. Built by scripts/fuzz with clang's
// libFuzzer; also linked as a plain program.
//
// A text that is refused names its line and leaves no content. A text that is taken must be written so that
// it reads again as the same keys and values and is written again byte for byte the same; a value set in it
// (any bytes in name and text) must read back as it was set, with every other value unchanged.
#include "fuzz/FuzzSupport.h"
#include "platform/RegistryStore.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool Same(const RegistryContent& a, const RegistryContent& b)
{
    if (a.Keys().size() != b.Keys().size())
        return false;
    for (std::size_t k = 0; k < a.Keys().size(); ++k) {
        const RegistryContent::Key& x = a.Keys()[k];
        const RegistryContent::Key& y = b.Keys()[k];
        if (x.path != y.path || x.values != y.values)
            return false;
    }
    return true;
}

// Takes the text again after writing it: the same content, and the same text once more.
void RoundTrip(const RegistryContent& content)
{
    const std::string text = content.Serialize();
    RegistryContent again;
    std::string error;
    Must(again.Parse(text, error));
    Must(Same(content, again));
    Must(again.Serialize() == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string keyPath = input.ConsumeRandomLengthString(64);
    const std::string name = input.ConsumeRandomLengthString(64);
    const bool number = input.ConsumeBool();
    const RegistryValue value = number ? RegistryValue::Number(input.ConsumeIntegral<std::uint32_t>())
                                       : RegistryValue::String(input.ConsumeRandomLengthString(256));
    const std::string text = input.ConsumeRemainingBytesAsString();

    RegistryContent content;
    std::string error;
    if (!content.Parse(text, error)) {
        Must(error.rfind("Zeile ", 0) == 0 && content.Keys().empty());
        return 0;
    }
    Must(error.empty());
    RoundTrip(content);

    RegistryContent changed;
    Must(changed.Parse(text, error));
    changed.Set(keyPath, name, value);
    RoundTrip(changed);
    const RegistryValue* found = changed.Find(keyPath, name);
    Must(found && *found == value);
    // Every other value as it was.
    for (const RegistryContent::Key& key : content.Keys()) {
        for (const auto& [valueName, old] : key.values) {
            if (content.Find(keyPath, name) != &old)
                Must(changed.Find(key.path, valueName) && *changed.Find(key.path, valueName) == old);
        }
    }
    return 0;
}
