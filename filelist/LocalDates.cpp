#include "filelist/LocalDates.h"

#include "filelist/FileList.h"

#include <chrono>

namespace korvel {

namespace {

constexpr std::int64_t SecondsPerDay = 86400;
constexpr std::int64_t FirstReckonedTime = -62135596800;  // 01.01.0001 00:00:00 UTC
constexpr std::int64_t LastReckonedTime = 253402214399;   // 30.12.9999 23:59:59 UTC

std::int64_t DayOf(std::int64_t seconds)
{
    return seconds / SecondsPerDay - (seconds % SecondsPerDay < 0 ? 1 : 0);
}

// The calendar and clock fields of a count of seconds, with no time zone applied.
std::tm FieldsOf(std::int64_t seconds)
{
    const std::int64_t day = DayOf(seconds);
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

std::optional<long> OffsetOfWholeDay(std::int64_t day)
{
    const std::optional<long> atStart = OffsetAt(day * SecondsPerDay);
    const std::optional<long> atEnd = OffsetAt(day * SecondsPerDay + SecondsPerDay - 1);
    if (!atStart || !atEnd || *atStart != *atEnd)
        return std::nullopt;
    return atStart;
}

}  // namespace

std::string LocalDateTexts::Text(std::int64_t modificationTime)
{
    if (modificationTime < FirstReckonedTime || modificationTime > LastReckonedTime)
        return DateText(modificationTime);
    const std::int64_t dayNumber = DayOf(modificationTime);
    const auto [found, firstOfDay] = m_days.try_emplace(dayNumber);
    if (firstOfDay)
        return DateText(modificationTime);
    Day& day = found->second;
    if (!day.checked) {
        day.offset = OffsetOfWholeDay(dayNumber);
        day.checked = true;
    }
    if (!day.offset)
        return DateText(modificationTime);
    return DateTextOfFields(FieldsOf(modificationTime + *day.offset));
}

}  // namespace korvel
