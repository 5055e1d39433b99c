#pragma once

#include "filelist/media/BoundedFile.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// When a photo or video was recorded, as the file's own metadata states it. A camera
// writes a photo's time as its clock showed it, in no time zone; a video container holds
// the moment in UTC.
struct RecordedTime {
    enum class Clock { Local, Utc };
    Clock clock = Clock::Local;
    std::tm localFields{};          // Local: year, month, day, hour, minute, second as written
    std::int64_t utcSeconds = 0;    // Utc: seconds since the epoch
};

// Reads the recording time of a regular file: for photos (JPEG, TIFF, PNG, WebP, HEIF and
// AVIF, and the camera raw formats) EXIF DateTimeOriginal, else DateTimeDigitized, else
// the image's DateTime; for videos (MP4, MOV, M4V, 3GP) the container's creation time.
// The kind is told by the content, never by the name. Nothing for a file without one,
// a damaged file, a file that passes the limits, and anything but a regular file.
std::optional<RecordedTime> ReadRecordedTime(const std::string& path, const ReadLimits& limits = {});

// The same for an open file; the file's position is left alone.
std::optional<RecordedTime> ReadRecordedTimeOfFile(int fd, const ReadLimits& limits = {});

// A date as EXIF writes it, "yyyy:mm:dd hh:nn:ss" (also with "-" or "/" between the date's
// fields and "T" before the time; whatever follows the seconds is left aside). Nothing
// for a blank, partial or impossible date.
std::optional<std::tm> ParseExifDateTime(std::string_view text);

}  // namespace korvel
