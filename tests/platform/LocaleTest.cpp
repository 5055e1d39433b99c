#include "platform/Locale.h"

#include "common/PinnedTimeZone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace korvel {
namespace {

using test::PinnedTimeZone;

constexpr const char* CentralEurope = PinnedTimeZone::CentralEurope;

struct DayCase {
    const char* name;
    const char* zone;
    std::int64_t seconds;
    double dayNumber;
};

TEST(LocalDayNumberTest, CountsLocalDaysFromTheEndOf1899)
{
    const DayCase cases[] = {
        {"epoch in UTC", "UTC0", 0, 25569.0},
        {"epoch in central Europe is one in the morning", CentralEurope, 0, 25569.0 + 1.0 / 24},
        {"winter afternoon", CentralEurope, 1709644029, 45356.0 + (14 * 3600 + 7 * 60 + 9) / 86400.0},
        {"summer noon counts summer time", CentralEurope, 1719828000, 45474.5},
        {"before the epoch", "UTC0", -86400, 25568.0},
    };
    for (const DayCase& c : cases) {
        PinnedTimeZone zone(c.zone);
        EXPECT_NEAR(LocalDayNumber(c.seconds), c.dayNumber, 1e-9) << c.name;
    }
}

// The bounds come from the clock that LocalDayNumberNow reads: std::time reads the
// kernel's coarse clock, which lags it by up to a tick, so its second can still be the
// previous one when the other clock has moved on.
std::int64_t WholeSecondsNow()
{
    using namespace std::chrono;
    return floor<seconds>(system_clock::now()).time_since_epoch().count();
}

TEST(LocalDayNumberTest, NowLiesBetweenTwoReadingsOfTheClock)
{
    PinnedTimeZone zone(CentralEurope);
    const std::int64_t before = WholeSecondsNow();
    const double now = LocalDayNumberNow();
    const std::int64_t after = WholeSecondsNow();
    EXPECT_GE(now, LocalDayNumber(before));
    EXPECT_LT(now, LocalDayNumber(after) + 1.0 / 86400);
}

TEST(LocaleSeparatorTest, AreShortTextsOfTheLocale)
{
    // The values follow the user's locale; what holds everywhere is their form.
    const std::string thousands = LocaleThousandsSeparator();
    const std::string decimal = LocaleDecimalSeparator();
    EXPECT_FALSE(decimal.empty());
    EXPECT_LE(thousands.size(), 4u);
    EXPECT_LE(decimal.size(), 4u);
    EXPECT_NE(thousands, decimal);
}

}  // namespace
}  // namespace korvel
