#pragma once

// The two rename steps of a batch or of its undo, carried out a slice at a time, so a
// caller can run them from a worker thread, show how far they are and turn them back.
//
//   RenameRun run(journal, RunDirection::ToNewNames, folder);
//   while (!run.Finished())
//       run.Advance(500);         // or run.Cancel() between two slices
//   run.Arrived(), run.Unmoved(), run.SyncError()
//
// First step: every file from its starting name to its temporary name. Second step:
// every temporary name to the wanted name; a file whose second rename fails goes back
// to its starting name at once. The folder is synced after each step. Nothing is ever
// replaced. A run is not thread-safe: one thread at a time calls it.
//
// Cancel turns a run around: from then on every file that has left its starting name
// goes back to it through the same never-replacing rename, and the folder is synced
// once more. The journal on disk needs no change for this: it names every place a file
// of the run can have at any moment, old, temporary and new name.

#include "engine/FileIdentity.h"
#include "engine/FolderAccess.h"
#include "engine/RunJournal.h"
#include "engine/UndoJournal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

enum class RunDirection {
    ToNewNames,  // a batch: old names to new names
    ToOldNames,  // its undo: new names back to old names
};

struct RunOptions {
    // A file leaves its starting name only while the entry there is still the file the
    // journal recorded; otherwise it counts as gone (ENOENT), like a file renamed by
    // someone else. The undo asks for this: the folder may have changed since the batch.
    bool checkIdentity = false;
    IdentityRule rule = IdentityRule::Exact;
};

class RenameRun {
public:
    enum class Place : std::uint8_t { Start, Temporary, Wanted };

    // The journal must outlive the run.
    RenameRun(const UndoJournal& journal, RunDirection direction, FolderAccess& folder, RunOptions options = {});

    // Renames done and to be done, for a progress display; Cancel changes the total.
    std::size_t Done() const { return m_done; }
    std::size_t Total() const { return m_total; }
    bool Finished() const { return m_phase == Phase::Finished; }
    bool Cancelled() const { return m_cancelled; }

    // Carries out at most `renames` more renames (the way back of a failed second
    // rename counts with it); the folder is synced when a step ends.
    void Advance(std::size_t renames);
    void RunToEnd();

    // From now on, gives every file that has left its starting name that name back.
    void Cancel();

    // Entries under their wanted names, in journal order. After a cancel, those that
    // could not go back.
    std::vector<std::size_t> Arrived() const;

    // Entries not under their wanted names, in journal order. After a cancel: the files
    // that are not back under their starting names, with that name as the wanted one.
    std::vector<UnmovedFile> Unmoved() const;

    // Entries under their temporary names: where a run that has finished left a file
    // whose way back failed too.
    std::vector<std::size_t> UnderTemporaryNames() const;

    Place PlaceOf(std::size_t entry) const { return m_places[entry]; }
    const std::string& NameNow(std::size_t entry) const;

    // 0, or the errno of the first sync of the folder that failed: the renames may
    // then not be on the disk, and the journal must stay.
    int SyncError() const { return m_syncError; }

private:
    enum class Phase : std::uint8_t { FirstStep, SecondStep, WayBack, Finished };

    void FirstStep(std::size_t i);
    void SecondStep(std::size_t i);
    bool WayBack(std::size_t i);
    void EndPhase();
    bool StillTheRecordedFile(std::size_t i, int& error);

    const std::string& Start(std::size_t i) const { return (*m_starts)[i]; }
    const std::string& Wanted(std::size_t i) const { return (*m_wanted)[i]; }
    const std::string& Temporary(std::size_t i) const { return m_journal.tempNames[i]; }

    const UndoJournal& m_journal;
    const std::vector<std::string>* m_starts;
    const std::vector<std::string>* m_wanted;
    FolderAccess& m_folder;
    RunOptions m_options;
    std::size_t m_count;

    std::vector<Place> m_places;
    std::vector<int> m_errors;        // the failed rename towards the wanted name
    std::vector<int> m_returnErrors;  // the failed way back
    Phase m_phase = Phase::FirstStep;
    std::size_t m_next = 0;
    std::size_t m_done = 0;
    std::size_t m_total = 0;
    bool m_cancelled = false;
    int m_syncError = 0;
};

// The journal of a run that has finished. Where every file bears a name of the user's
// (its old or its new one), the journal becomes the run's history record of the files
// that moved, in place when all of them moved, and is removed when none did. Files left
// under temporary names keep the journal, reduced to them, so that the next start sets
// them right; the files that moved then get a record of their own. A folder that could
// not be synced keeps the whole journal, since the renames may not be on the disk.
// `endedAt`: seconds since the epoch. 0 or an errno value.
int SettleJournal(JournalFile& file, const RunJournalView& journal, const RenameRun& run, std::int64_t endedAt);

}  // namespace korvel
