// The EXIF block of a HEIF image through libheif, for the files whose layout exiv2 0.27's
// box reader does not follow: libheif (1.15) writes every item's place as a base offset
// in the item location box, which exiv2 takes for an offset of 0.

#include "filelist/media/MetadataReaders.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace korvel::metadata {

namespace {

// libheif reads through these calls only, so every read is one of the BoundedFile's:
// bounded in bytes and time like exiv2's. The file looks no longer than the byte limit,
// so no length field beyond it can make libheif allocate for it.
struct HeifSource {
    BoundedFile& file;
    std::int64_t visibleSize;
    std::int64_t position = 0;
};

HeifSource& SourceOf(void* userdata)
{
    return *static_cast<HeifSource*>(userdata);
}

std::int64_t Position(void* userdata)
{
    return SourceOf(userdata).position;
}

int Read(void* data, size_t size, void* userdata)
{
    HeifSource& source = SourceOf(userdata);
    const auto count = static_cast<std::int64_t>(size);
    if (count > source.visibleSize - source.position)
        return 1;
    if (count > 0 && source.file.ReadAt(source.position, data, count) != count)
        return 1;
    source.position += count;
    return 0;
}

int Seek(std::int64_t position, void* userdata)
{
    HeifSource& source = SourceOf(userdata);
    if (position < 0 || position > source.visibleSize)
        return 1;
    source.position = position;
    return 0;
}

heif_reader_grow_status WaitForFileSize(std::int64_t targetSize, void* userdata)
{
    return targetSize > SourceOf(userdata).visibleSize ? heif_reader_grow_status_size_beyond_eof
                                                       : heif_reader_grow_status_size_reached;
}

constexpr heif_reader BoundedReader = {1, Position, Read, Seek, WaitForFileSize};

// EXIF in HEIF is at most a few hundred kilobytes; anything larger is not taken.
constexpr std::size_t MaximumExifBlock = 4 * 1024 * 1024;

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

// The TIFF structure of an EXIF item, in place: HEIF puts the offset of its header in
// front.
std::vector<unsigned char> TiffOfExifItem(std::vector<unsigned char> item)
{
    if (item.size() < 4)
        return {};
    const std::uint64_t offset = (std::uint64_t{item[0]} << 24) | (item[1] << 16) | (item[2] << 8) | item[3];
    if (offset > item.size() - 4)
        return {};
    item.erase(item.begin(), item.begin() + 4 + static_cast<std::ptrdiff_t>(offset));
    return item;
}

}  // namespace

std::vector<std::vector<unsigned char>> ReadHeifExifBlocks(BoundedFile& file)
{
    HeifSource source{file, std::min(file.Size(), file.MaxBytes())};
    const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context || heif_context_read_from_reader(context.get(), &BoundedReader, &source, nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return {};
    const std::unique_ptr<heif_image_handle, HandleDeleter> handle(primary);
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle.get(), "Exif");
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    ids.resize(static_cast<std::size_t>(
        heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", ids.data(), count)));
    std::vector<std::vector<unsigned char>> blocks;
    for (const heif_item_id id : ids) {
        const std::size_t size = heif_image_handle_get_metadata_size(handle.get(), id);
        if (size == 0 || size > MaximumExifBlock)
            continue;
        std::vector<unsigned char> item(size);
        if (heif_image_handle_get_metadata(handle.get(), id, item.data()).code != heif_error_Ok)
            continue;
        if (std::vector<unsigned char> tiff = TiffOfExifItem(std::move(item)); !tiff.empty())
            blocks.push_back(std::move(tiff));
    }
    return blocks;
}

}  // namespace korvel::metadata
