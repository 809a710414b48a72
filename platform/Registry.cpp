/*
 * Translates single-value calls into operations on a registry store. Each call picks the store by
 * root key, joins the section to the key from SetKey, and turns failure into a fallback result
 * plus m_nError. SetKey has to come first, because the initial root names no store. The flag
 * survives later successes until TakeError clears it, so one check can cover several calls.
 */
#include "platform/Registry.h"

#include "platform/RegistryStore.h"

#include <cstring>
#include <optional>

namespace {

constexpr const char* kNotSet = "(not set)";
constexpr std::size_t kNumberBuffer = 4;
constexpr std::size_t kTextBuffer = 1024;

// Empty for a root without a scope; the callers then fail without a store message.
std::optional<RegistryStore> StoreOf(HKEY root)
{
    switch (root) {
    case HKEY_LOCAL_MACHINE:
        return RegistryStore::ForScope(RegistryScope::Machine);
    case HKEY_CURRENT_USER:
        return RegistryStore::ForScope(RegistryScope::User);
    default:
        return std::nullopt;
    }
}

} // namespace

CRegistry::CRegistry(Texts texts) : m_texts(texts) {}

CRegistry::~CRegistry() = default;

void CRegistry::SetKey(HKEY rootKey, const CString& keyPath)
{
    m_strComputer.Empty();
    m_hRootKey = rootKey;
    std::string path = keyPath.Str();
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    m_strKey = CString(std::move(path));
}

// With the key "a\b", both "c" and "\c" give "a\b\c". An empty section gives "a\b\", whose last
// separator the store ignores, so it names the object's own key.
CString CRegistry::FullKey(const CString& section) const
{
    if (!section.IsEmpty() && section.Str().front() == '\\')
        return m_strKey + section;
    return m_strKey + "\\" + section;
}

int CRegistry::ReadNumber(const CString& section, const CString& name)
{
    const auto store = StoreOf(m_hRootKey);
    RegistryValue value;
    if (store) {
        const StoreResult result = store->Read(FullKey(section).Str(), name.Str(), value);
        if (result.Ok()) {
            const std::string data = value.Data();
            // A text's data includes its zero byte: "abc" is 4 bytes and passes, "abcd" does not.
            // Shorter data leaves the upper bytes 0, so "ab" reads as 97 + 98 * 256 = 25185.
            if (data.size() <= kNumberBuffer) {
                unsigned char buffer[kNumberBuffer] = {};
                std::memcpy(buffer, data.data(), data.size());
                // Lowest byte first, the order RegistryValue::Data writes. The top byte is made
                // unsigned before its shift to keep it out of int's sign bit.
                const std::uint32_t number = buffer[0] | (buffer[1] << 8) | (buffer[2] << 16)
                    | (static_cast<std::uint32_t>(buffer[3]) << 24);
                return static_cast<int>(number);
            }
        } else {
            NoteProblem(result);
        }
    }
    // A stored -1 returns the same number; only the flag tells the two apart.
    m_nError = 1;
    return -1;
}

CString CRegistry::ReadString(const CString& section, const CString& name)
{
    const auto store = StoreOf(m_hRootKey);
    RegistryValue value;
    if (store) {
        const StoreResult result = store->Read(FullKey(section).Str(), name.Str(), value);
        if (result.Ok()) {
            const std::string data = value.Data();
            if (data.size() <= kTextBuffer) {
                CString text(data.c_str()); // up to the first zero byte
                if (m_texts == Texts::NotSetMarker && text == kNotSet)
                    return CString();
                return text;
            }
        } else {
            NoteProblem(result);
        }
    }
    m_nError = 1;
    return CString("\xFF");
}

void CRegistry::WriteNumber(const CString& section, const CString& name, int value)
{
    const auto store = StoreOf(m_hRootKey);
    if (store) {
        const StoreResult result =
            store->Write(FullKey(section).Str(), name.Str(), RegistryValue::Number(static_cast<std::uint32_t>(value)));
        if (result.Ok())
            return;
        NoteProblem(result);
    }
    m_nError = 1;
}

void CRegistry::WriteString(const CString& section, const CString& name, const CString& text)
{
    const auto store = StoreOf(m_hRootKey);
    if (store) {
        const bool marked = m_texts == Texts::NotSetMarker && text.IsEmpty();
        const char* data = marked ? kNotSet : text.GetString(); // up to the first zero byte
        const StoreResult result = store->Write(FullKey(section).Str(), name.Str(), RegistryValue::String(data));
        if (result.Ok())
            return;
        NoteProblem(result);
    }
    m_nError = 1;
}

void CRegistry::DeleteKey(const CString& name)
{
    const auto store = StoreOf(m_hRootKey);
    if (store) {
        // An empty name deletes this object's own key, provided nothing lies below it.
        const StoreResult result = store->DeleteKey(FullKey(name).Str());
        if (result.Ok())
            return;
        NoteProblem(result);
    }
    m_nError = 1;
}

int CRegistry::HasSubkeys(const CString& name)
{
    const auto store = StoreOf(m_hRootKey);
    RegistryContent content;
    if (store) {
        const StoreResult result = store->Load(content);
        const std::string key = FullKey(name).Str();
        // A key may exist only as part of a longer path: with just "a\b\c" stored, HasKey is false
        // for "a\b" but HasSubkeys is true, so the answer is 1.
        if (result.Ok() && (content.HasKey(key) || content.HasSubkeys(key)))
            return content.HasSubkeys(key) ? 1 : 0;
        // Also reached when the load succeeded but the key is missing; the message is then empty
        // and nothing is noted.
        NoteProblem(result);
    }
    m_nError = 1;
    return -1;
}

void CRegistry::NoteProblem(const StoreResult& result)
{
    if (result.message.empty())
        return;
    // Text and both flags change together, so they describe the same report; a later success does
    // not clear them.
    m_strStoreProblem = CString(result.message);
    m_bStoreRefused = result.status == StoreStatus::Refused;
    m_bStoreDamaged = result.status == StoreStatus::Damaged;
}

int CRegistry::TakeError()
{
    const int error = m_nError;
    m_nError = 0;
    return error;
}
