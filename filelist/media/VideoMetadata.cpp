// The creation time of QuickTime and ISO media videos (MP4, MOV, M4V, 3GP) through
// libavformat's demuxer for that family, fed from a BoundedFile.

#include "filelist/media/MetadataReaders.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <chrono>
#include <limits>
#include <string_view>

namespace korvel::metadata {

namespace {

constexpr int IoBufferSize = 32 * 1024;

struct VideoSource {
    BoundedFile& file;
    std::int64_t position = 0;
};

int ReadPacket(void* opaque, std::uint8_t* buffer, int size)
{
    auto& source = *static_cast<VideoSource*>(opaque);
    const std::int64_t got = source.file.ReadAt(source.position, buffer, size);
    if (got < 0)
        return AVERROR(EIO);
    if (got == 0)
        return AVERROR_EOF;
    source.position += got;
    return static_cast<int>(got);
}

// The box sizes of a damaged file can ask for any offset; one past the file's end just
// reads nothing, one beyond what 64 bits hold is refused.
std::int64_t Seek(void* opaque, std::int64_t offset, int whence)
{
    auto& source = *static_cast<VideoSource*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return source.file.Size();
    const std::int64_t base = whence == SEEK_SET   ? 0
                              : whence == SEEK_CUR ? source.position
                              : whence == SEEK_END ? source.file.Size()
                                                   : -1;
    if (base < 0 || (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) || base + offset < 0)
        return AVERROR(EINVAL);
    source.position = base + offset;
    return source.position;
}

// Asked by libavformat between its steps, so a read that takes too long stops there.
int Interrupted(void* opaque)
{
    return static_cast<BoundedFile*>(opaque)->TimeIsUp() ? 1 : 0;
}

class Demuxer {
public:
    Demuxer() = default;
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;
    ~Demuxer()
    {
        avformat_close_input(&m_format);
        if (m_io != nullptr)
            av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }

    // Reads the container's header (never the media data); false for anything that is
    // not a readable QuickTime or ISO media file within the file's limits.
    bool Open(VideoSource& source)
    {
        auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferSize));
        if (buffer == nullptr)
            return false;
        m_io = avio_alloc_context(buffer, IoBufferSize, 0, &source, ReadPacket, nullptr, Seek);
        if (m_io == nullptr) {
            av_free(buffer);
            return false;
        }
        m_format = avformat_alloc_context();
        if (m_format == nullptr)
            return false;
        m_format->pb = m_io;
        m_format->interrupt_callback = {Interrupted, &source.file};
        // The one demuxer of the family, named rather than probed, so no other
        // container's reader ever sees the file.
        const AVInputFormat* quickTime = av_find_input_format("mov");
        return quickTime != nullptr && avformat_open_input(&m_format, nullptr, quickTime, nullptr) == 0;
    }

    const char* CreationTime() const
    {
        const AVDictionaryEntry* entry = av_dict_get(m_format->metadata, "creation_time", nullptr, 0);
        return entry != nullptr ? entry->value : nullptr;
    }

private:
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
};

std::uint64_t BigEndianAt(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// libavformat reads a movie box cut short by the end of the file as if zeros followed, so
// a copy broken off inside the movie header would give a wrong time. The top-level boxes
// are walked up to the movie box, which must end within the file.
bool MovieBoxIsWhole(BoundedFile& file)
{
    constexpr int MostBoxes = 4096;
    std::int64_t offset = 0;
    for (int box = 0; box < MostBoxes && offset <= file.Size() - 8; ++box) {
        unsigned char header[16];
        const std::int64_t got = file.ReadAt(offset, header, sizeof header);
        if (got < 8)
            return false;
        std::uint64_t size = BigEndianAt(header, 4);
        if (size == 1 && got == 16)
            size = BigEndianAt(header + 8, 8);
        else if (size == 0)
            size = static_cast<std::uint64_t>(file.Size() - offset);
        if (size < 8 || size > static_cast<std::uint64_t>(file.Size() - offset))
            return false;
        if (std::string_view(reinterpret_cast<const char*>(header) + 4, 4) == "moov")
            return true;
        offset += static_cast<std::int64_t>(size);
    }
    return false;
}

// libavformat gives the movie header's time as "yyyy-mm-ddThh:mm:ss.ffffffZ" in UTC,
// which the EXIF date reader takes as well.
std::optional<std::int64_t> UtcSecondsOf(std::string_view text)
{
    const std::optional<std::tm> fields = ParseExifDateTime(text);
    if (!fields || text.size() < 20 || text[4] != '-' || text.back() != 'Z')
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{fields->tm_year + 1900},
                                           std::chrono::month{static_cast<unsigned>(fields->tm_mon + 1)},
                                           std::chrono::day{static_cast<unsigned>(fields->tm_mday)}};
    const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
    return days * 86400 + fields->tm_hour * 3600 + fields->tm_min * 60 + fields->tm_sec;
}

}  // namespace

void PrepareVideoLibrary()
{
    av_log_set_level(AV_LOG_QUIET);
}

std::optional<RecordedTime> ReadVideoTime(BoundedFile& file)
{
    try {
        if (!MovieBoxIsWhole(file))
            return std::nullopt;
        VideoSource source{file};
        Demuxer demuxer;
        if (!demuxer.Open(source))
            return std::nullopt;
        // A header without a creation time (zero, as many tools write) has none.
        const char* text = demuxer.CreationTime();
        const std::optional<std::int64_t> seconds = text != nullptr ? UtcSecondsOf(text) : std::nullopt;
        if (!seconds)
            return std::nullopt;
        RecordedTime time;
        time.clock = RecordedTime::Clock::Utc;
        time.utcSeconds = *seconds;
        return time;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace korvel::metadata
