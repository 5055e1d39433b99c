#include "platform/Locale.h"

#include <QLocale>
#include <chrono>
#include <ctime>

namespace korvel {

namespace {

// Days from 1 January 1970 to the given civil date of the proleptic Gregorian
// calendar (Howard Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

std::string LocaleThousandsSeparator()
{
    return QLocale::system().groupSeparator().toStdString();
}

std::string LocaleDecimalSeparator()
{
    return QLocale::system().decimalPoint().toStdString();
}

double LocalDayNumber(std::int64_t secondsSinceEpoch)
{
    const auto seconds = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return 0.0;
    constexpr std::int64_t DaysFrom1899To1970 = 25569;
    const std::int64_t day =
        DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) +
        DaysFrom1899To1970;
    const int secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return static_cast<double>(day) + secondOfDay / 86400.0;
}

// In whole milliseconds, as the clocks of the desktop give the time of day: the rename
// batch reads the clock for every file and writes the day number out only when it has
// moved on, which with a clock in nanoseconds would be for every file.
double LocalDayNumberNow()
{
    using namespace std::chrono;
    const auto sinceEpoch = floor<milliseconds>(system_clock::now().time_since_epoch());
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const double fraction = duration<double>(sinceEpoch - wholeSeconds).count();
    return LocalDayNumber(wholeSeconds.count()) + fraction / 86400.0;
}

}  // namespace korvel
