#include "platform/FileTypeKeys.h"

#include "engine/Utf8.h"
#include "engine/Wildcards.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <map>

namespace korvel {

namespace {

using Element = FileTypeKeys::Element;
using Pattern = FileTypeKeys::Pattern;

constexpr std::size_t MaxTrieExpansion = 4096;

constexpr std::array<std::uint8_t, 256> BitsSet = [] {
    std::array<std::uint8_t, 256> counts{};
    for (std::size_t byte = 1; byte < counts.size(); ++byte)
        counts[byte] = static_cast<std::uint8_t>(counts[byte / 2] + (byte & 1));
    return counts;
}();

char32_t AsciiLower(char32_t c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

bool IsAscii(char32_t c)
{
    return c < 0x80;
}

// Case mapping of the name before the database matches it must not bring forth an ASCII
// character or change the number of characters, or the matcher above could miss a match.
bool LowerCaseMayReachAscii(char32_t c)
{
    if (c > 0x10FFFF)
        return true;  // a malformed byte: the database sees a replacement of unknown length
    const UChar32 simple = u_tolower(static_cast<UChar32>(c));
    if (simple < 0x80)
        return true;
    // A character that has no lower-case form of its own has no longer one either.
    if (simple == static_cast<UChar32>(c) && !u_hasBinaryProperty(simple, UCHAR_CHANGES_WHEN_LOWERCASED))
        return false;
    UChar source[2];
    std::int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, static_cast<UChar32>(c));
    UChar lower[8];
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t lowerLength = u_strToLower(lower, 8, source, length, "", &status);
    return U_FAILURE(status) || lowerLength != length;
}

// Reads a class after its "[": "[!...]" and "[^...]" negate, a "]" right after the
// opening (or the negation) is a member, "a-z" is a range. Nothing when it is not closed.
std::optional<Element> ParseClass(const std::vector<char32_t>& chars, std::size_t& pos)
{
    Element element;
    element.kind = Element::Class;
    std::size_t i = pos;
    if (i < chars.size() && (chars[i] == '!' || chars[i] == '^')) {
        element.negated = true;
        ++i;
    }
    bool first = true;
    while (i < chars.size() && (chars[i] != ']' || first)) {
        const char32_t low = chars[i];
        char32_t high = low;
        if (i + 2 < chars.size() && chars[i + 1] == '-' && chars[i + 2] != ']') {
            high = chars[i + 2];
            i += 2;
        }
        element.ranges.emplace_back(low, high);
        ++i;
        first = false;
    }
    if (i >= chars.size())
        return std::nullopt;
    pos = i + 1;
    return element;
}

Pattern ParsePattern(std::string_view text)
{
    std::vector<char32_t> chars;
    for (std::size_t pos = 0; pos < text.size();) {
        const utf8::Decoded decoded = utf8::DecodeAt(text, pos);
        chars.push_back(decoded.codePoint);
        pos += decoded.length;
    }
    Pattern pattern;
    for (std::size_t pos = 0; pos < chars.size();) {
        const char32_t c = chars[pos++];
        Element element;
        if (c == '*') {
            element.kind = Element::Star;
        } else if (c == '?') {
            element.kind = Element::AnyOne;
        } else if (c == '\\') {
            // Read as an escape or as a plain backslash, a star covers both readings.
            element.kind = Element::Star;
        } else if (c == '[') {
            std::size_t classEnd = pos;
            if (auto parsed = ParseClass(chars, classEnd)) {
                element = std::move(*parsed);
                pos = classEnd;
            } else {
                element.kind = Element::AnyOne;  // an unclosed "[" may be taken literally
            }
        } else if (!IsAscii(c) && LowerCaseMayReachAscii(c)) {
            element.kind = Element::AnyOne;
        } else {
            element.character = c;
        }
        pattern.push_back(std::move(element));
    }
    return pattern;
}

bool InRanges(const Element& element, char32_t c)
{
    for (const auto& [low, high] : element.ranges)
        if (c >= low && c <= high)
            return true;
    return false;
}

bool InLowerCaseRanges(const Element& element, char32_t c)
{
    for (const auto& [low, high] : element.ranges)
        if (c >= AsciiLower(low) && c <= AsciiLower(high))
            return true;
    return false;
}

bool HasOnlyAsciiRanges(const Element& element)
{
    for (const auto& [low, high] : element.ranges)
        if (!IsAscii(low) || !IsAscii(high))
            return false;
    return true;
}

// Whether an ASCII character of a name can match the class, read case-sensitively (as
// written) or case-insensitively (both sides in lower case), whichever the database meant.
bool AsciiInClass(const Element& element, char32_t c)
{
    return InRanges(element, c) || InLowerCaseRanges(element, AsciiLower(c));
}

// May the element match the character c of a name? Says yes whenever unsure. ASCII and
// the rest never match each other: names and patterns holding a character that case
// mapping turns into ASCII never get this far (the name) or became "?" (the pattern).
bool ElementMayMatch(const Element& element, char32_t c)
{
    switch (element.kind) {
    case Element::Literal:
        if (!IsAscii(element.character))
            return !IsAscii(c);
        return IsAscii(c) && AsciiLower(c) == AsciiLower(element.character);
    case Element::Class:
        if (!IsAscii(c) || element.negated || !HasOnlyAsciiRanges(element))
            return true;
        return AsciiInClass(element, c);
    case Element::AnyOne:
    case Element::Star:
        return true;
    }
    return true;
}

char32_t CharacterAt(std::string_view asciiName, std::size_t index)
{
    return static_cast<unsigned char>(asciiName[index]);
}

char32_t CharacterAt(const std::vector<char32_t>& name, std::size_t index)
{
    return name[index];
}

// Exact for patterns whose other elements match one character each, and never says no
// where an element may match.
template <typename Characters>
bool PatternMayMatch(const Pattern& pattern, const Characters& name)
{
    return MatchWildcards(
        pattern.size(), name.size(), [&](std::size_t p) { return pattern[p].kind == Element::Star; },
        [&](std::size_t p, std::size_t n) { return ElementMayMatch(pattern[p], CharacterAt(name, n)); });
}

// Whether the name holds the lower-case ASCII text, letter case ignored. A run of ASCII
// pattern characters can only meet a run of ASCII characters of the name, one byte each.
bool ContainsIgnoringAsciiCase(std::string_view name, std::string_view lowerText)
{
    if (lowerText.empty())
        return true;
    if (lowerText.size() > name.size())
        return false;
    const char first = lowerText.front();
    const bool firstIsLetter = first >= 'a' && first <= 'z';
    for (std::size_t at = 0; at + lowerText.size() <= name.size(); ++at) {
        if (!firstIsLetter) {
            at = name.find(first, at);
            if (at == std::string_view::npos || at + lowerText.size() > name.size())
                return false;
        }
        std::size_t i = 0;
        while (i < lowerText.size() &&
               AsciiLower(static_cast<unsigned char>(name[at + i])) == static_cast<unsigned char>(lowerText[i]))
            ++i;
        if (i == lowerText.size())
            return true;
    }
    return false;
}

bool StartsWithIgnoringAsciiCase(std::string_view name, std::string_view lowerText)
{
    if (lowerText.size() > name.size())
        return false;
    for (std::size_t i = 0; i < lowerText.size(); ++i)
        if (AsciiLower(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(lowerText[i]))
            return false;
    return true;
}

// The run of plain ASCII characters a pattern begins with, in lower case.
std::string LeadingText(const Pattern& pattern)
{
    std::string text;
    for (const Element& element : pattern) {
        if (element.kind != Element::Literal || !IsAscii(element.character))
            break;
        text.push_back(static_cast<char>(AsciiLower(element.character)));
    }
    return text;
}

// A pattern without a star matches only names of as many characters as it has elements.
std::size_t FixedLength(const Pattern& pattern)
{
    for (const Element& element : pattern)
        if (element.kind == Element::Star)
            return 0;
    return pattern.size();
}

bool IsAsciiText(std::string_view text)
{
    unsigned char bits = 0;
    for (char byte : text)
        bits |= static_cast<unsigned char>(byte);
    return bits < 0x80;
}

// The longest run of plain ASCII characters of a pattern, in lower case.
std::string RequiredText(const Pattern& pattern)
{
    std::string best;
    std::string run;
    for (const Element& element : pattern) {
        if (element.kind == Element::Literal && IsAscii(element.character)) {
            run.push_back(static_cast<char>(AsciiLower(element.character)));
            if (run.size() > best.size())
                best = run;
        } else {
            run.clear();
        }
    }
    return best;
}

// The lower-case ASCII characters that an element of a suffix pattern lets through; empty
// when the element cannot be expanded into a trie edge.
std::vector<char> TrieEdges(const Element& element)
{
    std::vector<char> edges;
    switch (element.kind) {
    case Element::Literal:
        if (IsAscii(element.character))
            edges.push_back(static_cast<char>(AsciiLower(element.character)));
        break;
    case Element::AnyOne:
    case Element::Class:
        if (element.kind == Element::Class && (element.negated || !HasOnlyAsciiRanges(element)))
            break;
        for (char32_t c = 1; c < 0x80; ++c) {
            if (c >= 'A' && c <= 'Z')
                continue;  // the walk lowers the name, so the lower-case edge serves both
            const bool upperMatches = c >= 'a' && c <= 'z' && element.kind == Element::Class &&
                                      AsciiInClass(element, c - 'a' + 'A');
            if (element.kind == Element::AnyOne || AsciiInClass(element, c) || upperMatches)
                edges.push_back(static_cast<char>(c));
        }
        break;
    case Element::Star:
        break;
    }
    return edges;
}

// "*" followed by elements that each stand for a small set of ASCII characters.
bool IsSuffixPattern(const Pattern& pattern)
{
    if (pattern.front().kind != Element::Star)
        return false;
    std::size_t expansion = 1;
    for (std::size_t i = 1; i < pattern.size(); ++i) {
        if (pattern[i].kind == Element::Star)
            return false;
        expansion *= TrieEdges(pattern[i]).size();
        if (expansion == 0 || expansion > MaxTrieExpansion)
            return false;
    }
    return true;
}

}  // namespace

FileTypeKeys::FileTypeKeys(const std::vector<std::string>& globPatterns)
{
    std::vector<Pattern> suffixPatterns;
    for (const std::string& text : globPatterns) {
        Pattern pattern = ParsePattern(text);
        if (pattern.empty())
            continue;
        if (IsSuffixPattern(pattern))
            suffixPatterns.push_back(std::move(pattern));
        else
            AddComplex(std::move(pattern));
    }
    BuildTrie(suffixPatterns);
}

void FileTypeKeys::BuildTrie(const std::vector<Pattern>& suffixPatterns)
{
    // Built with plain child lists first, then laid out breadth first.
    std::vector<std::map<unsigned char, std::int32_t>> building(1);
    for (const Pattern& pattern : suffixPatterns) {
        std::vector<std::int32_t> frontier{0};
        for (std::size_t i = pattern.size(); i-- > 1;) {
            std::vector<std::int32_t> next;
            for (std::int32_t node : frontier) {
                for (char edge : TrieEdges(pattern[i])) {
                    auto& children = building[static_cast<std::size_t>(node)];
                    auto [found, added] = children.emplace(static_cast<unsigned char>(edge), 0);
                    if (added) {
                        found->second = static_cast<std::int32_t>(building.size());
                        building.emplace_back();
                    }
                    next.push_back(found->second);
                }
            }
            frontier = std::move(next);
        }
    }
    m_nodes.assign(building.size(), Node());
    std::vector<std::int32_t> order{0};
    std::vector<std::int32_t> placeOf(building.size(), 0);
    std::int32_t nextPlace = 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int32_t old = order[i];
        Node& node = m_nodes[static_cast<std::size_t>(placeOf[static_cast<std::size_t>(old)])];
        node.firstChild = nextPlace;
        for (const auto& [edge, child] : building[static_cast<std::size_t>(old)]) {
            node.edges[edge >> 6] |= std::uint64_t{1} << (edge & 63);
            for (std::size_t block = edge / 8 + 1; block < node.edgesBeforeBlock.size(); ++block)
                ++node.edgesBeforeBlock[block];
            placeOf[static_cast<std::size_t>(child)] = nextPlace++;
            order.push_back(child);
        }
    }
}

inline const FileTypeKeys::Node* FileTypeKeys::ChildOf(const Node& node, unsigned char character) const
{
    const std::uint64_t word = node.edges[character >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (character & 63);
    if ((word & bit) == 0)
        return nullptr;
    const auto blockBits = static_cast<std::uint8_t>(word >> (character & 56));
    const int rank = node.edgesBeforeBlock[character >> 3] + BitsSet[blockBits & ((1u << (character & 7)) - 1)];
    return &m_nodes[static_cast<std::size_t>(node.firstChild + rank)];
}

inline bool FileTypeKeys::HasChildren(const Node& node)
{
    return (node.edges[0] | node.edges[1]) != 0;
}

void FileTypeKeys::AddComplex(Pattern pattern)
{
    ComplexPattern complex{std::move(pattern), std::string(), std::string()};
    complex.requiredText = RequiredText(complex.elements);
    complex.leadingText = LeadingText(complex.elements);
    complex.fixedLength = FixedLength(complex.elements);
    const Element& first = complex.elements.front();
    if (first.kind == Element::Literal && IsAscii(first.character))
        m_complexByFirst[AsciiLower(first.character)].push_back(std::move(complex));
    else
        m_complexAlways.push_back(std::move(complex));
}

bool FileTypeKeys::MayMatchComplex(std::string_view name) const
{
    const bool ascii = IsAsciiText(name);
    std::size_t length = name.size();
    if (!ascii) {
        length = 0;
        for (std::size_t pos = 0; pos < name.size(); ++length) {
            if (IsAscii(static_cast<unsigned char>(name[pos]))) {
                ++pos;
                continue;
            }
            const utf8::Decoded decoded = utf8::DecodeAt(name, pos);
            if (!decoded.valid || LowerCaseMayReachAscii(decoded.codePoint))
                return true;
            pos += decoded.length;
        }
    }
    // The characters one by one only for the rare name that passes the quick tests.
    thread_local std::vector<char32_t> characters;
    bool charactersRead = false;
    const auto mayMatch = [&](const ComplexPattern& pattern) {
        if ((pattern.fixedLength != 0 && pattern.fixedLength != length) ||
            !StartsWithIgnoringAsciiCase(name, pattern.leadingText) ||
            !ContainsIgnoringAsciiCase(name, pattern.requiredText))
            return false;
        if (ascii)
            return PatternMayMatch(pattern.elements, name);
        if (!charactersRead) {
            characters.clear();
            for (std::size_t pos = 0; pos < name.size();) {
                const utf8::Decoded decoded = utf8::DecodeAt(name, pos);
                characters.push_back(decoded.codePoint);
                pos += decoded.length;
            }
            charactersRead = true;
        }
        return PatternMayMatch(pattern.elements, characters);
    };
    for (const ComplexPattern& pattern : m_complexAlways)
        if (mayMatch(pattern))
            return true;
    const auto first = static_cast<unsigned char>(AsciiLower(static_cast<unsigned char>(name.front())));
    if (IsAscii(first))
        for (const ComplexPattern& pattern : m_complexByFirst[first])
            if (mayMatch(pattern))
                return true;
    return false;
}

std::optional<std::string_view> FileTypeKeys::KeyOf(std::string_view name) const
{
    if (name.empty() || MayMatchComplex(name))
        return std::nullopt;
    const Node* node = m_nodes.data();
    std::size_t length = 0;
    while (length < name.size() && HasChildren(*node)) {
        const auto byte = static_cast<unsigned char>(name[name.size() - 1 - length]);
        if (byte >= 0x80)
            return std::nullopt;
        const Node* child = ChildOf(*node, static_cast<unsigned char>(AsciiLower(byte)));
        if (child == nullptr)
            break;
        node = child;
        ++length;
    }
    // Where the walk takes in the whole name, the database's own ways part: its prepared
    // cache never lets a suffix pattern take the first character ("*.gz" does not match
    // ".gz"), its pattern files do.
    if (length == name.size())
        return std::nullopt;
    return name.substr(name.size() - length);
}

}  // namespace korvel
