/*
 * Decides from a file's first bytes which reader gets it, and holds the EXIF date parser that the
 * photo and Kyocera readers share. A path is opened and passed on as a descriptor, which must be a
 * regular file. Its first 512 bytes, read through the same BoundedFile that the chosen reader then
 * gets, go through the video tests, then the Kyocera test, and whatever matches neither goes to
 * the photo reader. The libraries are set up before that first read. Failures come back as an
 * empty optional.
 */
#include "filelist/media/RecordingTime.h"

#include "filelist/media/MetadataReaders.h"

#include <array>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace metadata {

namespace {

std::string_view FourCharacters(std::span<const unsigned char> bytes, std::size_t at)
{
    // Nothing is checked here: the caller must have made sure that at + 4 bytes exist. The view
    // points into bytes and lives no longer than they do.
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + at, 4);
}

// The major brands of HEIF images, which libheif reads.
bool IsHeifBrand(std::string_view brand)
{
    static constexpr std::string_view brands[] = {"heic", "heix", "heim", "heis", "hevc",
                                                  "hevx", "mif1", "msf1", "avif", "avis"};
    return std::find(std::begin(brands), std::end(brands), brand) != std::end(brands);
}

// The major brands of still images in the box structure of ISO media files: HEIF, and
// the raw and JPEG XL images exiv2 reads there too. A file of any other brand is a video.
bool IsStillImageBrand(std::string_view brand)
{
    return IsHeifBrand(brand) || brand == "crx " || brand == "jxl ";
}

}  // namespace

bool IsHeifImage(std::span<const unsigned char> head)
{
    // A box starts with a four-byte size, then its type at 4; in an ftyp box the major brand
    // follows at 8, hence the 12 bytes.
    return head.size() >= 12 && FourCharacters(head, 4) == "ftyp" && IsHeifBrand(FourCharacters(head, 8));
}

bool LooksLikeVideo(std::span<const unsigned char> head)
{
    if (head.size() < 12)
        return false;
    const std::string_view firstBox = FourCharacters(head, 4);
    // With a file type box the major brand alone decides, so an unknown brand counts as video.
    if (firstBox == "ftyp")
        return !IsStillImageBrand(FourCharacters(head, 8));
    // QuickTime files from before the file type box begin with one of these.
    static constexpr std::string_view quickTimeStarts[] = {"moov", "mdat", "wide", "free", "skip", "pnot"};
    return std::find(std::begin(quickTimeStarts), std::end(quickTimeStarts), firstBox) != std::end(quickTimeStarts);
}

bool IsAvi(std::span<const unsigned char> head)
{
    return head.size() >= 12 && FourCharacters(head, 0) == "RIFF" && FourCharacters(head, 8) == "AVI ";
}

bool IsMatroska(std::span<const unsigned char> head)
{
    return head.size() >= 4 && head[0] == 0x1a && head[1] == 0x45 && head[2] == 0xdf && head[3] == 0xa3;
}

namespace {

bool IsVideo(std::span<const unsigned char> head)
{
    return LooksLikeVideo(head) || IsAvi(head) || IsMatroska(head) || IsTransportStream(head);
}

}  // namespace

}  // namespace metadata

namespace {

void PrepareLibrariesOnce()
{
    // Threads arriving during the setup wait in call_once until it is done, so none reads with a
    // half-prepared library.
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        metadata::PreparePhotoLibrary();
        metadata::PrepareVideoLibrary();
    });
}

// Owns the descriptor and closes it on every way out; a copy would close the same number twice.
class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The caller guarantees at + count characters. On failure value holds the digits read so far, not
// a usable number.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool IsDateSeparator(char c)
{
    return c == ':' || c == '-' || c == '/';
}

}  // namespace

std::optional<std::tm> ParseExifDateTime(std::string_view text)
{
    // The length test comes first because the fixed positions up to 18 are read unchecked. Both
    // date separators must match, and text after the seconds is ignored:
    // "2004-05-06T07:08:09+02:00" passes and its zone is dropped.
    if (text.size() < 19 || !IsDateSeparator(text[4]) || text[7] != text[4] || (text[10] != ' ' && text[10] != 'T') ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, 0, 4, year) || !ReadDigits(text, 5, 2, month) || !ReadDigits(text, 8, 2, day) ||
        !ReadDigits(text, 11, 2, hour) || !ReadDigits(text, 14, 2, minute) || !ReadDigits(text, 17, 2, second))
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // ok() knows month lengths and leap years, so "2004:02:30 10:00:00" is refused, as is an unset
    // "0000:00:00 00:00:00".
    if (year == 0 || !date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    std::tm fields{};
    // tm counts years from 1900 and months from 0: May 2004 becomes 104 and 4. The weekday, day of
    // the year and daylight saving flag stay 0, not computed.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return fields;
}

// The descriptor stays the caller's and is not closed here.
std::optional<RecordedTime> ReadRecordedTimeOfFile(int fd, const ReadLimits& limits)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    PrepareLibrariesOnce();
    BoundedFile file(fd, info.st_size, limits);
    std::array<unsigned char, 512> head{};
    const std::int64_t headSize = file.ReadAt(0, head.data(), head.size());
    if (headSize <= 0)
        return std::nullopt;
    // The span covers only the bytes actually read, so the size checks in the tests hold for files
    // shorter than 512 bytes.
    const std::span<const unsigned char> first(head.data(), static_cast<std::size_t>(headSize));
    // The first match is final: a video without a date is not tried as a photo.
    if (metadata::IsVideo(first))
        return metadata::ReadVideoTime(file);
    if (metadata::IsKyoceraRaw(first))
        return metadata::ReadKyoceraRawTime(file);
    return metadata::ReadPhotoTime(file);
}

std::optional<RecordedTime> ReadRecordedTime(const std::string& path, const ReadLimits& limits)
{
    // Opening a named pipe or a device for reading can wait forever for the other end;
    // without blocking it returns at once, and only a regular file is read on.
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return std::nullopt;
    return ReadRecordedTimeOfFile(file.get(), limits);
}

}  // namespace korvel
