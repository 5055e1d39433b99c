#pragma once

// The history records on the disk: the journals of ended runs beside those of runs under
// way, in the folder of RunJournalFolder(). Records are read by their headers for lists;
// a whole record only when its files are needed. Taking one back holds it locked (flock),
// as a run holds its journal, so two instances never take back the same record.

#include "engine/History.h"
#include "platform/RunJournalFiles.h"
#include "platform/RunJournalFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

// The records of the folder by their headers, newest first. Journals of runs under way
// or cut short are not among them.
std::vector<HistoryRecord> ReadHistory(const std::string& folder = RunJournalFolder());

// A whole record, read without holding it, for showing its files. Its checksum is
// checked.
DecodedRunJournal LoadRecord(const std::string& location);

// Whether the folder of a record is there, and is still the folder the record's run
// renamed in.
bool FolderOfRecordReached(const HistoryRecord& record);

// Removes the records beyond the bound (History.h) from the disk and from the list.
void PruneHistory(std::vector<HistoryRecord>& newestFirst, std::int64_t now, const HistoryLimits& limits = {});

// Removes a record unless another instance is taking it back right now (EWOULDBLOCK).
// 0 or an errno value.
int RemoveRecord(const std::string& location);

// Removes every record that no instance holds; returns how many could not be removed.
std::size_t RemoveAllRecords(const std::string& folder = RunJournalFolder());

// Moves a damaged record out of the way, as a damaged journal is; returns where it is
// now.
std::string SetRecordAside(const std::string& location);

// A record held for taking it back, locked for as long as the object lives.
class HeldRecord {
public:
    explicit HeldRecord(const std::string& location);
    ~HeldRecord();
    HeldRecord(const HeldRecord&) = delete;
    HeldRecord& operator=(const HeldRecord&) = delete;

    // 0; EWOULDBLOCK when another instance holds it; otherwise why it cannot be opened.
    int Error() const { return m_error; }

    // The whole record, its checksum checked.
    DecodedRunJournal Load() const;

    // The record's state as its file says now; Running when it cannot be read.
    RunState StateNow() const;

    // Marks the record as taken back, in place; when its run ended stays as it was. 0 or
    // an errno value.
    int MarkUndone();

private:
    int m_file = -1;
    int m_error = 0;
};

}  // namespace korvel
