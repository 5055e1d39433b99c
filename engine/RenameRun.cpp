/*
 * Moves the files of a journal in two passes, first from the starting to the temporary name, then
 * from there to the wanted name, a slice at a time so that a caller can show progress or cancel in
 * between. m_places records where each file is now, and later steps, reports and the way back
 * after a cancel rely on it alone. The folder is synced at the end of each pass. Once a run has
 * finished, SettleJournal brings the journal file into line with what happened.
 */
#include "engine/RenameRun.h"

#include "engine/RenameBatch.h"

#include <algorithm>
#include <cerrno>

namespace korvel {

// The direction merely decides which list is the start and which the goal. The shortest list sets
// the count, so a journal with lists of unequal length is not read past an end. Both passes count
// towards the total: three entries make six.
RenameRun::RenameRun(const UndoJournal& journal, RunDirection direction, FolderAccess& folder, RunOptions options)
    : m_journal(journal),
      m_starts(direction == RunDirection::ToNewNames ? &journal.oldNames : &journal.newNames),
      m_wanted(direction == RunDirection::ToNewNames ? &journal.newNames : &journal.oldNames),
      m_folder(folder),
      m_options(options),
      m_count(std::min({journal.oldNames.size(), journal.newNames.size(), journal.tempNames.size()})),
      m_places(m_count, Place::Start),
      m_errors(m_count, 0),
      m_returnErrors(m_count, 0),
      m_total(2 * m_count)
{
    // Nothing will move, so the run is over at once and no sync is made.
    if (m_count == 0)
        m_phase = Phase::Finished;
}

// Handles up to `renames` entries and may cross from one pass into the next: with three entries
// Advance(4) makes three first steps, syncs, and makes one second step. Entries that a step skips
// or fails on count too, so that m_done reaches m_total.
void RenameRun::Advance(std::size_t renames)
{
    const std::size_t limit = m_done + renames;
    while (m_phase != Phase::Finished && m_done < limit) {
        if (m_next == m_count) {
            EndPhase();
            continue;
        }
        const std::size_t i = m_next++;
        switch (m_phase) {
        case Phase::FirstStep: FirstStep(i); break;
        case Phase::SecondStep: SecondStep(i); break;
        case Phase::WayBack:
            // Not counted, because Cancel left files at their starting name out of the total.
            if (!WayBack(i))
                continue;
            break;
        case Phase::Finished: break;
        }
        ++m_done;
    }
    // A slice that ends with the last rename of a step syncs at once, so a finished
    // run never waits for one more call.
    if (m_phase != Phase::Finished && m_next == m_count)
        EndPhase();
}

void RenameRun::RunToEnd()
{
    while (!Finished())
        Advance(m_total);
}

void RenameRun::EndPhase()
{
    const int error = m_folder.Sync();
    // Keeps the first error; a later sync that succeeds does not clear it.
    if (m_syncError == 0)
        m_syncError = error;
    m_next = 0;
    m_phase = m_phase == Phase::FirstStep ? Phase::SecondStep : Phase::Finished;
}

// `error` has a meaning only when the result is false. On a match it still holds OtherFileThere,
// which FirstStep overwrites with the result of its rename.
bool RenameRun::StillTheRecordedFile(std::size_t i, int& error)
{
    // Without one identity per entry there is nothing to compare, and the file is accepted by its
    // name.
    if (m_journal.identities.size() != m_count)
        return true;
    FileIdentity now;
    error = m_folder.IdentityOf(Start(i), now);
    if (error != 0)
        return false;
    // Another file under the name: the file the journal means is not there.
    error = OtherFileThere;
    return SameFile(m_journal.identities[i], now, m_options.rule);
}

void RenameRun::FirstStep(std::size_t i)
{
    int error = 0;
    if (m_options.checkIdentity && !StillTheRecordedFile(i, error)) {
        // The file keeps Place::Start, which makes the second step pass over it.
        m_errors[i] = error;
        return;
    }
    error = m_folder.RenameNoReplace(Start(i), Temporary(i));
    if (error == 0)
        m_places[i] = Place::Temporary;
    else
        m_errors[i] = error;
}

// The starting name was freed by the file's own first step, and no wanted name of a
// batch can be an entry that existed at the test, so only someone outside the program
// can have taken it meanwhile. Then the file stays under its temporary name.
void RenameRun::SecondStep(std::size_t i)
{
    if (m_places[i] != Place::Temporary)
        return;
    const int error = m_folder.RenameNoReplace(Temporary(i), Wanted(i));
    if (error == 0) {
        m_places[i] = Place::Wanted;
        return;
    }
    // Kept even when the return succeeds, as the report needs the reason the wanted name was
    // refused. A return error of 0 tells that the file is back.
    m_errors[i] = error;
    m_returnErrors[i] = m_folder.RenameNoReplace(Temporary(i), Start(i));
    if (m_returnErrors[i] == 0)
        m_places[i] = Place::Start;
}

// False for a file that never left its starting name: no rename is made for it.
bool RenameRun::WayBack(std::size_t i)
{
    if (m_places[i] == Place::Start)
        return false;
    const int error = m_folder.RenameNoReplace(NameNow(i), Start(i));
    // Replaces the error of an earlier failed return, so a file that was stuck but comes back on
    // this attempt counts as returned.
    m_returnErrors[i] = error;
    if (error == 0)
        m_places[i] = Place::Start;
    return true;
}

void RenameRun::Cancel()
{
    if (m_phase == Phase::Finished || m_phase == Phase::WayBack)
        return;
    m_cancelled = true;
    m_phase = Phase::WayBack;
    m_next = 0;
    // The new total is what has been done plus one rename for each file away from its start.
    // Cancelled after four successful first steps of ten entries, it drops from 20 to 8.
    m_total = m_done + static_cast<std::size_t>(
                           std::count_if(m_places.begin(), m_places.end(), [](Place p) { return p != Place::Start; }));
    // With no file to bring back the run finishes here, without another call of Advance.
    if (m_total == m_done)
        EndPhase();
}

const std::string& RenameRun::NameNow(std::size_t entry) const
{
    switch (m_places[entry]) {
    case Place::Temporary: return Temporary(entry);
    case Place::Wanted: return Wanted(entry);
    case Place::Start: break;
    }
    return Start(entry);
}

std::vector<std::size_t> RenameRun::Arrived() const
{
    std::vector<std::size_t> arrived;
    for (std::size_t i = 0; i < m_count; ++i)
        if (m_places[i] == Place::Wanted)
            arrived.push_back(i);
    return arrived;
}

std::vector<std::size_t> RenameRun::UnderTemporaryNames() const
{
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i < m_count; ++i)
        if (m_places[i] == Place::Temporary)
            entries.push_back(i);
    return entries;
}

// Meant for a finished run: before that, entries still waiting for their turn would be listed too.
std::vector<UnmovedFile> RenameRun::Unmoved() const
{
    std::vector<UnmovedFile> unmoved;
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_cancelled) {
            // After a cancel the goal is the starting name, so it is given as the wanted name, and
            // the return error stands for both reasons.
            if (m_places[i] != Place::Start)
                unmoved.push_back({i, Start(i), Start(i), NameNow(i), m_returnErrors[i], m_returnErrors[i]});
            continue;
        }
        if (m_places[i] != Place::Wanted)
            unmoved.push_back({i, Start(i), Wanted(i), NameNow(i), m_errors[i], m_returnErrors[i]});
    }
    return unmoved;
}

// After a failed sync the journal file is left as it is, since the renames may not have reached
// the disk. `journal` must have the entries of the run in the same order, because the run's
// indices are applied to it.
int SettleJournal(JournalFile& file, const RunJournalView& journal, const RenameRun& run, std::int64_t endedAt)
{
    if (run.SyncError() != 0)
        return run.SyncError();
    const std::vector<std::size_t> moved = run.Arrived();
    const std::vector<std::size_t> stuck = run.UnderTemporaryNames();
    const auto part = [&](const std::vector<std::size_t>& entries) {
        return JournalOfEntries(journal.files, entries);
    };
    if (stuck.empty()) {
        if (moved.empty())
            return file.Remove();
        // Reduced before it is marked as ended: of five entries with four arrived, four are kept.
        // When reducing fails, the file is not marked.
        if (moved.size() != journal.files.Size())
            if (const int error = file.Reduce({journal.kind, journal.folderPath, part(moved)}); error != 0)
                return error;
        return file.End(endedAt);
    }
    // Files stuck under temporary names keep this journal to themselves. The arrived ones are
    // first recorded apart, as an ended run.
    if (!moved.empty())
        file.WriteRecord({journal.kind, journal.folderPath, part(moved), RunState::Ended, endedAt});
    return file.Reduce({journal.kind, journal.folderPath, part(stuck)});
}

}  // namespace korvel
