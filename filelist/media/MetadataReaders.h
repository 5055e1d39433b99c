#pragma once

// The readers behind ReadRecordedTime: the photo reader (exiv2) and the video reader
// (libavformat), and the small readers of this folder's own for what neither library
// reads. Used inside this folder only.

#include "filelist/media/BoundedFile.h"
#include "filelist/media/RecordingTime.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <vector>

namespace korvel::metadata {

// ---- Telling the kind of a file from its first bytes (512 are enough for every test)

// Whether the first bytes of a file begin a QuickTime or ISO media file that is a video
// rather than a still image stored in the same box structure (HEIF, AVIF, CR3).
bool LooksLikeVideo(std::span<const unsigned char> head);

// A RIFF file holding an AVI, a Matroska or WebM file (its EBML header), an MPEG
// transport stream of 188- or 192-byte packets (AVCHD's .mts and .m2ts).
bool IsAvi(std::span<const unsigned char> head);
bool IsMatroska(std::span<const unsigned char> head);
bool IsTransportStream(std::span<const unsigned char> head);

// Whether the first bytes of a file begin a HEIF image (HEIC, AVIF and their kin), which
// libheif reads.
bool IsHeifImage(std::span<const unsigned char> head);

bool IsCanonRaw3(std::span<const unsigned char> head);
bool IsSigmaRaw(std::span<const unsigned char> head);
bool IsKyoceraRaw(std::span<const unsigned char> head);

// ---- The readers. None of them throws.

// The recording date of a photo, read with exiv2 (for a CR3, HEIF or X3F of the blocks
// the readers below find).
std::optional<RecordedTime> ReadPhotoTime(BoundedFile& file);

// The recording date of a video, read with libavformat (for AVCHD with FindMdpmDate in
// the packets it hands over).
std::optional<RecordedTime> ReadVideoTime(BoundedFile& file);

// The EXIF blocks (TIFF structures) of a HEIF image's primary image, read with libheif;
// nothing where it finds none or the file is damaged.
std::vector<std::vector<unsigned char>> ReadHeifExifBlocks(BoundedFile& file);

// The EXIF blocks of a CR3: its EXIF directory (made readable as such), then its first
// directory.
std::vector<std::vector<unsigned char>> ReadCanonRaw3ExifBlocks(BoundedFile& file);

// What an X3F file holds of its capture time: the time of its property list, and where
// its JPEG previews lie, whose EXIF may hold it instead.
struct FileRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;
};
struct SigmaRawContent {
    std::optional<RecordedTime> time;
    std::vector<FileRange> jpegs;
};
SigmaRawContent ReadSigmaRaw(BoundedFile& file);

std::optional<RecordedTime> ReadKyoceraRawTime(BoundedFile& file);

// The date of the first MDPM block in bytes of an H.264 stream.
std::optional<std::tm> FindMdpmDate(std::span<const unsigned char> data);

// ---- Dates as the files write them

// An XMP date, ISO 8601: "yyyy-mm-ddThh:mm:ss.fff+hh:mm", the seconds, the fraction and
// the zone each may be missing, and the time with them (a date alone means its
// midnight). The clock fields as written; the zone is left aside, as EXIF has none.
struct DateAndFraction {
    std::tm fields{};
    std::int32_t nanoseconds = -1;
};
std::optional<DateAndFraction> ParseIsoDateTime(std::string_view text);

// The digits of an EXIF SubSecTime field as a fraction of a second: "45" is 0.45 s, in
// nanoseconds; -1 for a field without digits.
std::int32_t SubsecondNanos(std::string_view digits);

// Set up each library for the whole program, once, before the first read: quiet
// logging (both report every oddity of a damaged file on stderr otherwise), and for
// exiv2 the box-structured image formats switched on and the XMP toolkit's lock for use
// from several threads.
void PreparePhotoLibrary();
void PrepareVideoLibrary();

}  // namespace korvel::metadata
