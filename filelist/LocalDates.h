#pragma once

#include <cstdint>
#include <ctime>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// The text of local date and time fields (only the calendar and clock fields are read),
// as DateText writes it.
std::string DateTextOfFields(const std::tm& local);

// A clock's reading (calendar and clock fields, no time zone) counted in seconds from
// 1 January 1970 00:00:00 as if the clock ran in UTC, and back. Such counts can be
// compared and moved by a number of seconds, whatever zone the clock showed.
std::int64_t ClockSecondsOfFields(const std::tm& fields);
std::tm FieldsOfClockSeconds(std::int64_t clockSeconds);

// The clock seconds of a date text "dd.mm.yyyy hh:nn:ss" as DateText writes it; nothing
// for a text not in that form.
std::optional<std::int64_t> ClockSecondsOfDateText(std::string_view text);

// The date texts of one listing, the same as DateText gives. localtime_r takes a lock and
// searches the time zone's changes on every call, which cost more than all other texts
// of a row together. The time zone database holds no two changes less than a day apart,
// so where the offset from UTC is the same at the beginning of a day and of the next,
// it is that offset all day. The offset at the beginning of each day met is looked up
// once and the fields are reckoned from it; a day with a change in it, a time zone with
// leap seconds and times outside the years 1 to 9999 take localtime_r for every entry.
class LocalDateTexts {
public:
    std::string Text(std::int64_t modificationTime);

private:
    static constexpr std::int32_t NoDay = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int32_t NoOffset = std::numeric_limits<std::int32_t>::min();
    // The offset at the beginning of a day, by day number since the epoch in UTC; a day
    // meeting another in its slot only costs a lookup again.
    struct DayStart {
        std::int32_t day = NoDay;
        std::int32_t offset = NoOffset;  // seconds east of UTC; NoOffset when it cannot be used
    };
    static constexpr std::size_t DaySlots = 4096;

    std::int32_t OffsetAtStartOf(std::int32_t day);

    std::array<DayStart, DaySlots> m_dayStarts{};
};

}  // namespace korvel
