#pragma once

// Small photo and video files with known recording dates, made by the tests themselves:
// images by Qt, their EXIF written by exiv2, videos by libavformat's muxers, and the box
// layouts no tool writes on request built by hand.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel::test {

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// An image of a few pixels in a format Qt writes ("JPEG", "PNG").
inline std::string ImageBytes(const char* format)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes.toStdString();
}

// A lossless WebP of 2 × 2 pixels (Qt has no WebP writer of its own here).
inline std::string WebpBytes()
{
    static constexpr unsigned char bytes[] = {
        0x52, 0x49, 0x46, 0x46, 0x1c, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x4c, 0x0f, 0x00,
        0x00, 0x00, 0x2f, 0x01, 0x40, 0x00, 0x00, 0x07, 0x10, 0xd1, 0xff, 0xfe, 0x07, 0x22, 0xa2, 0xff, 0x01, 0x00};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A TIFF of one pixel, with nothing but its first directory.
inline std::string TiffBytes()
{
    static constexpr unsigned char bytes[] = {
        'I', 'I', 42, 0, 8, 0, 0, 0,                // header, first directory at 8
        3, 0,                                       // three entries
        0x00, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,   // width 1
        0x01, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,   // height 1
        0x06, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,   // black is zero
        0, 0, 0, 0};                                // no further directory
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

inline std::string LittleEndian(std::uint64_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return text;
}

// A TIFF whose first directory stands at directoryOffset (as image editors write it,
// behind the image data, or at 8 as cameras do), pointing to an EXIF directory with the
// original date 2024:03:05 07:08:09.
inline std::string TiffWithOriginalDateAt(std::size_t directoryOffset)
{
    const auto entry = [](int tag, int type, std::uint64_t count, std::uint64_t value) {
        return LittleEndian(tag, 2) + LittleEndian(type, 2) + LittleEndian(count, 4) + LittleEndian(value, 4);
    };
    const std::size_t exifOffset = directoryOffset + 2 + 12 + 4;
    const std::size_t dateOffset = exifOffset + 2 + 12 + 4;
    std::string tiff = "II*" + std::string(1, '\0') + LittleEndian(directoryOffset, 4);
    tiff.resize(directoryOffset, '\0');
    tiff += LittleEndian(1, 2) + entry(0x8769, 4, 1, exifOffset) + LittleEndian(0, 4);
    tiff += LittleEndian(1, 2) + entry(0x9003, 2, 20, dateOffset) + LittleEndian(0, 4);
    return tiff + "2024:03:05 07:08:09" + std::string(1, '\0');
}

using ExifFields = std::initializer_list<std::pair<const char*, const char*>>;

// Writes the EXIF fields (key, text) into the image file with exiv2.
inline void WriteExif(const std::string& path, ExifFields fields)
{
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    for (const auto& [key, value] : fields)
        image->exifData()[key] = value;
    image->writeMetadata();
}

// The EXIF fields as a TIFF structure, as it stands in a PNG chunk or a HEIF item.
inline std::string ExifBlock(ExifFields fields)
{
    Exiv2::ExifData exif;
    for (const auto& [key, value] : fields)
        exif[key] = value;
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return std::string(blob.begin(), blob.end());
}

inline std::string BigEndian(std::uint64_t value, int bytes)
{
    std::string text;
    for (int i = bytes - 1; i >= 0; --i)
        text.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return text;
}

// An ISO media box; a full box has a version and flags in front of its payload.
inline std::string Box(std::string_view type, std::string_view payload)
{
    return BigEndian(8 + payload.size(), 4) + std::string(type) + std::string(payload);
}
inline std::string FullBox(std::string_view type, int version, std::string_view payload)
{
    return Box(type, BigEndian(static_cast<std::uint64_t>(version) << 24, 4) + std::string(payload));
}

// A HEIF file (brand heic) whose one item is the EXIF block, stored in its media data
// as HEIF stores it: behind the offset of the TIFF header.
inline std::string HeifWithExif(ExifFields fields)
{
    const std::string exifItem = BigEndian(0, 4) + ExifBlock(fields);
    const std::string ftyp = Box("ftyp", std::string("heic") + BigEndian(0, 4) + "mif1heic");
    const std::string hdlr = FullBox("hdlr", 0, BigEndian(0, 4) + "pict" + std::string(12, '\0') + std::string(1, '\0'));
    const std::string infe = FullBox("infe", 2, BigEndian(1, 2) + BigEndian(0, 2) + "Exif" + std::string(1, '\0'));
    const std::string iinf = FullBox("iinf", 0, BigEndian(1, 2) + infe);
    const auto iloc = [&](std::uint64_t offset) {
        // offsets and lengths of 4 bytes, no base offset; one item of one extent
        return FullBox("iloc", 0, std::string("\x44\x00", 2) + BigEndian(1, 2) + BigEndian(1, 2) + BigEndian(0, 2) +
                                      BigEndian(1, 2) + BigEndian(offset, 4) + BigEndian(exifItem.size(), 4));
    };
    const std::size_t metaSize = FullBox("meta", 0, hdlr + iinf + iloc(0)).size();
    const std::string meta = FullBox("meta", 0, hdlr + iinf + iloc(ftyp.size() + metaSize + 8));
    return ftyp + meta + Box("mdat", exifItem);
}

// A HEIC as libheif lays it out where a location box of version 1 is needed (an item
// stored in the box itself, as a grid of tiles is): a primary image item (HEVC, its data a
// stand-in) and an EXIF item describing it, each placed in the media data by a base offset
// with an extent offset of 0. exiv2 0.27's box reader takes the extent offset for the
// place in this layout. exifLength, where given, is the length the location box claims
// for the EXIF item.
inline std::string HeifInLibheifLayout(ExifFields fields, std::uint64_t exifLength = 0)
{
    const std::string image(28, '\x11');
    const std::string exifItem = BigEndian(0, 4) + ExifBlock(fields);
    const std::string ftyp = Box("ftyp", std::string("heic") + BigEndian(0, 4) + "mif1heicmiaf");
    const std::string hdlr = FullBox("hdlr", 0, BigEndian(0, 4) + "pict" + std::string(12, '\0') + std::string(1, '\0'));
    const std::string pitm = FullBox("pitm", 0, BigEndian(1, 2));
    const auto infe = [](int id, std::string_view type) {
        return FullBox("infe", 2, BigEndian(id, 2) + BigEndian(0, 2) + std::string(type) + std::string(1, '\0'));
    };
    const std::string iinf = FullBox("iinf", 0, BigEndian(2, 2) + infe(1, "hvc1") + infe(2, "Exif"));
    // An HEVC decoder configuration without parameter sets: Main profile, 8 bits, 4:2:0.
    const std::string hvcC = Box("hvcC", std::string("\x01\x01\x60\x00\x00\x00\x00\x00\x00\x00\x00\x00\x5a"
                                                     "\xf0\x00\xfc\xfd\xf8\xf8\x00\x00\x0f\x00",
                                                     23));
    const std::string ispe = FullBox("ispe", 0, BigEndian(64, 4) + BigEndian(64, 4));
    const std::string ipma = FullBox("ipma", 0, BigEndian(1, 4) + BigEndian(1, 2) + "\x02\x81\x02");
    const std::string iprp = Box("iprp", Box("ipco", hvcC + ispe) + ipma);
    const std::string iref = FullBox("iref", 0, Box("cdsc", BigEndian(2, 2) + BigEndian(1, 2) + BigEndian(1, 2)));
    const auto iloc = [&](std::uint64_t imageAt) {
        const auto item = [](int id, std::uint64_t base, std::uint64_t length) {
            // construction method 0 (in the file), data reference 0
            return BigEndian(id, 2) + BigEndian(0, 2) + BigEndian(0, 2) + BigEndian(base, 4) + BigEndian(1, 2) +
                   BigEndian(0, 4) + BigEndian(length, 4);
        };
        // offsets, lengths and base offsets of 4 bytes
        return FullBox("iloc", 1, std::string("\x44\x40", 2) + BigEndian(2, 2) + item(1, imageAt, image.size()) +
                                      item(2, imageAt + image.size(), exifLength ? exifLength : exifItem.size()));
    };
    const auto meta = [&](std::uint64_t imageAt) {
        return FullBox("meta", 0, hdlr + pitm + iloc(imageAt) + iinf + iprp + iref);
    };
    const std::uint64_t imageAt = ftyp.size() + meta(0).size() + 8;
    return ftyp + meta(imageAt) + Box("mdat", image + exifItem);
}

// A PNG chunk with its CRC-32.
inline std::string PngChunk(std::string_view type, std::string_view data)
{
    const std::string covered = std::string(type) + std::string(data);
    std::uint32_t crc = 0xffffffffu;
    for (const unsigned char byte : covered) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return BigEndian(data.size(), 4) + covered + BigEndian(~crc, 4);
}

// A PNG with the EXIF block in an eXIf chunk behind its image data, where the format
// allows it last.
inline std::string PngWithExifChunkAtTheEnd(ExifFields fields)
{
    const std::string png = ImageBytes("PNG");
    const std::size_t end = png.size() - 12;  // the IEND chunk
    return png.substr(0, end) + PngChunk("eXIf", ExifBlock(fields)) + png.substr(end);
}

// A video made by libavformat's muxer (mp4, mov, 3gp, ipod for M4V, matroska, webm,
// mpegts) with frames of frameBytes bytes each, the movie header first (faststart) or,
// as most cameras write it, behind the media data; creationTime in UTC
// ("2024-03-05T06:08:09Z") or none. appleCreationDate goes into the keys Apple's phones
// write ("2024-03-05T07:08:09+0100"); each frame begins with framePrefix (an H.264
// frame's NAL units); m2ts writes a transport stream's packets as AVCHD does, with a
// time stamp in front of each.
struct VideoSample {
    const char* muxer = "mp4";
    const char* creationTime = nullptr;
    bool headerFirst = false;
    int frameBytes = 100;
    const char* appleCreationDate = nullptr;
    AVCodecID codec = AV_CODEC_ID_MPEG4;
    std::string framePrefix{};
    bool m2ts = false;
};

inline void WriteVideo(const std::string& path, const VideoSample& sample)
{
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* output = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&output, nullptr, sample.muxer, path.c_str()), 0) << sample.muxer;
    AVStream* stream = avformat_new_stream(output, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = sample.codec;
    stream->codecpar->width = 16;
    stream->codecpar->height = 16;
    stream->time_base = {1, 25};
    if (sample.creationTime != nullptr)
        av_dict_set(&output->metadata, "creation_time", sample.creationTime, 0);
    AVDictionary* options = nullptr;
    if (sample.appleCreationDate != nullptr) {
        av_dict_set(&output->metadata, "com.apple.quicktime.creationdate", sample.appleCreationDate, 0);
        av_dict_set(&options, "movflags", "use_metadata_tags", 0);
    }
    if (sample.headerFirst)
        av_dict_set(&options, "movflags", "faststart", AV_DICT_APPEND);
    if (sample.m2ts)
        av_dict_set(&options, "mpegts_m2ts_mode", "1", 0);
    ASSERT_GE(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), 0) << path;
    ASSERT_GE(avformat_write_header(output, &options), 0) << sample.muxer;
    av_dict_free(&options);
    const int frameBytes = std::max(sample.frameBytes, static_cast<int>(sample.framePrefix.size()));
    for (int frame = 0; frame < 3; ++frame) {
        AVPacket* packet = av_packet_alloc();
        ASSERT_GE(av_new_packet(packet, frameBytes), 0);
        for (int i = 0; i < frameBytes; ++i)
            packet->data[i] = static_cast<std::uint8_t>(i * 7 + frame);
        std::copy(sample.framePrefix.begin(), sample.framePrefix.end(), packet->data);
        packet->pts = packet->dts = frame;
        packet->flags = frame == 0 ? AV_PKT_FLAG_KEY : 0;
        av_packet_rescale_ts(packet, {1, 25}, stream->time_base);
        EXPECT_GE(av_interleaved_write_frame(output, packet), 0);
        av_packet_free(&packet);
    }
    EXPECT_GE(av_write_trailer(output), 0);
    avio_closep(&output->pb);
    avformat_free_context(output);
}

// A little-endian directory holding these text fields (tag, text without its
// terminating zero), its values behind it, its offsets counted as if it stood at `at`.
using TextFields = std::initializer_list<std::pair<int, std::string_view>>;
inline std::string DirectoryOfTextFields(TextFields fields, std::size_t at)
{
    const std::size_t valuesAt = at + 2 + 12 * fields.size() + 4;
    std::string directory = LittleEndian(fields.size(), 2);
    std::string values;
    for (const auto& [tag, text] : fields) {
        const std::string value = std::string(text) + std::string(1, '\0');
        directory += LittleEndian(tag, 2) + LittleEndian(2, 2) + LittleEndian(value.size(), 4);
        if (value.size() <= 4) {
            directory += value + std::string(4 - value.size(), '\0');
        } else {
            directory += LittleEndian(valuesAt + values.size(), 4);
            values += value + std::string(value.size() % 2, '\0');
        }
    }
    return directory + LittleEndian(0, 4) + values;
}

// A TIFF structure whose one directory holds the text fields, as a raw file's EXIF
// directory stands alone.
inline std::string TiffOfTextFields(TextFields fields)
{
    return "II*" + std::string(1, '\0') + LittleEndian(8, 4) + DirectoryOfTextFields(fields, 8);
}

// A Canon CR3 as the cameras lay it out: the file type box (brand "crx "), the movie
// box holding Canon's own box (a "uuid" box) with the CMT1 box (the first directory),
// the CMT2 box (the EXIF directory) and further boxes, then the media data.
// afterMovie goes between the movie box and the media data (the preview's box).
inline std::string CanonRaw3(TextFields firstDirectory, TextFields exifDirectory, std::string_view afterMovie = {})
{
    static constexpr unsigned char canon[16] = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                                0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
    const std::string canonBox =
        Box("uuid", std::string(reinterpret_cast<const char*>(canon), 16) + Box("CNCV", "CanonCR3_001/00.09.00/00.00.00") +
                        Box("CCTP", std::string(12, '\0')) + Box("CMT1", TiffOfTextFields(firstDirectory)) +
                        Box("CMT2", TiffOfTextFields(exifDirectory)) + Box("THMB", std::string(32, '\0')));
    const std::string movie = Box("moov", canonBox + Box("mvhd", std::string(100, '\0')));
    return Box("ftyp", "crx " + BigEndian(1, 4) + "crx isom") + movie + std::string(afterMovie) +
           Box("mdat", std::string(2000, '\x5a'));
}

// An X3F: its header, the sections, and at the end the directory of the sections with
// its offset. properties go into the property list in UTF-16; jpeg, where given, into a
// preview section.
inline std::string SigmaRaw(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> properties,
                            std::string_view jpeg = {})
{
    const auto utf16 = [](std::u16string_view text) {
        std::string bytes;
        for (const char16_t c : text)
            bytes += LittleEndian(c, 2);
        return bytes + LittleEndian(0, 2);
    };
    std::string entries;
    std::string characters;
    for (const auto& [name, value] : properties) {
        entries += LittleEndian(characters.size() / 2, 4);
        characters += utf16(name);
        entries += LittleEndian(characters.size() / 2, 4);
        characters += utf16(value);
    }
    const std::string propertyList = "SECp" + LittleEndian(0x00020000, 4) + LittleEndian(properties.size(), 4) +
                                     LittleEndian(0, 4) + LittleEndian(0, 4) + LittleEndian(characters.size() / 2, 4) +
                                     entries + characters;
    std::string file = "FOVb" + LittleEndian(0x00020002, 4) + std::string(16, '\x11') + std::string(16, '\0');
    file.resize(0x100, '\0');
    struct Placed {
        std::size_t offset;
        std::size_t length;
        const char* type;
    };
    std::vector<Placed> sections;
    if (properties.size() > 0) {
        sections.push_back({file.size(), propertyList.size(), "PROP"});
        file += propertyList;
    }
    if (!jpeg.empty()) {
        const std::string preview = "SECi" + LittleEndian(0x00020000, 4) + LittleEndian(2, 4) + LittleEndian(18, 4) +
                                    LittleEndian(16, 4) + LittleEndian(12, 4) + LittleEndian(0, 4) + std::string(jpeg);
        sections.push_back({file.size(), preview.size(), "IMA2"});
        file += preview;
    }
    const std::size_t directory = file.size();
    file += "SECd" + LittleEndian(0x00020000, 4) + LittleEndian(sections.size(), 4);
    for (const Placed& section : sections)
        file += LittleEndian(section.offset, 4) + LittleEndian(section.length, 4) + section.type;
    return file + LittleEndian(directory, 4);
}

// A Kyocera raw file's header: its texts written back to front, the maker's name at 25,
// the original date ("2024:03:05 07:08:09") at 33, then image data.
inline std::string KyoceraRaw(std::string_view date)
{
    std::string file(0x100, '\0');
    const std::string maker = "KYOCERA";
    std::copy(maker.rbegin(), maker.rend(), file.begin() + 25);
    std::copy(date.rbegin(), date.rend(), file.begin() + 33);
    const std::string model = "N DIGITAL";
    std::copy(model.rbegin(), model.rend(), file.begin() + 12);
    return file + std::string(4096, '\x33');
}

// A RIFF chunk, padded to an even length.
inline std::string RiffChunk(std::string_view id, std::string_view payload)
{
    return std::string(id) + LittleEndian(payload.size(), 4) + std::string(payload) +
           std::string(payload.size() % 2, '\0');
}

// An AVI of three Motion JPEG frames as older cameras write it: idit, where given, is
// the IDIT chunk's text ("TUE MAR 05 07:08:09 2024"); strdExif, where given, a TIFF
// directory of EXIF fields for the stream header's "strd" chunk (offsets from its
// start, as the cameras count them: DirectoryOfTextFields(fields, 0)).
inline std::string Avi(std::string_view idit, std::string_view strdExif = {})
{
    const std::string mainHeader = LittleEndian(40000, 4) + std::string(8, '\0') + LittleEndian(0x10, 4) +
                                   LittleEndian(3, 4) + LittleEndian(0, 4) + LittleEndian(1, 4) +
                                   LittleEndian(0, 4) + LittleEndian(16, 4) + LittleEndian(16, 4) +
                                   std::string(16, '\0');
    const std::string streamHeader = "vidsMJPG" + std::string(12, '\0') + LittleEndian(1, 4) + LittleEndian(25, 4) +
                                     LittleEndian(0, 4) + LittleEndian(3, 4) + LittleEndian(0, 4) +
                                     LittleEndian(0xffffffff, 4) + LittleEndian(0, 4) + std::string(8, '\0');
    const std::string format = LittleEndian(40, 4) + LittleEndian(16, 4) + LittleEndian(16, 4) + LittleEndian(1, 2) +
                               LittleEndian(24, 2) + "MJPG" + LittleEndian(768, 4) + std::string(16, '\0');
    std::string streamList = "strl" + RiffChunk("strh", streamHeader) + RiffChunk("strf", format);
    if (!strdExif.empty())
        streamList += RiffChunk("strd", "AVIF" + std::string(4, '\0') + std::string(strdExif));
    std::string headerList = "hdrl" + RiffChunk("avih", mainHeader) + RiffChunk("LIST", streamList);
    if (!idit.empty())
        headerList += RiffChunk("IDIT", std::string(idit) + "\n" + std::string(1, '\0'));
    const std::string frame = "\xff\xd8\xff\xd9";
    std::string movie = "movi";
    std::string index;
    for (int i = 0; i < 3; ++i) {
        index += "00dc" + LittleEndian(0x10, 4) + LittleEndian(4 + 12 * i, 4) + LittleEndian(frame.size(), 4);
        movie += RiffChunk("00dc", frame);
    }
    return RiffChunk("RIFF", "AVI " + RiffChunk("LIST", headerList) + RiffChunk("LIST", movie) +
                                 RiffChunk("idx1", index));
}

// An H.264 SEI NAL unit with the MDPM block AVCHD camcorders write: date and time (BCD,
// "2024-03-05 07:08:09") in tags 0x18 and 0x19, between two other tags, escaped as the
// stream needs it (a 3 after two zeros where a 0 to 3 follows).
inline std::string MdpmSei(int year, int month, int day, int hour, int minute, int second)
{
    const auto bcd = [](int value) { return static_cast<char>((value / 10) << 4 | (value % 10)); };
    std::string block("\x17\xee\x8c\x60\xf8\x4d\x11\xd9\x8c\xd6\x08\x00\x20\x0c\x9a\x66", 16);
    block += std::string("MDPM") + '\x04';
    block += std::string("\x13\x00\x00\x00\x01", 5);  // some other field first
    block += std::string(1, '\x18') + '\x00' + bcd(year / 100) + bcd(year % 100) + bcd(month);
    block += std::string(1, '\x19') + bcd(day) + bcd(hour) + bcd(minute) + bcd(second);
    block += std::string("\xe0\x00\x00\x00\x02", 5);
    std::string payload = std::string(1, '\x05') + static_cast<char>(block.size()) + block + '\x80';
    std::string escaped;
    int zeros = 0;
    for (const char c : payload) {
        if (zeros >= 2 && static_cast<unsigned char>(c) <= 3) {
            escaped += '\x03';
            zeros = 0;
        }
        escaped += c;
        zeros = c == '\0' ? zeros + 1 : 0;
    }
    return std::string("\x00\x00\x00\x01\x09\xf0", 6) + std::string("\x00\x00\x00\x01\x06", 5) + escaped +
           std::string("\x00\x00\x00\x01\x65\x88\x84", 7);
}

using MetadataFields = std::initializer_list<std::pair<const char*, const char*>>;

// Writes the XMP and IPTC fields (key, text) into the image file with exiv2.
inline void WriteXmpAndIptc(const std::string& path, MetadataFields xmp, MetadataFields iptc)
{
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    for (const auto& [key, value] : xmp)
        image->xmpData()[key] = value;
    for (const auto& [key, value] : iptc)
        image->iptcData()[key] = value;
    image->writeMetadata();
}

}  // namespace korvel::test
