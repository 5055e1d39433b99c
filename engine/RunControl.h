#pragma once

// The line between a batch or an undo that runs on a worker thread and the window that
// shows how far it is and may ask it to stop. The worker drives the run and publishes
// its progress; the window reads the progress whenever it likes and may ask for a
// cancel at any moment. Both sides may use one RunControl at the same time.

#include "engine/RenameRun.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace korvel {

struct RunProgress {
    enum class Stage : std::uint8_t {
        Preparing,  // checking the names, writing the journal: nothing has moved yet
        Renaming,   // the two steps
        GoingBack,  // cancelled: the files that moved go back to their starting names
        ReadingDates,  // before the question: the recording dates of the selected files
    };
    Stage stage = Stage::Preparing;
    // Counted in files. While renaming, a file counts half after its first step and
    // whole after its second; going back, one file is one rename.
    std::size_t done = 0;
    std::size_t total = 0;

    bool operator==(const RunProgress&) const = default;
};

class RunControl {
public:
    // Any thread.
    void RequestCancel() { m_cancelRequested.store(true, std::memory_order_relaxed); }
    bool CancelRequested() const { return m_cancelRequested.load(std::memory_order_relaxed); }

    void Publish(const RunProgress& progress)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_progress = progress;
    }

    RunProgress Progress() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_progress;
    }

private:
    std::atomic<bool> m_cancelRequested{false};
    mutable std::mutex m_mutex;
    RunProgress m_progress;
};

// Carries the run out to its end one rename at a time, publishing the progress after
// each. A cancel asked for meanwhile turns the run back before its next rename, so it
// always lands between two renames; one asked for once the run has finished changes
// nothing.
void DriveRun(RenameRun& run, RunControl& control);

}  // namespace korvel
