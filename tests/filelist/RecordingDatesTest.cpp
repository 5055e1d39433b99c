/*
 * Checks reading a recording date from photos and videos, the cache that remembers dates by file
 * version, and the reader that fetches dates on its own threads. Most reader tests replace the
 * real read with one that counts calls and makes a date from the name, so they can tell how often
 * a file was read from how often it was delivered. A gate holds those reads so that a test can act
 * at a known moment. The usual order is to set a folder, request names, wait until idle, and then
 * look at the deliveries. The last test reads real files.
 */
#include "filelist/RecordingDates.h"

#include "common/ByteNameFolder.h"
#include "common/PinnedTimeZone.h"
#include "common/RecordingSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <sys/stat.h>

namespace korvel {
namespace {

using namespace std::chrono_literals;

// A camera's clock time without a zone. The winter video's 06:08:09 UTC is the same clock time in
// Central Europe, so both are expected as 07:08:09 there.
constexpr std::pair<const char*, const char*> Original{"Exif.Photo.DateTimeOriginal", "2024:03:05 07:08:09"};

// A read date as the list writes it, so the tables state what they expect.
std::optional<std::string> Text(const RecordingDateOrNone& date)
{
    return date ? std::optional<std::string>(RecordingDateText(*date, 0)) : std::nullopt;
}

// The date the counting reader below gives each name, one of its own.
RecordingDate DateOfName(const std::string& name)
{
    // The same name gives the same date throughout a run of the program, so a test can compute the
    // expected date again from the delivered name.
    return RecordingDate{static_cast<std::int64_t>(std::hash<std::string>{}(name) % 1000000000), -1};
}

TEST(RecordingDateText, PhotosKeepTheCamerasClockVideosTurnUtcIntoLocalTime)
{
    const test::ByteNameFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string photo = folder.PathOf("photo.jpg");
    test::WriteWholeFile(photo, test::ImageBytes("JPEG"));
    test::WriteExif(photo, {Original});
    const std::string winter = folder.PathOf("winter.mp4");
    test::WriteVideo(winter, {"mp4", "2024-03-05T06:08:09Z"});
    const std::string summer = folder.PathOf("summer.mov");
    test::WriteVideo(summer, {"mov", "2024-07-01T22:30:00Z"});
    const std::string plain = folder.PathOf("plain.jpg");
    test::WriteWholeFile(plain, test::ImageBytes("JPEG"));

    // The photo's text is the same in both zones. The summer video's 22:30 UTC becomes 00:30 on
    // the next day at two hours ahead, and 18:30 on the same day at four hours behind.
    struct Case {
        const char* zone;
        const std::string& path;
        std::optional<std::string> expected;
    } const cases[] = {
        {test::PinnedTimeZone::CentralEurope, photo, "05.03.2024 07:08:09"},
        {"UTC0", photo, "05.03.2024 07:08:09"},
        {test::PinnedTimeZone::CentralEurope, winter, "05.03.2024 07:08:09"},
        {"UTC0", winter, "05.03.2024 06:08:09"},
        {test::PinnedTimeZone::CentralEurope, summer, "02.07.2024 00:30:00"},
        {"EST5EDT,M3.2.0,M11.1.0", summer, "01.07.2024 18:30:00"},
        {test::PinnedTimeZone::CentralEurope, plain, std::nullopt},
    };
    for (const Case& c : cases) {
        // Lives for one round, so the file is read and its text made in the same zone, and the
        // next case sets its own.
        const test::PinnedTimeZone zone(c.zone);
        EXPECT_EQ(Text(ReadRecordingDate(c.path)), c.expected) << c.path << " in " << c.zone;
    }
}

// Find returns an optional inside an optional. An empty outer one means the version is unknown and
// has to be read; a filled outer one with nothing inside means the file was read and has no date.
TEST(RecordingDateCache, KnowsADateOrItsAbsenceOnlyForTheVersionItWasReadFrom)
{
    RecordingDateCache cache;
    const FileVersion photo{1, 100, 5000, 1700000000, 0};
    const FileVersion document{1, 101, 300, 1700000000, 0};
    const RecordingDate date{1709622489, 370000000};
    cache.Store(photo, date);
    cache.Store(document, std::nullopt);

    EXPECT_EQ(cache.Find(photo), std::optional<RecordingDateOrNone>(date));
    // Builds the filled outer optional with an empty inner one; a plain nullopt would be the
    // answer for an unknown version.
    EXPECT_EQ(cache.Find(document), std::make_optional<RecordingDateOrNone>()) << "known to have none";
    // Each copy differs from the stored version in one field, so each field has to count on its
    // own for the lookup to miss.
    FileVersion rewritten = photo;
    rewritten.modifiedNanoseconds = 1;
    FileVersion resized = photo;
    resized.size = 5001;
    FileVersion otherDevice = photo;
    otherDevice.device = 2;
    for (const FileVersion& other : {rewritten, resized, otherDevice})
        EXPECT_EQ(cache.Find(other), std::nullopt);
    cache.Clear();
    EXPECT_EQ(cache.Find(photo), std::nullopt);
}

// Holds every read at the gate until it is opened, so a test knows which names are under
// way when it asks, cancels or changes the folder.
class Gate {
public:
    // Counts the arrival before waiting, so a test that waits for arrivals sees reads that are
    // held here. Once opened, the gate stays open and later reads pass straight through.
    void Pass()
    {
        std::unique_lock lock(m_lock);
        ++m_arrived;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    // Counts all arrivals so far, not the reads held at present. Gives false after ten seconds, so
    // a read that never comes fails the test instead of hanging it.
    bool WaitForArrivals(int count)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, 10s, [&] { return m_arrived >= count; });
    }
    void Open()
    {
        const std::lock_guard lock(m_lock);
        m_open = true;
        // Wakes all waiters, because held reads and a test waiting for arrivals share this one
        // condition.
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_arrived = 0;
    bool m_open = false;
};

// The reader over a folder of empty files, with a read that counts its calls and gives
// each file a date made from its name.
class RecordingDateReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    void MakeFiles(const std::vector<std::string>& names) const
    {
        for (const std::string& name : names)
            m_folder.MakeFile(name);
    }
    // Numbers start at 0: the stem "photo" with a count of 2 gives photo0.jpg and photo1.jpg.
    static std::vector<std::string> Names(const char* stem, int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(stem + std::to_string(i) + ".jpg");
        return names;
    }

    // The callbacks run on the reader's threads while the test looks at the same lists, hence the
    // lock in both. They keep pointers to the fixture and the gate, so a test declares its gate
    // before the reader, which is then destroyed first.
    std::unique_ptr<RecordingDateReader> MakeReader(unsigned threads = 2, Gate* gate = nullptr)
    {
        auto deliver = [this](RecordingDateResult result) {
            const std::lock_guard lock(m_lock);
            m_delivered.push_back(std::move(result));
        };
        auto read = [this, gate](const std::string& path) -> RecordingDateOrNone {
            // Passed before the lock is taken; a held read that owned the lock would block
            // Delivered and the counters. A read is therefore counted only after the gate has let
            // it through.
            if (gate != nullptr)
                gate->Pass();
            const std::lock_guard lock(m_lock);
            // Counted under the last part of the path, so a folder set with or without a final
            // slash gives the same key.
            ++m_reads[path.substr(path.rfind('/') + 1)];
            return DateOfName(path.substr(path.rfind('/') + 1));
        };
        return std::make_unique<RecordingDateReader>(deliver, threads, read);
    }

    // Returns a copy made under the lock, so the caller can walk through it while further results
    // arrive.
    std::vector<RecordingDateResult> Delivered()
    {
        const std::lock_guard lock(m_lock);
        return m_delivered;
    }
    // How often each name was delivered.
    std::map<std::string, int> DeliveredCounts()
    {
        std::map<std::string, int> counts;
        for (const RecordingDateResult& result : Delivered())
            ++counts[result.name];
        return counts;
    }
    int ReadsOf(const std::string& name)
    {
        const std::lock_guard lock(m_lock);
        // Adds a zero for a name that was never read, which leaves the total in AllReads
        // unchanged.
        return m_reads[name];
    }
    int AllReads()
    {
        const std::lock_guard lock(m_lock);
        int total = 0;
        for (const auto& [name, count] : m_reads)
            total += count;
        return total;
    }

    const test::ByteNameFolder m_folder;
    std::mutex m_lock;
    std::vector<RecordingDateResult> m_delivered;
    std::map<std::string, int> m_reads;
};

TEST_F(RecordingDateReaderTest, DeliversEveryRequestedNameExactlyOnce)
{
    std::vector<std::string> names = Names("photo", 500);
    MakeFiles(names);
    names.push_back("photo7.jpg");   // asked for twice
    names.push_back("missing.jpg");  // gone meanwhile: no date, and nothing to read
    auto reader = MakeReader();
    const std::uint64_t visit = reader->SetFolder(m_folder.Path());
    reader->Request(names);
    ASSERT_TRUE(reader->WaitUntilIdle(30s));
    EXPECT_EQ(reader->Waiting(), 0u);

    const std::vector<RecordingDateResult> delivered = Delivered();
    // 500 files and the missing one; the second mention of photo7.jpg in the same request adds no
    // delivery.
    ASSERT_EQ(delivered.size(), 501u);
    std::set<std::string> seen;
    for (const RecordingDateResult& result : delivered) {
        EXPECT_TRUE(seen.insert(result.name).second) << "twice: " << result.name;
        EXPECT_EQ(result.visit, visit);
        if (result.name == "missing.jpg")
            EXPECT_EQ(result.date, std::nullopt);
        else
            EXPECT_EQ(result.date, DateOfName(result.name));
    }
    // The missing file is still answered, with no date, but the read function is not called for
    // it.
    EXPECT_EQ(ReadsOf("missing.jpg"), 0);
}

TEST_F(RecordingDateReaderTest, ReadsEachFileOncePerFolderVisit)
{
    const std::vector<std::string> names = Names("photo", 50);
    MakeFiles(names);
    auto reader = MakeReader();
    reader->SetFolder(m_folder.Path() + "/");
    reader->Request(names);
    ASSERT_TRUE(reader->WaitUntilIdle(30s));
    reader->Request(names);
    ASSERT_TRUE(reader->WaitUntilIdle(30s));
    // Two requests for 50 names give 100 deliveries, the second half answered from what the first
    // had read.
    EXPECT_EQ(Delivered().size(), 100u) << "asked twice, answered twice";
    EXPECT_EQ(AllReads(), 50) << "but read once";

    // A renamed file is the same file; a rewritten one is read again.
    ASSERT_EQ(::rename(m_folder.PathOf("photo1.jpg").c_str(), m_folder.PathOf("renamed.jpg").c_str()), 0);
    // Writes the file again with another modification time. That makes it a new version, so its
    // count goes from 1 to 2, while the renamed file keeps its version and is not read under the
    // new name.
    m_folder.MakeFile("photo2.jpg", 0, 1700000000, 5);
    reader->Request({"renamed.jpg", "photo2.jpg"});
    ASSERT_TRUE(reader->WaitUntilIdle(30s));
    EXPECT_EQ(ReadsOf("renamed.jpg"), 0);
    EXPECT_EQ(ReadsOf("photo2.jpg"), 2);

    // The list read again (after a rename) starts a new visit but keeps what was read.
    const std::size_t deliveredBefore = Delivered().size();
    // Gives a new visit number, which later deliveries carry, but photo3.jpg stays at one read.
    // SetFolder further down forgets the versions as well, and the count rises to 2.
    const std::uint64_t again = reader->ListReadAgain();
    reader->Request({"photo3.jpg", "renamed.jpg"});
    ASSERT_TRUE(reader->WaitUntilIdle(30s));
    EXPECT_EQ(ReadsOf("photo3.jpg"), 1);
    ASSERT_EQ(Delivered().size(), deliveredBefore + 2);
    EXPECT_EQ(Delivered().back().visit, again);

    // A new visit, even of the same folder, reads again.
    reader->SetFolder(m_folder.Path());
    reader->Request({"photo3.jpg"});
    ASSERT_TRUE(reader->WaitUntilIdle(30s));
    EXPECT_EQ(ReadsOf("photo3.jpg"), 2);
}

TEST_F(RecordingDateReaderTest, ANewRequestReplacesTheNamesStillWaiting)
{
    const std::vector<std::string> first = Names("first", 10);
    const std::vector<std::string> second = Names("second", 5);
    MakeFiles(first);
    MakeFiles(second);
    Gate gate;
    // One thread makes the order of reads, and so of deliveries, predictable.
    auto reader = MakeReader(1, &gate);
    reader->SetFolder(m_folder.Path());
    reader->Request(first);
    ASSERT_TRUE(gate.WaitForArrivals(1));  // first0.jpg is under way

    std::vector<std::string> changed = second;
    changed.push_back("first0.jpg");  // answered by the read under way, not a second one
    reader->Request(changed);
    // Five new names and first0.jpg, which is under way and asked for again but counted once. The
    // other nine names of the first request are gone.
    EXPECT_EQ(reader->Waiting(), 6u);
    gate.Open();
    ASSERT_TRUE(reader->WaitUntilIdle(30s));

    std::map<std::string, int> expected{{"first0.jpg", 1}};
    for (const std::string& name : second)
        expected[name] = 1;
    EXPECT_EQ(DeliveredCounts(), expected);
    // The new names come first, in the order asked.
    const std::vector<RecordingDateResult> delivered = Delivered();
    // Entry 0 is first0.jpg, whose read was already under way, so the new names start at entry 1.
    ASSERT_EQ(delivered.size(), 6u);
    for (std::size_t i = 0; i < second.size(); ++i)
        EXPECT_EQ(delivered[i + 1].name, second[i]);
}

// The whole list is read after the rows asked for: the selection first, then every
// other name once; a request meanwhile goes before the rest.
TEST_F(RecordingDateReaderTest, NamesHandedOverForAfterwardsAreReadOnceAfterTheRequestedOnes)
{
    const std::vector<std::string> all = Names("photo", 30);
    MakeFiles(all);
    Gate gate;
    auto reader = MakeReader(1, &gate);
    reader->SetFolder(m_folder.Path());
    reader->Request({"photo20.jpg", "photo3.jpg"});
    reader->ReadAfterwards(all);
    ASSERT_TRUE(gate.WaitForArrivals(1));  // photo20.jpg is under way
    // Replaces the names asked for before, so photo3.jpg loses its place in front. It is still
    // among the names handed over for afterwards and will be read in its turn there.
    reader->Request({"photo29.jpg"});
    EXPECT_EQ(reader->Waiting(), 2u) << "the one under way and the one asked for; the rest is not asked for";
    gate.Open();
    ASSERT_TRUE(reader->WaitUntilIdle(30s));

    std::vector<std::string> order;
    for (const RecordingDateResult& result : Delivered())
        order.push_back(result.name);
    ASSERT_EQ(order.size(), all.size()) << "each name once";
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
              (std::vector<std::string>{"photo20.jpg", "photo29.jpg", "photo0.jpg"}))
        << "photo3.jpg was dropped by the second request and comes with the rest";
    std::vector<std::string> rest;
    for (const std::string& name : all)
        if (name != "photo20.jpg" && name != "photo29.jpg")
            rest.push_back(name);
    // Starts at entry 2, after the two requested names. These 28 names include photo3.jpg at its
    // place in the list, and the two names already read are not repeated.
    EXPECT_EQ(std::vector<std::string>(order.begin() + 2, order.end()), rest) << "the rest in list order";
    EXPECT_EQ(AllReads(), 30);
}

TEST_F(RecordingDateReaderTest, ANewVisitOrACancelDropsWhatWasToBeReadAfterwards)
{
    const std::vector<std::string> all = Names("photo", 20);
    MakeFiles(all);
    Gate gate;
    auto reader = MakeReader(1, &gate);
    reader->SetFolder(m_folder.Path());
    reader->ReadAfterwards(all);
    ASSERT_TRUE(gate.WaitForArrivals(1));
    // photo0.jpg is held at the gate here; the other 19 names are dropped and must not be read
    // once the gate opens.
    reader->Cancel();
    gate.Open();
    ASSERT_TRUE(reader->WaitUntilIdle(30s));
    EXPECT_EQ(AllReads(), 1) << "only the read under way";

    reader->ReadAfterwards(all);
    reader->ListReadAgain();
    ASSERT_TRUE(reader->WaitUntilIdle(30s));
    EXPECT_LE(AllReads(), 2) << "at most the one under way when the visit ended";
}

TEST_F(RecordingDateReaderTest, CancelLetsOnlyTheReadsUnderWayEnd)
{
    const std::vector<std::string> names = Names("photo", 20);
    MakeFiles(names);
    Gate gate;
    auto reader = MakeReader(2, &gate);
    reader->SetFolder(m_folder.Path());
    reader->Request(names);
    // Both threads now hold a read, so the names still queued cannot move until the gate opens.
    ASSERT_TRUE(gate.WaitForArrivals(2));
    reader->Cancel();
    // Reads under way still count as waiting after a cancel; the 18 queued names no longer do.
    EXPECT_EQ(reader->Waiting(), 2u);
    gate.Open();
    ASSERT_TRUE(reader->WaitUntilIdle(30s));
    // Names are taken from the front of the request, and a read that was under way is still
    // delivered after a cancel, unlike after a change of folder.
    EXPECT_EQ(DeliveredCounts(), (std::map<std::string, int>{{"photo0.jpg", 1}, {"photo1.jpg", 1}}));
}

TEST_F(RecordingDateReaderTest, NothingIsReadBeforeAFolderIsSet)
{
    auto reader = MakeReader();
    reader->Request({"etc", "passwd"});
    // Without a folder the names are not even queued, so the count is 0 at once and no timing is
    // involved.
    EXPECT_EQ(reader->Waiting(), 0u);
    ASSERT_TRUE(reader->WaitUntilIdle(30s));
    EXPECT_EQ(AllReads(), 0);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(RecordingDateReaderTest, ResultsOfTheFolderLeftAreNotDelivered)
{
    m_folder.MakeFolder("left");
    m_folder.MakeFolder("entered");
    m_folder.MakeFile("left/old.jpg");
    m_folder.MakeFile("entered/new.jpg");
    Gate gate;
    auto reader = MakeReader(1, &gate);
    reader->SetFolder(m_folder.PathOf("left"));
    reader->Request({"old.jpg"});
    ASSERT_TRUE(gate.WaitForArrivals(1));

    // The read of old.jpg is still held at this point. It runs to its end after the gate opens,
    // but its result belongs to the earlier visit and is discarded.
    const std::uint64_t entered = reader->SetFolder(m_folder.PathOf("entered"));
    reader->Request({"new.jpg"});
    gate.Open();
    ASSERT_TRUE(reader->WaitUntilIdle(30s));
    const std::vector<RecordingDateResult> delivered = Delivered();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].name, "new.jpg");
    EXPECT_EQ(delivered[0].visit, entered);
}

TEST_F(RecordingDateReaderTest, EndsWithNamesStillWaitingAndReadsUnderWay)
{
    const std::vector<std::string> names = Names("photo", 200);
    MakeFiles(names);
    Gate gate;
    {
        auto reader = MakeReader(2, &gate);
        reader->SetFolder(m_folder.Path());
        reader->Request(names);
        ASSERT_TRUE(gate.WaitForArrivals(2));
        // The gate has to be opened from another thread: reset blocks until the held reads end,
        // and they end only when it opens. The short sleep lets reset begin first.
        std::thread opener([&gate] {
            std::this_thread::sleep_for(20ms);
            gate.Open();
        });
        reader.reset();  // waits for the two reads under way, drops the rest
        // Joined before the block ends, since destroying a thread that is still joinable
        // terminates the program.
        opener.join();
    }
    EXPECT_EQ(AllReads(), 2);
    // An upper bound only: the test leaves open whether reads that end during destruction are
    // still delivered.
    EXPECT_LE(Delivered().size(), 2u);
}

TEST_F(RecordingDateReaderTest, RealFilesOfEveryKindIncludingDamagedOnes)
{
    const test::PinnedTimeZone zone(test::PinnedTimeZone::CentralEurope);
    const std::string photo = m_folder.PathOf("photo.jpg");
    test::WriteWholeFile(photo, test::ImageBytes("JPEG"));
    test::WriteExif(photo, {Original});
    const std::string photoBytes = test::ReadWholeFile(photo);
    // Ends the file just before the date's digits, so the metadata starts but its value is
    // missing.
    test::WriteWholeFile(m_folder.PathOf("cut.jpg"), photoBytes.substr(0, photoBytes.find("2024:03:05")));
    // The content decides, not the extension: this file is expected to give the photo's date.
    test::WriteWholeFile(m_folder.PathOf("photo named as video.mp4"), photoBytes);
    test::WriteWholeFile(m_folder.PathOf("plain.jpg"), test::ImageBytes("JPEG"));
    test::WriteWholeFile(m_folder.PathOf("notes.jpg"), "kein Bild");
    test::WriteVideo(m_folder.PathOf("clip.mp4"), {"mp4", "2024-03-05T06:08:09Z"});
    m_folder.MakeFolder("folder");
    // Opening a pipe for reading normally blocks until someone writes to it, so the reader must
    // answer this name without waiting on it or the idle check below would time out.
    ASSERT_EQ(::mkfifo(m_folder.PathOf("pipe.mov").c_str(), 0644), 0);
    // The bytes FF and FE never occur in UTF-8; the name must still reach the file and come back
    // unchanged as the key.
    const std::string notUtf8 = "\xff\xfe.jpg";
    test::WriteWholeFile(m_folder.PathOf(notUtf8), photoBytes);

    const std::map<std::string, std::optional<std::string>> expected{
        {"photo.jpg", "05.03.2024 07:08:09"}, {"cut.jpg", std::nullopt},
        {"photo named as video.mp4", "05.03.2024 07:08:09"}, {"plain.jpg", std::nullopt},
        {"notes.jpg", std::nullopt}, {"clip.mp4", "05.03.2024 07:08:09"},
        {"folder", std::nullopt}, {"pipe.mov", std::nullopt}, {notUtf8, "05.03.2024 07:08:09"},
    };
    std::vector<std::string> names;
    for (const auto& [name, date] : expected)
        names.push_back(name);

    // Declared before the reader, so the lock, the map and the counter outlive its threads.
    std::mutex lock;
    std::map<std::string, std::optional<std::string>> delivered;
    int deliveries = 0;
    // No read function is given, so this reader opens the files itself.
    RecordingDateReader reader([&](RecordingDateResult result) {
        const std::lock_guard guard(lock);
        // Counted apart from the map, which would hide a name delivered twice.
        ++deliveries;
        delivered[result.name] = Text(result.date);
    });
    reader.SetFolder(m_folder.Path());
    reader.Request(names);
    ASSERT_TRUE(reader.WaitUntilIdle(30s));
    // Declared after the reader and so released before the reader is destroyed; a delivery could
    // otherwise wait for this lock while the destructor waits for the delivery.
    const std::lock_guard guard(lock);
    EXPECT_EQ(deliveries, static_cast<int>(expected.size()));
    EXPECT_EQ(delivered, expected);
}

}  // namespace
}  // namespace korvel
