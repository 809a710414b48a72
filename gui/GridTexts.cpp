#include "gui/GridTexts.h"

#include <cstring>
#include <new>
#include <vector>

void CGridTexts::Resize(size_t cells)
{
    for (size_t cell = cells; cell < m_refs.size(); ++cell)
        Forget(m_refs[cell]);
    m_refs.resize(cells);
}

void CGridTexts::Reshape(size_t rows, size_t fromCols, size_t toCols)
{
    const size_t keep = std::min(fromCols, toCols);
    flexgrid::GridArray<Ref> refs(rows * toCols);
    for (size_t row = 0; row < rows; ++row) {
        for (size_t col = 0; col < keep; ++col)
            refs[row * toCols + col] = m_refs[row * fromCols + col];
        for (size_t col = keep; col < fromCols; ++col)
            Forget(m_refs[row * fromCols + col]);
    }
    m_refs.swap(refs);
}

void CGridTexts::Place(Ref& ref, size_t offset, size_t length, bool wide)
{
    // A store that large cannot be had: as when its memory runs out.
    if (offset > Ref::kMaxOffset)
        throw std::bad_alloc();
    ref = Ref(offset, length, wide);
    if (length >= Ref::kLongText)
        m_longLengths[ref.Place()] = length;
    (wide ? m_liveWide : m_liveLatin1) += length;
}

void CGridTexts::Forget(Ref& ref)
{
    const size_t length = LengthOf(ref);
    if (length >= Ref::kLongText)
        m_longLengths.erase(ref.Place());
    (ref.Wide() ? m_liveWide : m_liveLatin1) -= length;
    ref = Ref();
}

void CGridTexts::MakeRoom(bool wide, size_t n)
{
    // Left over: what was written and replaced since the last packing.
    const size_t live = wide ? m_liveWide : m_liveLatin1;
    const size_t leftOver = (wide ? m_wide.size() : m_latin1.size()) - live;
    if (leftOver > live + n && leftOver > 4096)
        Pack();
}

QString CGridTexts::String(size_t cell) const
{
    const Ref text = m_refs[cell];
    const auto length = static_cast<qsizetype>(LengthOf(text));
    if (length == 0)
        return QString();
    if (text.Wide())
        return QString(reinterpret_cast<const QChar*>(m_wide.data() + text.Offset()), length);
    return QString::fromLatin1(m_latin1.data() + text.Offset(), length);
}

std::string CGridTexts::Utf8(size_t cell) const
{
    const Ref text = m_refs[cell];
    const size_t length = LengthOf(text);
    if (length == 0)
        return std::string();
    if (text.Wide())
        return QStringView(m_wide.data() + text.Offset(), static_cast<qsizetype>(length)).toUtf8().toStdString();
    std::string utf8;
    utf8.reserve(length);
    for (const char byte : std::string_view(m_latin1.data() + text.Offset(), length)) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

void CGridTexts::Set(size_t cell, QStringView text)
{
    Forget(m_refs[cell]);
    if (text.isEmpty())
        return;
    // A text out of the store itself (a cell copied to another) is taken aside before the store moves.
    const char16_t* chars = text.utf16();
    if (!m_wide.empty() && chars >= m_wide.data() && chars < m_wide.data() + m_wide.size()) {
        const QString copy = text.toString();
        Set(cell, copy);
        return;
    }
    // Most texts are Latin-1: narrowed as they are looked at, four characters at a time. A character
    // beyond takes the text to the UTF-16 store.
    const auto length = static_cast<size_t>(text.size());
    MakeRoom(false, length);
    size_t at = m_latin1.size();
    m_latin1.resize(at + length);
    char* out = m_latin1.data() + at;
    size_t i = 0;
    for (uint64_t four = 0; i + 4 <= length; i += 4) {
        std::memcpy(&four, chars + i, sizeof four);
        if ((four & 0xFF00FF00FF00FF00u) != 0)
            break;
        for (size_t k = 0; k < 4; ++k)
            out[i + k] = static_cast<char>(chars[i + k]);
    }
    for (; i < length && chars[i] <= 0xFF; ++i)
        out[i] = static_cast<char>(chars[i]);
    if (i == length) {
        Place(m_refs[cell], at, length, false);
        return;
    }
    m_latin1.resize(at);
    MakeRoom(true, length);
    at = m_wide.size();
    m_wide.insert(m_wide.end(), chars, chars + length);
    Place(m_refs[cell], at, length, true);
}

bool CGridTexts::StoreLatin1(Ref& ref, std::string_view text)
{
    // Each character below 0x100 is one byte (ASCII) or two: 0xC2 or 0xC3, then a byte 0x80 to 0xBF.
    // Anything else (another character, a broken sequence) goes to the decoder, which knows what to make
    // of it. Most texts of a list are ASCII throughout: their beginning in ASCII is found eight bytes at
    // a time and copied as it stands.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t ascii = 0;
    for (uint64_t word = 0; ascii + sizeof word <= size; ascii += sizeof word) {
        std::memcpy(&word, bytes + ascii, sizeof word);
        if ((word & 0x8080808080808080u) != 0)
            break;
    }
    while (ascii < size && bytes[ascii] < 0x80)
        ++ascii;
    size_t length = ascii;
    for (size_t i = ascii; i < size; ++i, ++length) {
        if (bytes[i] < 0x80)
            continue;
        if ((bytes[i] != 0xC2 && bytes[i] != 0xC3) || i + 1 == size || (bytes[i + 1] & 0xC0) != 0x80)
            return false;
        ++i;
    }
    MakeRoom(false, length);
    const size_t at = m_latin1.size();
    m_latin1.resize(at + length);
    char* out = m_latin1.data() + at;
    std::memcpy(out, bytes, ascii);
    out += ascii;
    for (size_t i = ascii; i < size; ++i) {
        if (bytes[i] < 0x80) {
            *out++ = static_cast<char>(bytes[i]);
        } else {
            *out++ = static_cast<char>(((bytes[i] & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            ++i;
        }
    }
    Place(ref, at, length, false);
    return true;
}

void CGridTexts::SetUtf8(size_t cell, std::string_view text)
{
    Ref& ref = m_refs[cell];
    Forget(ref);
    if (text.empty() || StoreLatin1(ref, text))
        return;
    // A UTF-8 text has at least as many bytes as its UTF-16 form has characters.
    MakeRoom(true, text.size());
    const size_t at = m_wide.size();
    m_wide.resize(at + text.size());
    auto* start = reinterpret_cast<QChar*>(m_wide.data() + at);
    const QChar* end = m_utf8.appendToBuffer(start, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    const auto length = static_cast<size_t>(end - start);
    m_wide.resize(at + length);
    if (length == 0)
        return;
    Place(ref, at, length, true);
}

void CGridTexts::ForgetFrom(size_t first)
{
    // Only the texts before are left to pack, which counts the characters left in each store and keeps
    // the lengths of the long ones among them.
    first = std::min(first, m_refs.size());
    std::fill(m_refs.begin() + static_cast<std::ptrdiff_t>(first), m_refs.end(), Ref());
    Pack(first);
}

void CGridTexts::Pack(size_t cells)
{
    // Texts never share characters: moved down in the order they lie, each lands on room already read.
    // Long texts keep their lengths under their new places.
    std::unordered_map<uint64_t, size_t> longLengths;
    cells = std::min(cells, m_refs.size());
    const auto pack = [this, cells, &longLengths](auto& store, bool wide) {
        std::vector<Ref*> live;
        for (size_t cell = 0; cell < cells; ++cell)
            if (Ref& text = m_refs[cell]; text.ShortLength() > 0 && text.Wide() == wide)
                live.push_back(&text);
        std::sort(live.begin(), live.end(), [](const Ref* a, const Ref* b) { return a->Offset() < b->Offset(); });
        size_t at = 0;
        for (Ref* text : live) {
            const size_t length = LengthOf(*text);
            if (text->Offset() != at)
                std::memmove(store.data() + at, store.data() + text->Offset(), length * sizeof(store[0]));
            *text = Ref(at, length, wide);
            if (length >= Ref::kLongText)
                longLengths[text->Place()] = length;
            at += length;
        }
        store.resize(at);
        return at;
    };
    m_liveWide = pack(m_wide, true);
    m_liveLatin1 = pack(m_latin1, false);
    m_longLengths.swap(longLengths);
}
