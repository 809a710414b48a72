#pragma once
// CGridTexts: the texts of a grid's cells, numbered from 0 (the grid's model numbers them row by row).
// The characters of all texts lie one after the other in two stores, and a cell holds where its text lies
// there, so that a long list makes no object per cell: texts of Latin-1 characters (names, numbers, dates,
// most of the lists' texts) a byte a character, the others in UTF-16. A text written anew goes to the end
// of its store, which is packed again once most of it is left over.
#include "gui/GridArrays.h"

#include <QString>
#include <QStringConverter>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class CGridTexts {
public:
    // Where a cell's text lies in its store (wide: in UTF-16), in 8 bytes: a long list has three or more
    // of them a row. An empty text lies nowhere. A text of kLongText characters or more (rare in a list)
    // keeps its length aside. A cell's place may move to another cell, never be copied to a second one.
    class Ref {
    public:
        Ref() = default;

    private:
        friend class CGridTexts;
        static constexpr size_t kLongText = (size_t(1) << 23) - 1;
        static constexpr size_t kMaxOffset = (size_t(1) << 40) - 1;
        Ref(size_t offset, size_t length, bool wide)
            : m_bits(uint64_t(offset) << 24 | uint64_t(std::min(length, kLongText)) << 1 | uint64_t(wide))
        {
        }
        size_t Offset() const { return static_cast<size_t>(m_bits >> 24); }
        // The length, or kLongText for a long text.
        size_t ShortLength() const { return static_cast<size_t>(m_bits >> 1) & kLongText; }
        bool Wide() const { return (m_bits & 1) != 0; }
        // The key of a long text's length.
        uint64_t Place() const { return m_bits >> 24 << 1 | (m_bits & 1); }

        uint64_t m_bits = 0;
    };

    size_t Cells() const { return m_refs.size(); }
    // The cells' places, for moving texts from cell to cell.
    Ref* Refs() { return m_refs.data(); }
    // Cells from cells on are forgotten; new ones are empty.
    void Resize(size_t cells);
    // Rows of fromCols cells become rows of toCols cells: the first columns keep their texts, the others
    // are forgotten.
    void Reshape(size_t rows, size_t fromCols, size_t toCols);

    size_t Length(size_t cell) const { return LengthOf(m_refs[cell]); }
    // A cell's text in UTF-16: a text kept a byte a character is widened into buffer (valid until buffer
    // is used again); the others are shown where they lie.
    QStringView View(size_t cell, QString& buffer) const
    {
        const Ref text = m_refs[cell];
        const size_t length = LengthOf(text);
        if (length == 0)
            return QStringView();
        if (text.Wide())
            return QStringView(m_wide.data() + text.Offset(), static_cast<qsizetype>(length));
        buffer.resize(static_cast<qsizetype>(length));
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_latin1.data() + text.Offset());
        char16_t* chars = reinterpret_cast<char16_t*>(buffer.data());
        for (size_t i = 0; i < length; ++i)
            chars[i] = bytes[i];
        return QStringView(buffer);
    }
    // Calls use(chars, length) with the characters of a cell's text where they lie: Latin-1 bytes (const
    // unsigned char*) or UTF-16 (const char16_t*).
    template <typename Use>
    void WithChars(size_t cell, Use use) const
    {
        const Ref text = m_refs[cell];
        const size_t length = LengthOf(text);
        if (text.Wide())
            use(m_wide.data() + text.Offset(), length);
        else
            use(reinterpret_cast<const unsigned char*>(m_latin1.data()) + text.Offset(), length);
    }
    QString String(size_t cell) const;
    std::string Utf8(size_t cell) const;

    void Set(size_t cell, QStringView text);
    // The text as QString::fromUtf8 makes it, converted straight into the store.
    void SetUtf8(size_t cell, std::string_view text);
    // Empties a cell's text; its characters are left over in their store.
    void Forget(size_t cell) { Forget(m_refs[cell]); }
    // Empties every cell from first on at once and packs the texts of those before.
    void ForgetFrom(size_t first);
    // Room in the stores for latin1 more characters kept a byte a character and wide more in UTF-16.
    void Reserve(size_t latin1, size_t wide)
    {
        if (m_latin1.capacity() - m_latin1.size() < latin1)
            m_latin1.reserve(m_latin1.size() + latin1);
        if (m_wide.capacity() - m_wide.size() < wide)
            m_wide.reserve(m_wide.size() + wide);
    }
    // Packs both stores; only the first cells hold texts (all when not given).
    void Pack(size_t cells = SIZE_MAX);

    // The characters in each store, and those of them that cells refer to.
    size_t StoredLatin1() const { return m_latin1.size(); }
    size_t StoredWide() const { return m_wide.size(); }
    size_t LiveLatin1() const { return m_liveLatin1; }
    size_t LiveWide() const { return m_liveWide; }

private:
    size_t LengthOf(Ref text) const
    {
        const size_t length = text.ShortLength();
        return length == Ref::kLongText ? m_longLengths.at(text.Place()) : length;
    }
    // Points ref at a text of the store.
    void Place(Ref& ref, size_t offset, size_t length, bool wide);
    void Forget(Ref& ref);
    // The UTF-8 text into the store of Latin-1 texts when it is one (valid UTF-8 of such characters);
    // false, and nothing stored, when not.
    bool StoreLatin1(Ref& ref, std::string_view text);
    // Makes room in a store for a text of up to n more characters: packs both when most of one is left over.
    void MakeRoom(bool wide, size_t n);

    flexgrid::GridArray<Ref> m_refs;
    flexgrid::StoreArray<char16_t> m_wide;
    flexgrid::StoreArray<char> m_latin1;
    size_t m_liveWide = 0;  // the characters in each store that cells refer to
    size_t m_liveLatin1 = 0;
    std::unordered_map<uint64_t, size_t> m_longLengths;  // by Ref::Place
    QStringDecoder m_utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};
