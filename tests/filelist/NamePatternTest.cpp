/*
 * Checks how file names are matched against star and question mark patterns, and how text typed
 * into the filter becomes such a pattern. The tables pair inputs with results, while two long-name
 * checks guard the matcher's running time. The last two tests cover the shortcuts for patterns
 * that take all names or none, and the wrapping of plain text in stars.
 */
#include "filelist/FileList.h"
#include "filelist/NamePattern.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

struct MatchCase {
    const char* name;
    std::string_view pattern;
    std::string_view fileName;
    bool matches;
};

TEST(MatchesNamePatternTest, FollowsTheFileNamePatternRules)
{
    const MatchCase cases[] = {
        {"extension in other case", "*.TXT", "a.txt", true},
        {"name in other case", "*.TXT", "B.txt", true},
        {"star does not swallow a longer end", "*.TXT", "a.txt.bak", false},
        {"question mark is one character", "a?c", "abc", true},
        {"question mark is not two", "a?c", "abbc", false},
        {"question mark is not none", "a?c", "ac", false},
        {"question mark takes a two-byte character", "?", "ä", true},
        {"question mark takes a four-byte character", "?", "𝄞", true},
        {"two question marks need two characters", "??", "ä", false},
        {"question mark takes a malformed byte", "a?", "a\xFF", true},
        {"semicolon is literal", "*a;b*", "xa;by", true},
        {"semicolon is no list separator (a)", "*a;b*", "a", false},
        {"semicolon is no list separator (b)", "*a;b*", "b", false},
        {"comma and space are literal", "a, b", "a, b", true},
        {"space counts", "a b", "ab", false},
        {"brackets are literal", "[ab]", "[AB]", true},
        {"brackets are no class", "[ab]", "a", false},
        {"star dot star takes a name without a dot", "*.*", "README", true},
        {"star dot star takes a dotted name", "*.*", "a.b.c", true},
        {"star alone", "*", "anything at all", true},
        {"umlaut case", "Ä*", "äpfel", true},
        {"umlaut case the other way", "ä*", "ÄPFEL", true},
        {"greek case", "σ", "Σ", true},
        {"capital sharp s folds to sharp s", "straße", "STRAẞE", true},
        {"one character never folds to two", "STRASSE", "straße", false},
        {"kelvin sign is a k", "k*", "\xE2\x84\xAA" "elvin", true},
        {"accent still counts", "e", "é", false},
        {"same malformed byte", "\xFF", "\xFF", true},
        {"different malformed bytes", "\xFE", "\xFF", false},
        {"malformed byte is not its latin-1 letter", "\xE9", "é", false},
        {"pattern with a slash matches nothing", "a/b", "a/b", false},
        {"slash after a star", "*/*", "x", false},
        {"star at both ends", "*abc*", "xxABCyy", true},
        {"star at both ends needs the text", "*abc*", "ab c", false},
        {"star may be empty", "a*b", "ab", true},
        {"backtracks to the last star", "*ab*ab", "abxab_ab", true},
        {"trailing stars", "abc**", "abc", true},
        {"empty pattern", "", "a", false},
    };
    // The matcher takes the file name first, whereas the rows list the pattern first.
    for (const MatchCase& c : cases)
        EXPECT_EQ(MatchesNamePattern(c.fileName, c.pattern), c.matches) << c.name;
}

TEST(MatchesNamePatternTest, ManyStarsOnALongNameStayCheap)
{
    // Backtracking into every star would take longer than the universe here; the matcher
    // goes back only to the last star, so these return at once.
    const std::string noB(5000, 'a');
    // The name holds no b, so the match must fail after all the stars have been tried; the next
    // line appends the b and the same pattern fits.
    EXPECT_FALSE(MatchesNamePattern(noB, "*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(MatchesNamePattern(noB + "b", "*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_FALSE(MatchesNamePattern(noB, "*a?a*a?a*a?a*a?a*a?a*c"));
}

TEST(NamePatternTest, KnowsWhenItTakesAllOrNothing)
{
    // "*.*" counts as taking everything, so it must also take names without a dot. A pattern with
    // a slash can take nothing, since no file name contains one.
    EXPECT_TRUE(NamePattern("*").MatchesEverything());
    EXPECT_TRUE(NamePattern("***").MatchesEverything());
    EXPECT_TRUE(NamePattern("*.*").MatchesEverything());
    EXPECT_FALSE(NamePattern("*.txt").MatchesEverything());
    EXPECT_TRUE(NamePattern("*/").MatchesNothing());
    EXPECT_FALSE(NamePattern("*").MatchesNothing());
}

struct FilterCase {
    const char* name;
    std::string_view filterText;
    std::string_view pattern;
};

TEST(NamePatternFromFilterTest, WrapsPlainTextAndKeepsPatterns)
{
    // Text with a star or question mark is already a pattern and stays as it is; other text gets a
    // star at both ends, so "a;b" becomes "*a;b*". Empty text gives a single star, not two.
    const FilterCase cases[] = {
        {"empty lists everything", "", "*"},
        {"plain text is searched for", "abc", "*abc*"},
        {"plain text with semicolon", "a;b", "*a;b*"},
        {"single space", " ", "* *"},
        {"star pattern stays", "*.txt", "*.txt"},
        {"question mark pattern stays", "a?c", "a?c"},
        {"star alone stays", "*", "*"},
        {"umlauts stay", "Größe", "*Größe*"},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(NamePatternFromFilter(c.filterText), c.pattern) << c.name;
}

}  // namespace
}  // namespace korvel
