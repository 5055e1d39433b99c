/*
 * Checks locale-aware text comparison from three sides: direct comparison, sort keys, and the
 * shared collator behind UserCollator(). The first table fixes the expected sign for chosen pairs,
 * and the key test then holds byte order to whatever Compare answers. Magnitudes are dropped
 * through Sign, because only the direction of a result counts. The last test changes the locale of
 * the shared collator and resets it at its end.
 */
#include "platform/Collation.h"

#include "common/Sign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvel {
namespace {

using test::Sign;

struct CompareCase {
    const char* name;
    const char* locale;
    std::string_view first;
    std::string_view second;
    int expected;  // sign
};

TEST(CollatorTest, IgnoresCaseAndFollowsTheLocale)
{
    const CompareCase cases[] = {
        {"case of ascii letters", "de_DE", "a.txt", "A.TXT", 0},
        {"case of umlauts", "de_DE", "ärger", "ÄRGER", 0},
        {"case does not put capitals first", "de_DE", "Zebra", "apfel", 1},
        {"accent still counts", "de_DE", "apfel", "äpfel", -1},
        {"umlaut among its base letter in german", "de_DE", "Äpfel", "Birne", -1},
        {"umlaut after z in swedish", "sv_SE", "Äpple", "Zebra", 1},
        {"digits as characters, not numbers", "de_DE", "file10", "file9", -1},
        {"shorter prefix first", "de_DE", "abc", "abcd", -1},
        {"root order for C is case-blind", "C", "B", "a", 1},
        {"root order for POSIX is case-blind", "POSIX", "b", "A", 1},
        {"unknown locale falls back to root", "xx_YY", "b", "A", 1},
    };
    for (const CompareCase& c : cases) {
        const Collator collator(c.locale);
        EXPECT_EQ(Sign(collator.Compare(c.first, c.second)), c.expected) << c.name;
        // Swapping the arguments must flip the sign. An expected 0 stays 0, so texts that differ
        // only in case must be equal in both directions.
        EXPECT_EQ(Sign(collator.Compare(c.second, c.first)), -c.expected) << c.name << " (swapped)";
    }
}

TEST(CollatorTest, SortKeysOrderAsCompareDoes)
{
    // For malformed bytes such as "a\xFF" no particular order is demanded, only that key and
    // Compare agree on it.
    const std::vector<std::string> texts = {
        "a.txt", "A.TXT", "Äpfel", "apfel", "Apfel", "Birne", "zebra", "Zebra", "10 KB", "9 KB",
        "1.000 KBname", "999 KBname", "Straße", "STRASSE", "résumé", "resume", "", " ", "-",
        "a\xFF", "a\xFE", "\xC3", "日本語", "𝄞 Noten", "file-1", "file_1", "file 1",
    };
    for (const char* locale : {"de_DE", "sv_SE", "C"}) {
        const Collator collator(locale);
        std::vector<std::string> keys;
        for (const std::string& text : texts) {
            std::string key;
            collator.AppendSortKey(text, key);
            keys.push_back(std::move(key));
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            for (std::size_t j = 0; j < texts.size(); ++j) {
                // std::string compares bytes as unsigned values, so key bytes above 0x7F sort
                // after ASCII. The loops include i == j, where both sides must give 0.
                const int byKey = Sign(keys[i].compare(keys[j]));
                EXPECT_EQ(byKey, Sign(collator.Compare(texts[i], texts[j])))
                    << locale << ": \"" << texts[i] << "\" vs \"" << texts[j] << "\"";
            }
        }
    }
}

TEST(CollatorTest, SortKeyIsAppendedToWhatIsThere)
{
    const Collator collator("de_DE");
    std::string alone;
    collator.AppendSortKey("Name", alone);
    std::string after = "xy";
    collator.AppendSortKey("Name", after);
    EXPECT_EQ(after, "xy" + alone);
    EXPECT_EQ(alone.find('\0'), std::string::npos);
}

TEST(UserCollatorTest, CanBePinnedAndReset)
{
    SetUserCollatorLocale("sv_SE");
    EXPECT_EQ(UserCollator().LocaleName(), "sv_SE");
    EXPECT_GT(UserCollator().Compare("Äpple", "Zebra"), 0);
    SetUserCollatorLocale("de_DE");
    EXPECT_LT(UserCollator().Compare("Äpple", "Zebra"), 0);
    // After the reset the locale is no longer one chosen here, so the check uses a pair that
    // differs only in case.
    ResetUserCollator();
    EXPECT_EQ(UserCollator().Compare("a.txt", "A.TXT"), 0);
}

}  // namespace
}  // namespace korvel
