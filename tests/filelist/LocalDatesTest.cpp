#include "filelist/FileList.h"
#include "filelist/LocalDates.h"

#include "common/PinnedTimeZone.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korvel {
namespace {

// Times that put several entries on the days where the clocks change and on ordinary
// days, in both orders, so that the day's offset is reused on either side of a change.
std::vector<std::int64_t> TimesAround(std::int64_t from, std::int64_t to, std::int64_t step)
{
    std::vector<std::int64_t> times;
    for (std::int64_t t = from; t <= to; t += step)
        times.push_back(t);
    for (std::int64_t t = to; t >= from; t -= step * 3 + 17)
        times.push_back(t);
    return times;
}

struct ZoneCase {
    const char* name;
    const char* zone;
};

// The listing's cached texts must be exactly those of DateText, which asks localtime_r
// for every entry: across changes to and from summer time, half-hour changes, a skipped
// day, leap seconds, and far past and future.
TEST(LocalDateTextsTest, SameTextsAsAskingForEveryEntry)
{
    const ZoneCase zones[] = {
        {"rule string", "CET-1CEST,M3.5.0,M10.5.0/3"},
        {"Berlin", "Europe/Berlin"},
        {"New York", "America/New_York"},
        {"half-hour summer time", "Australia/Lord_Howe"},
        {"a skipped day", "Pacific/Apia"},
        {"no summer time", "Asia/Kolkata"},
        {"leap seconds", "right/Europe/Berlin"},
        {"UTC", "UTC"},
    };
    std::mt19937_64 random(7);
    for (const ZoneCase& zone : zones) {
        const test::PinnedTimeZone setting(zone.zone);
        std::vector<std::int64_t> times = TimesAround(1711846800 - 86400, 1711846800 + 2 * 86400, 1789);  // end of March 2024
        const std::vector<std::int64_t> autumn = TimesAround(1729987200 - 86400, 1729987200 + 2 * 86400, 1789);
        times.insert(times.end(), autumn.begin(), autumn.end());
        const std::vector<std::int64_t> apia = TimesAround(1325152800, 1325412000, 3541);  // end of 2011
        times.insert(times.end(), apia.begin(), apia.end());
        for (int i = 0; i < 3000; ++i) {
            const auto t = static_cast<std::int64_t>(random() % 9'000'000'000ull) - 4'000'000'000;
            times.push_back(t);
            times.push_back(t + 1 + static_cast<std::int64_t>(random() % 90000));
        }
        for (std::int64_t far : {std::int64_t{-62135596800}, std::int64_t{-62135596801}, std::int64_t{253402214399},
                                 std::int64_t{253402300799}, std::int64_t{253402300800}, std::int64_t{1} << 40})
            for (int i = 0; i < 2; ++i)
                times.push_back(far - i);
        LocalDateTexts dates;
        for (std::int64_t t : times)
            ASSERT_EQ(dates.Text(t), DateText(t)) << zone.name << " at " << t;
    }
}

}  // namespace
}  // namespace korvel
