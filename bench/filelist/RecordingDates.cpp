/*
 * Compares ways of getting the original date out of many small JPEGs: exiv2 used directly, one
 * call per file, and the threaded reader with a fresh folder visit or a filled cache. PhotoFolders
 * writes one sample with EXIF data and stamps out copies that differ only in the time. Each
 * benchmark counts the dates it found in the "dated" counter, so runs of the same size can be
 * checked against each other. main has to make the photos before any benchmark runs, because they
 * all read them through one global pointer.
 */
#include "BenchRows.h"

#include "filelist/RecordingDates.h"

#include <QBuffer>
#include <QImage>
#include <exiv2/exiv2.hpp>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>

// Reading the recording dates of many small camera JPEGs, beside the floor of the same
// work in exiv2 itself: open the file, read its metadata, look up the original date.

namespace {

// The photo folders, the warm-up and the benchmark sizes all come from this list. A size used
// elsewhere but not listed here would have no folder and an empty list of names.
constexpr std::size_t Counts[] = {1000, 10000};

// Folders of small JPEGs that each hold an EXIF block with the usual camera fields and
// their own original date.
class PhotoFolders {
public:
    // m_root is copied from m_generated, so m_generated must stay declared before it: members are
    // initialised in order of declaration. If the temporary folder could not be made, the root is
    // empty and Make returns false.
    explicit PhotoFolders(const std::string& parent) : m_generated(parent), m_root(m_generated.Root()) {}

    bool Make()
    {
        if (m_root.empty())
            return false;
        // The sample lies beside the numbered folders, not in one of them, so it is never among
        // the photos read.
        const std::string sample = SamplePhoto(m_root + "/sample.jpg");
        // EXIF keeps dates as plain text, so the place to change can be found by searching the
        // bytes. Exif.Image.DateTime holds another day on purpose of this search: it cannot match.
        const std::size_t date = sample.find("2024:03:05 07:08:09");
        if (date == std::string::npos)
            return false;
        for (std::size_t count : Counts) {
            const std::string folder = Folder(count);
            if (::mkdir(folder.c_str(), 0755) != 0)
                return false;
            std::vector<std::string>& names = m_names[count];
            for (std::size_t i = 0; i < count; ++i) {
                // Patching a copy of the bytes avoids an EXIF write for each photo. As the length
                // stays the same, the offsets inside the file remain valid.
                std::string bytes = sample;
                // Another second of the same day for each photo, the same length of text.
                const std::string time = TimeOfDay(i);
                // The 11 bytes skipped are "2024:03:05 " with its space; the 8 after them are the
                // time.
                bytes.replace(date + 11, time.size(), time);
                names.push_back("IMG_" + std::to_string(10000 + i) + ".jpg");
                // The stream is a temporary, so the file is flushed and closed at the end of this
                // statement, before the next photo is written.
                std::ofstream(folder + "/" + names.back(), std::ios::binary).write(bytes.data(), bytes.size());
            }
        }
        return true;
    }

    std::string Folder(std::size_t count) const { return m_root + "/" + std::to_string(count); }
    const std::vector<std::string>& Names(std::size_t count) { return m_names[count]; }
    std::vector<std::string> Paths(std::size_t count)
    {
        std::vector<std::string> paths;
        for (const std::string& name : m_names[count])
            paths.push_back(Folder(count) + "/" + name);
        return paths;
    }

private:
    static std::string TimeOfDay(std::size_t i)
    {
        char text[16];
        // i = 3725 gives 01:02:05. The hours wrap after 86,400 photos, beyond which times would
        // repeat.
        std::snprintf(text, sizeof text, "%02zu:%02zu:%02zu", i / 3600 % 24, i / 60 % 60, i % 60);
        return text;
    }

    static std::string SamplePhoto(const std::string& path)
    {
        // The same 160 by 120 pixels are entered in the EXIF dimensions below.
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(QString::fromStdString(path), "JPEG", 80);
        auto photo = Exiv2::ImageFactory::open(path);
        // Reads what the saved file already holds, since writeMetadata later writes back the state
        // of this object.
        photo->readMetadata();
        Exiv2::ExifData& exif = photo->exifData();
        exif["Exif.Image.Make"] = "Kamerawerk";
        exif["Exif.Image.Model"] = "KW 200";
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Image.DateTime"] = "2024:03:06 10:00:00";
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
        exif["Exif.Photo.DateTimeOriginal"] = "2024:03:05 07:08:09";
        exif["Exif.Photo.DateTimeDigitized"] = "2024:03:05 07:08:09";
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
        exif["Exif.Photo.PixelXDimension"] = uint32_t(160);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(120);
        photo->writeMetadata();
        // Read back only after the metadata is written, so the returned bytes include the EXIF
        // block. The stream buffer iterator passes each byte on unchanged, white space included.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    korvel::bench::GeneratedFolders m_generated;  // only its folder, which it removes at the end
    const std::string m_root;
    std::map<std::size_t, std::vector<std::string>> m_names;
};

std::unique_ptr<PhotoFolders> g_photos;

void BM_Exiv2PlainReadLoopFloor(benchmark::State& state)
{
    // The paths are joined before the loop, so building the strings is not timed.
    const std::vector<std::string> paths = g_photos->Paths(static_cast<std::size_t>(state.range(0)));
    // The key is parsed once, as it is the same for each file.
    const Exiv2::ExifKey original("Exif.Photo.DateTimeOriginal");
    for (auto _ : state) {
        std::size_t found = 0;
        for (const std::string& path : paths) {
            Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
            image->readMetadata();
            // The comparison adds 1 or 0. It tests only that the field is present and does not
            // interpret its text.
            found += image->exifData().findKey(original) != image->exifData().end();
        }
        state.counters["dated"] = static_cast<double>(found);
    }
}

void BM_ReadRecordingDate(benchmark::State& state)
{
    const std::vector<std::string> paths = g_photos->Paths(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::size_t found = 0;
        for (const std::string& path : paths)
            found += korvel::ReadRecordingDate(path).has_value();
        state.counters["dated"] = static_cast<double>(found);
    }
}

// The reader as the window uses it: a new folder visit, every name asked for at once,
// answers from two threads.
void BM_ReaderTwoThreads(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    // The callback adds to this from the reader's threads while the loop resets and reads it, so
    // it must be atomic. It is declared before the reader and therefore outlives it.
    std::atomic<std::size_t> found = 0;
    korvel::RecordingDateReader reader([&found](korvel::RecordingDateResult result) { found += result.date.has_value(); });
    for (auto _ : state) {
        found = 0;
        // Starts a new visit in each iteration. Without it, later rounds would be answered from
        // the cache, which is what the next benchmark measures.
        reader.SetFolder(g_photos->Folder(count));
        reader.Request(g_photos->Names(count));
        // Request does not deliver the answers itself, so the iteration has to wait here for the
        // count to be complete.
        reader.WaitUntilIdle(std::chrono::minutes(10));
        state.counters["dated"] = static_cast<double>(found);
    }
}

// The same names asked for again in the same visit: every answer from the cache.
void BM_ReaderFromTheCache(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    std::atomic<std::size_t> found = 0;
    korvel::RecordingDateReader reader([&found](korvel::RecordingDateResult result) { found += result.date.has_value(); });
    // The first visit fills the cache before the timing starts. The loop then leaves SetFolder
    // out, as a new visit would lose that effect.
    reader.SetFolder(g_photos->Folder(count));
    reader.Request(g_photos->Names(count));
    reader.WaitUntilIdle(std::chrono::minutes(10));
    for (auto _ : state) {
        found = 0;
        reader.Request(g_photos->Names(count));
        reader.WaitUntilIdle(std::chrono::minutes(10));
        state.counters["dated"] = static_cast<double>(found);
    }
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    for (std::size_t count : Counts)
        benchmark->Arg(static_cast<std::int64_t>(count));
    // The reader works on its own threads, whose time the CPU clock of the benchmark's main thread
    // would miss.
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Exiv2PlainReadLoopFloor)->Apply(Sizes);
BENCHMARK(BM_ReadRecordingDate)->Apply(Sizes);
BENCHMARK(BM_ReaderTwoThreads)->Apply(Sizes);
BENCHMARK(BM_ReaderFromTheCache)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string parent = korvel::bench::TakeBenchDir(argc, argv);
    QGuiApplication app(argc, argv);

    g_photos = std::make_unique<PhotoFolders>(parent);
    // Fails when the temporary folder, the sample's date or one of the numbered folders is
    // missing; nothing is measured then.
    if (!g_photos->Make()) {
        std::fprintf(stderr, "cannot make the photos under %s\n", parent.c_str());
        return 1;
    }
    // Warm-up: the files sit in the page cache, both libraries are set up (quiet, the
    // XMP toolkit started) before either side is measured.
    for (std::size_t count : Counts)
        for (const std::string& path : g_photos->Paths(count))
            korvel::ReadRecordingDate(path);

    std::vector<char*> args = korvel::bench::WithDefaultRepetitions(argc, argv);
    int benchArgc = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&benchArgc, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the photos together with the temporary folder that holds them.
    g_photos.reset();
    return 0;
}
