// The recording date of photos through exiv2.

#include "filelist/media/MetadataReaders.h"

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <vector>

// exiv2 0.27 hands its objects over in std::auto_ptr, which clang flags at every use.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace korvel::metadata {

namespace {

// exiv2's view of a BoundedFile: the parsers ask for what they need (a JPEG's header
// segments, a PNG's chunks, a HEIF's boxes and items) and skip the image data by
// seeking, so only what they ask for is read, within the file's limits. The view may
// stop short of the file's end, for the formats that are parsed as one block, and may
// begin inside it, for an image embedded in another file.
class BoundedExivIo : public Exiv2::BasicIo {
public:
    BoundedExivIo(BoundedFile& file, std::int64_t start, std::int64_t visibleSize)
        : m_file(file),
          m_start(std::clamp<std::int64_t>(start, 0, file.Size())),
          m_size(std::min(visibleSize, file.Size() - m_start))
    {
    }

    int open() override
    {
        m_position = 0;
        m_eof = false;
        m_open = true;
        return 0;
    }
    int close() override
    {
        m_open = false;
        return 0;
    }

    long read(Exiv2::byte* buffer, long count) override
    {
        if (count <= 0 || m_position >= m_size) {
            m_eof = count > 0;
            return 0;
        }
        const std::int64_t wanted = std::min<std::int64_t>(count, m_size - m_position);
        const std::int64_t got = m_file.ReadAt(m_start + m_position, buffer, wanted);
        if (got <= 0) {
            // A failed read ends every loop that reads until the end.
            m_eof = true;
            return 0;
        }
        m_position += got;
        m_eof = got < count;
        return static_cast<long>(got);
    }

    Exiv2::DataBuf read(long count) override
    {
        // Like exiv2's own file reader: a length beyond the file is a damaged field and
        // never becomes an allocation.
        if (count < 0 || count > m_size)
            throw Exiv2::Error(Exiv2::kerInvalidMalloc);
        Exiv2::DataBuf data(count);
        data.size_ = read(data.pData_, count);
        return data;
    }

    int getb() override
    {
        Exiv2::byte value = 0;
        return read(&value, 1) == 1 ? value : EOF;
    }

    int seek(long offset, Position from) override
    {
        const std::int64_t base = from == beg ? 0 : from == cur ? m_position : m_size;
        const std::int64_t target = base + offset;
        if (target < 0)
            return 1;
        if (target > m_size) {
            m_eof = true;
            return 1;
        }
        m_position = target;
        m_eof = false;
        return 0;
    }

    // The block parsers (TIFF and the raw formats built on it) take the whole visible
    // part at once.
    Exiv2::byte* mmap(bool writeable) override
    {
        if (writeable)
            throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "mmap");
        if (m_mapped.empty() && m_size > 0) {
            m_mapped.resize(static_cast<std::size_t>(m_size));
            if (m_file.ReadAt(m_start, m_mapped.data(), m_size) != m_size) {
                m_mapped.clear();
                throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
            }
        }
        return m_mapped.data();
    }
    int munmap() override { return 0; }

    long tell() const override { return static_cast<long>(m_position); }
    size_t size() const override { return static_cast<size_t>(m_size); }
    bool isopen() const override { return m_open; }
    int error() const override { return m_file.Failed() ? 1 : 0; }
    bool eof() const override { return m_eof; }
    std::string path() const override { return std::string(); }

    // The file is only ever read.
    long write(const Exiv2::byte*, long) override { return 0; }
    long write(Exiv2::BasicIo&) override { return 0; }
    int putb(Exiv2::byte) override { return EOF; }
    void transfer(Exiv2::BasicIo&) override { throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "transfer"); }

private:
    BoundedFile& m_file;
    std::int64_t m_start;
    std::int64_t m_size;
    std::int64_t m_position = 0;
    bool m_eof = false;
    bool m_open = false;
    std::vector<Exiv2::byte> m_mapped;
};

using MakeImage = Exiv2::Image::AutoPtr (*)(Exiv2::BasicIo::AutoPtr, bool);

// The photo formats read, by exiv2's type as it tells it from the content. Every other
// type exiv2 knows (its video readers above all) is left unread. A block-parsed format
// is tried on its first part before the whole file: a camera puts its EXIF at the start.
struct PhotoFormat {
    int type;
    MakeImage make;
    bool parsedAsOneBlock;
};

constexpr PhotoFormat PhotoFormats[] = {
    {Exiv2::ImageType::jpeg, Exiv2::newJpegInstance, false},
    {Exiv2::ImageType::png, Exiv2::newPngInstance, false},
    {Exiv2::ImageType::webp, Exiv2::newWebPInstance, false},
    {Exiv2::ImageType::bmff, Exiv2::newBmffInstance, false},  // HEIF, HEIC, AVIF, CR3
    {Exiv2::ImageType::tiff, Exiv2::newTiffInstance, true},   // also DNG, NEF, PEF, ARW, SR2, SRW
    {Exiv2::ImageType::cr2, Exiv2::newCr2Instance, true},
    {Exiv2::ImageType::crw, Exiv2::newCrwInstance, true},
    {Exiv2::ImageType::orf, Exiv2::newOrfInstance, true},
    {Exiv2::ImageType::rw2, Exiv2::newRw2Instance, true},
    {Exiv2::ImageType::mrw, Exiv2::newMrwInstance, false},
    {Exiv2::ImageType::raf, Exiv2::newRafInstance, false},
};

constexpr std::int64_t FirstPartOfBlock = 1024 * 1024;

const PhotoFormat* FormatOf(BoundedFile& file, FileRange range)
{
    BoundedExivIo io(file, range.offset, range.length);
    const int type = Exiv2::ImageFactory::getType(io);
    const auto found = std::find_if(std::begin(PhotoFormats), std::end(PhotoFormats),
                                    [type](const PhotoFormat& format) { return format.type == type; });
    return found == std::end(PhotoFormats) ? nullptr : found;
}

std::optional<DateAndFraction> ExifDate(const Exiv2::ExifData& exif, const Exiv2::ExifKey& dateKey,
                                        const Exiv2::ExifKey& subsecondKey)
{
    const auto date = exif.findKey(dateKey);
    if (date == exif.end())
        return std::nullopt;
    const std::optional<std::tm> fields = ParseExifDateTime(date->toString());
    if (!fields)
        return std::nullopt;
    DateAndFraction found{*fields, -1};
    if (const auto subsecond = exif.findKey(subsecondKey); subsecond != exif.end())
        found.nanoseconds = SubsecondNanos(subsecond->toString());
    return found;
}

std::optional<DateAndFraction> XmpDate(const Exiv2::XmpData& xmp, const Exiv2::XmpKey& key)
{
    if (xmp.empty())
        return std::nullopt;
    const auto date = xmp.findKey(key);
    return date == xmp.end() ? std::nullopt : ParseIsoDateTime(date->toString());
}

// IPTC keeps the day and the time of day apart; a day alone is its midnight.
std::optional<DateAndFraction> IptcDate(const Exiv2::IptcData& iptc)
{
    if (iptc.empty())
        return std::nullopt;
    static const Exiv2::IptcKey dayKey("Iptc.Application2.DateCreated");
    static const Exiv2::IptcKey timeKey("Iptc.Application2.TimeCreated");
    const auto day = iptc.findKey(dayKey);
    if (day == iptc.end())
        return std::nullopt;
    std::string text = day->toString();
    if (const auto time = iptc.findKey(timeKey); time != iptc.end())
        text += "T" + time->toString();
    return ParseIsoDateTime(text);
}

// The fields that may hold the recording date, best first: those that name the moment
// of capture, then those of its digitizing or making, last the image's own date, which
// editing changes.
std::optional<DateAndFraction> DateOf(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp,
                                      const Exiv2::IptcData& iptc)
{
    static const Exiv2::ExifKey original("Exif.Photo.DateTimeOriginal");
    static const Exiv2::ExifKey originalFraction("Exif.Photo.SubSecTimeOriginal");
    // Some raw formats keep the original date in their first directory.
    static const Exiv2::ExifKey originalInFirst("Exif.Image.DateTimeOriginal");
    static const Exiv2::ExifKey digitized("Exif.Photo.DateTimeDigitized");
    static const Exiv2::ExifKey digitizedFraction("Exif.Photo.SubSecTimeDigitized");
    static const Exiv2::ExifKey changed("Exif.Image.DateTime");
    static const Exiv2::ExifKey changedFraction("Exif.Photo.SubSecTime");
    static const Exiv2::XmpKey xmpOriginal("Xmp.exif.DateTimeOriginal");
    static const Exiv2::XmpKey xmpCreated("Xmp.photoshop.DateCreated");
    static const Exiv2::XmpKey xmpMade("Xmp.xmp.CreateDate");
    static const Exiv2::XmpKey xmpDigitized("Xmp.exif.DateTimeDigitized");

    if (auto date = ExifDate(exif, original, originalFraction))
        return date;
    if (auto date = ExifDate(exif, originalInFirst, originalFraction))
        return date;
    if (auto date = XmpDate(xmp, xmpOriginal))
        return date;
    if (auto date = XmpDate(xmp, xmpCreated))
        return date;
    if (auto date = IptcDate(iptc))
        return date;
    if (auto date = ExifDate(exif, digitized, digitizedFraction))
        return date;
    if (auto date = XmpDate(xmp, xmpMade))
        return date;
    if (auto date = XmpDate(xmp, xmpDigitized))
        return date;
    return ExifDate(exif, changed, changedFraction);
}

std::optional<DateAndFraction> ReadDate(BoundedFile& file, const PhotoFormat& format, FileRange range)
{
    Exiv2::BasicIo::AutoPtr io(new BoundedExivIo(file, range.offset, range.length));
    Exiv2::Image::AutoPtr image = format.make(io, false);
    if (image.get() == nullptr)
        return std::nullopt;
    image->readMetadata();
    return DateOf(image->exifData(), image->xmpData(), image->iptcData());
}

// EXIF blocks that another reader found in a container exiv2 does not follow (or does
// not follow reliably), decoded by exiv2; the first block with a date gives it.
std::optional<DateAndFraction> DateOfExifBlocks(const std::vector<std::vector<unsigned char>>& blocks)
{
    for (const std::vector<unsigned char>& block : blocks) {
        try {
            Exiv2::ExifData exif;
            Exiv2::ExifParser::decode(exif, block.data(), static_cast<std::uint32_t>(block.size()));
            if (auto date = DateOf(exif, {}, {}))
                return date;
        } catch (...) {
            // A damaged block; another may hold the date.
        }
    }
    return std::nullopt;
}

std::optional<DateAndFraction> ReadDateOfRange(BoundedFile& file, FileRange range)
{
    const PhotoFormat* format = FormatOf(file, range);
    if (format == nullptr)
        return std::nullopt;
    if (format->type == Exiv2::ImageType::bmff) {
        std::optional<DateAndFraction> date;
        try {
            date = ReadDate(file, *format, range);
        } catch (...) {
        }
        // exiv2 0.27 finds no EXIF in HEIF files that place their items by base offsets
        // (as libheif writes them); libheif reads the container, exiv2 the block.
        unsigned char head[12] = {};
        if (!date && file.ReadAt(range.offset, head, sizeof head) == sizeof head && IsHeifImage(head))
            date = DateOfExifBlocks(ReadHeifExifBlocks(file));
        return date;
    }
    if (format->parsedAsOneBlock && range.length > FirstPartOfBlock) {
        // The first part alone may end inside a directory, which exiv2 takes for damage.
        try {
            if (auto date = ReadDate(file, *format, {range.offset, FirstPartOfBlock}))
                return date;
        } catch (const Exiv2::AnyError&) {
        }
    }
    return ReadDate(file, *format, range);
}

// An X3F's own capture time, else the EXIF of one of its JPEG previews.
std::optional<DateAndFraction> ReadSigmaRawDate(BoundedFile& file)
{
    const SigmaRawContent content = ReadSigmaRaw(file);
    if (content.time)
        return DateAndFraction{content.time->localFields, -1};
    for (const FileRange& jpeg : content.jpegs) {
        try {
            if (auto date = ReadDateOfRange(file, jpeg))
                return date;
        } catch (...) {
        }
    }
    return std::nullopt;
}

std::optional<DateAndFraction> ReadPhotoDate(BoundedFile& file)
{
    unsigned char head[16] = {};
    const std::int64_t headSize = file.ReadAt(0, head, sizeof head);
    const std::span<const unsigned char> first(head, static_cast<std::size_t>(std::max<std::int64_t>(headSize, 0)));
    if (IsSigmaRaw(first))
        return ReadSigmaRawDate(file);
    if (IsCanonRaw3(first))
        if (auto date = DateOfExifBlocks(ReadCanonRaw3ExifBlocks(file)))
            return date;
    return ReadDateOfRange(file, {0, file.Size()});
}

// The XMP toolkit keeps global tables that readMetadata updates; parsers on several
// threads take turns through this lock.
std::mutex xmpToolkitLock;

void LockXmpToolkit(void*, bool lock)
{
    if (lock)
        xmpToolkitLock.lock();
    else
        xmpToolkitLock.unlock();
}

}  // namespace

void PreparePhotoLibrary()
{
    // exiv2 reports every oddity of a damaged file on stderr unless told not to.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::enableBMFF(true);
    Exiv2::XmpParser::initialize(LockXmpToolkit, nullptr);
}

std::optional<RecordedTime> ReadPhotoTime(BoundedFile& file)
{
    try {
        const std::optional<DateAndFraction> date = ReadPhotoDate(file);
        if (!date)
            return std::nullopt;
        RecordedTime time;
        time.clock = RecordedTime::Clock::Local;
        time.localFields = date->fields;
        time.nanoseconds = date->nanoseconds;
        return time;
    } catch (...) {
        // exiv2 throws its own errors and the standard library's (bad_alloc, length and
        // range errors) at damaged data; any of them means no date.
        return std::nullopt;
    }
}

}  // namespace korvel::metadata
