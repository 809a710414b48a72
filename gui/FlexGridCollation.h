#pragma once
// The grid's collation as the bytes of its keys: the collator's own library, set as the collator sets
// itself (its locale, case, numbers and punctuation), writes a text's key straight into a column's arena,
// so that keys compare exactly as the collator's sort keys do (a byte compare) without an object per key.
//
// Texts of Latin-1 characters (names, most of the lists' texts) take a shorter way: the collation
// elements of each such character are asked of the library once, and a text's key is its characters'
// primary weights, a separator and their secondary weights, each weight as its rank among the weights of
// those characters (one byte). Compared byte by byte these keys order texts as the collation compares
// them level by level, equal texts equal. A column whose texts are not all of such characters gets the
// library's keys throughout: keys of the two kinds do not compare with each other.
#include "gui/GridArrays.h"

#include <QCollator>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>

struct UCollator;

class CFlexGridCollation {
public:
    explicit CFlexGridCollation(const QCollator& collator);
    ~CFlexGridCollation();
    CFlexGridCollation(const CFlexGridCollation&) = delete;
    CFlexGridCollation& operator=(const CFlexGridCollation&) = delete;

    // The collation of a collator's settings, made once for every grid of the process: weighing the
    // Latin-1 characters asks the library for all its contractions, which takes longer than keying a long
    // column. Grids live in the window thread only.
    static std::shared_ptr<const CFlexGridCollation> For(const QCollator& collator);

    // Appends the key of text to arena; its length (0 without a collator).
    size_t AppendKey(QStringView text, flexgrid::StoreArray<unsigned char>& arena) const;

    // Whether text can take the short way: Latin-1 characters that the library weighs one by one.
    bool HasShortKey(QStringView text) const
    {
        size_t primaries = 0;
        return ShortKeyLength(text.utf16(), static_cast<size_t>(text.size()), primaries) > 0;
    }

    // The length of the short key of the n characters at chars (UTF-16, or Latin-1 a byte a character),
    // 0 when they have none (see HasShortKey); its primary weights' count into primaries.
    template <typename Code>
    size_t ShortKeyLength(const Code* chars, size_t n, size_t& primaries) const
    {
        if (!m_latin)
            return 0;
        size_t secondaries = 0;
        primaries = 0;
        unsigned before = 0;
        for (size_t i = 0; i < n; ++i) {
            const unsigned code = chars[i];
            if (code > 0xFF || !m_latin->chars[code].usable || (before != 0 && m_latin->contracted[before][code]))
                return 0;
            const Char& c = m_latin->chars[code];
            primaries += c.primaryCount;
            secondaries += c.secondaryCount;
            before = code;
        }
        return primaries + 1 + secondaries;
    }

    // Writes the short key of characters that have one (ShortKeyLength, which gave primaries) at out.
    template <typename Code>
    void WriteShortKey(const Code* chars, size_t n, size_t primaries, unsigned char* out) const
    {
        unsigned char* primary = out;
        unsigned char* secondary = out + primaries + 1;
        out[primaries] = kLevelSeparator;
        for (size_t i = 0; i < n; ++i) {
            const Char& c = m_latin->chars[static_cast<unsigned>(chars[i])];
            for (uint8_t k = 0; k < c.primaryCount; ++k)
                *primary++ = c.primary[k];
            for (uint8_t k = 0; k < c.secondaryCount; ++k)
                *secondary++ = c.secondary[k];
        }
    }

    // Appends the short key of a text for which HasShortKey holds; its length.
    size_t AppendShortKey(QStringView text, flexgrid::StoreArray<unsigned char>& arena) const
    {
        const size_t at = arena.size();
        const auto* chars = text.utf16();
        const auto n = static_cast<size_t>(text.size());
        size_t primaries = 0;
        const size_t length = ShortKeyLength(chars, n, primaries);
        arena.resize(at + length);
        WriteShortKey(chars, n, primaries, arena.data() + at);
        return length;
    }

private:
    static constexpr unsigned char kLevelSeparator = 1;
    static constexpr int kMaxWeights = 8;
    // A character's weights as ranks (kLevelSeparator + 1 and up).
    struct Char {
        bool usable = false;
        bool contracted = false;  // a contraction of its own: not weighed
        uint8_t primaryCount = 0;
        uint8_t secondaryCount = 0;
        unsigned char primary[kMaxWeights] = {};
        unsigned char secondary[kMaxWeights] = {};
    };
    struct Latin {
        Char chars[256];
        // Pairs that begin a contraction of Latin-1 characters (the locale's "l·"): weighed together.
        bool contracted[256][256] = {};
    };

    // The weights of the Latin-1 characters under collator, or none when they do not fit the short way.
    static std::unique_ptr<Latin> LatinWeights(UCollator* collator);
    // Marks in latin the Latin-1 characters and pairs that begin a contraction; false when the library
    // cannot tell them.
    static bool MarkContractions(UCollator* collator, Latin& latin);

    UCollator* m_collator = nullptr;
    std::unique_ptr<Latin> m_latin;
};
