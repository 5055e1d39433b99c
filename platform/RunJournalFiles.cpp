#include "platform/RunJournalFiles.h"

#include "platform/FolderAccessLinux.h"
#include "platform/RunJournalFormat.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

constexpr std::string_view JournalSuffix = ".journal";
constexpr std::string_view UnfinishedSuffix = ".unfinished";
constexpr std::string_view DamagedSuffix = ".damaged";

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// mkdir -p, the folders made only for the user.
int MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

int WriteAll(int file, const std::string& bytes)
{
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t got = write(file, bytes.data() + written, bytes.size() - written);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO;
        written += static_cast<std::size_t>(got);
    }
    return 0;
}

int SyncFolder(const std::string& folder)
{
    const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return errno;
    const int result = fsync(handle) == 0 || errno == EINVAL ? 0 : errno;
    close(handle);
    return result;
}

// A name no other journal has, made of the process, the time and a counter.
std::string UniqueStem()
{
    static std::atomic<unsigned> counter{0};
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return "run-" + std::to_string(getpid()) + "-" + std::to_string(now.tv_sec) + "-" +
           std::to_string(now.tv_nsec) + "-" + std::to_string(counter++);
}

// Writes the bytes to a new file of the folder, locked (flock) before its first byte
// and synced, under a name that ends in ".unfinished": the next start removes such a
// file unless someone holds it. `file` receives the locked handle.
int WriteNewLocked(const std::string& folder, const std::string& bytes, std::string& stem, int& file)
{
    stem = UniqueStem();
    const std::string path = folder + "/" + stem + std::string(UnfinishedSuffix);
    file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0)
        return errno;
    int error = flock(file, LOCK_EX) == 0 ? 0 : errno;
    if (error == 0)
        error = WriteAll(file, bytes);
    if (error == 0 && fsync(file) != 0)
        error = errno;
    if (error != 0) {
        unlink(path.c_str());
        close(file);
        file = -1;
    }
    return error;
}

// A new journal of the folder: written locked and synced under an unfinished name, then
// renamed to its own name, which no other journal has, and the folder synced. `file`
// keeps the lock, `name` receives the name; on failure nothing is left.
int PlaceNew(const std::string& folder, const std::string& bytes, int& file, std::string& name)
{
    std::string stem;
    if (const int error = WriteNewLocked(folder, bytes, stem, file); error != 0)
        return error;
    const std::string unfinished = stem + std::string(UnfinishedSuffix);
    const std::string placed = stem + std::string(JournalSuffix);
    int error = FolderAccessLinux(folder).RenameNoReplace(unfinished, placed);
    if (error == 0)
        error = SyncFolder(folder);
    if (error != 0) {
        unlink((folder + "/" + unfinished).c_str());
        unlink((folder + "/" + placed).c_str());
        close(file);
        file = -1;
        return error;
    }
    name = placed;
    return 0;
}

// The bytes written beside the file at `path` and renamed over it, locked before the
// rename: the name holds the whole old or the whole new file at every moment, and no
// other instance can claim the new one in between. The folder is synced by the caller.
int ReplaceLocked(const std::string& folder, const std::string& path, const std::string& bytes, int& file)
{
    std::string stem;
    if (const int error = WriteNewLocked(folder, bytes, stem, file); error != 0)
        return error;
    const std::string unfinished = folder + "/" + stem + std::string(UnfinishedSuffix);
    if (rename(unfinished.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(unfinished.c_str());
        close(file);
        file = -1;
        return error;
    }
    return 0;
}

bool ReadWhole(int file, std::string& bytes)
{
    struct stat status {};
    if (fstat(file, &status) != 0)
        return false;
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(file, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// Opens and locks a file of the folder unless someone else holds it. After the lock, the
// file must still be the one under the name: a run that removed its journal just before
// leaves a handle on a file no longer there.
int OpenLocked(const std::string& path, int flags)
{
    const int file = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (file < 0)
        return -1;
    struct stat held {};
    struct stat named {};
    if (flock(file, LOCK_EX | LOCK_NB) != 0 || fstat(file, &held) != 0 || lstat(path.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev || !S_ISREG(held.st_mode)) {
        close(file);
        return -1;
    }
    return file;
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

}  // namespace

std::string RunJournalFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state != nullptr && state[0] == '/')
        base = state;
    else if (const std::string home = HomeFolder(); !home.empty())
        base = home + "/.local/state";
    else
        return {};
    return base + "/Tindel/Korvel";
}

// ---- The journal of the run under way ---------------------------------------------

JournalFileLinux::JournalFileLinux(std::string folder) : m_folder(std::move(folder)) {}

JournalFileLinux::~JournalFileLinux()
{
    Release();
}

void JournalFileLinux::Release()
{
    if (m_file >= 0)
        close(m_file);
    m_file = -1;
}

std::string JournalFileLinux::Location() const
{
    return m_name.empty() ? m_folder : m_folder + "/" + m_name;
}

int JournalFileLinux::Write(const RunJournalView& journal)
{
    if (m_folder.empty())
        return ENOENT;
    if (const int error = MakeFolders(m_folder); error != 0)
        return error;
    return PlaceNew(m_folder, EncodeRunJournal(journal), m_file, m_name);
}

// The folder is not synced after the removal: a journal that comes back after a power
// cut belongs to a run that had ended, which the next start sees and removes without a
// question; the next journal written syncs the removal anyway.
int JournalFileLinux::Remove()
{
    if (m_name.empty())
        return 0;
    const int error = unlink(Location().c_str()) == 0 ? 0 : errno;
    m_name.clear();
    Release();
    return error;
}

int JournalFileLinux::Reduce(const RunJournalView& remaining)
{
    if (m_name.empty())
        return ENOENT;
    int file = -1;
    if (const int error = ReplaceLocked(m_folder, Location(), EncodeRunJournal(remaining), file); error != 0)
        return error;
    Release();
    m_file = file;
    return SyncFolder(m_folder);
}

int JournalFileLinux::End(std::int64_t endedAt)
{
    if (m_name.empty() || m_file < 0)
        return ENOENT;
    const int error = WriteRunState(m_file, RunState::Ended, endedAt);
    if (error != 0)
        return error;
    m_record = Location();
    Release();
    return 0;
}

int JournalFileLinux::WriteRecord(const RunJournalView& record)
{
    RunJournalView ended = record;
    ended.state = RunState::Ended;
    int file = -1;
    std::string name;
    if (const int error = PlaceNew(m_folder, EncodeRunJournal(ended), file, name); error != 0)
        return error;
    close(file);
    m_record = m_folder + "/" + name;
    return 0;
}

int WriteRunState(int file, RunState state, std::int64_t endedAt, bool sync)
{
    const std::string line = StateLine(state, endedAt);
    const ssize_t written = pwrite(file, line.data(), line.size(), static_cast<off_t>(StateLineOffset));
    if (written != static_cast<ssize_t>(line.size()))
        return written < 0 ? errno : EIO;
    return !sync || fdatasync(file) == 0 ? 0 : errno;
}

std::string ReadHead(int file, std::size_t HeadSize)
{
    std::string head(HeadSize, '\0');
    std::size_t got = 0;
    while (got < HeadSize) {
        const ssize_t n = pread(file, head.data() + got, HeadSize - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    head.resize(got);
    return head;
}

// ---- Journals left behind -----------------------------------------------------------

LeftoverJournalsLinux::LeftoverJournalsLinux(std::string folder) : m_folder(std::move(folder)) {}

LeftoverJournalsLinux::~LeftoverJournalsLinux()
{
    for (const auto& [location, file] : m_locked)
        close(file);
}

namespace {

// Why an entry named like a journal cannot be taken as one; empty when it can be opened.
// A symbolic link is never followed: it may point anywhere.
std::string NotARegularFile(const struct stat& status)
{
    if (S_ISLNK(status.st_mode))
        return "eine symbolische Verknüpfung, keine gewöhnliche Datei";
    if (S_ISDIR(status.st_mode))
        return "ein Ordner, keine gewöhnliche Datei";
    return S_ISREG(status.st_mode) ? std::string() : "keine gewöhnliche Datei";
}

}  // namespace

// Opens one journal for Claim: a regular file, locked; false (and nothing to report)
// when another instance holds it or it has gone meanwhile.
bool LeftoverJournalsLinux::Open(const std::string& path, LeftoverJournal& leftover, int& file)
{
    leftover.location = path;
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return false;
    if (leftover.unreadable = NotARegularFile(status); !leftover.unreadable.empty())
        return true;
    file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (file < 0) {
        if (errno == ENOENT)
            return false;
        leftover.unreadable = std::strerror(errno);
        return true;
    }
    struct stat held {};
    struct stat named {};
    const bool locked = flock(file, LOCK_EX | LOCK_NB) == 0;
    // After the lock, the file must still be the one under the name: a run that removed
    // or replaced its journal just before leaves a handle on a file no longer there.
    if (!locked || fstat(file, &held) != 0 || lstat(path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev || !S_ISREG(held.st_mode)) {
        close(file);
        file = -1;
        return false;
    }
    return true;
}

std::vector<LeftoverJournal> LeftoverJournalsLinux::Claim()
{
    std::vector<LeftoverJournal> claimed;
    if (m_folder.empty())
        return claimed;
    for (const std::string& name : NamesIn(m_folder)) {
        const std::string path = m_folder + "/" + name;
        if (EndsWith(name, UnfinishedSuffix)) {
            // Its run died while writing it, before the first rename.
            if (const int file = OpenLocked(path, O_RDONLY); file >= 0) {
                unlink(path.c_str());
                close(file);
            }
            continue;
        }
        if (!EndsWith(name, JournalSuffix) || m_locked.contains(path))
            continue;
        LeftoverJournal leftover;
        int file = -1;
        if (!Open(path, leftover, file))
            continue;
        if (file < 0) {
            claimed.push_back(std::move(leftover));
            continue;
        }
        // A history record is no journal of a run cut short; its header says so without
        // reading the rest.
        if (const RunJournalHeader header = DecodeRunJournalHeader(ReadHead(file, StateLineEnd), false);
            header.state != RunState::Running) {
            close(file);
            continue;
        }
        std::string bytes;
        if (!ReadWhole(file, bytes)) {
            leftover.damage = "nicht lesbar";
        } else {
            DecodedRunJournal decoded = DecodeRunJournal(bytes);
            leftover.damage = std::move(decoded.error);
            leftover.journal = std::move(decoded.journal);
        }
        m_locked.emplace(path, file);
        claimed.push_back(std::move(leftover));
    }
    return claimed;
}

int LeftoverJournalsLinux::Remove(const LeftoverJournal& journal)
{
    const auto held = m_locked.find(journal.location);
    if (held == m_locked.end())
        return EPERM;
    int error = unlink(journal.location.c_str()) == 0 ? 0 : errno;
    if (error == 0)
        error = SyncFolder(m_folder);
    close(held->second);
    m_locked.erase(held);
    return error;
}

std::string LeftoverJournalsLinux::SetAside(const LeftoverJournal& journal)
{
    const auto held = m_locked.find(journal.location);
    if (held == m_locked.end())
        return journal.location;
    const std::string name = journal.location.substr(m_folder.size() + 1);
    std::string aside = name + std::string(DamagedSuffix);
    FolderAccessLinux folder(m_folder);
    int error = 0;
    for (int n = 2; (error = folder.RenameNoReplace(name, aside)) == EEXIST; ++n)
        aside = name + "." + std::to_string(n) + std::string(DamagedSuffix);
    close(held->second);
    m_locked.erase(held);
    return error == 0 ? m_folder + "/" + aside : journal.location;
}

// The reduced journal is written beside the old one and renamed over it: the name holds
// the whole old journal or the whole new one at every moment. Its lock is taken before
// the rename, so no other instance can claim it in between.
int LeftoverJournalsLinux::Reduce(LeftoverJournal& journal, const RunJournalView& remaining)
{
    const auto held = m_locked.find(journal.location);
    if (held == m_locked.end())
        return EPERM;
    int file = -1;
    if (const int error = ReplaceLocked(m_folder, journal.location, EncodeRunJournal(remaining), file); error != 0)
        return error;
    close(held->second);
    held->second = file;
    journal.journal = {remaining.kind, remaining.folderPath, remaining.files};
    return SyncFolder(m_folder);
}

}  // namespace korvel
