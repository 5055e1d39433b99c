#pragma once

#include "engine/UndoJournal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

// What a batch or an undo writes before its first rename, so that a run cut short by
// a crash, a kill or a power cut can be set right at the next start: the folder and,
// per file, its old, temporary and new name and its identity. At every moment of the
// run each file bears one of its three names.
enum class RunKind : std::uint8_t {
    Batch = 1,  // old names to new names
    Undo = 2,   // new names back to old names
};

// A journal is written before the first rename of its run. When the run has ended it
// stays as the run's history record: its state then says so, and when; a batch record
// that has been taken back says that too.
enum class RunState : std::uint8_t {
    Running = 0,  // the run is under way, or was cut short
    Ended = 1,    // a history record
    Undone = 2,   // a history record whose files were taken back since
};

struct RunJournal {
    RunKind kind = RunKind::Batch;
    std::string folderPath;  // bytes, as the program opened it
    UndoJournal files;       // names, identities, and the folder's identity
    RunState state = RunState::Running;
    std::int64_t endedAt = 0;  // seconds since the epoch, once the run has ended
};

// A journal as it is written: the names stay where the batch keeps them, since a copy
// of a hundred thousand of them would cost as much as writing them.
struct RunJournalView {
    RunKind kind;
    const std::string& folderPath;
    const UndoJournal& files;
    RunState state = RunState::Running;
    std::int64_t endedAt = 0;

    RunJournalView(RunKind kind, const std::string& folderPath, const UndoJournal& files,
                   RunState state = RunState::Running, std::int64_t endedAt = 0)
        : kind(kind), folderPath(folderPath), files(files), state(state), endedAt(endedAt)
    {
    }
    RunJournalView(const RunJournal& journal)
        : RunJournalView(journal.kind, journal.folderPath, journal.files, journal.state, journal.endedAt)
    {
    }
};

// The journal of the run under way. The program's keeps it as a file in the user's
// state folder; tests pass fakes.
class JournalFile {
public:
    virtual ~JournalFile() = default;

    // Writes the journal so that it is complete on the disk or not there at all, and
    // holds it locked, so that another instance of the program leaves it alone, until
    // Remove or the end of the object. 0 or an errno value.
    virtual int Write(const RunJournalView& journal) = 0;

    // Removes the journal once its run has ended and the folder is synced.
    virtual int Remove() = 0;

    // Replaces the journal by one of fewer files, so that the whole old or the whole new
    // one is on the disk at every moment, and keeps it locked. 0 or an errno value; on
    // failure the old journal stays.
    virtual int Reduce(const RunJournalView& remaining) = 0;

    // The run has ended: the journal becomes its history record, in place, and is
    // unlocked. 0 or an errno value.
    virtual int End(std::int64_t endedAt) = 0;

    // Writes a history record of its own beside the journal, for the files of a run
    // that ended while others of it still need the journal. 0 or an errno value.
    virtual int WriteRecord(const RunJournalView& record) = 0;

    // Where the run's history record lies once End or WriteRecord has made it; empty
    // before.
    virtual std::string RecordLocation() const = 0;

    // Where it is kept, for messages.
    virtual std::string Location() const = 0;
};

// A journal that a run cut short has left behind.
struct LeftoverJournal {
    std::string location;
    std::string damage;      // empty, or why its bytes make no journal (cut short, wrong checksum, ...)
    std::string unreadable;  // empty, or why it could not be opened (no permission, not a regular file, ...)
    RunJournal journal;
};

// The journals left behind, each claimed (locked) for the caller; a journal whose run
// is still going on in another instance of the program is never among them. One that
// cannot be opened is returned unclaimed, with the reason, so that it can be named.
class LeftoverJournals {
public:
    virtual ~LeftoverJournals() = default;
    virtual std::vector<LeftoverJournal> Claim() = 0;
    virtual int Remove(const LeftoverJournal& journal) = 0;
    // Moves a damaged journal out of the way, where it is kept for a person to look at;
    // returns where it is now.
    virtual std::string SetAside(const LeftoverJournal& journal) = 0;
    // Replaces the journal by one of the files still to be set right, so that it is
    // either the whole old journal or the whole new one on the disk, whatever happens
    // meanwhile, and keeps it claimed. 0 or an errno value; on failure the old journal
    // stays.
    virtual int Reduce(LeftoverJournal& journal, const RunJournalView& remaining) = 0;
};

}  // namespace korvel
