/*
 * Checks the German texts that the file list shows for sizes, dates and counts. Each test walks a
 * table of inputs with the exact text expected and puts the case's name or number into the failure
 * message. Sizes take their thousands separator as an argument, while dates depend on the local
 * time zone, which therefore has to be pinned before DateText runs.
 */
#include "filelist/FileList.h"

#include "common/PinnedTimeZone.h"

#include <gtest/gtest.h>

#include <limits>

namespace korvel {
namespace {

struct SizeCase {
    const char* name;
    std::int64_t size;
    std::string_view separator;
    std::string_view text;
};

TEST(SizeTextTest, WholeKilobytesWithGroupedThousands)
{
    // Sizes are cut to whole kilobytes, yet a single byte still shows as 1: 1 and 2047 bytes both
    // give 1 KB, while 5'000'000 / 1024 = 4882.8 gives 4.882 KB. Zero and negative sizes give 0
    // KB.
    const SizeCase cases[] = {
        {"empty file", 0, ".", "0 KB"},
        {"negative size", -5, ".", "0 KB"},
        {"most negative size", std::numeric_limits<std::int64_t>::min(), ".", "0 KB"},
        {"one byte", 1, ".", "1 KB"},
        {"one kilobyte", 1024, ".", "1 KB"},
        {"just over", 1025, ".", "1 KB"},
        {"just under two", 2047, ".", "1 KB"},
        {"two kilobytes", 2048, ".", "2 KB"},
        {"three digits", 999 * 1024, ".", "999 KB"},
        {"first group", 1000 * 1024, ".", "1.000 KB"},
        {"five million bytes", 5'000'000, ".", "4.882 KB"},
        {"three gigabytes", 3'000'000'000, ".", "2.929.687 KB"},
        {"largest size", std::numeric_limits<std::int64_t>::max(), ".", "9.007.199.254.740.991 KB"},
        {"comma separator", 5'000'000, ",", "4,882 KB"},
        {"narrow no-break space", 1'234'567'890, "\xE2\x80\xAF", "1\xE2\x80\xAF" "205\xE2\x80\xAF" "632 KB"},
        {"no separator", 5'000'000, "", "4882 KB"},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(SizeText(c.size, c.separator), c.text) << c.name;
}

struct DateCase {
    const char* name;
    std::int64_t seconds;
    std::string_view text;
};

TEST(DateTextTest, LocalTimeInTheListsPattern)
{
    const test::PinnedTimeZone zone(test::PinnedTimeZone::CentralEurope);
    // 1709644029 is 13:07:09 UTC, shown an hour later in winter; in July the difference is two
    // hours. On 27 October two moments 3600 seconds apart share one text, because it names no
    // zone.
    const DateCase cases[] = {
        {"winter afternoon", 1709644029, "05.03.2024 14:07:09"},
        {"summer time", 1719828000, "01.07.2024 12:00:00"},
        {"epoch is one in the morning here", 0, "01.01.1970 01:00:00"},
        {"second before the epoch", -1, "01.01.1970 00:59:59"},
        {"last summer-time half hour", 1729989000, "27.10.2024 02:30:00"},
        {"same wall time one hour later", 1729992600, "27.10.2024 02:30:00"},
        {"new year's eve", 1704063599, "31.12.2023 23:59:59"},
        {"leap day", 1709164800, "29.02.2024 01:00:00"},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(DateText(c.seconds), c.text) << c.name;
}

struct CountCase {
    std::size_t count;
    std::string_view elements;
    std::string_view selected;
};

TEST(StatusTextTest, OneIsSingularEverythingElsePlural)
{
    // Counts carry no thousands separator, unlike sizes, and zero takes the plural.
    const CountCase cases[] = {
        {0, "0 Elemente", "0 Elemente ausgewählt"},
        {1, "1 Element", "1 Element ausgewählt"},
        {2, "2 Elemente", "2 Elemente ausgewählt"},
        {1234, "1234 Elemente", "1234 Elemente ausgewählt"},
        {100000, "100000 Elemente", "100000 Elemente ausgewählt"},
    };
    for (const CountCase& c : cases) {
        EXPECT_EQ(ElementCountText(c.count), c.elements) << c.count;
        EXPECT_EQ(SelectedCountText(c.count), c.selected) << c.count;
    }
}

}  // namespace
}  // namespace korvel
