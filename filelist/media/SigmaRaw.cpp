// The capture time of Sigma's X3F raw files, which no library at hand reads.
//
// An X3F file ends with the offset of its directory ("SECd"), which lists the file's
// sections. The property list ("SECp") holds name and value pairs in UTF-16, among them
// TIME, the capture time as decimal seconds since 1970 on the camera's clock. Files
// without the list (the later models) carry a JPEG preview section ("SECi", format 18)
// whose EXIF block holds the date; the caller reads that with exiv2.

#include "filelist/media/MetadataReaders.h"

#include <charconv>
#include <cstring>
#include <ctime>

namespace korvel::metadata {

namespace {

constexpr int MostSections = 256;
constexpr std::uint32_t MostProperties = 4096;
constexpr std::uint32_t MostPropertyCharacters = 512 * 1024;
constexpr std::uint32_t JpegFormat = 18;
constexpr std::int64_t ImageSectionHeader = 28;

std::uint32_t LittleEndian32(const unsigned char* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
}

bool ReadWord(BoundedFile& file, std::int64_t offset, std::uint32_t& value)
{
    unsigned char bytes[4];
    if (file.ReadAt(offset, bytes, 4) != 4)
        return false;
    value = LittleEndian32(bytes);
    return true;
}

struct Section {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    char type[4] = {};
};

std::vector<Section> ReadDirectory(BoundedFile& file)
{
    std::uint32_t directory = 0;
    unsigned char head[12];
    if (file.Size() < 16 || !ReadWord(file, file.Size() - 4, directory) ||
        file.ReadAt(directory, head, sizeof head) != sizeof head || std::memcmp(head, "SECd", 4) != 0)
        return {};
    const std::uint32_t count = LittleEndian32(head + 8);
    if (count > MostSections)
        return {};
    std::vector<Section> sections;
    for (std::uint32_t i = 0; i < count; ++i) {
        unsigned char entry[12];
        if (file.ReadAt(std::int64_t{directory} + 12 + 12 * std::int64_t{i}, entry, 12) != 12)
            return {};
        Section section;
        section.offset = LittleEndian32(entry);
        section.length = LittleEndian32(entry + 4);
        std::memcpy(section.type, entry + 8, 4);
        if (section.offset + section.length <= file.Size())
            sections.push_back(section);
    }
    return sections;
}

// The property's value as plain ASCII; nothing where the name is not there or the value
// is not ASCII.
std::optional<std::string> PropertyValue(BoundedFile& file, const Section& section, std::u16string_view wanted)
{
    unsigned char head[24];
    if (section.length < 24 || file.ReadAt(section.offset, head, sizeof head) != sizeof head ||
        std::memcmp(head, "SECp", 4) != 0)
        return std::nullopt;
    const std::uint32_t count = LittleEndian32(head + 8);
    const std::uint32_t format = LittleEndian32(head + 12);
    const std::uint32_t characters = LittleEndian32(head + 20);
    const std::int64_t textAt = 24 + 8 * std::int64_t{count};
    if (format != 0 || count > MostProperties || characters > MostPropertyCharacters ||
        textAt + 2 * std::int64_t{characters} > section.length)
        return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(textAt - 24 + 2 * std::int64_t{characters}));
    if (file.ReadAt(section.offset + 24, bytes.data(), static_cast<std::int64_t>(bytes.size())) !=
        static_cast<std::int64_t>(bytes.size()))
        return std::nullopt;
    std::u16string text(characters, u'\0');
    for (std::uint32_t i = 0; i < characters; ++i) {
        const std::size_t at = static_cast<std::size_t>(textAt - 24) + 2 * i;
        text[i] = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
    }
    const auto stringAt = [&](std::uint32_t at) -> std::u16string_view {
        if (at >= text.size())
            return {};
        const std::u16string_view rest = std::u16string_view(text).substr(at);
        return rest.substr(0, rest.find(u'\0'));
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        if (stringAt(LittleEndian32(bytes.data() + 8 * i)) != wanted)
            continue;
        std::string value;
        for (const char16_t c : stringAt(LittleEndian32(bytes.data() + 8 * i + 4))) {
            if (c > 0x7f)
                return std::nullopt;
            value.push_back(static_cast<char>(c));
        }
        return value;
    }
    return std::nullopt;
}

// TIME counts the seconds of the camera's clock as if it ran in UTC: its fields are the
// ones the camera showed.
std::optional<RecordedTime> TimeOfSeconds(const std::string& text)
{
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // From 1970 to the end of 9999; a clock never set gives 0, which is no date.
    if (error != std::errc() || end != text.data() + text.size() || seconds <= 0 || seconds >= 253402300800)
        return std::nullopt;
    const std::time_t time = static_cast<std::time_t>(seconds);
    RecordedTime recorded;
    if (::gmtime_r(&time, &recorded.localFields) == nullptr)
        return std::nullopt;
    recorded.clock = RecordedTime::Clock::Local;
    return recorded;
}

}  // namespace

bool IsSigmaRaw(std::span<const unsigned char> head)
{
    return head.size() >= 4 && std::memcmp(head.data(), "FOVb", 4) == 0;
}

SigmaRawContent ReadSigmaRaw(BoundedFile& file)
{
    SigmaRawContent content;
    for (const Section& section : ReadDirectory(file)) {
        if (std::memcmp(section.type, "PROP", 4) == 0 && !content.time) {
            if (const std::optional<std::string> time = PropertyValue(file, section, u"TIME"))
                content.time = TimeOfSeconds(*time);
        } else if (std::memcmp(section.type, "IMA", 3) == 0 && section.length > ImageSectionHeader) {
            unsigned char head[ImageSectionHeader];
            if (file.ReadAt(section.offset, head, sizeof head) == sizeof head && std::memcmp(head, "SECi", 4) == 0 &&
                LittleEndian32(head + 12) == JpegFormat)
                content.jpegs.push_back({section.offset + ImageSectionHeader, section.length - ImageSectionHeader});
        }
    }
    return content;
}

}  // namespace korvel::metadata
