#include "filelist/RecordingDates.h"

#include "filelist/FileList.h"
#include "filelist/LocalDates.h"

#include <algorithm>

namespace korvel {

std::string RecordingDateText(const RecordedTime& time)
{
    if (time.clock == RecordedTime::Clock::Utc)
        return DateText(time.utcSeconds);
    return DateTextOfFields(time.localFields);
}

RecordingDate ReadRecordingDate(const std::string& path)
{
    const std::optional<RecordedTime> time = ReadRecordedTime(path);
    if (!time)
        return std::nullopt;
    std::string text = RecordingDateText(*time);
    if (text.empty())
        return std::nullopt;
    return text;
}

std::size_t RecordingDateCache::VersionHash::operator()(const FileVersion& version) const
{
    std::size_t hash = std::hash<std::uint64_t>{}(version.inode);
    for (const std::uint64_t part : {std::uint64_t(version.device), std::uint64_t(version.size),
                                     std::uint64_t(version.modifiedSeconds), std::uint64_t(version.modifiedNanoseconds)})
        hash = hash * 1000003u ^ std::hash<std::uint64_t>{}(part);
    return hash;
}

std::optional<RecordingDate> RecordingDateCache::Find(const FileVersion& version) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_dates.find(version);
    if (found == m_dates.end())
        return std::nullopt;
    return found->second;
}

void RecordingDateCache::Store(const FileVersion& version, const RecordingDate& date)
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
        const std::lock_guard lock(m_lock);
        m_stopping = true;
        m_waiting.clear();
    }
    m_workArrived.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

std::uint64_t RecordingDateReader::SetFolder(const std::string& folder)
{
    const std::lock_guard lock(m_lock);
    m_folder = folder;
    if (m_folder.empty() || m_folder.back() != '/')
        m_folder.push_back('/');
    m_waiting.clear();
    // The reads of the old visit still under way are not delivered (their visit is
    // over); names of the new one may be read alongside them.
    m_underWay.clear();
    m_cache.Clear();
    m_becameIdle.notify_all();
    return ++m_visit;
}

std::uint64_t RecordingDateReader::ListReadAgain()
{
    const std::lock_guard lock(m_lock);
    m_waiting.clear();
    m_underWay.clear();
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
            if (asked.insert(name).second && !m_underWay.contains(name))
                m_waiting.push_back(name);
        }
        if (m_waiting.empty())
            m_becameIdle.notify_all();
    }
    m_workArrived.notify_all();
}

void RecordingDateReader::Cancel()
{
    const std::lock_guard lock(m_lock);
    m_waiting.clear();
    m_becameIdle.notify_all();
}

std::size_t RecordingDateReader::Waiting() const
{
    const std::lock_guard lock(m_lock);
    return m_waiting.size() + m_underWay.size();
}

bool RecordingDateReader::WaitUntilIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    return m_becameIdle.wait_for(lock, timeout, [this] { return m_waiting.empty() && m_underWay.empty(); });
}

RecordingDate RecordingDateReader::DateOf(const std::string& path)
{
    // The version is taken before the read, so a file changed during the read is
    // stored under its old version and read again when next asked for.
    const std::optional<FileVersion> version = FileVersionOf(path);
    if (!version)
        return std::nullopt;
    if (std::optional<RecordingDate> known = m_cache.Find(*version))
        return *known;
    RecordingDate date = m_read(path);
    m_cache.Store(*version, date);
    return date;
}

void RecordingDateReader::Work()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_workArrived.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping)
            return;
        RecordingDateResult result;
        result.name = std::move(m_waiting.front());
        m_waiting.pop_front();
        result.visit = m_visit;
        const std::string path = m_folder + result.name;
        m_underWay.insert(result.name);
        lock.unlock();

        result.date = DateOf(path);
        lock.lock();
        const bool current = result.visit == m_visit;
        lock.unlock();
        if (current)
            m_deliver(result);

        // Still under way while it is delivered, so a request for it meanwhile is
        // answered by this delivery instead of a second one.
        lock.lock();
        if (result.visit == m_visit) {
            m_underWay.erase(result.name);
            if (m_waiting.empty() && m_underWay.empty())
                m_becameIdle.notify_all();
        }
    }
}

}  // namespace korvel
