/*
 * Checks both foldings against tables of input and expected result. The full folding takes UTF-8
 * text and may change its length, while the simple one maps one code point to exactly one. Bytes
 * that are not valid UTF-8 must come through both unchanged, so that distinct names never merge.
 * The tests share no state and can run in any order.
 */
#include "platform/CaseFolding.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

struct FullCase {
    const char* name;
    std::string_view text;
    // Can differ from the text in byte length: the kelvin sign shrinks from three bytes to one,
    // and İ grows from two to three.
    std::string_view folded;
};

TEST(FoldCaseFullTest, FoldsEveryLetterFully)
{
    const FullCase cases[] = {
        {"ascii", "Hello World.TXT", "hello world.txt"},
        {"umlauts", "ÄÖÜäöü", "äöüäöü"},
        {"sharp s becomes ss", "Straße", "strasse"},
        {"capital sharp s", "STRAẞE", "strasse"},
        {"greek sigmas fold alike", "ΣΑΣ ς", "σασ σ"},
        {"dotted capital i", "İ", "i\xCC\x87"},
        {"kelvin sign", "\xE2\x84\xAA", "k"},
        {"outside the basic plane", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret
        {"digits and signs stay", "1-2_3 (4).", "1-2_3 (4)."},
        {"empty", "", ""},
    };
    for (const FullCase& c : cases)
        EXPECT_EQ(FoldCaseFull(c.text), c.folded) << c.name;
}

TEST(FoldCaseFullTest, KeepsMalformedBytesAsTheyAre)
{
    // "A\xFF" "b" is split because a hex escape would otherwise take the b as another digit.
    const FullCase cases[] = {
        {"lone high byte", "A\xFF" "B", "a\xFF" "b"},
        {"cut sequence before a letter", "\xC3" "Ä", "\xC3" "ä"},
        {"stray continuation after a letter", "Ä\x80", "ä\x80"},
        {"overlong slash", "\xC0\xAF", "\xC0\xAF"},
        {"encoded surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
    };
    for (const FullCase& c : cases)
        EXPECT_EQ(FoldCaseFull(c.text), c.folded) << c.name;
}

TEST(FoldCaseFullTest, DifferentMalformedNamesStayDifferent)
{
    // Replacing each bad byte with one common substitute character would make these two equal.
    EXPECT_NE(FoldCaseFull("a\xFE"), FoldCaseFull("a\xFF"));
    EXPECT_NE(FoldCaseFull("\xC3"), FoldCaseFull("\xC3\xA4"));
    EXPECT_EQ(FoldCaseFull("X\xFE"), FoldCaseFull("x\xFE"));
}

struct SimpleCase {
    const char* name;
    char32_t codePoint;
    char32_t folded;
};

TEST(FoldCaseSimpleTest, FoldsOneCharacterIntoOne)
{
    // The last two values lie above U+10FFFF, so they are written as numbers, not character
    // literals.
    const SimpleCase cases[] = {
        {"ascii capital", U'A', U'a'},
        {"ascii small", U'z', U'z'},
        {"umlaut", U'Ä', U'ä'},
        {"sharp s has no simple folding", U'ß', U'ß'},
        {"capital sharp s folds to sharp s", U'ẞ', U'ß'},
        {"final sigma", U'ς', U'σ'},
        {"kelvin sign", U'\u212A', U'k'},
        {"digit", U'7', U'7'},
        {"deseret capital", U'\U00010400', U'\U00010428'},
        {"malformed byte stands for itself", 0x1100FF, 0x1100FF},
        {"far above unicode", 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const SimpleCase& c : cases)
        EXPECT_EQ(FoldCaseSimple(c.codePoint), c.folded) << c.name;
}

}  // namespace
}  // namespace korvel
