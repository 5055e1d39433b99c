#include "filelist/FileList.h"

#include "platform/Locale.h"

#include <cstdio>
#include <ctime>

namespace korvel {

namespace {

void AppendTwoDigits(std::string& out, int value)
{
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

std::string GroupedDigits(std::int64_t value, std::string_view separator)
{
    const std::string digits = std::to_string(value);
    std::string out;
    out.reserve(digits.size() + (digits.size() / 3) * separator.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(separator);
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace

std::string SizeText(std::int64_t size, std::string_view thousandsSeparator)
{
    if (size <= 0)
        return "0 KB";
    if (size <= 1024)
        return "1 KB";
    return GroupedDigits(size / 1024, thousandsSeparator) + " KB";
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
    const int year = local.tm_year + 1900;
    if (year < 0 || year > 9999) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d:%02d", local.tm_mday,
                      local.tm_mon + 1, year, local.tm_hour, local.tm_min, local.tm_sec);
        return buffer;
    }
    std::string text;
    text.reserve(19);
    AppendTwoDigits(text, local.tm_mday);
    text.push_back('.');
    AppendTwoDigits(text, local.tm_mon + 1);
    text.push_back('.');
    AppendTwoDigits(text, year / 100);
    AppendTwoDigits(text, year % 100);
    text.push_back(' ');
    AppendTwoDigits(text, local.tm_hour);
    text.push_back(':');
    AppendTwoDigits(text, local.tm_min);
    text.push_back(':');
    AppendTwoDigits(text, local.tm_sec);
    return text;
}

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
