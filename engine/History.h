#pragma once

// The history of renames: every batch and every undo that has ended keeps its journal as
// a record (RunJournal.h), so that it can be taken back later, also after the program
// was closed. This is what the program decides about the records; platform/ reads and
// writes them.
//
//   - Bound: the newest 100 records of the last 90 days, and of those only as many of
//     the newest as take about 200 MB together; the newest one is always kept. The rest
//     go at start.
//   - Zurücknehmen in the main window offers the newest record of the folder shown when
//     it is a batch not yet taken back and at least one of its files still bears its new
//     name (by identity).
//   - Taking a record back renames its files the other way, those still under the names
//     it gave them: a batch record back to the old names, an undo record to the new
//     names again. The run is itself a record, so it can be taken back too.

#include "engine/FileIdentity.h"
#include "engine/RunJournal.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// One record as its header tells it, for lists and decisions; the names of all its
// files are read only when they are needed.
struct HistoryRecord {
    std::string location;
    RunKind kind = RunKind::Batch;
    RunState state = RunState::Ended;
    std::int64_t endedAt = 0;  // seconds since the epoch
    std::string folderPath;
    FileIdentity folder;
    std::size_t files = 0;
    std::string firstOld;  // the first pair, as an example
    std::string firstNew;
    std::uint64_t bytes = 0;     // the size of the record file
    std::int64_t startedNs = 0;  // when the run's journal was made: orders runs of one second
    std::string damage;       // empty, or why its header cannot be read
};

struct HistoryLimits {
    std::size_t records = 100;
    std::int64_t seconds = 90LL * 24 * 60 * 60;
    std::uint64_t bytes = 200ULL * 1000 * 1000;
};

// Newest first; records of the same second by when their runs began.
void SortNewestFirst(std::vector<HistoryRecord>& records);

// The records beyond the bound, given newest first; damaged ones are not among them.
std::vector<const HistoryRecord*> RecordsBeyondLimits(const std::vector<HistoryRecord>& newestFirst, std::int64_t now,
                                                      const HistoryLimits& limits = {});

// The newest intact record of the folder, given newest first; null when there is none.
const HistoryRecord* NewestRecordOf(const std::vector<HistoryRecord>& newestFirst, std::string_view folderPath);

// A record that the main window's Zurücknehmen may take back: an intact batch record
// not yet taken back.
bool MayBeTakenBack(const HistoryRecord& record);

// The kind of the run that takes a record back: a batch is undone, an undo is done
// again.
inline RunKind TakeBackKind(RunKind recordKind)
{
    return recordKind == RunKind::Batch ? RunKind::Undo : RunKind::Batch;
}

// How many files of a record still bear the names its run gave them, by identity.
// `identitiesNow` are the identities of the entries under those names now, in the
// record's order (unknown where there is none).
std::size_t FilesStillUnderTheirNames(const UndoJournal& files, const std::vector<FileIdentity>& identitiesNow,
                                      IdentityRule rule);

}  // namespace korvel
