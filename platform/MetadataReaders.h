#pragma once

// The two metadata readers behind ReadRecordedTime, one per library; used inside the
// platform folder only.

#include "platform/BoundedFile.h"
#include "platform/RecordingTime.h"

#include <optional>
#include <span>

namespace korvel::metadata {

// Whether the first bytes of a file begin a QuickTime or ISO media file that is a video
// rather than a still image stored in the same box structure (HEIF, AVIF, CR3).
bool LooksLikeVideo(std::span<const unsigned char> head);

// EXIF date of a photo, read with exiv2. Never throws.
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
