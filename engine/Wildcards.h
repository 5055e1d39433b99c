#pragma once

#include <cstddef>

namespace korvel {

// The classic wildcard match of a pattern against a name, element by element: "*" any
// run, every other element one character. On a mismatch it falls back only to the last
// "*", since each later "*" supersedes the earlier ones; so the work stays near name
// length times pattern length however many stars there are, and the result is exact
// as long as every other element matches exactly one character.
//
// isAnyRun(p) tells whether pattern element p is "*"; matchesOne(p, n) whether element
// p matches character n of the name.
template <typename IsAnyRun, typename MatchesOne>
bool MatchWildcards(std::size_t patternLength, std::size_t nameLength, IsAnyRun isAnyRun,
                    MatchesOne matchesOne)
{
    constexpr std::size_t NoStar = static_cast<std::size_t>(-1);
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = NoStar;
    std::size_t starN = 0;
    while (n < nameLength) {
        if (p < patternLength && isAnyRun(p)) {
            starP = p++;
            starN = n;
        } else if (p < patternLength && matchesOne(p, n)) {
            ++p;
            ++n;
        } else if (starP != NoStar) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < patternLength && isAnyRun(p))
        ++p;
    return p == patternLength;
}

}  // namespace korvel
