/*
 * Turns moments into local date texts and date texts into clock seconds, by day arithmetic rather
 * than a localtime_r call per text. Text looks up the offset from UTC at both ends of the moment's
 * UTC day, adds it when the two agree, and formats the resulting fields. Whatever this arithmetic
 * cannot cover goes to DateText. OffsetAtStartOf keeps the offsets in a slot table it changes
 * without a lock, so a LocalDateTexts object must not be used by two threads at once.
 */
#include "filelist/LocalDates.h"

#include "filelist/FileList.h"

#include <chrono>
#include <optional>

namespace korvel {

namespace {

constexpr std::int64_t SecondsPerDay = 86400;
constexpr std::int64_t FirstReckonedTime = -62135596800;  // 01.01.0001 00:00:00 UTC
// With the last day of 9999 left out, the start of the following day, which Text looks up too,
// still lies in year 9999.
constexpr std::int64_t LastReckonedTime = 253402214399;   // 30.12.9999 23:59:59 UTC

// Rounds down before 1970 too: -1 / 86400 is 0 with remainder -1, which gives day -1, while -86400
// leaves no remainder and is day -1 as well.
std::int64_t DayOf(std::int64_t seconds)
{
    return seconds / SecondsPerDay - (seconds % SecondsPerDay < 0 ? 1 : 0);
}

// The calendar and clock fields of a count of seconds, with no time zone applied.
std::tm FieldsOf(std::int64_t seconds)
{
    const std::int64_t day = DayOf(seconds);
    // Lies within 0 to 86399 because DayOf rounds down: for -1 it is 86399, that is 23:59:59 of
    // the day before.
    const std::int64_t second = seconds - day * SecondsPerDay;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
    std::tm fields{};
    fields.tm_year = static_cast<int>(date.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    fields.tm_hour = static_cast<int>(second / 3600);
    fields.tm_min = static_cast<int>(second / 60 % 60);
    fields.tm_sec = static_cast<int>(second % 60);
    return fields;
}

bool SameFields(const std::tm& a, const std::tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
           a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// The offset at one moment, when adding it to the time gives exactly the fields
// localtime_r gives (it does not where the zone counts leap seconds).
std::optional<long> OffsetAt(std::int64_t seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr || !SameFields(local, FieldsOf(seconds + local.tm_gmtoff)))
        return std::nullopt;
    return local.tm_gmtoff;
}

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::int64_t ClockSecondsOfFields(const std::tm& fields)
{
    const std::chrono::year_month_day date{std::chrono::year{fields.tm_year + 1900},
                                           std::chrono::month{static_cast<unsigned>(fields.tm_mon + 1)},
                                           std::chrono::day{static_cast<unsigned>(fields.tm_mday)}};
    // A day past the end of its month runs on into the next one, but the month itself must be 1 to
    // 12.
    const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
    return days * SecondsPerDay + fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
}

std::tm FieldsOfClockSeconds(std::int64_t clockSeconds)
{
    return FieldsOf(clockSeconds);
}

std::optional<std::int64_t> ClockSecondsOfDateText(std::string_view text)
{
    // The length is tested first, so the fixed positions read here and below exist.
    if (text.size() != 19 || text[2] != '.' || text[5] != '.' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    std::tm fields{};
    int year = 0, month = 0;
    if (!Digits(text, 0, 2, fields.tm_mday) || !Digits(text, 3, 2, month) || !Digits(text, 6, 4, year) ||
        !Digits(text, 11, 2, fields.tm_hour) || !Digits(text, 14, 2, fields.tm_min) ||
        !Digits(text, 17, 2, fields.tm_sec))
        return std::nullopt;
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(fields.tm_mday)}};
    // Without date.ok(), 31.02.2023 would be counted as 03.03.2023. Digits accepts no sign, so
    // only the upper limits of the clock fields need a test.
    if (!date.ok() || fields.tm_hour > 23 || fields.tm_min > 59 || fields.tm_sec > 59)
        return std::nullopt;
    return ClockSecondsOfFields(fields);
}

inline std::int32_t LocalDateTexts::OffsetAtStartOf(std::int32_t day)
{
    // The cast keeps the index in range for days before 1970: day -1 becomes 4294967295 and falls
    // into slot 4095.
    DayStart& slot = m_dayStarts[static_cast<std::uint32_t>(day) % DaySlots];
    if (slot.day != day) {
        const std::optional<long> offset = OffsetAt(std::int64_t{day} * SecondsPerDay);
        // A failed lookup is stored as well, so it is not repeated for every file of that day.
        slot = {day, offset ? static_cast<std::int32_t>(*offset) : NoOffset};
    }
    return slot.offset;
}

std::string LocalDateTexts::Text(std::int64_t modificationTime)
{
    if (modificationTime < FirstReckonedTime || modificationTime > LastReckonedTime)
        return DateText(modificationTime);
    const auto day = static_cast<std::int32_t>(DayOf(modificationTime));
    const std::int32_t offset = OffsetAtStartOf(day);
    // An unusable offset at the next day's start differs from a usable one, so the comparison
    // catches that case too.
    if (offset == NoOffset || OffsetAtStartOf(day + 1) != offset)
        return DateText(modificationTime);
    return DateTextOfFields(FieldsOf(modificationTime + offset));
}

}  // namespace korvel
