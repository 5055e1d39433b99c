// The capture time of Kyocera's raw files (the Contax N Digital's), which no library at
// hand reads. The file opens with a fixed header whose texts are stored back to front:
// the maker's name "KYOCERA" stands at byte 25 as "ARECOYK", the original date at byte
// 33 as the EXIF date text reversed.

#include "filelist/media/MetadataReaders.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace korvel::metadata {

namespace {

constexpr std::size_t MakerAt = 25;
constexpr std::string_view MakerReversed = "ARECOYK";
constexpr std::size_t DateAt = 33;
constexpr std::size_t DateBytes = 20;

}  // namespace

bool IsKyoceraRaw(std::span<const unsigned char> head)
{
    return head.size() >= MakerAt + MakerReversed.size() &&
           std::memcmp(head.data() + MakerAt, MakerReversed.data(), MakerReversed.size()) == 0;
}

std::optional<RecordedTime> ReadKyoceraRawTime(BoundedFile& file)
{
    unsigned char field[DateBytes];
    if (file.ReadAt(DateAt, field, DateBytes) != DateBytes)
        return std::nullopt;
    // The text reversed, with its terminating zero behind or, reversed along, in front.
    std::string text(reinterpret_cast<const char*>(field), DateBytes);
    std::reverse(text.begin(), text.end());
    const std::size_t begin = text.find_first_not_of('\0');
    if (begin == std::string::npos)
        return std::nullopt;
    text = text.substr(begin, text.find('\0', begin) - begin);
    const std::optional<std::tm> fields = ParseExifDateTime(text);
    if (!fields)
        return std::nullopt;
    RecordedTime time;
    time.clock = RecordedTime::Clock::Local;
    time.localFields = *fields;
    return time;
}

}  // namespace korvel::metadata
