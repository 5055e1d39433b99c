/*
 * Finds recording dates on background threads and hands them to a delivery function. Names pass
 * from m_waiting or m_afterwards through m_underWay to m_delivered, all under m_lock, which is
 * released while a file is read and while a result is delivered. The visit number ties a result to
 * the list it was read for: SetFolder and ListReadAgain raise it, and Work drops a result whose
 * number is out of date. Dates are cached by file version, so asking for a name again need not
 * mean reading its file again.
 */
#include "filelist/RecordingDates.h"

#include "filelist/FileList.h"
#include "filelist/LocalDates.h"

#include <ctime>

#include <algorithm>

namespace korvel {

RecordingDate RecordingDateOf(const RecordedTime& time)
{
    RecordingDate date;
    date.nanoseconds = time.nanoseconds;
    if (time.clock == RecordedTime::Clock::Local) {
        date.clockSeconds = ClockSecondsOfFields(time.localFields);
        return date;
    }
    const auto seconds = static_cast<std::time_t>(time.utcSeconds);
    std::tm local{};
    // In a zone one hour ahead of UTC, utcSeconds 0 reads 01:00:00 and gives 3600. Where
    // localtime_r fails, the UTC count stands in.
    date.clockSeconds = localtime_r(&seconds, &local) != nullptr ? ClockSecondsOfFields(local) : time.utcSeconds;
    return date;
}

RecordingDateOrNone ReadRecordingDate(const std::string& path)
{
    const std::optional<RecordedTime> time = ReadRecordedTime(path);
    if (!time)
        return std::nullopt;
    return RecordingDateOf(*time);
}

std::size_t RecordingDateCache::VersionHash::operator()(const FileVersion& version) const
{
    std::size_t hash = std::hash<std::uint64_t>{}(version.inode);
    // Each part hashed here must also count when versions are compared, or equal versions could
    // get different hashes and not be found.
    for (const std::uint64_t part : {std::uint64_t(version.device), std::uint64_t(version.size),
                                     std::uint64_t(version.modifiedSeconds), std::uint64_t(version.modifiedNanoseconds)})
        hash = hash * 1000003u ^ std::hash<std::uint64_t>{}(part);
    return hash;
}

std::optional<RecordingDateOrNone> RecordingDateCache::Find(const FileVersion& version) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_dates.find(version);
    if (found == m_dates.end())
        return std::nullopt;
    // The return wraps the value in a second optional, so a stored "no date" still counts as
    // found.
    return found->second;
}

void RecordingDateCache::Store(const FileVersion& version, const RecordingDateOrNone& date)
{
    const std::lock_guard lock(m_lock);
    m_dates.insert_or_assign(version, date);
}

void RecordingDateCache::Clear()
{
    const std::lock_guard lock(m_lock);
    m_dates.clear();
}

RecordingDateReader::RecordingDateReader(DeliverFunction deliver, unsigned threadCount, ReadFunction read)
    : m_deliver(std::move(deliver)), m_read(std::move(read))
{
    threadCount = std::max(threadCount, 1u);
    m_threads.reserve(threadCount);
    for (unsigned i = 0; i < threadCount; ++i)
        m_threads.emplace_back([this] { Work(); });
}

RecordingDateReader::~RecordingDateReader()
{
    {
        // Set under the lock, so a thread between testing its condition and going to sleep cannot
        // miss the notification.
        const std::lock_guard lock(m_lock);
        m_stopping = true;
        m_waiting.clear();
    }
    m_workArrived.notify_all();
    // Joined only after the lock is released, because the threads need it to finish.
    for (std::thread& thread : m_threads)
        thread.join();
}

std::uint64_t RecordingDateReader::SetFolder(const std::string& folder)
{
    const std::lock_guard lock(m_lock);
    m_folder = folder;
    if (m_folder.empty() || m_folder.back() != '/')
        m_folder.push_back('/');
    ForgetVisit();
    m_cache.Clear();
    m_becameIdle.notify_all();
    // Raised under the same lock as ForgetVisit, so no reader sees the emptied sets together with
    // the old number.
    return ++m_visit;
}

// The reads of the old visit still under way are not delivered (their visit is over);
// names of the new one may be read alongside them.
void RecordingDateReader::ForgetVisit()
{
    m_waiting.clear();
    m_afterwards.clear();
    m_nextAfterwards = 0;
    m_delivered.clear();
    m_underWay.clear();
}

std::uint64_t RecordingDateReader::ListReadAgain()
{
    const std::lock_guard lock(m_lock);
    ForgetVisit();
    m_becameIdle.notify_all();
    return ++m_visit;
}

void RecordingDateReader::Request(const std::vector<std::string>& names)
{
    {
        const std::lock_guard lock(m_lock);
        m_waiting.clear();
        if (m_visit == 0)
            return;  // no folder yet
        std::unordered_set<std::string_view> asked;
        for (const std::string& name : names) {
            // Names already delivered are not left out: asking again delivers them again, from the
            // cache if the file is unchanged.
            if (asked.insert(name).second && !m_underWay.contains(name))
                m_waiting.push_back(name);
        }
        // An empty request can leave nothing to do, and then no reader would wake to report it.
        if (Idle())
            m_becameIdle.notify_all();
    }
    m_workArrived.notify_all();
}

void RecordingDateReader::ReadAfterwards(std::vector<std::string> names)
{
    {
        const std::lock_guard lock(m_lock);
        if (m_visit == 0)
            return;
        m_afterwards = std::move(names);
        m_nextAfterwards = 0;
        if (Idle())
            m_becameIdle.notify_all();
    }
    m_workArrived.notify_all();
}

void RecordingDateReader::Cancel()
{
    const std::lock_guard lock(m_lock);
    m_waiting.clear();
    m_afterwards.clear();
    m_nextAfterwards = 0;
    m_becameIdle.notify_all();
}

// The caller must hold m_lock. Names in m_afterwards count until the index has passed them, even
// if they were delivered meanwhile.
bool RecordingDateReader::Idle() const
{
    return m_waiting.empty() && m_underWay.empty() && m_nextAfterwards >= m_afterwards.size();
}

// Under the lock: the next name to read, a requested one first; false when none is left.
bool RecordingDateReader::NextName(std::string& name)
{
    if (!m_waiting.empty()) {
        name = std::move(m_waiting.front());
        m_waiting.pop_front();
        return true;
    }
    while (m_nextAfterwards < m_afterwards.size()) {
        // The index also passes skipped names, so each entry is looked at once and may be moved
        // from. With a, b, c here and b requested, one thread reads b, a, c.
        std::string& next = m_afterwards[m_nextAfterwards++];
        if (!m_delivered.contains(next) && !m_underWay.contains(next)) {
            name = std::move(next);
            return true;
        }
    }
    return false;
}

std::size_t RecordingDateReader::Waiting() const
{
    const std::lock_guard lock(m_lock);
    return m_waiting.size() + m_underWay.size();
}

bool RecordingDateReader::WaitUntilIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    return m_becameIdle.wait_for(lock, timeout, [this] { return Idle(); });
}

RecordingDateOrNone RecordingDateReader::DateOf(const std::string& path)
{
    // The version is taken before the read, so a file changed during the read is
    // stored under its old version and read again when next asked for.
    const std::optional<FileVersion> version = FileVersionOf(path);
    if (!version)
        return std::nullopt;
    if (std::optional<RecordingDateOrNone> known = m_cache.Find(*version))
        return *known;
    RecordingDateOrNone date = m_read(path);
    // A missing date is stored too, so a file without one is not read again while its version
    // stays the same.
    m_cache.Store(*version, date);
    return date;
}

void RecordingDateReader::Work()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_workArrived.wait(lock, [this] {
            return m_stopping || !m_waiting.empty() || m_nextAfterwards < m_afterwards.size();
        });
        if (m_stopping)
            return;
        RecordingDateResult result;
        if (!NextName(result.name)) {
            // What was left to read afterwards had been delivered already.
            if (Idle())
                m_becameIdle.notify_all();
            continue;
        }
        // Visit and folder are taken under one lock, since SetFolder may change both during the
        // read.
        result.visit = m_visit;
        const std::string path = m_folder + result.name;
        m_underWay.insert(result.name);
        lock.unlock();

        result.date = DateOf(path);
        lock.lock();
        const bool current = result.visit == m_visit;
        // m_lock is not recursive, so a delivery function that calls back into the reader needs it
        // released. The visit can still change before the call, which is why the receiver has to
        // compare the number too.
        lock.unlock();
        if (current)
            m_deliver(result);

        // Still under way while it is delivered, so a request for it meanwhile is
        // answered by this delivery instead of a second one.
        lock.lock();
        // After a change of visit the same name may be under way for the new one, and its mark
        // must stay. The erase comes before the move, which gives the name away.
        if (result.visit == m_visit) {
            m_underWay.erase(result.name);
            m_delivered.insert(std::move(result.name));
            if (Idle())
                m_becameIdle.notify_all();
        }
    }
}

}  // namespace korvel
