// The recording time of videos through libavformat's demuxers, fed from a BoundedFile:
// QuickTime and ISO media (MP4, MOV, M4V, 3GP), AVI, Matroska and WebM, and the MPEG
// transport streams of AVCHD camcorders. Each file goes to the one demuxer its first
// bytes name, never to a probe of all of them.

#include "filelist/media/MetadataReaders.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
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

// What each container needs of its demuxer. An AVI is read as a stream: its header list
// stands before the media data, and a seekable AVI would be read on to its index at the
// end. Of a transport stream only the first packets are wanted, unparsed.
struct Container {
    const char* demuxer;
    bool seekable;
    int flags;
    const char* probeBytes;  // how far the demuxer looks for the stream's programs
};

constexpr Container QuickTime{"mov", true, 0, nullptr};
constexpr Container Avi{"avi", false, AVFMT_FLAG_IGNIDX, nullptr};
constexpr Container Matroska{"matroska", true, 0, nullptr};
constexpr Container TransportStream{"mpegts", true, AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN, "1048576"};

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
    // not a readable file of the container within the file's limits.
    bool Open(VideoSource& source, const Container& container)
    {
        auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferSize));
        if (buffer == nullptr)
            return false;
        m_io = avio_alloc_context(buffer, IoBufferSize, 0, &source, ReadPacket, nullptr, Seek);
        if (m_io == nullptr) {
            av_free(buffer);
            return false;
        }
        if (!container.seekable)
            m_io->seekable = 0;
        m_format = avformat_alloc_context();
        if (m_format == nullptr)
            return false;
        m_format->pb = m_io;
        m_format->flags |= container.flags;
        m_format->interrupt_callback = {Interrupted, &source.file};
        AVDictionary* options = nullptr;
        if (container.probeBytes != nullptr)
            av_dict_set(&options, "probesize", container.probeBytes, 0);
        const AVInputFormat* format = av_find_input_format(container.demuxer);
        const bool opened = format != nullptr && avformat_open_input(&m_format, nullptr, format, &options) == 0;
        av_dict_free(&options);
        return opened;
    }

    const char* Tag(const char* key) const { return TagOf(m_format->metadata, key); }

    // The tag as the first stream that has it holds it.
    const char* StreamTag(const char* key) const
    {
        for (unsigned i = 0; i < m_format->nb_streams; ++i)
            if (const char* value = TagOf(m_format->streams[i]->metadata, key))
                return value;
        return nullptr;
    }

    // The next packet's data, or false at the end, at an error or once the file's limits
    // are reached.
    bool NextPacket(AVPacket* packet) { return av_read_frame(m_format, packet) >= 0; }

private:
    static const char* TagOf(const AVDictionary* tags, const char* key)
    {
        const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
        return entry != nullptr ? entry->value : nullptr;
    }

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

std::optional<RecordedTime> UtcTime(const char* text)
{
    const std::optional<std::int64_t> seconds = text != nullptr ? UtcSecondsOf(text) : std::nullopt;
    if (!seconds)
        return std::nullopt;
    RecordedTime time;
    time.clock = RecordedTime::Clock::Utc;
    time.utcSeconds = *seconds;
    return time;
}

std::optional<RecordedTime> LocalTime(const std::optional<std::tm>& fields)
{
    if (!fields)
        return std::nullopt;
    RecordedTime time;
    time.clock = RecordedTime::Clock::Local;
    time.localFields = *fields;
    return time;
}

std::optional<RecordedTime> LocalTime(const char* text)
{
    return text != nullptr ? LocalTime(ParseExifDateTime(text)) : std::nullopt;
}

// Apple's creation date, "2024-03-05T07:08:09+0100", is the local time the phone showed
// with its offset from UTC: the time its user saw, before the movie header's UTC moment.
// A header without a creation time (zero, as many tools write) has none.
std::optional<RecordedTime> ReadQuickTimeTime(BoundedFile& file)
{
    if (!MovieBoxIsWhole(file))
        return std::nullopt;
    VideoSource source{file};
    Demuxer demuxer;
    if (!demuxer.Open(source, QuickTime))
        return std::nullopt;
    if (auto time = LocalTime(demuxer.Tag("com.apple.quicktime.creationdate")))
        return time;
    return UtcTime(demuxer.Tag("creation_time"));
}

std::uint32_t LittleEndian32(const unsigned char* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
}

// The text of the IDIT chunk in an AVI's header list. libavformat takes the two forms
// "TUE MAR 05 07:08:09 2024" and "2024/03/05 07:08:09" from it, but not the one many
// cameras write, "2024:03:05 07:08:09".
std::optional<std::string> IditText(BoundedFile& file)
{
    constexpr int MostChunks = 256;
    constexpr std::uint32_t MostIditBytes = 64;
    unsigned char header[12];
    std::int64_t offset = 12;  // behind "RIFF", its size and "AVI "
    std::int64_t end = file.Size();
    for (int count = 0; count < MostChunks && offset + 8 <= end; ++count) {
        if (file.ReadAt(offset, header, sizeof header) < 8)
            return std::nullopt;
        const std::string_view id(reinterpret_cast<const char*>(header), 4);
        const std::int64_t size = LittleEndian32(header + 4);
        if (id == "LIST" && size >= 4 && std::string_view(reinterpret_cast<const char*>(header) + 8, 4) == "hdrl") {
            // Into the header list; nothing behind it is looked at.
            end = std::min(end, offset + 8 + size);
            offset += 12;
            continue;
        }
        if (id == "IDIT") {
            char text[MostIditBytes] = {};
            const std::int64_t wanted = std::min<std::int64_t>(size, sizeof text - 1);
            if (file.ReadAt(offset + 8, text, wanted) != wanted)
                return std::nullopt;
            return std::string(text);
        }
        offset += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// A camera's EXIF block in the stream header ("strd"), which libavformat decodes into
// the stream's tags; else the IDIT chunk, which it gives as the creation time. Both are
// the camera's clock.
std::optional<RecordedTime> ReadAviTime(BoundedFile& file)
{
    VideoSource source{file};
    Demuxer demuxer;
    if (!demuxer.Open(source, Avi))
        return std::nullopt;
    if (auto time = LocalTime(demuxer.StreamTag("DateTimeOriginal")))
        return time;
    if (auto time = LocalTime(demuxer.StreamTag("DateTimeDigitized")))
        return time;
    if (auto time = LocalTime(demuxer.Tag("creation_time")))
        return time;
    const std::optional<std::string> idit = IditText(file);
    return idit ? LocalTime(ParseExifDateTime(*idit)) : std::nullopt;
}

std::optional<RecordedTime> ReadMatroskaTime(BoundedFile& file)
{
    VideoSource source{file};
    Demuxer demuxer;
    if (!demuxer.Open(source, Matroska))
        return std::nullopt;
    return UtcTime(demuxer.Tag("creation_time"));
}

// The camcorder writes its MDPM block with every group of pictures; the first packets of
// the video stream hold it or the file has none.
std::optional<RecordedTime> ReadTransportStreamTime(BoundedFile& file)
{
    constexpr int MostPackets = 64;
    VideoSource source{file};
    Demuxer demuxer;
    if (!demuxer.Open(source, TransportStream))
        return std::nullopt;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr)
        return std::nullopt;
    std::optional<std::tm> date;
    for (int count = 0; count < MostPackets && !date && demuxer.NextPacket(packet); ++count) {
        if (packet->data != nullptr && packet->size > 0)
            date = FindMdpmDate(std::span<const unsigned char>(packet->data, static_cast<std::size_t>(packet->size)));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return LocalTime(date);
}

}  // namespace

void PrepareVideoLibrary()
{
    av_log_set_level(AV_LOG_QUIET);
}

std::optional<RecordedTime> ReadVideoTime(BoundedFile& file)
{
    try {
        unsigned char head[512] = {};
        const std::int64_t got = file.ReadAt(0, head, sizeof head);
        const std::span<const unsigned char> first(head, static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
        if (IsAvi(first))
            return ReadAviTime(file);
        if (IsMatroska(first))
            return ReadMatroskaTime(file);
        if (IsTransportStream(first))
            return ReadTransportStreamTime(file);
        return ReadQuickTimeTime(file);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace korvel::metadata
