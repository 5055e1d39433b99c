#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct UCollator;
struct UCollationElements;

namespace korvel {

// The one UTF-16 form of a UTF-8 text that the collator sees: a malformed byte becomes
// U+FFFD. Compare and every kind of sort key start from it.
void ToCollationUnits(std::string_view text, std::vector<char16_t>& units);

// Sort keys made from the collation elements of single characters, remembered per
// character once met. ICU's own key walks the elements of the whole text every time,
// about half a microsecond for a file name, which is most of the cost of listing a
// folder; here a name costs one table lookup per character.
//
// A key holds the primary weight of every element, a level separator, then the
// secondary weights, each weight written as the bytes ICU writes for it but without
// ICU's run compression. Two keys therefore compare as ucol_strcoll compares at
// secondary strength, for a collator that compares nothing else: see For().
class CollationKeys {
public:
    // Nothing when the collator's settings decide more than these two levels (punctuation
    // shifted aside, backwards accents, a case level, digits as numbers, a script
    // reordering), or when probe texts do not order by these keys as they do by the
    // collator; the caller then takes ICU's own keys.
    static std::unique_ptr<CollationKeys> For(UCollator* collator);
    ~CollationKeys();
    CollationKeys(const CollationKeys&) = delete;
    CollationKeys& operator=(const CollationKeys&) = delete;

    // Appends the key of text. Not for use from several threads at once: the weights of
    // a character are remembered when it is first met.
    void Append(std::string_view text, std::string& key);

private:
    // The bytes one character contributes to each level, or the mark that its elements
    // may depend on its neighbours (combining marks, characters beyond the Basic
    // Multilingual Plane), so the whole text must be walked by the collator. A character
    // that begins a pair of a contraction or prefix rule ("l" of "l·") is known on its
    // own, but the character after it has to be looked at.
    struct Weights {
        enum State : std::uint8_t { Unknown, Known, KnownPairStart, Contextual };
        State state = Unknown;
        std::uint8_t primaryLength = 0;
        std::uint8_t secondaryLength = 0;
        std::array<char, 8> primary{};
        std::array<char, 8> secondary{};
    };
    using Page = std::array<Weights, 256>;

    CollationKeys(UCollator* collator, std::unordered_set<std::uint64_t> rulePairs);
    bool AppendByCharacter(std::string_view text, std::string& key);
    bool StartsRulePair(char32_t first, std::string_view text, std::size_t next) const;
    void AppendByElements(std::string_view text, std::string& key);
    const Weights& WeightsOf(char32_t codePoint);
    const Weights& Learn(char32_t codePoint);
    Weights Look(char32_t codePoint);

    UCollator* m_collator;
    // Every two neighbouring characters of a contraction or a prefix rule, first << 32 | second.
    std::unordered_set<std::uint64_t> m_rulePairs;
    std::unordered_set<char32_t> m_pairStarts;
    UCollationElements* m_elements = nullptr;
    std::array<Weights, 128> m_ascii;  // looked up when the keys are made, since names are mostly ASCII
    // The primary byte and the secondary byte of an ASCII character whose weights are one
    // byte each and need no look at its neighbour (most letters, digits and punctuation); 0 else.
    std::array<std::uint16_t, 128> m_asciiBytes{};
    std::array<std::unique_ptr<Page>, 256> m_pages;
    std::string m_secondary;
    std::vector<char> m_primaryBuffer;
    std::vector<char> m_secondaryBuffer;
    std::vector<char16_t> m_units;
};

}  // namespace korvel
