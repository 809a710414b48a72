/*
 * Puts integers, doubles and texts into message bytes and takes them out again, converting texts
 * between UTF-8 and code page 1252 through one table. Writing appends to m_stored and ignores the
 * limits. Reading moves m_position through the caller's bytes, and each read asks Need before it
 * touches them. A text goes through ReadLength first, then the text limit, then Need for its
 * characters. Fields carry no type or name, so both sides must handle them in the same order.
 */
#include "dblib/SocketMessage.h"

#include <array>
#include <bit>
#include <limits>

namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the code page defines none. Every other byte is the
// character of the same number (ASCII and Latin-1).
constexpr std::array<char32_t, 32> kHighBlock = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// A character outside the two direct ranges is searched in the table, and its index gives the
// byte: U+20AC stands at index 0 and becomes 0x80, U+0178 at index 31 becomes 0x9F.
char ToCp1252Byte(char32_t ch)
{
    // 0x80..0x9F are control characters in Unicode, not the code page's letters: no form.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<char>(ch);
    for (std::size_t i = 0; i < kHighBlock.size(); ++i)
        if (kHighBlock[i] == ch && ch != 0)
            return static_cast<char>(0x80 + i);
    return '?';
}

// Three bytes are the longest form needed, because ToUtf8 passes only byte values and entries of
// kHighBlock, all below 0x10000. U+20AC becomes E2 82 AC.
void AppendUtf8Bytes(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// Decodes one UTF-8 character at text[i]; returns its byte count, 0 when the bytes there are not
// well-formed (overlong forms, surrogates, values past U+10FFFF, cut sequences).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& ch)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t count = 0;
    // These bounds apply to the second byte only; later bytes range over 0x80 to 0xBF. Four lead
    // bytes narrow them: E0 and F0 raise the lower bound against overlong forms, ED lowers the
    // upper one to keep surrogates out, and F4 lowers it to stop at U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        ch = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        ch = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        ch = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The caller keeps i below the size, so this subtraction cannot wrap, and no byte past the end
    // is read below.
    if (text.size() - i < count)
        return 0;
    for (std::size_t k = 1; k < count; ++k) {
        const unsigned char c = byte(i + k);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return 0;
        ch = (ch << 6) | (c & 0x3F);
    }
    return count;
}

// Appends the lowest byte first: 300 in 2 bytes gives 2C 01. At most 4 bytes may be asked for,
// since a larger shift would exceed the width of value.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

} // namespace

namespace Cp1252 {

std::string FromUtf8(std::string_view utf8)
{
    std::string out;
    // One character of 1 to 4 bytes becomes one byte, so the result never outgrows the input.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t ch = 0;
        const std::size_t count = DecodeUtf8(utf8, i, ch);
        // Only one byte is skipped, so that decoding can pick up at the next valid character. A
        // cut sequence E2 82 at the end therefore gives two question marks.
        if (count == 0) {
            out += '?';
            ++i;
        } else {
            out += ToCp1252Byte(ch);
            i += count;
        }
    }
    return out;
}

std::string ToUtf8(std::string_view cp1252)
{
    std::string out;
    // Only a lower bound: a byte from 0x80 up grows to two or three bytes, unless it is undefined.
    out.reserve(cp1252.size());
    for (const char c : cp1252) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F) {
            const char32_t ch = kHighBlock[byte - 0x80];
            AppendUtf8Bytes(out, ch != 0 ? ch : U'?');
        } else {
            AppendUtf8Bytes(out, byte);
        }
    }
    return out;
}

} // namespace Cp1252

CArchive::CArchive() : m_loading(false) {}

CArchive::CArchive(const void* data, std::size_t size) : CArchive(data, size, Limits{}) {}

CArchive::CArchive(const void* data, std::size_t size, Limits limits)
    : m_loading(true), m_data(static_cast<const unsigned char*>(data)), m_size(size), m_limits(limits)
{
}

// Does not move m_position; the caller does so after reading. Both comparisons subtract instead of
// adding, so a huge count cannot wrap around. With the default bound of 16384 and 16380 bytes
// read, asking for 8 gives Bad, as 16380 is above 16376, even if those bytes have not arrived.
bool CArchive::Need(std::size_t count)
{
    if (m_state != State::Ok)
        return false;
    // The bound comes first: a message that cannot fit is bad however much of it has arrived.
    if (count > m_limits.maxMessageBytes || m_position > m_limits.maxMessageBytes - count) {
        m_state = State::Bad;
        return false;
    }
    if (count > m_size - m_position) {
        m_state = State::NeedMore;
        return false;
    }
    return true;
}

CArchive& CArchive::operator<<(std::int32_t value)
{
    PutLittleEndian(m_stored, static_cast<std::uint32_t>(value), 4);
    return *this;
}

CArchive& CArchive::operator<<(double value)
{
    static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559);
    // Splitting the bit pattern by shifts, low half first, gives the same bytes whatever the byte
    // order of the machine.
    const auto raw = std::bit_cast<std::uint64_t>(value);
    PutLittleEndian(m_stored, static_cast<std::uint32_t>(raw), 4);
    PutLittleEndian(m_stored, static_cast<std::uint32_t>(raw >> 32), 4);
    return *this;
}

CArchive& CArchive::operator<<(const CString& text)
{
    // The prefix counts the converted bytes, so the conversion must come first: a lone euro sign
    // has 3 bytes in UTF-8 but is stored as 01 80.
    const std::string bytes = Cp1252::FromUtf8(text.Str());
    const std::size_t length = bytes.size();
    if (length < 0xFF) {
        m_stored += static_cast<char>(length);
    } else if (length <= 0xFFFD) {
        // A length of 300 is written FF 2C 01. The form stops at 0xFFFD because ReadLength refuses
        // 0xFFFE and takes 0xFFFF as the sign that 4 more bytes follow.
        m_stored += '\xFF';
        PutLittleEndian(m_stored, static_cast<std::uint32_t>(length), 2);
    } else {
        m_stored += "\xFF\xFF\xFF";
        PutLittleEndian(m_stored, static_cast<std::uint32_t>(length), 4);
    }
    m_stored += bytes;
    return *this;
}

CArchive& CArchive::operator>>(std::int32_t& value)
{
    // Cleared before the check, so that a failed read leaves 0 and not the caller's old value.
    value = 0;
    if (!Need(4))
        return *this;
    std::uint32_t raw = 0;
    for (int k = 3; k >= 0; --k)
        raw = (raw << 8) | m_data[m_position + k];
    m_position += 4;
    value = static_cast<std::int32_t>(raw);
    return *this;
}

CArchive& CArchive::operator>>(double& value)
{
    value = 0;
    if (!Need(8))
        return *this;
    std::uint64_t raw = 0;
    for (int k = 7; k >= 0; --k)
        raw = (raw << 8) | m_data[m_position + k];
    m_position += 8;
    value = std::bit_cast<double>(raw);
    return *this;
}

// Reads the prefix in up to three steps, each with its own Need, as the bytes may end between
// them. On failure the position stays behind the parts already read and length may hold a partial
// value, so the caller must not use it.
bool CArchive::ReadLength(std::size_t& length)
{
    if (!Need(1))
        return false;
    length = m_data[m_position++];
    if (length < 0xFF)
        return true;
    if (!Need(2))
        return false;
    length = m_data[m_position] | (m_data[m_position + 1] << 8);
    m_position += 2;
    if (length == 0xFFFE) {
        // Reserved in this form and written by no program of the system.
        m_state = State::Bad;
        return false;
    }
    if (length < 0xFFFF)
        return true;
    if (!Need(4))
        return false;
    std::uint32_t raw = 0;
    for (int k = 3; k >= 0; --k)
        raw = (raw << 8) | m_data[m_position + k];
    m_position += 4;
    length = raw;
    return true;
}

CArchive& CArchive::operator>>(CString& text)
{
    text.Empty();
    std::size_t length = 0;
    if (!ReadLength(length))
        return *this;
    // Checked before Need, so that a declared length of 5000 is Bad under the default limit
    // instead of making the reader wait for more data. The limit counts code page bytes; the UTF-8
    // text may be longer.
    if (length > m_limits.maxTextBytes) {
        m_state = State::Bad;
        return *this;
    }
    if (!Need(length))
        return *this;
    text = CString(Cp1252::ToUtf8(
        std::string_view(reinterpret_cast<const char*>(m_data + m_position), length)));
    m_position += length;
    return *this;
}

CSocketMessage::~CSocketMessage() = default;
