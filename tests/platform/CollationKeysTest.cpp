#include "platform/Collation.h"
#include "platform/CollationKeys.h"

#include "common/Sign.h"

#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace korvel {
namespace {

using test::Sign;

std::string KeyOf(const Collator& collator, std::string_view text)
{
    std::string key;
    collator.AppendSortKey(text, key);
    return key;
}

struct PairCase {
    const char* name;
    const char* locale;
    std::string_view first;
    std::string_view second;
};

// Where a character's weights depend on its neighbours the key must still order as the
// collator does: contractions and their beginnings standing alone, prefix rules,
// combining marks in either order, expansions, characters beyond the Basic Multilingual
// Plane, malformed bytes, and collators whose order the keys cannot follow by character.
TEST(CollationKeyTest, OrdersAsCompareWhereCharactersDependOnTheirNeighbours)
{
    const PairCase cases[] = {
        {"l with middle dot is one element", "de_DE", "l\xC2\xB7z", "lz"},
        {"l alone before middle dot", "de_DE", "la", "l\xC2\xB7" "a"},
        {"czech ch after h", "cs", "chata", "hrad"},
        {"czech c and h apart", "cs", "cukr", "chata"},
        {"czech ch in the middle", "cs", "macha", "mahr"},
        {"danish aa after z", "da", "aabenraa", "zebra"},
        {"danish a alone", "da", "abe", "zebra"},
        {"traditional spanish ll", "es@collation=traditional", "llama", "luz"},
        {"hungarian dzs", "hu", "dzsungel", "dz\xC3\xA9"},
        {"combining marks in either order", "de_DE", "a\xCC\x81\xCC\xA3", "a\xCC\xA3\xCC\x81"},
        {"combining mark against precomposed", "de_DE", "a\xCC\x88pfel", "\xC3\xA4pfel"},
        {"marks reordered where text is normalized", "vi", "a\xCC\x81\xCC\xA3", "a\xCC\xA3\xCC\x80"},
        {"sharp s expands", "de_DE", "stra\xC3\x9F" "e", "strasse"},
        {"japanese length mark after kana", "ja", "\xE3\x82\xAB\xE3\x83\xBC", "\xE3\x82\xAB\xE3\x82\xA2"},
        {"beyond the basic plane", "de_DE", "\xF0\x9F\x98\x80 a", "\xF0\x9F\x98\x81 a"},
        {"malformed byte against replacement character", "de_DE", "a\xFF", "a\xEF\xBF\xBD"},
        {"backwards accents in canadian french", "fr_CA", "cot\xC3\xA9", "c\xC3\xB4te"},
        {"cyrillic reordered before latin", "ru", "\xD0\xB0", "a"},
    };
    for (const PairCase& c : cases) {
        const Collator collator(c.locale);
        const int byKey = Sign(KeyOf(collator, c.first).compare(KeyOf(collator, c.second)));
        EXPECT_EQ(byKey, Sign(collator.Compare(c.first, c.second))) << c.name;
    }
}

// Names built from pieces that meet every path of the keys: plain ASCII, letters with
// accents, the beginnings and ends of contractions, combining marks, other scripts,
// characters beyond the Basic Multilingual Plane and malformed bytes.
std::vector<std::string> MixedNames(std::size_t count)
{
    static const char* const pieces[] = {
        "IMG_", "2023", "0", "9", " ", "-", "_", ".", ".jpg", ".JPG", "a", "A", "l", "L", "\xC2\xB7", "c", "h",
        "ch", "CH", "aa", "ll", "dz", "s", "ss", "\xC3\x9F", "\xC3\xA4", "\xC3\x84", "\xC3\xB6", "o", "e",
        "\xC3\xA9", "\xCC\x81", "\xCC\x88", "\xCC\xA3", "\xC3\xA5", "\xC3\xB8", "\xC3\xA6", "\xC5\x93",
        "\xCE\xA9", "\xD0\xB6", "\xE6\x97\xA5", "\xED\x95\x9C", "\xE3\x82\xAB", "\xE3\x83\xBC",
        "\xF0\x9F\x98\x80", "\xFF", "\xEF\xB7\x91", "Z", "z",
    };
    std::mt19937 random(11);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        const std::size_t length = random() % 6;
        for (std::size_t p = 0; p < length; ++p)
            name += pieces[random() % std::size(pieces)];
        names.push_back(std::move(name));
    }
    return names;
}

class IcuCollator {
public:
    explicit IcuCollator(const char* locale)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open(locale, &status);
        ucol_setStrength(m_collator, UCOL_SECONDARY);
    }
    ~IcuCollator() { ucol_close(m_collator); }
    IcuCollator(const IcuCollator&) = delete;
    IcuCollator& operator=(const IcuCollator&) = delete;

    UCollator* get() const { return m_collator; }

    int Compare(std::string_view first, std::string_view second) const
    {
        std::vector<char16_t> a;
        std::vector<char16_t> b;
        ToCollationUnits(first, a);
        ToCollationUnits(second, b);
        return ucol_strcoll(m_collator, a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                            static_cast<std::int32_t>(b.size()));
    }

private:
    UCollator* m_collator = nullptr;
};

// The keys made character by character, for collators that compare two plain levels,
// with and without contractions of their own. A fault in them makes the keys' own
// probes refuse the collator, or, past the probes, orders these names differently.
TEST(CollationKeyTest, KeysOfMixedNamesOrderAsTheCollatorDoes)
{
    const std::vector<std::string> names = MixedNames(2500);
    for (const char* locale : {"de_DE", "sv_SE", "cs", "da", "es@collation=traditional", "vi", ""}) {
        const IcuCollator collator(locale);
        const std::unique_ptr<CollationKeys> keys = CollationKeys::For(collator.get());
        ASSERT_NE(keys, nullptr) << locale;
        std::vector<std::pair<std::string, std::string>> keyed;
        for (const std::string& name : names) {
            std::string key;
            keys->Append(name, key);
            keyed.emplace_back(std::move(key), name);
        }
        std::sort(keyed.begin(), keyed.end());
        const auto expectSameOrder = [&](std::size_t i, std::size_t j) {
            const int byKey = Sign(keyed[i].first.compare(keyed[j].first));
            ASSERT_EQ(byKey, collator.Compare(keyed[i].second, keyed[j].second))
                << locale << ": \"" << keyed[i].second << "\" vs \"" << keyed[j].second << "\"";
        };
        for (std::size_t i = 1; i < keyed.size(); ++i)
            expectSameOrder(i - 1, i);
        for (std::size_t i = 0; i + 37 < keyed.size(); i += 5)
            expectSameOrder(i, i + 37);
    }
}

}  // namespace
}  // namespace korvel
