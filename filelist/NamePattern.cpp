/*
 * Matches file names against a wildcard pattern without regard to letter case. The constructor
 * decodes the pattern once into folded characters and sorts out patterns that fit every name or
 * none; for the rest, Matches folds the name the same way and compares the two lists. Both sides
 * must go through Fold, or equal letters would no longer meet.
 */
#include "filelist/NamePattern.h"

#include "filelist/FileList.h"
#include "engine/Utf8.h"
#include "engine/Wildcards.h"
#include "platform/CaseFolding.h"

namespace korvel {

namespace {

// Wildcards lie above every code point and every malformed byte of a name.
constexpr char32_t AnyRun = 0x7FFFFFFF;
constexpr char32_t AnyOne = 0x7FFFFFFE;

char32_t Fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    return FoldCaseSimple(c);
}

void FoldName(std::string_view name, std::vector<char32_t>& out)
{
    out.clear();
    for (std::size_t pos = 0; pos < name.size();) {
        const auto byte = static_cast<unsigned char>(name[pos]);
        if (byte < 0x80) {
            out.push_back(Fold(byte));
            ++pos;
            continue;
        }
        const utf8::Decoded decoded = utf8::DecodeAt(name, pos);
        out.push_back(Fold(decoded.codePoint));
        pos += decoded.length;
    }
}

// True for an empty list as well, which is why the constructor tests for that separately.
bool OnlyRuns(const std::vector<char32_t>& elements)
{
    for (char32_t element : elements)
        if (element != AnyRun)
            return false;
    return true;
}

bool MatchFolded(const std::vector<char32_t>& pattern, const std::vector<char32_t>& name)
{
    return MatchWildcards(
        pattern.size(), name.size(), [&](std::size_t p) { return pattern[p] == AnyRun; },
        [&](std::size_t p, std::size_t n) { return pattern[p] == AnyOne || pattern[p] == name[n]; });
}

}  // namespace

NamePattern::NamePattern(std::string_view pattern)
{
    if (pattern.find('/') != std::string_view::npos) {
        m_kind = Kind::Nothing;
        return;
    }
    for (std::size_t pos = 0; pos < pattern.size();) {
        const utf8::Decoded decoded = utf8::DecodeAt(pattern, pos);
        if (decoded.codePoint == '*')
            m_elements.push_back(AnyRun);
        else if (decoded.codePoint == '?')
            m_elements.push_back(AnyOne);
        else
            m_elements.push_back(Fold(decoded.codePoint));
        pos += decoded.length;
    }
    // "*.*" is compared as a whole text, because as a glob it would demand a dot in the name.
    if (pattern == "*.*" || (!m_elements.empty() && OnlyRuns(m_elements)))
        m_kind = Kind::Everything;
}

bool NamePattern::Matches(std::string_view name) const
{
    if (m_kind != Kind::Glob)
        return m_kind == Kind::Everything;
    // Kept per thread so that its memory is reused from name to name; FoldName clears it before
    // filling it.
    thread_local std::vector<char32_t> folded;
    FoldName(name, folded);
    return MatchFolded(m_elements, folded);
}

// Text without a wildcard may stand anywhere in the name: "abc" becomes "*abc*", while "*.jpg"
// stays as it is.
std::string NamePatternFromFilter(std::string_view filterText)
{
    if (filterText.empty())
        return "*";
    if (filterText.find_first_of("*?") == std::string_view::npos)
        return "*" + std::string(filterText) + "*";
    return std::string(filterText);
}

// Reads the pattern anew on each call; for many names, one NamePattern kept by the caller saves
// that work.
bool MatchesNamePattern(std::string_view name, std::string_view pattern)
{
    return NamePattern(pattern).Matches(name);
}

}  // namespace korvel
