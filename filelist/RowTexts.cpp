/*
 * Builds the texts shown for the list: sizes in KB, dates and counts. DateText and
 * RecordingDateText both bring their input to calendar fields and leave the writing to
 * DateTextOfFields, so their dates look alike; the first applies the local time zone, the second
 * only shifts a clock reading.
 */
#include "filelist/FileList.h"

#include "filelist/LocalDates.h"
#include "platform/Locale.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace korvel {

namespace {

// Holds for 0 to 99 only, as a larger value would give a character past '9'. Returns the position
// after the two digits, so calls can be chained.
char* PutTwoDigits(char* out, int value)
{
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

}  // namespace

std::string SizeText(std::int64_t size, std::string_view thousandsSeparator)
{
    if (size <= 0)
        return "0 KB";
    if (size <= 1024)
        return "1 KB";
    // Digits from the back, a separator before every third one; built in place so that
    // a short text stays within the string's own buffer.
    char digits[20];
    char* const end = digits + sizeof digits;
    char* begin = end;
    // The division rounds down, so 2047 bytes still give 1. The largest size leaves 16 digits,
    // which fit the buffer.
    for (std::int64_t kilobytes = size / 1024; kilobytes > 0; kilobytes /= 10)
        *--begin = static_cast<char>('0' + kilobytes % 10);
    const auto count = static_cast<std::size_t>(end - begin);
    // For 1205632 the count is 7, so the first group has one digit and two separators follow; with
    // "." the text "1.205.632 KB" takes 7 + 2 + 3 = 12 characters.
    const std::size_t first = count % 3 == 0 ? 3 : count % 3;
    const std::string_view unit = " KB";
    std::string text(count + (count - 1) / 3 * thousandsSeparator.size() + unit.size(), '\0');
    char* out = std::copy(begin, begin + first, text.data());
    for (const char* group = begin + first; group < end; group += 3) {
        out = std::copy(thousandsSeparator.begin(), thousandsSeparator.end(), out);
        out = std::copy(group, group + 3, out);
    }
    std::copy(unit.begin(), unit.end(), out);
    return text;
}

std::string SizeText(std::int64_t size)
{
    return SizeText(size, LocaleThousandsSeparator());
}

std::string DateText(std::int64_t modificationTime)
{
    const auto seconds = static_cast<std::time_t>(modificationTime);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return std::string();
    return DateTextOfFields(local);
}

std::string RecordingDateText(const RecordingDate& date, std::int64_t shiftSeconds)
{
    return DateTextOfFields(FieldsOfClockSeconds(date.clockSeconds + shiftSeconds));
}

std::string DateTextOfFields(const std::tm& local)
{
    const int year = local.tm_year + 1900;
    char text[64];
    // The digit pairs below can only write years 0 to 9999; others need a sign or more digits,
    // which snprintf provides.
    if (year < 0 || year > 9999) {
        const int length = std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", local.tm_mday,
                                         local.tm_mon + 1, year, local.tm_hour, local.tm_min, local.tm_sec);
        return std::string(text, static_cast<std::size_t>(length));
    }
    char* out = PutTwoDigits(text, local.tm_mday);
    *out++ = '.';
    out = PutTwoDigits(out, local.tm_mon + 1);
    *out++ = '.';
    // 2024 is written as 20 and 24, and year 7 as 00 and 07, which keeps four digits.
    out = PutTwoDigits(out, year / 100);
    out = PutTwoDigits(out, year % 100);
    *out++ = ' ';
    out = PutTwoDigits(out, local.tm_hour);
    *out++ = ':';
    out = PutTwoDigits(out, local.tm_min);
    *out++ = ':';
    out = PutTwoDigits(out, local.tm_sec);
    return std::string(text, static_cast<std::size_t>(out - text));
}

// Only 1 takes the singular; zero gives "0 Elemente".
std::string ElementCountText(std::size_t rowCount)
{
    return rowCount == 1 ? std::string("1 Element") : std::to_string(rowCount) + " Elemente";
}

std::string SelectedCountText(std::size_t selectedCount)
{
    return selectedCount == 1 ? std::string("1 Element ausgewählt")
                              : std::to_string(selectedCount) + " Elemente ausgewählt";
}

}  // namespace korvel
