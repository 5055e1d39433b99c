// The recording time of AVCHD camcorder files (.mts, .m2ts). The camcorder writes it into
// the H.264 video stream itself: an SEI message of unregistered user data, marked by its
// identifier, holds an "MDPM" block of tagged four-byte fields. Tags 0x18 and 0x19
// together hold the date and time on the camcorder's clock, in BCD digits: a time-zone
// byte, the year's two halves and the month; then day, hour, minute and second.
// libavformat hands over the stream's packets; nothing at hand reads the block itself.

#include "filelist/media/MetadataReaders.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace korvel::metadata {

namespace {

constexpr std::array<unsigned char, 16> MdpmIdentifier = {0x17, 0xee, 0x8c, 0x60, 0xf8, 0x4d, 0x11, 0xd9,
                                                          0x8c, 0xd6, 0x08, 0x00, 0x20, 0x0c, 0x9a, 0x66};
constexpr std::size_t MostMdpmBytes = 4 + 1 + 255 * 5;
constexpr unsigned char DateTag = 0x18;
constexpr unsigned char TimeTag = 0x19;

// The bytes of the NAL unit from begin on without its emulation prevention bytes (a 3
// after two zeros), up to the next start code or count bytes.
std::vector<unsigned char> Unescaped(std::span<const unsigned char> data, std::size_t begin, std::size_t count)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(count);
    int zeros = 0;
    for (std::size_t i = begin; i < data.size() && bytes.size() < count; ++i) {
        const unsigned char byte = data[i];
        if (zeros >= 2 && byte == 0x03) {
            zeros = 0;
            continue;
        }
        if (zeros >= 2 && byte <= 0x01)
            break;  // a start code: the unit has ended
        zeros = byte == 0 ? zeros + 1 : 0;
        bytes.push_back(byte);
    }
    return bytes;
}

bool Bcd(unsigned char byte, int& value)
{
    if ((byte >> 4) > 9 || (byte & 0x0f) > 9)
        return false;
    value = (byte >> 4) * 10 + (byte & 0x0f);
    return true;
}

std::optional<std::tm> DateOfMdpm(const std::vector<unsigned char>& block)
{
    if (block.size() < 5 || !std::equal(block.begin(), block.begin() + 4, "MDPM"))
        return std::nullopt;
    const std::size_t count = block[4];
    const unsigned char* date = nullptr;
    const unsigned char* time = nullptr;
    for (std::size_t i = 0; i < count && 5 + 5 * i + 5 <= block.size(); ++i) {
        const unsigned char* entry = block.data() + 5 + 5 * i;
        if (entry[0] == DateTag)
            date = entry + 1;
        else if (entry[0] == TimeTag)
            time = entry + 1;
    }
    if (date == nullptr || time == nullptr)
        return std::nullopt;
    int century = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Bcd(date[1], century) || !Bcd(date[2], year) || !Bcd(date[3], month) || !Bcd(time[0], day) ||
        !Bcd(time[1], hour) || !Bcd(time[2], minute) || !Bcd(time[3], second))
        return std::nullopt;
    const std::chrono::year_month_day valid{std::chrono::year{century * 100 + year},
                                            std::chrono::month{static_cast<unsigned>(month)},
                                            std::chrono::day{static_cast<unsigned>(day)}};
    if (century == 0 || !valid.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = century * 100 + year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return fields;
}

}  // namespace

std::optional<std::tm> FindMdpmDate(std::span<const unsigned char> data)
{
    auto at = data.begin();
    for (;;) {
        at = std::search(at, data.end(), MdpmIdentifier.begin(), MdpmIdentifier.end());
        if (at == data.end())
            return std::nullopt;
        at += MdpmIdentifier.size();
        const std::size_t begin = static_cast<std::size_t>(at - data.begin());
        if (std::optional<std::tm> date = DateOfMdpm(Unescaped(data, begin, MostMdpmBytes)))
            return date;
    }
}

bool IsTransportStream(std::span<const unsigned char> head)
{
    // Packets of 188 bytes, or of 192 with a time stamp in front as AVCHD writes them,
    // each beginning with the sync byte.
    constexpr unsigned char Sync = 0x47;
    for (const std::size_t packet : {std::size_t{188}, std::size_t{192}}) {
        const std::size_t first = packet - 188;
        if (head.size() > first + 2 * packet && head[first] == Sync && head[first + packet] == Sync &&
            head[first + 2 * packet] == Sync)
            return true;
    }
    return false;
}

}  // namespace korvel::metadata
