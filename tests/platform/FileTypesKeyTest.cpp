/*
 * Checks how a file name is reduced to the tail that decides its type, so that names with the same
 * tail can share one lookup. Glob patterns go in once at construction, and KeyOf then answers per
 * name. It has three kinds of answer: a tail, an empty key when no pattern fits, or no key at all
 * when the name must be looked up by itself.
 */
#include "platform/FileTypeKeys.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvel {
namespace {

// Mixes suffixes, twins that differ only in case, character classes, a literal name, a prefix and
// a star in the middle, so that the kinds can interfere with each other.
const std::vector<std::string> Patterns = {
    "*.txt", "*.tar.gz", "*.gz", "*.C", "*.c", "*~", "*.[1-9]", "*.anim[1-9j]",
    "makefile", "readme*", "*.so.[0-9]*", "[0-9][0-9][0-9].vdr",
};

struct KeyCase {
    const char* name;
    std::string_view fileName;
    std::optional<std::string_view> key;  // nothing: the name needs its own lookup
};

TEST(FileTypeKeysTest, KeyIsTheTailThatDecidesTheType)
{
    const FileTypeKeys keys(Patterns);
    // The name is followed from its end for as long as some pattern goes on. In "xtar.gz" the tail
    // "tar.gz" fits the end of "*.tar.gz", but "x" is not the dot needed next, so the key is
    // "tar.gz". If the walk uses up the whole name, as in ".gz", there is no key.
    const KeyCase cases[] = {
        {"plain suffix", "notes.txt", ".txt"},
        {"suffix keeps the name's case", "NOTES.TXT", ".TXT"},
        {"longest suffix of two", "backup.tar.gz", ".tar.gz"},
        {"shorter suffix alone", "backup.gz", ".gz"},
        {"walk stops where no pattern goes on", "xtar.gz", "tar.gz"},
        {"case-sensitive twins stay apart (upper)", "prog.C", ".C"},
        {"case-sensitive twins stay apart (lower)", "prog.c", ".c"},
        {"suffix without a dot", "draft~", "~"},
        {"class at the end", "page.3", ".3"},
        {"outside the class", "page.0", ""},
        {"class after letters", "movie.ANIMj", ".ANIMj"},
        {"no pattern fits", "data.bin", ""},
        {"walk takes in the whole name", ".gz", std::nullopt},
        {"walk takes in all but one character", "x.gz", ".gz"},
        {"literal name", "Makefile", std::nullopt},
        {"literal name is not a prefix", "makefile.txt", ".txt"},
        {"prefix pattern", "README.md", std::nullopt},
        {"middle star pattern", "libz.so.1.2", std::nullopt},
        {"middle star pattern needs its digit", "libz.so.x", ""},
        {"whole-name class pattern", "123.vdr", std::nullopt},
        {"whole-name class pattern needs digits", "12a.vdr", ""},
        {"umlaut before the decisive tail", "Größe.txt", ".txt"},
        {"umlaut inside the walk", "file.tä", std::nullopt},
        {"kelvin sign lowers to ascii", "\xE2\x84\xAA" "a.txt", std::nullopt},
        {"dotted capital i lowers to two characters", "\xC4\xB0" ".txt", std::nullopt},
        {"malformed byte", "caf\xE9.txt", std::nullopt},
        {"empty name", "", std::nullopt},
    };
    for (const KeyCase& c : cases) {
        const std::optional<std::string_view> key = keys.KeyOf(c.fileName);
        EXPECT_EQ(key.has_value(), c.key.has_value()) << c.name;
        // Compared only if both sides hold a key; a mismatch in presence was reported just above,
        // and dereferencing an empty optional is undefined.
        if (key && c.key) {
            EXPECT_EQ(*key, *c.key) << c.name;
        }
    }
}

TEST(FileTypeKeysTest, UnusualPatternsFallBackToOwnLookups)
{
    struct PatternCase {
        const char* name;
        std::string pattern;
        std::string_view fileName;
        bool ownLookup;
    };
    // The range "[A-z]" runs from 0x41 to 0x7A and includes "_" at 0x5F. Lowered to "[a-z]" it
    // would start at 0x61 and miss it, hence the row that reads the range in both cases.
    const PatternCase cases[] = {
        {"negated class may match anything", "*.[!a]x", "q.bx", true},
        {"negated class still needs its literal", "*.[!a]x", "q.by", false},
        {"unclosed class", "*.[ab", "q.zz", false},
        {"unclosed class is still a suffix", "*.[ab", "q.[ab", false},
        {"backslash may be an escape", "a\\*b", "a*b", true},
        {"question mark in a suffix", "*.?z", "f.QZ", false},
        {"non-ascii literal", "*.ä", "f.x", false},
        {"non-ascii literal may match after case mapping", "*.ä", "f.Ä", true},
        {"prefix pattern is case-blind", "readme*", "ReadMe.txt", true},
        {"range read in both cases", "[A-z]*.dat", "_x.dat", true},
    };
    for (const PatternCase& c : cases) {
        // Built from the row's pattern alone, so no other pattern can be the cause of an own
        // lookup.
        const FileTypeKeys keys({c.pattern});
        EXPECT_EQ(!keys.KeyOf(c.fileName).has_value(), c.ownLookup) << c.name;
    }
}

}  // namespace
}  // namespace korvel
