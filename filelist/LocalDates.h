#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>

namespace korvel {

// The text of local date and time fields (only the calendar and clock fields are read),
// as DateText writes it.
std::string DateTextOfFields(const std::tm& local);

// The date texts of one listing, the same as DateText gives. localtime_r takes a lock and
// searches the time zone's changes on every call, which cost more than all other texts
// of a row together. Within one day the offset from UTC stays the same whenever it is the
// same at both ends of the day: the time zone database holds no two changes less than a
// day apart. So from the second entry of a day on, the day's offset is looked up once
// and the fields are reckoned from it; a day with a change in it, a time zone with leap
// seconds and times outside the years 1 to 9999 take localtime_r for every entry.
class LocalDateTexts {
public:
    std::string Text(std::int64_t modificationTime);

private:
    struct Day {
        bool checked = false;
        std::optional<long> offset;  // seconds east of UTC, for the whole day
    };

    std::unordered_map<std::int64_t, Day> m_days;  // by day number since the epoch, in UTC
};

}  // namespace korvel
