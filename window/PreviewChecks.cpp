#include "window/PreviewChecks.h"

#include "platform/CaseFolding.h"
#include "platform/FolderAccessLinux.h"
#include "platform/FolderNameIndex.h"

#include <exception>

namespace korvel {

PreviewChecks::PreviewChecks(QObject* parent) : QObject(parent), m_thread([this] { Work(); }) {}

PreviewChecks::~PreviewChecks()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_cancel = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void PreviewChecks::IndexFolder(const std::string& folder)
{
    {
        const std::lock_guard lock(m_mutex);
        m_folder = folder;
        ++m_folderWanted;
    }
    m_wake.notify_all();
}

void PreviewChecks::Check(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_job = std::move(job);
        if (m_running)
            m_cancel = true;
    }
    m_wake.notify_all();
}

void PreviewChecks::Stop()
{
    std::unique_lock lock(m_mutex);
    m_job.reset();
    if (!m_running)
        return;
    m_cancel = true;
    m_idle.wait(lock, [this] { return !m_running; });
}

void PreviewChecks::Work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_folderWanted != m_folderIndexed || m_job; });
        if (m_quit)
            break;
        if (m_folderWanted != m_folderIndexed) {
            BuildIndex(lock);
            continue;
        }
        const Job job = std::move(*m_job);
        m_job.reset();
        m_running = true;
        m_cancel = false;
        lock.unlock();
        std::shared_ptr<const CheckedNames> names;
        bool failed = false;
        try {
            names = Run(job);
        } catch (const std::exception&) {
            // Out of memory for the names of a huge batch: the preview goes without its
            // marks, and Umbenennen still runs its own tests.
            failed = true;
        }
        lock.lock();
        m_running = false;
        m_idle.notify_all();
        // A failed check is announced too, without names: the window must not wait for it.
        if (names || failed)
            QMetaObject::invokeMethod(
                this, [this, generation = job.generation, names] { emit checked(generation, names); },
                Qt::QueuedConnection);
    }
    // Freed here, on the thread that made it.
    m_index.reset();
}

// Checks wait for the index: a million names are read in a fraction of a second, and
// every check after it is spared a million lookups on the disk. A newer folder ends the
// read at once.
void PreviewChecks::BuildIndex(std::unique_lock<std::mutex>& lock)
{
    const std::uint64_t wanted = m_folderWanted;
    const std::string folder = m_folder;
    lock.unlock();
    std::unique_ptr<FolderNameIndex> index = std::make_unique<FolderNameIndex>(
        folder, [this, wanted] { return !m_quit && m_folderWanted == wanted; });
    std::swap(index, m_index);
    index.reset();
    lock.lock();
    m_indexFolder = folder;
    m_folderIndexed = wanted;
}

std::shared_ptr<const CheckedNames> PreviewChecks::Run(const Job& job)
{
    const StopAsked stop = [this] { return m_cancel.load(std::memory_order_relaxed); };
    // Compared as the batch compares them: names equal but for letter case are numbered
    // apart here too.
    const BatchNames names(job.settings, job.count, job.rows, FoldCaseFull, stop);
    if (m_cancel)
        return nullptr;
    std::unique_ptr<FolderAccessLinux> folder;
    EntryLookup* lookup = m_index.get();
    if (!m_index || !m_index->Complete()) {
        folder = std::make_unique<FolderAccessLinux>(m_indexFolder);
        lookup = folder.get();
    }
    auto checked = std::make_shared<CheckedNames>(CheckEveryName(names, *lookup, FoldCaseFull, stop));
    if (m_cancel)
        return nullptr;
    return checked;
}

}  // namespace korvel
