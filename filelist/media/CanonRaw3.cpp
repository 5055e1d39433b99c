// The EXIF of Canon's CR3 raw files, found by walking their boxes: the movie box holds a
// box of Canon's own (a "uuid" box with Canon's identifier) whose CMT1 and CMT2 boxes are
// TIFF structures, the image's first directory and its EXIF directory.
//
// exiv2 reads the same boxes as part of its whole-file reading, which gives up, date
// and all, at the first box elsewhere in the file that it takes for damaged (a preview
// or track box of a camera it does not know). This walk reads the few boxes on the way
// to the two TIFF structures and nothing else; exiv2 then decodes them.

#include "filelist/media/MetadataReaders.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace korvel::metadata {

namespace {

constexpr std::array<unsigned char, 16> CanonUuid = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                                     0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
// A CMT box holds a few kilobytes; more is not a camera's.
constexpr std::int64_t MostTiffBytes = 4 * 1024 * 1024;
constexpr int MostBoxes = 1024;

struct BoxHeader {
    std::int64_t payload = 0;  // where its content begins
    std::int64_t end = 0;
    std::string_view type;
    char typeBytes[4] = {};
};

std::uint64_t BigEndian(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// The box at offset, which must end by limit; false for a damaged or cut one.
bool ReadBoxHeader(BoundedFile& file, std::int64_t offset, std::int64_t limit, BoxHeader& box)
{
    unsigned char header[16];
    if (limit - offset < 8 || file.ReadAt(offset, header, 8) != 8)
        return false;
    std::uint64_t size = BigEndian(header, 4);
    std::int64_t headerSize = 8;
    if (size == 1) {
        if (limit - offset < 16 || file.ReadAt(offset + 8, header + 8, 8) != 8)
            return false;
        size = BigEndian(header + 8, 8);
        headerSize = 16;
    } else if (size == 0) {
        size = static_cast<std::uint64_t>(limit - offset);
    }
    if (size < static_cast<std::uint64_t>(headerSize) || size > static_cast<std::uint64_t>(limit - offset))
        return false;
    std::memcpy(box.typeBytes, header + 4, 4);
    box.type = std::string_view(box.typeBytes, 4);
    box.payload = offset + headerSize;
    box.end = offset + static_cast<std::int64_t>(size);
    return true;
}

// The first box of the type among the boxes from begin to end.
bool FindBox(BoundedFile& file, std::int64_t begin, std::int64_t end, std::string_view type, BoxHeader& found)
{
    std::int64_t offset = begin;
    for (int count = 0; count < MostBoxes && offset < end; ++count) {
        if (!ReadBoxHeader(file, offset, end, found))
            return false;
        if (found.type == type)
            return true;
        offset = found.end;
    }
    return false;
}

bool FindCanonBox(BoundedFile& file, const BoxHeader& movie, BoxHeader& canon)
{
    std::int64_t offset = movie.payload;
    for (int count = 0; count < MostBoxes && offset < movie.end; ++count) {
        if (!ReadBoxHeader(file, offset, movie.end, canon))
            return false;
        std::array<unsigned char, 16> uuid{};
        if (canon.type == "uuid" && canon.end - canon.payload >= 16 &&
            file.ReadAt(canon.payload, uuid.data(), 16) == 16 && uuid == CanonUuid) {
            canon.payload += 16;
            return true;
        }
        offset = canon.end;
    }
    return false;
}

std::vector<unsigned char> ReadPayload(BoundedFile& file, const BoxHeader& box)
{
    const std::int64_t size = box.end - box.payload;
    if (size <= 0 || size > MostTiffBytes)
        return {};
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (file.ReadAt(box.payload, bytes.data(), size) != size)
        return {};
    return bytes;
}

// CMT2 is an EXIF directory standing where a TIFF's first directory stands. Read as a
// TIFF, its fields would count as the first directory's; a small first directory put in
// front, pointing to it as the EXIF directory, makes them the EXIF fields they are.
std::vector<unsigned char> AsExifDirectory(std::vector<unsigned char> tiff)
{
    if (tiff.size() < 8 || tiff.size() > MostTiffBytes)
        return {};
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!little && !big)
        return {};
    const auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = little ? 8 * i : 8 * (bytes - 1 - i);
            tiff[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> shift);
        }
    };
    const std::uint32_t exifDirectory = little ? tiff[4] | tiff[5] << 8 | tiff[6] << 16 | std::uint32_t{tiff[7]} << 24
                                               : static_cast<std::uint32_t>(BigEndian(tiff.data() + 4, 4));
    tiff.resize((tiff.size() + 1) & ~std::size_t{1});  // directories start at even offsets
    const std::size_t front = tiff.size();
    tiff.resize(front + 2 + 12 + 4);
    put(front, 1, 2);                  // one entry:
    put(front + 2, 0x8769, 2);         // the EXIF directory's place,
    put(front + 4, 4, 2);              // a 32-bit number,
    put(front + 6, 1, 4);              // one of them,
    put(front + 10, exifDirectory, 4);
    put(front + 14, 0, 4);             // no further directory
    put(4, static_cast<std::uint32_t>(front), 4);
    return tiff;
}

}  // namespace

bool IsCanonRaw3(std::span<const unsigned char> head)
{
    return head.size() >= 12 && std::memcmp(head.data() + 4, "ftypcrx ", 8) == 0;
}

std::vector<std::vector<unsigned char>> ReadCanonRaw3ExifBlocks(BoundedFile& file)
{
    BoxHeader movie;
    BoxHeader canon;
    if (!FindBox(file, 0, file.Size(), "moov", movie) || !FindCanonBox(file, movie, canon))
        return {};
    std::vector<std::vector<unsigned char>> blocks;
    BoxHeader box;
    if (FindBox(file, canon.payload, canon.end, "CMT2", box))
        if (std::vector<unsigned char> exif = AsExifDirectory(ReadPayload(file, box)); !exif.empty())
            blocks.push_back(std::move(exif));
    if (FindBox(file, canon.payload, canon.end, "CMT1", box))
        if (std::vector<unsigned char> first = ReadPayload(file, box); !first.empty())
            blocks.push_back(std::move(first));
    return blocks;
}

}  // namespace korvel::metadata
