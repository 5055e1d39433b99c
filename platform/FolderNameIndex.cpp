#include "platform/FolderNameIndex.h"

#include "engine/NameList.h"
#include "platform/CaseFolding.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

constexpr std::size_t GoOnCheckEntries = 1024;
// A folder's size that says more than this is not taken at its word.
constexpr std::size_t MostReservedBytes = std::size_t{1} << 30;
// How many names are tried in another case before the folder counts as telling case.
constexpr std::size_t CaseProbes = 8;

bool IsDotOrDotDot(std::string_view name)
{
    return name == "." || name == "..";
}

// Never 0, which marks an empty slot.
std::uint64_t HashOf(std::string_view key)
{
    const std::uint64_t hash = std::hash<std::string_view>{}(key);
    return hash == 0 ? 1 : hash;
}

// Every ASCII letter turned to the other case; empty when the name has none.
std::string OtherCase(std::string_view name)
{
    std::string other(name);
    bool changed = false;
    for (char& c : other) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else
            continue;
        changed = true;
    }
    return changed ? other : std::string();
}

}  // namespace

FolderNameIndex::FolderNameIndex(const std::string& folder, const std::function<bool()>& goOn)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const long limit = ::fpathconf(fd, _PC_NAME_MAX);
    m_nameMax = limit > 0 ? static_cast<std::size_t>(limit) : 255;
    // A folder's size on most file systems is about the bytes of its entries' names: the
    // names are read into a block that large at once rather than copied as it grows.
    NameList names;
    struct stat folderStatus {};
    if (::fstat(fd, &folderStatus) == 0 && folderStatus.st_size > 0)
        names.Reserve(static_cast<std::size_t>(folderStatus.st_size) / 32,
                      std::min<std::size_t>(static_cast<std::size_t>(folderStatus.st_size), MostReservedBytes));
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    bool ended = false;
    for (std::size_t count = 0;; ++count) {
        if (goOn && count % GoOnCheckEntries == 0 && !goOn())
            break;
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            ended = errno == 0;
            break;
        }
        if (!IsDotOrDotDot(entry->d_name))
            names.Append(entry->d_name);
    }
    if (ended) {
        TakeIn(names, false);
        m_ignoresCase = FindsOtherCase(::dirfd(dir), names);
        if (m_ignoresCase)
            TakeIn(names, true);
        m_complete = true;
    }
    ::closedir(dir);
}

void FolderNameIndex::TakeIn(const NameList& names, bool fold)
{
    std::size_t capacity = 16;
    while (capacity < names.size() * 2 + 2)
        capacity *= 2;
    m_hashes.assign(capacity, 0);
    m_count = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::uint64_t hash = fold ? HashOf(FoldCaseFull(names[i])) : HashOf(names[i]);
        std::size_t slot = hash & (capacity - 1);
        while (m_hashes[slot] != 0 && m_hashes[slot] != hash)
            slot = (slot + 1) & (capacity - 1);
        m_count += m_hashes[slot] == 0;
        m_hashes[slot] = hash;
    }
}

bool FolderNameIndex::Holds(std::string_view key) const
{
    if (m_hashes.empty())
        return false;
    const std::uint64_t hash = HashOf(key);
    const std::size_t mask = m_hashes.size() - 1;
    for (std::size_t slot = hash & mask; m_hashes[slot] != 0; slot = (slot + 1) & mask)
        if (m_hashes[slot] == hash)
            return true;
    return false;
}

// A name looked up with its letters in the other case finds the same entry only where
// the file system ignores case. Where both spellings are listed, each is an entry of its
// own, and the file system tells case.
bool FolderNameIndex::FindsOtherCase(int folder, const NameList& names) const
{
    std::size_t probes = 0;
    for (std::size_t i = 0; i < names.size() && probes < CaseProbes; ++i) {
        const std::string name(names[i]);
        const std::string other = OtherCase(name);
        if (other.empty())
            continue;
        if (Holds(other))
            return false;
        ++probes;
        struct stat original {};
        struct stat found {};
        if (::fstatat(folder, name.c_str(), &original, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone meanwhile
        if (::fstatat(folder, other.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        return found.st_dev == original.st_dev && found.st_ino == original.st_ino;
    }
    return false;
}

bool FolderNameIndex::EntryExists(const std::string& name)
{
    if (IsDotOrDotDot(name))
        return true;
    return Holds(m_ignoresCase ? FoldCaseFull(name) : name);
}

// A folder that ignores case is asked by folded names, which are not worth making twice.
void FolderNameIndex::Anticipate(std::string_view name)
{
    if (!m_hashes.empty() && !m_ignoresCase)
        __builtin_prefetch(&m_hashes[HashOf(name) & (m_hashes.size() - 1)]);
}

}  // namespace korvel
