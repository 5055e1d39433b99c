/*
 * Lists, loads, prunes, removes and marks the journals that runs leave in a folder. ReadHistory
 * decodes just the head of each journal and hands out records whose location the other functions
 * take to reach the file again. By then the list may be out of date, so RemoveRecord and
 * HeldRecord take an exclusive flock on the file and decode its header anew before they rely on
 * its state. HeldRecord keeps that lock for its lifetime, so loading, asking for the state and
 * marking as undone belong on one object.
 */
#include "platform/HistoryFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

constexpr std::string_view JournalSuffix = ".journal";

// A folder that cannot be opened gives an empty list, the same as one without journals. A file
// named just ".journal" is passed over, and so is "x.journal.damaged" from SetRecordAside, which
// no longer ends in the suffix.
std::vector<std::string> JournalNames(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() > JournalSuffix.size() && name.ends_with(JournalSuffix))
            names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

// A regular file opened for reading, never through a symbolic link; -1 otherwise.
int OpenRegular(const std::string& path, int flags, struct stat& status)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the name belongs to a FIFO; fstat
    // then turns such an entry away.
    const int file = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (file < 0)
        return -1;
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(file);
        // Set after close, which may change errno itself; RemoveRecord and HeldRecord pass this
        // value on.
        errno = EINVAL;
        return -1;
    }
    return file;
}

// The journal's name holds when it was made: run-<pid>-<seconds>-<nanoseconds>-<n>. The
// file's own times change when a record is marked as taken back.
std::int64_t StartedNs(const std::string& name, const struct stat& status)
{
    long long pid = 0;
    long long seconds = 0;
    long long nanoseconds = 0;
    // For example, run-4711-1700000000-25-1.journal gives 1700000000000000025. A name that does
    // not yield all three numbers falls back to the modification time.
    if (std::sscanf(name.c_str(), "run-%lld-%lld-%lld-", &pid, &seconds, &nanoseconds) == 3)
        return seconds * 1'000'000'000LL + nanoseconds;
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000LL + status.st_mtim.tv_nsec;
}

// Reading by offset leaves the file position alone, so a held descriptor can be read again from
// the start. A file that has become shorter than size ends in a read of 0 bytes and counts as a
// failure, not as a short result.
bool ReadAll(int file, std::size_t size, std::string& bytes)
{
    bytes.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(file, bytes.data() + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::vector<HistoryRecord> ReadHistory(const std::string& folder)
{
    std::vector<HistoryRecord> records;
    if (folder.empty())
        return records;
    for (const std::string& name : JournalNames(folder)) {
        const std::string path = folder + "/" + name;
        struct stat status {};
        const int file = OpenRegular(path, O_RDONLY, status);
        if (file < 0)
            continue;
        const std::string head = ReadHead(file);
        close(file);
        // The second argument tells the decoder whether head already reaches the end of the file,
        // as measured when it was opened.
        const RunJournalHeader header =
            DecodeRunJournalHeader(head, head.size() >= static_cast<std::size_t>(status.st_size));
        if (header.error.empty() && header.state == RunState::Running)
            continue;  // a run under way, or one the recovery sees to
        HistoryRecord record;
        record.location = path;
        record.damage = header.error;
        record.kind = header.kind;
        record.state = header.state;
        record.endedAt = header.endedAt;
        record.folderPath = header.folderPath;
        record.folder = header.folder;
        record.files = header.files;
        record.firstOld = header.firstOld;
        record.firstNew = header.firstNew;
        record.bytes = static_cast<std::uint64_t>(status.st_size);
        record.startedNs = StartedNs(name, status);
        // A header that cannot be read is the recovery's to set aside at the next start.
        if (record.damage.empty())
            records.push_back(std::move(record));
    }
    SortNewestFirst(records);
    return records;
}

DecodedRunJournal LoadRecord(const std::string& location)
{
    DecodedRunJournal decoded;
    struct stat status {};
    const int file = OpenRegular(location, O_RDONLY, status);
    std::string bytes;
    const bool read = file >= 0 && ReadAll(file, static_cast<std::size_t>(status.st_size), bytes);
    if (file >= 0)
        close(file);
    if (!read) {
        decoded.error = "nicht lesbar";
        return decoded;
    }
    return DecodeRunJournal(bytes);
}

bool FolderOfRecordReached(const HistoryRecord& record)
{
    struct stat status {};
    if (stat(record.folderPath.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    // Another folder made since under the same path has a different inode, so the path alone is
    // not enough.
    return static_cast<std::uint64_t>(status.st_ino) == record.folder.inode;
}

void PruneHistory(std::vector<HistoryRecord>& newestFirst, std::int64_t now, const HistoryLimits& limits)
{
    // The loop works on pointers to records, so nothing is erased from the list until it is over.
    // A record whose file could not be removed stays listed.
    std::vector<std::string> removed;
    for (const HistoryRecord* record : RecordsBeyondLimits(newestFirst, now, limits))
        if (RemoveRecord(record->location) == 0)
            removed.push_back(record->location);
    std::erase_if(newestFirst, [&](const HistoryRecord& record) {
        return std::find(removed.begin(), removed.end(), record.location) != removed.end();
    });
}

int RemoveRecord(const std::string& location)
{
    struct stat status {};
    const int file = OpenRegular(location, O_RDONLY, status);
    if (file < 0)
        return errno;
    // Does not wait: a record held elsewhere, even by a HeldRecord of this process, is refused
    // with EWOULDBLOCK, because each open has a lock of its own.
    int error = flock(file, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    // Only a record goes: a journal whose run went on meanwhile stays.
    if (error == 0) {
        // Read under the lock, as the state may have changed since the record was listed. An
        // undecodable header does not prevent the removal.
        const RunJournalHeader header = DecodeRunJournalHeader(ReadHead(file), true);
        if (header.error.empty() && header.state == RunState::Running)
            error = EBUSY;
    }
    if (error == 0)
        error = unlink(location.c_str()) == 0 ? 0 : errno;
    close(file);
    return error;
}

std::size_t RemoveAllRecords(const std::string& folder)
{
    std::size_t kept = 0;
    for (const HistoryRecord& record : ReadHistory(folder))
        if (RemoveRecord(record.location) != 0)
            ++kept;
    // Counts failed removals among the listed records; journals that ReadHistory leaves out,
    // running or damaged, are neither removed nor counted.
    return kept;
}

std::string SetRecordAside(const std::string& location)
{
    for (int n = 1; n < 100; ++n) {
        std::string aside = location;
        if (n > 1)
            aside.append(".").append(std::to_string(n));
        aside.append(".damaged");
        // link fails with EEXIST on a taken name where rename would replace it, so earlier damaged
        // files survive. For x.journal the names tried are x.journal.damaged, x.journal.2.damaged
        // and so on up to 99.
        if (link(location.c_str(), aside.c_str()) == 0) {
            unlink(location.c_str());
            return aside;
        }
        if (errno != EEXIST)
            break;
    }
    return location;
}

HeldRecord::HeldRecord(const std::string& location)
{
    struct stat status {};
    // Opened for writing too, since MarkUndone writes through this same descriptor.
    m_file = OpenRegular(location, O_RDWR, status);
    if (m_file < 0) {
        m_error = errno;
        return;
    }
    if (flock(m_file, LOCK_EX | LOCK_NB) != 0) {
        m_error = errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
        close(m_file);
        m_file = -1;
    }
}

HeldRecord::~HeldRecord()
{
    // The lock goes with the descriptor.
    if (m_file >= 0)
        close(m_file);
}

DecodedRunJournal HeldRecord::Load() const
{
    DecodedRunJournal decoded;
    struct stat status {};
    std::string bytes;
    if (m_file < 0 || fstat(m_file, &status) != 0 || !ReadAll(m_file, static_cast<std::size_t>(status.st_size), bytes)) {
        decoded.error = "nicht lesbar";
        return decoded;
    }
    return DecodeRunJournal(bytes);
}

RunState HeldRecord::StateNow() const
{
    if (m_file < 0)
        return RunState::Running;
    const RunJournalHeader header = DecodeRunJournalHeader(ReadHead(m_file), true);
    // Running also stands for a state that cannot be told, be it for want of the lock or of a
    // readable header, so a caller must not take it as proof of a run under way.
    return header.error.empty() ? header.state : RunState::Running;
}

int HeldRecord::MarkUndone()
{
    if (m_file < 0)
        return EBADF;
    // Decoded first so that the time the run ended is written back unchanged beside the new state.
    const RunJournalHeader header = DecodeRunJournalHeader(ReadHead(m_file), true);
    if (!header.error.empty())
        return EINVAL;
    // Not synced: other instances read the mark from the page cache at once, and a mark
    // lost to a power cut costs nothing but a second look, which finds the files no
    // longer under the record's names and moves none of them.
    return WriteRunState(m_file, RunState::Undone, header.endedAt, false);
}

}  // namespace korvel
