#include "kalvor/customers/CustomerKey.h"

#include "kalvor/customers/CustomerNumbers.h"
#include "platform/HexDigits.h"

#include <cctype>
#include <string>

namespace {

constexpr char kEscape = '\\';
constexpr const char* kKeyCharacters = "\\|#%?*<>/";
constexpr const char* kHexDigits = "0123456789ABCDEF";

bool IsKeyCharacter(char c)
{
    for (const char* p = kKeyCharacters; *p; ++p)
        if (*p == c)
            return true;
    return false;
}

std::string Escape(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        if (IsKeyCharacter(c)) {
            const auto byte = static_cast<unsigned char>(c);
            out += kEscape;
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only what Escape writes is read as an escape; any other backslash is the name's own.
        if (text[i] == kEscape && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            const char c = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            if (IsKeyCharacter(c)) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// An optional sign and digits from pos on; pos ends behind them.
void SkipNumber(const std::string& text, size_t& pos)
{
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
        ++pos;
}

// Whether text is the part of a key after "%": AgId "?" AnId "*" pid, then ">" (and whatever a path
// adds behind the key) or the end. Names never look like this once escaped; in a key built without
// escaping, a "%" of a name is followed by more than numbers.
bool IsIdTail(const std::string& text)
{
    size_t pos = 0;
    SkipNumber(text, pos);
    if (pos >= text.size() || text[pos] != '?')
        return false;
    SkipNumber(text, ++pos);
    if (pos >= text.size() || text[pos] != '*')
        return false;
    SkipNumber(text, ++pos);
    return pos == text.size() || text[pos] == '>';
}

// The field before the first sep, and text becomes the part after it; without sep the field is empty
// and text stays.
std::string TakeField(std::string& text, char sep)
{
    const size_t at = text.find(sep);
    if (at == std::string::npos)
        return std::string();
    std::string field = text.substr(0, at);
    text.erase(0, at + 1);
    return field;
}

} // namespace

CString BuildCustomerKey(int kdId, const CString& vorname, const CString& nachname, int agId, int anId, int pid)
{
    return BuildCustomerKey(kdId, vorname, nachname) + "%" + std::to_string(agId).c_str() + "?" +
           std::to_string(anId).c_str() + "*" + std::to_string(pid).c_str() + ">";
}

CString BuildCustomerKey(int kdId, const CString& vorname, const CString& nachname)
{
    return CString("<" + std::to_string(kdId) + "|" + Escape(vorname.Str()) + "#" + Escape(nachname.Str()));
}

CustomerKey ParseCustomerKey(const CString& path)
{
    CustomerKey key;
    std::string text = path.Str();
    if (const size_t start = text.find('<'); start != std::string::npos)
        text.erase(0, start + 1);

    // KdId holds no name, so its "|" is the first one whatever the names hold.
    key.kdIdText = CString(TakeField(text, '|'));
    key.kdId = LeadingInteger(key.kdIdText);

    std::string names = text;
    const size_t percent = text.rfind('%');
    if (percent != std::string::npos && IsIdTail(text.substr(percent + 1))) {
        key.hasIds = true;
        names = text.substr(0, percent);
        std::string tail = text.substr(percent + 1);
        key.agId = LeadingInteger(CString(TakeField(tail, '?')));
        key.anId = LeadingInteger(CString(TakeField(tail, '*')));
        key.pid = LeadingInteger(CString(tail.substr(0, tail.find('>'))));
    } else if (const size_t close = names.rfind('>'); close != std::string::npos) {
        names.erase(close);
    }

    if (const size_t hash = names.find('#'); hash != std::string::npos) {
        key.vorname = CString(Unescape(names.substr(0, hash)));
        key.nachname = CString(Unescape(names.substr(hash + 1)));
    } else if (key.hasIds) {
        key.nachname = CString(Unescape(names));
    }
    return key;
}

CString CustomerKeyTitle(const CustomerKey& key)
{
    return key.nachname + ", " + key.vorname;
}
