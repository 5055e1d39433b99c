/*
 * Checks which finished records the history lets go and which of them may be taken back, using
 * hand-made records measured against a fixed present. Each record is known by its number, so an
 * expected list shows at once what a limit cuts off or what sorting puts first.
 */
#include "engine/History.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

constexpr std::int64_t Day = 24 * 60 * 60;
constexpr std::int64_t Now = 1'700'000'000;

// A greater age means an earlier endedAt, so Record(1, 50) ended 40 seconds before Record(2, 10).
HistoryRecord Record(int number, std::int64_t age, std::uint64_t bytes = 1000)
{
    HistoryRecord record;
    record.location = "r" + std::to_string(number);
    record.endedAt = Now - age;
    record.bytes = bytes;
    record.folderPath = "/f/";
    record.files = 1;
    return record;
}

std::vector<std::string> Beyond(const std::vector<HistoryRecord>& records, const HistoryLimits& limits = {})
{
    std::vector<std::string> locations;
    for (const HistoryRecord* record : RecordsBeyondLimits(records, Now, limits))
        locations.push_back(record->location);
    return locations;
}

// The bound: the newest 100 of the last 90 days, as many of the newest as take about
// 200 MB; the newest one always stays, however old or large.
TEST(HistoryLimits, NewestHundredOfNinetyDaysWithinTwoHundredMegabytes)
{
    // Ages run from 0 to 102 seconds, so r0 to r99 are the newest hundred and only the last three
    // lie beyond.
    std::vector<HistoryRecord> many;
    for (int i = 0; i < 103; ++i)
        many.push_back(Record(i, i));
    EXPECT_EQ(Beyond(many), (std::vector<std::string>{"r100", "r101", "r102"}));

    // A record of exactly 90 days stays; one second more puts it out.
    const std::vector<HistoryRecord> old = {Record(0, Day), Record(1, 90 * Day), Record(2, 90 * Day + 1)};
    EXPECT_EQ(Beyond(old), std::vector<std::string>{"r2"});

    // r0 and r1 make 190 MB and r2 would make 210. r3 goes as well, although its single byte would
    // fit beside the first two.
    const std::vector<HistoryRecord> large = {Record(0, 0, 150'000'000), Record(1, 1, 40'000'000),
                                              Record(2, 2, 20'000'000), Record(3, 3, 1)};
    EXPECT_EQ(Beyond(large), (std::vector<std::string>{"r2", "r3"})) << "the bytes counted from the newest";

    const std::vector<HistoryRecord> single = {Record(0, 400 * Day, 900'000'000)};
    EXPECT_TRUE(Beyond(single).empty()) << "the newest stays";
}

// Zurücknehmen takes back the newest record of the folder, and only an intact batch not
// yet taken back.
TEST(HistoryRecords, NewestOfTheFolderAndWhatMayBeTakenBack)
{
    // r3 is the newest of all but lies in another folder, so the answer for "/f/" has to skip it
    // and give r2.
    std::vector<HistoryRecord> records = {Record(1, 50), Record(2, 10), Record(3, 5)};
    records[2].folderPath = "/anders/";
    records[1].startedNs = 7;
    SortNewestFirst(records);
    ASSERT_EQ(records[0].location, "r3");
    ASSERT_NE(NewestRecordOf(records, "/f/"), nullptr);
    EXPECT_EQ(NewestRecordOf(records, "/f/")->location, "r2");
    EXPECT_EQ(NewestRecordOf(records, "/nirgends/"), nullptr);

    HistoryRecord record = Record(0, 0);
    EXPECT_TRUE(MayBeTakenBack(record));
    record.state = RunState::Undone;
    EXPECT_FALSE(MayBeTakenBack(record));
    record.state = RunState::Ended;
    record.kind = RunKind::Undo;
    EXPECT_FALSE(MayBeTakenBack(record)) << "Zurücknehmen does not redo";
    EXPECT_EQ(TakeBackKind(RunKind::Undo), RunKind::Batch);
}

}  // namespace
}  // namespace korvel
