#include "platform/FileTypeKeys.h"

#include "engine/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace korvel {

namespace {

using Element = FileTypeKeys::Element;
using Pattern = FileTypeKeys::Pattern;

constexpr std::size_t MaxTrieExpansion = 4096;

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
    if (u_tolower(static_cast<UChar32>(c)) < 0x80)
        return true;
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

// The classic wildcard match that falls back only to the last star: linear in practice,
// and exact for patterns whose other elements match one character each.
bool PatternMayMatch(const Pattern& pattern, const std::vector<char32_t>& name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p].kind == Element::Star) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && ElementMayMatch(pattern[p], name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p].kind == Element::Star)
        ++p;
    return p == pattern.size();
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

}  // namespace

FileTypeKeys::FileTypeKeys(const std::vector<std::string>& globPatterns)
{
    m_nodes.emplace_back();
    for (const std::string& text : globPatterns) {
        Pattern pattern = ParsePattern(text);
        if (pattern.empty())
            continue;
        if (!AddToTrie(pattern))
            AddComplex(std::move(pattern));
    }
}

std::int32_t FileTypeKeys::ChildOf(std::int32_t node, char character) const
{
    for (const auto& [edge, child] : m_nodes[static_cast<std::size_t>(node)].children)
        if (edge == character)
            return child;
    return -1;
}

std::int32_t FileTypeKeys::AddChild(std::int32_t node, char character)
{
    const std::int32_t existing = ChildOf(node, character);
    if (existing >= 0)
        return existing;
    const auto child = static_cast<std::int32_t>(m_nodes.size());
    m_nodes.emplace_back();
    m_nodes[static_cast<std::size_t>(node)].children.emplace_back(character, child);
    return child;
}

bool FileTypeKeys::AddToTrie(const Pattern& pattern)
{
    if (pattern.front().kind != Element::Star)
        return false;
    std::vector<std::vector<char>> edges;
    std::size_t expansion = 1;
    for (std::size_t i = pattern.size(); i-- > 1;) {
        if (pattern[i].kind == Element::Star)
            return false;
        edges.push_back(TrieEdges(pattern[i]));
        expansion *= edges.back().size();
        if (edges.back().empty() || expansion > MaxTrieExpansion)
            return false;
    }
    // Every combination of the edges, last character of the pattern first.
    std::vector<std::int32_t> frontier{0};
    for (const std::vector<char>& step : edges) {
        std::vector<std::int32_t> next;
        for (std::int32_t node : frontier)
            for (char edge : step)
                next.push_back(AddChild(node, edge));
        frontier = std::move(next);
    }
    return true;
}

void FileTypeKeys::AddComplex(Pattern pattern)
{
    const Element& first = pattern.front();
    if (first.kind == Element::Literal && IsAscii(first.character))
        m_complexByFirst[AsciiLower(first.character)].push_back(std::move(pattern));
    else
        m_complexAlways.push_back(std::move(pattern));
}

bool FileTypeKeys::MayMatchComplex(std::string_view name) const
{
    thread_local std::vector<char32_t> chars;
    chars.clear();
    for (std::size_t pos = 0; pos < name.size();) {
        const auto byte = static_cast<unsigned char>(name[pos]);
        if (byte < 0x80) {
            chars.push_back(byte);
            ++pos;
            continue;
        }
        const utf8::Decoded decoded = utf8::DecodeAt(name, pos);
        if (!decoded.valid || LowerCaseMayReachAscii(decoded.codePoint))
            return true;
        chars.push_back(decoded.codePoint);
        pos += decoded.length;
    }
    for (const Pattern& pattern : m_complexAlways)
        if (PatternMayMatch(pattern, chars))
            return true;
    if (!chars.empty() && IsAscii(chars.front()))
        for (const Pattern& pattern : m_complexByFirst[AsciiLower(chars.front())])
            if (PatternMayMatch(pattern, chars))
                return true;
    return false;
}

std::optional<std::string_view> FileTypeKeys::KeyOf(std::string_view name) const
{
    if (name.empty() || MayMatchComplex(name))
        return std::nullopt;
    std::int32_t node = 0;
    std::size_t length = 0;
    while (length < name.size() && !m_nodes[static_cast<std::size_t>(node)].children.empty()) {
        const auto byte = static_cast<unsigned char>(name[name.size() - 1 - length]);
        if (byte >= 0x80)
            return std::nullopt;
        const std::int32_t child = ChildOf(node, static_cast<char>(AsciiLower(byte)));
        if (child < 0)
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
