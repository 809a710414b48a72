// The grid's collation (CFlexGridCollation): the library's keys and the short keys of Latin-1 texts.
#include "gui/FlexGridCollation.h"

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <QLocale>
#include <QString>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

// Turns texts into byte keys whose plain byte order is the order of a QCollator, using ICU. For
// hands out one shared object per group of settings, and its constructor opens the ICU collator
// and sets its attributes. AppendKey then writes ICU's own sort key for a text of any characters.
// For case-insensitive settings with neither numeric mode nor ignored punctuation, LatinWeights
// also reduces the weights of the Latin-1 characters to one-byte ranks, after MarkContractions has
// marked the character pairs that cannot be weighed singly. That table is optional: it stays null
// when the weights do not fit.
CFlexGridCollation::CFlexGridCollation(const QCollator& collator)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU locale names join their parts with underscores, so "de-AT" becomes "de_AT".
    const QByteArray name = collator.locale().bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
    m_collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        // A null collator is a valid state: AppendKey then returns 0 and the destructor closes
        // nothing.
        m_collator = nullptr;
        return;
    }
    // With normalization on, "ä" as one character and as "a" plus a combining diaeresis get the
    // same key.
    ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    // Secondary strength drops case but keeps accents: "a" equals "A", yet still differs from "ä".
    ucol_setAttribute(m_collator, UCOL_STRENGTH,
                      collator.caseSensitivity() == Qt::CaseSensitive ? UCOL_DEFAULT_STRENGTH : UCOL_SECONDARY,
                      &status);
    ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, collator.numericMode() ? UCOL_ON : UCOL_OFF, &status);
    ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING,
                      collator.ignorePunctuation() ? UCOL_SHIFTED : UCOL_NON_IGNORABLE, &status);
    // The short way knows two levels, digits one by one and punctuation as letters.
    if (collator.caseSensitivity() == Qt::CaseInsensitive && !collator.numericMode() && !collator.ignorePunctuation())
        m_latin = LatinWeights(m_collator);
}

CFlexGridCollation::~CFlexGridCollation()
{
    if (m_collator)
        ucol_close(m_collator);
}

std::shared_ptr<const CFlexGridCollation> CFlexGridCollation::For(const QCollator& collator)
{
    // The map shares ownership, so a collation once made lives until the program ends, even when
    // no grid uses it.
    static std::map<QString, std::shared_ptr<const CFlexGridCollation>> made;
    // The key must name every setting the constructor reads, or two different collators would
    // share one object. Locale "de", case-insensitive, with both modes off, gives "de|000".
    const QString settings = collator.locale().bcp47Name() + QLatin1Char('|') +
                             QString::number(int(collator.caseSensitivity())) +
                             QString::number(int(collator.numericMode())) +
                             QString::number(int(collator.ignorePunctuation()));
    auto& collation = made[settings];
    if (!collation)
        collation = std::make_shared<const CFlexGridCollation>(collator);
    return collation;
}

// Appends the key at the arena's end and returns its length in bytes, ICU's closing zero byte
// included; 0 means that no key was made.
size_t CFlexGridCollation::AppendKey(QStringView text, flexgrid::StoreArray<unsigned char>& arena) const
{
    if (!m_collator)
        return 0;
    const size_t at = arena.size();
    const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    // A first guess that mostly saves a second call: 10 characters get 36 bytes.
    size_t room = 16 + static_cast<size_t>(text.size()) * 2;
    arena.resize(at + room);
    auto size = static_cast<size_t>(
        ucol_getSortKey(m_collator, chars, length, arena.data() + at, static_cast<int32_t>(room)));
    // ICU returns the full length even when the key did not fit, so the second call has exactly
    // the room it needs. The arena's data pointer is fetched anew because the resize may have
    // moved it.
    if (size > room) {
        arena.resize(at + size);
        size = static_cast<size_t>(
            ucol_getSortKey(m_collator, chars, length, arena.data() + at, static_cast<int32_t>(size)));
    }
    // Gives back the unused room, so that the next key starts right behind this one.
    arena.resize(at + size);
    return size;
}

bool CFlexGridCollation::MarkContractions(UCollator* collator, Latin& latin)
{
    // A text with the first two characters of a contraction of Latin-1 characters goes the long way.
    UErrorCode status = U_ZERO_ERROR;
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
    if (U_FAILURE(status)) {
        uset_close(contractions);
        return false;
    }
    const int32_t items = uset_getItemCount(contractions);
    for (int32_t i = 0; i < items; ++i) {
        UChar32 start = 0, end = 0;
        UChar text[64];
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(contractions, i, &start, &end, text, 64, &itemStatus);
        // Length 0 stands for a range of single characters, not a string.
        if (length <= 0 || U_FAILURE(itemStatus))
            continue;
        bool inLatin1 = true;
        for (int32_t k = 0; k < length; ++k)
            inLatin1 = inLatin1 && text[k] <= 0xFF;
        if (!inLatin1)
            continue;
        if (length == 1)
            latin.chars[text[0]].contracted = true;
        else
            latin.contracted[text[0]][text[1]] = true;
    }
    uset_close(contractions);
    return true;
}

std::unique_ptr<CFlexGridCollation::Latin> CFlexGridCollation::LatinWeights(UCollator* collator)
{
    auto latin = std::make_unique<Latin>();
    if (!MarkContractions(collator, *latin))
        return nullptr;
    // Each character's collation elements: 32-bit primaries and 16-bit secondaries (a continuation
    // element carries the lower halves of the one before it).
    struct Weights {
        std::vector<uint32_t> primaries;
        std::vector<uint32_t> secondaries;
        bool usable = false;
    };
    std::vector<Weights> weights(256);
    std::vector<uint32_t> allPrimaries, allSecondaries;
    for (int ch = 0; ch < 256; ++ch) {
        if (latin->chars[ch].contracted)
            continue;
        const UChar text = static_cast<UChar>(ch);
        UErrorCode status = U_ZERO_ERROR;
        UCollationElements* elements = ucol_openElements(collator, &text, 1, &status);
        if (U_FAILURE(status))
            return nullptr;
        std::vector<std::pair<uint32_t, uint32_t>> ces;  // primary, secondary
        for (int32_t ce = ucol_next(elements, &status); ce != UCOL_NULLORDER && U_SUCCESS(status);
             ce = ucol_next(elements, &status)) {
            const auto bits = static_cast<uint32_t>(ce);
            // A continuation completes the element before it: 0x2B010505 followed by 0x400003C0
            // gives the primary 0x2B014000 and the secondary 0x0503.
            if ((bits & 0xC0) == 0xC0 && !ces.empty()) {
                ces.back().first |= bits >> 16;
                ces.back().second |= (bits >> 8) & 0xFF;
            } else {
                ces.emplace_back(bits & 0xFFFF0000u, bits & 0xFF00u);
            }
        }
        // Closed before the status is checked, so a failed iteration does not leak the iterator.
        ucol_closeElements(elements);
        if (U_FAILURE(status))
            return nullptr;
        Weights& w = weights[static_cast<size_t>(ch)];
        for (const auto& [primary, secondary] : ces) {
            // A zero weight means that the character is ignored on that level, so it takes no
            // place there.
            if (primary != 0)
                w.primaries.push_back(primary);
            if (secondary != 0)
                w.secondaries.push_back(secondary);
        }
        w.usable = w.primaries.size() <= kMaxWeights && w.secondaries.size() <= kMaxWeights;
        if (!w.usable)
            continue;
        allPrimaries.insert(allPrimaries.end(), w.primaries.begin(), w.primaries.end());
        allSecondaries.insert(allSecondaries.end(), w.secondaries.begin(), w.secondaries.end());
    }
    const auto ranks = [](std::vector<uint32_t>& all) {
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        // The highest rank is kLevelSeparator plus the number of distinct weights, which must
        // still fit in a byte.
        return all.size() <= 255u - kLevelSeparator;
    };
    if (!ranks(allPrimaries) || !ranks(allSecondaries))
        return nullptr;
    // Needs the list sorted and free of duplicates by ranks. Among 0x1000, 0x2000 and 0x3000, the
    // weight 0x2000 has index 1 and becomes kLevelSeparator + 2. Ranks keep the order of the
    // weights but mean nothing outside this table.
    const auto rankOf = [](const std::vector<uint32_t>& all, uint32_t weight) {
        return static_cast<unsigned char>(kLevelSeparator + 1 +
                                          (std::lower_bound(all.begin(), all.end(), weight) - all.begin()));
    };
    for (size_t ch = 0; ch < 256; ++ch) {
        const Weights& w = weights[ch];
        Char& c = latin->chars[ch];
        c.usable = w.usable;
        // Contracted characters were skipped above and so stay unusable here too.
        if (!c.usable)
            continue;
        c.primaryCount = static_cast<uint8_t>(w.primaries.size());
        c.secondaryCount = static_cast<uint8_t>(w.secondaries.size());
        for (size_t i = 0; i < w.primaries.size(); ++i)
            c.primary[i] = rankOf(allPrimaries, w.primaries[i]);
        for (size_t i = 0; i < w.secondaries.size(); ++i)
            c.secondary[i] = rankOf(allSecondaries, w.secondaries[i]);
    }
    return latin;
}
