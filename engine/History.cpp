/*
 * Decides which records of the history to drop, which one to offer for a folder and how much of a
 * run can still be taken back. SortNewestFirst has to run first: the two walks below rely on its
 * order. They return pointers into the caller's vector, which must stay unchanged while those are
 * in use.
 */
#include "engine/History.h"

#include <algorithm>

namespace korvel {

void SortNewestFirst(std::vector<HistoryRecord>& records)
{
    std::sort(records.begin(), records.end(), [](const HistoryRecord& a, const HistoryRecord& b) {
        if (a.endedAt != b.endedAt)
            return a.endedAt > b.endedAt;
        // Location settles equal times, as std::sort keeps no order among ties.
        return a.startedNs != b.startedNs ? a.startedNs > b.startedNs : a.location > b.location;
    });
}

std::vector<const HistoryRecord*> RecordsBeyondLimits(const std::vector<HistoryRecord>& newestFirst, std::int64_t now,
                                                      const HistoryLimits& limits)
{
    std::vector<const HistoryRecord*> beyond;
    std::size_t kept = 0;
    std::uint64_t bytes = 0;
    for (const HistoryRecord& record : newestFirst) {
        if (!record.damage.empty())
            continue;
        // Dropped records count too: with a limit of 200, sizes 150, 100 and 10 sum to 150, 250
        // and 260, so the last two go.
        bytes += record.bytes;
        const bool newest = kept == 0;
        const bool within = kept < limits.records && now - record.endedAt <= limits.seconds && bytes <= limits.bytes;
        if (newest || within)
            ++kept;
        else
            beyond.push_back(&record);
    }
    return beyond;
}

const HistoryRecord* NewestRecordOf(const std::vector<HistoryRecord>& newestFirst, std::string_view folderPath)
{
    for (const HistoryRecord& record : newestFirst)
        if (record.damage.empty() && record.folderPath == folderPath)
            return &record;
    return nullptr;
}

bool MayBeTakenBack(const HistoryRecord& record)
{
    return record.damage.empty() && record.kind == RunKind::Batch && record.state == RunState::Ended &&
           record.files > 0;
}

std::size_t FilesStillUnderTheirNames(const UndoJournal& files, const std::vector<FileIdentity>& identitiesNow,
                                      IdentityRule rule)
{
    std::size_t count = 0;
    // The shortest list bounds the loop, so none is read past its end.
    const std::size_t n = std::min({files.identities.size(), identitiesNow.size(), files.Size()});
    for (std::size_t i = 0; i < n; ++i)
        if (SameFile(files.identities[i], identitiesNow[i], rule))
            ++count;
    return count;
}

}  // namespace korvel
