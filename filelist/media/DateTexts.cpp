// The date texts of XMP and IPTC, and EXIF's fractions of a second.

#include "filelist/media/MetadataReaders.h"

#include <chrono>

namespace korvel::metadata {

namespace {

// The bounds check comes first, so callers may pass a position past the end and simply get false.
// On a non-digit, value is left holding the digits read so far.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The digits from at on as nanoseconds; at moves behind them.
std::int32_t Fraction(std::string_view text, std::size_t& at)
{
    std::int64_t nanoseconds = 0;
    int digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Digits after the ninth are dropped without rounding, but at still moves over them, so
        // the caller goes on behind the whole number.
        if (digits < 9) {
            nanoseconds = nanoseconds * 10 + (text[at] - '0');
            ++digits;
        }
    }
    // -1 keeps "no digits" apart from a stated fraction of zero.
    if (digits == 0)
        return -1;
    // Scales to nine places: "25" gives 25, then seven multiplications by ten make it 250000000.
    for (int i = digits; i < 9; ++i)
        nanoseconds *= 10;
    return static_cast<std::int32_t>(nanoseconds);
}

// Checks only the form of the zone: nothing, Z, or a sign with hh:mm, hhmm or hh. The numbers are
// discarded, so the parsed fields stay the clock time as written.
bool IsZone(std::string_view rest)
{
    if (rest.empty() || rest == "Z")
        return true;
    int hours = 0, minutes = 0;
    if (rest[0] != '+' && rest[0] != '-')
        return false;
    if (rest.size() == 6 && rest[3] == ':')
        return Digits(rest, 1, 2, hours) && Digits(rest, 4, 2, minutes);
    if (rest.size() == 5)
        return Digits(rest, 1, 2, hours) && Digits(rest, 3, 2, minutes);
    return rest.size() == 3 && Digits(rest, 1, 2, hours);
}

}  // namespace

std::optional<DateAndFraction> ParseIsoDateTime(std::string_view text)
{
    // The zone must reach exactly to the end of the text, so trailing padding would make it fail.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.remove_suffix(1);
    DateAndFraction date;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text.size() < 10 || !Digits(text, 0, 4, year) || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day))
        return std::nullopt;
    std::size_t at = 10;
    if (at < text.size()) {
        // In "2021-05-04T10:30" the hour is at 11, the colon at 13 and the minute at 14, which
        // leaves at on 16. Digits guards its own range, but the colon needs the explicit size
        // test.
        if (text[at] != 'T' || !Digits(text, at + 1, 2, hour) || at + 3 >= text.size() || text[at + 3] != ':' ||
            !Digits(text, at + 4, 2, minute))
            return std::nullopt;
        at += 6;
        // Seconds are optional; without them second stays 0 and the zone may follow the minutes
        // directly.
        if (at < text.size() && text[at] == ':') {
            if (!Digits(text, at + 1, 2, second))
                return std::nullopt;
            at += 3;
            if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
                ++at;
                date.nanoseconds = Fraction(text, at);
                if (date.nanoseconds < 0)
                    return std::nullopt;
            }
        }
        if (!IsZone(text.substr(at)))
            return std::nullopt;
    }
    // ok() knows month lengths and leap years, so 2023-02-29 is refused. Year 0 is valid to chrono
    // and needs its own test. A text with a date alone passes as midnight.
    const std::chrono::year_month_day valid{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                            std::chrono::day{static_cast<unsigned>(day)}};
    if (year == 0 || !valid.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    date.fields.tm_year = year - 1900;
    date.fields.tm_mon = month - 1;
    date.fields.tm_mday = day;
    date.fields.tm_hour = hour;
    date.fields.tm_min = minute;
    date.fields.tm_sec = second;
    return date;
}

// Leading zeros count as places: "050" gives 50000000. Blank or empty text gives -1, through
// Fraction.
std::int32_t SubsecondNanos(std::string_view digits)
{
    std::size_t at = 0;
    while (at < digits.size() && digits[at] == ' ')
        ++at;
    const std::int32_t nanoseconds = Fraction(digits, at);
    // Anything but blanks behind the digits makes it no fraction.
    for (; at < digits.size(); ++at)
        if (digits[at] != ' ' && digits[at] != '\0')
            return -1;
    return nanoseconds;
}

}  // namespace korvel::metadata
