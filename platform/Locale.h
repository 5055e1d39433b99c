#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// The separators of the user's locale as UTF-8 (a thousands separator may be more than
// one byte, such as a narrow no-break space).
std::string LocaleThousandsSeparator();
std::string LocaleDecimalSeparator();

// The local date and time now as a day number: days since 30 December 1899, with the
// time of day as the fraction.
double LocalDayNumberNow();

// The same day number for a point in time given in whole seconds since the epoch.
double LocalDayNumber(std::int64_t secondsSinceEpoch);

}  // namespace korvel
