#include "platform/CollationKeys.h"

#include "engine/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <cstring>
#include <optional>

namespace korvel {

namespace {

constexpr char LevelSeparator = 0x01;
constexpr char32_t ReplacementCharacter = 0xFFFD;

// ucol_next hands out a collation element as one or two 32-bit halves; the second is
// marked by these bits, which the case bits of a first half never take.
constexpr std::uint32_t ContinuationMarker = 0xC0;

std::uint64_t PairOf(char32_t first, char32_t second)
{
    return (std::uint64_t{first} << 32) | second;
}

char32_t CodePointAt(std::string_view text, std::size_t& pos)
{
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
        ++pos;
        return byte;
    }
    const utf8::Decoded decoded = utf8::DecodeAt(text, pos);
    pos += decoded.length;
    return decoded.valid ? decoded.codePoint : ReplacementCharacter;
}

bool IsContinuation(std::uint32_t half)
{
    return (half & ContinuationMarker) == ContinuationMarker;
}

// The bytes ICU writes for a weight: from the high byte on, up to the last byte that is
// not zero. ICU allots weights so that none is the beginning of another, which keeps a
// run of them in order without lengths between them.
template <typename Out>
void PutWeightBytes(Out& out, std::uint32_t weight, int bytes)
{
    if (weight == 0)
        return;
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char>((weight >> shift) & 0xFF);
        out.push_back(byte);
        if ((weight & ((std::uint32_t{1} << shift) - 1)) == 0)
            return;
    }
}

// Calls sink(primary, secondary) for each collation element of the iterator's text,
// both weights put together again from the halves: the first half holds the high 16 bits
// of the primary weight and the high byte of the secondary, a continuation the rest.
template <typename Sink>
void ForEachElement(UCollationElements* elements, Sink sink)
{
    UErrorCode status = U_ZERO_ERROR;
    std::optional<std::uint32_t> held;
    const auto emit = [&](std::uint32_t first, std::uint32_t continuation) {
        sink((first & 0xFFFF0000u) | (continuation >> 16), (first & 0xFF00u) | ((continuation >> 8) & 0xFFu));
    };
    for (;;) {
        const std::int32_t next = ucol_next(elements, &status);
        if (U_FAILURE(status) || next == UCOL_NULLORDER)
            break;
        const auto half = static_cast<std::uint32_t>(next);
        if (held && IsContinuation(half)) {
            emit(*held, half);
            held.reset();
            continue;
        }
        if (held)
            emit(*held, 0);
        held = half;
    }
    if (held)
        emit(*held, 0);
}

// Every two neighbouring characters of the collator's contractions and prefix rules. A
// rule can only apply where its first two characters stand side by side (a rule across
// combining marks involves a combining mark, which is walked in whole anyway).
std::unordered_set<std::uint64_t> RulePairs(UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
    std::unordered_set<std::uint64_t> pairs;
    std::vector<UChar> text(64);
    for (std::int32_t item = 0; item < uset_getItemCount(contractions); ++item) {
        UChar32 first = 0;
        UChar32 last = 0;
        status = U_ZERO_ERROR;
        std::int32_t length = uset_getItem(contractions, item, &first, &last, text.data(),
                                           static_cast<std::int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(static_cast<std::size_t>(length));
            status = U_ZERO_ERROR;
            length = uset_getItem(contractions, item, &first, &last, text.data(), length, &status);
        }
        UChar32 previous = U_SENTINEL;
        for (std::int32_t i = 0; i < length;) {
            UChar32 c = 0;
            U16_NEXT(text.data(), i, length, c);
            if (previous != U_SENTINEL)
                pairs.insert(PairOf(static_cast<char32_t>(previous), static_cast<char32_t>(c)));
            previous = c;
        }
    }
    uset_close(contractions);
    return pairs;
}

// The settings under which ucol_strcoll compares exactly the primary weights and then
// the secondary weights of the elements, in text order.
bool ComparesTwoPlainLevels(UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
    const bool plain = ucol_getStrength(collator) == UCOL_SECONDARY &&
                       ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status) == UCOL_NON_IGNORABLE &&
                       ucol_getAttribute(collator, UCOL_FRENCH_COLLATION, &status) == UCOL_OFF &&
                       ucol_getAttribute(collator, UCOL_CASE_LEVEL, &status) == UCOL_OFF &&
                       ucol_getAttribute(collator, UCOL_NUMERIC_COLLATION, &status) == UCOL_OFF;
    if (!plain || U_FAILURE(status))
        return false;
    const std::int32_t reorderings = ucol_getReorderCodes(collator, nullptr, 0, &status);
    return reorderings == 0;
}

// Texts that meet the rules of the keys: letter case, accents as precomposed characters
// and as combining marks, expansions, ligatures, contractions of some languages,
// punctuation and digits, other scripts, a character beyond the Basic Multilingual
// Plane, a malformed byte.
constexpr std::string_view ProbeTexts[] = {
    "", " ", "-", "_", ".", "0", "9", "10", "a", "A", "aa", "AA", "ab", "b", "z", "Z", "ä", "Ä", "ae",
    "a\xCC\x88", "å", "o", "ö", "oe", "ø", "ß", "ss", "SS", "æ", "ﬁ", "fi", "e", "é", "e\xCC\x81", "ê",
    "c", "ch", "cz", "h", "l", "ll", "ı", "i", "İ", "Ω", "ж", "日本", "한", "\xF0\x9F\x98\x80", "\xFF",
    "IMG_2023.jpg", "img-2023.JPG", "file 1", "file1", "Straße", "STRASSE", "Œuvre", "oeuvre",
    "l\xC2\xB7", "L\xC2\xB7" "a", "la", "lb", "\xEF\xB7\x91L", "\xEF\xB7\x91" "4",
};

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

}  // namespace

void ToCollationUnits(std::string_view text, std::vector<char16_t>& units)
{
    units.clear();
    units.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            units.push_back(byte);
            ++pos;
            continue;
        }
        const utf8::Decoded decoded = utf8::DecodeAt(text, pos);
        const UChar32 codePoint = decoded.valid ? static_cast<UChar32>(decoded.codePoint) : ReplacementCharacter;
        if (U16_LENGTH(codePoint) == 1) {
            units.push_back(static_cast<char16_t>(codePoint));
        } else {
            units.push_back(U16_LEAD(codePoint));
            units.push_back(U16_TRAIL(codePoint));
        }
        pos += decoded.length;
    }
}

std::unique_ptr<CollationKeys> CollationKeys::For(UCollator* collator)
{
    if (collator == nullptr || !ComparesTwoPlainLevels(collator))
        return nullptr;
    std::unique_ptr<CollationKeys> keys(new CollationKeys(collator, RulePairs(collator)));
    if (keys->m_elements == nullptr)
        return nullptr;
    std::vector<std::string> probeKeys;
    for (std::string_view text : ProbeTexts) {
        std::string key;
        keys->Append(text, key);
        probeKeys.push_back(std::move(key));
    }
    std::vector<char16_t> first;
    std::vector<char16_t> second;
    for (std::size_t i = 0; i < std::size(ProbeTexts); ++i) {
        ToCollationUnits(ProbeTexts[i], first);
        for (std::size_t j = 0; j < std::size(ProbeTexts); ++j) {
            ToCollationUnits(ProbeTexts[j], second);
            const UCollationResult byCollator =
                ucol_strcoll(collator, first.data(), static_cast<std::int32_t>(first.size()), second.data(),
                             static_cast<std::int32_t>(second.size()));
            if (Sign(probeKeys[i].compare(probeKeys[j])) != static_cast<int>(byCollator))
                return nullptr;
        }
    }
    return keys;
}

CollationKeys::CollationKeys(UCollator* collator, std::unordered_set<std::uint64_t> rulePairs)
    : m_collator(collator), m_rulePairs(std::move(rulePairs))
{
    for (std::uint64_t pair : m_rulePairs)
        m_pairStarts.insert(static_cast<char32_t>(pair >> 32));
    static const UChar nothing[1] = {0};
    UErrorCode status = U_ZERO_ERROR;
    m_elements = ucol_openElements(collator, nothing, 0, &status);
    if (U_FAILURE(status) && m_elements != nullptr) {
        ucol_closeElements(m_elements);
        m_elements = nullptr;
    }
    if (m_elements == nullptr)
        return;
    for (char32_t c = 0; c < m_ascii.size(); ++c) {
        const Weights& weights = m_ascii[c] = Look(c);
        if (weights.state == Weights::Known && weights.primaryLength == 1 && weights.secondaryLength == 1)
            m_asciiBytes[c] = static_cast<std::uint16_t>(static_cast<unsigned char>(weights.primary[0]) << 8 |
                                                          static_cast<unsigned char>(weights.secondary[0]));
    }
}

CollationKeys::~CollationKeys()
{
    if (m_elements != nullptr)
        ucol_closeElements(m_elements);
}

void CollationKeys::Append(std::string_view text, std::string& key)
{
    if (!AppendByCharacter(text, key))
        AppendByElements(text, key);
}

// Each character's weights are copied whole, with their padding, into buffers with room
// for the longest weights of every character, and the write position moves on by their
// length; this keeps the loop free of length checks.
bool CollationKeys::AppendByCharacter(std::string_view text, std::string& key)
{
    const std::size_t room = text.size() + 1;
    if (m_primaryBuffer.size() < room * sizeof(Weights::primary))
        m_primaryBuffer.resize(room * sizeof(Weights::primary));
    if (m_secondaryBuffer.size() < room * sizeof(Weights::secondary))
        m_secondaryBuffer.resize(room * sizeof(Weights::secondary));
    char* primary = m_primaryBuffer.data();
    char* secondary = m_secondaryBuffer.data();
    for (std::size_t pos = 0; pos < text.size();) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80 && m_asciiBytes[byte] != 0) {
            *primary++ = static_cast<char>(m_asciiBytes[byte] >> 8);
            *secondary++ = static_cast<char>(m_asciiBytes[byte] & 0xFF);
            ++pos;
            continue;
        }
        char32_t codePoint = byte;
        const Weights* found = nullptr;
        if (byte < 0x80) {
            found = &m_ascii[byte];
            ++pos;
        } else {
            codePoint = CodePointAt(text, pos);
            if (codePoint > 0xFFFF)
                return false;
            found = &WeightsOf(codePoint);
        }
        const Weights& weights = *found;
        if (weights.state != Weights::Known &&
            (weights.state == Weights::Contextual || StartsRulePair(codePoint, text, pos)))
            return false;
        std::memcpy(primary, weights.primary.data(), sizeof(Weights::primary));
        std::memcpy(secondary, weights.secondary.data(), sizeof(Weights::secondary));
        primary += weights.primaryLength;
        secondary += weights.secondaryLength;
    }
    key.append(m_primaryBuffer.data(), primary);
    key.push_back(LevelSeparator);
    key.append(m_secondaryBuffer.data(), secondary);
    return true;
}

inline bool CollationKeys::StartsRulePair(char32_t first, std::string_view text, std::size_t next) const
{
    return next < text.size() && m_rulePairs.contains(PairOf(first, CodePointAt(text, next)));
}

void CollationKeys::AppendByElements(std::string_view text, std::string& key)
{
    ToCollationUnits(text, m_units);
    UErrorCode status = U_ZERO_ERROR;
    ucol_setText(m_elements, m_units.data(), static_cast<std::int32_t>(m_units.size()), &status);
    m_secondary.clear();
    ForEachElement(m_elements, [&](std::uint32_t primary, std::uint32_t secondary) {
        PutWeightBytes(key, primary, 4);
        PutWeightBytes(m_secondary, secondary, 2);
    });
    key.push_back(LevelSeparator);
    key.append(m_secondary);
}

inline const CollationKeys::Weights& CollationKeys::WeightsOf(char32_t codePoint)
{
    if (const Page* page = m_pages[codePoint >> 8].get()) {
        const Weights& weights = (*page)[codePoint & 0xFF];
        if (weights.state != Weights::Unknown)
            return weights;
    }
    return Learn(codePoint);
}

const CollationKeys::Weights& CollationKeys::Learn(char32_t codePoint)
{
    std::unique_ptr<Page>& page = m_pages[codePoint >> 8];
    if (!page)
        page = std::make_unique<Page>();
    Weights& weights = (*page)[codePoint & 0xFF];
    weights = Look(codePoint);
    return weights;
}

// A character whose decomposition begins with a combining mark can be reordered with
// its neighbours by canonical ordering, so it is walked with the whole text too.
CollationKeys::Weights CollationKeys::Look(char32_t codePoint)
{
    Weights weights;
    weights.state = Weights::Contextual;
    const auto c = static_cast<UChar32>(codePoint);
    if (U_IS_SURROGATE(c) || u_getIntPropertyValue(c, UCHAR_LEAD_CANONICAL_COMBINING_CLASS) != 0)
        return weights;
    const UChar unit = static_cast<UChar>(c);
    UErrorCode status = U_ZERO_ERROR;
    ucol_setText(m_elements, &unit, 1, &status);
    if (U_FAILURE(status))
        return weights;
    std::string primary;
    std::string secondary;
    ForEachElement(m_elements, [&](std::uint32_t p, std::uint32_t s) {
        PutWeightBytes(primary, p, 4);
        PutWeightBytes(secondary, s, 2);
    });
    if (primary.size() > weights.primary.size() || secondary.size() > weights.secondary.size())
        return weights;
    weights.state = m_pairStarts.contains(codePoint) ? Weights::KnownPairStart : Weights::Known;
    weights.primaryLength = static_cast<std::uint8_t>(primary.size());
    weights.secondaryLength = static_cast<std::uint8_t>(secondary.size());
    std::copy(primary.begin(), primary.end(), weights.primary.begin());
    std::copy(secondary.begin(), secondary.end(), weights.secondary.begin());
    return weights;
}

}  // namespace korvel
