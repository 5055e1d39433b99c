#pragma once

#include "filelist/media/BoundedFile.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// When a photo or video was recorded, as the file's own metadata states it. A camera
// writes a photo's time as its clock showed it, in no time zone; most video containers
// hold the moment in UTC.
struct RecordedTime {
    enum class Clock { Local, Utc };
    Clock clock = Clock::Local;
    std::tm localFields{};          // Local: year, month, day, hour, minute, second as written
    std::int64_t utcSeconds = 0;    // Utc: seconds since the epoch
    std::int32_t nanoseconds = -1;  // the fraction of the second, where the file states it
};

// Reads the recording time of a regular file. The kind is told by the content, never by
// the name:
//   photos (JPEG, TIFF, PNG, WebP, HEIF and AVIF, the raw formats exiv2 reads, Canon CR3,
//   Sigma X3F, Kyocera raw): the moment of capture, best first: EXIF DateTimeOriginal;
//   XMP exif:DateTimeOriginal, photoshop:DateCreated; IPTC Date and Time Created; EXIF
//   DateTimeDigitized; XMP xmp:CreateDate, exif:DateTimeDigitized; last the image's EXIF
//   DateTime, the time it was last changed; with the fraction of the second where the
//   file states it (EXIF SubSecTime…, a fraction in an XMP date);
//   QuickTime and ISO media videos (MP4, MOV, M4V, 3GP): Apple's creation date (the local
//   time the phone showed), else the movie header's creation time in UTC;
//   AVI: the EXIF block of the stream header, else the IDIT date, both local;
//   Matroska and WebM: the segment's date in UTC;
//   AVCHD (MTS, M2TS): the camcorder's MDPM block in the video stream, local.
// Nothing for a file without one, a damaged file, a file that passes the limits, and
// anything but a regular file.
std::optional<RecordedTime> ReadRecordedTime(const std::string& path, const ReadLimits& limits = {});

// The same for an open file; the file's position is left alone.
std::optional<RecordedTime> ReadRecordedTimeOfFile(int fd, const ReadLimits& limits = {});

// A date as EXIF writes it, "yyyy:mm:dd hh:nn:ss" (also with "-" or "/" between the date's
// fields and "T" before the time; whatever follows the seconds is left aside). Nothing
// for a blank, partial or impossible date.
std::optional<std::tm> ParseExifDateTime(std::string_view text);

}  // namespace korvel
