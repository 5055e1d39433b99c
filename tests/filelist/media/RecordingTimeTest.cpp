/*
 * Checks that the date of recording is found in photos, raw files and videos, and that undated
 * files and those damaged where the date lies give none. The tests write sample files with known
 * dates into the fixture's folder, read them through ReadRecordedTime and turn the result into a
 * text with Describe, so that a table can hold local times, UTC times and no date side by side.
 * Photos are expected to give the camera's clock, the creation time of a video container UTC. The
 * last test feeds randomly damaged samples through one file in memory to ReadRecordedTimeOfFile.
 */
#include "filelist/media/RecordingTime.h"

#include "common/ByteNameFolder.h"
#include "common/RecordingSamples.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {
namespace {

using test::ExifFields;

// "none", "local yyyy-mm-dd hh:mm:ss" (with ".nnnnnnnnn" where the file states the fraction
// of the second) or "utc <seconds>", so a table states what it expects.
std::string Describe(const std::optional<RecordedTime>& time)
{
    if (!time)
        return "none";
    // Only local times go through the fields; in UTC the seconds alone describe the moment, and a
    // fraction would not show.
    if (time->clock == RecordedTime::Clock::Utc)
        return "utc " + std::to_string(time->utcSeconds);
    char text[64];
    const std::tm& f = time->localFields;
    std::snprintf(text, sizeof text, "local %04d-%02d-%02d %02d:%02d:%02d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday,
                  f.tm_hour, f.tm_min, f.tm_sec);
    std::string described = text;
    // A negative count means that no fraction was stated, whereas 0 is a stated fraction and
    // prints .000000000. Nine digits with leading zeros keep 45000000 apart from 450000000:
    // .045000000 and .450000000.
    if (time->nanoseconds >= 0) {
        std::snprintf(text, sizeof text, ".%09d", time->nanoseconds);
        described += text;
    }
    return described;
}

// The same moment as the two below for a camera set to UTC+1, so a result tells at once whether a
// clock time or a UTC time was read.
constexpr const char* Recorded = "local 2024-03-05 07:08:09";
constexpr const char* RecordedInUtc = "utc 1709618889";  // 2024-03-05T06:08:09Z
constexpr const char* VideoTime = "2024-03-05T06:08:09Z";

TEST(ParseExifDateTime, ReadsTheCameraFormAndRefusesBlankOrImpossibleDates)
{
    // Colon, dash and slash are accepted if both date separators are the same: 2024:03-05 is
    // refused. What follows the seconds is ignored, so +01:00 changes nothing. 29 February passes
    // in 2024 and not in 2023, and second 60 is refused like minute 60.
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"2024:03:05 07:08:09", Recorded},
        {"2024-03-05 07:08:09", Recorded},
        {"2024/03/05 07:08:09", Recorded},
        {"2024:03:05T07:08:09", Recorded},
        {"2024:03:05 07:08:09+01:00", Recorded},
        {"2024:02:29 23:59:59", "local 2024-02-29 23:59:59"},
        {"2023:02:29 12:00:00", "none"},
        {"2024:04:31 12:00:00", "none"},
        {"2024:13:01 12:00:00", "none"},
        {"2024:03:05 24:00:00", "none"},
        {"2024:03:05 07:60:00", "none"},
        {"2024:03:05 07:08:60", "none"},
        {"0000:00:00 00:00:00", "none"},
        {"    :  :     :  :  ", "none"},
        {"2024:03-05 07:08:09", "none"},
        {"2024:03:05 07:08", "none"},
        {"2024:03:05 07:08:0x", "none"},
        {"", "none"},
    };
    for (const Case& c : cases) {
        std::optional<RecordedTime> time;
        // The parser returns only the fields. The nanoseconds of the RecordedTime built around
        // them keep their default, which has to be negative, or Describe would add a fraction.
        if (const auto fields = ParseExifDateTime(c.text))
            time = RecordedTime{RecordedTime::Clock::Local, *fields, 0};
        EXPECT_EQ(Describe(time), c.expected) << '"' << c.text << '"';
    }
}

class RecordingTimeTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test's body, so no test goes on to write into a
    // folder that could not be made.
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    std::string Write(const std::string& name, std::string_view bytes) const
    {
        const std::string path = m_folder.PathOf(name);
        test::WriteWholeFile(path, bytes);
        return path;
    }
    std::string WriteWithExif(const std::string& name, std::string_view bytes, ExifFields fields) const
    {
        const std::string path = Write(name, bytes);
        test::WriteExif(path, fields);
        return path;
    }
    std::string WriteVideo(const std::string& name, const test::VideoSample& sample) const
    {
        const std::string path = m_folder.PathOf(name);
        test::WriteVideo(path, sample);
        return path;
    }
    static std::string Read(const std::string& path, const ReadLimits& limits = {})
    {
        return Describe(ReadRecordedTime(path, limits));
    }

    const test::ByteNameFolder m_folder;
};

// Three dates that differ in each part, so the result shows which field it came from.
constexpr std::pair<const char*, const char*> Original{"Exif.Photo.DateTimeOriginal", "2024:03:05 07:08:09"};
constexpr std::pair<const char*, const char*> Digitized{"Exif.Photo.DateTimeDigitized", "2023:11:12 13:14:15"};
constexpr std::pair<const char*, const char*> Changed{"Exif.Image.DateTime", "2022:01:02 03:04:05"};

TEST_F(RecordingTimeTest, PhotosGiveTheOriginalDateElseTheDigitizedElseTheImageDate)
{
    const std::string jpeg = test::ImageBytes("JPEG");
    // A field counts only if its date is real: the original of zeros is passed over and the
    // digitized date is used. A missing original in the photo directory is also made good by the
    // one in the first directory, before that directory's plain date is tried.
    struct Case {
        const char* name;
        ExifFields fields;
        const char* expected;
    } const cases[] = {
        {"all three.jpg", {Changed, Digitized, Original}, Recorded},
        {"digitized and changed.jpg", {Changed, Digitized}, "local 2023-11-12 13:14:15"},
        {"changed only.jpg", {Changed}, "local 2022-01-02 03:04:05"},
        {"blank original.jpg", {{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}, Digitized},
         "local 2023-11-12 13:14:15"},
        {"original in the first directory.jpg", {{"Exif.Image.DateTimeOriginal", "2021:06:07 08:09:10"}, Changed},
         "local 2021-06-07 08:09:10"},
        {"no date.jpg", {{"Exif.Image.Make", "Kamera"}}, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(WriteWithExif(c.name, jpeg, c.fields)), c.expected) << c.name;
}

TEST_F(RecordingTimeTest, EveryPhotoFormatGivesItsDate)
{
    // Either an image that exiv2 then writes the EXIF into, or a file built with it.
    struct Case {
        const char* name;
        std::string bytes;
        bool writeExif;
    } const cases[] = {
        {"photo.jpg", test::ImageBytes("JPEG"), true},
        {"text chunk.png", test::ImageBytes("PNG"), true},
        {"eXIf chunk last.png", test::PngWithExifChunkAtTheEnd({Original}), false},
        {"photo.tif", test::TiffBytes(), true},
        {"photo.webp", test::WebpBytes(), true},
        {"photo.heic", test::HeifWithExif({Original}), false},
        {"libheif's layout.heic", test::HeifInLibheifLayout({Original}), false},
    };
    for (const Case& c : cases) {
        const std::string path = c.writeExif ? WriteWithExif(c.name, c.bytes, {Original}) : Write(c.name, c.bytes);
        EXPECT_EQ(Read(path), Recorded) << c.name;
    }
}

// Where the EXIF block holds no date of capture, the XMP packet or the IPTC record may:
// the moment of capture first, then that of the digitizing, the image's own date last.
TEST_F(RecordingTimeTest, XmpAndIptcDatesStandInWhereExifHasNoneOfCapture)
{
    using test::MetadataFields;
    // The cases with two sources fix the order: original in EXIF, created in XMP, digitized in
    // EXIF, made in XMP, and the image's date last; the losing source holds another date. Zones
    // are dropped: 07:08:09+01:00 and 07:08:09Z both give the local 07:08:09. Missing seconds
    // count as 0 and an IPTC day without a time as midnight, but a month without a day gives none.
    struct Case {
        const char* name;
        std::string bytes;
        ExifFields exif;
        MetadataFields xmp;
        MetadataFields iptc;
        const char* expected;
    } const cases[] = {
        {"xmp original.jpg", test::ImageBytes("JPEG"), {}, {{"Xmp.exif.DateTimeOriginal", "2024-03-05T07:08:09+01:00"}}, {}, Recorded},
        {"xmp created.jpg", test::ImageBytes("JPEG"), {}, {{"Xmp.photoshop.DateCreated", "2024-03-05T07:08:09"}}, {}, Recorded},
        {"xmp made.jpg", test::ImageBytes("JPEG"), {}, {{"Xmp.xmp.CreateDate", "2024-03-05T07:08:09Z"}}, {}, Recorded},
        {"xmp with a fraction.jpg", test::ImageBytes("JPEG"), {}, {{"Xmp.exif.DateTimeOriginal", "2024-03-05T07:08:09.25"}}, {},
         "local 2024-03-05 07:08:09.250000000"},
        {"xmp without seconds.jpg", test::ImageBytes("JPEG"), {}, {{"Xmp.xmp.CreateDate", "2024-03-05T07:08+01:00"}}, {},
         "local 2024-03-05 07:08:00"},
        {"iptc.jpg", test::ImageBytes("JPEG"), {}, {},
         {{"Iptc.Application2.DateCreated", "2024-03-05"}, {"Iptc.Application2.TimeCreated", "07:08:09+01:00"}}, Recorded},
        {"iptc day only.jpg", test::ImageBytes("JPEG"), {}, {}, {{"Iptc.Application2.DateCreated", "2024-03-05"}},
         "local 2024-03-05 00:00:00"},
        {"xmp.tif", test::TiffBytes(), {}, {{"Xmp.exif.DateTimeOriginal", "2024-03-05T07:08:09"}}, {}, Recorded},
        {"iptc.tif", test::TiffBytes(), {}, {},
         {{"Iptc.Application2.DateCreated", "2024-03-05"}, {"Iptc.Application2.TimeCreated", "07:08:09"}}, Recorded},
        {"xmp.png", test::ImageBytes("PNG"), {}, {{"Xmp.photoshop.DateCreated", "2024-03-05T07:08:09"}}, {}, Recorded},
        // The order among the sources.
        {"exif original before xmp.jpg", test::ImageBytes("JPEG"), {Original},
         {{"Xmp.exif.DateTimeOriginal", "2001-01-01T01:01:01"}}, {}, Recorded},
        {"xmp created before exif digitized.jpg", test::ImageBytes("JPEG"), {Digitized, Changed},
         {{"Xmp.photoshop.DateCreated", "2024-03-05T07:08:09"}}, {}, Recorded},
        {"exif digitized before xmp made.jpg", test::ImageBytes("JPEG"), {Digitized},
         {{"Xmp.xmp.CreateDate", "2001-01-01T01:01:01"}}, {}, "local 2023-11-12 13:14:15"},
        {"xmp made before the image's date.jpg", test::ImageBytes("JPEG"), {Changed},
         {{"Xmp.xmp.CreateDate", "2024-03-05T07:08:09"}}, {}, Recorded},
        {"blank xmp, iptc.jpg", test::ImageBytes("JPEG"), {}, {{"Xmp.exif.DateTimeOriginal", "0000-00-00T00:00:00"}},
         {{"Iptc.Application2.DateCreated", "2024-03-05"}, {"Iptc.Application2.TimeCreated", "07:08:09"}}, Recorded},
        {"xmp month only.jpg", test::ImageBytes("JPEG"), {}, {{"Xmp.photoshop.DateCreated", "2024-03"}}, {}, "none"},
    };
    for (const Case& c : cases) {
        const std::string path = Write(c.name, c.bytes);
        // Both writers work on the same file in turn, so WriteXmpAndIptc has to leave the EXIF
        // block alone, or the cases on the order would lose one of their sources.
        if (c.exif.size() > 0)
            test::WriteExif(path, c.exif);
        test::WriteXmpAndIptc(path, c.xmp, c.iptc);
        EXPECT_EQ(Read(path), c.expected) << c.name;
    }
}

// The fraction of the second tells burst shots of one second apart.
TEST_F(RecordingTimeTest, TheFractionOfTheSecondComesWithItsDate)
{
    const std::string jpeg = test::ImageBytes("JPEG");
    // The digits are decimal places, not a count: 45 means 0.45 s, or 450000000 ns, and 045 means
    // 0.045 s. Trailing spaces are padding. A fraction belongs to the date of its own field, so
    // that of the digitizing does not attach to the original.
    struct Case {
        const char* name;
        ExifFields fields;
        const char* expected;
    } const cases[] = {
        {"two digits.jpg", {Original, {"Exif.Photo.SubSecTimeOriginal", "45"}}, "local 2024-03-05 07:08:09.450000000"},
        {"three digits.jpg", {Original, {"Exif.Photo.SubSecTimeOriginal", "045"}}, "local 2024-03-05 07:08:09.045000000"},
        {"padded.jpg", {Original, {"Exif.Photo.SubSecTimeOriginal", "7  "}}, "local 2024-03-05 07:08:09.700000000"},
        {"not digits.jpg", {Original, {"Exif.Photo.SubSecTimeOriginal", "ab"}}, Recorded},
        {"another field's fraction.jpg", {Original, {"Exif.Photo.SubSecTimeDigitized", "12"}}, Recorded},
        {"digitized with its own.jpg", {Digitized, {"Exif.Photo.SubSecTimeDigitized", "12"}},
         "local 2023-11-12 13:14:15.120000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(WriteWithExif(c.name, jpeg, c.fields)), c.expected) << c.name;
}

// The raw formats of the cameras: those exiv2 reads as TIFF structures under headers of
// their own, and those read here: Canon's CR3, Sigma's X3F, Kyocera's raw file.
TEST_F(RecordingTimeTest, EveryRawFormatGivesItsDate)
{
    // Offsets in a TIFF count from the start of the file. The body is therefore built for a
    // directory at header.size(), and its first header.size() bytes are replaced by the header,
    // which keeps the offsets right. The CR2 header is 4 + 4 + 4 + 4 = 16 bytes long and names
    // offset 16 itself.
    const auto rawTiff = [](std::string header) {
        // The first directory right behind the header, pointing to the EXIF directory.
        const std::string body = test::TiffWithOriginalDateAt(header.size()).substr(header.size());
        return header + body;
    };
    // The other headers are 8 bytes long and have to name offset 8, directly behind them.
    const std::string le8 = test::LittleEndian(8, 4);
    const std::string original = "2024:03:05 07:08:09";
    const std::string cameraJpeg = test::ReadWholeFile(WriteWithExif("preview.jpg", test::ImageBytes("JPEG"), {Original}));
    // A preview box that exiv2's reading of the whole file takes for damaged.
    static constexpr char previewUuid[] = "\xea\xf4\x2b\x5e\x1c\x98\x4b\x88\xb9\xfb\xb7\xdc\x40\x6e\x4d\x16";
    // The length 16 is passed because the array also holds the terminating zero of the literal,
    // which must not get into the box.
    const std::string oddPreview =
        test::Box("uuid", std::string(previewUuid, 16) + std::string(8, '\0') +
                              test::Box("PRVW", std::string(6, '\0') + test::BigEndian(1620, 2) + test::BigEndian(1080, 2) +
                                                    test::BigEndian(0x7fffffff, 4)));
    // The X3F time 1709622489, counted from 1970, reads 07:08:09, the camera's own clock, so it is
    // expected as a local time and not as UTC; 0 is taken for a clock never set. In the CR3 the
    // capture date wins over 0x132 of the first directory, and 37 becomes .370000000.
    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    } const cases[] = {
        {"IMG_0001.CR2", rawTiff("II*" + std::string(1, '\0') + test::LittleEndian(16, 4) + "CR\x02" + std::string(1, '\0') +
                                 test::LittleEndian(0, 4)), Recorded},
        {"P0001.ORF", rawTiff("IIRO" + le8), Recorded},
        {"P0001.RW2", rawTiff("IIU" + std::string(1, '\0') + le8), Recorded},
        {"DSC_0001.NEF", rawTiff("II*" + std::string(1, '\0') + le8), Recorded},
        {"IMG_0001.CR3", test::CanonRaw3({{0x10f, "Canon"}, {0x132, "2022:01:02 03:04:05"}},
                                         {{0x9003, original}, {0x9291, "37"}}), "local 2024-03-05 07:08:09.370000000"},
        {"preview exiv2 refuses.CR3", test::CanonRaw3({{0x10f, "Canon"}}, {{0x9003, original}}, oddPreview), Recorded},
        {"first directory only.CR3", test::CanonRaw3({{0x132, original}}, {{0x829a, "1/125"}}), Recorded},
        {"without a date.CR3", test::CanonRaw3({{0x10f, "Canon"}}, {{0x829a, "1/125"}}), "none"},
        {"SDIM0001.X3F", test::SigmaRaw({{u"CAMMANUF", u"SIGMA"}, {u"TIME", u"1709622489"}}), Recorded},
        {"preview only.X3F", test::SigmaRaw({}, cameraJpeg), Recorded},
        {"clock never set.X3F", test::SigmaRaw({{u"TIME", u"0"}}), "none"},
        {"time not a number.X3F", test::SigmaRaw({{u"TIME", u"gestern"}}), "none"},
        {"N0001.RAW", test::KyoceraRaw(original), Recorded},
        {"blank date.RAW", test::KyoceraRaw(""), "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(Write(c.name, c.bytes)), c.expected) << c.name;
}

TEST_F(RecordingTimeTest, PhotosWithoutADateOrDamagedGiveNone)
{
    const std::string jpeg = test::ImageBytes("JPEG");
    const std::string dated = test::ReadWholeFile(WriteWithExif("dated.jpg", jpeg, {Original}));
    // The date is 19 characters and a terminating zero, 20 bytes in all. The cut at exifEnd - 30
    // thus ends 10 bytes before the date begins, while the cut 20 bytes before the end of the file
    // leaves the EXIF segment whole.
    const std::size_t exifEnd = dated.find("2024:03:05") + 20;
    ASSERT_LT(exifEnd, dated.size());
    const std::string libheifLayout = test::HeifInLibheifLayout({Original});
    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    } const cases[] = {
        {"without exif.jpg", jpeg, "none"},
        {"without exif.png", test::ImageBytes("PNG"), "none"},
        {"cut in the image data.jpg", dated.substr(0, dated.size() - 20), Recorded},
        {"cut in the exif segment.jpg", dated.substr(0, exifEnd - 30), "none"},
        {"only the start marker.jpg", dated.substr(0, 2), "none"},
        {"empty.jpg", "", "none"},
        {"text.jpg", "Einkaufsliste: Brot, Milch\n", "none"},
        {"libheif's layout without a date.heic", test::HeifInLibheifLayout({{"Exif.Image.Make", "Telefon"}}), "none"},
        {"libheif's layout, exif item past the end.heic", test::HeifInLibheifLayout({Original}, 1u << 30), "none"},
        {"libheif's layout cut in the exif item.heic", libheifLayout.substr(0, libheifLayout.size() - 10), "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(Write(c.name, c.bytes)), c.expected) << c.name;
}

TEST_F(RecordingTimeTest, TheContentDecidesNotTheExtension)
{
    // The samples are read back and written again under a misleading name, so the bytes are those
    // of a valid file and only the name is wrong. The HEIF matters because it is built of boxes as
    // an MP4 is and has to be told apart by its content.
    const std::string photo = test::ReadWholeFile(WriteWithExif("photo.jpg", test::ImageBytes("JPEG"), {Original}));
    const std::string video = test::ReadWholeFile(WriteVideo("video.mp4", {"mp4", VideoTime}));
    EXPECT_EQ(Read(Write("photo named as video.mp4", photo)), Recorded);
    EXPECT_EQ(Read(Write("video named as photo.jpg", video)), RecordedInUtc);
    EXPECT_EQ(Read(Write("heif named as video.mp4", test::HeifWithExif({Original}))), Recorded);
}

TEST_F(RecordingTimeTest, VideosGiveTheContainersCreationTimeInUtc)
{
    // The third member of the sample puts the movie header before the media data; cases that leave
    // it out use the default. A null time makes a video without a creation time. 10:00:00Z in
    // summer comes back as 1719828000 with no zone applied.
    struct Case {
        const char* name;
        test::VideoSample sample;
        const char* expected;
    } const cases[] = {
        {"header last.mp4", {"mp4", VideoTime, false}, RecordedInUtc},
        {"header first.mp4", {"mp4", VideoTime, true}, RecordedInUtc},
        {"clip.mov", {"mov", VideoTime}, RecordedInUtc},
        {"clip.3gp", {"3gp", VideoTime}, RecordedInUtc},
        {"clip.m4v", {"ipod", VideoTime}, RecordedInUtc},
        {"summer.mp4", {"mp4", "2024-07-01T10:00:00Z"}, "utc 1719828000"},
        {"no creation time.mp4", {"mp4", nullptr}, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(WriteVideo(c.name, c.sample)), c.expected) << c.name;
}

// The other containers of cameras and phones: AVI with its IDIT chunk or an EXIF block
// in the stream header, Matroska and WebM with their date in UTC, AVCHD's transport
// streams with the camcorder's MDPM block, and the creation date Apple's phones add.
TEST_F(RecordingTimeTest, EveryVideoContainerGivesItsDate)
{
    const std::string strdExif = test::DirectoryOfTextFields({{0x10f, "Kamera"}, {0x9003, "2024:03:05 07:08:09"}}, 0);
    const std::string otherExif = test::DirectoryOfTextFields({{0x9003, "2021:06:07 08:09:10"}}, 0);
    const auto h264 = [](std::string prefix) {
        test::VideoSample sample;
        sample.muxer = "mpegts";
        sample.codec = AV_CODEC_ID_H264;
        sample.framePrefix = std::move(prefix);
        sample.frameBytes = 4000;
        return sample;
    };
    test::VideoSample m2ts = h264(test::MdpmSei(2024, 3, 5, 7, 8, 9));
    m2ts.m2ts = true;
    // One second past midnight puts zero bytes next to each other. H.264 inserts a byte 3 after
    // two zeros where the next byte is 3 or less, and the reader has to take it out again before
    // it decodes the time.
    test::VideoSample midnight = h264(test::MdpmSei(2024, 3, 5, 0, 0, 1));
    // The length is given because the bytes begin with zeros, at which a plain C string would end.
    test::VideoSample withoutMdpm = h264(std::string("\x00\x00\x00\x01\x65\x88", 6));
    test::VideoSample webm{"webm", VideoTime};
    webm.codec = AV_CODEC_ID_VP8;
    test::VideoSample phone{"mov", VideoTime};
    phone.appleCreationDate = "2024-03-05T07:08:09+0100";
    // The container's date lies in July, so the expected 5 March can only come from Apple's field.
    // Its offset of -0500 is dropped, and the clock time 07:08:09 stays.
    test::VideoSample phoneMp4{"mp4", "2024-07-01T10:00:00Z"};
    phoneMp4.appleCreationDate = "2024-03-05T07:08:09-0500";
    struct Case {
        const char* name;
        std::string path;
        const char* expected;
    } const cases[] = {
        {"IDIT", Write("MVI_0001.AVI", test::Avi("TUE MAR 05 07:08:09 2024")), Recorded},
        {"IDIT as EXIF writes it", Write("CIMG0001.AVI", test::Avi("2024:03:05 07:08:09")), Recorded},
        {"EXIF in the stream header", Write("DSCN0001.AVI", test::Avi("", strdExif)), Recorded},
        {"EXIF before IDIT", Write("both.AVI", test::Avi("TUE MAR 05 07:08:09 2024", otherExif)),
         "local 2021-06-07 08:09:10"},
        {"AVI without a date", Write("plain.AVI", test::Avi("")), "none"},
        {"Matroska", WriteVideo("clip.mkv", {"matroska", VideoTime}), RecordedInUtc},
        {"WebM", WriteVideo("clip.webm", webm), RecordedInUtc},
        {"Matroska without a date", WriteVideo("plain.mkv", {"matroska", nullptr}), "none"},
        {"AVCHD .m2ts", WriteVideo("00001.m2ts", m2ts), Recorded},
        {"AVCHD .mts", WriteVideo("00001.mts", h264(test::MdpmSei(2024, 3, 5, 7, 8, 9))), Recorded},
        {"MDPM with escaped zeros", WriteVideo("00002.mts", midnight), "local 2024-03-05 00:00:01"},
        {"transport stream without MDPM", WriteVideo("plain.ts", withoutMdpm), "none"},
        {"Apple's creation date before UTC", WriteVideo("IMG_0001.MOV", phone), Recorded},
        {"Apple's creation date in an MP4", WriteVideo("IMG_0002.MP4", phoneMp4), Recorded},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.path), c.expected) << c.name;
}

TEST_F(RecordingTimeTest, AVideoWhoseMovieBoxIsCutShortGivesNone)
{
    const std::string video = test::ReadWholeFile(WriteVideo("whole.mp4", {"mp4", VideoTime}));
    const std::string headerFirst = test::ReadWholeFile(WriteVideo("header first.mp4", {"mp4", VideoTime, true}));
    // The movie box comes behind the media data in this sample, and find gives the place of its
    // type, 4 bytes behind the start of the box, so a cut at movie - 4 removes the box entirely.
    const std::size_t movie = video.find("moov");
    ASSERT_NE(movie, std::string::npos);
    // The movie header box follows the movie box's type; its creation time follows its
    // own size, type, version and flags. Past the end of a cut file the demuxer reads
    // zeros, so even a whole creation time in a cut box is not to be trusted.
    const std::size_t creationTimeEnd = movie + 4 + 8 + 4 + 4;
    // creationTimeEnd lies 4 + 8 + 4 + 4 = 20 bytes behind the place found, so - 2 splits the
    // creation time and + 8 leaves it whole in a box that is still cut. With the header first,
    // losing 50 bytes at the end hits only the media data and the date stays readable.
    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    } const cases[] = {
        {"cut in the creation time.mp4", video.substr(0, creationTimeEnd - 2), "none"},
        {"cut behind the creation time.mp4", video.substr(0, creationTimeEnd + 8), "none"},
        {"cut before the movie box.mp4", video.substr(0, movie - 4), "none"},
        {"file type box only.mp4", video.substr(0, 32), "none"},
        {"box larger than the file.mp4", test::Box("ftyp", "isom") + test::BigEndian(0x7fffffff, 4) + "moov", "none"},
        {"header first, cut in the media data.mp4", headerFirst.substr(0, headerFirst.size() - 50), RecordedInUtc},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(Write(c.name, c.bytes)), c.expected) << c.name;
}

TEST_F(RecordingTimeTest, AVideoHeaderBehindLargeMediaDataIsReachedWithinTheByteLimit)
{
    // The media data is skipped, not read: a limit far below the file's size still
    // reaches the header at its end.
    const std::string path = WriteVideo("long.mp4", {"mp4", VideoTime, false, 1024 * 1024});
    ReadLimits small;
    small.maxBytes = 256 * 1024;
    EXPECT_EQ(Read(path, small), RecordedInUtc);

    // 1 KiB is not enough to get to the date; the limit has to end the read with none and not be
    // passed over.
    ReadLimits tiny;
    tiny.maxBytes = 1024;
    EXPECT_EQ(Read(path, tiny), "none");
}

TEST_F(RecordingTimeTest, ATiffIsReadInItsFirstPartFirstAndWholeWhereItsDirectoryLiesFurther)
{
    constexpr std::size_t MiB = 1024 * 1024;
    // 1.5 MiB lies between the cases: the first file is over 3 MiB, but its directory at 8 is
    // within reach; the directory at 2 MiB is not, and gives a date only with the default limits.
    ReadLimits withinOneAndAHalf;
    withinOneAndAHalf.maxBytes = 3 * MiB / 2;
    struct Case {
        const char* name;
        std::string bytes;
        ReadLimits limits;
        const char* expected;
    } const cases[] = {
        {"directory first.tif", test::TiffWithOriginalDateAt(8) + std::string(3 * MiB, '\0'), withinOneAndAHalf, Recorded},
        {"directory behind the image.tif", test::TiffWithOriginalDateAt(2 * MiB), {}, Recorded},
        {"directory behind the image, within the limit.tif", test::TiffWithOriginalDateAt(2 * MiB), withinOneAndAHalf,
         "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(Write(c.name, c.bytes), c.limits), c.expected) << c.name;
}

TEST_F(RecordingTimeTest, ATimeLimitThatHasRunOutGivesNone)
{
    // A limit of 0 ms has run out before the first byte, so the test does not depend on the speed
    // of the machine. Both a photo and a video are tried, as the limit has to hold for each kind.
    ReadLimits none;
    none.timeLimit = std::chrono::milliseconds(0);
    EXPECT_EQ(Read(WriteVideo("clip.mp4", {"mp4", VideoTime}), none), "none");
    EXPECT_EQ(Read(WriteWithExif("photo.jpg", test::ImageBytes("JPEG"), {Original}), none), "none");
}

TEST_F(RecordingTimeTest, OnlyRegularFilesAreRead)
{
    WriteWithExif("photo.jpg", test::ImageBytes("JPEG"), {Original});
    m_folder.MakeLink("photo.jpg", "link to photo.jpg");
    m_folder.MakeLink("missing.jpg", "dangling.jpg");
    m_folder.MakeFolder("folder.jpg");
    // Opening a named pipe for reading would wait for a writer forever.
    ASSERT_EQ(::mkfifo(m_folder.PathOf("pipe.jpg").c_str(), 0644), 0);

    EXPECT_EQ(Read(m_folder.PathOf("link to photo.jpg")), Recorded);
    for (const char* name : {"dangling.jpg", "folder.jpg", "pipe.jpg", "missing.jpg"})
        EXPECT_EQ(Read(m_folder.PathOf(name)), "none") << name;
}

// Random damage to every kind of sample, with a fixed seed so a failure can be
// repeated: each read returns, gives a valid date or none, and says nothing on stderr.
class MutatedFile {
public:
    // A file in memory is enough because ReadRecordedTimeOfFile takes a descriptor; 18 samples of
    // 1000 rounds would otherwise write 18000 files to disk.
    MutatedFile() : m_fd(::memfd_create("sample", MFD_CLOEXEC)) {}
    ~MutatedFile() { ::close(m_fd); }
    MutatedFile(const MutatedFile&) = delete;
    MutatedFile& operator=(const MutatedFile&) = delete;

    // Replaces the whole content and lends out the descriptor, which the object still owns and
    // fills again in the next round, so the caller must not close it.
    int Fill(std::string_view bytes) const
    {
        // Emptied first, or the end of a longer sample before it would stay behind the new bytes.
        EXPECT_EQ(::ftruncate(m_fd, 0), 0);
        EXPECT_EQ(::pwrite(m_fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        return m_fd;
    }

private:
    int m_fd;
};

// Applies one kind of damage, picked at random, to its own copy and returns it. Empty input passes
// through the cases without an index into it; the last case can make it non-empty again.
std::string Mutate(std::string bytes, std::mt19937& random)
{
    // Gives an index below size. Size 0 is caught because size - 1 would wrap around to the
    // largest std::size_t.
    const auto at = [&](std::size_t size) { return size == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
    // Values at the edges of 32-bit arithmetic: 0xfffffff8 + 8 wraps to 0, and 0x7fffffff is the
    // largest signed number.
    static constexpr std::uint32_t extremes[] = {0, 1, 0x7fffffff, 0xffffffff, 0x80000000, 8, 0xfffffff8};
    switch (random() % 5) {
    case 0:  // a few bytes changed
        for (int n = 1 + random() % 8; n > 0 && !bytes.empty(); --n)
            bytes[at(bytes.size())] = static_cast<char>(random());
        break;
    case 1:  // cut short
        bytes.resize(at(bytes.size()));
        break;
    case 2:  // a length or offset field set to an extreme
        if (bytes.size() >= 4) {
            const std::uint32_t value = extremes[random() % std::size(extremes)];
            // Starts no later than size - 4, so the four bytes fit; with exactly 4 bytes at(1)
            // gives 0.
            const std::size_t where = at(bytes.size() - 3);
            for (int i = 0; i < 4; ++i)
                bytes[where + i] = static_cast<char>(value >> (8 * (random() % 2 ? i : 3 - i)));
        }
        break;
    case 3:  // a piece repeated
        if (!bytes.empty()) {
            const std::size_t from = at(bytes.size());
            bytes.insert(at(bytes.size()), bytes.substr(from, 1 + random() % 64));
        }
        break;
    default:  // random bytes put in
        // size + 1 also allows the place behind the last byte, and lets an empty file be filled.
        // The bytes put in are one value repeated 1 to 16 times.
        bytes.insert(at(bytes.size() + 1), std::string(1 + random() % 16, static_cast<char>(random())));
        break;
    }
    return bytes;
}

bool IsValid(const std::optional<RecordedTime>& time)
{
    // No date is a valid answer, and UTC seconds have no fields to check. Local fields are checked
    // each against its own range, with 31 as the last day whatever the month.
    if (!time || time->clock == RecordedTime::Clock::Utc)
        return true;
    const std::tm& f = time->localFields;
    return f.tm_year + 1900 >= 1 && f.tm_year + 1900 <= 9999 && f.tm_mon >= 0 && f.tm_mon <= 11 && f.tm_mday >= 1 &&
           f.tm_mday <= 31 && f.tm_hour >= 0 && f.tm_hour <= 23 && f.tm_min >= 0 && f.tm_min <= 59 &&
           f.tm_sec >= 0 && f.tm_sec <= 59;
}

TEST_F(RecordingTimeTest, RandomDamageNeverCrashesHangsOrPrints)
{
    test::VideoSample phone{"mov", VideoTime};
    phone.appleCreationDate = "2024-03-05T07:08:09+0100";
    test::VideoSample m2ts;
    m2ts.muxer = "mpegts";
    m2ts.codec = AV_CODEC_ID_H264;
    m2ts.framePrefix = test::MdpmSei(2024, 3, 5, 7, 8, 9);
    m2ts.m2ts = true;
    const std::string jpegWithXmpAndIptc = [&] {
        const std::string path = Write("xmp and iptc.jpg", test::ImageBytes("JPEG"));
        test::WriteXmpAndIptc(path, {{"Xmp.photoshop.DateCreated", "2024-03-05T07:08:09.5+01:00"}},
                              {{"Iptc.Application2.DateCreated", "2024-03-05"}});
        return test::ReadWholeFile(path);
    }();
    // The samples are made before stderr is captured, so messages of the libraries that write them
    // do not count.
    const std::string samples[] = {
        test::ReadWholeFile(WriteWithExif("a.jpg", test::ImageBytes("JPEG"), {Original, Digitized, Changed})),
        test::ReadWholeFile(WriteWithExif("a.png", test::ImageBytes("PNG"), {Original})),
        test::PngWithExifChunkAtTheEnd({Original}),
        test::ReadWholeFile(WriteWithExif("a.tif", test::TiffBytes(), {Original})),
        test::ReadWholeFile(WriteWithExif("a.webp", test::WebpBytes(), {Original})),
        test::HeifWithExif({Original}),
        test::HeifInLibheifLayout({Original}),
        test::ReadWholeFile(WriteVideo("a.mp4", {"mp4", VideoTime})),
        test::ReadWholeFile(WriteVideo("a.mov", {"mov", VideoTime, true})),
        test::ReadWholeFile(WriteVideo("phone.mov", phone)),
        jpegWithXmpAndIptc,
        test::CanonRaw3({{0x10f, "Canon"}}, {{0x9003, "2024:03:05 07:08:09"}, {0x9291, "37"}}),
        test::SigmaRaw({{u"TIME", u"1709622489"}}),
        test::SigmaRaw({}, test::ReadWholeFile(WriteWithExif("preview.jpg", test::ImageBytes("JPEG"), {Original}))),
        test::KyoceraRaw("2024:03:05 07:08:09"),
        test::Avi("2024:03:05 07:08:09", test::DirectoryOfTextFields({{0x9003, "2024:03:05 07:08:09"}}, 0)),
        test::ReadWholeFile(WriteVideo("a.mkv", {"matroska", VideoTime})),
        test::ReadWholeFile(WriteVideo("a.m2ts", m2ts)),
    };
    std::mt19937 random(20240305);
    const MutatedFile file;
    int dated = 0;
    int reads = 0;
    testing::internal::CaptureStderr();
    for (const std::string& sample : samples) {
        for (int round = 0; round < 1000; ++round) {
            // Each round starts from the undamaged sample with 1 to 3 steps of damage; if damage
            // piled up over the rounds, soon no date would be left to read.
            std::string bytes = sample;
            for (int steps = 1 + random() % 3; steps > 0; --steps)
                bytes = Mutate(std::move(bytes), random);
            const std::optional<RecordedTime> time = ReadRecordedTimeOfFile(file.Fill(bytes));
            ++reads;
            dated += time ? 1 : 0;
            ASSERT_TRUE(IsValid(time)) << "sample " << (&sample - samples) << " round " << round << ": " << Describe(time);
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Damage that misses the metadata leaves the date readable; a reader that gave up
    // on every changed file would not be tested here at all.
    EXPECT_GT(dated, reads / 10);
    // With 18000 reads, more than 1800 have to give a date and at least one must not; if all did,
    // the damage would be too mild to test the reader.
    EXPECT_LT(dated, reads);
}

}  // namespace
}  // namespace korvel
