#pragma once

// The two metadata readers behind ReadRecordedTime, one per library; used inside this
// folder only.

#include "filelist/media/BoundedFile.h"
#include "filelist/media/RecordingTime.h"

#include <optional>
#include <span>
#include <vector>

namespace korvel::metadata {

// Whether the first bytes of a file begin a QuickTime or ISO media file that is a video
// rather than a still image stored in the same box structure (HEIF, AVIF, CR3).
bool LooksLikeVideo(std::span<const unsigned char> head);

// Whether the first bytes of a file begin a HEIF image (HEIC, AVIF and their kin), which
// libheif reads.
bool IsHeifImage(std::span<const unsigned char> head);

// The EXIF blocks (TIFF structures) of a HEIF image's primary image, read with libheif;
// nothing where it finds none or the file is damaged. Never throws.
std::vector<std::vector<unsigned char>> ReadHeifExifBlocks(BoundedFile& file);

// EXIF date of a photo, read with exiv2; for a HEIF image whose EXIF exiv2 cannot find,
// of the block libheif finds, decoded by exiv2. Never throws.
std::optional<RecordedTime> ReadPhotoTime(BoundedFile& file);

// Creation time of a video container, read with libavformat. Never throws.
std::optional<RecordedTime> ReadVideoTime(BoundedFile& file);

// Set up each library for the whole program, once, before the first read: quiet
// logging (both report every oddity of a damaged file on stderr otherwise), and for
// exiv2 the box-structured image formats switched on and the XMP toolkit's lock for use
// from several threads.
void PreparePhotoLibrary();
void PrepareVideoLibrary();

}  // namespace korvel::metadata
